// Two desktop interfaces an application may call that do nothing in this system: presence
// publishing and the bridge that hands dragged files to the desktop.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_ui {

namespace plaza {
struct Verbo {
  std::string name;
  std::string action;
};
struct Artefacto {
  std::string id;
  std::string title;
  std::string kind;
  std::vector<Verbo> verbs;
  std::optional<std::string> icon;
};
// Presence is not published anywhere: the list is discarded.
void publicar_presencia(std::string_view, std::string_view, std::vector<Artefacto> artifacts);
} // namespace plaza

namespace file_drop {
// The file-drop bridge; nothing in this system creates one.
struct Puente {
  void arrastrar(std::vector<std::filesystem::path> paths) const { (void)paths; }
};
} // namespace file_drop

} // namespace tavok_ui
