/*
 * Tests for desktop entry parsing, category choice, MIME matching and the XDG_DATA_DIRS default.
 * desktop() adds the group header and Type line; exec_of wraps one Exec value in a minimal entry
 * and gives back its Exec, or nullopt when the entry is rejected.
 */
#include <gtest/gtest.h>

#include "app_bus/discovery.h"

namespace app_bus {
namespace {

std::string desktop(const std::string& body) {
  return "[Desktop Entry]\nType=Application\n" + body;
}

std::optional<Exec> exec_of(const std::string& exec_line) {
  const auto entry = parse_desktop_entry("x.desktop", desktop("Name=X\nExec=" + exec_line + "\n"));
  if (!entry)
    return std::nullopt;
  // std::get throws if the parsed launch is not an Exec.
  return std::get<Exec>(entry->launch);
}

TEST(ParseDesktopEntry, FillsTheEntry) {
  // This input shows that a line before the group, CRLF endings and spaces around the key and the
  // value are all handled. Name[es] does not replace Name, and the last Icon wins. Empty MimeType
  // pieces are dropped, but the trailing space of "image/png " is kept. The id is the file name
  // passed in.
  const auto entry = parse_desktop_entry(
      "org.example.App.desktop",
      "# comment\r\n[Desktop Entry]\r\n  Type = Application \r\nName=Ejemplo\nName[es]=Otro\n"
      "Icon=first\nIcon=/usr/share/icons/x.png\nMimeType=text/plain;;image/png ;\n"
      "Categories=Utility;Development;\nExec=ejemplo --x %U\n");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->id, "org.example.App.desktop");
  EXPECT_EQ(entry->label, "Ejemplo");
  EXPECT_EQ(entry->icon, "/usr/share/icons/x.png");
  EXPECT_EQ(entry->category, "Desarrollo");
  EXPECT_EQ(entry->handles, (std::vector<std::string>{"text/plain", "image/png "}));
  EXPECT_EQ(entry->launch, Launch(Exec{"ejemplo", {"--x"}}));
}

TEST(ParseDesktopEntry, CleansFieldCodesFromExec) {
  // %% becomes % unless that would leave a %u-like code, standalone field codes are dropped, and a
  // code inside a word is kept. Splitting is on any Unicode white space with no quote or backslash
  // handling. An Exec that is empty or has nothing but field codes rejects the entry.
  const struct {
    const char* exec;
    std::optional<Exec> expected;
  } cases[] = {
      {"prog %U", Exec{"prog", {}}},
      {"prog --open=%u", Exec{"prog", {"--open=%u"}}},
      {"prog %%", Exec{"prog", {"%"}}},
      {"prog 100%%x %f %i %c %k %é", Exec{"prog", {"100%x"}}},
      // Kept escaped where unescaping would leave a placeholder for the launcher.
      {"prog 100%%files --a=%%u", Exec{"prog", {"100%%files", "--a=%%u"}}},
      {"prog\t \u3000a\\ b \"c d\"", Exec{"prog", {"a\\", "b", "\"c", "d\""}}},
      {"%U", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(exec_of(c.exec), c.expected) << c.exec;
}

TEST(ParseDesktopEntry, RejectsWhatIsNotAVisibleApplication) {
  // In order: Type is case-sensitive, Type, Name and Exec are each required, Name must be
  // non-empty, Hidden=true hides the entry, the last NoDisplay wins, and keys outside a group do
  // not count.
  const char* const rejected[] = {
      "[Desktop Entry]\nType=application\nName=X\nExec=x\n",
      "[Desktop Entry]\nName=X\nExec=x\n",
      "[Desktop Entry]\nType=Application\nExec=x\n",
      "[Desktop Entry]\nType=Application\nName=X\n",
      "[Desktop Entry]\nType=Application\nName=\nExec=x\n",
      "[Desktop Entry]\nType=Application\nName=X\nExec=x\nHidden=true\n",
      "[Desktop Entry]\nType=Application\nName=X\nExec=x\nNoDisplay=false\nNoDisplay=true\n",
      "Type=Application\nName=X\nExec=x\n", // outside any group
  };
  for (const char* text : rejected)
    EXPECT_FALSE(parse_desktop_entry("a.desktop", text)) << text;
  // NoDisplay=True is not read as true, and the later Hidden=no overrides Hidden=true.
  EXPECT_TRUE(parse_desktop_entry(
      "a.desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=x\nNoDisplay=True\n"));
  EXPECT_TRUE(parse_desktop_entry(
      "a.desktop", "[Desktop Entry]\nType=Application\nName=X\nExec=x\nHidden=true\nHidden=no\n"));
}

TEST(ParseDesktopEntry, FirstNameLastExecAndOtherGroupsIgnored) {
  const auto entry = parse_desktop_entry(
      "a.desktop",
      "[Desktop Entry]\nType=Application\nName=Primero\nName=Segundo\nExec=uno\nExec=dos\n"
      "[Desktop Action new-window]\nName=Ventana\nExec=tres\n");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->label, "Primero");
  EXPECT_EQ(std::get<Exec>(entry->launch).exec, "dos");
  // Keys in another group are ignored, and a reopened [Desktop Entry] group continues the first.
  // An empty Categories gives "Otros", and no Icon key leaves icon empty.
  const auto reopened = parse_desktop_entry(
      "a.desktop", "[Desktop Entry]\nType=Application\nName=N\n[Other]\nExec=no\n"
                   "[Desktop Entry]\nExec=si\nCategories=\n");
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(std::get<Exec>(reopened->launch).exec, "si");
  EXPECT_EQ(reopened->category, "Otros");
  EXPECT_FALSE(reopened->icon.has_value());
}

// The category table's order decides, not the order of the list: Development beats an earlier
// Utility. A leading space defeats a match, ASCII case does not, and unknown or empty lists give
// "Otros".
TEST(PrimaryCategory, TableOrderDecidesAndOnlyAsciiCaseIsIgnored) {
  const struct {
    const char* categories;
    const char* expected;
  } cases[] = {
      {"Utility;Development;", "Desarrollo"},
      {"game", "Juegos"},
      {"Game; Utility", "Juegos"},
      {" Utility", "Otros"},
      {"Foo;Bar", "Otros"},
      {"", "Otros"},
      {";;Video;;", "Multimedia"},
      {"System;AudioVideo", "Multimedia"},
      {"EDUCATION", "Educación"},
      {"Settings", "Configuración"},
      {"Graphics", "Gráficos"},
      {"Network;Office;Science", "Internet"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(categoria_primaria(c.categories), c.expected) << c.categories;
}

TEST(HandlesMime, ExactOrSlashEndedPrefix) {
  // "image/" matches as a prefix because it ends in a slash, "image" only matches exactly, and ""
  // matches only the empty type. Matching is case-sensitive, and an entry with no handles matches
  // nothing.
  const AppEntry entry{.handles = {"image/", "image", "text/plain", ""}, .launch = Exec{}};
  EXPECT_TRUE(handles_mime(entry, "image/png"));
  EXPECT_TRUE(handles_mime(entry, "image/"));
  EXPECT_TRUE(handles_mime(entry, "image"));
  EXPECT_TRUE(handles_mime(entry, "text/plain"));
  EXPECT_TRUE(handles_mime(entry, ""));
  EXPECT_FALSE(handles_mime(entry, "text/plainer"));
  EXPECT_FALSE(handles_mime(entry, "Image/png"));
  const AppEntry only_image{.handles = {"image"}, .launch = Exec{}};
  EXPECT_FALSE(handles_mime(only_image, "image/png"));
  EXPECT_FALSE(handles_mime(AppEntry{}, "text/plain"));
}

TEST(EnsureXdgDataDirs, SetsTheDefaultOnlyWhenNothingUsableIsInherited) {
  const struct {
    std::optional<std::string> inherited;
    bool set;
  } cases[] = {{std::nullopt, true}, {"", true}, {" \t", true}, {"/opt/share", false}};
  for (const auto& c : cases) {
    Command command{.program = "x"};
    asegurar_xdg_data_dirs(command, c.inherited);
    if (c.set) {
      ASSERT_EQ(command.environment.size(), 1u);
      EXPECT_EQ(command.environment[0].first, "XDG_DATA_DIRS");
      EXPECT_EQ(command.environment[0].second, "/usr/local/share:/usr/share");
    } else {
      EXPECT_TRUE(command.environment.empty());
    }
  }
}

} // namespace
} // namespace app_bus
