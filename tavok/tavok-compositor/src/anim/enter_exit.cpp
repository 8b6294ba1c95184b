// Enter and exit animations: the per-frame reconciliation as its numbered steps, then the
// pictures played as underlays and ghosts.

#include "tavok_compositor/anim/enter_exit.h"

#include <algorithm>
#include <utility>

namespace tavok_compositor::anim {

namespace geom = platform::geom;

namespace {

constexpr geom::Affine kIdentity = geom::Affine::identity();

geom::Affine lerp_affine(const geom::Affine& a, const geom::Affine& b, float t) {
  return {lerp(a.a, b.a, t), lerp(a.b, b.b, t), lerp(a.c, b.c, t),
          lerp(a.d, b.d, t), lerp(a.e, b.e, t), lerp(a.f, b.f, t)};
}

// A sorted list without repeats, searched by bisection.
struct KeySet {
  std::vector<std::uint64_t> keys;

  void add(std::uint64_t k) { keys.push_back(k); }
  void seal() {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }
  [[nodiscard]] bool has(std::uint64_t k) const {
    return std::binary_search(keys.begin(), keys.end(), k);
  }
};

template <class Map> void keep_only(Map& map, const KeySet& keep) {
  std::erase_if(map, [&](const auto& item) { return !keep.has(item.first); });
}

const EnterExitSpec* spec_of(const MountedNode& n) {
  return n.rare && n.rare->enter_exit ? &*n.rare->enter_exit : nullptr;
}

Ghost ghost_of(ExitPicture picture, Instant now) {
  Ghost g{std::move(picture)};
  g.start = now;
  return g;
}

// Paints a picture as a ghost: one layer of the ghost's opacity clipped to `clip`.
void play(Scene& scene, const Ghost& g, float alpha, const geom::Rect& clip, Instant now) {
  scene.push_layer(platform::vector::BlendMode{}, alpha, kIdentity, clip);
  scene.append(g.scene, g.xf(now));
  scene.pop_layer();
}

} // namespace

AnimValues AnimValues::of(const MountedNode& n) {
  return {n.rare ? n.rare->transform : std::nullopt, n.alpha, n.corner_radius, n.fill};
}

void AnimValues::write_into(MountedNode& n) const {
  if (transform || n.rare)
    n.raro().transform = transform;
  n.alpha = alpha;
  n.corner_radius = corner_radius;
  n.fill = fill;
}

AnimEntry AnimEntry::settled(const AnimValues& v, Instant now) {
  return {v, v, now, Duration::zero(), linear};
}

bool AnimEntry::done(Instant now) const {
  return anim::done(start, duration, now);
}

AnimValues AnimEntry::value(Instant now) const {
  const float e = eased_progress(start, duration, easing, now);
  AnimValues v;
  if (from.transform || to.transform) {
    v.transform =
        lerp_affine(from.transform.value_or(kIdentity), to.transform.value_or(kIdentity), e);
  }
  if (from.alpha || to.alpha)
    v.alpha = lerp(from.alpha.value_or(1.0f), to.alpha.value_or(1.0f), e);
  v.corner_radius = lerp(from.corner_radius, to.corner_radius, e);
  if (to.fill && from.fill) {
    const Color& a = *from.fill;
    const Color& b = *to.fill;
    v.fill = Color{lerp(a.r, b.r, e), lerp(a.g, b.g, e), lerp(a.b, b.b, e), lerp(a.a, b.a, e)};
  } else {
    v.fill = to.fill;
  }
  return v;
}

bool Ghost::done(Instant now) const {
  return anim::done(start, duration, now);
}

float Ghost::alpha(Instant now) const {
  if (exit_no_fade)
    return done(now) ? 0.0f : 1.0f;
  return 1.0f - eased_progress(start, duration, easing, now);
}

std::optional<Affine> Ghost::xf(Instant now) const {
  if (!exit_to)
    return std::nullopt;
  const float e = eased_progress(start, duration, easing, now);
  const geom::Affine& to = *exit_to;
  const double a = lerp(1.0, to.a, e), b = lerp(0.0, to.b, e);
  const double c = lerp(0.0, to.c, e), d = lerp(1.0, to.d, e);
  const double tx = lerp(0.0, to.e, e), ty = lerp(0.0, to.f, e);
  // p -> centre + L (p - centre) + t
  const double cx = centre_x, cy = centre_y;
  return geom::Affine{a, b, c, d, cx + tx - (a * cx + c * cy), cy + ty - (b * cx + d * cy)};
}

namespace {

// The keys met in one reconciliation.
struct FrameKeys {
  KeySet present;      // every keyed node
  KeySet keep_picture; // nodes whose picture stays live: with an exit or a content key
  KeySet returned;     // nodes with an exit, whose ghost gives way to the node itself

