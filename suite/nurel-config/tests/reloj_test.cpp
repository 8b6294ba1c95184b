/*
 * Tests the recording clock: the text form of RelojDeGrabacion and its reading rules, and where
 * its file lives under a home folder. It also covers the gradient and clock times derived from it
 * together with NurelConfig, and the caches and file checks around reading it. Reads that might
 * block run in a forked child with a deadline, so a faulty read fails the test instead of hanging
 * the suite. Captured standard error checks that each read or parse failure is told once per
 * cause.
 */
#include "nurel_config/record.h"
#include "nurel_config/reloj.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nurel_config::reloj {
namespace {

using testing::TempDir;
using namespace std::chrono_literals;

// How a forked child ended.
enum class ChildEnd { Passed, Failed, StillRunning };

// Runs `body` in a forked child (its standard error silenced) and kills it when it has not
// ended by the deadline: a read that waits forever, or never finishes, fails the test
// instead of hanging the suite.
ChildEnd in_child(const std::function<bool()>& body, std::chrono::seconds deadline) {
  // Flushing every stdio stream before fork keeps buffered output from being written twice, once
  // by each process.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // In the child, standard error goes to /dev/null so its messages stay out of the parent's
    // capture; _exit skips the atexit handlers and test teardown the child inherited.
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0)
      ::dup2(quiet, STDERR_FILENO);
    ::_exit(body() ? 0 : 1);
  }
  // fork failed: there is no child to wait for, so it counts as Failed.
  if (child < 0)
    return ChildEnd::Failed;
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  // Polls every 20 ms; waitpid with WNOHANG returns 0 while the child still runs.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    // Past the deadline the child is killed and then reaped, so no zombie is left.
    if (std::chrono::steady_clock::now() > until) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return ChildEnd::StillRunning;
    }
    std::this_thread::sleep_for(20ms);
  }
  // Passed only for a normal exit with status 0; a signal or status 1 is Failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::Passed : ChildEnd::Failed;
}

// A recording record with two Estaca entries, one without desde and one with a file, used as the
// known value in round trips and caches.
RelojDeGrabacion sample() {
  RelojDeGrabacion r;
  r.grabando = true;
  r.real_inicio = 1000.0;
  r.hora_inicio = 5000.0;
  r.gradiente_inicio = 50.0;
  r.velocidad = 2.0;
  r.arco = 90;
  r.hora_pedida = "2024-03-05";
  r.estacas = {
      Estaca{.n = 0,
             .hora = 1.5,
             .gradiente = 2.25,
             .desde = std::nullopt,
             .creada = 3.0,
             .archivo = ""},
      Estaca{
          .n = 3, .hora = 0.1, .gradiente = 7.0, .desde = 0, .creada = 4.0, .archivo = "toma.mkv"}};
  r.toma_desde = 3;
  return r;
}

TEST(RecordingClock, FileFormRoundTripsInDeclarationOrder) {
  const std::string text = to_text(sample());
  // The text starts with the fields in declaration order at a two-space indent; whole doubles keep
  // a .0.
  EXPECT_EQ(
      text.rfind("{\n  \"grabando\": true,\n  \"real_inicio\": 1000.0,\n  \"hora_inicio\": 5000.0,",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find("\"estacas\": [\n    {\n      \"n\": 0,\n      \"hora\": 1.5,"),
            std::string::npos)
      << text;
  // The record's own desde is unset and written as null just before toma_desde, the last field;
  // the text ends at the brace with no newline.
  EXPECT_NE(text.find("\"desde\": null,\n  \"toma_desde\": 3\n}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"hora\": 0.1,"), std::string::npos);
  EXPECT_NE(text.back(), '\n');
  auto back = from_text(text);
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, sample());

  // Rewriting never drifts: every time reads back to the same bits.
  RelojDeGrabacion awkward = sample();
  // Awkward doubles must read back bit-identical: a subnormal, more digits than a double holds,
  // the result of 0.1 + 0.2, and the smallest normal double.
  awkward.real_inicio = 1e-45;
  awkward.hora_inicio = 1765712345.123456789;
  awkward.gradiente_inicio = 0.30000000000000004;
  awkward.velocidad = 2.2250738585072014e-308;
  auto reread = from_text(to_text(awkward));
  ASSERT_TRUE(reread) << reread.error().to_string();
  EXPECT_EQ(*reread, awkward) << to_text(awkward);
  // An empty stake list is written as [].
  EXPECT_NE(to_text(RelojDeGrabacion{}).find("\"estacas\": []"), std::string::npos);

  // A value that is not finite is written as null, and such a file reads as unreadable.
  RelojDeGrabacion odd;
  // Infinity becomes null in the text, and a null where a double is required makes the read fail.
  odd.velocidad = std::numeric_limits<double>::infinity();
  const std::string odd_text = to_text(odd);
  EXPECT_NE(odd_text.find("\"velocidad\": null"), std::string::npos) << odd_text;
  EXPECT_FALSE(from_text(odd_text));
}

