/*
 * Tests for NurelConfig::save_to. A layer file holds only the sparse difference from its base,
 * which is the defaults for the user layer and the user layer for the context layer. Secret keys
 * of the user layer move into credenciales.json, which is deleted when no secret differs. Files
 * come out owner-only, and a save replaces a file only whole through a temporary. Stale
 * temporaries are swept, and failed writes or renames leave the old file and no leftovers. The
 * Saving fixture gives each test a fresh temporary folder and a location under it that the fixture
 * itself does not create.
 */
#include "nurel_config/json_form.h"
#include "nurel_config/loading.h"
#include "nurel_config/saving.h"

#include "temp_dir.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace nurel_config {
namespace {

namespace json = platform::json;
using testing::TempDir;

// Parses a test literal; every literal here is valid JSON, so the parse result is dereferenced
// without a check.
json::Value tree(std::string_view text) {
  return *json::parse(text);
}
// Compact text lets whole trees be compared as strings, for example {"b":3}.
std::string compact(const json::Value& v) {
  return json::to_compact(v);
}

// Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky
// bits, so results compare directly with 0600 or 0700; a failed stat is reported with the path and
// yields 0 from the zeroed struct.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Sorted so the comparison with an expected list does not depend on directory iteration order.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Saving : public ::testing::Test {
protected:
  TempDir dir;
  ConfigLocation where = ConfigLocation::at(dir / "nurel");
  std::filesystem::path config() const { return dir / "nurel/config.json"; }
  std::filesystem::path credentials() const { return dir / "nurel/credenciales.json"; }
  std::filesystem::path context() const { return dir / "nurel/context.json"; }
};

