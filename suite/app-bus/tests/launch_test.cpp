/*
 * Tests how entries and URLs turn into started programs. expand_target and resolve_open_command
 * build argument lists without starting anything; spawn, open, open_url and start then run them.
 * FakePrograms stands in for each program and records the arguments and the XDG_DATA_DIRS value it
 * saw, and tests read these back after wait(). spawn and open return either a start error or an
 * optional child, which is empty for entries that start nothing. The last tests cover
 * default_browser, es_navegador and installed_browsers.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>

#include "app_bus/discovery.h"
#include "app_bus/launch.h"
#include "fixture.h"

namespace app_bus {
namespace {

namespace fs = std::filesystem;
using testing::FakePrograms;
using testing::ScopedEnv;
using Args = std::vector<std::string>;

// A token that is exactly %f or %u, or an option ending in one as in --file=%u, takes the target.
// With no such token the target is appended, even when it is empty, and %F and %U stay as written.
TEST(ExpandTarget, PlacesOrAppendsTheTarget) {
  const struct {
    Args args;
    std::string target;
    Args expected;
  } cases[] = {
      {{"--open", "%f"}, "/tmp/a b", {"--open", "/tmp/a b"}},
      {{"-x"}, "/p", {"-x", "/p"}},
      {{}, "/p", {"/p"}},
      {{}, "", {""}},
      {{"%F"}, "/p", {"%F", "/p"}},
      {{"--file=%u", "%U"}, "/p", {"--file=/p", "%U"}},
      // The target is placed once; codes inside it stay as they are.
      {{"%f"}, "/x/%u/%f", {"/x/%u/%f"}},
      // "%%" is a literal percent sign, never the start of a placeholder.
      {{"%%f"}, "t", {"%f", "t"}},
      {{"100%%files", "--a=%%u"}, "t", {"100%files", "--a=%u", "t"}},
      {{"--x=50%%", "%u"}, "t", {"--x=50%%", "t"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(expand_target(c.args, c.target), c.expected) << c.target;
}

// Each token holds a code inside longer text; "%%%u" is read as "%%" followed by %u. The whole
// call fails with MisplacedCode naming that token, so the target's shell text never reaches the -c
// script.
TEST(ExpandTarget, RefusesACodeInsideAnyOtherToken) {
  for (const std::string arg :
       {"argdump${IFS}%u", "%f:%u", "x=%u", "--a=%ux", "--a=%u%f", "--a%u", "%%%u"}) {
    EXPECT_EQ(expand_target({"-c", arg}, "x;argdump${IFS}INJECTED"),
              std::unexpected(MisplacedCode{arg}))
        << arg;
  }
}

// BROWSER is split at colons into pieces, with empty pieces skipped, and each piece is split at
// spaces. %s takes the URL in place, or else the URL is appended, and xdg-open and then gio open
// always follow. An absent or empty value leaves only those two.
TEST(ResolveOpenCommand, BrowserPiecesThenTheFixedOpeners) {
  using Candidates = std::vector<Args>;
  const std::string url = "https://example.org/?q=%s";
  EXPECT_EQ(resolve_open_command("u", std::nullopt),
            (Candidates{{"xdg-open", "u"}, {"gio", "open", "u"}}));
  EXPECT_EQ(resolve_open_command("u", ""), (Candidates{{"xdg-open", "u"}, {"gio", "open", "u"}}));
  EXPECT_EQ(resolve_open_command("u", " firefox -new :  : chromium --app=%s x"),
            (Candidates{{"firefox", "-new", "u"},
                        {"chromium", "--app=u", "x"},
                        {"xdg-open", "u"},
                        {"gio", "open", "u"}}));
  // A URL holding "%s" is placed once, not expanded again.
  EXPECT_EQ(resolve_open_command(url, "b %s").at(0), (Args{"b", url}));
  EXPECT_EQ(resolve_open_command("u", "b 100%%s").at(0), (Args{"b", "100%s", "u"}));
  EXPECT_EQ(resolve_open_command("u", "b --x=50%%"),
            (Candidates{{"b", "--x=50%%", "u"}, {"xdg-open", "u"}, {"gio", "open", "u"}}));
}

// Refused pieces are dropped from the list, and each is named in quotes on its own stderr line, so
// the count of newlines must equal the count of refused pieces.
TEST(ResolveOpenCommand, SkipsARefusedPieceAndNamesItOnce) {
  using Candidates = std::vector<Args>;
  const std::string url = "https://t.example/?token=SECRET";
  const Args xdg{"xdg-open", url};
  const Args gio{"gio", "open", url};
  const struct {
    std::string browser;
    Candidates expected;
    std::vector<std::string> refused;
  } cases[] = {
      {"sh -c 'x %s'", {xdg, gio}, {"sh -c 'x %s'"}},
      {"first : sh -c x%s : second --app=%s",
       {{"first", url}, {"second", "--app=" + url}, xdg, gio},
       {"sh -c x%s"}},
      {" a%sb :ok: --b=%s%s ", {{"ok", url}, xdg, gio}, {"a%sb", "--b=%s%s"}},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStderr();
    const auto candidates = resolve_open_command(url, c.browser);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(candidates, c.expected) << c.browser;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), std::ssize(c.refused)) << said;
    for (const std::string& piece : c.refused)
      EXPECT_NE(said.find('"' + piece + '"'), std::string::npos) << said;
    // The URL may carry a token; it is never printed.
    EXPECT_EQ(said.find("SECRET"), std::string::npos) << said;
  }
}

// Each test gets its own fake-program folder at the front of PATH, and PATH is restored when the
// fixture ends.
class Launching : public ::testing::Test {
protected:
  FakePrograms fakes;
};

// spawn passes args as written, leaving %f in place. With XDG_DATA_DIRS unset, the child sees the
// two standard defaults.
TEST_F(Launching, SpawnRunsExecWithItsArgumentsAndADataPath) {
  fakes.add("visor");
  ScopedEnv no_dirs("XDG_DATA_DIRS", std::nullopt);
  const AppEntry entry{.id = "v", .label = "V", .launch = Exec{"visor", {"--a b", "%f"}}};
  auto started = spawn(entry);
  ASSERT_TRUE(started.has_value()) << started.error().message;
  ASSERT_TRUE(started->has_value());
  EXPECT_EQ((*started)->wait().value(), 0);
  EXPECT_EQ(fakes.args("visor"), (Args{"--a b", "%f"}));
  EXPECT_EQ(fakes.seen_xdg_data_dirs("visor"), "/usr/local/share:/usr/share");
}

// A set XDG_DATA_DIRS reaches the child unchanged.
TEST_F(Launching, InheritedDataPathIsLeftAlone) {
  fakes.add("visor");
  ScopedEnv dirs("XDG_DATA_DIRS", "/opt/a:/opt/b");
  auto started = spawn(AppEntry{.launch = Exec{"visor", {}}});
  ASSERT_TRUE(started.has_value());
  (void)(*started)->wait();
  EXPECT_EQ(fakes.seen_xdg_data_dirs("visor"), "/opt/a:/opt/b");
}

// ProcessLauncher reports the same failure as its strerror text.
TEST_F(Launching, MissingProgramIsAStartError) {
  auto started = spawn(AppEntry{.launch = Exec{"no-such-program-here", {}}});
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().os_error, ENOENT);
  EXPECT_FALSE(started.error().message.empty());
  ProcessLauncher launcher;
  auto launched = launcher.launch(AppEntry{.launch = Exec{"no-such-program-here", {}}});
  ASSERT_FALSE(launched.has_value());
  EXPECT_EQ(launched.error(), std::optional<std::string>(std::strerror(ENOENT)));
}

// The module runner gets the hash, grant and label as options. The child is expected to see this
// process's XDG_DATA_DIRS, or none, with no defaults added.
TEST_F(Launching, WasmGoesThroughTheModuleRunner) {
  fakes.add("tavok-wasm-open");
  auto started = spawn(AppEntry{.label = "Mód", .launch = Wasm{"h1", "net"}});
  ASSERT_TRUE(started.has_value());
  (void)(*started)->wait();
  EXPECT_EQ(fakes.args("tavok-wasm-open"),
            (Args{"--hash", "h1", "--grant", "net", "--name", "Mód"}));
  EXPECT_EQ(fakes.seen_xdg_data_dirs("tavok-wasm-open"),
            std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : "<unset>");
}

// An absent grant and an empty label each drop their option pair.
TEST_F(Launching, WasmWithoutLabelPassesNoName) {
  fakes.add("tavok-wasm-open");
  auto started = spawn(AppEntry{.label = "", .launch = Wasm{"h2", std::nullopt}});
  ASSERT_TRUE(started.has_value());
  (void)(*started)->wait();
  EXPECT_EQ(fakes.args("tavok-wasm-open"), (Args{"--hash", "h2"}));
}

// Action entries, and Wasm entries given a target, succeed with no child. ProcessLauncher turns
// that into an error holding no message, and the program named by the action never runs.
TEST_F(Launching, ActionsStartNothing) {
  fakes.add("act");
  const AppEntry action{.launch = Action{"act"}};
  auto spawned = spawn(action);
  ASSERT_TRUE(spawned.has_value());
  EXPECT_FALSE(spawned->has_value());
  auto opened = open(action, "/p");
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->has_value());
  auto opened_wasm = open(AppEntry{.launch = Wasm{"h", std::nullopt}}, "/p");
  ASSERT_TRUE(opened_wasm.has_value());
  EXPECT_FALSE(opened_wasm->has_value());
  ProcessLauncher launcher;
  auto launched = launcher.launch(action);
  ASSERT_FALSE(launched.has_value());
  EXPECT_FALSE(launched.error().has_value());
  EXPECT_FALSE(fakes.ran("act"));
}

// The target is passed as one argument whatever spaces or shell characters it holds, and a target
// starting with '-' gets a "./" prefix. forget clears the record, so the next args() waits for the
// next run.
TEST_F(Launching, OpenPassesTheTargetAsOneWordAndNeverAsAnOption) {
  fakes.add("visor");
  const AppEntry entry{.launch = Exec{"visor", {"--abrir"}}};
  const struct {
    std::string target;
    Args expected;
  } cases[] = {
      {"/home/u/a b;c $(x).png", {"--abrir", "/home/u/a b;c $(x).png"}},
      {"-rf", {"--abrir", "./-rf"}},
      {"--help", {"--abrir", "./--help"}},
  };
  for (const auto& c : cases) {
    auto opened = open(entry, c.target);
    ASSERT_TRUE(opened.has_value());
    (void)(*opened)->wait();
    EXPECT_EQ(fakes.args("visor"), c.expected);
    fakes.forget("visor");
  }
}

// open fails before starting anything, with no OS error and a message quoting the entry id.
TEST_F(Launching, ATargetOrUrlNeverChangesWhatRuns) {
  fakes.add("argdump");
  const AppEntry entry{.id = "dump.desktop", .launch = Exec{"sh", {"-c", "argdump${IFS}%u"}}};
  auto opened = open(entry, "x;argdump${IFS}INJECTED");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().os_error, 0);
  EXPECT_NE(opened.error().message.find("\"dump.desktop\""), std::string::npos)
      << opened.error().message;

  // The BROWSER piece is skipped; the URL goes, as one word, to the next candidate.
  fakes.add("xdg-open");
  const std::string url = "https://x.example/;argdump${IFS}INJECTED";
  ::testing::internal::CaptureStderr();
  auto browsed = open_url(url, "sh -c argdump${IFS}%s");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("BROWSER"), std::string::npos);
  ASSERT_TRUE(browsed.has_value()) << browsed.error().message;
  (void)browsed->wait();
  EXPECT_EQ(fakes.args("xdg-open"), (Args{url}));
  EXPECT_FALSE(fakes.ran("argdump"));
}

// spawn and open agree here: only an escaped code such as %%f turns into its literal text. Other
// %% sequences, a lone % and a trailing 50%% pass unchanged.
TEST_F(Launching, SpawnAndOpenPassPercentSignsAlike) {
  fakes.add("prog");
  const struct {
    Args args;
    Args passed; // by spawn as they are, by open with the target after them
  } cases[] = {
      {{"--x=50%%"}, {"--x=50%%"}},
      {{"%%", "a%%b", "%%%%", "100%"}, {"%%", "a%%b", "%%%%", "100%"}},
      // An escaped placeholder is its literal text either way.
      {{"%%f", "--a=%%u", "100%%files"}, {"%f", "--a=%u", "100%files"}},
  };
  for (const auto& c : cases) {
    const AppEntry entry{.launch = Exec{"prog", c.args}};
    auto spawned = spawn(entry);
    ASSERT_TRUE(spawned.has_value() && spawned->has_value());
    (void)(*spawned)->wait();
    EXPECT_EQ(fakes.args("prog"), c.passed);
    fakes.forget("prog");
    auto opened = open(entry, "/t");
    ASSERT_TRUE(opened.has_value() && opened->has_value());
    (void)(*opened)->wait();
    Args with_target = c.passed;
    with_target.push_back("/t");
    EXPECT_EQ(fakes.args("prog"), with_target);
    fakes.forget("prog");
  }
  // Both read "%%%u" as a "%%" and a placeholder: spawn passes it as written, open refuses
  // the placeholder inside a longer argument.
  const AppEntry paired{.launch = Exec{"prog", {"%%%u"}}};
  auto spawned = spawn(paired);
  ASSERT_TRUE(spawned.has_value() && spawned->has_value());
  (void)(*spawned)->wait();
  EXPECT_EQ(fakes.args("prog"), (Args{"%%%u"}));
  auto opened = open(paired, "/t");
  ASSERT_FALSE(opened.has_value());
  EXPECT_NE(opened.error().message.find("\"%%%u\""), std::string::npos);
}

// parse_desktop_entry splits the Exec line into program and arguments. spawn leaves --a=%u as
// written while open places the target there, and both reduce 100%%files the same way.
TEST_F(Launching, AnEscapedPercentStaysLiteralWithAndWithoutATarget) {
  fakes.add("prog");
  const auto entry = parse_desktop_entry(
      "p.desktop", "[Desktop Entry]\nType=Application\nName=P\nExec=prog 100%%files --a=%u\n");
  ASSERT_TRUE(entry.has_value());
  auto spawned = spawn(*entry);
  ASSERT_TRUE(spawned.has_value() && spawned->has_value());
  (void)(*spawned)->wait();
  EXPECT_EQ(fakes.args("prog"), (Args{"100%files", "--a=%u"}));
  fakes.forget("prog");
  auto opened = open(*entry, "/t");
  ASSERT_TRUE(opened.has_value() && opened->has_value());
  (void)(*opened)->wait();
  EXPECT_EQ(fakes.args("prog"), (Args{"100%files", "--a=/t"}));
}

// The fake sleeps before recording, so args() returns near the end of its run. After release() the
// test no longer holds the child, yet /proc/<pid> must vanish within five seconds, which happens
// only once the exited child is reaped.
TEST_F(Launching, LaunchedChildrenAreReapedInTheBackground) {
  fakes.add("bg", "sleep 0.2\n");
  auto started = start(Command{.program = "bg"});
  ASSERT_TRUE(started.has_value());
  const pid_t pid = started->id();
  started->release();
  ASSERT_TRUE(fakes.args("bg").has_value());
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  for (int i = 0; i < 500 && fs::exists(proc); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(fs::exists(proc)) << "child left as a zombie";
}

// launch returns without waiting for the child; args() does the waiting.
TEST_F(Launching, ProcessLauncherReleasesTheChild) {
  fakes.add("app");
  ProcessLauncher launcher;
  EXPECT_TRUE(launcher.launch(AppEntry{.launch = Exec{"app", {"x"}}}).has_value());
  EXPECT_EQ(fakes.args("app"), (Args{"x"}));
}

// With PATH holding only fakes, missing-browser cannot start and xdg-open does not exist yet, so
// gio is reached. Once xdg-open exists it comes first, and a browser piece without %s gets the URL
// appended.
TEST_F(Launching, OpenUrlTriesBrowserThenXdgOpenThenGio) {
  fakes.isolate();
  fakes.add("gio");
  auto opened = open_url("https://a.example/", "missing-browser %s");
  ASSERT_TRUE(opened.has_value());
  (void)opened->wait();
  EXPECT_EQ(fakes.args("gio"), (Args{"open", "https://a.example/"}));
  fakes.add("xdg-open");
  opened = open_url("https://b.example/", std::nullopt);
  ASSERT_TRUE(opened.has_value());
  (void)opened->wait();
  EXPECT_EQ(fakes.args("xdg-open"), (Args{"https://b.example/"}));
  fakes.add("mybrowser");
  opened = open_url("https://c.example/", "mybrowser --new-tab");
  ASSERT_TRUE(opened.has_value());
  (void)opened->wait();
  EXPECT_EQ(fakes.args("mybrowser"), (Args{"--new-tab", "https://c.example/"}));
}

// Each case builds its own FakePrograms, so exactly one program can start and the candidate order
// decides which.
TEST(OpenUrl, TriesTheOtherCandidatesPastARefusedPiece) {
  const std::string url = "https://f.example/";
  const struct {
    std::string browser;
    std::string present; // the one program that can be started
    Args received;
  } cases[] = {
      {"sh -c 'x %s'", "xdg-open", {url}},
      {"sh -c 'x %s'", "gio", {"open", url}},
      {"missing : sh -c x%s : mine --tab", "mine", {"--tab", url}},
  };
  for (const auto& c : cases) {
    FakePrograms fakes;
    fakes.isolate();
    fakes.add(c.present);
    ::testing::internal::CaptureStderr();
    auto opened = open_url(url, c.browser);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened.has_value()) << c.browser << ": " << opened.error().message;
    (void)opened->wait();
    EXPECT_EQ(fakes.args(c.present), c.received) << c.browser;
    EXPECT_NE(said.find("BROWSER"), std::string::npos) << said;
  }
}

// The one-argument open_url reads BROWSER from the environment.
TEST_F(Launching, OpenUrlReadsBrowserFromTheEnvironment) {
  fakes.isolate();
  fakes.add("envbrowser");
  ScopedEnv browser("BROWSER", "envbrowser");
  auto opened = open_url("https://d.example/");
  ASSERT_TRUE(opened.has_value());
  (void)opened->wait();
  EXPECT_EQ(fakes.args("envbrowser"), (Args{"https://d.example/"}));
}

// Every candidate fails with ENOENT, and the error returned is the last one.
TEST_F(Launching, OpenUrlWithNothingToStartReportsTheLastError) {
  fakes.isolate();
  ScopedEnv browser("BROWSER", std::nullopt);
  auto opened = open_url("https://e.example/");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().os_error, ENOENT);
}

// A URL starting with '-' is refused with no OS error before any candidate runs.
TEST_F(Launching, OpenUrlRefusesAUrlThatLooksLikeAnOption) {
  fakes.isolate();
  fakes.add("xdg-open");
  auto opened = open_url("--version", std::nullopt);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().os_error, 0);
  EXPECT_FALSE(opened.error().message.empty());
  EXPECT_FALSE(fakes.ran("xdg-open"));
}

// No xdg-mime at all, or output of only whitespace, gives none. Otherwise the output is trimmed at
// both ends with its inner newline kept, stderr is ignored, and the exit status does not matter.
TEST_F(Launching, DefaultBrowserIsTheTrimmedOutputWhateverTheStatus) {
  fakes.isolate();
  EXPECT_EQ(default_browser(), std::nullopt); // no xdg-mime at all
  fakes.add_printer("xdg-mime", "  \n\t ", 0);
  EXPECT_EQ(default_browser(), std::nullopt);
  fakes.add_printer("xdg-mime", " firefox.desktop\nsecond line \n", 3);
  EXPECT_EQ(default_browser(), "firefox.desktop\nsecond line");
}

// The cases count text/, x-scheme-handler/http and x-scheme-handler/ as browser handles, but not
// text/plain or image/.
TEST(IsBrowser, WebTypesOrTheirPrefixes) {
  EXPECT_FALSE(es_navegador(AppEntry{}));
  EXPECT_TRUE(es_navegador(AppEntry{.handles = {"text/"}}));
  EXPECT_TRUE(es_navegador(AppEntry{.handles = {"x-scheme-handler/http"}}));
  EXPECT_TRUE(es_navegador(AppEntry{.handles = {"x-scheme-handler/"}}));
  EXPECT_FALSE(es_navegador(AppEntry{.handles = {"text/plain", "image/"}}));
}

// XDG_DATA_DIRS points at a missing folder rather than being empty, because an empty value means
// the /usr defaults. Only web.desktop, which handles text/html, qualifies.
TEST(InstalledBrowsers, ComeFromDiscovery) {
  testing::TempDir data;
  testing::write_file(data.path() / "applications/web.desktop",
                      "[Desktop Entry]\nType=Application\nName=Web\nExec=web %u\n"
                      "MimeType=text/html;x-scheme-handler/https;\n");
  testing::write_file(
      data.path() / "applications/edit.desktop",
      "[Desktop Entry]\nType=Application\nName=Edit\nExec=edit\nMimeType=text/plain;\n");
  ScopedEnv home("XDG_DATA_HOME", data.path().string());
  ScopedEnv dirs("XDG_DATA_DIRS", (data.path() / "none").string());
  const auto browsers = installed_browsers();
  ASSERT_EQ(browsers.size(), 1u);
  EXPECT_EQ(browsers[0].id, "web.desktop");
}

} // namespace
} // namespace app_bus
