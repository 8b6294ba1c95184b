/*
 * Clears its own by-value copy of the artifacts; both string arguments go unread.
 */
#include "tavok_ui/desktop_bridges.h"

namespace tavok_ui::plaza {

void publicar_presencia(std::string_view, std::string_view, std::vector<Artefacto> artifacts) {
  artifacts.clear();
}

} // namespace tavok_ui::plaza