// Objects may omit keys and carry unknown ones. Repeated keys, trailing characters other than
// whitespace, a stake without hora, a null double and invalid UTF-8 all fail. A stake may be an
// array of three items and the record one of twelve; thirteen is refused.
TEST(RecordingClock, ReadingCases) {
  const struct {
    const char* name;
    const char* text;
    bool reads;
  } cases[] = {
      {"empty object", "{}", true},
      {"extra key", R"({"nota": "x", "grabando": true})", true},
      {"key twice", R"({"arco": 1, "arco": 2})", false},
      {"letter after the brace", "{}x", false},
      {"line breaks after the brace", "{}\r\n\t ", true},
      {"stake without hora", R"({"estacas": [{"n": 1, "gradiente": 2}]})", false},
      {"stake with the three required", R"({"estacas": [{"n": 1, "hora": 2, "gradiente": 3}]})",
       true},
      {"stake as a short array", R"({"estacas": [[1, 2]]})", false},
      {"stake as an array of three", R"({"estacas": [[1, 2, 3]]})", true},
      {"null double", R"({"hora_fin": null})", false},
      {"null optional", R"({"desde": null})", true},
      {"wrong type", R"({"grabando": 1})", false},
      {"array of twelve", R"([true, 1, 2, 3, 4, 5, "h", 6, 7, [], null, 2])", true},
      {"array of thirteen", R"([true, 1, 2, 3, 4, 5, "h", 6, 7, [], null, 2, 0])", false},
      {"not UTF-8", "{\"hora_pedida\": \"\xff\"}", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(from_text(c.text).has_value(), c.reads) << c.name;
  // Positions follow the fields: index 5 is arco, index 6 hora_pedida, index 11 toma_desde.
  auto twelve = from_text(R"([true, 1, 2, 3, 4, 5, "h", 6, 7, [], null, 2])");
  EXPECT_EQ(twelve->toma_desde, 2u);
  EXPECT_EQ(twelve->hora_pedida, "h");
  EXPECT_EQ(twelve->arco, 5u);
}

// A missing file gives the default record, and so does a file that fails to read.
TEST(RecordingClock, LocationAndReadingAFile) {
  TempDir home;
  EXPECT_EQ(ruta_del_reloj(home.path()), home / ".local/state/nurel/reloj-de-grabacion.json");
  EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
  TempDir::write_file(*ruta_del_reloj(home.path()), to_text(sample()));
  EXPECT_EQ(reloj_de_grabacion_en(home.path()), sample());
  TempDir::write_file(*ruta_del_reloj(home.path()), R"({"estacas": [{"n": 1}]})");
  EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
}

TEST(RecordingClock, RecordMethods) {
  RelojDeGrabacion r = sample();
  // proxima gives 4 for the sample and 0 for an empty record; estaca(3) finds the stake holding
  // toma.mkv, and estaca(7) finds none.
  EXPECT_EQ(r.proxima(), 4u);
  EXPECT_EQ(RelojDeGrabacion{}.proxima(), 0u);
  EXPECT_EQ(r.estaca(3)->archivo, "toma.mkv");
  EXPECT_EQ(r.estaca(7), nullptr);
  // partida gives toma_desde (2) while no stake carries 7, and 7 once one does.
  r.desde = 7;
  r.toma_desde = 2;
  EXPECT_EQ(r.partida(), 2u);
  r.estacas.push_back(Estaca{.n = 7});
  EXPECT_EQ(r.partida(), 7u);
}

// Idle, the gradient time is wall seconds times accent_gradient_speed / 100, with the factor
// capped at 10. Speed 250 gives 2.5 × 1000 = 2500; speed 5000 gives 10 × 1000 = 10000, not 50000.
TEST(RecordingClock, GradientTimeArcAndClock) {
  NurelConfig c;
  const RelojDeGrabacion idle;
  EXPECT_DOUBLE_EQ(gradiente_en(idle, c, 1234.5), 1234.5);
  c.accent_gradient_speed = 250;
  EXPECT_DOUBLE_EQ(gradiente_en(idle, c, 1000.0), 2500.0);
  c.accent_gradient_speed = 5000;
  EXPECT_DOUBLE_EQ(gradiente_en(idle, c, 1000.0), 10000.0);
  EXPECT_DOUBLE_EQ(velocidad_del_escritorio(c), 10.0);
  EXPECT_EQ(gradient_arc_for(idle, c), 180u);

  RelojDeGrabacion rec;
  rec.grabando = true;
  rec.real_inicio = 1000.0;
  rec.velocidad = 2.0;
  rec.gradiente_inicio = 50.0;
  rec.hora_inicio = 5000.0;
  // While recording, the gradient runs from gradiente_inicio at velocidad since real_inicio: 50 +
  // 2 × (1010 − 1000) = 70, whatever the desktop speed. The clock time is hora_inicio plus the
  // elapsed seconds, 5000 + 10 = 5010.
  EXPECT_DOUBLE_EQ(gradiente_en(rec, c, 1010.0), 70.0);
  EXPECT_DOUBLE_EQ(clock_time_at(rec, 1010.0), 5010.0);
  EXPECT_DOUBLE_EQ(clock_time_at(idle, 1010.0), 1010.0);
  // The record's arco is used only while recording and once it is set; otherwise the config's 180
  // applies.
  EXPECT_EQ(gradient_arc_for(rec, c), 180u);
  rec.arco = 90;
  EXPECT_EQ(gradient_arc_for(rec, c), 90u);
  rec.grabando = false;
  EXPECT_EQ(gradient_arc_for(rec, c), 180u);

  // to_seconds gives fractional seconds, so 1500 ms becomes 1.5; a time before the epoch comes out
  // as 0.
  EXPECT_DOUBLE_EQ(
      to_seconds(std::chrono::system_clock::time_point(std::chrono::milliseconds(1500))), 1.5);
  EXPECT_DOUBLE_EQ(to_seconds(std::chrono::system_clock::time_point(std::chrono::seconds(-3))),
                   0.0);
}

TEST(RecordingClock, CacheKeepsARecordForHalfASecondAndReadsOnceWhenCold) {
  // Two threads on a cold cache share one read; the 20 ms sleep keeps it running while the second
  // call arrives. The record then holds for anything under 500 ms and is read again at exactly 500
  // ms.
  ClockCache cache;
  const auto t0 = ClockCache::Clock::time_point{} + std::chrono::hours(1);
  std::atomic<int> reads{0};
  const auto read = [&] {
    ++reads;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return sample();
  };
  std::thread a([&] { EXPECT_EQ(cache.get(t0, read), sample()); });
  std::thread b([&] { EXPECT_EQ(cache.get(t0, read), sample()); });
  a.join();
  b.join();
  EXPECT_EQ(reads, 1);
  (void)cache.get(t0 + std::chrono::nanoseconds(499'999'999), read);
  EXPECT_EQ(reads, 1);
  (void)cache.get(t0 + std::chrono::milliseconds(500), read);
  EXPECT_EQ(reads, 2);
}

// What the clock file can be besides a small regular file. Each reads as the default record
// at once, through the base folder and through the cached reader of the default location,
// with one line on standard error for as long as the cause stays.
TEST(RecordingClock, AFileThatIsNoSmallRegularFileReadsAsTheDefaultAtOnce) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* error;
  } cases[] = {
      {"a FIFO nobody writes to", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"a folder", [](const auto& p) { std::filesystem::create_directory(p); }, "Is a directory"},
      {"past 16 MiB",
       [](const auto& p) {
         TempDir::write_file(p, to_text(sample()) + std::string(16u << 20, ' '));
       },
       "File too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    const auto path = *ruta_del_reloj(home.path());
    std::filesystem::create_directories(path.parent_path());
    c.make(path);
    // Reads through the home folder, then points XDG_STATE_HOME at the same tree so the
    // default-location reader and tiempo_del_gradiente meet the same file. Set only in the forked
    // child, it leaves the parent's environment as it was for later rows.
    const auto reads_default = [&] {
      if (reloj_de_grabacion_en(home.path()) != RelojDeGrabacion{})
        return false;
      ::setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
      return reloj_de_grabacion() == RelojDeGrabacion{} &&
             tiempo_del_gradiente(NurelConfig{}) > 0.0;
    };
    // A child still running after 20 s means a read blocked, as on a FIFO with no writer; the row
    // then stops after the failure.
    if (const ChildEnd end = in_child(reads_default, 20s); end != ChildEnd::Passed) {
      ADD_FAILURE() << (end == ChildEnd::StillRunning ? "the read never ended"
                                                      : "not the default record");
      continue;
    }
    ::testing::internal::CaptureStderr();
    // Read twice, yet one line: the second read of the same cause tells nothing.
    EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
    EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "nurel-config: read failed: " + path.string() + ": " + c.error + "\n");
  }
}

