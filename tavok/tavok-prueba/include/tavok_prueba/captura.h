// Standard output captured into a pipe while a CapturaSalida lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tavok_prueba {

class CapturaSalida {
public:
  CapturaSalida() {
    std::fflush(stdout);
    // If pipe fails, m_original stays -1, so nothing is redirected and restaurar does nothing.
    if (pipe(m_tubo) != 0)
      return;
    // Non-blocking reads let the drain loop stop at an empty pipe instead of waiting.
    fcntl(m_tubo[0], F_SETFL, O_NONBLOCK);
    // Nothing reads the pipe until restaurar, so output beyond its capacity would block the
    // writer.
    fcntl(m_tubo[1], F_SETPIPE_SZ, 1 << 20);
    m_original = dup(STDOUT_FILENO);
    dup2(m_tubo[1], STDOUT_FILENO);
  }
  ~CapturaSalida() { restaurar(); }
  CapturaSalida(const CapturaSalida&) = delete;
  CapturaSalida& operator=(const CapturaSalida&) = delete;

  // What was written; standard output is given back first.
  std::string texto() {
    restaurar();
    return m_texto;
  }

private:
  void restaurar() {
    if (m_original < 0)
      return;
    // Flushing first sends buffered text into the pipe; closing the write end lets the reads reach
    // end of file.
    std::fflush(stdout);
    dup2(m_original, STDOUT_FILENO);
    close(m_original);
    m_original = -1;
    close(m_tubo[1]);
    char bloque[4096];
    ssize_t n;
    while ((n = read(m_tubo[0], bloque, sizeof bloque)) > 0)
      m_texto.append(bloque, static_cast<std::size_t>(n));
    close(m_tubo[0]);
  }
  int m_tubo[2] = {-1, -1};
  int m_original = -1;
  std::string m_texto;
};

} // namespace tavok_prueba
