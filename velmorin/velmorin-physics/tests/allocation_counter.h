#pragma once

// Counts heap allocations while `g_counting` is set, to check that steady work reuses its
// storage. It replaces the global operator new, so a test program includes it from one
// file only.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace velmorin_fixture {
inline std::atomic<bool> g_counting{false};
inline std::atomic<std::size_t> g_allocations{0};
} // namespace velmorin_fixture

// The replacements pair malloc with free, which GCC cannot see through once inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (velmorin_fixture::g_counting.load(std::memory_order_relaxed))
    velmorin_fixture::g_allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