// Column 14 is the 1 in {"grabando": 1}. Identical text read again tells nothing, while a good
// read or a missing file lets the first cause be told again.
TEST(RecordingClock, AFileThatDoesNotParseIsToldOncePerCause) {
  TempDir home;
  const auto path = *ruta_del_reloj(home.path());
  const std::string told_type =
      "nurel-config: parse failed: " + path.string() +
      ": invalid type: integer `1`, expected a boolean at line 1 column 14\n";
  const struct {
    const char* name;
    const char* text; // none: no file
    std::string told;
  } steps[] = {
      {"a wrong type", R"({"grabando": 1})", told_type},
      {"the same, read again", R"({"grabando": 1})", ""},
      {"another cause", R"({"arco": -1})",
       "nurel-config: parse failed: " + path.string() +
           ": invalid value: integer `-1`, expected u32 at line 1 column 11\n"},
      {"mended", R"({"grabando": false})", ""},
      {"broken as at first", R"({"grabando": 1})", told_type},
      {"removed", nullptr, ""},
      {"broken as at first once more", R"({"grabando": 1})", told_type},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // Removing first means the step without text leaves no file at all.
    std::filesystem::remove(path);
    if (s.text != nullptr)
      TempDir::write_file(path, s.text);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), s.told);
  }
}

