/*
 * Tests how NurelConfig::load builds one record from the folder's config.json, credenciales.json
 * and context.json. Objects are merged key by key, with the context file last, and the result is
 * then checked as a whole against the record's types. The fixture gives each test a fresh
 * temporary folder, a ConfigLocation pointing at it and a log Recorder. warnings() reads the
 * structured "nurel_config" events from that recorder, while captured standard error shows the
 * single lines a user sees. Most tests loop over tables under SCOPED_TRACE and remove the files a
 * row writes, so one row cannot leak into the next.
 */
#include "nurel_config/json_form.h"
#include "nurel_config/loading.h"

#include "temp_dir.h"

#include <platform/dirs/dirs.h>
#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nurel_config {
namespace {

namespace json = platform::json;
using testing::TempDir;

class Loading : public ::testing::Test {
protected:
  TempDir dir;
  // Initialized after dir because members initialize in declaration order; declared above dir, it
  // would read the path of a folder not yet made.
  ConfigLocation where = ConfigLocation::at(dir.path());
  // Tests read its events through warnings() and clear it before a step, so counts cover only that
  // step's loads.
  platform::log::Recorder recorder;

  // What standard error says while `readers` loads run at once, as every reader of a
  // process (start-up, wheel policy, each watcher) loads the same files.
  std::string told_by_concurrent_loads(int readers) const {
    ::testing::internal::CaptureStderr();
    // One future per reader; std::launch::async puts each load on its own thread, so the loads
    // overlap and race to report the same cause.
    std::vector<std::future<NurelConfig>> loads;
    for (int i = 0; i < readers; ++i)
      loads.push_back(std::async(std::launch::async, [&] { return NurelConfig::load(where); }));
    // Every load must finish before the capture ends; otherwise a late reader's line could fall
    // outside it.
    for (auto& l : loads)
      l.wait();
    return ::testing::internal::GetCapturedStderr();
  }

  // Messages of the recorder's "nurel_config" events; type and value errors add none, so only
  // skipped files show here.
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& e : recorder.events_of("nurel_config"))
      out.push_back(e.message);
    return out;
  }
};

// Missing files, a missing folder and a location with no folder at all (ConfigLocation{}) each
// give the default record and log nothing.
TEST_F(Loading, NoFilesGiveTheDefaultsSilently) {
  EXPECT_EQ(NurelConfig::load(where), NurelConfig{});
  EXPECT_EQ(NurelConfig::load(ConfigLocation::at(dir / "missing")), NurelConfig{});
  EXPECT_EQ(NurelConfig::load(ConfigLocation{}), NurelConfig{});
  EXPECT_TRUE(warnings().empty());
}

// Each path is the folder joined with a fixed file name; the System layer has no path under a
// ConfigLocation, so both its path and its load are nullopt.
TEST_F(Loading, PathsFollowTheFolder) {
  EXPECT_EQ(user_config_path(where), dir / "config.json");
  EXPECT_EQ(context_config_path(where), dir / "context.json");
  EXPECT_EQ(credentials_path(where), dir / "credenciales.json");
  EXPECT_EQ(NurelConfig::path_for(Layer::User, where), dir / "config.json");
  EXPECT_EQ(NurelConfig::path_for(Layer::Context, where), dir / "context.json");
  EXPECT_EQ(NurelConfig::path_for(Layer::System, where), std::nullopt);
  EXPECT_EQ(NurelConfig::load_layer(Layer::System, where), std::nullopt);
  EXPECT_EQ(user_config_path(ConfigLocation{}), std::nullopt);

  // ConfigLocation::of derives the folder as home/.config/nurel; with no home there is no folder
  // at all, rather than some other path.
  platform::dirs::Environment env;
  env.home = "/home/u";
  EXPECT_EQ(ConfigLocation::of(env).dir, std::filesystem::path("/home/u/.config/nurel"));
  env.home.reset();
  EXPECT_EQ(ConfigLocation::of(env).dir, std::nullopt);
}

