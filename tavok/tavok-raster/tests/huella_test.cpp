/*
 * Tests the scene fingerprints: huella_escena gives one 64-bit value per scene, huella_por_tramo
 * gives one value per named stream, and coords_de_paths reads a scene's path points. The helpers
 * fp and sections each build a fresh Scene from a Draw callback, so no two compared scenes share
 * state, and fp fails the test whenever no fingerprint comes back. The cases check four things:
 * equal drawings agree and each visible change gives a new value, a change reaches only certain
 * streams, the streams come in a fixed order, and appending a scene matches drawing it directly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "tavok_raster/huella.h"

using namespace tavok_raster::huella;
using namespace platform::vector;

namespace {

using Draw = std::function<void(Scene&)>;

// Fills a rounded rectangle shifted right by dx and strokes a small square; only the fill takes dx
// and c, so the stroke is identical for every caller.
void shapes(Scene& s, double dx = 0, Color c = {1, 0, 0, 1}) {
  s.fill(Fill::NonZero, Affine::translate(dx, 0), c, std::nullopt,
         platform::geom::RoundedRect::from_rect({10, 10, 60, 40}, 6));
  s.stroke(Stroke::with_width(2), Affine{}, Color{0, 0, 0, 1}, std::nullopt,
           platform::geom::Rect{0, 0, 5, 5});
}

// An absent fingerprint fails the test here and yields 0, so the comparisons that follow still
// run.
std::uint64_t fp(const Draw& d) {
  Scene s;
  d(s);
  const auto fingerprint = huella_escena(s);
  EXPECT_TRUE(fingerprint.has_value());
  return fingerprint.value_or(0);
}

// Keyed by stream name, so the size check of 6 in the stream test holds only if the names are
// distinct.
std::map<std::string_view, std::uint64_t> sections(const Draw& d) {
  Scene s;
  d(s);
  std::map<std::string_view, std::uint64_t> out;
  for (auto [name, v] : huella_por_tramo(s))
    out[name] = v;
  return out;
}

} // namespace

TEST(SceneFingerprint, EqualDrawingsAgreeAndEveryPixelChangeDiffers) {
  const Draw base = [](Scene& s) { shapes(s); };
  EXPECT_EQ(fp(base), fp(base));
  // An empty scene is stable as well, and must differ from the drawn one.
  EXPECT_EQ(fp([](Scene&) {}), fp([](Scene&) {}));
  EXPECT_NE(fp([](Scene&) {}), fp(base));

  Image img = Image::rgba8(std::vector<std::uint8_t>(16, 255), 2, 2);
  Font font{Blob(std::vector<std::uint8_t>{1, 2, 3}), 0};
  struct Case {
    const char* name;
    Draw draw;
  };
  const Case changes[] = {
      {"moved by a fraction of a pixel", [](Scene& s) { shapes(s, 0.25); }},
      {"other colour",
       [](Scene& s) {
         shapes(s, 0, {1, 0, 0, 0.5f});
       }},
      {"even-odd rule",
       [](Scene& s) {
         s.fill(Fill::EvenOdd, Affine{}, Color{1, 0, 0, 1}, std::nullopt,
                platform::geom::RoundedRect::from_rect({10, 10, 60, 40}, 6));
         s.stroke(Stroke::with_width(2), Affine{}, Color{0, 0, 0, 1}, std::nullopt,
                  platform::geom::Rect{0, 0, 5, 5});
       }},
      {"thicker stroke",
       [](Scene& s) {
         s.fill(Fill::NonZero, Affine{}, Color{1, 0, 0, 1}, std::nullopt,
                platform::geom::RoundedRect::from_rect({10, 10, 60, 40}, 6));
         s.stroke(Stroke::with_width(3), Affine{}, Color{0, 0, 0, 1}, std::nullopt,
                  platform::geom::Rect{0, 0, 5, 5});
       }},
      {"inside a layer",
       [](Scene& s) {
         s.push_layer({}, 0.5f, Affine{}, platform::geom::Rect{0, 0, 100, 100});
         shapes(s);
         s.pop_layer();
       }},
      {"blurred shadow",
       [](Scene& s) {
         shapes(s);
         s.draw_blurred_rounded_rect(Affine{}, {0, 0, 10, 10}, {0, 0, 0, 1}, 2, 3);
       }},
      {"luminance mask",
       [](Scene& s) {
         s.push_luminance_mask_layer(1, Affine{}, platform::geom::Rect{0, 0, 100, 100});
         shapes(s);
         s.pop_layer();
       }},
      {"image",
       [img](Scene& s) {
         shapes(s);
         s.draw_image(img, Affine{});
       }},
      {"glyphs",
       [font](Scene& s) {
         shapes(s);
         Glyph g[] = {{3, 1, 2}};
         s.draw_glyphs(font).font_size(12).draw(Fill::NonZero, g);
       }},
  };
  // Seeded with the base value; insert reports false on any repeat, so each case must differ from
  // the base and from every case before it, and a failure names the case.
  std::set<std::uint64_t> seen = {fp(base)};
  for (const auto& c : changes)
    EXPECT_TRUE(seen.insert(fp(c.draw)).second) << c.name;
}

TEST(StreamFingerprints, AColourChangeTouchesOnlyTheDrawData) {
  auto a = sections([](Scene& s) { shapes(s); });
  auto b = sections([](Scene& s) { shapes(s, 0, {0, 1, 0, 1}); });
  // Checked first because operator[] below would insert any missing name with value 0 and then
  // compare those zeros.
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a["path_tags"], b["path_tags"]);
  EXPECT_EQ(a["path_data"], b["path_data"]);
  EXPECT_EQ(a["draw_tags"], b["draw_tags"]);
  EXPECT_EQ(a["transforms"], b["transforms"]);
  EXPECT_EQ(a["resources"], b["resources"]);
  EXPECT_NE(a["draw_data"], b["draw_data"]);
  auto moved = sections([](Scene& s) { shapes(s, 3); });
  EXPECT_EQ(a["path_data"], moved["path_data"]); // moved by its transform, not its points
  EXPECT_NE(a["transforms"], moved["transforms"]);

  Scene s;
  // Even an empty scene yields at least the six streams, in this fixed order.
  auto order = huella_por_tramo(s);
  const char* names[] = {"path_tags", "path_data",  "draw_tags",
                         "draw_data", "transforms", "resources"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(order[i].first, names[i]);
}

TEST(PathCoordinates, ReadsPathDataAsFloats) {
  Scene s;
  s.fill(Fill::NonZero, Affine{}, Color{}, std::nullopt, platform::geom::Rect{1, 2, 3.5, 4});
  // The rectangle {1,2,3.5,4} comes back as its four corners (1,2), (3.5,2), (3.5,4), (1,4), two
  // floats each, in the order the path visits them.
  std::vector<float> want = {1, 2, 3.5f, 2, 3.5f, 4, 1, 4};
  EXPECT_EQ(coords_de_paths(s), want);
}

TEST(SceneFingerprint, AppendingMatchesDrawingInPlace) {
  Scene child;
  shapes(child);
  Scene appended;
  // Appended with std::nullopt as the second argument, the child must fingerprint the same as the
  // same shapes drawn straight into a scene.
  appended.append(child, std::nullopt);
  Scene direct;
  shapes(direct);
  const auto a = huella_escena(appended), b = huella_escena(direct);
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(*a, *b);
}
