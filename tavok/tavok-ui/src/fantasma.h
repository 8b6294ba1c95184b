// The drag ghost: while a drag that carries a payload is in progress, a small dark label box
// follows the pointer with the payload's label and, for two or more items, a count badge.
// It has no state: each full frame builds, lays out and paints it into the main scene.
#pragma once

#include <tavok_compositor/callbacks.h>
#include <tavok_compositor/view_node.h>

#include <cstdint>

namespace platform::vector {
class Scene;
}
namespace tavok_text {
class Typesetter;
}

namespace tavok_ui::fantasma {

struct Box {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The payload's label, and the number of items it carries: its file paths.
const std::string& label(const tavok_compositor::CargaArrastre& payload);
std::uint64_t count_(const tavok_compositor::CargaArrastre& payload);

// The label's width at size 12, plus the count's width at size 11 and 18 for two or more.
float ancho_contenido(const tavok_compositor::CargaArrastre& payload);

// Below and right of the pointer, flipped left or up at the window's right or bottom edge,
// never past the top-left corner; 64 to 260 wide, 26 high.
Box caja(float px, float py, float width, std::uint32_t sw, std::uint32_t sh);

// A window-sized root holding the box, its label and, for two or more items, the badge.
tavok_compositor::ViewNode ghost_view(const tavok_compositor::CargaArrastre& payload, const Box& c);

// Builds, lays out (fatal "layout del fantasma" on failure) and paints the ghost.
void paint(platform::vector::Scene& scene, const tavok_compositor::CargaArrastre& payload, float px,
           float py, std::uint32_t sw, std::uint32_t sh, tavok_text::Typesetter& ts);

} // namespace tavok_ui::fantasma
