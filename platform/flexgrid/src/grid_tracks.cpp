// The explicit grid's track list (repeat() expanded) and the implicit tracks around it.

#include <algorithm>
#include <cmath>

#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

// A track's size for counting auto repeats: its fixed maximum, else its fixed minimum.
OptF fixed_size(const TrackSize& t, OptF inner) {
  if (t.max.kind == MaxTrack::Kind::Fixed) {
    if (const OptF v = t.max.fixed.resolve(inner))
      return v;
  }
  if (t.min.kind == MinTrack::Kind::Fixed)
    return t.min.fixed.resolve(inner);
  return std::nullopt;
}

} // namespace

std::vector<TrackSize> expand_template(const std::vector<TrackEntry>& entries, OptF inner_size,
                                       OptF max_inner_size, OptF min_inner_size, float gap,
                                       std::vector<bool>* auto_fit) {
  // The number of auto repetitions: as many as fit into the definite size (or max size)
  // without overflowing, at least one; with only a min size, as few as fill it.
  int auto_count = 1;
  const bool fill_min = !inner_size && !max_inner_size && min_inner_size;
  const OptF room = inner_size ? inner_size : (max_inner_size ? max_inner_size : min_inner_size);
  if (room) {
    float fixed = 0;
    int tracks = 0;
    const TrackEntry* repeat = nullptr;
    bool sizable = true;
    for (const TrackEntry& e : entries) {
      if (e.repeat == TrackEntry::Repeat::AutoFill || e.repeat == TrackEntry::Repeat::AutoFit) {
        repeat = &e;
        continue;
      }
      const int times = e.repeat == TrackEntry::Repeat::Count ? e.count : 1;
      for (int i = 0; i < times; ++i) {
        for (const TrackSize& t : e.tracks) {
          fixed += fixed_size(t, inner_size).value_or(0);
          ++tracks;
        }
      }
    }
    if (repeat && !repeat->tracks.empty()) {
      float one = 0;
      for (const TrackSize& t : repeat->tracks) {
        const OptF s = fixed_size(t, inner_size);
        sizable = sizable && s.has_value();
        one += s.value_or(0);
      }
      const float per = one + gap * static_cast<float>(repeat->tracks.size());
      if (sizable && per > 0) {
        // n repetitions take n * per - gap, plus the other tracks and their gaps.
        // Bounded, as browsers bound the grid: a huge or infinite size must not make
        // millions of tracks.
        const float free = *room - fixed - gap * static_cast<float>(tracks);
        const float fits =
            fill_min ? std::ceil((free + gap) / per) : std::floor((free + gap) / per);
        auto_count = std::isfinite(fits) ? static_cast<int>(std::clamp(fits, 1.0f, 1000.0f)) : 1;
      }
    }
  }
  std::vector<TrackSize> out;
  if (auto_fit)
    auto_fit->clear();
  for (const TrackEntry& e : entries) {
    int times = 1;
    bool fit = false;
    switch (e.repeat) {
    case TrackEntry::Repeat::None:
      times = 1;
      break;
    case TrackEntry::Repeat::Count:
      times = e.count;
      break;
    case TrackEntry::Repeat::AutoFill:
      times = auto_count;
      break;
    case TrackEntry::Repeat::AutoFit:
      times = auto_count;
      fit = true;
      break;
    }
    for (int i = 0; i < times; ++i) {
      for (const TrackSize& t : e.tracks) {
        out.push_back(t);
        if (auto_fit)
          auto_fit->push_back(fit);
      }
    }
  }
  return out;
}

void build_tracks(GridAxis& axis, const std::vector<TrackSize>& explicit_tracks,
                  const std::vector<bool>& auto_fit, const std::vector<TrackSize>& auto_tracks,
                  int before, int total) {
  axis.tracks.clear();
  axis.tracks.resize(static_cast<std::size_t>(total));
  axis.explicit_start = before;
  axis.explicit_count = static_cast<int>(explicit_tracks.size());
  const int n_auto = static_cast<int>(auto_tracks.size());
  auto implicit = [&](int k) { // k-th implicit track from the explicit grid, negative before
    if (n_auto == 0)
      return TrackSize::auto_();
    const int i = ((k % n_auto) + n_auto) % n_auto;
    return auto_tracks[static_cast<std::size_t>(i)];
  };
  for (int i = 0; i < total; ++i) {
    GridTrack& t = axis.tracks[static_cast<std::size_t>(i)];
    const int e = i - before;
    TrackSize ts;
    if (e < 0) {
      ts = implicit(e); // the track just before the explicit grid takes the last size
    } else if (e < axis.explicit_count) {
      ts = explicit_tracks[static_cast<std::size_t>(e)];
      t.auto_fit = auto_fit[static_cast<std::size_t>(e)];
    } else {
      ts = implicit(e - axis.explicit_count);
    }
    t.min = ts.min;
    t.max = ts.max;
  }
}

} // namespace platform::flexgrid::detail
