/*
 * Checks the embedded catalogs: their table order and header lines, that all three locales define
 * the same message ids in the same order with the same number of sections, that sample English and
 * Quechua texts match exactly, and that each translation keeps the Spanish text's shape. view_of
 * pairs the Fluent parser's message ids with a raw line scan for "id = value" source text and "#
 * === " section headers. shape_of reduces one source value to its leading symbol, double-space
 * runs, variables, arrows and " · " separators, which are then compared across locales. Tests that
 * format build their own State rather than using the process-wide one.
 */
#include "solvu_localize/catalogs.h"
#include "solvu_localize/state.h"

#include <platform/fluent/parser.h>
#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <map>
#include <regex>

namespace solvu_localize {
namespace {

namespace fluent = platform::fluent;

struct CatalogView {
  std::vector<std::string> ids;              // in catalog order
  // Filled only by the raw scan, so it holds single-line values; a later line with the same key
  // replaces the earlier one.
  std::map<std::string, std::string> source; // id → value as written
  std::vector<std::string> section_lines;    // "# === … ===" lines
};

CatalogView view_of(std::string_view text) {
  CatalogView view;
  const fluent::ParseResult parsed = fluent::parse(text);
  // gtest evaluates the streamed message only on failure, so errors[0] is read only when the list
  // is non-empty.
  EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0].display();
  for (const fluent::Entry& entry : parsed.resource.body) {
    if (const auto* m = std::get_if<fluent::Message>(&entry))
      view.ids.push_back(m->id);
  }
  std::size_t start = 0;
  // When no newline follows, end is npos, substr takes the rest, and the loop stops; a last line
  // without a trailing newline is still scanned.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    if (line.starts_with("# === "))
      view.section_lines.emplace_back(line);
    // Any non-comment line containing " = " is recorded, keyed by the text before it, with the
    // value being everything after the first " = ".
    if (const auto eq = line.find(" = "); eq != std::string_view::npos && !line.starts_with("#")) {
      view.source[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 3));
    }
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return view;
}

std::string_view text_of(std::string_view locale) {
  for (const Catalog& c : CATALOGS) {
    if (c.locale == locale)
      return c.text;
  }
  // An unknown locale gives an empty view of text.
  return {};
}

// Without a newline, the whole text is returned.
std::string first_line(std::string_view text) {
  return std::string(text.substr(0, text.find('\n')));
}

// Arguments for every variable the catalogs use, so each message formats without error.
fluent::Args all_args() {
  fluent::Args args;
  // Every variable is given the string "X", so no message hits an unknown variable and formatting
  // logs nothing.
  for (const char* name : {"count", "name", "epoch", "tick", "file"})
    args.set(name, std::string("X"));
  return args;
}

TEST(Catalogs, TableOrderAndHeaders) {
  ASSERT_EQ(CATALOGS.size(), 3u);
  EXPECT_EQ(CATALOGS[0].locale, "es-PE");
  EXPECT_EQ(CATALOGS[1].locale, "qu-PE");
  EXPECT_EQ(CATALOGS[2].locale, "en-US");
  EXPECT_EQ(first_line(text_of("es-PE")), "# solvu-localize — catálogo es-PE");
  EXPECT_EQ(first_line(text_of("en-US")), "# solvu-localize — en-US catalog");
  EXPECT_EQ(first_line(text_of("qu-PE")), "# solvu-localize — qu-PE (Runasimi, variante sureña).");
}

TEST(Catalogs, SameIdsAndSectionsInEveryLocale) {
  const CatalogView es = view_of(text_of("es-PE"));
  // These exact counts and the set-size check catch added, removed or duplicated ids in the
  // Spanish catalog. The other locales must then list the same ids in the same order.
  EXPECT_EQ(es.ids.size(), 137u);
  const auto velmorin = std::count_if(es.ids.begin(), es.ids.end(), [](const std::string& id) {
    return id.starts_with("velmorin-");
  });
  EXPECT_EQ(velmorin, 87);
  EXPECT_EQ(std::set<std::string>(es.ids.begin(), es.ids.end()).size(), es.ids.size());
  EXPECT_EQ(es.section_lines.back(), "# === velmorin (simulador de campo medio) ===");
  for (const char* locale : {"qu-PE", "en-US"}) {
    const CatalogView other = view_of(text_of(locale));
    EXPECT_EQ(other.ids, es.ids) << locale;
    EXPECT_EQ(other.section_lines.size(), es.section_lines.size()) << locale;
  }
  EXPECT_EQ(view_of(text_of("en-US")).section_lines.back(),
            "# === velmorin (mean-field simulator) ===");
  EXPECT_EQ(view_of(text_of("qu-PE")).section_lines.back(),
            "# === velmorin (chawpi pachapi pukllachiq) ===");
}

// A fresh State builds each locale's bundle through resolver_en. A result equal to the id means a
// missing message or value, and any formatting error would leave an event in the recorder.
TEST(Catalogs, EveryIdResolvesInEveryLocaleWithoutErrors) {
  platform::log::Recorder recorder;
  State state;
  const fluent::Args args = all_args();
  for (const Catalog& catalog : CATALOGS) {
    for (const std::string& id : view_of(catalog.text).ids) {
      const std::string text = state.resolver_en(catalog.locale, id, &args);
      EXPECT_NE(text, id) << catalog.locale;
      EXPECT_FALSE(text.empty()) << catalog.locale << " " << id;
    }
  }
  EXPECT_TRUE(recorder.events().empty());
}

