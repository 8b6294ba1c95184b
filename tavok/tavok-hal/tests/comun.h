// Helpers of the tavok_hal tests: capturing the notices written to standard output, running
// one test case in a fresh process (for process-wide state read once), and GPU contexts.
#pragma once

#include <tavok_hal/hal.h>
#include <tavok_prueba/captura.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tavok_hal::prueba {

using tavok_prueba::CapturaSalida;

// Sets an environment variable for the life of this object.
class Entorno {
public:
  Entorno(const char* nombre, const char* valor) : m_nombre(nombre) {
    if (const char* antes = std::getenv(nombre))
      m_antes = antes;
    if (valor != nullptr) {
      setenv(nombre, valor, 1);
    } else {
      unsetenv(nombre);
    }
  }
  ~Entorno() {
    if (m_antes) {
      setenv(m_nombre.c_str(), m_antes->c_str(), 1);
    } else {
      unsetenv(m_nombre.c_str());
    }
  }
  Entorno(const Entorno&) = delete;
  Entorno& operator=(const Entorno&) = delete;

private:
  std::string m_nombre;
  std::optional<std::string> m_antes;
};

// Variable set in the child run of `ejecutar_aparte`.
inline constexpr const char* kHijo = "TAVOK_HAL_PRUEBA_HIJO";
inline bool soy_hijo() {
  return std::getenv(kHijo) != nullptr;
}

// Runs this test binary again with only `filtro` and the extra variables; returns its exit
// status (-1 when it did not exit normally). The child case reports through its exit code.
inline int ejecutar_aparte(const std::string& filtro, std::vector<std::string> extra) {
  std::vector<std::string> entorno;
  for (char** e = environ; *e != nullptr; ++e)
    entorno.emplace_back(*e);
  entorno.push_back(std::string(kHijo) + "=1");
  for (auto& v : extra)
    entorno.push_back(std::move(v));
  std::vector<char*> envp;
  for (auto& v : entorno)
    envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string programa = "/proc/self/exe";
  std::string argumento = "--gtest_filter=" + filtro;
  char* argv[] = {programa.data(), argumento.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, programa.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  int estado = 0;
  if (waitpid(pid, &estado, 0) != pid)
    return -1;
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// A context with no display (EGL surfaceless).
inline std::expected<Hal, HalError> hal_sin_ventana() {
  return Hal::new_generico([](gpu::Backends b) { return instancia(b); });
}

} // namespace tavok_hal::prueba
