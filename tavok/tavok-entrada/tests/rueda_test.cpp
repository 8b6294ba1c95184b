#include <tavok_entrada/key.h>
#include <tavok_entrada/rueda.h>

#include <gtest/gtest.h>

#include <sstream>

namespace tavok_entrada {
namespace {

TEST(SentidoDesdeId, ExactCaseSensitiveWords) {
  struct Caso {
    const char* id;
    std::optional<SentidoRueda> esperado;
  };
  const Caso casos[] = {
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
  for (const auto& c : casos)
    EXPECT_EQ(sentido_desde_id(c.id), c.esperado) << c.id;
}

TEST(WheelRule, LinesAndPixelsUnderBothPolicies) {
  const PoliticaRueda clasica{};
  const PoliticaRueda natural{SentidoRueda::Natural, SentidoRueda::Natural};
  using P = std::pair<float, float>;
  EXPECT_EQ(lineas_de_rueda_pixeles(0, 40, clasica), P(0, -2));
  EXPECT_EQ(lineas_de_rueda_pixeles(0, 40, natural), P(0, 2));
  EXPECT_EQ(lineas_de_rueda_lineas(0, 1, clasica), P(0, -1));
  EXPECT_EQ(lineas_de_rueda_lineas(0, 1, natural), P(0, 1));
  EXPECT_EQ(lineas_de_rueda_lineas(2, -3, clasica), P(2, 3));
  // Each source follows its own direction.
  const PoliticaRueda solo_touchpad{SentidoRueda::Clasico, SentidoRueda::Natural};
  EXPECT_EQ(lineas_de_rueda_lineas(0, 1, solo_touchpad), P(0, -1));
  EXPECT_EQ(lineas_de_rueda_pixeles(-20, 0, solo_touchpad), P(1, 0));
}

TEST(WheelPolicyCells, StartClassicAndHoldWhatIsSet) {
  EXPECT_EQ(politica_rueda(), PoliticaRueda{});
  fijar_politica_rueda({SentidoRueda::Natural, SentidoRueda::Clasico});
  EXPECT_EQ(politica_rueda(), (PoliticaRueda{SentidoRueda::Natural, SentidoRueda::Clasico}));
  fijar_politica_rueda({});
  EXPECT_EQ(politica_rueda(), PoliticaRueda{});
}

TEST(DestinoDiente, CyclicStripMoves) {
  struct Caso {
    SaltoDiente salto;
    std::size_t actual, n;
    std::optional<std::size_t> esperado;
  };
  const Caso casos[] = {
      {{SaltoTipo::Siguiente}, 4, 5, 0},           {{SaltoTipo::Anterior}, 0, 5, 4},
      {{SaltoTipo::Indice, 9}, 0, 5, 4},           {{SaltoTipo::Ultimo}, 1, 5, 4},
      {{SaltoTipo::Siguiente}, 12, 5, 3}, // a stale index wraps
      {{SaltoTipo::Anterior}, 12, 5, 1},           {{SaltoTipo::Siguiente}, 0, 0, std::nullopt},
      {{SaltoTipo::Anterior}, 0, 0, std::nullopt}, {{SaltoTipo::Indice, 0}, 0, 0, std::nullopt},
      {{SaltoTipo::Ultimo}, 0, 0, std::nullopt},
  };
  for (const auto& c : casos)
    EXPECT_EQ(destino_diente(c.salto, c.actual, c.n), c.esperado)
        << static_cast<int>(c.salto.tipo) << " from " << c.actual << " of " << c.n;
}

TEST(KeyVocabulary, NamesAndModifierDebugForm) {
  EXPECT_EQ(static_cast<int>(NamedKey::F12), 31);
  EXPECT_STREQ(nombre(NamedKey::PageDown), "PageDown");
  EXPECT_STREQ(nombre(NamedKey::F12), "F12");
  std::ostringstream s;
  s << Modifiers{.ctrl = true};
  EXPECT_EQ(s.str(), "Modifiers { shift: false, ctrl: true, alt: false, meta: false }");
  EXPECT_TRUE(es_nombrada(Key{NamedKey::Tab}, NamedKey::Tab));
  EXPECT_FALSE(es_nombrada(Key{std::string("a")}, NamedKey::Tab));
}

} // namespace
} // namespace tavok_entrada