// Objects merge key by key: the context's palette adds border beside the user's bg_app. Strings,
// arrays and null replace the user's value whole. A wrong type in any file gives the plain default
// record. A repeated key within one file keeps its later value.
TEST_F(Loading, LayersMergeObjectsKeyByKeyAndReplaceTheRest) {
  const struct {
    const char* name;
    const char* user;
    const char* context;
    std::function<void(const NurelConfig&)> check;
  } cases[] = {
      {"context accent wins", R"({"accent": "#111111"})", R"({"accent": "#222222"})",
       [](const NurelConfig& c) { EXPECT_EQ(c.accent, "#222222"); }},
      {"palettes merge", R"({"palette": {"bg_app": "#000"}})", R"({"palette": {"border": "#fff"}})",
       [](const NurelConfig& c) {
         EXPECT_EQ(c.palette,
                   (std::map<std::string, std::string>{{"bg_app", "#000"}, {"border", "#fff"}}));
       }},
      {"empty object overrides nothing", R"({"palette": {"bg_app": "#000"}})", R"({"palette": {}})",
       [](const NurelConfig& c) { EXPECT_EQ(c.palette.at("bg_app"), "#000"); }},
      {"arrays replace whole", R"({"accents": ["#123"]})", R"({"accents": []})",
       [](const NurelConfig& c) { EXPECT_TRUE(c.accents.empty()); }},
      {"a wrong type anywhere discards every file", R"({"theme_drift": "on", "lang": "en-US"})",
       R"({"accent": "#222222"})", [](const NurelConfig& c) { EXPECT_EQ(c, NurelConfig{}); }},
      {"a top-level string makes the record unreadable", R"("hola")", nullptr,
       [](const NurelConfig& c) { EXPECT_EQ(c, NurelConfig{}); }},
      {"an object after a top-level string stands alone", R"("hola")", R"({"lang": "qu-PE"})",
       [](const NurelConfig& c) {
         // The top-level string "hola" is replaced whole by the context object, so only lang is
         // set; keys that object leaves out come out empty, unlike the next row where the user
         // object merges over the defaults.
         EXPECT_EQ(c.lang, "qu-PE");
         EXPECT_EQ(c.wallpaper_kind, ""); // absent value, not the record default
         EXPECT_EQ(c.ai.llm.backend, "");
       }},
      {"untouched keys keep the record defaults", R"({"lang": "en-US"})", nullptr,
       [](const NurelConfig& c) {
         EXPECT_EQ(c.wallpaper_kind, "remoto");
         EXPECT_EQ(c.ai.llm.backend, "deepseek");
       }},
      {"a null in the context replaces, it does not delete", R"({"agente": {"root": true}})",
       R"({"agente": {"root": null}})",
       [](const NurelConfig& c) { EXPECT_EQ(c.agent.root, std::nullopt); }},
      {"perfil null fails everything", R"({"lang": "en-US"})", R"({"agente": {"perfil": null}})",
       [](const NurelConfig& c) { EXPECT_EQ(c, NurelConfig{}); }},
      {"a repeated key in a file keeps the later value",
       R"({"ai": {"voz": {"stt": "a", "stt": "b"}}})", nullptr,
       [](const NurelConfig& c) { EXPECT_EQ(c.ai.voice.stt, "b"); }},
  };
  // Both files are removed first, so a row that writes only the user file does not see the
  // previous row's context.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir / "config.json");
    std::filesystem::remove(dir / "context.json");
    if (c.user)
      dir.write("config.json", c.user);
    if (c.context)
      dir.write("context.json", c.context);
    c.check(NurelConfig::load(where));
  }
  // Checked once after all rows: none of them is a skipped file, so type errors and replaced
  // values add no warning events.
  EXPECT_TRUE(warnings().empty());
}

