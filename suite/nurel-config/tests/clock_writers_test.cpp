/*
 * Tests the recording-clock helpers in nurel_config::reloj: reading a fake local time, the writers
 * that stop, stake, start and prune a RelojDeGrabacion value, and the file-level writers that read
 * and rewrite the clock file under a home folder. The value writers take a clock and a real-time
 * second and return a new clock, so tests chain them (arranque, then clavar, then arranque again)
 * to build states. Zone-sensitive cases pin TZ through the TimeZone guard and compare against UTC
 * instants from utc(). The file tests also check what is logged when the clock file cannot be read
 * or written.
 */
#include "nurel_config/clock_writers.h"
#include "nurel_config/record.h"

#include "temp_dir.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace nurel_config::reloj {
namespace {

using testing::TempDir;

// Sets the process's time zone for one test.
class TimeZone {
public:
  // Saves any existing TZ before overwriting it; tzset makes the C library reread the variable so
  // local-time conversions see the new zone at once.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ"))
      m_old = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  // Restores the saved TZ, or removes it when none was set, so later tests do not inherit the
  // zone; tzset applies the change again.
  ~TimeZone() {
    if (m_old) {
      ::setenv("TZ", m_old->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

private:
  // Empty when TZ was unset at construction, which tells the destructor to unset rather than
  // restore.
  std::optional<std::string> m_old;
};

// Builds the expected instant from UTC calendar fields; timegm ignores TZ, so expected values stay
// fixed while tests switch zones. Fields are shifted into std::tm form, e.g. utc(2024, 3, 5, 19,
// 30, 15) sets tm_year 124 and tm_mon 2.
double utc(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  return static_cast<double>(::timegm(&t));
}

// POSIX TZ rule; the cases below show its offsets: five hours behind UTC on March 5 (14:30 local
// is 19:30 UTC) and four hours behind in July (12:00 is 16:00).
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

// Each text is read as local wall time and compared with the expected UTC instant: a date alone
// means local midnight (2024-03-05 gives 05:00 UTC), surrounding whitespace is ignored, and
// another layout, an impossible date, trailing words or a time skipped by the spring change all
// give no instant.
TEST(FakeTime, PatternsAsLocalTime) {
  TimeZone tz(kNewYork);
  const struct {
    const char* text;
    std::optional<double> instant;
  } cases[] = {
      {"2024-03-05 14:30:15", utc(2024, 3, 5, 19, 30, 15)},
      {"2024-03-05 14:30", utc(2024, 3, 5, 19, 30, 0)},
      {"2024-03-05", utc(2024, 3, 5, 5, 0, 0)},
      {"  2024-03-05\t", utc(2024, 3, 5, 5, 0, 0)},
      {"2024-07-01 12:00", utc(2024, 7, 1, 16, 0, 0)},
      // Clocks go back at 02:00 EDT: 01:30 happens twice, the earlier (EDT) wins.
      {"2024-11-03 01:30", utc(2024, 11, 3, 5, 30, 0)},
      // Clocks go forward at 02:00 EST: 02:30 never happens.
      {"2024-03-10 02:30", std::nullopt},
      {"05/03/2024", std::nullopt},
      {"", std::nullopt},
      {"2024-02-30", std::nullopt},
      {"2024-03-05 14:30:15 extra", std::nullopt},
  };
  // The streamed text names the failing case in the gtest message.
  for (const auto& c : cases)
    EXPECT_EQ(leer_hora_falsa(c.text), c.instant) << c.text;
}

// Under UTC0 the same text maps to the identical UTC instant, so the reading follows the process
// zone rather than a fixed one.
TEST(FakeTime, FollowsTheZone) {
  TimeZone tz("UTC0");
  EXPECT_EQ(leer_hora_falsa("2024-03-05 14:30:15"), utc(2024, 3, 5, 14, 30, 15));
}

// A running clock that began at real second 100 with clock time 1000 and gradient time 10, the
// gradient moving at half speed; tests use real second 160, which is 60 s later.
RelojDeGrabacion recording() {
  RelojDeGrabacion r;
  r.grabando = true;
  r.real_inicio = 100.0;
  r.hora_inicio = 1000.0;
  r.gradiente_inicio = 10.0;
  r.velocidad = 0.5;
  return r;
}

// cierre at real second 160 records the end: clock 1000 + 60 = 1060 and gradient 10 + 60 × 0.5 =
// 40. Calling it on a stopped clock returns it unchanged, whatever time is passed.
TEST(ClockWriters, StopAndStake) {
  const RelojDeGrabacion c = cierre(recording(), 160.0);
  EXPECT_FALSE(c.grabando);
  EXPECT_DOUBLE_EQ(c.hora_fin, 1060.0);
  EXPECT_DOUBLE_EQ(c.gradiente_fin, 40.0);
  EXPECT_EQ(cierre(c, 999.0), c);

  RelojDeGrabacion r = recording();
  r.estacas = {Estaca{.n = 0}, Estaca{.n = 3}};
  r.toma_desde = 3;
  r.desde = 0;
  // clavar stops the clock the same way and appends a stake numbered one past the highest (3 gives
  // 4), whose parent is the previous toma_desde and which carries the creation second and file;
  // the new stake becomes toma_desde and the chosen desde is cleared.
  const RelojDeGrabacion k = clavar(r, 160.0, "toma.mkv");
  ASSERT_EQ(k.estacas.size(), 3u);
  EXPECT_EQ(k.estacas[2], (Estaca{.n = 4,
                                  .hora = 1060.0,
                                  .gradiente = 40.0,
                                  .desde = 3,
                                  .creada = 160.0,
                                  .archivo = "toma.mkv"}));
  EXPECT_EQ(k.toma_desde, 4u);
  EXPECT_EQ(k.desde, std::nullopt);
  // On a clock with no stakes the first stake gets number 0.
  EXPECT_EQ(clavar(RelojDeGrabacion{}, 1.0, "a").estacas.at(0).n, 0u);
}

TEST(ClockWriters, Start) {
  TimeZone tz(kNewYork);
  NurelConfig config;
  // Speed is a percentage, so 300 becomes velocidad 3.0; the span is copied into arco.
  config.recording_gradient_speed = 300;
  config.recording_gradient_span = 90;

  // Empty clock, no fake time: an origin stake, the clock from now.
  const RelojDeGrabacion a = arranque(RelojDeGrabacion{}, config, 500.0);
  EXPECT_TRUE(a.grabando);
  EXPECT_DOUBLE_EQ(a.hora_inicio, 500.0);
  EXPECT_DOUBLE_EQ(a.gradiente_inicio, 500.0); // desktop gradient time at 100 %
  EXPECT_DOUBLE_EQ(a.velocidad, 3.0);
  EXPECT_EQ(a.arco, 90u);
  ASSERT_EQ(a.estacas.size(), 1u);
  // The origin stake has no parent, holds the start values and no file, since no take exists yet.
  EXPECT_EQ(a.estacas[0], (Estaca{.n = 0,
                                  .hora = 500.0,
                                  .gradiente = 500.0,
                                  .desde = std::nullopt,
                                  .creada = 500.0,
                                  .archivo = ""}));
  EXPECT_EQ(a.toma_desde, 0u);

  // Stopped after a take with a fake time: the same text resumes, another opens a new origin.
  config.recording_fake_time = " 2024-03-05 ";
  // A stopped clock with an origin stake and one take stake, so hora_fin is set for the resume
  // cases below.
  RelojDeGrabacion stopped = clavar(arranque(RelojDeGrabacion{}, config, 500.0), 520.0, "t0.mkv");
  ASSERT_EQ(stopped.estacas.size(), 2u);
  ASSERT_GT(stopped.hora_fin, 0.0);
  // The fake time matches the stored one once trimmed, so the clock resumes from the stop values,
  // no stake is added and the trimmed text is kept.
  const RelojDeGrabacion same = arranque(stopped, config, 600.0);
  EXPECT_EQ(same.estacas.size(), 2u);
  EXPECT_DOUBLE_EQ(same.hora_inicio, stopped.hora_fin);
  EXPECT_DOUBLE_EQ(same.gradiente_inicio, stopped.gradiente_fin);
  EXPECT_EQ(same.hora_pedida, "2024-03-05");

  config.recording_fake_time = "2025-01-01 08:00";
  // A different fake time adds origin stake 2 and starts the clock at that local instant (08:00 in
  // January is 13:00 UTC), while the gradient continues from where the stop left it.
  const RelojDeGrabacion other = arranque(stopped, config, 600.0);
  ASSERT_EQ(other.estacas.size(), 3u);
  EXPECT_EQ(other.estacas[2].n, 2u);
  EXPECT_DOUBLE_EQ(other.hora_inicio, utc(2025, 1, 1, 13, 0, 0));
  EXPECT_DOUBLE_EQ(other.gradiente_inicio, stopped.gradiente_fin);
  EXPECT_EQ(other.toma_desde, 2u);

  // A chosen stake: clock and gradient from it, no new stake.
  RelojDeGrabacion chosen = stopped;
  // With desde chosen, clock and gradient restart from stake 0, toma_desde points at it and the
  // choice is consumed.
  chosen.desde = 0;
  const RelojDeGrabacion from_stake = arranque(chosen, config, 700.0);
  EXPECT_EQ(from_stake.estacas.size(), 2u);
  EXPECT_DOUBLE_EQ(from_stake.hora_inicio, stopped.estacas[0].hora);
  EXPECT_DOUBLE_EQ(from_stake.gradiente_inicio, stopped.estacas[0].gradiente);
  EXPECT_EQ(from_stake.toma_desde, 0u);
  EXPECT_EQ(from_stake.desde, std::nullopt);
  config.recording_fake_time.clear();
  // Without a fake time the clock time falls back to the real second passed in, 700.
  EXPECT_DOUBLE_EQ(arranque(chosen, config, 700.0).hora_inicio, 700.0);
}

// The stakes form a chain through desde, 2 to 1 to 0; removal returns the files of removed stakes
// that had one and moves references to the nearest surviving ancestor.
TEST(ClockWriters, RemovingStakesMovesTheReferenceUp) {
  RelojDeGrabacion r;
  r.estacas = {Estaca{.n = 0}, Estaca{.n = 1, .desde = 0, .archivo = "a"},
               Estaca{.n = 2, .desde = 1, .archivo = "b"}};
  r.toma_desde = 2;
  // Removing stake 2 returns file b, and both desde and toma_desde land on its parent 1.
  auto [one, files] = quitar_estacas(r, {2});
  EXPECT_EQ(files, std::vector<std::string>{"b"});
  EXPECT_EQ(one.estacas.size(), 2u);
  EXPECT_EQ(one.desde, 1u);
  EXPECT_EQ(one.toma_desde, 1u);
  auto [two, files2] = quitar_estacas(r, {1, 2});
  EXPECT_EQ(files2, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(two.desde, 0u);
  EXPECT_EQ(two.toma_desde, 0u);
  // Removing every stake resets the clock to default; only two files come back because stake 0 has
  // none.
  auto [all, files3] = quitar_estacas(r, {0, 1, 2});
  EXPECT_EQ(all, RelojDeGrabacion{});
  EXPECT_EQ(files3.size(), 2u);
  // Stake 0 has no file and is not toma_desde, so removing it leaves toma_desde at 2 and returns
  // no files.
  auto [untouched, none] = quitar_estacas(r, {0});
  EXPECT_EQ(untouched.toma_desde, 2u);
  EXPECT_TRUE(none.empty());

  // A cycle in a damaged file ends the walk with none.
  RelojDeGrabacion cycle;
  // Stakes 0 and 1 name each other as parents; when both go, the upward walk from toma_desde would
  // revisit them, and the test expects it to stop with no reference instead of looping.
  cycle.estacas = {Estaca{.n = 0, .desde = 1}, Estaca{.n = 1, .desde = 0}, Estaca{.n = 5}};
  cycle.toma_desde = 0;
  auto [broken, _] = quitar_estacas(cycle, {0, 1});
  EXPECT_EQ(broken.toma_desde, std::nullopt);
  EXPECT_EQ(broken.desde, std::nullopt);
}

// Each writer is followed by a fresh read through reloj_de_grabacion_en, so every check sees what
// reached the file.
TEST(ClockWriters, FileLevelWriters) {
  TempDir home;
  const auto path = *ruta_del_reloj(home.path());
  NurelConfig config;
  empezar_grabacion_en(home.path(), std::nullopt, config); // the folder does not exist yet
  RelojDeGrabacion r = reloj_de_grabacion_en(home.path());
  EXPECT_TRUE(r.grabando);
  EXPECT_EQ(r.estacas.size(), 1u);
  // Only the clock file sits in its folder, so writing leaves nothing beside it; the next check
  // wants the text without a trailing newline.
  EXPECT_EQ(std::vector<std::string>{"reloj-de-grabacion.json"}, [&] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
      names.push_back(e.path().filename().string());
    }
    return names;
  }());
  EXPECT_NE(TempDir::read_file(path).back(), '\n');

  // Placing a stake stops the recording and records the take file with the origin stake 0 as
  // parent.
  clavar_estaca_en(home.path(), std::string("yo"), "toma-1.mkv");
  r = reloj_de_grabacion_en(home.path());
  EXPECT_FALSE(r.grabando);
  ASSERT_EQ(r.estacas.size(), 2u);
  EXPECT_EQ(r.estacas[1].archivo, "toma-1.mkv");
  EXPECT_EQ(r.estacas[1].desde, 0u);

  choose_stake_in(home.path(), 0);
  EXPECT_EQ(reloj_de_grabacion_en(home.path()).desde, 0u);
  // A stake number that does not exist clears the choice rather than keeping it.
  choose_stake_in(home.path(), 9);
  EXPECT_EQ(reloj_de_grabacion_en(home.path()).desde, std::nullopt);

  empezar_grabacion_en(home.path(), std::nullopt, config);
  terminar_grabacion_en(home.path(), std::nullopt);
  EXPECT_FALSE(reloj_de_grabacion_en(home.path()).grabando);

  // Deleting take 1 returns its file name and leaves only the origin stake.
  EXPECT_EQ(delete_takes_in(home.path(), {1}), std::vector<std::string>{"toma-1.mkv"});
  EXPECT_EQ(reloj_de_grabacion_en(home.path()).estacas.size(), 1u);
  // Removing all stakes brings the file back to a default clock.
  delete_stakes_in(home.path());
  EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
}

// The stored text must count as unreadable, since the later read gives a default clock; before the
// writer replaces it, the old file is moved beside the original and one log event names both
// paths.
TEST(ClockWriters, AnUnreadableClockIsSetAsideBeforeBeingWrittenOver) {
  TempDir home;
  const auto path = *ruta_del_reloj(home.path());
  TempDir::write_file(path, R"({"grabando": true, "estacas": [{"n": 1}]})");
  platform::log::Recorder recorder;
  terminar_grabacion_en(home.path(), std::nullopt);
  EXPECT_EQ(reloj_de_grabacion_en(home.path()), RelojDeGrabacion{});
  const auto events = recorder.events_of("nurel_config");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].field("path"), path.string());
  const std::filesystem::path aside(std::string(events[0].field("aside")));
  EXPECT_EQ(aside.parent_path(), path.parent_path());
  // The set-aside copy keeps the original bytes exactly.
  EXPECT_EQ(TempDir::read_file(aside), R"({"grabando": true, "estacas": [{"n": 1}]})");

  // A clock that cannot be written is reported.
  recorder.clear();
  TempDir blocked;
  // A regular file where the state folder would go makes the clock path impossible to create,
  // forcing a write failure that must be logged with path and error.
  TempDir::write_file(blocked / ".local/state", "a file where the folder should be");
  terminar_grabacion_en(blocked.path(), std::nullopt);
  const auto unwritten = recorder.events_of("nurel_config");
  ASSERT_EQ(unwritten.size(), 1u);
  EXPECT_EQ(unwritten[0].message, "nurel-config: clock file not written");
  EXPECT_EQ(unwritten[0].field("path"), ruta_del_reloj(blocked.path())->string());
  EXPECT_FALSE(unwritten[0].field("error").empty());

  // A missing file is simply an empty clock: no warning.
  recorder.clear();
  TempDir other;
  // A fresh home has no clock file; the writer treats that as an empty clock and logs nothing.
  terminar_grabacion_en(other.path(), std::nullopt);
  EXPECT_TRUE(recorder.events_of("nurel_config").empty());
}

} // namespace
} // namespace nurel_config::reloj
