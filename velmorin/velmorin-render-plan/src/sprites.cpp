/*
 * Turns a sprite id into vector primitives centred on (cx, cy). sprite_prims picks one drawing
 * function for ids 1 to 8, and each function pushes fills, strokes and discs into a Shape. Shape
 * converts offsets given in units of s into plan points, and scales stroke widths and disc radii
 * by s as well, so one set of offsets draws at any size. Negative b offsets point up. Any other id
 * returns an empty list. The caller's `given` colour is used only by the flask, moon and emblem.
 */
#include "velmorin_render_plan/sprites.h"

#include <initializer_list>
#include <utility>

namespace velmorin_render_plan {
namespace {

// Fixed colours of the shapes, all opaque; kDark draws the roofs, outlines and the cross.
constexpr Rgba kDark{0.07f, 0.07f, 0.10f, 1};
constexpr Rgba kChurchGold{0.86f, 0.71f, 0.33f, 1};
constexpr Rgba kBankStone{0.78f, 0.78f, 0.83f, 1};
constexpr Rgba kHouseClay{0.81f, 0.46f, 0.31f, 1};
constexpr Rgba kFlaskBlue{0.31f, 0.71f, 0.86f, 1};
constexpr Rgba kSunYellow{0.98f, 0.82f, 0.26f, 1};
constexpr Rgba kMoonWhite{0.92f, 0.92f, 0.80f, 1};
constexpr Rgba kStarGold{0.96f, 0.81f, 0.36f, 1};
constexpr Rgba kEmblemRed{0.82f, 0.36f, 0.30f, 1};

constexpr float kLine = 0.085f; // stroke width of crosses, necks and rays

// Offsets (a, b) in units of s around the centre.
struct Shape {
  // The centre and the scale every offset is multiplied by; `out` gathers the primitives in the
  // order the drawing functions push them.
  float cx, cy, s;
  std::vector<SpritePrim> out;

