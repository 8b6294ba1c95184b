#include "scaled_fonts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/vector/hash.h"

namespace platform::vector::detail {

struct ScaledFontEntry {
  cairo_font_options_t* options; // the key's own copy
  ScaledFontKey key;
  cairo_scaled_font_t* font;
  std::atomic<std::uint32_t> leases{0};
  std::uint64_t last_used = 0;
};

namespace {

bool same_bits(const double* a, const double* b, std::size_t count) {
  return std::memcmp(a, b, count * sizeof(double)) == 0;
}

struct KeyHash {
  std::size_t operator()(const ScaledFontKey& k) const {
    Hasher h;
    h.write_u64(std::uint64_t(reinterpret_cast<std::uintptr_t>(k.face)));
    for (double v : {k.font_matrix.xx, k.font_matrix.yx, k.font_matrix.xy, k.font_matrix.yy,
                     k.font_matrix.x0, k.font_matrix.y0, k.ctm[0], k.ctm[1], k.ctm[2], k.ctm[3]})
      h.write_f64(v);
    h.write_u64(k.options_hash);
    return std::size_t(h.finish());
  }
};

struct KeyEqual {
  bool operator()(const ScaledFontKey& a, const ScaledFontKey& b) const { return a.same_as(b); }
};

std::atomic<std::uint64_t> g_runs_without_lease{0};

class Cache {
public:
  ScaledFontLease lease(const ScaledFontKey& key) {
    // Made and let go only under the lock: a font let go to no reference while another thread
    // makes it again is what Cairo cannot take.
    std::lock_guard lock(m_mutex);
    ++m_tick;
    if (auto it = m_entries.find(key); it != m_entries.end())
      return take(*it->second);
    cairo_scaled_font_t* font = make(key);
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
      cairo_scaled_font_destroy(font); // an error object: no thread finds it in the map
      return {};
    }
    cairo_font_options_t* options = cairo_font_options_copy(key.options);
    ScaledFontKey own = key;
    own.options = options;
    auto entry = std::unique_ptr<ScaledFontEntry>(new ScaledFontEntry{options, own, font});
    ScaledFontEntry& kept = *entry;
    m_entries.emplace(own, std::move(entry));
    ScaledFontLease lease = take(kept);
    if (m_entries.size() > kMostScaledFonts)
      evict(kept.key);
    return lease;
  }

  std::size_t size() {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
  }

private:
  static cairo_scaled_font_t* make(const ScaledFontKey& key) {
    const cairo_matrix_t ctm{key.ctm[0], key.ctm[1], key.ctm[2], key.ctm[3], 0, 0};
    return cairo_scaled_font_create(key.face, &key.font_matrix, &ctm, key.options);
  }

  ScaledFontLease take(ScaledFontEntry& entry) {
    entry.last_used = m_tick;
    entry.leases.fetch_add(1, std::memory_order_relaxed);
    return ScaledFontLease(&entry);
  }

  // Down to three quarters of the bound, the least recently leased first, so that the scan
  // is not made at every new font. A font with a lease out stays.
  void evict(const ScaledFontKey& newest) {
    // Cairo's font map keeps a reference to the font it made last and lets it go on whichever
    // thread makes the next one. Made again, the newest font (which the cache keeps) takes that
    // place, so each font let go below reaches no reference here, under the lock; no other
    // thread can make it again but through the lock.
    cairo_scaled_font_destroy(make(newest));
    std::vector<std::pair<std::uint64_t, const ScaledFontKey*>> idle;
    for (const auto& [key, entry] : m_entries)
      if (entry->leases.load(std::memory_order_acquire) == 0)
        idle.emplace_back(entry->last_used, &entry->key);
    std::ranges::sort(idle);
    const std::size_t target = kMostScaledFonts - kMostScaledFonts / 4;
    for (const auto& [used, key] : idle) {
      if (m_entries.size() <= target)
        break;
      auto it = m_entries.find(*key);
      std::unique_ptr<ScaledFontEntry> entry = std::move(it->second);
      m_entries.erase(it);
      cairo_scaled_font_destroy(entry->font);
      cairo_font_options_destroy(entry->options);
    }
  }

  std::mutex m_mutex;
  std::unordered_map<ScaledFontKey, std::unique_ptr<ScaledFontEntry>, KeyHash, KeyEqual> m_entries;
  std::uint64_t m_tick = 0;
};

// Never destroyed: Cairo's own caches outlive every rasterizer, and a band thread may still
// give a lease back at exit.
Cache& cache() {
  static Cache* c = new Cache;
  return *c;
}

} // namespace

ScaledFontKey::ScaledFontKey(cairo_font_face_t* face, const cairo_matrix_t& font_matrix,
                             const cairo_matrix_t& ctm, const cairo_font_options_t* options)
    : face(face), font_matrix(font_matrix), ctm{ctm.xx, ctm.yx, ctm.xy, ctm.yy}, options(options),
      options_hash(cairo_font_options_hash(options)) {}

bool ScaledFontKey::same_as(const ScaledFontKey& other) const {
  return face == other.face && same_bits(&font_matrix.xx, &other.font_matrix.xx, 6) &&
         same_bits(ctm, other.ctm, 4) && options_hash == other.options_hash &&
         cairo_font_options_equal(options, other.options);
}

cairo_scaled_font_t* ScaledFontLease::font() const {
  return m_entry ? m_entry->font : nullptr;
}

const ScaledFontKey& ScaledFontLease::key() const {
  return m_entry->key;
}

// Released: whatever this thread's Cairo objects did with the font happens before the cache
// may let it go.
void ScaledFontLease::GiveBack::operator()(ScaledFontEntry* entry) const {
  entry->leases.fetch_sub(1, std::memory_order_release);
}

ScaledFontLease lease_scaled_font(const ScaledFontKey& key) {
  return cache().lease(key);
}

std::size_t scaled_fonts_kept() {
  return cache().size();
}

std::uint64_t glyph_runs_drawn_without_lease() {
  return g_runs_without_lease.load(std::memory_order_relaxed);
}

void note_glyph_run_drawn_without_lease() {
  g_runs_without_lease.fetch_add(1, std::memory_order_relaxed);
}

} // namespace platform::vector::detail
