#pragma once
// A home folder of the test's own for the program under test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmorin_e2e::testing_support {

// Makes the folder under a unique name, so tests can run side by side; empty when it cannot
// be made.
inline std::filesystem::path make_temp_home() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velmorin-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    return {};
  return pattern;
}

inline void remove_temp_home(const std::filesystem::path& home) {
  if (!home.empty())
    std::filesystem::remove_all(home);
}

} // namespace velmorin_e2e::testing_support