// Equal values are left out, and nested objects are diffed key by key. Numbers differ by kind: 1
// against 1.0 is kept. An object that ends up empty is dropped, yet a new empty object missing
// from the base is kept. Arrays are compared whole, so [2,1] against [1,2] is written in full. A
// null is kept like any value, a key removed from current leaves no trace, and a non-object base
// makes the whole current tree the diff.
TEST(SparseDiff, Cases) {
  const struct {
    const char* base;
    const char* current;
    const char* diff;
  } cases[] = {
      {R"({"a": 1, "b": 2})", R"({"a": 1, "b": 3})", R"({"b":3})"},
      {R"({"a": 1})", R"({"a": 1.0})", R"({"a":1.0})"},
      {R"({"a": 1.5})", R"({"a": 1.5})", R"({})"},
      {R"({"a": -1})", R"({"a": -1})", R"({})"},
      {R"({"a": {"b": 1, "c": 2}})", R"({"a": {"b": 1, "c": 5}})", R"({"a":{"c":5}})"},
      {R"({"a": {"b": 1}})", R"({"a": {}})", R"({})"},
      {R"({})", R"({"n": {}})", R"({"n":{}})"},
      {R"({"a": [1, 2]})", R"({"a": [1, 2]})", R"({})"},
      {R"({"a": [1, 2]})", R"({"a": [2, 1]})", R"({"a":[2,1]})"},
      {R"({"a": [{"x": 1}]})", R"({"a": [{"x": 1}]})", R"({})"},
      {R"({"a": "x"})", R"({"a": null})", R"({"a":null})"},
      {R"({"a": 1, "gone": 2})", R"({"a": 1})", R"({})"},
      {R"("x")", R"({"a": 1})", R"({"a":1})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compact(diff_sparse(tree(c.base), tree(c.current))), c.diff)
        << c.base << " vs " << c.current;
  }
  // NaN compares unequal even to itself in json_equal, as in IEEE arithmetic.
  const json::Value nan(json::Number::from_f64(std::nan("")));
  EXPECT_FALSE(json_equal(nan, nan));
}

// Extraction matches api_key, passphrase, password, secret and token exactly and case-sensitively,
// so "Token" and " api_key" stay. It walks nested objects but not arrays. It prunes objects that
// end up empty, and also ones that were already empty, such as "empty".
TEST(Secrets, ExtractedFromObjectsAtAnyDepthButNotFromArrays) {
  const struct {
    const char* tree;
    const char* left;
    const char* secrets;
  } cases[] = {
      {R"({"ai": {"llm": {"api_key": "k", "model": "m"}}})", R"({"ai":{"llm":{"model":"m"}}})",
       R"({"ai":{"llm":{"api_key":"k"}}})"},
      {R"({"ai": {"llm": {"api_key": "k"}}})", R"({})", R"({"ai":{"llm":{"api_key":"k"}}})"},
      {R"({"Token": 5, "passphrase": 4, "password": 3, "secret": 2, "token": 1})", R"({"Token":5})",
       R"({"passphrase":4,"password":3,"secret":2,"token":1})"},
      {R"({"ias": [{"api_key": "k"}]})", R"({"ias":[{"api_key":"k"}]})", R"({})"},
      {R"({"empty": {}, "a": 1})", R"({"a":1})", R"({})"},
      {R"({" api_key": "k"})", R"({" api_key":"k"})", R"({})"},
  };
  for (const auto& c : cases) {
    json::Value t = tree(c.tree);
    const json::Value s = extraer_secretos(t);
    EXPECT_EQ(compact(t), c.left) << c.tree;
    EXPECT_EQ(compact(s), c.secrets) << c.tree;
  }
  // A non-object input gives an empty secrets object and is itself left unchanged.
  json::Value scalar("x");
  EXPECT_EQ(compact(extraer_secretos(scalar)), "{}");
  EXPECT_EQ(compact(scalar), "\"x\"");
}

// A save with no secret that differs deletes the credentials file: a key the user cleared
// stays nowhere in the folder. A folder in the file's place is not deleted and fails the save
// before the layer file is written.
TEST_F(Saving, WithoutSecretsTheCredentialsFileIsDeleted) {
  const std::string old_key = R"({"ai": {"llm": {"api_key": "old"}}})";
  const struct {
    const char* name;
    std::function<void()> plant;
    bool saves;
    std::vector<std::string> after; // the folder's names after the save
  } cases[] = {
      {"a file with an old key",
       [&] {
         TempDir::write_file(credentials(), old_key);
         ::chmod(credentials().c_str(), 0644);
       },
       true,
       {"config.json"}},
      {"no file", [] {}, true, {"config.json"}},
      {"a folder",
       [&] { TempDir::write_file(credentials() / "mine", old_key); },
       false,
       {"credenciales.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh, empty folder so one case's leftovers cannot reach the next.
    std::filesystem::remove_all(dir / "nurel");
    std::filesystem::create_directories(dir / "nurel");
    c.plant();
    // A default config has an empty diff and no secret, so the credentials file must go.
    const auto saved = NurelConfig{}.save_to(Layer::User, where);
    EXPECT_EQ(names_in(dir / "nurel"), c.after);
    // The folder case fails with Io before config.json exists, and the folder and its contents
    // survive.
    if (!c.saves) {
      ASSERT_FALSE(saved);
      EXPECT_EQ(saved.error().kind, ConfigError::Kind::Io);
      EXPECT_EQ(TempDir::read_file(credentials() / "mine"), old_key);
      continue;
    }
    ASSERT_TRUE(saved) << saved.error().to_string();
    // On success save_to returns the path of the layer file it wrote.
    EXPECT_EQ(*saved, config());
    EXPECT_EQ(TempDir::read_file(config()), "{}");
  }
}

TEST_F(Saving, PrincipalKeyMovesToTheCredentials) {
  NurelConfig c;
  c.ai.llm.api_key = "sk-123";
  ASSERT_TRUE(c.save_to(Layer::User, where));
  // The only differing value is the secret, so the user file holds "{}"; it has no trailing
  // newline, which is also checked below.
  EXPECT_EQ(TempDir::read_file(config()), "{}");
  // Credentials are pretty-printed with a two-space indent, like the layer file.
  EXPECT_EQ(TempDir::read_file(credentials()),
            "{\n  \"ai\": {\n    \"llm\": {\n      \"api_key\": \"sk-123\"\n    }\n  }\n}");
  EXPECT_EQ(mode_of(config()), 0600u);
  EXPECT_EQ(mode_of(credentials()), 0600u);
  // Loading merges the credentials back, so the round trip gives an equal config.
  EXPECT_EQ(NurelConfig::load(where), c);

  // Keys inside the named-model list stay with the list.
  c.ai.agregar_ia();
  // A key inside the named-model list is not extracted, because extraction does not descend into
  // arrays.
  c.ai.set_ia_campo("IA", "api_key", "sk-list");
  c.lang = "en-US";
  ASSERT_TRUE(c.save_to(Layer::User, where));
  const std::string user = TempDir::read_file(config());
  EXPECT_NE(user.find("sk-list"), std::string::npos);
  // The principal key stays only in the credentials and is never copied into the user file.
  EXPECT_EQ(user.find("sk-123"), std::string::npos);
  EXPECT_NE(user.back(), '\n');
  EXPECT_EQ(NurelConfig::load(where), c);

  // Back to an empty principal key: the credentials are deleted and the key is in no file.
  c.ai.llm.api_key.clear();
  ASSERT_TRUE(c.save_to(Layer::User, where));
  EXPECT_EQ(names_in(dir / "nurel"), std::vector<std::string>{"config.json"});
  EXPECT_EQ(TempDir::read_file(config()).find("sk-123"), std::string::npos);
  EXPECT_EQ(NurelConfig::load(where), c);
}

TEST_F(Saving, SavesAreRepeatableAndReloadable) {
  NurelConfig c;
  c.accent = "kesvra";
  c.palette["bg_app"] = "#101010";
  c.modules.erase(c.modules.begin());
  c.agent.root = true;
  // Surrounding spaces in a value are written verbatim and not trimmed.
  c.ai.voice.wake_word = " oye ";
  ASSERT_TRUE(c.save_to(Layer::User, where));
  const std::string first = TempDir::read_file(config());
  ASSERT_TRUE(c.save_to(Layer::User, where));
  EXPECT_EQ(TempDir::read_file(config()), first);
  // The expected text shows the JSON keys for these members, "agente", "voz" and "llamado", and
  // the key order: accent, agente, ai, palette.
  EXPECT_EQ(first, "{\n  \"accent\": \"kesvra\",\n  \"agente\": {\n    \"root\": true\n  },\n  "
                   "\"ai\": {\n    \"voz\": {\n"
                   "      \"llamado\": \" oye \"\n    }\n  },\n  \"palette\": {\n    \"bg_app\": "
                   "\"#101010\"\n  }\n}");

  // A sparse difference cannot remove a key: the dropped module comes back.
  NurelConfig loaded = NurelConfig::load(where);
  NurelConfig expected = c;
  // Everything except the dropped module survives the round trip; modules reload as the defaults.
  expected.modules = default_modules();
  EXPECT_EQ(loaded, expected);
}

TEST_F(Saving, ContextLayerKeepsItsSecretsAndDiffsAgainstTheUser) {
  NurelConfig user;
  user.palette["bg_app"] = "#000000";
  user.ai.llm.api_key = "user-key";
  ASSERT_TRUE(user.save_to(Layer::User, where));

  // The context is diffed against the user layer: clearing the palette leaves nothing to write,
  // and only the changed key remains.
  NurelConfig ctx = user;
  ctx.palette.clear();
  ctx.ai.llm.api_key = "context-key";
  auto saved = ctx.save_to(Layer::Context, where);
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, context());
  const std::string text = TempDir::read_file(context());
  // In the context layer the secret stays in context.json itself and does not go to the
  // credentials file.
  EXPECT_EQ(text,
            "{\n  \"ai\": {\n    \"llm\": {\n      \"api_key\": \"context-key\"\n    }\n  }\n}");
  EXPECT_EQ(mode_of(context()), 0600u);
  const NurelConfig loaded = NurelConfig::load(where);
  // A cleared palette cannot be expressed in a sparse diff, so the user layer's value shows
  // through after loading.
  EXPECT_EQ(loaded.palette.at("bg_app"), "#000000");
  EXPECT_EQ(loaded.ai.llm.api_key, "context-key");
  // The user's credentials file is left as it was by a context save.
  EXPECT_NE(TempDir::read_file(credentials()).find("user-key"), std::string::npos);
}

TEST_F(Saving, SystemLayerAndMissingFolderAreRefused) {
  // The system layer is refused with NoConfigDir before any folder is created.
  auto system = NurelConfig{}.save_to(Layer::System, where);
  ASSERT_FALSE(system);
  EXPECT_EQ(system.error().kind, ConfigError::Kind::NoConfigDir);
  EXPECT_FALSE(std::filesystem::exists(dir / "nurel"));
  // A default ConfigLocation has no folder and is refused the same way.
  auto nowhere = NurelConfig{}.save_to(Layer::User, ConfigLocation{});
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind, ConfigError::Kind::NoConfigDir);
}

TEST_F(Saving, FilesAndNewFoldersAreOwnerOnlyWhateverTheUmask) {
  NurelConfig c;
  c.ai.llm.api_key = "k";
  // With umask 0 and 0777 alike, both new folders come out 0700 and both files 0600. The folder
  // names are the umask in decimal, "0" and "511".
  for (const mode_t umask : {mode_t{0}, mode_t{0777}}) {
    const ConfigLocation nested = ConfigLocation::at(dir / std::to_string(umask) / "nurel");
    const mode_t previous = ::umask(umask);
    const auto saved = c.save_to(Layer::User, nested);
    ::umask(previous);
    ASSERT_TRUE(saved) << umask;
    EXPECT_EQ(mode_of(*nested.dir), 0700u) << umask;
    EXPECT_EQ(mode_of(nested.dir->parent_path()), 0700u) << umask;
    EXPECT_EQ(mode_of(*user_config_path(nested)), 0600u) << umask;
    EXPECT_EQ(mode_of(*credentials_path(nested)), 0600u) << umask;
  }
  // A folder that exists keeps its mode.
  std::filesystem::create_directories(dir / "nurel");
  ::chmod((dir / "nurel").c_str(), 0755);
  ASSERT_TRUE(c.save_to(Layer::User, where));
  EXPECT_EQ(mode_of(dir / "nurel"), 0755u);
}

// Only temporaries named config.json.tmp- or credenciales.json.tmp- plus ten characters are swept.
// A shorter suffix, another base name and the .anterior- form are all kept.
TEST_F(Saving, StaleTemporariesOfASaveKilledMidWriteAreRemoved) {
  const std::filesystem::path folder = dir / "nurel";
  for (const char* name :
       {"config.json.tmp-abcdefghij", "credenciales.json.tmp-0123456789", "config.json.tmp-short",
        "notes.tmp-abcdefghij", "credenciales.json.anterior-abcdefghij"}) {
    TempDir::write_file(folder / name, R"({"ai": {"llm": {"api_key": "old secret"}}})");
  }
  // One held by a writer still at work stays.
  TempDir::write_file(folder / "config.json.tmp-held000000", "{}");
  // A read-only descriptor is enough to take the flock, and save_to leaves a temporary locked like
  // this in place.
  const int held = ::open((folder / "config.json.tmp-held000000").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  NurelConfig c;
  c.ai.llm.api_key = "new secret";
  ASSERT_TRUE(c.save_to(Layer::User, where));
  ::close(held);
  EXPECT_EQ(
      names_in(folder),
      (std::vector<std::string>{"config.json", "config.json.tmp-held000000",
                                "config.json.tmp-short", "credenciales.json",
                                "credenciales.json.anterior-abcdefghij", "notes.tmp-abcdefghij"}));
}

TEST_F(Saving, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  NurelConfig old;
  old.lang = "qu-PE";
  ASSERT_TRUE(old.save_to(Layer::User, where));
  const std::string before = TempDir::read_file(config());

  // Writes beyond the file-size limit fail (EFBIG), even for root.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  rlimit small = saved_limit;
  // A 16-byte limit makes the 4096-character lang fail partway through the temporary.
  small.rlim_cur = 16;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  NurelConfig big;
  big.lang = std::string(4096, 'x');
  const auto failed = big.save_to(Layer::User, where);
  // The limit is restored before any ASSERT can return early and leave it lowered.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved_limit), 0);

  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ConfigError::Kind::Io);
  // The old file is untouched and the partial temporary has been removed.
  EXPECT_EQ(TempDir::read_file(config()), before);
  EXPECT_EQ(names_in(dir / "nurel"), std::vector<std::string>{"config.json"});
}

TEST_F(Saving, AFailedRenameLeavesNoTemporary) {
  // The temporary can be written, but renaming it onto a folder fails; it must then be removed.
  std::filesystem::create_directories(config()); // a folder where the file should go
  const auto failed = NurelConfig{}.save_to(Layer::User, where);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ConfigError::Kind::Io);
  EXPECT_EQ(names_in(dir / "nurel"), std::vector<std::string>{"config.json"});
}

