#include <tavok_hal/aviso.h>

#include "common.h"

#include <cerrno>

namespace tavok_hal {
namespace {

TEST(Notice, OneLineWithItsArgumentsAndOneLineFeed) {
  test_support::OutputCapture output;
  aviso::escribir("tavok-hal: backend ", "GL", " pedido por ", 42);
  aviso::write_line("segunda");
  EXPECT_EQ(output.text(), "tavok-hal: backend GL pedido por 42\nsegunda\n");
}

// In a child process: standard output is a pipe whose reader has gone. The first notice
// meets the broken pipe and mutes the writer; later notices make no write at all, which the
// child sees by giving standard output a live pipe again and finding it empty.
TEST(NoticeInChild, BrokenPipeMutesForGood) {
  if (!test_support::is_child())
    GTEST_SKIP() << "runs inside NoticeWithoutReader";
  auto break_pipe = [] {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
      std::_Exit(10);
    close(pipe_fds[0]);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[1]);
  };
  break_pipe();
  if (aviso::enmudecido())
    std::_Exit(11);
  aviso::escribir("primero ", 1); // SIGPIPE is not ignored here: the writer must cope
  if (!aviso::enmudecido())
    std::_Exit(12);
  int alive[2];
  if (pipe(alive) != 0)
    std::_Exit(13);
  fcntl(alive[0], F_SETFL, O_NONBLOCK);
  dup2(alive[1], STDOUT_FILENO);
  aviso::escribir("segundo");
  aviso::write_line("tercero");
  char c;
  const bool empty = read(alive[0], &c, 1) < 0 && errno == EAGAIN;
  std::_Exit(empty && aviso::enmudecido() ? 0 : 14);
}

TEST(NoticeWithoutReader, BrokenPipeMutesForGood) {
  EXPECT_EQ(test_support::run_separately("NoticeInChild.BrokenPipeMutesForGood", {}), 0);
  EXPECT_FALSE(aviso::enmudecido()) << "the parent's writer is untouched";
}

} // namespace
} // namespace tavok_hal
