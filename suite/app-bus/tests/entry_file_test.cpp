/*
 * Checks parse_entry on the TOML form of an entry, and entry_to_toml writing it back. id, label
 * and a launch table are required with strict value types, one launch kind is chosen by a fixed
 * precedence, and unknown keys are ignored. Written text has a fixed key order and parses back to
 * an equal entry, and text that is not UTF-8 is refused on writing.
 */
#include <gtest/gtest.h>

#include "app_bus/entry.h"

namespace app_bus {
namespace {

// Sets every optional key, including non-ASCII text; the exact written form below is checked
// against it.
const char* const viewer_file = R"(id = "visor"
label = "Visor de imágenes"
icon = "◇"
category = "tolvin"
handles = ["image/", "application/pdf"]

[launch]
exec = "visor"
args = ["--abrir", "%f"]
)";

TEST(ParseEntry, ReadsTheImageViewerExample) {
  const auto entry = parse_entry(viewer_file);
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->id, "visor");
  EXPECT_EQ(entry->label, "Visor de imágenes");
  EXPECT_EQ(entry->icon, "◇");
  EXPECT_EQ(entry->category, "tolvin");
  EXPECT_EQ(entry->handles, (std::vector<std::string>{"image/", "application/pdf"}));
  EXPECT_EQ(entry->launch, Launch(Exec{"visor", {"--abrir", "%f"}}));
}

// Holds only the required top-level keys, followed by a [launch] section with the given lines; an
// empty string leaves that section empty.
std::string with_launch(const std::string& launch) {
  return "id = \"k\"\nlabel = \"L\"\n[launch]\n" + launch;
}