TEST(Catalogs, TellingRowsOfEnglishAndQuechua) {
  struct Row {
    const char* id;
    const char* en;
    const char* qu;
  };
  const Row rows[] = {
      {"velmorin-status-line", "velmorin · mean field   ·   epoch { $epoch }   ·   tick { $tick }",
       "velmorin · chawpi pacha   ·   wiñay { $epoch }   ·   thaski { $tick }"},
      {"velmorin-active-count", "{ $count } active", "{ $count } kawsachkan"},
      {"velmorin-btn-load-named", "✓ Load «{ $name }»", "✓ «{ $name }» apamuy"},
      {"velmorin-btn-pause", "‖  Pause", "‖  Samay"},
      {"velmorin-btn-resume", "▶  Resume", "▶  Kutiy"},
      {"velmorin-status-running", "● running", "● purichkan"},
      {"velmorin-policy-fixed", "○  Policy: Fixed", "○  Kamachiy: Fixed"},
      {"velmorin-sync-on", "✓  Physical sync: ON", "✓  Kurku tinkiy: ON"},
      {"velmorin-label-hack", "hack:", "hack:"},
      {"velmorin-header-sim", "[ SIM ]", nullptr},
      {"velmorin-layer-mean", "layer:  mean (regimes)", nullptr},
      {"velmorin-map-hint",
       "Empty click → create concept · Click → select · Drag (map) → move camera · Drag (concept) "
       "→ move it · Wheel → zoom · R → recentre",
       nullptr},
  };
  const CatalogView en = view_of(text_of("en-US"));
  const CatalogView qu = view_of(text_of("qu-PE"));
  for (const Row& row : rows) {
    EXPECT_EQ(en.source.at(row.id), row.en);
    // A null qu marks rows whose Quechua text is checked by pattern below instead of exactly. The
    // header must be a bracketed word of capitals or apostrophes other than SIM. The layer label
    // must be a lowercase word, a colon, two spaces, then text.
    if (row.qu) {
      EXPECT_EQ(qu.source.at(row.id), row.qu);
    }
  }
  EXPECT_TRUE(
      std::regex_match(qu.source.at("velmorin-header-sim"), std::regex(R"(\[ [A-Z']+ \])")));
  EXPECT_NE(qu.source.at("velmorin-header-sim"), "[ SIM ]");
  EXPECT_TRUE(
      std::regex_match(qu.source.at("velmorin-layer-mean"), std::regex(R"([a-z']+:  \S.*)")));
}

// What every translation keeps of the Spanish text: its leading symbol, its runs of spaces,
// its variables, and the arrows and separators of hint lines.
struct Shape {
  std::string leading_symbol;
  std::vector<std::size_t> space_runs;
  std::set<std::string> variables;
  std::size_t arrows = 0;
  std::size_t dots = 0;
  bool operator==(const Shape&) const = default;
};

Shape shape_of(const std::string& text) {
  Shape shape;
  // Every entry is tried, so the last symbol the text starts with is the one kept.
  static const std::vector<std::string> symbols = {"▶", "‖", "↺", "✦", "✚", "✖", "✓", "○", "●", "→",
                                                   "−", "±", "σ", "ψ", "Δ", "💾", "📂", "+", "["};
  for (const std::string& s : symbols) {
    if (text.starts_with(s))
      shape.leading_symbol = s;
  }
  std::size_t run = 0;
  // The appended "x" flushes a trailing run. Only runs of two or more are recorded, in order; for
  // example "‖  Pause" gives {2}.
  for (char c : text + "x") {
    if (c == ' ') {
      ++run;
      continue;
    }
    if (run >= 2)
      shape.space_runs.push_back(run);
    run = 0;
  }
  // A variable is "$" followed by lowercase letters; repeats collapse in the set, so "{ $count }
  // of { $count }" counts once.
  static const std::regex variable(R"(\$[a-z]+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), variable);
       it != std::sregex_iterator(); ++it) {
    shape.variables.insert(it->str());
  }
  // Byte-wise searches for the UTF-8 arrow and the spaced dot; each count restarts one byte past
  // the last hit.
  for (std::size_t at = text.find("→"); at != std::string::npos; at = text.find("→", at + 1))
    ++shape.arrows;
  for (std::size_t at = text.find(" · "); at != std::string::npos; at = text.find(" · ", at + 1))
    ++shape.dots;
  return shape;
}

TEST(Catalogs, TranslationsKeepSymbolsSpacesAndVariables) {
  const CatalogView es = view_of(text_of("es-PE"));
  for (const char* locale : {"qu-PE", "en-US"}) {
    const CatalogView other = view_of(text_of(locale));
    for (const std::string& id : es.ids) {
      // source.at throws when a translation lacks an id that Spanish has, and gtest reports that
      // as a failure of this test.
      EXPECT_TRUE(shape_of(es.source.at(id)) == shape_of(other.source.at(id)))
          << locale << " " << id;
    }
  }
}

TEST(Catalogs, FormattedTextsKeepSpacingAndHaveNoIsolationMarks) {
  // A fresh State, so the first resolve builds es-PE and selects it.
  State state;
  fluent::Args args;
  args.set("epoch", std::string("3"));
  args.set("tick", std::string("120"));
  EXPECT_EQ(state.resolve("velmorin-status-line", &args),
            "velmorin · campo medio   ·   época 3   ·   tick 120");
  args.set("name", std::string("andes"));
  EXPECT_EQ(state.resolve("velmorin-btn-load-named", &args), "✓ Cargar «andes»");
  EXPECT_EQ(state.resolver_en("en-US", "velmorin-btn-load-named", &args), "✓ Load «andes»");
  EXPECT_EQ(state.resolve("velmorin-layer-mean", nullptr), "capa:  media (regímenes)");
  EXPECT_EQ(state.resolve("velmorin-btn-save", nullptr), "💾  Guardar");
  EXPECT_EQ(state.resolve("welcome-user", &args), "Bienvenido, andes.");
}

} // namespace
} // namespace solvu_localize
