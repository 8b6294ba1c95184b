#include <tavok_ui/monticulo.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavok_ui {
namespace {

// The VmFlags line of the mapping that holds `p`, from /proc/self/smaps.
std::string flags_de(const void* p) {
  const auto a = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string linea;
  bool dentro = false;
  while (std::getline(smaps, linea)) {
    std::uintptr_t ini = 0, fin = 0;
    char guion = 0;
    std::istringstream cabecera(linea);
    if (cabecera >> std::hex >> ini >> guion >> fin && guion == '-' &&
        linea.find(':') > linea.find(' ')) {
      dentro = a >= ini && a < fin;
      continue;
    }
    if (dentro && linea.rfind("VmFlags:", 0) == 0)
      return linea;
  }
  return {};
}

// A block of megabytes, as the frame pipeline asks for, comes from the advised heap, and the
// same block is handed out again after a free instead of a fresh mapping.
TEST(Monticulo, BigBlocksComeFromTheHugePageHeap) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "no transparent huge pages on this system";
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator replaces the heap this test is about";
#endif
  const auto rango = monticulo::preparar();
  ASSERT_LT(rango.inicio, rango.fin);
  EXPECT_EQ(rango.inicio % monticulo::kPaginaGrande, 0u);
  const auto otra = monticulo::preparar();
  EXPECT_EQ(otra.inicio, rango.inicio);
  EXPECT_EQ(otra.fin, rango.fin);

  constexpr std::size_t kBloque = std::size_t(24) << 20;
  void* p = std::malloc(kBloque);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, kBloque);
  // The advice starts at the first whole huge page, so the block's head may lie before it.
  const auto medio = reinterpret_cast<std::uintptr_t>(p) + kBloque / 2;
  EXPECT_GE(medio, rango.inicio);
  EXPECT_LT(medio, rango.fin);
  const auto flags = flags_de(reinterpret_cast<void*>(medio));
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
  std::free(p);
  void* q = std::malloc(kBloque);
  EXPECT_EQ(q, p);
  std::free(q);
}

} // namespace
} // namespace tavok_ui
