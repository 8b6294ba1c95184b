// Standard output captured into a pipe while a OutputCapture lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tavok_testing {

class OutputCapture {
public:
  // Flushing first sends text buffered before the capture to the real output. If pipe fails,
  // m_original stays -1 and nothing is redirected. Nothing reads while capturing, so the 1 MiB
  // pipe size bounds how much can be written before writes block.
  OutputCapture() {
    std::fflush(stdout);
    if (pipe(m_pipe) != 0)
      return;
    fcntl(m_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(m_pipe[1], F_SETPIPE_SZ, 1 << 20);
    m_original = dup(STDOUT_FILENO);
    dup2(m_pipe[1], STDOUT_FILENO);
  }
  ~OutputCapture() { restore(); }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // What was written; standard output is given back first.
  std::string text() {
    restore();
    return m_text;
  }

private:
  // Closing the write end lets the non-blocking drain stop once the pipe is empty. Setting
  // m_original to -1 makes later calls, such as the destructor after text(), do nothing.
  void restore() {
    if (m_original < 0)
      return;
    std::fflush(stdout);
    dup2(m_original, STDOUT_FILENO);
    close(m_original);
    m_original = -1;
    close(m_pipe[1]);
    char chunk[4096];
    ssize_t n;
    while ((n = read(m_pipe[0], chunk, sizeof chunk)) > 0)
      m_text.append(chunk, static_cast<std::size_t>(n));
    close(m_pipe[0]);
  }
  int m_pipe[2] = {-1, -1};
  // Duplicate of the real standard output while redirected; -1 otherwise.
  int m_original = -1;
  std::string m_text;
};

} // namespace tavok_testing
