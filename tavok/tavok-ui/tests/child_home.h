// A temporary folder for the child processes of a death test, removed with whatever they
// wrote into it. The parent makes it; a child, which under the "threadsafe" style runs its test
// again from the start, finds the parent's folder in the environment and makes none of its
// own. Only the parent, whose test ends normally, removes it: a child may end any way it likes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavok_ui::fakes {

class ChildHome {
public:
  // The folder is named `prefix` and six random characters.
  explicit ChildHome(const std::string& prefix) {
    if (const char* inherited = std::getenv(kVariable)) {
      m_path = inherited;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
      return;
    m_path = pattern;
    m_owner = true;
    setenv(kVariable, m_path.c_str(), 1);
  }
  ~ChildHome() {
    if (!m_owner)
      return;
    unsetenv(kVariable);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  ChildHome(const ChildHome&) = delete;
  ChildHome& operator=(const ChildHome&) = delete;

  // Empty when the folder could not be made.
  [[nodiscard]] const std::string& path() const { return m_path; }

private:
  static constexpr const char* kVariable = "TAVOK_UI_TEST_CHILD_HOME";
  std::string m_path;
  bool m_owner = false;
};

} // namespace tavok_ui::fakes