  // Maps each offset (a, b) to (cx + a·s, cy + b·s). For example, with centre (100, 50) and s =
  // 10, the offset (-0.28, 0.5) becomes (97.2, 55).
  std::vector<Point2> pts(std::initializer_list<std::pair<float, float>> offsets) const {
    std::vector<Point2> p;
    p.reserve(offsets.size());
    for (auto [a, b] : offsets)
      p.push_back({cx + a * s, cy + b * s});
    return p;
  }
  void fill(std::initializer_list<std::pair<float, float>> o, Rgba c) {
    out.push_back(sprite_prim::Fill{pts(o), c});
  }
  // Only the width is scaled here; the colour passes through unchanged.
  void stroke(std::initializer_list<std::pair<float, float>> o, float width, Rgba c) {
    out.push_back(sprite_prim::Stroke{pts(o), width * s, c});
  }
  // The centre is offset and the radius is scaled by the same s as the points.
  void disc(float a, float b, float r, Rgba c) {
    out.push_back(sprite_prim::Disc{cx + a * s, cy + b * s, r * s, c});
  }
};

// Four primitives: the body up to -0.05, a roof whose apex is at -0.32, then a vertical bar from
// the apex to -0.6 and a crossbar at -0.5.
void church(Shape& sh) {
  sh.fill({{-0.28f, 0.5f}, {-0.28f, -0.05f}, {0.28f, -0.05f}, {0.28f, 0.5f}}, kChurchGold);
  sh.fill({{-0.38f, -0.05f}, {0, -0.32f}, {0.38f, -0.05f}}, kDark);
  sh.stroke({{0, -0.32f}, {0, -0.6f}}, kLine, kDark);
  sh.stroke({{-0.11f, -0.5f}, {0.11f, -0.5f}}, kLine, kDark);
}

// A roof triangle, three column strokes at a = -0.28, 0 and 0.28, and a dark base slab.
void bank(Shape& sh) {
  sh.fill({{-0.46f, 0.02f}, {0, -0.3f}, {0.46f, 0.02f}}, kBankStone);
  for (float a : {-0.28f, 0.0f, 0.28f})
    sh.stroke({{a, 0.06f}, {a, 0.42f}}, 0.1105f, kBankStone); // 1.3 x the line
  sh.fill({{-0.46f, 0.42f}, {0.46f, 0.42f}, {0.46f, 0.52f}, {-0.46f, 0.52f}}, kDark);
}

void house(Shape& sh) {
  sh.fill({{-0.3f, 0.5f}, {-0.3f, 0.02f}, {0.3f, 0.02f}, {0.3f, 0.5f}}, kHouseClay);
  sh.fill({{-0.42f, 0.02f}, {0, -0.34f}, {0.42f, 0.02f}}, kDark);
  sh.fill({{-0.09f, 0.5f}, {-0.09f, 0.2f}, {0.09f, 0.2f}, {0.09f, 0.5f}}, kDark);
}

// The neck walls and the rim are dark strokes above the blue body; a small disc in the caller's
// colour sits inside the body.
void flask(Shape& sh, Rgba given) {
  sh.fill({{-0.1f, -0.06f}, {0.1f, -0.06f}, {0.32f, 0.48f}, {-0.32f, 0.48f}}, kFlaskBlue);
  sh.stroke({{-0.1f, -0.42f}, {-0.1f, -0.06f}}, kLine, kDark);
  sh.stroke({{0.1f, -0.42f}, {0.1f, -0.06f}}, kLine, kDark);
  sh.stroke({{-0.16f, -0.42f}, {0.16f, -0.42f}}, kLine, kDark);
  sh.disc(0.05f, 0.3f, 0.07f, given);
}

void sun(Shape& sh) {
  // Rays from radius 0.3 to 0.5, from +x turning towards -y (up) in steps of 45°.
  constexpr float i = 0.2121f, o = 0.3535f; // the diagonal offsets
  // Each row is x0, y0, x1, y1 of one ray, listed in the turning order given above.
  constexpr float rays[8][4] = {{0.3f, 0, 0.5f, 0}, {i, -i, o, -o},       {0, -0.3f, 0, -0.5f},
                                {-i, -i, -o, -o},   {-0.3f, 0, -0.5f, 0}, {-i, i, -o, o},
                                {0, 0.3f, 0, 0.5f}, {i, i, o, o}};
  for (const auto& r : rays)
    sh.stroke({{r[0], r[1]}, {r[2], r[3]}}, kLine, kSunYellow);
  sh.disc(0, 0, 0.22f, kSunYellow);
}

// The second disc is drawn after the first and offset by (0.18, -0.07)·s, so it covers most of the
// white disc and leaves a crescent on the lower left.
void moon(Shape& sh, Rgba given) {
  sh.disc(0, 0, 0.34f, kMoonWhite);
  sh.disc(0.18f, -0.07f, 0.3f, given);
}

// Ten points from 18° in steps of 36° (towards +y), alternating the outer radius 0.5 and the
// inner 0.21; one point straight down.
void star(Shape& sh) {
  sh.fill({{0.4755f, 0.1545f},
           {0.12348f, 0.16989f},
           {0, 0.5f},
           {-0.12348f, 0.16989f},
           {-0.4755f, 0.1545f},
           {-0.19971f, -0.06489f},
           {-0.294f, -0.4045f},
           {0, -0.21f},
           {0.294f, -0.4045f},
           {0.19971f, -0.06489f}},
          kStarGold);
}

// A twelve-corner plus sign: the arms are 2a = 0.34 wide and reach r = 0.5 from the centre, with a
// disc in the caller's colour in the middle.
void emblem(Shape& sh, Rgba given) {
  constexpr float a = 0.17f, r = 0.5f;
  sh.fill({{-a, -r},
           {a, -r},
           {a, -a},
           {r, -a},
           {r, a},
           {a, a},
           {a, r},
           {-a, r},
           {-a, a},
           {-r, a},
           {-r, -a},
           {-a, -a}},
          kEmblemRed);
  sh.disc(0, 0, 0.1f, given);
}

} // namespace

// The number of primitives depends on the id: church 4, bank 5, house 3, flask 5, sun 9, moon 2,
// star 1, emblem 2. Id 0 and any id above 8 yield none.
std::vector<SpritePrim> sprite_prims(std::uint32_t sprite_id, float cx, float cy, float s,
                                     const Rgba& given) {
  Shape sh{cx, cy, s, {}};
  switch (sprite_id) {
  case 1:
    church(sh);
    break;
  case 2:
    bank(sh);
    break;
  case 3:
    house(sh);
    break;
  case 4:
    flask(sh, given);
    break;
  case 5:
    sun(sh);
    break;
  case 6:
    moon(sh, given);
    break;
  case 7:
    star(sh);
    break;
  case 8:
    emblem(sh, given);
    break;
  default:
    break;
  }
  // The Shape is a local, so its vector is moved out rather than copied.
  return std::move(sh.out);
}

} // namespace velmorin_render_plan
