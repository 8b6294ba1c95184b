/*
 * Tests for reading, checking, writing and keeping aside the user scenario file pack.json, at the
 * packs level and through the app's messages. The ScenarioFile and ScenarioSave fixtures each make
 * a fresh temporary folder and point XDG_CONFIG_HOME at it, so every test expects the file at
 * <root>/velmorin/pack.json. Some tests call packs:: functions directly. Others drive a model
 * through feed with Msg::LoadPack, Msg::SavePack and similar messages, or through Velmorin::init,
 * and then check the toasts, the captured stderr and the files left on disk. The cases cover
 * malformed and oversized files, FIFOs, devices, folders, symbolic links, values clamped into
 * editor ranges, backups between two windows, and a golden byte-exact scenario text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"
#include "velmorin_app_tavok/plan_job.h"
#include "velmorin_app_tavok/worldgen.h"
#include "velmorin_core/params_json.h"

namespace velmorin_app_tavok {
namespace {

namespace fs = std::filesystem;
using testing::feed;
using testing::small_model;

// A private configuration folder for the test, so pack.json is ours.
class ScenarioFile : public ::testing::Test {
protected:
  // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets templ's writable buffer;
  // setenv with overwrite 1 replaces any inherited value, so this test's saves and loads resolve
  // to this folder only.
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "velmorin-app-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(templ.data()));
    m_root = templ;
    ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
  }
  // remove_all also clears the FIFOs, links, folders and aside copies that the tests leave behind.
  void TearDown() override { fs::remove_all(m_root); }
  fs::path file() const { return m_root / "velmorin" / "pack.json"; }
  // Creates the velmorin folder first, because no save may have made it yet. The temporary
  // ofstream is closed at the end of the statement, so the whole text is on disk before the next
  // line reads it.
  void write(const std::string& text) const {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }
  fs::path m_root;
};

// Each row gives a text, whether parse_scenario accepts it, and whether params and weights come
// back set. An explicit null counts as absent, an unknown key such as "extra" is ignored, and a
// three-element array is accepted in place of the object. A bare pack without the conceptos key,
// trailing text after the object, a duplicated key and a lone string are all refused.
TEST(ParseEscenario, AcceptedAndRefusedForms) {
  struct Case {
    const char* text;
    bool ok;
    bool params;
    bool weights;
  };
  const Case cases[] = {
      {R"({"conceptos": {"items": []}})", true, false, false},
      {R"({"params": null, "weights": null, "conceptos": {"items": []}, "extra": 1})", true, false,
       false},
      {R"({"weights": {"materia": 1, "psique": 0, "poder": 0, "oro": 0, "degradacion": 0},
           "conceptos": {"items": []}})",
       true, false, true},
      {R"([null, null, {"items": []}])", true, false, false},
      {R"({"items": []})", false, false, false},
      {R"({"conceptos": {"items": []}} {})", false, false, false},
      {R"({"conceptos": {"items": []}, "conceptos": {"items": []}})", false, false, false},
      {R"("conceptos")", false, false, false},
  };
  for (const auto& c : cases) {
    const auto e = packs::parse_scenario(c.text);
    // ASSERT rather than EXPECT, because the member checks below would dereference an empty
    // result.
    ASSERT_EQ(e.has_value(), c.ok) << c.text;
    if (e) {
      EXPECT_EQ(e->params.has_value(), c.params) << c.text;
      EXPECT_EQ(e->weights.has_value(), c.weights) << c.text;
    }
  }
  // Refusing a non-object names the expected type in its message.
  EXPECT_NE(packs::parse_scenario(R"("x")").error().message.find("struct Escenario"),
            std::string::npos);
}

// The counts are the item totals of the four built-in packs, in BUILTIN_SCENARIOS order.
TEST(BuiltinScenarios, AllFourParse) {
  const std::size_t sizes[] = {8, 6, 6, 8};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto pack = packs::builtin_conceptos(i);
    ASSERT_TRUE(pack) << packs::BUILTIN_SCENARIOS[i].name;
    EXPECT_EQ(pack->items.size(), sizes[i]);
  }
  const auto def = packs::default_conceptos();
  EXPECT_EQ(def.items[0].id, "iglesia");
  EXPECT_EQ(def.items[0].hack->trigger,
            velmorin_core::Trigger{velmorin_core::trigger::EnergiaBajo{18.0f}});
  // Item 3 of built-in pack 2 has no hack; the golden test below keeps items 0 to 3 of that pack.
  EXPECT_FALSE(packs::builtin_conceptos(2)->items[3].hack);
}

// A save followed by a load gives back the same params, weights and pack. A second save of the
// same values yields identical bytes, so the written form is deterministic.
TEST_F(ScenarioFile, SaveThenLoadRoundTrips) {
  auto params = start_params();
  params.move_cost = 0.125f;
  const auto pack = packs::default_conceptos();
  packs::save_user_escenario(params, start_zweights(), pack);
  std::ifstream in(file());
  const std::string first((std::istreambuf_iterator<char>(in)), {});
  // The 14 characters are "{", a newline, two spaces, "\"params\":" and one space, so params is
  // the first key of a pretty-printed object.
  EXPECT_EQ(first.substr(0, 14), "{\n  \"params\": ");
  EXPECT_EQ(first.back(), '}');
  const auto loaded = packs::load_user_escenario();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, (packs::Escenario{params, start_zweights(), pack}));
  packs::save_user_escenario(params, start_zweights(), pack);
  std::ifstream again(file());
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), first);
}

// The loader accepts a bare pack, unlike parse_scenario, and gives it no params or weights. An
// item whose id is "conceptos" is not mistaken for the wrapper key. An empty file and a broken one
// both fail to load.
TEST_F(ScenarioFile, ABarePackAndAPackNamingConceptosLoadWithoutParams) {
  write(R"({"items": [{"id": "conceptos", "sprite_id": 1, "pos_x": 3.0, "pos_y": 4.0,
            "radius": 2.0, "mods": {"materia": 0, "psique": 0, "poder": 0, "oro": 0}}]})");
  const auto loaded = packs::load_user_escenario();
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->params);
  EXPECT_FALSE(loaded->weights);
  ASSERT_EQ(loaded->conceptos.items.size(), 1u);
  EXPECT_EQ(loaded->conceptos.items[0].id, "conceptos");
  write("");
  EXPECT_FALSE(packs::load_user_escenario());
  write("{ broken");
  EXPECT_FALSE(packs::load_user_escenario());
}

// Every number here lies outside the allowed ranges, and the file still loads with the values
// pulled in. The 300 identical items are cut to kMaxConceptos, so checking item 0 covers all of
// them.
TEST_F(ScenarioFile, ValuesThatWouldMakeWorkUnboundedAreClamped) {
  std::string items;
  for (int i = 0; i < 300; ++i)
    items += std::string(i ? "," : "") +
             R"({"id": "c", "sprite_id": 0, "pos_x": -5.0, "pos_y": 1e9, "radius": 1e30,
                 "mods": {"materia": 0, "psique": 0, "poder": 0, "oro": 0}})";
  auto params = start_params();
  params.max_population = 0;
  params.social_radius = 1e6f;
  // 4000000000 still fits in a 32-bit unsigned value, so only the clamp, and not the parsing,
  // brings it down.
  params.season_period = 4000000000u;
  platform::json::PrettyWriter w;
  velmorin_core::write_sim_params(w, params);
  // The params object is written by the same writer the app uses, then spliced into the scenario
  // text by hand.
  write(R"({"params": )" + w.text() + R"(, "conceptos": {"items": [)" + items + "]}}");
  const auto loaded = packs::load_user_escenario();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->conceptos.items.size(), packs::kMaxConceptos);
  const auto& c = loaded->conceptos.items[0];
  // pos_x -5 becomes 0 and pos_y 1e9 becomes 239, so both coordinates end up within [0, 239].
  EXPECT_EQ(c.pos_x, 0.0f);
  EXPECT_EQ(c.pos_y, 239.0f);
  EXPECT_EQ(c.radius, packs::kMaxConceptoRadius);
  ASSERT_TRUE(loaded->params);
  EXPECT_EQ(loaded->params->max_population, packs::kMaxPopulation);
  // Worked values: social_radius 1e6 comes back as 30 and season_period 4000000000 as 500.
  EXPECT_EQ(loaded->params->social_radius, 30.0f);
  EXPECT_EQ(loaded->params->season_period, 500u);
  // A value already in range, like the 0.125 move_cost set in the save test, passes through
  // unchanged.
  EXPECT_EQ(loaded->params->move_cost, params.move_cost);
}

// The five weights are given in the order materia, psique, poder, oro, degradacion. Out-of-range
// values go to the nearer end of [-2, 2]: 5 becomes 2 and -3 becomes -2. NaN and infinity both end
// up at -2. One note covers all the weight changes together.
TEST(SanitizeEscenario, HeightWeightsStayInTheSliderRange) {
  packs::Escenario e;
  const float inf = std::numeric_limits<float>::infinity();
  e.weights = velmorin_iso::ZWeights{5.0f, -3.0f, std::nanf(""), inf, 1.5f};
  const auto notes = packs::sanitize_scenario(e);
  ASSERT_TRUE(e.weights);
  EXPECT_EQ(e.weights->materia, 2.0f);
  EXPECT_EQ(e.weights->psique, -2.0f);
  EXPECT_EQ(e.weights->poder, -2.0f);
  EXPECT_EQ(e.weights->oro, -2.0f);
  EXPECT_EQ(e.weights->degradacion, 1.5f);
  EXPECT_EQ(notes.size(), 1u);

  // The ends 2 and -2 are inside the range, so nothing changes and no note is made.
  e.weights = velmorin_iso::ZWeights{2.0f, -2.0f, 0.0f, 1.0f, -0.5f};
  EXPECT_TRUE(packs::sanitize_scenario(e).empty());
  EXPECT_EQ(e.weights->materia, 2.0f);
  EXPECT_EQ(e.weights->psique, -2.0f);
}

// Each case holds one concept whose fields are out of range, together with what sanitize_scenario
// must leave. Mods go into [-1, 1]. An EnergiaBajo threshold goes into [0, 100] (1e30 becomes 100,
// -4 becomes 0). The hack's last number goes into [1, 500] (100000 becomes 500, 0 becomes 1). An
// EdadSobre of 4000000000 becomes 1000. Persuasion values go into [0, 1] (5 becomes 1, -big
// becomes 0, 2e9 becomes 1, -3 becomes 0). The hack's middle number is left as given.
TEST(SanitizeEscenario, ConceptNumbersStayInTheEditorRanges) {
  using velmorin_core::trigger::EdadSobre;
  using velmorin_core::trigger::EnergiaBajo;
  struct Case {
    velmorin_core::LayerMods mods;
    std::optional<velmorin_core::BehaviorHack> hack;
    std::optional<velmorin_core::Persuasion> persuasion;
    velmorin_core::LayerMods want_mods;
    std::optional<velmorin_core::BehaviorHack> want_hack;
    std::optional<velmorin_core::Persuasion> want_persuasion;
  };
  // Close to the largest finite float, so any arithmetic on it before the clamp could overflow to
  // infinity.
  const float big = 3.4e38f;
  const Case cases[] = {
      {{big, -big, 1.0f, -1.0f}, {}, {}, {1.0f, -1.0f, 1.0f, -1.0f}, {}, {}},
      {{},
       velmorin_core::BehaviorHack{EnergiaBajo{1e30f}, 2, 100000},
       {},
       {},
       velmorin_core::BehaviorHack{EnergiaBajo{100.0f}, 2, 500},
       {}},
      {{},
       velmorin_core::BehaviorHack{EnergiaBajo{-4.0f}, 7, 0},
       {},
       {},
       velmorin_core::BehaviorHack{EnergiaBajo{0.0f}, 7, 1},
       {}},
      {{},
       velmorin_core::BehaviorHack{EdadSobre{4000000000u}, 1, 30},
       {},
       {},
       velmorin_core::BehaviorHack{EdadSobre{1000}, 1, 30},
       {}},
      {{},
       {},
       velmorin_core::Persuasion{{5.0f, -big, 0.5f, 1.0f}, 2e9f},
       {},
       {},
       velmorin_core::Persuasion{{1.0f, 0.0f, 0.5f, 1.0f}, 1.0f}},
      {{},
       {},
       velmorin_core::Persuasion{{0.0f, 0.0f, 0.0f, 0.0f}, -3.0f},
       {},
       {},
       velmorin_core::Persuasion{{0.0f, 0.0f, 0.0f, 0.0f}, 0.0f}},
  };
  // Each case puts exactly one concept in the scenario, which is why the note must say "1
  // conceptos".
  for (const auto& c : cases) {
    packs::Escenario e;
    auto concept_in = testing::make_concept("c", 10, 10, 5);
    concept_in.mods = c.mods;
    concept_in.hack = c.hack;
    concept_in.persuasion = c.persuasion;
    e.conceptos.items.push_back(concept_in);
    const auto notes = packs::sanitize_scenario(e);
    const auto& got = e.conceptos.items[0];
    EXPECT_EQ(got.mods, c.want_mods);
    EXPECT_EQ(got.hack, c.want_hack);
    EXPECT_EQ(got.persuasion, c.want_persuasion);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("1 conceptos llevados a los rangos del editor"), std::string::npos)
        << notes[0];
  }
  // The built-in scenarios are within every range already.
  for (std::size_t i = 0; i < packs::BUILTIN_SCENARIOS.size(); ++i) {
    // An Escenario is params, weights and conceptos, in that order; here only the pack is set.
    packs::Escenario e{std::nullopt, std::nullopt, *packs::builtin_conceptos(i)};
    EXPECT_TRUE(packs::sanitize_scenario(e).empty()) << i;
  }
}

// Modifiers near the float limit are clamped into [-1, 1] on load, as the stderr note shows. After
// a few ticks, every cell of every grid layer must still be finite.
TEST_F(ScenarioFile, HugeModifiersLeaveTheFieldsFinite) {
  write(R"({"conceptos": {"items": [{"id": "c", "sprite_id": 0, "pos_x": 20.0, "pos_y": 20.0,
            "radius": 15.0, "mods": {"materia": 3.4e38, "psique": -3.4e38, "poder": 3.4e38,
            "oro": -3.4e38}, "hack": null, "persuasion": null}]}})");
  ::testing::internal::CaptureStderr();
  // Stderr is captured around the load so that the sanitizer's note can be checked.
  auto m = feed(small_model(), {Msg::LoadPack{}});
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("escenario: 1 conceptos llevados a los rangos del editor (modificadores "
                        "en [-1, 1]"),
            std::string::npos)
      << errors;
  const auto before = m.sim.world.tick;
  for (int i = 0; i < 8; ++i)
    m = feed(std::move(m), {Msg::Tick{}});
  // Checks that the ticks really ran the simulation, so the finiteness checks below look at
  // evolved layers.
  ASSERT_GT(m.sim.world.tick, before);
  const auto& g = m.sim.world.grid;
  for (const auto* layer : {&g.materia, &g.psique, &g.poder, &g.oro, &g.degradacion})
    for (const float v : *layer)
      ASSERT_TRUE(std::isfinite(v));
}

// The file's whole text, or none when there is no file.
std::optional<std::string> text_of(const fs::path& path) {
  // Binary mode returns the bytes exactly as stored; a path that cannot be opened gives nullopt,
  // which lets callers tell "no file" from an empty file.
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The names in `folder` that begin with `prefix`, sorted.
std::vector<std::string> names_starting(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(prefix))
      out.push_back(entry.path().filename().string());
  // Sorted output lets callers apply std::set_difference to two listings.
  std::sort(out.begin(), out.end());
  return out;
}

// With no file, LoadPack reports that nothing is saved. With a broken file, it reports an error.
TEST_F(ScenarioFile, ACorruptPackIsSaidSoAndEachIsKeptAsideByTheSaveOverIt) {
  auto m = feed(small_model(), {Msg::LoadPack{}});
  ASSERT_EQ(m.toasts.size(), 1u);
  EXPECT_EQ(m.toasts[0].text, "No hay pack de usuario guardado");

  write("{ broken");
  m = feed(std::move(m), {Msg::LoadPack{}});
  ASSERT_EQ(m.toasts.size(), 2u);
  EXPECT_EQ(m.toasts[1].kind, ToastKind::Error);
  EXPECT_EQ(m.toasts[1].text, "pack.json no es un escenario v\xc3\xa1lido");

  // Each save over a file that does not load keeps that file under a name of its own and names
  // it on its toast; a save over a file that loads keeps nothing.
  const struct {
    const char* before; // written over pack.json first; none: left as the last save wrote it
    const char* kept;   // the text the save kept aside; none: it kept nothing
  } steps[] = {{nullptr, "{ broken"}, {"{\"items\": [", "{\"items\": ["}, {nullptr, nullptr}};
  const fs::path folder = file().parent_path();
  std::vector<std::string> known;
  std::vector<std::pair<std::string, std::string>> kept; // (name, text)
  for (const auto& step : steps) {
    if (step.before)
      write(step.before);
    m = feed(std::move(m), {Msg::SavePack{}});
    // Whatever was there before, the file left by each save loads.
    EXPECT_TRUE(packs::load_user_escenario());
    const auto aside = names_starting(folder, "pack.json.corrupt-");
    std::vector<std::string> added;
    // Only the names that are new since the previous step count as this step's aside copy; this
    // needs both listings sorted.
    std::set_difference(aside.begin(), aside.end(), known.begin(), known.end(),
                        std::back_inserter(added));
    known = aside;
    const auto& toast = m.toasts.back();
    if (!step.kept) {
      EXPECT_TRUE(added.empty());
      EXPECT_EQ(toast.kind, ToastKind::Success);
      EXPECT_EQ(toast.text, "Pack de usuario guardado");
      continue;
    }
    ASSERT_EQ(added.size(), 1u);
    kept.emplace_back(added[0], step.kept);
    EXPECT_EQ(toast.kind, ToastKind::Warning);
    EXPECT_EQ(toast.title, "Pack de usuario guardado");
    // The toast text is a fixed prefix followed by the exact name of the aside file.
    EXPECT_EQ(toast.text, "Ilegible \xe2\x86\x92 " + added[0]);
  }
  // Every file kept aside is still there, whole.
  ASSERT_EQ(known.size(), 2u);
  for (const auto& [name, text] : kept)
    EXPECT_EQ(text_of(folder / name), text) << name;
}

// Sets the process's umask for the scope.
struct ScopedUmask {
  // umask returns the mask it replaces; the destructor puts that back, so the process mask is
  // restored even when an assertion leaves the scope early.
  explicit ScopedUmask(mode_t mask) : previous(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous); }
  mode_t previous;
};

// Under umask 0 and under umask 022, both the configuration folder and its velmorin subfolder,
// each created by the save, must end up with exactly mode 0700. to_string(022) is "18", so the
// second run uses config-18.
TEST_F(ScenarioFile, FoldersItCreatesArePrivateWhateverTheUmask) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}}) {
    const fs::path config = m_root / ("config-" + std::to_string(mask));
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    {
      const ScopedUmask scoped(mask);
      // The inner scope restores the umask before the stat checks run.
      ASSERT_TRUE(packs::save_user_escenario(start_params(), start_zweights(), {}));
    }
    for (const fs::path& folder : {config, config / "velmorin"}) {
      struct stat st {};
      ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
      // 07777 keeps the permission bits together with setuid, setgid and sticky, so any extra bit
      // fails the check.
      EXPECT_EQ(st.st_mode & 07777, 0700u) << folder << " umask " << mask;
    }
  }
}

// A save removes "pack.json.tmp-" files with a 10-character suffix, like the two stale names here.
// A shorter suffix, another ending or another base name is left alone with its content intact.
TEST_F(ScenarioFile, ASaveRemovesWhatAKilledSaveLeft) {
  ASSERT_TRUE(packs::save_user_escenario(start_params(), start_zweights(), {}));
  const fs::path folder = file().parent_path();
  // A save killed mid-write leaves its temporary file; names of other forms are not ours.
  const char* stale[] = {"pack.json.tmp-0123456789", "pack.json.tmp-abcdefghij"};
  const char* kept[] = {"pack.json.tmp-short", "pack.json.bak", "otro.json.tmp-0123456789"};
  for (const char* name : stale)
    std::ofstream(folder / name) << "{\"params\": ";
  for (const char* name : kept)
    std::ofstream(folder / name) << "mine";
  ASSERT_TRUE(packs::save_user_escenario(start_params(), start_zweights(), {}));
  for (const char* name : stale)
    EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const char* name : kept)
    EXPECT_EQ(text_of(folder / name), "mine") << name;
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
    ++entries;
  // One pack.json plus the three kept names: the save removed the stale files and left no
  // temporary file of its own.
  EXPECT_EQ(entries, 1 + std::size(kept));
}

TEST_F(ScenarioFile, AnOversizedFileIsNotRead) {
  // The payload alone is kMaxFileBytes long, so the wrapper puts the file just over the limit. It
  // is refused on size even though it would parse.
  write(R"({"items": [)" + std::string(packs::kMaxFileBytes, ' ') + "]}");
  EXPECT_FALSE(packs::load_user_escenario());
}

// Something else named pack.json is not read: a FIFO with a writer would hold the reader for
// ever, a device like /dev/zero never ends. Either is a file that does not load.
TEST_F(ScenarioFile, OnlyARegularFileIsRead) {
  const struct {
    const char* name;
    std::function<int()> make; // returns a descriptor to close afterwards, or -1
  } cases[] = {
      {"a FIFO with a writer",
       [&] {
         EXPECT_EQ(::mkfifo(file().c_str(), 0600), 0);
         // On Linux, opening a FIFO read-write returns at once and keeps a writer attached for as
         // long as this descriptor stays open, so a reader would never see end of file.
         return ::open(file().c_str(), O_RDWR | O_CLOEXEC);
       }},
      {"a device",
       [&] {
         fs::create_symlink("/dev/zero", file());
         return -1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(file().parent_path());
    fs::remove(file());
    const int held = c.make();
    // std::launch::async forces a separate thread, so wait_for can time out.
    auto reading = std::async(std::launch::async, [] { return packs::read_user_scenario(); });
    const bool returned = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // The writer is closed before the assertion. Otherwise a blocked reader would never finish,
    // and the future's destructor, which waits for an async task, would hang the test.
    if (held >= 0)
      ::close(held);
    ASSERT_TRUE(returned) << "the reader waited on it";
    const auto read = reading.get();
    ASSERT_FALSE(read);
    // A FIFO and a symbolic link to a device both give NotAFile.
    EXPECT_EQ(read.error(), packs::NotLoaded::NotAFile);
  }
}

// Loading built-in pack 3 replaces only the concepts. The earlier move_cost and height weights
// stay, the selection made by CreateConcept is cleared, and the hack timers of the lemmings, set
// to 5 just above, go back to 0. After the file is removed, a second load gives an error toast
// with id 1, one past the first toast.
TEST_F(ScenarioFile, LoadPackOfABarePackChangesOnlyTheConcepts) {
  write(packs::BUILTIN_SCENARIOS[3].json.data());
  auto m = small_model();
  m.sim.params.move_cost = 0.3f;
  std::fill(m.sim.world.lemmings.hack_timer.begin(), m.sim.world.lemmings.hack_timer.end(), 5u);
  m = feed(std::move(m), {Msg::CreateConcept{}, Msg::LoadPack{}});
  EXPECT_EQ(m.sim.world.conceptos.items.size(), 8u);
  EXPECT_EQ(m.sim.params.move_cost, 0.3f);
  EXPECT_EQ(m.zweights, start_zweights());
  EXPECT_FALSE(m.selected);
  EXPECT_EQ(m.sim.world.lemmings.hack_timer.front(), 0u);
  ASSERT_EQ(m.toasts.size(), 1u);
  EXPECT_EQ(m.toasts[0].kind, ToastKind::Success);
  fs::remove(file());
  m = feed(std::move(m), {Msg::LoadPack{}});
  ASSERT_EQ(m.toasts.size(), 2u);
  EXPECT_EQ(m.toasts[1].kind, ToastKind::Error);
  EXPECT_EQ(m.toasts[1].id, 1u);
}

TEST_F(ScenarioFile, StartUpTakesTheSavedScenario) {
  auto params = start_params();
  params.big_five = true;
  params.move_cost = 0.2f;
  velmorin_core::Conceptos pack;
  (void)pack.add(testing::make_concept("solo", 50, 60, 5));
  packs::save_user_escenario(params, {1, 2, 0, 0, 0}, pack);
  const auto m = Velmorin::init(Handle::detached());
  EXPECT_EQ(m.sim.params, params);
  EXPECT_EQ(m.zweights, (velmorin_iso::ZWeights{1, 2, 0, 0, 0}));
  EXPECT_EQ(m.sim.world.conceptos, pack);
  // big_five was saved as true, and the lemmings created at start have their five-factor data
  // filled.
  EXPECT_TRUE(m.sim.world.lemmings.psi5_complete());
  // The world size and population come from worldgen, not from the file.
  EXPECT_EQ(m.sim.world.grid.width, 240u);
  EXPECT_EQ(m.sim.world.lemmings.size(), 2500u);
  EXPECT_EQ(m.sim.seed, worldgen::kStartSeed);
  EXPECT_TRUE(m.sim.running);
  // The first plan is already asked for, of this world.
  EXPECT_TRUE(m.plan_in_flight);
  // init already sent a plan request, and the request's fingerprint matches the model as it
  // stands.
  EXPECT_EQ(m.plan_fingerprint, render_fingerprint(m));
  // The world factory reads the file again at every reseed; without it, the default pack.
  fs::remove(file());
  // worldgen::seed reads pack.json again; with the file gone, it falls back to the default pack.
  EXPECT_EQ(worldgen::seed(1).conceptos, packs::default_conceptos());
}

// A pack of one concept with this id.
velmorin_core::Conceptos pack_of(const std::string& id) {
  velmorin_core::Conceptos pack;
  (void)pack.add(testing::make_concept(id, 20, 30, 5));
  return pack;
}

// The id of the only concept of the scenario at `path`; empty when it does not load.
std::string concept_in(const fs::path& path) {
  // An empty string means either a failed load or a count other than one concept.
  const auto e = packs::load_scenario_from(path);
  return e && e->conceptos.items.size() == 1 ? e->conceptos.items[0].id : std::string();
}

// Two windows on one home: each save after the other's keeps the other's file as
// pack.json.bak (the newest one) and says so; a save over what the window itself last read or
// wrote keeps nothing.
TEST_F(ScenarioFile, TwoWindowsOfOneHomeKeepEachOthersSaves) {
  Model windows[2] = {Velmorin::init(Handle::detached()), Velmorin::init(Handle::detached())};
  windows[0].sim.world.conceptos = pack_of("alfa");
  windows[1].sim.world.conceptos = pack_of("beta");
  const fs::path backup = file().string() + ".bak";
  const struct {
    std::size_t window; // the one that saves
    Msg msg;
    const char* in_file;
    const char* in_backup; // empty: no backup yet
    bool backs_up;         // this save kept the file it replaced
  } steps[] = {
      {0, Msg::SavePack{}, "alfa", "", false},     {1, Msg::SavePack{}, "beta", "alfa", true},
      {0, Msg::SavePack{}, "alfa", "beta", true},  {0, Msg::SavePack{}, "alfa", "beta", false},
      {1, Msg::SavePack{}, "beta", "alfa", true},  {0, Msg::LoadPack{}, "beta", "alfa", false},
      {0, Msg::SavePack{}, "beta", "alfa", false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const auto& step = steps[i];
    SCOPED_TRACE(i);
    auto& m = windows[step.window];
    m = feed(std::move(m), {step.msg});
    EXPECT_EQ(concept_in(file()), step.in_file);
    EXPECT_EQ(concept_in(backup), step.in_backup);
    // Msg holds its alternatives in the variant v; only the saves make a toast that the steps
    // check.
    if (!std::holds_alternative<Msg::SavePack>(step.msg.v))
      continue;
    const auto& toast = m.toasts.back();
    if (step.backs_up) {
      EXPECT_EQ(toast.kind, ToastKind::Warning);
      EXPECT_EQ(toast.title, "Pack de usuario guardado");
      EXPECT_EQ(toast.text, "Hab\xc3\xad"
                            "a cambiado; copia en pack.json.bak");
    } else {
      EXPECT_EQ(toast.kind, ToastKind::Success);
      EXPECT_EQ(toast.text, "Pack de usuario guardado");
    }
  }
  // Only pack.json and a single pack.json.bak remain: later backups replace the earlier one and no
  // temporary files stay.
  EXPECT_EQ(names_starting(file().parent_path(), "pack.json"),
            (std::vector<std::string>{"pack.json", "pack.json.bak"}));
}

// Makes something unusable at pack.json.
using Plant = std::function<void(const fs::path& file)>;

// Each kind of unusable file at start: the built-in pack, a line on stderr and a toast naming
// the file and why, which the load menu names too; the file stays as it is until a save, which
// moves it aside and says where and why, or fails and says why.
TEST_F(ScenarioFile, AnUnusableFileAtStartIsToldAndKeptUntilASaveMovesItAside) {
  // The outer lambda takes the bytes by value, so each plant writes its own copy long after the
  // cases table was built.
  const auto text = [](std::string bytes) {
    return [bytes](const fs::path& f) { std::ofstream(f, std::ios::binary) << bytes; };
  };
  const char* unreadable = "Ilegible \xe2\x86\x92 ";
  const char* corrupt = "velmorin \xc2\xb7 pack corrupto guardado aparte en ";
  // Each case gives the read cause, the expected stderr fragment, the title of the start toast,
  // and what the save says. A self-referencing link gives Unreadable. A link whose folder does not
  // exist gives NoTargetFolder and a message of its own. A folder gives Folder, and the save fails
  // on it.
  const struct {
    const char* name;
    Plant plant;
    packs::NotLoaded cause;
    const char* stderr_line; // a part of the line on standard error
    const char* title;       // the start toast's first line
    // The save's toast before the name it moved the file to, and the start of its line on
    // standard error; none: the save fails and leaves the file.
    const char* kept_as;
    const char* save_line;
  } cases[] = {
      {"truncated", text(R"({"params": null, "conceptos": {"items": [{"id": "a",)"),
       packs::NotLoaded::Malformed, "velmorin \xc2\xb7 pack corrupto: ",
       "pack.json no es un escenario v\xc3\xa1lido", unreadable, corrupt},
      {"random bytes", text(std::string("\x89PNG\r\n\x1a\n\xff\xfe\0\x01garbage", 19)),
       packs::NotLoaded::Malformed, "velmorin \xc2\xb7 pack corrupto: ",
       "pack.json no es un escenario v\xc3\xa1lido", unreadable, corrupt},
      {"too deep", text(R"({"conceptos": )" + std::string(300, '[') + std::string(300, ']') + "}"),
       packs::NotLoaded::Malformed, "recursion limit exceeded",
       "pack.json no es un escenario v\xc3\xa1lido", unreadable, corrupt},
      {"50 MB",
       [](const fs::path& f) {
         std::ofstream(f) << "{";
         // Grows the file to 50 << 20 = 52428800 bytes of zeros after "{". TooLarge, not
         // Malformed, is expected, so size decides before parsing does.
         fs::resize_file(f, 50u << 20);
       },
       packs::NotLoaded::TooLarge, "velmorin \xc2\xb7 escenario demasiado grande",
       "pack.json es demasiado grande", unreadable, corrupt},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       packs::NotLoaded::NotAFile, "no es un archivo regular", "pack.json no es un archivo regular",
       unreadable, corrupt},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "mine"); },
       packs::NotLoaded::Folder, "es una carpeta", "pack.json es una carpeta", nullptr, nullptr},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       packs::NotLoaded::NotAFile, "no es un archivo regular", "pack.json no es un archivo regular",
       unreadable, corrupt},
      {"a loop of links", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
       packs::NotLoaded::Unreadable,
       "velmorin \xc2\xb7 escenario ilegible: ", "No se puede leer pack.json", unreadable, corrupt},
      {"a link into a folder that does not exist",
       [](const fs::path& f) { fs::create_symlink("../nowhere/pack.json", f); },
       packs::NotLoaded::NoTargetFolder, "nowhere/pack.json, cuya carpeta no existe",
       "pack.json apunta a una carpeta ausente", "Carpeta ausente \xe2\x86\x92 ",
       "pack.json apunta a una carpeta que no existe; el enlace queda aparte en "},
  };
  const fs::path folder = file().parent_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty velmorin folder, so aside copies from earlier cases do not
    // count.
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.plant(file());
    // symlink_status does not follow links, so planted records a link as a link, and a FIFO or a
    // folder as itself.
    const auto planted = fs::symlink_status(file()).type();
    // Only a regular file has a size worth comparing after it is moved aside.
    const auto size = planted == fs::file_type::regular ? fs::file_size(file()) : 0;

    const auto read = packs::read_user_scenario();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.cause);

    ::testing::internal::CaptureStderr();
    auto m = Velmorin::init(Handle::detached());
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(c.stderr_line), std::string::npos) << errors;
    EXPECT_EQ(m.sim.world.conceptos, packs::default_conceptos());
    ASSERT_EQ(m.toasts.size(), 1u);
    EXPECT_EQ(m.toasts[0].kind, ToastKind::Error);
    EXPECT_EQ(m.toasts[0].title, c.title);
    EXPECT_EQ(m.toasts[0].text, "Se usa el pack incorporado");
    // Starting up reads the file and reports it, but leaves it as planted.
    EXPECT_EQ(fs::symlink_status(file()).type(), planted);

    m = feed(std::move(m), {Msg::LoadPack{}});
    EXPECT_EQ(m.toasts.back().kind, ToastKind::Error);
    // LoadPack gives the same reason as the start toast's title and keeps the built-in pack.
    EXPECT_EQ(m.toasts.back().text, c.title);
    EXPECT_EQ(m.sim.world.conceptos, packs::default_conceptos());

    ::testing::internal::CaptureStderr();
    m = feed(std::move(m), {Msg::SavePack{}});
    const std::string save_errors = ::testing::internal::GetCapturedStderr();
    const auto aside = names_starting(folder, "pack.json.corrupt-");
    const auto& toast = m.toasts.back();
    // The folder holds an entry, so the save fails. The folder and its contents stay, and nothing
    // is moved aside.
    if (!c.kept_as) {
      EXPECT_EQ(toast.kind, ToastKind::Error);
      EXPECT_EQ(toast.title, "No se pudo guardar el pack");
      EXPECT_EQ(toast.text, c.title);
      EXPECT_TRUE(aside.empty());
      EXPECT_TRUE(fs::exists(file() / "mine"));
      continue;
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(toast.kind, ToastKind::Warning);
    EXPECT_EQ(toast.title, "Pack de usuario guardado");
    EXPECT_EQ(toast.text, c.kept_as + aside[0]);
    // The stderr line gives the full path of the aside copy after its fixed prefix.
    EXPECT_NE(save_errors.find(c.save_line + (folder / aside[0]).string()), std::string::npos)
        << save_errors;
    // What was there is kept whole, the new file is a regular one that loads.
    EXPECT_EQ(fs::symlink_status(folder / aside[0]).type(), planted);
    if (planted == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(folder / aside[0]), size);
    }
    // Unlike the linked-file test below, the unusable link is moved aside and a regular pack.json
    // takes its place.
    EXPECT_EQ(fs::symlink_status(file()).type(), fs::file_type::regular);
    EXPECT_TRUE(packs::read_user_scenario());
    // The save does not create the missing folder that the link pointed into.
    EXPECT_FALSE(fs::exists(m_root / "nowhere")); // a link's missing folder is not made
  }
}

// A scenario file that is a symbolic link (managed dotfiles) stays one: the save replaces the
// file at the end of the links, in that file's folder, and keeps there what it must keep.
TEST_F(ScenarioFile, ALinkedScenarioFileStaysALinkAndItsTargetTakesTheSave) {
  const fs::path dotfiles = m_root / "dotfiles";
  const fs::path target = dotfiles / "velmorin.json";
  const std::string theirs = packs::write_scenario({std::nullopt, std::nullopt, pack_of("otro")});
  const struct {
    const char* name;
    std::vector<std::pair<fs::path, fs::path>> links; // (link, what it names), made in order
    std::optional<std::string> at_start;              // the target's text; none: no target
    std::optional<std::string> after_load;            // written over the target after loading
    const char* kept;                                 // the second line of the save's toast
  } cases[] = {
      {"absolute", {{"pack.json", target}}, theirs, std::nullopt, ""},
      {"relative", {{"pack.json", "../dotfiles/velmorin.json"}}, theirs, std::nullopt, ""},
      {"a chain of two",
       {{"pack.json", dotfiles / "middle"}, {dotfiles / "middle", "velmorin.json"}},
       theirs,
       std::nullopt,
       ""},
      {"dangling", {{"pack.json", target}}, std::nullopt, std::nullopt, ""},
      {"to a malformed file", {{"pack.json", target}}, "{ broken", std::nullopt, "corrupt"},
      {"changed after the load",
       {{"pack.json", target}},
       theirs,
       packs::write_scenario({std::nullopt, std::nullopt, pack_of("nuevo")}),
       "bak"},
  };
  const fs::path folder = file().parent_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::remove_all(dotfiles);
    fs::create_directories(folder);
    fs::create_directories(dotfiles);
    if (c.at_start)
      std::ofstream(target, std::ios::binary) << *c.at_start;
    for (const auto& [link, to] : c.links)
      fs::create_symlink(to, link.is_absolute() ? link : folder / link);

    auto m = feed(small_model(), {Msg::LoadPack{}});
    if (c.after_load)
      std::ofstream(target, std::ios::binary) << *c.after_load;
    m.sim.world.conceptos = pack_of("linked");
    m = feed(std::move(m), {Msg::SavePack{}});

    for (const auto& [link, to] : c.links) {
      const fs::path at = link.is_absolute() ? link : folder / link;
      ASSERT_TRUE(fs::is_symlink(at)) << at;
      EXPECT_EQ(fs::read_symlink(at), to);
    }
    EXPECT_EQ(concept_in(target), "linked");
    EXPECT_EQ(concept_in(file()), "linked");
    // Nothing besides the link is left in the configuration folder, since copies go next to the
    // target.
    EXPECT_EQ(names_starting(folder, ""), (std::vector<std::string>{"pack.json"}));
    const auto& toast = m.toasts.back();
    const auto beside = names_starting(dotfiles, "velmorin.json.");
    // An empty kept string means no copy is expected next to the target.
    if (std::string(c.kept).empty()) {
      EXPECT_EQ(toast.kind, ToastKind::Success);
      EXPECT_TRUE(beside.empty()) << beside.front();
      continue;
    }
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_EQ(toast.kind, ToastKind::Warning);
    const fs::path kept = dotfiles / beside[0];
    if (std::string(c.kept) == "bak") {
      EXPECT_EQ(beside[0], "velmorin.json.bak");
      EXPECT_EQ(concept_in(kept), "nuevo");
      EXPECT_EQ(toast.text, "Hab\xc3\xad"
                            "a cambiado; copia en " +
                                kept.string());
    } else {
      EXPECT_TRUE(beside[0].starts_with("velmorin.json.corrupt-")) << beside[0];
      // The corrupt- copy holds the target's broken text byte for byte.
      EXPECT_EQ(text_of(kept), c.at_start);
      EXPECT_EQ(toast.text, "Ilegible \xe2\x86\x92 " + kept.string());
    }
  }
}

// A file holding only conceptos leaves params and height weights at their start values and gives
// an empty pack.
TEST_F(ScenarioFile, StartUpWithConceptsOnly) {
  write(R"({"conceptos": {"items": []}})");
  const auto m = Velmorin::init(Handle::detached());
  EXPECT_EQ(m.sim.params, start_params());
  EXPECT_EQ(m.zweights, start_zweights());
  EXPECT_TRUE(m.sim.world.conceptos.items.empty());
}

} // namespace
} // namespace velmorin_app_tavok

namespace velmorin_app_tavok {
namespace {

// The same temporary-folder setup as ScenarioFile, plus a count of the entries in the velmorin
// folder.
class ScenarioSave : public ::testing::Test {
protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "velmorin-save-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(templ.data()));
    m_root = templ;
    ::setenv("XDG_CONFIG_HOME", m_root.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_root); }
  fs::path folder() const { return m_root / "velmorin"; }
  // Counts every kind of entry, so a leftover temporary file shows up; directory_iterator throws
  // if the folder does not exist yet.
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder()), fs::directory_iterator{}));
  }
  fs::path m_root;
};

// A save, a new concept, then a second save leave one file, holding the one concept created. Each
// save made its own toast.
TEST_F(ScenarioSave, ReplacesTheFileWholeAndLeavesNothingBeside) {
  auto m = testing::small_model();
  m = testing::feed(std::move(m), {Msg::SavePack{}, Msg::CreateConcept{}, Msg::SavePack{}});
  EXPECT_EQ(entries(), 1u);
  const auto loaded = packs::load_user_escenario();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->conceptos.items.size(), 1u);
  ASSERT_EQ(m.toasts.size(), 2u);
  EXPECT_EQ(m.toasts[1].kind, ToastKind::Success);
}

TEST_F(ScenarioSave, AFailedSaveSaysSoAndKeepsNoTemporaryFile) {
  // pack.json is a folder with something in it: the rename over it fails.
  fs::create_directories(folder() / "pack.json" / "x");
  // The failed save reports an error, and the single entry left is the pack.json folder itself, so
  // no temporary file remains.
  auto m = testing::feed(testing::small_model(), {Msg::SavePack{}});
  ASSERT_EQ(m.toasts.size(), 1u);
  EXPECT_EQ(m.toasts[0].kind, ToastKind::Error);
  EXPECT_EQ(entries(), 1u);
  // The folder cannot be made: nothing written, the same answer.
  ::setenv("XDG_CONFIG_HOME", (m_root / "velmorin" / "pack.json" / "x" / "f").c_str(), 1);
  std::ofstream(m_root / "velmorin" / "pack.json" / "x" / "f") << "";
  EXPECT_FALSE(packs::save_user_escenario(start_params(), start_zweights(), {}));
}

} // namespace
} // namespace velmorin_app_tavok

namespace velmorin_app_tavok {
namespace {

// The scenario as written: the golden holds the exact bytes.
TEST(ScenarioText, MatchesTheGoldenByteForByte) {
  auto pack = packs::builtin_conceptos(2);
  ASSERT_TRUE(pack);
  // Keeps four items of built-in pack 2 so the golden file covers items with and without a hack.
  pack->items.resize(4); // two with a hack, one without, the sprite and radius forms
  const std::string text =
      packs::write_scenario(packs::Escenario{start_params(), start_zweights(), *pack});
  // VELMORIN_TEST_DATA_DIR must be defined at build time; it names the folder that holds the
  // golden file.
  std::ifstream in(std::string(VELMORIN_TEST_DATA_DIR) + "/escenario.json", std::ios::binary);
  ASSERT_TRUE(in) << text;
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, golden);
  // Read back, it is the same scenario.
  const auto again = packs::parse_scenario(text);
  ASSERT_TRUE(again);
  // Only the concepts are compared after the text is parsed back.
  EXPECT_EQ(again->conceptos, *pack);
}

} // namespace
} // namespace velmorin_app_tavok
