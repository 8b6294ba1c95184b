#include <tavok_ui/monticulo.h>

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// How many of the pages of [inicio, inicio + largo) are resident.
std::size_t residentes(std::uintptr_t inicio, std::size_t largo) {
  const std::size_t pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> v(largo / pagina);
  if (::mincore(reinterpret_cast<void*>(inicio), largo, v.data()) != 0)
    return 0;
  return static_cast<std::size_t>(
      std::count_if(v.begin(), v.end(), [](unsigned char c) { return c & 1; }));
}

// Populating faults in exactly what it was asked for, deep in the reserve where nothing has
// been handed out yet.
TEST(Monticulo, PopulatesTheStartOfTheRangeOnly) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "no transparent huge pages on this system";
  const auto rango = monticulo::preparar();
  constexpr std::size_t kMiB = std::size_t(1) << 20;
  ASSERT_GT(rango.fin - rango.inicio, 64 * kMiB);
  const monticulo::Rango hondo{rango.fin - 40 * kMiB, rango.fin - 8 * kMiB};
  const std::size_t pagina = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  ASSERT_EQ(residentes(hondo.inicio, 16 * kMiB), 0u);
  std::jthread hilo = monticulo::poblar(hondo, 8 * kMiB);
  ASSERT_TRUE(hilo.joinable());
  hilo.join();
  EXPECT_EQ(residentes(hondo.inicio, 8 * kMiB), 8 * kMiB / pagina);
  EXPECT_EQ(residentes(hondo.inicio + 8 * kMiB, 8 * kMiB), 0u);
  EXPECT_FALSE(monticulo::poblar({}, 8 * kMiB).joinable());
}

} // namespace
} // namespace tavok_ui
