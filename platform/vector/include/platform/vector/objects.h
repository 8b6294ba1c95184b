#pragma once
// A scene's draw objects one at a time: where each lies in the streams, a key for what it
// draws, and the device pixels it may change. Two objects with equal keys draw equal pixels
// wherever they are replayed, so comparing the object lists of two scenes tells which
// regions of a kept picture have to be drawn again.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/geom/shapes.h"
#include "platform/vector/encoding.h"

namespace platform::vector {

struct DrawObject {
  // What the object draws: tag, path, transform, style, brush (gradient stops and image
  // identities in place of their slots), glyph run, and the key of its enclosing layer, so
  // that an object moved into or out of a clip is a different object.
  std::uint64_t key = 0;
  DrawTag tag = DrawTag::Color;
  std::uint32_t path_begin = 0; // path tags [path_begin, path_end), ending before PathTag::Path
  std::uint32_t path_end = 0;
  std::uint32_t path_data = 0; // first path-data word of the path
  std::uint32_t draw_data = 0; // first draw-data word
  std::int32_t transform = -1; // entry of the transform stream in effect; -1 the identity
  std::int32_t style = -1;     // entry of the style stream in effect; -1 a non-zero fill
  std::int32_t glyph_run = -1; // the glyph run it draws, for glyph objects
  // The BeginClip object whose layer holds this one; for an EndClip, the layer it closes.
  // -1 at the top (and for an EndClip that closes nothing).
  std::int32_t layer = -1;
  friend bool operator==(const DrawObject&, const DrawObject&) = default;
};

// The scene's draw objects in drawing order, into `out` (emptied first, storage kept).
void list_draw_objects(const Encoding& encoding, std::vector<DrawObject>& out);

// Boxes already worked out, by object index; kept by the caller from one scene to the next.
struct BoundsCache {
  std::vector<geom::Rect> boxes;
  std::vector<std::uint8_t> known; // 1 where boxes[i] holds object i's box
};

// The device-space box of the pixels each object may change, antialiasing, stroke joins and
// blur included, and cut to the clip of its enclosing layers: a layer's BeginClip and EndClip
// cover their clip. Empty for an object that draws nothing; conservative (a box larger than
// the ink) where the exact extent is not known. Boxes are remembered in `cache`, which is
// emptied first when it was sized for another list.
class ObjectBounds {
public:
  ObjectBounds(const Encoding& encoding, std::span<const DrawObject> objects, BoundsCache& cache);
  [[nodiscard]] geom::Rect operator()(std::size_t index);
  // Gives object `index` a box known from elsewhere (an equal object of an earlier scene).
  void seed(std::size_t index, const geom::Rect& box);
  [[nodiscard]] const BoundsCache& cache() const { return m_cache; }

private:
  [[nodiscard]] geom::Rect own_bounds(const DrawObject& object) const;
  const Encoding& m_encoding;
  std::span<const DrawObject> m_objects;
  BoundsCache& m_cache;
};

} // namespace platform::vector