  void seal() {
    present.seal();
    keep_picture.seal();
    returned.seal();
  }
};

// Step 2 a-c: notes the node's key and whether its content changed under it; the picture of
// the content it had becomes a ghost. True when the node's animation restarts.
bool note_content(AnimRegistry& registry, const EnterExitSpec& spec, FrameKeys& keys,
                  Instant now) {
  const std::uint64_t k = spec.key;
  keys.present.add(k);
  if (spec.exit) {
    keys.keep_picture.add(k);
    keys.returned.add(k);
    return false;
  }
  if (!spec.content_key)
    return false;
  keys.keep_picture.add(k);
  const auto [seen, fresh] = registry.content_keys.try_emplace(k, *spec.content_key);
  if (fresh || seen->second == *spec.content_key)
    return false;
  seen->second = *spec.content_key;
  if (auto live = registry.live_exits.find(k); live != registry.live_exits.end()) {
    Ghost g = ghost_of(std::move(live->second), now);
    g.exit_to = spec.exit_to;
    g.underlay_ghost = spec.underlay_ghost;
    g.exit_no_fade = spec.exit_no_fade;
    registry.live_exits.erase(live);
    registry.ghosts.insert_or_assign(k, std::move(g));
  }
  return true;
}

// Step 2 d-f: the key's entry, started on first appearance (from the enter values when the
// spec enters), restarted on new content, retargeted from where it is when the node's values
// changed.
const AnimEntry& update_entry(KeyMap<AnimEntry>& entries, const EnterExitSpec& spec,
                              const AnimValues& v, bool restart, Instant now) {
  auto it = entries.find(spec.key);
  if (it == entries.end()) {
    AnimEntry entry = AnimEntry::settled(v, now);
    if (spec.enter) {
      entry.from.transform = spec.from ? spec.from : v.transform;
      entry.from.alpha = 0.0f;
      entry.duration = spec.duration;
      entry.easing = spec.easing;
    }
    return entries.emplace(spec.key, std::move(entry)).first->second;
  }
  AnimEntry& entry = it->second;
  if (restart) {
    entry.from = v;
    if (spec.from)
      entry.from.transform = spec.from;
    if (spec.fade)
      entry.from.alpha = 0.0f;
  } else if (!(v == entry.to)) {
    entry.from = entry.value(now);
  } else {
    return entry;
  }
  entry.to = v;
  entry.start = now;
  entry.duration = spec.duration;
  entry.easing = spec.easing;
  return entry;
}

// Steps 3-6: forgets keys that are gone (a content key included, however many the map
// holds), turns pictures of nodes that left into ghosts, and drops the ghosts of nodes with an
// exit that are back and those that ended.
void retire(AnimRegistry& registry, const FrameKeys& keys, Instant now) {
  keep_only(registry.entries, keys.present);
  keep_only(registry.content_keys, keys.present);
  for (auto it = registry.live_exits.begin(); it != registry.live_exits.end();) {
    if (keys.keep_picture.has(it->first)) {
      ++it;
      continue;
    }
    registry.ghosts.insert_or_assign(it->first, ghost_of(std::move(it->second), now));
    it = registry.live_exits.erase(it);
  }
  std::erase_if(registry.ghosts, [&](const auto& g) { return keys.returned.has(g.first); });
  std::erase_if(registry.ghosts, [&](const auto& g) { return g.second.done(now); });
}

} // namespace

bool AnimRegistry::reconcile(std::span<MountedNode> nodes, Instant now) {
  // 1.
  FrameKeys keys;
  bool running = false;
  // 2. Each keyed node: its content, its entry, and the entry's current values written in.
  for (MountedNode& n : nodes) {
    const EnterExitSpec* spec = spec_of(n);
    if (!spec)
      continue;
    const AnimValues v = AnimValues::of(n);
    const bool restart = note_content(*this, *spec, keys, now);
    const AnimEntry& entry = update_entry(entries, *spec, v, restart, now);
    // g-h.
    const bool done = entry.done(now);
    (done ? entry.to : entry.value(now)).write_into(n);
    running = running || !done;
  }
  keys.seal();
  // 3-6.
  retire(*this, keys, now);
  // 7.
  return running || !ghosts.empty();
}

void AnimRegistry::prepare_underlays(std::span<MountedNode> nodes, Instant now) {
  underlaid.clear();
  if (ghosts.empty())
    return;
  constexpr double kFar = 1'000'000;
  for (MountedNode& n : nodes) {
    const EnterExitSpec* spec = spec_of(n);
    if (!spec || !spec->content_key)
      continue;
    const auto g = ghosts.find(spec->key);
    if (g == ghosts.end() || !g->second.underlay_ghost)
      continue;
    const float alpha = g->second.alpha(now);
    if (!(alpha > 0))
      continue;
    Scene under;
    play(under, g->second, std::min(alpha, 1.0f), {-kFar, -kFar, kFar, kFar}, now);
    n.underlay = Boxed<Scene>(std::move(under));
    underlaid.push_back(spec->key);
  }
}

std::vector<LiveExitNode> AnimRegistry::live_exit_nodes(std::span<const MountedNode> nodes,
                                                        Instant now) const {
  std::vector<LiveExitNode> out;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const EnterExitSpec* spec = spec_of(nodes[i]);
    if (!spec || !(spec->exit || spec->content_key))
      continue;
    if (toca_refrescar(spec->key, now))
      out.push_back({i, nodes[i].subtree_end, spec->key});
  }
  return out;
}

