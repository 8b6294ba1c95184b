/*
 * Exercises AiConfig: a principal model held in llm under a label, plus named entries in models,
 * with role and application bindings that name models. The cases cover how new, duplicated and
 * renamed names are chosen, that a refused operation leaves the whole section equal to its
 * starting value, how promotion swaps the principal with an entry, and the order in which resolve
 * consults bindings.
 */
#include "nurel_config/ai.h"
#include "nurel_config/record.h"

#include <gtest/gtest.h>

#include <functional>

namespace nurel_config {
namespace {

// Sets only backend and model; every other field keeps its default.
LlmSettings settings(const char* backend, const char* model = "") {
  LlmSettings s;
  s.backend = backend;
  s.model = model;
  return s;
}

// principal (deepseek), X (x-backend), Y (y-backend)
AiConfig three_models() {
  AiConfig a = default_record_ai();
  a.models.push_back({"X", settings("x-backend")});
  a.models.push_back({"Y", settings("y-backend")});
  return a;
}

TEST(Ai, DefaultHasOnlyThePrincipal) {
  const NurelConfig c;
  EXPECT_EQ(c.ai.nombres(), std::vector<std::string>{"principal"});
  EXPECT_EQ(c.ai.resolve(std::nullopt, std::nullopt).backend, "deepseek");
  EXPECT_TRUE(c.ai.resolve(std::nullopt, std::nullopt).is_set());
  // A backend of only whitespace counts as unset.
  EXPECT_FALSE(AiConfig{}.llm.is_set());
  EXPECT_FALSE(settings("  \t").is_set());
}

TEST(Ai, AddDuplicateAndUniqueNames) {
  AiConfig a = default_record_ai();
  // Clashing names get " 2", " 3" and so on, and each new entry starts with default settings.
  EXPECT_EQ(a.agregar_ia(), "IA");
  EXPECT_EQ(a.agregar_ia(), "IA 2");
  EXPECT_EQ(a.agregar_ia(), "IA 3");
  for (const auto& n : a.models) {
    EXPECT_EQ(n.settings, LlmSettings{});
    EXPECT_FALSE(n.settings.is_set());
  }

  AiConfig b = default_record_ai();
  // The label is trimmed. A clash with it gets " 2", and a blank request falls back to "IA".
  b.principal_nombre = "  Main  ";
  EXPECT_EQ(b.principal_label(), "Main");
  EXPECT_EQ(b.nombre_ia_unico("Main"), "Main 2");
  EXPECT_EQ(b.nombre_ia_unico("   "), "IA");

  AiConfig c = three_models();
  c.models[0].settings.api_key = "k";
  // A copy takes " copia" and then a numbered suffix, and carries every setting, including
  // api_key.
  EXPECT_EQ(c.duplicar_ia("X"), "X copia");
  EXPECT_EQ(c.duplicar_ia("X"), "X copia 2");
  EXPECT_EQ(c.models.back().settings.api_key, "k");
  const auto before = c;
  EXPECT_EQ(c.duplicar_ia("nadie"), std::nullopt);
  EXPECT_EQ(c, before);
  // The principal can be duplicated; the copy takes the settings from llm.
  EXPECT_EQ(c.duplicar_ia("principal"), "principal copia");
  EXPECT_EQ(c.models.back().settings.backend, "deepseek");
}

// apply returns true when the operation succeeded or was refused as expected, and check then
// inspects the result.
TEST(Ai, Operations) {
  // One row per operation: the section before, the change, the expected result and section.
  struct Case {
    const char* name;
    std::function<bool(AiConfig&)> apply;
    std::function<void(const AiConfig&)> check;
  };
  const Case cases[] = {
      {"delete principal refused", [](AiConfig& a) { return !a.eliminar_ia("principal"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"delete removes its bindings only",
       [](AiConfig& a) {
         a.by_role = {{"r1", "X"}, {"r2", "Y"}};
         a.by_app = {{"a1", "X"}, {"a2", "principal"}};
         // Only bindings that name X go; the binding to principal stays.
         return a.eliminar_ia("X");
       },
       [](const AiConfig& a) {
         EXPECT_EQ(a.nombres(), (std::vector<std::string>{"principal", "Y"}));
         EXPECT_EQ(a.by_role, (std::map<std::string, std::string>{{"r2", "Y"}}));
         EXPECT_EQ(a.by_app, (std::map<std::string, std::string>{{"a2", "principal"}}));
       }},
      {"delete unknown refused", [](AiConfig& a) { return !a.eliminar_ia("x"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"rename to a taken entry refused", [](AiConfig& a) { return !a.renombrar_ia("X", "Y"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"rename to the principal label refused",
       [](AiConfig& a) { return !a.renombrar_ia("X", " principal "); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"rename to blank refused", [](AiConfig& a) { return !a.renombrar_ia("X", " \t"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"rename unknown refused, bindings untouched",
       [](AiConfig& a) {
         a.by_role = {{"r", "nadie"}};
         return !a.renombrar_ia("nadie", "Z");
       },
       [](const AiConfig& a) { EXPECT_EQ(a.by_role.at("r"), "nadie"); }},
      {"rename trims and rebinds",
       [](AiConfig& a) {
         a.by_role = {{"r1", "X"}, {"r2", "Y"}};
         a.by_app = {{"a", "X"}};
         // The new name is stored trimmed, and every binding to X is rewritten.
         return a.renombrar_ia("X", "  Z ");
       },
       [](const AiConfig& a) {
         EXPECT_EQ(a.models[0].name, "Z");
         EXPECT_EQ(a.by_role, (std::map<std::string, std::string>{{"r1", "Z"}, {"r2", "Y"}}));
         EXPECT_EQ(a.by_app.at("a"), "Z");
       }},
      {"rename to itself skips the checks", [](AiConfig& a) { return a.renombrar_ia("X", "X"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"rename the blank-named principal",
       [](AiConfig& a) {
         a.by_app = {{"a", "principal"}};
         // Renaming the principal changes principal_nombre and rewrites bindings to the old label.
         return a.renombrar_ia("principal", "Jefe");
       },
       [](const AiConfig& a) {
         EXPECT_EQ(a.principal_nombre, "Jefe");
         EXPECT_EQ(a.by_app.at("a"), "Jefe");
       }},
      {"set field alcance refused",
       [](AiConfig& a) { return !a.set_ia_campo("X", "alcance", "v"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"set field key is case-sensitive",
       [](AiConfig& a) { return !a.set_ia_campo("X", "Model", "v"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"set field of unknown model refused",
       [](AiConfig& a) { return !a.set_ia_campo("Q", "model", "v"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"set field keeps spaces, empties api_key",
       [](AiConfig& a) {
         a.models[0].settings.api_key = "old";
         // Values are stored untrimmed, and an empty value is accepted.
         return a.set_ia_campo("X", "model", " m ") && a.set_ia_campo("X", "api_key", "");
       },
       [](const AiConfig& a) {
         EXPECT_EQ(a.models[0].settings.model, " m ");
         EXPECT_EQ(a.models[0].settings.api_key, "");
       }},
      {"set field of the principal",
       [](AiConfig& a) { return a.set_ia_campo("principal", "endpoint", "u"); },
       [](const AiConfig& a) { EXPECT_EQ(a.llm.endpoint, "u"); }},
      {"promote the principal refused", [](AiConfig& a) { return !a.hacer_principal("principal"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
      {"promote unknown refused", [](AiConfig& a) { return !a.hacer_principal("Q"); },
       [](const AiConfig& a) { EXPECT_EQ(a, three_models()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh baseline.
    AiConfig a = three_models();
    EXPECT_TRUE(c.apply(a));
    c.check(a);
  }
}

// Promotion swaps places: the old principal settings take X's position under the label
// "principal", and X's settings become llm under the label "X". Because names move with their
// settings, each binding still resolves to the same settings.
TEST(Ai, PromoteSwapsPlacesAndKeepsBindingsOnTheirSettings) {
  AiConfig a = three_models();
  a.models.insert(a.models.begin(), NamedLlm{"W", settings("w-backend")}); // X now at position 1
  a.by_role = {{"rx", "X"}, {"rp", "principal"}, {"rn", "nadie"}};
  const LlmSettings x_before = a.models[1].settings;
  const LlmSettings principal_before = a.llm;

  ASSERT_TRUE(a.hacer_principal("X"));
  EXPECT_EQ(a.principal_nombre, "X");
  EXPECT_EQ(a.llm, x_before);
  ASSERT_EQ(a.models.size(), 3u);
  EXPECT_EQ(a.models[1].name, "principal");
  EXPECT_EQ(a.models[1].settings, principal_before);
  EXPECT_EQ(a.resolve("rx", std::nullopt), x_before);
  EXPECT_EQ(a.resolve("rp", std::nullopt), principal_before);
  // A binding to an unknown name falls back to the principal, which is now X's settings.
  EXPECT_EQ(a.resolve("rn", std::nullopt), x_before);
}

TEST(Ai, ResolvePrefersTheApplicationBinding) {
  AiConfig a = three_models();
  a.by_app = {{"A", "nadie"}, {"blank", "   "}};
  a.by_role = {{"R", "Y"}};
  // An application binding present in by_app wins over the role even when it names nothing, and
  // then resolves to the principal. The role is used only when the application has no entry.
  EXPECT_EQ(a.resolve("R", "A").backend, "deepseek");
  EXPECT_EQ(a.resolve("R", "B").backend, "y-backend");
  EXPECT_EQ(a.resolve("R", std::nullopt).backend, "y-backend");
  EXPECT_EQ(a.resolve(std::nullopt, "blank").backend, "deepseek");
  EXPECT_EQ(a.resolve("r", std::nullopt).backend, "deepseek"); // keys are exact

  ASSERT_NE(a.por_nombre("X"), nullptr);
  EXPECT_EQ(a.por_nombre("X")->backend, "x-backend");
  EXPECT_EQ(a.por_nombre("x"), nullptr);
  // Looking up the principal label returns the address of llm itself.
  EXPECT_EQ(a.por_nombre("principal"), &a.llm);
}

// The principal label is checked before models, so an entry named "principal" is shadowed. With
// duplicate names the first entry is found, and deleting removes only that first one.
TEST(Ai, LookupTriesThePrincipalFirstThenTheFirstEntry) {
  AiConfig a = default_record_ai();
  a.models.push_back({"principal", settings("shadow")});
  a.models.push_back({"D", settings("first")});
  a.models.push_back({"D", settings("second")});
  EXPECT_EQ(a.por_nombre("principal")->backend, "deepseek");
  EXPECT_EQ(a.por_nombre("D")->backend, "first");
  ASSERT_TRUE(a.eliminar_ia("D"));
  EXPECT_EQ(a.por_nombre("D")->backend, "second");
}

} // namespace
} // namespace nurel_config
