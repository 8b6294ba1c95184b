/*
 * Tests the UI-thread watchdog: how threshold text is parsed, when `Vigia` returns a warning for a
 * slow update site or a slow view, what `warn_view` and `warn_init` print to the captured output,
 * and how `nombre_corto` shortens source paths. Each `registrar` call either returns a warning
 * text or nothing, and the tests check both the wording and when it is left out.
 */
#include "eventloop/vigia.h"

#include <gtest/gtest.h>

#include "capture.h"

#include <cmath>
#include <limits>

namespace tavok_ui::eventloop::vigia {
namespace {

// Unset, empty, non-numeric, space-padded and double-signed input all fall back to the default
// 100. Exponents, a leading plus and a trailing dot are accepted, and "inf" and "NaN" parse as
// those values rather than falling back.
TEST(Threshold, ParsedLikeAStandardDecimal) {
  struct Case {
    const char* value;
    double want;
  };
  const Case cases[] = {
      {nullptr, 100}, {"", 100},    {"abc", 100}, {" 50", 100}, {"50 ", 100},
      {"250", 250},   {"0", 0},     {"-1", -1},   {"1e2", 100}, {"+7.5", 7.5},
      {"2.", 2},      {"--1", 100}, {"+-1", 100},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_threshold(c.value, 100), c.want) << (c.value ? c.value : "(unset)");
  EXPECT_TRUE(std::isinf(read_threshold("inf", 100)));
  EXPECT_TRUE(std::isnan(read_threshold("NaN", 100)));
}

// A site warns on its first slow call and afterwards only on a strictly new worst. Calls that do
// not warn are still counted, so the third slow call reports "3".
TEST(Vigia, UpdateSiteWarnsFirstThenOnlyOnNewWorst) {
  Vigia v;
  const auto first = v.registrar("src/eventloop/input.cpp:12", 150, 100);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rfind("tavok: update bloqueó el hilo de UI 150 ms (src/eventloop/input.cpp:12) "
                         "— el trabajo pesado va a un worker (",
                         0),
            0u)
      << *first;
  EXPECT_FALSE(v.registrar("src/eventloop/input.cpp:12", 120, 100));
  EXPECT_EQ(v.registrar("src/eventloop/input.cpp:12", 200, 100),
            "tavok: update bloqueó el hilo de UI 200 ms (src/eventloop/input.cpp:12) — peor de 3 "
            "veces en este sitio");
  EXPECT_FALSE(v.registrar("src/eventloop/input.cpp:12", 200, 100)); // a tie does not warn
  EXPECT_FALSE(v.registrar("src/eventloop/input.cpp:12", 99.9, 100));
  // 150, 120, 200 and 200 are at or above 100 and count as slow; 99.9 is below and does not, which
  // gives 4.
  EXPECT_EQ(v.peor.at("src/eventloop/input.cpp:12").slow_calls, 4u);
  // Exactly the threshold is slow; a threshold <= 0 or infinite never warns.
  EXPECT_TRUE(v.registrar("otro:1", 100, 100));
  // A threshold of zero, a negative one, infinity or NaN disables warnings, even for a billion
  // milliseconds.
  EXPECT_FALSE(v.registrar("tercero:1", 1e9, 0));
  EXPECT_FALSE(v.registrar("tercero:1", 1e9, -1));
  EXPECT_FALSE(v.registrar("tercero:1", 1e9, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(v.registrar("tercero:1", 1e9, std::nan("")));
}

// The fps ceiling is 1000 divided by the view time: 25 ms gives 40 fps and 50 ms gives 20 fps.
TEST(Vigia, ViewTextsCarryTheFpsCeiling) {
  Vigia v;
  const auto first = v.registrar_vista("view_overlay()", 25, 16.67);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->rfind("tavok: view_overlay() tardó 25.0 ms y corre en CADA cuadro — si la "
                         "ventana repinta en continuo, eso es un techo de 40 fps; el trabajo "
                         "pesado se precomputa en `update` o va a un worker (",
                         0),
            0u)
      << *first;
  EXPECT_EQ(v.registrar_vista("view_overlay()", 50, 16.67),
            "tavok: view_overlay() tardó 50.0 ms (techo 20 fps) — peor de 2 cuadros");
}

// The first slow view gets only the cold-cache notice. Regular tracking starts with the second
// call, so 25 ms gets the full warning.
TEST(Vigia, FirstSlowViewOnlyPrintsTheColdCacheNotice) {
  fakes::OutputCapture output;
  warn_view(30, 16.67);
  warn_view(25, 16.67);
  warn_view(20, 16.67);
  warn_view(26, 16.67);
  const std::string text = output.text();
  EXPECT_EQ(text.rfind("tavok: el primer view() tardó 30.0 ms — incluye cachés frías (fuentes), "
                       "así que todavía no dice nada sobre el régimen. Si se repite, se avisa de "
                       "nuevo\ntavok: view() tardó 25.0 ms y corre en CADA cuadro",
                       0),
            0u)
      << text;
  // 26 ms is a new worst, and 1000/26 ≈ 38 fps. The count covers 25, 20 and 26, not the cold first
  // frame.
  EXPECT_NE(text.find("\ntavok: view() tardó 26.0 ms (techo 38 fps) — peor de 3 cuadros\n"),
            std::string::npos)
      << text;
  // 20 ms is not a new worst, so it is never printed.
  EXPECT_EQ(text.find("20.0"), std::string::npos);
}

// `nombre_corto` keeps what follows the last "tavok-ui/" and returns a path without one unchanged.
// `warn_init` rounds 1234.4 ms to 1234.
TEST(Vigia, SiteNamesAndInitNotice) {
  EXPECT_EQ(nombre_corto("/a/tavok/tavok-ui/src/eventloop/input.cpp"), "src/eventloop/input.cpp");
  EXPECT_EQ(nombre_corto("/x/tavok-ui/y/tavok-ui/z.cpp"), "z.cpp");
  EXPECT_EQ(nombre_corto("/otro/sitio.cpp"), "/otro/sitio.cpp");
  fakes::OutputCapture output;
  warn_init(1234.4);
  EXPECT_EQ(output.text().rfind("tavok: init tardó 1234 ms antes del primer cuadro — corre "
                                "DENTRO de `resumed`, con la ventana ya creada, así que eso es "
                                "la ventana congelada (",
                                0),
            0u);
}

} // namespace
} // namespace tavok_ui::eventloop::vigia
