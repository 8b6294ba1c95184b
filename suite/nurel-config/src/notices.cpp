#include "nurel_config/notices.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace nurel_config {
namespace {

class Told {
public:
  // Whether `line` is news for `subject`; it is remembered as told.
  bool news(const std::string& subject, const std::string& line) {
    std::lock_guard lock(m_mutex);
    auto& said = m_said[subject];
    if (said == line)
      return false;
    said = line;
    return true;
  }
  void forget(const std::string& subject) {
    std::lock_guard lock(m_mutex);
    m_said.erase(subject);
  }

private:
  std::mutex m_mutex;
  std::map<std::string, std::string> m_said;
};

// Never destroyed: a watcher's debounce thread may still load while the process exits.
Told& told() {
  static auto* instance = new Told;
  return *instance;
}

} // namespace

void tell_once(const std::string& subject, const std::string& line) {
  if (told().news(subject, line))
    std::fputs(line.c_str(), stderr);
}

void forget_told(const std::string& subject) {
  told().forget(subject);
}

} // namespace nurel_config