// A caller that has a record never waits for another caller's read, however long it takes.
TEST(RecordingClock, ASlowReadHoldsUpNoCallerThatHasARecord) {
  ClockCache cache;
  const auto t0 = ClockCache::Clock::time_point{} + std::chrono::hours(1);
  (void)cache.get(t0, [] { return sample(); });

  std::promise<void> entered;
  std::promise<void> release;
  auto entered_read = entered.get_future();
  auto released = release.get_future().share();
  // The slow read signals that it has started and then blocks on a promise, so the second caller
  // arrives while a read is in flight. It must return the record from before without running its
  // own reader.
  auto slow = std::async(std::launch::async, [&] {
    return cache.get(t0 + 1s, [&] {
      entered.set_value();
      released.wait();
      return RelojDeGrabacion{};
    });
  });
  // Waiting until the slow reader has entered guarantees the second call overlaps it.
  entered_read.wait();
  auto other = std::async(std::launch::async, [&] {
    return cache.get(t0 + 1s, [] {
      ADD_FAILURE() << "a second read while one is running";
      return RelojDeGrabacion{};
    });
  });
  const bool answered = other.wait_for(20s) == std::future_status::ready;
  // Released only after the check, so the slow read is still running for the whole wait.
  release.set_value();
  EXPECT_TRUE(answered) << "a caller waited for another's read";
  EXPECT_EQ(other.get(), sample()); // the record kept from before
  EXPECT_EQ(slow.get(), RelojDeGrabacion{});
  // The slow read's result replaced the cached record, and t0 + 1 s is still fresh, so this reader
  // is not called.
  EXPECT_EQ(cache.get(t0 + 1s, [] { return sample(); }), RelojDeGrabacion{}); // the slow one's
}

} // namespace
} // namespace nurel_config::reloj