// Each row makes config.json unparsable or unreadable. The load still returns the defaults,
// records exactly one event, and prints one standard error line built from that event.
TEST_F(Loading, ASkippedFileIsNamedOnStandardError) {
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"truncated", [&] { dir.write("config.json", R"({"lang": "en-US", "acc)"); }},
      {"a folder in its place", [&] { std::filesystem::create_directory(dir / "config.json"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all, because the previous row may have left a folder named config.json.
    std::filesystem::remove_all(dir / "config.json");
    c.make();
    // Cleared just before the load, so the single-event assertion counts only this row.
    recorder.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(NurelConfig::load(where), NurelConfig{});
    const std::string errors = ::testing::internal::GetCapturedStderr();
    const auto events = recorder.events_of("nurel_config");
    ASSERT_EQ(events.size(), 1u);
    // The line is the event's message, then the path, then its error field, each after ": ", and a
    // newline; the log and the terminal therefore say the same thing.
    EXPECT_EQ(errors, events[0].message + ": " + (dir / "config.json").string() + ": " +
                          std::string(events[0].field("error")) + "\n");
  }
}

// Every reader of a process (start-up, wheel policy, each watcher) loads the same files: a
// user reads a broken file's line once, and again only once it has read well in between or
// fails for another reason. The structured warning still comes with every load.
TEST_F(Loading, EachCauseIsToldOnceOnStandardError) {
  const auto path = (dir / "config.json").string();
  // Column 18 is the closing brace of {"lang": "en-US",}, right after the comma; in {"lang":
  // "en-US"}x the x is also at column 18.
  const std::string trailing_comma =
      "nurel-config: parse failed: " + path + ": trailing comma at line 1 column 18\n";
  // Each step changes the file and runs several readers at once. It then expects standard error to
  // be exactly told, and one warning per load when the file is broken. A good read or a missing
  // file clears the remembered cause, so the first cause is told again after either.
  const struct {
    const char* name;
    std::function<void()> step;
    int loads;
    bool broken;
    std::string told;
  } steps[] = {
      {"broken, read by four readers at once",
       [&] { dir.write("config.json", R"({"lang": "en-US",})"); }, 4, true, trailing_comma},
      {"broken the same way, read again", [] {}, 2, true, ""},
      {"broken another way", [&] { dir.write("config.json", R"({"lang": "en-US"}x)"); }, 2, true,
       "nurel-config: parse failed: " + path + ": trailing characters at line 1 column 18\n"},
      {"mended", [&] { dir.write("config.json", R"({"lang": "en-US"})"); }, 1, false, ""},
      {"broken as at first", [&] { dir.write("config.json", R"({"lang": "en-US",})"); }, 2, true,
       trailing_comma},
      {"removed", [&] { std::filesystem::remove(dir / "config.json"); }, 1, false, ""},
      {"broken as at first once more", [&] { dir.write("config.json", R"({"lang": "en-US",})"); },
       1, true, trailing_comma},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.step();
    recorder.clear();
    // Only one line across all concurrent readers: with four loads of a new cause the text is
    // still that one line.
    EXPECT_EQ(told_by_concurrent_loads(s.loads), s.told);
    // The structured warning is not deduplicated: four broken loads give four events.
    EXPECT_EQ(warnings().size(), s.broken ? std::size_t(s.loads) : 0u);
  }
}

// One unusable value discards every file, and the user is told which value, in which file,
// and why; everything else keeps its default too.
TEST_F(Loading, AnUnusableValueIsNamedWithItsFileAndReason) {
  // Prefix of every unusable-value line; the file and the dotted path of the value follow it.
  const std::string told = "nurel-config: unusable value, every setting at its default: ";
  const auto user = (dir / "config.json").string();
  const auto context = (dir / "context.json").string();
  const auto credentials = (dir / "credenciales.json").string();
  // A row writes the user file and optionally credentials and context. The expected line names the
  // file whose value failed, which is the context when it overrode a good user value. 1e300 is
  // refused as a float, while -1 and 300 are integers outside u32 and u8 (300 > 255).
  const struct {
    const char* name;
    const char* user;
    const char* credentials;
    const char* context;
    std::string line;
  } cases[] = {
      {"a drift cycle of 1e300 hours", R"({"lang": "en-US", "theme_drift_hours": 1e300})", nullptr,
       nullptr,
       told + user + ": theme_drift_hours: invalid type: floating point `1e300`, expected u32\n"},
      {"a negative drift cycle", R"({"lang": "en-US", "theme_drift_hours": -1})", nullptr, nullptr,
       told + user + ": theme_drift_hours: invalid value: integer `-1`, expected u32\n"},
      {"an opacity past a byte", R"({"lang": "en-US", "tevrin_opacidad": 300})", nullptr, nullptr,
       told + user + ": tevrin_opacidad: invalid value: integer `300`, expected u8\n"},
      {"a wrong type inside a section, set by the context",
       R"({"lang": "en-US", "entrada": {"rueda_raton": "natural"}})", nullptr,
       R"({"entrada": {"rueda_touchpad": 5}})",
       told + context + ": entrada.rueda_touchpad: invalid type: integer `5`, expected a string\n"},
      {"a palette entry that is no text", R"({"palette": {"accent": "#fff", "bg_app": true}})",
       nullptr, nullptr,
       told + user + ": palette.bg_app: invalid type: boolean `true`, expected a string\n"},
      {"a secret of a wrong type", R"({"lang": "en-US"})", R"({"ai": {"llm": {"api_key": 7}}})",
       nullptr,
       told + credentials + ": ai.llm.api_key: invalid type: integer `7`, expected a string\n"},
      {"the context replaces a good value with a bad one", R"({"theme_drift": false})", nullptr,
       R"({"theme_drift": "no"})",
       told + context + ": theme_drift: invalid type: string \"no\", expected a boolean\n"},
      {"settings that are no object", R"("hola")", nullptr, nullptr,
       told + user + ": invalid type: string \"hola\", expected struct NurelConfig\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All three files are removed, so one left over from an earlier row cannot change which file
    // is named.
    for (const char* name : {"config.json", "credenciales.json", "context.json"})
      std::filesystem::remove(dir / name);
    dir.write("config.json", c.user);
    if (c.credentials)
      dir.write("credenciales.json", c.credentials);
    if (c.context)
      dir.write("context.json", c.context);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(NurelConfig::load(where), NurelConfig{});
    // Unlike a parse failure, the line gives the file and the key path but no line or column.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
}

// Every reload and every reader meets the same unusable value: it is told once, and again
// only once the settings read well in between or another value is the cause.
TEST_F(Loading, AnUnusableValueIsToldOncePerCause) {
  // Same once-per-cause rule as for parse failures. The third step's 256 is one past the largest
  // u8, so it is a new cause and is told; after the mended step, -1 is told again.
  const std::string told = "nurel-config: unusable value, every setting at its default: " +
                           (dir / "config.json").string() + ": ";
  const std::string negative =
      told + "theme_drift_hours: invalid value: integer `-1`, expected u32\n";
  const struct {
    const char* name;
    const char* user;
    int loads;
    std::string told;
  } steps[] = {
      {"unusable, read by three readers at once", R"({"theme_drift_hours": -1})", 3, negative},
      {"the same, read again", R"({"theme_drift_hours": -1})", 2, ""},
      {"another value", R"({"tevrin_opacidad": 256})", 1,
       told + "tevrin_opacidad: invalid value: integer `256`, expected u8\n"},
      {"mended", R"({"theme_drift_hours": 1})", 1, ""},
      {"unusable as at first", R"({"theme_drift_hours": -1})", 1, negative},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // The file is rewritten on every step, yet identical text in the second step tells nothing: a
    // rewrite is not a new cause.
    dir.write("config.json", s.user);
    EXPECT_EQ(told_by_concurrent_loads(s.loads), s.told);
  }
  EXPECT_TRUE(warnings().empty()); // not a skipped file: no warning event
}

// A file that fails to parse is skipped alone. The other two still apply, lang falls back to
// es-PE, and one Warning event names the path with a non-empty error.
TEST_F(Loading, BrokenFilesAreSkippedWithWarnings) {
  dir.write("config.json", R"({"lang": "en-US"}x)");
  dir.write("credenciales.json", R"({"ai": {"llm": {"api_key": "sk-1"}}})");
  dir.write("context.json", R"({"accent": "tolvin"})");
  NurelConfig c = NurelConfig::load(where);
  EXPECT_EQ(c.lang, "es-PE");
  EXPECT_EQ(c.ai.llm.api_key, "sk-1");
  EXPECT_EQ(c.accent, "tolvin");
  auto events = recorder.events_of("nurel_config");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "nurel-config: parse failed");
  EXPECT_EQ(events[0].field("path"), (dir / "config.json").string());
  EXPECT_FALSE(events[0].field("error").empty());
  EXPECT_EQ(events[0].level, platform::log::Level::Warning);

  recorder.clear();
  // An empty file is a parse failure, not an empty object, and the context's accent still applies.
  dir.write("config.json", "");
  EXPECT_EQ(NurelConfig::load(where).accent, "tolvin");
  EXPECT_EQ(warnings(), std::vector<std::string>{"nurel-config: parse failed"});

  recorder.clear();
  std::filesystem::remove(dir / "config.json");
  std::filesystem::create_directory(dir / "config.json"); // unreadable: a folder in its place
  EXPECT_EQ(NurelConfig::load(where).accent, "tolvin");
  // A folder counts as read failed, kept apart from parse failed.
  EXPECT_EQ(warnings(), std::vector<std::string>{"nurel-config: read failed"});
}

// Anything that is not a regular file, or is larger than 16 MiB, is refused as a read failure and
// leaves the defaults.
TEST_F(Loading, OnlyRegularFilesWithinTheSizeLimitAreRead) {
  const auto config = dir / "config.json";
  // Checks for exactly one read-failed event, then clears the recorder and removes the path so the
  // next case starts from nothing.
  const auto expect_read_failed = [&](const char* what) {
    EXPECT_EQ(warnings(), std::vector<std::string>{"nurel-config: read failed"}) << what;
    recorder.clear();
    std::filesystem::remove(config);
  };

  // A FIFO with a writer attached: a reader that waits on it never returns by itself.
  ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
  // Opening read-write does not block and leaves a writer attached, so a load that read the FIFO
  // would wait forever instead of seeing end of file.
  const int writer = ::open(config.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  auto loading = std::async(std::launch::async, [&] { return NurelConfig::load(where); });
  // The wait is bounded at two seconds. The writer is closed right after either way, so a stuck
  // load then sees end of file and the test cannot hang.
  const bool returned = loading.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  ::close(writer);
  EXPECT_TRUE(returned) << "loading waited on a FIFO";
  EXPECT_EQ(loading.get(), NurelConfig{});
  expect_read_failed("fifo");

  // /dev/null behind a symlink is refused too, even though reading it would end at once.
  std::filesystem::create_symlink("/dev/null", config);
  EXPECT_EQ(NurelConfig::load(where), NurelConfig{});
  expect_read_failed("device");

  // Past 16 MiB, even when the text would parse.
  dir.write("config.json", R"({"lang": "en-US"})" + std::string(16u << 20, ' '));
  EXPECT_EQ(NurelConfig::load(where), NurelConfig{});
  // load_layer applies the same limit, hence two read-failed events, one per call.
  EXPECT_EQ(NurelConfig::load_layer(Layer::User, where), std::nullopt);
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{"nurel-config: read failed", "nurel-config: read failed"}));
  recorder.clear();
  // The object is 17 bytes, so 17 + (16 777 216 − 17) makes exactly 16 MiB, the largest size that
  // is still read.
  dir.write("config.json", R"({"lang": "en-US"})" + std::string((16u << 20) - 17, ' '));
  EXPECT_EQ(NurelConfig::load(where).lang, "en-US");
  EXPECT_TRUE(warnings().empty());
}

// efectiva_hasta(layer) gives the merged JSON of the layers below the one named. System and User
// give the defaults tree. Context adds user and credentials but keeps the default accent
// "gradient". nullopt takes every layer.
TEST_F(Loading, EffectiveTreeUpToALayer) {
  dir.write("config.json", R"({"lang": "en-US"})");
  dir.write("credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
  dir.write("context.json", R"({"accent": "kesvra"})");
  const json::Value defaults = to_json(NurelConfig{});
  EXPECT_EQ(efectiva_hasta(Layer::System, where), defaults);
  EXPECT_EQ(efectiva_hasta(Layer::User, where), defaults);
  const json::Value below_context = efectiva_hasta(Layer::Context, where);
  EXPECT_EQ(*below_context.find("lang")->as_string(), "en-US");
  EXPECT_EQ(*below_context.find("ai")->find("llm")->find("api_key")->as_string(), "k");
  EXPECT_EQ(*below_context.find("accent")->as_string(), "gradient");
  EXPECT_EQ(*efectiva_hasta(std::nullopt, where).find("accent")->as_string(), "kesvra");
}

// Overlay objects merge recursively; null, arrays and any non-object overlay replace the base
// value. An object overlay replaces a non-object base, and an empty object overlay changes
// nothing.
TEST_F(Loading, MergeJson) {
  const struct {
    const char* base;
    const char* overlay;
    const char* merged;
  } cases[] = {
      {R"({"a": 1, "b": {"c": 1, "d": 2}})", R"({"b": {"d": 3, "e": 4}, "f": 5})",
       R"({"a": 1, "b": {"c": 1, "d": 3, "e": 4}, "f": 5})"},
      {R"({"a": {"b": 1}})", R"({"a": null})", R"({"a": null})"},
      {R"({"a": [1, 2]})", R"({"a": [3]})", R"({"a": [3]})"},
      {R"({"a": 1})", R"([1])", R"([1])"},
      {R"("x")", R"({"a": 1})", R"({"a": 1})"},
      {R"({"a": 1})", R"({})", R"({"a": 1})"},
      // A base whose keys are not sorted still has each key once.
      {R"({"b": 1, "a": 2})", R"({"a": 3})", R"({"b": 1, "a": 3})"},
  };
  for (const auto& c : cases) {
    json::Value base = *json::parse(c.base);
    merge_json(base, *json::parse(c.overlay));
    // Both sides are re-serialized compactly, so spacing in the table does not matter.
    EXPECT_EQ(json::to_compact(base), json::to_compact(*json::parse(c.merged)))
        << c.base << " + " << c.overlay;
  }
}

// load_layer reads one file and merges nothing; it returns nullopt for a missing file.
TEST_F(Loading, SingleLayerAndHomeReaders) {
  dir.write("config.json", R"({"lang": "en-US"})");
  auto layer = NurelConfig::load_layer(Layer::User, where);
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->lang, "en-US");
  EXPECT_EQ(layer->wallpaper_kind, ""); // read alone: absent values, nothing merged
  EXPECT_EQ(NurelConfig::load_layer(Layer::Context, where), std::nullopt);

  // Unlike a full load, where a repeated key keeps the later value, the single-layer reader
  // refuses the file and logs parse failed.
  dir.write("context.json", R"({"lang": "a", "lang": "b"})");
  EXPECT_EQ(NurelConfig::load_layer(Layer::Context, where), std::nullopt);
  EXPECT_EQ(warnings(), std::vector<std::string>{"nurel-config: parse failed"});

  recorder.clear();
  // de_casa takes a home folder and reads home/.config/nurel/config.json. A bad value or a home
  // with no file gives the defaults, and neither logs a warning.
  TempDir::write_file(dir / "home/.config/nurel/config.json", R"({"accent": "drimel"})");
  EXPECT_EQ(NurelConfig::de_casa(dir / "home").accent, "drimel");
  TempDir::write_file(dir / "home/.config/nurel/config.json", R"({"accent": 1})");
  EXPECT_EQ(NurelConfig::de_casa(dir / "home"), NurelConfig{});
  EXPECT_EQ(NurelConfig::de_casa(dir / "nobody"), NurelConfig{});
  EXPECT_TRUE(warnings().empty());
}

} // namespace
} // namespace nurel_config
