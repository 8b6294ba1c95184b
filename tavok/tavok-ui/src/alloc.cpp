/*
 * Counts each allocation and release in process-wide atomics and in thread-local cells, then
 * serves the request from the C heap: malloc, calloc and realloc for ordinary alignments,
 * aligned_alloc for larger ones. Every block is returned with free, whichever call made it. Only
 * builds defining TAVOK_UI_PERF_ALLOC route the global new and delete through ContadorAlloc.
 */
#include "alloc.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace tavok_ui::alloc {

std::atomic<std::uint64_t> ASIGNACIONES{0};
std::atomic<std::uint64_t> LIBERACIONES{0};
std::atomic<std::uint64_t> BYTES{0};

namespace {

// Plain thread-local cells with a flag that turns false when the thread's storage goes, so an
// allocation made while it is torn down is counted only process-wide.
struct ThreadCounts {
  std::uint64_t allocations = 0;
  std::uint64_t frees = 0;
  std::uint64_t bytes = 0;
  bool alive = true;
  ~ThreadCounts() { alive = false; }
};
thread_local ThreadCounts t_thread;

void count_allocation(std::size_t bytes) {
  ASIGNACIONES.fetch_add(1);
  BYTES.fetch_add(bytes);
  if (t_thread.alive) {
    ++t_thread.allocations;
    t_thread.bytes += bytes;
  }
}

void count_release() {
  LIBERACIONES.fetch_add(1);
  if (t_thread.alive)
    ++t_thread.frees;
}

void* raw(std::size_t size, std::size_t alignment) {
  // Up to max_align_t malloc suffices, given 1 byte for a zero request; above it, aligned_alloc
  // wants a multiple of the alignment: 40 bytes at 64 round to 64, and 0 asks for 64.
  if (alignment <= alignof(std::max_align_t))
    return std::malloc(size == 0 ? 1 : size);
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}

} // namespace

std::uint64_t thread_allocations() {
  return t_thread.alive ? t_thread.allocations : 0;
}
std::uint64_t thread_frees() {
  return t_thread.alive ? t_thread.frees : 0;
}
std::uint64_t thread_bytes() {
  return t_thread.alive ? t_thread.bytes : 0;
}

Reading take_reading() {
  return {ASIGNACIONES.load(), BYTES.load()};
}

void* ContadorAlloc::allocate(std::size_t size, std::size_t alignment) {
  count_allocation(size);
  return raw(size, alignment);
}

void* ContadorAlloc::allocate_zeroed(std::size_t size, std::size_t alignment) {
  count_allocation(size);
  // Over-aligned blocks are zeroed only for the requested size; the rounding tail from raw stays
  // as it was.
  if (alignment <= alignof(std::max_align_t))
    return std::calloc(size == 0 ? 1 : size, 1);
  void* p = raw(size, alignment);
  if (p)
    std::memset(p, 0, size);
  return p;
}

void* ContadorAlloc::reallocate(void* ptr, std::size_t old_size, std::size_t alignment,
                                std::size_t new_size) {
  // Growing 100 to 160 bytes adds 60; a shrink adds none.
  count_allocation(new_size > old_size ? new_size - old_size : 0);
  if (alignment <= alignof(std::max_align_t))
    return std::realloc(ptr, new_size == 0 ? 1 : new_size);
  // realloc cannot promise a large alignment, so a fresh block gets the smaller of both sizes
  // copied and the old one freed; if raw fails, null comes back and the old block is left
  // untouched, and a null ptr makes this a plain allocation.
  void* p = raw(new_size, alignment);
  if (p && ptr) {
    std::memcpy(p, ptr, old_size < new_size ? old_size : new_size);
    std::free(ptr);
  }
  return p;
}

// The alignment is ignored: free releases blocks from malloc, calloc, realloc and aligned_alloc
// alike.
void ContadorAlloc::deallocate(void* ptr, std::size_t) {
  count_release();
  std::free(ptr);
}

#ifdef TAVOK_UI_PERF_ALLOC
bool installed() {
  return true;
}
#else
bool installed() {
  return false;
}
#endif

} // namespace tavok_ui::alloc

#ifdef TAVOK_UI_PERF_ALLOC
// The process-wide installation: every operator new and delete goes through the counter.
namespace {
// Throws std::bad_alloc on a null block, as operator new must; the nothrow forms below return the
// null instead.
void* counted_new(std::size_t n, std::size_t a) {
  if (void* p = tavok_ui::alloc::ContadorAlloc::allocate(n, a))
    return p;
  throw std::bad_alloc();
}
} // namespace
void* operator new(std::size_t n) {
  return counted_new(n, alignof(std::max_align_t));
}
void* operator new[](std::size_t n) {
  return counted_new(n, alignof(std::max_align_t));
}
void* operator new(std::size_t n, std::align_val_t a) {
  return counted_new(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return counted_new(n, std::size_t(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return tavok_ui::alloc::ContadorAlloc::allocate(n, alignof(std::max_align_t));
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return tavok_ui::alloc::ContadorAlloc::allocate(n, alignof(std::max_align_t));
}
// Every delete form, sized or aligned, ends in free with the size dropped; a null pointer still
// counts a release.
void operator delete(void* p) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete[](void* p) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete(void* p, std::size_t) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete[](void* p, std::size_t) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete(void* p, std::align_val_t) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  tavok_ui::alloc::ContadorAlloc::deallocate(p, 0);
}
#endif
