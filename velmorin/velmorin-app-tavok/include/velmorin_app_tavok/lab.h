#pragma once
// The lab's live series: one sample of the main world every third tick, and the ensemble's
// band samples, each in a ring of 200 records, oldest first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "velmorin_core/metrics.h"
#include "velmorin_core/psi_metrics.h"
#include "velmorin_core/world.h"

namespace velmorin_app_tavok {

inline constexpr std::size_t LAB_CAPACITY = 200;

// Mean and deviation over the ensemble's replicas that still have agents.
struct BandSample {
  std::array<float, 4> polar_mean{};
  std::array<float, 4> polar_sd{};
  std::array<float, 4> moran_mean{};
  std::array<float, 4> moran_sd{};
  std::uint32_t alive = 0;
  bool operator==(const BandSample&) const = default;
};

namespace lab {

// One point of the lab's series.
struct LabSample {
  std::array<float, 4> polar{}; // of the latest psi metrics, trait order
  std::array<float, 4> moran{};
  std::uint32_t n = 0;                 // population
  std::array<std::uint32_t, 3> tribes{}; // k-means cluster sizes; 0s under three agents
  std::uint32_t b0 = 0;                  // Betti numbers of the psi cloud at scale 0.35
  std::uint32_t b1 = 0;
  bool operator==(const LabSample&) const = default;
};

// A ring of at most LAB_CAPACITY records, oldest first.
template <class T> class LabRing {
public:
  void push(T record) {
    if (m_len == LAB_CAPACITY) {
      m_head = (m_head + 1) % LAB_CAPACITY;
      --m_len;
    }
    const std::size_t slot = (m_head + m_len) % LAB_CAPACITY;
    if (slot == m_store.size())
      m_store.push_back(std::move(record));
    else
      m_store[slot] = std::move(record);
    ++m_len;
  }
  void clear() {
    m_head = 0;
    m_len = 0;
  }
  [[nodiscard]] std::size_t size() const { return m_len; }
  [[nodiscard]] const T& operator[](std::size_t i) const {
    return m_store[(m_head + i) % LAB_CAPACITY];
  }
  [[nodiscard]] std::vector<float> series(const std::function<float(const T&)>& f) const {
    std::vector<float> out;
    out.reserve(m_len);
    for (std::size_t i = 0; i < m_len; ++i)
      out.push_back(f((*this)[i]));
    return out;
  }

private:
  std::vector<T> m_store; // grows to LAB_CAPACITY, never shrinks
  std::size_t m_head = 0;
  std::size_t m_len = 0;
};

class LabHistory : public LabRing<LabSample> {
public:
  // Appends the sample of `world`: tribes by k-means, Betti numbers of at most 120 psi points.
  void sample(const velmorin_core::World& world, const velmorin_core::PsiMetrics& psi,
              const velmorin_core::WorldStats& stats);
};

class LabBand : public LabRing<BandSample> {
public:
  [[nodiscard]] std::pair<std::vector<float>, std::vector<float>>
  series_meansd(const std::function<float(const BandSample&)>& mean,
                const std::function<float(const BandSample&)>& sd) const {
    return {series(mean), series(sd)};
  }
};

} // namespace lab
} // namespace velmorin_app_tavok
