/*
 * Gives each test its own scratch folder plus static whole-file read and write helpers. The name
 * carries a random number, and creation is retried until a new folder is made.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace nurel_config::testing {

class TempDir {
public:
  TempDir() {
    std::random_device rd;
    // create_directory returns false when the name already exists, so a collision just draws
    // another number.
    for (;;) {
      m_path =
          std::filesystem::temp_directory_path() / ("nurel-config-test-" + std::to_string(rd()));
      if (std::filesystem::create_directory(m_path))
        break;
    }
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return m_path; }
  [[nodiscard]] std::filesystem::path operator/(std::string_view name) const {
    return m_path / name;
  }

  void write(std::string_view name, std::string_view text) const {
    write_file(m_path / name, text);
  }

  // Parent folders are created first; truncation replaces any old content, and stream errors are
  // not reported.
  static void write_file(const std::filesystem::path& p, std::string_view text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // A missing or unreadable file reads as an empty string.
  static std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

private:
  std::filesystem::path m_path;
};

} // namespace nurel_config::testing
