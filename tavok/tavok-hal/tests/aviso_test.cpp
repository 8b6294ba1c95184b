#include <tavok_hal/aviso.h>

#include "comun.h"

#include <cerrno>

namespace tavok_hal {
namespace {

TEST(Aviso, OneLineWithItsArgumentsAndOneLineFeed) {
  prueba::CapturaSalida salida;
  aviso::escribir("tavok-hal: backend ", "GL", " pedido por ", 42);
  aviso::escribir_linea("segunda");
  EXPECT_EQ(salida.texto(), "tavok-hal: backend GL pedido por 42\nsegunda\n");
}

// In a child process: standard output is a pipe whose reader has gone. The first notice
// meets the broken pipe and mutes the writer; later notices make no write at all, which the
// child sees by giving standard output a live pipe again and finding it empty.
TEST(AvisoHijo, BrokenPipeMutesForGood) {
  if (!prueba::soy_hijo())
    GTEST_SKIP() << "runs inside AvisoSinLector";
  auto romper = [] {
    int tubo[2];
    if (pipe(tubo) != 0)
      std::_Exit(10);
    close(tubo[0]);
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[1]);
  };
  romper();
  if (aviso::enmudecido())
    std::_Exit(11);
  aviso::escribir("primero ", 1); // SIGPIPE is not ignored here: the writer must cope
  if (!aviso::enmudecido())
    std::_Exit(12);
  int vivo[2];
  if (pipe(vivo) != 0)
    std::_Exit(13);
  fcntl(vivo[0], F_SETFL, O_NONBLOCK);
  dup2(vivo[1], STDOUT_FILENO);
  aviso::escribir("segundo");
  aviso::escribir_linea("tercero");
  char c;
  const bool vacio = read(vivo[0], &c, 1) < 0 && errno == EAGAIN;
  std::_Exit(vacio && aviso::enmudecido() ? 0 : 14);
}

TEST(AvisoSinLector, BrokenPipeMutesForGood) {
  EXPECT_EQ(prueba::ejecutar_aparte("AvisoHijo.BrokenPipeMutesForGood", {}), 0);
  EXPECT_FALSE(aviso::enmudecido()) << "the parent's writer is untouched";
}

} // namespace
} // namespace tavok_hal
