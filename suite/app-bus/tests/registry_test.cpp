/*
 * Exercises the app registry: the 39-row built-in table, the apps folder under the configuration
 * home, seeding that folder, and reading its TOML files. Reading problems are reported on standard
 * error and the log. It also covers merging files over built-ins and desktop entries, byte-order
 * sorting by label, and lookups by key, category, MIME type and open_with. Each fixture test
 * builds a RegistryEnvironment rooted in its own temporary directory. Discovery therefore sees
 * only the files the test writes under config/quennar/apps and sys/applications.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "app_bus/registry.h"
#include "fixture.h"
#include <platform/log/log.h>

namespace app_bus {
namespace {

namespace fs = std::filesystem;
using testing::FakePrograms;
using testing::TempDir;
using testing::write_file;

// Fixture that places home, configuration, data and system data directories inside tmp, so no
// lookup reaches the real user's files.
class Registry : public ::testing::Test {
protected:
  RegistryEnvironment env() const {
    return RegistryEnvironment{
        .user = {.home = (tmp.path() / "home").string(),
                 .xdg_config_home = (tmp.path() / "config").string()},
        .data = {.xdg_data_home = (tmp.path() / "data").string(),
                 .home = (tmp.path() / "home").string(),
                 .xdg_data_dirs = (tmp.path() / "sys").string()},
    };
  }
  // The apps folder for env(): the configuration home tmp/config plus quennar/apps, as apps_dir
  // gives when xdg_config_home is set.
  fs::path apps() const { return tmp.path() / "config/quennar/apps"; }
  // Writes a minimal application desktop entry into the system data directory's applications
  // folder; extra lines go after Exec.
  void desktop(const std::string& file, const std::string& name, const std::string& extra = "") {
    write_file(tmp.path() / "sys/applications" / file,
               "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=prog\n" + extra);
  }
  TempDir tmp;
};

std::vector<std::string> labels(const AppRegistry& registry) {
  std::vector<std::string> out;
  for (const auto& e : registry.entries)
    out.push_back(e.label);
  return out;
}

std::vector<std::string> ids(const std::vector<const AppEntry*>& entries) {
  std::vector<std::string> out;
  for (const auto* e : entries)
    out.push_back(e->id);
  return out;
}

TEST(BuiltinTable, ShapeAndTextsSafeToWriteUnescaped) {
  const auto entries = default_entries();
  ASSERT_EQ(entries.size(), 39u);
  std::set<std::string> keys, names;
  std::map<std::string, int> categories;
  int rows_with_handles = 0;
  std::size_t handles = 0;
  // A text is safe when it has no double quote, backslash or control byte (below 0x20, or 0x7F),
  // so it can sit inside a quoted TOML string as written.
  auto safe = [](const std::string& s) {
    return std::none_of(s.begin(), s.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return c == '"' || c == '\\' || b < 0x20 || b == 0x7F;
    });
  };
  for (const AppEntry& e : entries) {
    keys.insert(e.id);
    names.insert(e.label);
    ASSERT_TRUE(e.icon && e.category);
    categories[*e.category]++;
    // Rows with any handles and the total handle count are counted separately: 15 rows carry 23
    // handles, none more than 4.
    rows_with_handles += e.handles.empty() ? 0 : 1;
    handles += e.handles.size();
    EXPECT_LE(e.handles.size(), 4u);
    const auto* exec = std::get_if<Exec>(&e.launch);
    ASSERT_NE(exec, nullptr);
    EXPECT_TRUE(exec->args.empty());
    std::vector<std::string> texts{e.id, e.label, *e.icon, *e.category, exec->exec};
    texts.insert(texts.end(), e.handles.begin(), e.handles.end());
    for (const auto& t : texts)
      EXPECT_TRUE(safe(t)) << e.id << ": " << t;
  }
  // Set sizes equal to the row count show that every key and every label is unique.
  EXPECT_EQ(keys.size(), 39u);
  EXPECT_EQ(names.size(), 39u);
  EXPECT_EQ(categories, (std::map<std::string, int>{
                            {"drimel", 5}, {"kesvra", 6}, {"maruvel", 5}, {"tolvin", 23}}));
  EXPECT_EQ(rows_with_handles, 15);
  EXPECT_EQ(handles, 23u);
}

TEST(AppsDir, IsTheSuiteFolderInTheUserConfiguration) {
  // Without xdg_config_home, .config is appended to home; with it set, home is ignored; with
  // neither, there is no folder.
  EXPECT_EQ(apps_dir({.home = "/h"}), fs::path("/h/.config/quennar/apps"));
  EXPECT_EQ(apps_dir({.home = "/h", .xdg_config_home = "/c"}), fs::path("/c/quennar/apps"));
  EXPECT_EQ(apps_dir({}), std::nullopt);
}

TEST(AppRegistryMake, SortsByLabelBytes) {
  auto entry = [](const char* label) {
    return AppEntry{.id = label, .label = label, .launch = Exec{}};
  };
  const auto registry =
      AppRegistry::make({entry("b"), entry("ab"), entry("B"), entry("a"), entry("é"), entry("z")});
  // Labels compare as raw bytes: B (0x42) precedes a, a prefix precedes its extensions, and é,
  // whose first UTF-8 byte is above 0x7F, sorts after z.
  EXPECT_EQ(labels(registry), (std::vector<std::string>{"B", "a", "ab", "b", "z", "é"}));
}

TEST_F(Registry, SeedingFillsAMissingFolderOnce) {
  ::testing::internal::CaptureStderr();
  // A missing folder gives an empty registry and prints nothing, unlike a bad file.
  EXPECT_TRUE(AppRegistry::discover(env()).entries.empty());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The first seed writes 11 files into the missing folder; the second finds files there and
  // writes none.
  ASSERT_EQ(seed_default_apps(env().user).value(), 11u);
  EXPECT_EQ(seed_default_apps(env().user).value(), 0u);
  // Pins the seeded file's exact text: quoted fields, a blank line, then a [launch] table, with no
  // handles written.
  EXPECT_EQ(testing::read_file(apps() / "navegador.toml"),
            "id = \"navegador\"\nlabel = \"Navegador\"\nicon = \"◎\"\ncategory = \"tolvin\"\n\n"
            "[launch]\nexec = \"navegador\"\n");
  const auto files = AppRegistry::discover(env());
  ASSERT_EQ(files.entries.size(), 11u);
  const auto defaults = default_entries();
  for (const AppEntry& seeded : files.entries) {
    EXPECT_TRUE(seeded.handles.empty());
    auto builtin = std::find_if(defaults.begin(), defaults.end(),
                                [&](const AppEntry& e) { return e.id == seeded.id; });
    ASSERT_NE(builtin, defaults.end());
    EXPECT_TRUE(fs::exists(apps() / (seeded.id + ".toml")));
    AppEntry expected = *builtin;
    expected.handles.clear();
    // Each seeded entry must equal its built-in except for handles, which the file leaves empty.
    EXPECT_EQ(seeded, expected);
  }
  // Merged back, the seeded files keep the built-ins' handles.
  const auto merged = AppRegistry::with_defaults(env());
  // Seeded keys override built-ins of the same key, so the merge still has 39 entries.
  EXPECT_EQ(merged.entries.size(), 39u);
  EXPECT_EQ(merged.get("navegador")->handles.size(), 3u);
}

TEST_F(Registry, AnyAppFileKeepsSeedingAway) {
  // Even an unparsable file counts as present: seeding writes nothing and the folder still holds
  // only that file.
  write_file(apps() / "mine.toml", "not toml at all [");
  EXPECT_EQ(seed_default_apps(env().user).value(), 0u);
  EXPECT_EQ(std::distance(fs::directory_iterator(apps()), fs::directory_iterator()), 1);
}

TEST_F(Registry, SeedingReportsTheFolderItCannotCreate) {
  // A regular file where the quennar folder belongs makes folder creation fail, and the error
  // carries a nonzero code.
  write_file(tmp.path() / "config/quennar", "a file where the folder should be");
  auto seeded = seed_default_apps(env().user);
  ASSERT_FALSE(seeded.has_value());
  EXPECT_TRUE(seeded.error().code);
}

// Only lowercase .toml names are read, so UPPER.TOML and other.txt pass silently. A file lacking a
// launch kind, or with a non-string id, gets the invalid-app message. A directory or invalid UTF-8
// gets the read-failure message with the OS text.
TEST_F(Registry, BadFilesAreNamedQuotedOnStandardError) {
  write_file(apps() / "good.toml", "id = \"g\"\nlabel = \"Bueno\"\n[launch]\naction = \"x\"\n");
  write_file(apps() / "UPPER.TOML", "broken");
  write_file(apps() / "other.txt", "broken");
  write_file(apps() / "nokind.toml", "id = \"n\"\nlabel = \"N\"\n[launch]\nargs = []\n");
  // The expected line shows the path escaped: a backslash before each quote and backslash, and the
  // newline written as \n, so a file name cannot split the message.
  write_file(apps() / "we\"ird\\\n.toml", "id = 1");
  // A lone 0xE9 byte is not valid UTF-8, so this file lands under the read-failure message rather
  // than the invalid-app one.
  write_file(apps() / "latin1.toml", "id = \"\xe9\"\n");
  fs::create_directories(apps() / "folder.toml");
  ::testing::internal::CaptureStderr();
  const auto registry = AppRegistry::discover(env());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(labels(registry), (std::vector<std::string>{"Bueno"}));
  const std::string dir = apps().string();
  EXPECT_NE(err.find("app-bus: \"" + dir + "/nokind.toml\" no declara una app válida\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("app-bus: \"" + dir + "/we\\\"ird\\\\\\n.toml\" no declara una app válida\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("app-bus: no se pudo leer \"" + dir + "/folder.toml\": Is a directory\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("app-bus: no se pudo leer \"" + dir + "/latin1.toml\": "), std::string::npos)
      << err;
  EXPECT_EQ(err.find("UPPER"), std::string::npos);
  EXPECT_EQ(err.find("other.txt"), std::string::npos);
  // Four lines, one each for nokind, the escaped name, folder.toml and latin1.toml; good.toml
  // loads without a message.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 4);
}

TEST_F(Registry, TomlMessageOfAFileThatDoesNotParseIsLogged) {
  write_file(apps() / "broken.toml", "id = \"b\"\nlabel = = 1\n");
  write_file(apps() / "nokind.toml", "id = \"n\"\nlabel = \"N\"\n[launch]\nargs = []\n");
  // The recorder captures structured log events, while standard error still gets the one-line
  // notice.
  platform::log::Recorder recorder;
  ::testing::internal::CaptureStderr();
  (void)AppRegistry::discover(env());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/broken.toml\" no declara una app válida\n"), std::string::npos) << err;
  const auto events = recorder.events_of("app_bus");
  ASSERT_EQ(events.size(), 1u); // a file that is TOML but no entry has no parser message
  EXPECT_EQ(events[0].message, "app-bus: invalid TOML");
  EXPECT_EQ(events[0].field("path"), (apps() / "broken.toml").string());
  EXPECT_NE(events[0].field("error").find("at line 2 column"), std::string::npos)
      << events[0].field("error");
}

TEST_F(Registry, AppFilesMustBeRegularAndWithinTheSizeLimit) {
  const std::string good = "id = \"k\"\nlabel = \"Bueno\"\n[launch]\naction = \"x\"\n";
  write_file(apps() / "good.toml", good);
  // 16u << 20 adds 16 MiB of newlines after a valid body, so only the size can reject this file.
  write_file(apps() / "huge.toml", good + std::string(16u << 20, '\n'));
  // A symlink to a character device: files must be regular even when reached through a link.
  fs::create_symlink("/dev/null", apps() / "null.toml");
  testing::HeldFifo fifo(apps() / "fifo.toml");
  bool returned = false;
  ::testing::internal::CaptureStderr();
  // Discovery runs beside the held FIFO and sets returned when it finishes, so a read that blocked
  // on the FIFO would leave returned false.
  const auto registry = testing::run_beside(
      fifo, [&] { return AppRegistry::discover(env()); }, returned);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(returned) << "the registry waited on a FIFO";
  const auto shown = labels(registry);
  // Exactly one Bueno: the refused files add nothing, and huge.toml's valid opening is not loaded.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Bueno"), 1);
  const std::string dir = apps().string();
  for (const char* line : {"/fifo.toml\": Invalid argument\n", "/null.toml\": Invalid argument\n",
                           "/huge.toml\": File too large\n"}) {
    EXPECT_NE(err.find("app-bus: no se pudo leer \"" + dir + line), std::string::npos) << err;
  }
}

TEST_F(Registry, FilesOverrideBuiltinsOfTheirKey) {
  write_file(apps() / "nav.toml",
             "id = \"navegador\"\nlabel = \"Web\"\n[launch]\naction = \"web.open\"\n");
  write_file(apps() / "ed.toml", "id = \"editor\"\nlabel = \"Editor de texto\"\nicon = "
                                 "\"E\"\nhandles = [\"text/csv\", \"text/\"]\n"
                                 "[launch]\nexec = \"mi-editor\"\nargs = [\"%f\"]\n");
  write_file(apps() / "new.toml",
             "id = \"nueva\"\nlabel = \"Nueva\"\n[launch]\nexec = \"nueva\"\n");
  write_file(apps() / "later.toml",
             "id = \"nueva\"\nlabel = \"Otra\"\nhandles = [\"a/b\"]\n[launch]\nexec = \"otra\"\n");
  const auto registry = AppRegistry::with_defaults(env());
  // 39 built-ins plus nueva, since navegador and editor replace built-ins of their keys.
  EXPECT_EQ(registry.entries.size(), 40u);
  const AppEntry* nav = registry.get("navegador");
  ASSERT_NE(nav, nullptr);
  EXPECT_EQ(nav->label, "Web");
  EXPECT_EQ(nav->launch, Launch(Action{"web.open"}));
  // Fields the file omits (icon, category, handles) come from the built-in; fields it sets replace
  // them.
  EXPECT_EQ(nav->icon, "◎");
  EXPECT_EQ(nav->category, "tolvin");
  EXPECT_EQ(nav->handles.size(), 3u);
  const AppEntry* editor = registry.get("editor");
  // Handles come back sorted, though the file listed text/csv before text/.
  EXPECT_EQ(editor->handles, (std::vector<std::string>{"text/", "text/csv"}));
  EXPECT_EQ(editor->icon, "E");
  EXPECT_EQ(editor->launch, Launch(Exec{"mi-editor", {"%f"}}));
  // Two files of one key: the one whose label sorts later has the last word.
  const AppEntry* duplicate = registry.get("nueva");
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(duplicate->label, "Otra");
  EXPECT_EQ(duplicate->launch, Launch(Exec{"otra", {}}));
  EXPECT_EQ(duplicate->handles, (std::vector<std::string>{"a/b"}));
  EXPECT_TRUE(
      std::is_sorted(registry.entries.begin(), registry.entries.end(),
                     [](const AppEntry& a, const AppEntry& b) { return a.label < b.label; }));
}

// Desktop labels are compared with known labels ignoring case, including the non-ASCII Ú:
// MAYÚSCULAS matches the file's label and NAVEGADOR the built-in's.
TEST_F(Registry, DesktopEntriesWithAKnownLabelAreDropped) {
  write_file(apps() / "m.toml", "id = \"m\"\nlabel = \"mayúsculas\"\n[launch]\nexec = \"m\"\n");
  desktop("upper.desktop", "MAYÚSCULAS");
  desktop("nav.desktop", "NAVEGADOR");
  desktop("fresh.desktop", "Fresca", "Categories=Game;\n");
  desktop("fresh2.desktop", "fresca");
  const auto with_defaults = AppRegistry::with_defaults(env());
  EXPECT_EQ(with_defaults.get("upper.desktop"), nullptr);
  EXPECT_EQ(with_defaults.get("nav.desktop"), nullptr);
  EXPECT_EQ(with_defaults.entries.size(), 41u); // 39 built-ins, one file, one desktop entry
  // discover_merged has no built-ins, so NAVEGADOR no longer matches a known label and its entry
  // stays; Fresca and fresca collide, and only one is kept.
  const auto merged = AppRegistry::discover_merged(env());
  EXPECT_EQ(merged.entries.size(), 3u); // the file, NAVEGADOR and one of the two Frescas
  EXPECT_EQ(merged.get("upper.desktop"), nullptr);
  EXPECT_NE(merged.get("nav.desktop"), nullptr);
}

TEST(RegistryLookups, CategoryMimeAndKey) {
  auto entry = [](std::string id, std::string label, std::optional<std::string> category,
                  std::vector<std::string> handles) {
    return AppEntry{.id = std::move(id),
                    .label = std::move(label),
                    .category = std::move(category),
                    .handles = std::move(handles),
                    .launch = Exec{"x", {}}};
  };
  const auto registry = AppRegistry::make({
      entry("png", "D", "", {"image/png"}),
      entry("img", "C", std::nullopt, {"image/"}),
      entry("bare", "B", "tolvin", {"image"}),
      entry("dup", "Z", "tolvin", {}),
      entry("dup", "A", "tolvin", {}),
  });
  // image/ matches as a prefix and image/png exactly, while a bare image matches nothing. Results
  // come in label order, img (C) before png (D).
  EXPECT_EQ(ids(registry.handlers_for("image/png")), (std::vector<std::string>{"img", "png"}));
  // An empty category matches only entries whose category is the empty string, not entries with
  // none.
  EXPECT_EQ(ids(registry.in_category("")), (std::vector<std::string>{"png"}));
  // Entries sharing a key are all returned, in label order A, B, Z.
  EXPECT_EQ(ids(registry.in_category("tolvin")), (std::vector<std::string>{"dup", "bare", "dup"}));
  // get on a repeated key returns the first entry by label, and keys compare case-sensitively.
  EXPECT_EQ(registry.get("dup")->label, "A");
  EXPECT_EQ(registry.get("DUP"), nullptr);
}

TEST(RegistryOpenWith, FirstHandlerByLabelOpensTheTarget) {
  FakePrograms fakes;
  fakes.add("segundo");
  fakes.add("primero");
  const auto registry = AppRegistry::make({
      AppEntry{.id = "b", .label = "Beta", .handles = {"text/"}, .launch = Exec{"segundo", {}}},
      AppEntry{.id = "a",
               .label = "Alfa",
               .handles = {"text/plain"},
               .launch = Exec{"primero", {"--ver", "%f"}}},
      AppEntry{.id = "c", .label = "Action", .handles = {"image/"}, .launch = Action{"ver"}},
      AppEntry{.id = "m",
               .label = "Missing",
               .handles = {"audio/"},
               .launch = Exec{"no-such-program-here", {}}},
  });
  // No handler gives success holding an empty optional, distinct from a launch error.
  auto none = registry.open_with("video/mp4", "/v.mp4");
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());

  // Alfa (text/plain) and Beta (text/) both handle text/plain. Alfa sorts first and runs with %f
  // replaced by the path, and Beta never runs.
  auto opened = registry.open_with("text/plain", "/doc.txt");
  ASSERT_TRUE(opened.has_value());
  ASSERT_TRUE(opened->has_value());
  EXPECT_EQ((*opened)->handler->id, "a");
  ASSERT_TRUE((*opened)->process.has_value());
  (void)(*opened)->process->wait();
  EXPECT_EQ(fakes.args("primero"), (std::vector<std::string>{"--ver", "/doc.txt"}));
  EXPECT_FALSE(fakes.ran("segundo"));

  auto action = registry.open_with("image/png", "/i.png");
  ASSERT_TRUE(action.has_value() && action->has_value());
  EXPECT_EQ((*action)->handler->id, "c");
  // An Action launch succeeds without starting a process.
  EXPECT_FALSE((*action)->process.has_value());

  auto failed = registry.open_with("audio/ogg", "/a.ogg");
  ASSERT_FALSE(failed.has_value());
  // A program that cannot be found makes the outer result an error carrying ENOENT.
  EXPECT_EQ(failed.error().os_error, ENOENT);
}

} // namespace
} // namespace app_bus