TEST_F(Saving, ConcurrentSaversNeverPublishAHalfWrittenFile) {
  ASSERT_TRUE(NurelConfig{}.save_to(Layer::User, where));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  // The reader parses the live file nonstop; any unparsable read counts as a torn file.
  std::thread reader([&] {
    while (!done) {
      const std::string text = TempDir::read_file(config());
      if (!json::parse(text))
        ++torn;
    }
  });
  std::vector<std::thread> savers;
  for (int t = 0; t < 6; ++t) {
    // Six savers with 25 saves each. Even-numbered savers set a key, so the credentials file keeps
    // being written and deleted amid the others.
    savers.emplace_back([&, t] {
      NurelConfig c;
      c.lang = "lang-" + std::to_string(t);
      c.wallpaper_provider =
          std::string(20000 + t * 1000, 'a' + t); // large enough to need several writes
      if (t % 2 == 0)
        c.ai.llm.api_key = "key-" + std::to_string(t);
      for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(c.save_to(Layer::User, where));
    });
  }
  for (auto& s : savers)
    s.join();
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  const NurelConfig last = NurelConfig::load(where);
  // rfind with position 0 is a prefix check: the last file is one saver's whole output.
  EXPECT_EQ(last.lang.rfind("lang-", 0), 0u);
  // After every saver finishes, no temporary remains, only the two layer files.
  for (const auto& name : names_in(dir / "nurel")) {
    EXPECT_TRUE(name == "config.json" || name == "credenciales.json") << name;
  }
}

} // namespace
} // namespace nurel_config
