/*
 * Checks the wheel and key vocabulary through tables of cases: the direction words, the line and
 * pixel conversions under each policy, the process-wide policy cells, moves on a cyclic strip, and
 * key names with the modifiers' debug form.
 */
#include <tavok_entrada/key.h>
#include <tavok_entrada/rueda.h>

#include <gtest/gtest.h>

#include <sstream>

namespace tavok_entrada {
namespace {

TEST(WheelDirectionFromIdTable, ExactCaseSensitiveWords) {
  struct Case {
    const char* id;
    std::optional<SentidoRueda> expected_what;
  };
  // The last rows show that a capitalised word or one with a leading space is not accepted.
  const Case cases[] = {
      {"natural", SentidoRueda::Natural},
      {"reverso", SentidoRueda::Natural},
      {"invertido", SentidoRueda::Natural},
      {"invertida", SentidoRueda::Natural},
      {"clasico", SentidoRueda::Clasico},
      {"clásico", SentidoRueda::Clasico},
      {"directo", SentidoRueda::Clasico},
      {"no-reverso", SentidoRueda::Clasico},
      {"no_reverso", SentidoRueda::Clasico},
      {"Natural", std::nullopt},
      {" natural", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wheel_direction_from_id(c.id), c.expected_what) << c.id;
}

TEST(WheelRule, LinesAndPixelsUnderBothPolicies) {
  const PoliticaRueda classic{};
  const PoliticaRueda natural{SentidoRueda::Natural, SentidoRueda::Natural};
  using P = std::pair<float, float>;
  // 40 pixels make 2 lines; the platform's positive y becomes a negative dy under Clasico and
  // stays positive under Natural.
  EXPECT_EQ(wheel_lines_from_pixels(0, 40, classic), P(0, -2));
  EXPECT_EQ(wheel_lines_from_pixels(0, 40, natural), P(0, 2));
  EXPECT_EQ(wheel_lines_from_lines(0, 1, classic), P(0, -1));
  EXPECT_EQ(wheel_lines_from_lines(0, 1, natural), P(0, 1));
  // Under Clasico only y is negated: (2, -3) becomes (2, 3).
  EXPECT_EQ(wheel_lines_from_lines(2, -3, classic), P(2, 3));
  // Each source follows its own direction.
  const PoliticaRueda touchpad_only{SentidoRueda::Clasico, SentidoRueda::Natural};
  EXPECT_EQ(wheel_lines_from_lines(0, 1, touchpad_only), P(0, -1));
  // With only the touchpad Natural, -20 pixels is -1 line, inverted to 1, while the line step
  // above keeps the mouse's Clasico sign.
  EXPECT_EQ(wheel_lines_from_pixels(-20, 0, touchpad_only), P(1, 0));
}

TEST(WheelPolicyCells, StartClassicAndHoldWhatIsSet) {
  // Reads and writes the process-wide cells, so it expects no earlier test to have left them set,
  // and it restores the default at the end for later ones.
  EXPECT_EQ(politica_rueda(), PoliticaRueda{});
  fijar_politica_rueda({SentidoRueda::Natural, SentidoRueda::Clasico});
  EXPECT_EQ(politica_rueda(), (PoliticaRueda{SentidoRueda::Natural, SentidoRueda::Clasico}));
  fijar_politica_rueda({});
  EXPECT_EQ(politica_rueda(), PoliticaRueda{});
}

TEST(StripDestination, CyclicStripMoves) {
  struct Case {
    SaltoDiente jump;
    std::size_t current, n;
    std::optional<std::size_t> expected_what;
  };
  // Siguiente wraps 4 of 5 to 0, Anterior wraps 0 to 4, Indice 9 clamps to 4, and every kind
  // yields none when n is 0.
  const Case cases[] = {
      {{JumpKind::Siguiente}, 4, 5, 0},           {{JumpKind::Anterior}, 0, 5, 4},
      {{JumpKind::Indice, 9}, 0, 5, 4},           {{JumpKind::Ultimo}, 1, 5, 4},
      {{JumpKind::Siguiente}, 12, 5, 3}, // a stale index wraps
      {{JumpKind::Anterior}, 12, 5, 1},           {{JumpKind::Siguiente}, 0, 0, std::nullopt},
      {{JumpKind::Anterior}, 0, 0, std::nullopt}, {{JumpKind::Indice, 0}, 0, 0, std::nullopt},
      {{JumpKind::Ultimo}, 0, 0, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(destino_diente(c.jump, c.current, c.n), c.expected_what)
        << static_cast<int>(c.jump.kind) << " from " << c.current << " of " << c.n;
}

TEST(KeyVocabulary, NamesAndModifierDebugForm) {
  // Pins NamedKey's numbering, which the name tables in key.cpp and serde.cpp depend on by index.
  EXPECT_EQ(static_cast<int>(NamedKey::F12), 31);
  EXPECT_STREQ(name_of(NamedKey::PageDown), "PageDown");
  EXPECT_STREQ(name_of(NamedKey::F12), "F12");
  std::ostringstream s;
  s << Modifiers{.ctrl = true};
  EXPECT_EQ(s.str(), "Modifiers { shift: false, ctrl: true, alt: false, meta: false }");
  EXPECT_TRUE(is_named(Key{NamedKey::Tab}, NamedKey::Tab));
  EXPECT_FALSE(is_named(Key{std::string("a")}, NamedKey::Tab));
}

} // namespace
} // namespace tavok_entrada
