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
struct Hilo {
  std::uint64_t asignaciones = 0;
  std::uint64_t liberaciones = 0;
  std::uint64_t bytes = 0;
  bool vivo = true;
  ~Hilo() { vivo = false; }
};
thread_local Hilo t_hilo;

void contar_asignacion(std::size_t bytes) {
  ASIGNACIONES.fetch_add(1);
  BYTES.fetch_add(bytes);
  if (t_hilo.vivo) {
    ++t_hilo.asignaciones;
    t_hilo.bytes += bytes;
  }
}

void contar_liberacion() {
  LIBERACIONES.fetch_add(1);
  if (t_hilo.vivo)
    ++t_hilo.liberaciones;
}

void* crudo(std::size_t size, std::size_t alignment) {
  if (alignment <= alignof(std::max_align_t))
    return std::malloc(size == 0 ? 1 : size);
  const std::size_t redondeado = (size + alignment - 1) / alignment * alignment;
  return std::aligned_alloc(alignment, redondeado == 0 ? alignment : redondeado);
}

} // namespace

std::uint64_t hilo_asignaciones() {
  return t_hilo.vivo ? t_hilo.asignaciones : 0;
}
std::uint64_t hilo_liberaciones() {
  return t_hilo.vivo ? t_hilo.liberaciones : 0;
}
std::uint64_t hilo_bytes() {
  return t_hilo.vivo ? t_hilo.bytes : 0;
}

Lectura leer() {
  return {ASIGNACIONES.load(), BYTES.load()};
}

void* ContadorAlloc::allocate(std::size_t size, std::size_t alignment) {
  contar_asignacion(size);
  return crudo(size, alignment);
}

void* ContadorAlloc::allocate_zeroed(std::size_t size, std::size_t alignment) {
  contar_asignacion(size);
  if (alignment <= alignof(std::max_align_t))
    return std::calloc(size == 0 ? 1 : size, 1);
  void* p = crudo(size, alignment);
  if (p)
    std::memset(p, 0, size);
  return p;
}

void* ContadorAlloc::reallocate(void* ptr, std::size_t old_size, std::size_t alignment,
                                std::size_t new_size) {
  contar_asignacion(new_size > old_size ? new_size - old_size : 0);
  if (alignment <= alignof(std::max_align_t))
    return std::realloc(ptr, new_size == 0 ? 1 : new_size);
  void* p = crudo(new_size, alignment);
  if (p && ptr) {
    std::memcpy(p, ptr, old_size < new_size ? old_size : new_size);
    std::free(ptr);
  }
  return p;
}

void ContadorAlloc::deallocate(void* ptr, std::size_t) {
  contar_liberacion();
  std::free(ptr);
}

#ifdef TAVOK_UI_PERF_ALLOC
bool instalado() {
  return true;
}
#else
bool instalado() {
  return false;
}
#endif

} // namespace tavok_ui::alloc

#ifdef TAVOK_UI_PERF_ALLOC
// The process-wide installation: every operator new and delete goes through the counter.
namespace {
void* nuevo(std::size_t n, std::size_t a) {
  if (void* p = tavok_ui::alloc::ContadorAlloc::allocate(n, a))
    return p;
  throw std::bad_alloc();
}
} // namespace
void* operator new(std::size_t n) {
  return nuevo(n, alignof(std::max_align_t));
}
void* operator new[](std::size_t n) {
  return nuevo(n, alignof(std::max_align_t));
}
void* operator new(std::size_t n, std::align_val_t a) {
  return nuevo(n, std::size_t(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return nuevo(n, std::size_t(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return tavok_ui::alloc::ContadorAlloc::allocate(n, alignof(std::max_align_t));
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return tavok_ui::alloc::ContadorAlloc::allocate(n, alignof(std::max_align_t));
}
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