// exec wins over action and wasm, and action wins over wasm. args are kept only for exec, and
// grant only for wasm, where it may be absent. An empty exec string still counts, while grant
// alone, args alone or an empty table give no entry.
TEST(ParseEntry, KindRuleTakesExecThenActionThenWasm) {
  const struct {
    std::string launch;
    std::optional<Launch> expected;
  } cases[] = {
      {"exec = \"a\"\naction = \"b\"\n", Exec{"a", {}}},
      {"exec = \"a\"\nwasm = \"h\"\ngrant = \"g\"\n", Exec{"a", {}}},
      {"action = \"b\"\nwasm = \"h\"\nargs = [\"x\"]\n", Action{"b"}},
      {"wasm = \"h\"\ngrant = \"g\"\nargs = [\"x\"]\n", Wasm{"h", "g"}},
      {"wasm = \"h\"\n", Wasm{"h", std::nullopt}},
      {"exec = \"\"\n", Exec{"", {}}},
      {"grant = \"g\"\n", std::nullopt},
      {"args = [\"x\"]\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto entry = parse_entry(with_launch(c.launch));
    if (!c.expected) {
      EXPECT_FALSE(entry.has_value()) << c.launch;
    } else {
      ASSERT_TRUE(entry.has_value()) << c.launch;
      EXPECT_EQ(entry->launch, *c.expected) << c.launch;
    }
  }
}

// Keys of a kind that is not chosen are still type-checked, as grant = 1 shows. A repeated key and
// an unterminated string fail as TOML.
TEST(ParseEntry, StrictTypesAndRequiredKeys) {
  const char* const invalid[] = {
      "label = \"L\"\n[launch]\nexec = \"a\"\n",         // no id
      "id = \"k\"\n[launch]\nexec = \"a\"\n",            // no label
      "id = \"k\"\nlabel = \"L\"\n",                     // no launch
      "id = \"k\"\nlabel = 3\n[launch]\nexec = \"a\"\n", // label not a string
      "id = \"k\"\nlabel = \"L\"\nhandles = \"text/\"\n[launch]\nexec = \"a\"\n",
      "id = \"k\"\nlabel = \"L\"\nhandles = [\"a\", 1]\n[launch]\nexec = \"a\"\n",
      "id = \"k\"\nlabel = \"L\"\nlaunch = \"a\"\n",
      "id = \"k\"\nlabel = \"L\"\n[launch]\nexec = \"a\"\nargs = \"x\"\n",
      "id = \"k\"\nlabel = \"L\"\n[launch]\nexec = \"a\"\ngrant = 1\n",  // dropped kind, still
                                                                         // checked
      "id = \"k\"\nid = \"j\"\nlabel = \"L\"\n[launch]\nexec = \"a\"\n", // duplicate key
      "id = \"k\nlabel = \"L\"\n",                                       // not TOML
  };
  for (const char* text : invalid)
    EXPECT_FALSE(parse_entry(text).has_value()) << text;
}

// Unknown keys at the top, in [launch] and in other sections are ignored. Absent handles read as
// empty and absent icon and category as none, and an inline launch table equals the section form.
TEST(ParseEntry, IgnoresUnknownKeysAndAcceptsAnInlineLaunch) {
  const auto entry = parse_entry(
      "id = \"k\"\nlabel = \"L\"\nextra = 5\n[launch]\nexec = \"a\"\nweird = { x = 1 }\n"
      "[otra]\ny = 2\n");
  ASSERT_TRUE(entry.has_value());
  EXPECT_TRUE(entry->handles.empty());
  EXPECT_FALSE(entry->icon.has_value());
  EXPECT_FALSE(entry->category.has_value());
  const auto inline_form = parse_entry("id = \"k\"\nlabel = \"L\"\nlaunch = { exec = \"a\" }\n");
  ASSERT_TRUE(inline_form.has_value());
  EXPECT_EQ(*inline_form, *entry);
  // An empty icon is kept as present rather than read as none.
  const auto empty_icon =
      parse_entry("id = \"k\"\nlabel = \"L\"\nicon = \"\"\nlaunch = { exec = \"a\" }\n");
  EXPECT_EQ(empty_icon->icon, "");
}

// Top keys are written in the order id, label, icon, category, handles, then a blank line, the
// [launch] header, exec and args.
TEST(EntryToToml, WritesTheFileFormOrderAndReadsBack) {
  const auto entry = parse_entry(viewer_file);
  const auto written = entry_to_toml(*entry);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(*written,
            "id = \"visor\"\nlabel = \"Visor de imágenes\"\nicon = \"◇\"\ncategory = \"tolvin\"\n"
            "handles = [\"image/\", \"application/pdf\"]\n\n[launch]\nexec = \"visor\"\n"
            "args = [\"--abrir\", \"%f\"]\n");
}

// Covers each kind, an empty icon, an empty label, and quotes, backslashes and control characters
// that must be escaped to read back equal.
TEST(EntryToToml, EveryKindRoundTrips) {
  const AppEntry entries[] = {
      {.id = "a", .label = "Acción", .launch = Action{"abrir.algo"}},
      {.id = "w", .label = "Módulo", .icon = "", .launch = Wasm{"abc123", "red"}},
      {.id = "w2", .label = "", .launch = Wasm{"abc123", std::nullopt}},
      {.id = "q\"\\",
       .label = "línea\nnueva\t\x01",
       .category = "c",
       .handles = {"text/"},
       .launch = Exec{"prog", {"--x=%u", "a b", "'"}}},
  };
  for (const AppEntry& entry : entries) {
    const auto written = entry_to_toml(entry);
    ASSERT_TRUE(written.has_value());
    // handles and args are written even when empty, while icon and category appear only when
    // present.
    EXPECT_NE(written->find("\nhandles = ["), std::string::npos) << *written;
    EXPECT_NE(written->find("\nargs = ["), std::string::npos) << *written;
    EXPECT_EQ(written->find("\nicon = ") != std::string::npos, entry.icon.has_value());
    EXPECT_EQ(written->find("\ncategory = ") != std::string::npos, entry.category.has_value());
    EXPECT_EQ(parse_entry(*written), entry) << *written;
  }
  // For action and wasm, args = [] is written first, then the kind key, then grant.
  const auto action = entry_to_toml(entries[0]);
  EXPECT_EQ(*action, "id = \"a\"\nlabel = \"Acción\"\nhandles = []\n\n[launch]\nargs = []\naction "
                     "= \"abrir.algo\"\n");
  const auto wasm = entry_to_toml(entries[1]);
  EXPECT_NE(wasm->find("args = []\nwasm = \"abc123\"\ngrant = \"red\"\n"), std::string::npos);
}

// The 0xff byte is not valid UTF-8, so nothing is written.
TEST(EntryToToml, RefusesTextThatIsNotUtf8) {
  const AppEntry entry{.id = "k", .label = "bad\xff", .launch = Exec{"x", {}}};
  EXPECT_FALSE(entry_to_toml(entry).has_value());
}

} // namespace
} // namespace app_bus
