#pragma once
// Enter and exit animations of keyed nodes. The view tree is rebuilt every frame; the
// registry is what survives between frames. Per key it keeps one running animation of the
// node's transform, opacity, corner radius and fill (from first appearance, every later change
// of those values, and every change of the content key), and for nodes that animate their
// exit a recorded picture of their subtree, refreshed at most every 120 ms. When the node
// leaves, or its content key changes, the picture becomes a ghost that fades and moves on its
// own until its duration has run out.
//
// One frame (the runtime's order): reconcile, prepare_underlays; paint the tree (a node's
// underlay first); for each of live_exit_nodes, record the node's subtree (without its own
// underlay) with the identity transform and store it with store_live_exit_en; then
// replay_ghosts over the frame. Frames keep coming while reconcile or replay_ghosts says so.

#include "tavok_compositor/key_map.h"
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/vector/scene.h"
#include "tavok_compositor/anim/timing.h"
#include "tavok_compositor/mounted.h"

namespace tavok_compositor::anim {

using platform::vector::Scene;

// The animated properties of a node: its transform, alpha, corner_radius and fill.
struct AnimValues {
  std::optional<Affine> transform;
  std::optional<float> alpha;
  double corner_radius = 0;
  std::optional<Color> fill;

  [[nodiscard]] static AnimValues of(const MountedNode& node);
  void write_into(MountedNode& node) const;
  // Exact: presence and every coefficient and channel.
  bool operator==(const AnimValues&) const = default;
};

// One running animation; a zero duration is at rest.
struct AnimEntry {
  AnimValues from;
  AnimValues to; // the node's own values
  Instant start;
  Duration duration{};
  Easing easing = linear;

  // From and to equal, at rest.
  [[nodiscard]] static AnimEntry settled(const AnimValues& values, Instant now);
  [[nodiscard]] AnimValues value(Instant now) const;
  [[nodiscard]] bool done(Instant now) const;
};

// A recording of a node's subtree in layout coordinates, and how it plays as a ghost.
struct ExitPicture {
  std::optional<Affine> exit_to; // absent: the ghost does not move
  Scene scene;
  Instant start; // a live picture: when recorded; a ghost: when the exit started
  Duration duration{};
  Easing easing = ease_out_cubic;
  float centre_x = 0; // centre of the node's rectangle when recorded
  float centre_y = 0;
  bool underlay_ghost = false; // painted under the node that replaced its content
  bool exit_no_fade = false;   // full opacity, gone at the end
};

// The latest picture of a node that is still present.
struct LiveExit : ExitPicture {};

// The picture of a node that left, or of content that was replaced.
struct Ghost : ExitPicture {
  [[nodiscard]] bool done(Instant now) const;
  // 1 - eased progress; with exit_no_fade, 1 until done and 0 from then on.
  [[nodiscard]] float alpha(Instant now) const;
  // exit_to reached by the eased progress, applied about the centre; absent without exit_to.
  [[nodiscard]] std::optional<Affine> xf(Instant now) const;
};

// A node whose picture is to be recorded in this frame: nodes [index, subtree_end).
struct LiveExitNode {
  std::size_t index = 0;
  std::size_t subtree_end = 0;
  std::uint64_t key = 0;
  bool operator==(const LiveExitNode&) const = default;
};

// How old a live picture may grow before it is recorded again.
inline constexpr Duration kLiveExitRefresh = std::chrono::milliseconds(120);

struct AnimRegistry {
  std::vector<std::uint64_t> underlaid; // ghosts painted under their node in this frame
  KeyMap<AnimEntry> entries;
  KeyMap<LiveExit> live_exits;
  KeyMap<Ghost> ghosts;
  KeyMap<std::uint64_t> content_keys; // last content key per key

  // Brings the entries up to date with the frame's nodes and writes the current values into
  // them; turns pictures of nodes that left or changed content into ghosts; drops what ended.
  // True while an entry runs or a ghost exists.
  bool reconcile(std::span<MountedNode> nodes, Instant now);
  // Gives each node whose replaced content still fades (as an underlay ghost) that picture
  // as its underlay.
  void prepare_underlays(std::span<MountedNode> nodes, Instant now);
  // The nodes with an exit picture or a content key whose picture is missing or stale.
  [[nodiscard]] std::vector<LiveExitNode> live_exit_nodes(std::span<const MountedNode> nodes,
                                                          Instant now) const;
  // The key's picture is missing or at least kLiveExitRefresh old.
  [[nodiscard]] bool toca_refrescar(std::uint64_t key, Instant now) const;
  // Keeps `scene` as the key's picture, replacing the one before; (x, y) is the centre of
  // the node's rectangle, (0, 0) without one.
  void store_live_exit_en(std::uint64_t key, Scene scene, float x, float y,
                          const EnterExitSpec& spec, Instant now);
  void store_live_exit(std::uint64_t key, Scene scene, float x, float y, const EnterExitSpec& spec);
  // Paints every ghost not painted as an underlay, over what the scene holds, clipped to the
  // window. True when any ghost exists.
  bool replay_ghosts(Scene& scene, Instant now, float width, float height) const;
  // Drops every picture and ghost.
  void clear_exits();
};

} // namespace tavok_compositor::anim
