// Small process-wide services offered to applications: the published selection text,
// start-up timing marks, one-line notices, the present-time switches, and two interfaces that
// do nothing in this system (presence publishing and the file-drop bridge).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_ui {

// A copy of the published selection text; none when absent or empty.
std::optional<std::string> texto_seleccionado();
// Replaces the published selection text.
void publicar_seleccion(std::optional<std::string> texto);

// "[tavok-timing] <label> epoch_ms=<ms>" when TAVOK_TIMING is set (to anything); read on every
// call.
void timing_hito(std::string_view etiqueta);
// The mark "primer-present", the first time only.
void timing_primer_present();
// The text as one notice line.
void aviso_error(std::string_view texto);

// A switch variable read once per process: off only for exactly "0", "no" or "off".
bool interruptor_encendido(const char* valor);
// TAVOK_FRAME_CALLBACK: tell the windowing layer before each present.
bool notificar_present_activo();
// TAVOK_VSYNC_FRAMES.
bool modo_vsync_activo();

namespace plaza {
struct Verbo {
  std::string nombre;
  std::string accion;
};
struct Artefacto {
  std::string id;
  std::string titulo;
  std::string tipo;
  std::vector<Verbo> verbos;
  std::optional<std::string> icono;
};
// Presence is not published anywhere: the list is discarded.
void publicar_presencia(std::string_view, std::string_view, std::vector<Artefacto> artefactos);
} // namespace plaza

namespace file_drop {
// The file-drop bridge; nothing in this system creates one.
struct Puente {
  void arrastrar(std::vector<std::filesystem::path> rutas) const { (void)rutas; }
};
} // namespace file_drop

} // namespace tavok_ui
