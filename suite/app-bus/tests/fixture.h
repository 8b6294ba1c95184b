#pragma once
// Temporary folders, files, environment overrides and fake programs for the tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace app_bus::testing {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it.
class TempDir {
public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "app-bus-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    m_path = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

inline void write_file(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A FIFO with a writer attached: a reader that opens and reads it waits until release().
class HeldFifo {
public:
  explicit HeldFifo(const fs::path& path) {
    fs::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0600) != 0)
      std::abort();
    m_writer = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  }
  ~HeldFifo() { release(); }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;
  void release() {
    if (m_writer >= 0)
      ::close(m_writer);
    m_writer = -1;
  }

private:
  int m_writer = -1;
};

// Runs `work` on a thread; whether it returned within two seconds. The fifo is released
// either way, so a reader stuck on it returns and the result can be taken.
template <class Work> auto run_beside(HeldFifo& fifo, Work work, bool& returned) {
  auto running = std::async(std::launch::async, std::move(work));
  returned = running.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  fifo.release();
  return running.get();
}

// Sets (or unsets) one variable of this process for the scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
    if (const char* old = std::getenv(name))
      m_old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

// A folder of fake programs put first on PATH (followed only by the folders that hold the
// shell and its tools). Each fake records its arguments, one per line, and the value of
// XDG_DATA_DIRS it saw, into "<name>.args" and "<name>.env" in the record folder.
class FakePrograms {
public:
  FakePrograms() : m_path("PATH", (m_dir.path() / "bin").string() + ":/usr/bin:/bin") {
    fs::create_directories(m_dir.path() / "bin");
    fs::create_directories(m_dir.path() / "records");
  }

  // Replaces PATH with the fakes' folder alone, so that no real program is found.
  void isolate() { setenv("PATH", (m_dir.path() / "bin").c_str(), 1); }

  void add(const std::string& name, const std::string& extra = "") {
    const fs::path records = m_dir.path() / "records";
    const fs::path script = m_dir.path() / "bin" / name;
    std::string text = "#!/bin/sh\n";
    text += "rec='" + (records / name).string() + "'\n";
    text += extra;
    text += "printf '%s\\n' \"${XDG_DATA_DIRS-<unset>}\" > \"$rec.env.tmp\"\n";
    text += ": > \"$rec.args.tmp\"\n";
    text += "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$rec.args.tmp\"; done\n";
    text += "/bin/mv \"$rec.env.tmp\" \"$rec.env\"\n";
    text += "/bin/mv \"$rec.args.tmp\" \"$rec.args\"\n";
    write_file(script, text);
    fs::permissions(script, fs::perms::owner_all);
  }

  // A fake that only prints `output` and exits with `status`.
  void add_printer(const std::string& name, const std::string& output, int status) {
    const fs::path script = m_dir.path() / "bin" / name;
    write_file(script, "#!/bin/sh\nprintf '%s' '" + output + "'\necho noise >&2\nexit " +
                           std::to_string(status) + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  // Removes what `name` recorded, so a later run can be told apart.
  void forget(const std::string& name) {
    fs::remove(m_dir.path() / "records" / (name + ".args"));
    fs::remove(m_dir.path() / "records" / (name + ".env"));
  }

  bool ran(const std::string& name) const {
    return fs::exists(m_dir.path() / "records" / (name + ".args"));
  }

  // The recorded arguments, waiting up to five seconds for the fake to finish.
  std::optional<std::vector<std::string>> args(const std::string& name) const {
    const fs::path file = m_dir.path() / "records" / (name + ".args");
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!fs::exists(file))
      return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(read_file(file));
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  std::string seen_xdg_data_dirs(const std::string& name) const {
    (void)args(name);
    std::string text = read_file(m_dir.path() / "records" / (name + ".env"));
    if (!text.empty() && text.back() == '\n')
      text.pop_back();
    return text;
  }

private:
  TempDir m_dir;
  ScopedEnv m_path;
};

} // namespace app_bus::testing