bool AnimRegistry::toca_refrescar(std::uint64_t key, Instant now) const {
  const auto it = live_exits.find(key);
  return it == live_exits.end() || elapsed(it->second.start, now) >= kLiveExitRefresh;
}

void AnimRegistry::store_live_exit_en(std::uint64_t key, Scene scene, float x, float y,
                                      const EnterExitSpec& spec, Instant now) {
  LiveExit picture;
  picture.exit_to = spec.exit_to;
  picture.scene = std::move(scene);
  picture.start = now;
  picture.duration = spec.duration;
  picture.easing = spec.easing;
  picture.centre_x = x;
  picture.centre_y = y;
  picture.underlay_ghost = spec.underlay_ghost;
  picture.exit_no_fade = spec.exit_no_fade;
  live_exits.insert_or_assign(key, std::move(picture));
}

void AnimRegistry::store_live_exit(std::uint64_t key, Scene scene, float x, float y,
                                   const EnterExitSpec& spec) {
  store_live_exit_en(key, std::move(scene), x, y, spec, Clock::now());
}

bool AnimRegistry::replay_ghosts(Scene& scene, Instant now, float width, float height) const {
  for (const auto& [key, g] : ghosts) {
    if (std::find(underlaid.begin(), underlaid.end(), key) != underlaid.end())
      continue;
    float alpha = 1;
    if (g.exit_no_fade) {
      if (g.done(now))
        continue;
    } else {
      alpha = g.alpha(now);
      if (!(alpha > 0))
        continue;
    }
    play(scene, g, std::clamp(alpha, 0.0f, 1.0f), {0, 0, width, height}, now);
  }
  return !ghosts.empty();
}

void AnimRegistry::clear_exits() {
  live_exits.clear();
  ghosts.clear();
}

} // namespace tavok_compositor::anim
