// A counting process allocator for the frame statistics: allocation calls and bytes, process-
// wide and per thread. It counts only in builds made with the CMake option
// TAVOK_UI_PERF_ALLOC, which installs it as the global operator new and delete; otherwise its
// counters stay at zero and the statistics say so.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tavok_ui::alloc {

extern std::atomic<std::uint64_t> ASIGNACIONES;
extern std::atomic<std::uint64_t> LIBERACIONES;
extern std::atomic<std::uint64_t> BYTES;

// The calling thread's counts; zero once its storage is being torn down.
std::uint64_t thread_allocations();
std::uint64_t thread_frees();
std::uint64_t thread_bytes();

// One reading of the process-wide allocation count and byte total.
struct Reading {
  std::uint64_t allocations = 0;
  std::uint64_t bytes = 0;
};
Reading take_reading();

// Over the process heap. A reallocation counts one allocation and only the growth in bytes.
struct ContadorAlloc {
  static void* allocate(std::size_t size, std::size_t alignment);
  static void* allocate_zeroed(std::size_t size, std::size_t alignment);
  static void* reallocate(void* ptr, std::size_t old_size, std::size_t alignment,
                          std::size_t new_size);
  static void deallocate(void* ptr, std::size_t alignment);
};

// Whether this build installed the counting allocator.
bool installed();

} // namespace tavok_ui::alloc
