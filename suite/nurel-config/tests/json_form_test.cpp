/*
 * Tests the JSON form of NurelConfig and its sections, read two ways: from_text parses text
 * straight into a record, and from_json converts an already parsed platform::json tree. Both
 * reject wrong value types with a message naming the expected type, ignore unknown keys and accept
 * arrays as positional forms. They differ on repeated keys: text reading fails, while the tree,
 * parsed with KeepLast, already keeps only the last value. Writing goes through to_json and
 * to_text, and the round-trip tests require that reading either result back gives an equal record.
 */
#include "nurel_config/json_form.h"

#include <gtest/gtest.h>

namespace nurel_config {
namespace {

namespace json = platform::json;

// The record whose every key takes its absent value.
NurelConfig all_absent() {
  // Starts from the default record and overrides the fields whose absent value differs from their
  // default: the two wallpaper strings become empty and ai becomes AiConfig{}, whose llm backend
  // is empty as checked below.
  NurelConfig c;
  c.wallpaper_kind = "";
  c.wallpaper_procedural = "";
  c.ai = AiConfig{};
  return c;
}

json::Value tree(std::string_view text) {
  // KeepLast makes the tree hold the last of repeated keys, which the repeated-key test relies on;
  // a failed parse is reported and replaced by a default Value so the caller still gets a tree.
  auto v = json::parse(text, {.duplicates = json::DuplicateKeys::KeepLast});
  EXPECT_TRUE(v) << text;
  return v ? *v : json::Value();
}

// Lists keys in the tree's own order so callers can check that writing sorts them; v must be an
// object, since as_object is dereferenced unchecked.
std::vector<std::string> keys_of(const json::Value& v) {
  std::vector<std::string> out;
  for (const auto& [k, _] : *v.as_object())
    out.push_back(k);
  return out;
}

// Whitespace around the value, CRLF included, is allowed, and an empty array reads like an empty
// object.
TEST(JsonForm, EmptyObjectAndArrayReadAsAllAbsent) {
  for (const char* text : {"{}", "[]", " \n{}\n\n", "[]\r\n"}) {
    auto from_txt = from_text<NurelConfig>(text);
    ASSERT_TRUE(from_txt) << from_txt.error().to_string();
    EXPECT_EQ(*from_txt, all_absent()) << text;
    auto from_tree = from_json<NurelConfig>(tree(text));
    ASSERT_TRUE(from_tree);
    EXPECT_EQ(*from_tree, all_absent());
  }
  EXPECT_EQ(all_absent().ai.llm.backend, "");
}

TEST(JsonForm, PresentKeysAndExtraKeys) {
  auto lang = from_text<NurelConfig>(R"({"lang": "en-US"})");
  ASSERT_TRUE(lang);
  NurelConfig expected = all_absent();
  expected.lang = "en-US";
  // Only the given key changes; every other field matches all_absent.
  EXPECT_EQ(*lang, expected);

  // Extra keys at any level, with any value, are ignored; so is a key that differs in case.
  auto extra = from_text<NurelConfig>(
      R"({"Lang": "xx", "nota": {"a": [1, null]}, "otro": null, "entrada": {"rueda_raton": "natural", "x": [1]},
          "ai": {"llm": {"model": "m", "zz": {}}, "voz": {"stt": "s", "q": null}}})");
  ASSERT_TRUE(extra) << extra.error().to_string();
  // Lang with a capital is an unknown key, so lang keeps its default; entrada and the nested ai
  // keys are read despite the extras beside them.
  EXPECT_EQ(extra->lang, "es-PE");
  EXPECT_TRUE(extra->entrada.raton_natural());
  EXPECT_EQ(extra->ai.llm.model, "m");
  EXPECT_EQ(extra->ai.voice.stt, "s");
}

// Each bad value must fail both reads with the expected type in the message, and text errors must
// also carry a line. The cases cover floats and exponents for integers, out-of-range integers,
// null for a string, and scalars where objects or lists belong.
TEST(JsonForm, WrongValuesFailTheWholeRead) {
  const struct {
    const char* text;
    const char* message_part;
  } cases[] = {
      {R"({"theme_drift_hours": 24.0})", "expected u32"},
      {R"({"theme_drift_hours": 2e1})", "expected u32"},
      {R"({"theme_drift_hours": -1})", "expected u32"},
      {R"({"theme_drift_hours": 4294967296})", "expected u32"},
      {R"({"theme_drift_hours": "24"})", "expected u32"},
      {R"({"tevrin_opacidad": 256})", "expected u8"},
      {R"({"lang": null})", "expected a string"},
      {R"({"entrada": "natural"})", "expected struct EntradaConfig"},
      {R"({"theme_drift": "yes"})", "expected a boolean"},
      {R"({"palette": {"accent": 1}})", "expected a string"},
      {R"({"modules": {"x": "on"}})", "expected a boolean"},
      {R"({"accents": "#fff"})", "expected a sequence"},
      {R"({"ai": {"ias": {}}})", "expected a sequence"},
      {R"({"ai": {"ias": [["x"]]}})", "expected struct NamedLlm"},
      {R"({"ai": {"por_rol": {"r": 1}}})", "expected a string"},
      {R"({"ai": 5})", "expected struct AiConfig"},
      {R"({"ai": {"llm": true}})", "expected struct LlmSettings"},
      {R"({"cuota": {"historias": -5}})", "expected u64"},
      {R"({"ai": {"semantic": null}})", "expected struct SemanticSettings"},
      {R"({"ai": {"voz": {"wake": "si"}}})", "expected a boolean"},
      {R"({"agente": null})", "expected struct AgenteSettings"},
      {R"({"agente": {"perfil": null}})", "expected a string"},
      {R"("text")", "expected struct NurelConfig"},
      {R"(12)", "expected struct NurelConfig"},
  };
  for (const auto& c : cases) {
    auto from_txt = from_text<NurelConfig>(c.text);
    ASSERT_FALSE(from_txt) << c.text;
    EXPECT_NE(from_txt.error().message.find(c.message_part), std::string::npos)
        << c.text << " -> " << from_txt.error().message;
    EXPECT_GT(from_txt.error().line, 0u) << "text errors carry their position: " << c.text;
    auto from_tree = from_json<NurelConfig>(tree(c.text));
    ASSERT_FALSE(from_tree) << c.text;
    EXPECT_NE(from_tree.error().message.find(c.message_part), std::string::npos)
        << c.text << " -> " << from_tree.error().message;
  }
  // The upper bounds themselves are accepted: 255 for the u8 field and 4294967295 for the u32.
  auto edge =
      from_text<NurelConfig>(R"({"tevrin_opacidad": 255, "theme_drift_hours": 4294967295})");
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->tevrin_opacity, 255);
  EXPECT_EQ(edge->theme_drift_hours, 4294967295u);
}

// An array fills fields in order and the others keep their absent values: entrada ["natural"] sets
// only rueda_raton, and the whole record may be positional too, where ["aurora", false, 6] fills
// theme_variant, theme_drift and theme_drift_hours.
TEST(JsonForm, ArrayForms) {
  auto r = from_text<NurelConfig>(R"({"entrada": ["natural"], "vintrel": [false]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->entrada.rueda_raton, "natural");
  EXPECT_EQ(r->entrada.rueda_touchpad, "");
  EXPECT_FALSE(r->vintrel.reactive);
  EXPECT_TRUE(r->vintrel.idle_blink);

  auto positional = from_text<NurelConfig>(R"(["aurora", false, 6])");
  ASSERT_TRUE(positional);
  EXPECT_EQ(positional->theme_variant, "aurora");
  EXPECT_FALSE(positional->theme_drift);
  EXPECT_EQ(positional->theme_drift_hours, 6u);
  EXPECT_EQ(positional->accent, "gradient");

  // An array longer than the struct's field list fails; the text and tree readers word that error
  // differently, so each message is checked on its own.
  for (const char* text : {R"({"entrada": ["a", "b", "c"]})",
                           R"({"ai": {"voz": ["a", "b", "c", false, false, true]}})"}) {
    auto too_long = from_text<NurelConfig>(text);
    ASSERT_FALSE(too_long);
    EXPECT_NE(too_long.error().message.find("fewer elements in array"), std::string::npos)
        << too_long.error().message;
    auto too_long_tree = from_json<NurelConfig>(tree(text));
    ASSERT_FALSE(too_long_tree);
    EXPECT_NE(too_long_tree.error().message.find("invalid length"), std::string::npos);
  }
}

// The text reader rejects a repeated field name outright, while the KeepLast tree already holds
// only the last value, so from_json succeeds with b.
TEST(JsonForm, RepeatedKeysInTextAndTree) {
  const char* text = R"({"lang": "a", "lang": "b"})";
  auto direct = from_text<NurelConfig>(text);
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().message, "duplicate field `lang`");
  auto via_tree = from_json<NurelConfig>(tree(text));
  ASSERT_TRUE(via_tree);
  EXPECT_EQ(via_tree->lang, "b");

  // Inside a map a repeated key is no error: the last value wins.
  auto palette = from_text<NurelConfig>(R"({"palette": {"accent": "#111", "accent": "#222"}})");
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->palette.at("accent"), "#222");

  // Sections follow the same rule as the full record, even when the first of the repeated values
  // is null.
  EXPECT_FALSE(from_text<VozSettings>(R"({"stt": "a", "stt": "b"})"));
  EXPECT_FALSE(from_text<AgenteSettings>(R"({"perfil": null, "perfil": "x"})"));
  auto voice = from_json<VozSettings>(tree(R"({"stt": "a", "stt": "b"})"));
  ASSERT_TRUE(voice);
  EXPECT_EQ(voice->stt, "b");
}

// The value must be the only content apart from trailing whitespace, and empty text fails.
TEST(JsonForm, TrailingTextAndDepth) {
  EXPECT_FALSE(from_text<NurelConfig>("{} {}"));
  EXPECT_FALSE(from_text<NurelConfig>("{}x"));
  EXPECT_TRUE(from_text<NurelConfig>("{}\n\n"));
  EXPECT_FALSE(from_text<NurelConfig>(""));
  // The record is the first level; an unknown key may hold 127 more.
  const auto with_unknown_key = [](int levels) {
    return R"({"nota": )" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  // 127 brackets inside the record make 128 levels in all, which passes; 128 brackets make 129 and
  // fail with the recursion message.
  EXPECT_TRUE(from_text<NurelConfig>(with_unknown_key(127)));
  auto deep = from_text<NurelConfig>(with_unknown_key(128));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "recursion limit exceeded");
}

// All thirty top-level keys are written in sorted order, maps as objects and accents as an array
// of the default colors.
TEST(JsonForm, WritesTheThirtyKeysSorted) {
  const json::Value v = to_json(NurelConfig{});
  const auto keys = keys_of(v);
  ASSERT_EQ(keys.size(), 30u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.front(), "accent");
  EXPECT_EQ(keys.back(), "wallpaper_provider");
  EXPECT_TRUE(v.find("modules")->is_object());
  EXPECT_TRUE(v.find("palette")->is_object());
  ASSERT_TRUE(v.find("accents")->is_array());
  EXPECT_EQ(*v.find("accents")->as_array()->at(0).as_string(), "#6E8CDC");
  EXPECT_EQ(*v.find("accents")->as_array()->at(4).as_string(), "#8FB58C");

  // to_text indents two spaces per level and ends without a newline; the nested check shows
  // sections are sorted the same way.
  const std::string text = to_text(NurelConfig{});
  EXPECT_EQ(text.rfind("{\n  \"accent\": \"gradient\",\n  \"accent_gradient_intensity\": 50,", 0),
            0u)
      << text;
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.find("\n    \"llm\": {\n      \"alcance\": \"\",\n      \"api_key\": \"\",\n      "
                      "\"backend\": \"deepseek\","),
            std::string::npos);
}

// Uses values at the edges of their types (u64 max, u8 255), maps, an added model with a role,
// optional and list fields, and a string with a leading space, all of which both round trips must
// keep exactly.
TEST(JsonForm, RoundTrips) {
  NurelConfig c;
  c.palette = {{"bg_app", "#000"}, {"accent", "#fff"}};
  c.modules["otro"] = false;
  c.tevrin_opacity = 255;
  c.ai.agregar_ia();
  c.ai.set_ia_campo("IA", "api_key", "sk");
  c.ai.by_role["code"] = "IA";
  c.ai.semantic.dim = 18446744073709551615ull;
  c.agent.root = false;
  c.agent.desktops = {0, 3};
  c.agent.granted_at = 18446744073709551615ull;
  c.quota.stories = 7;
  c.entrada.rueda_touchpad = " natural";
  // all_absent is included so a record with empty fields must read back equal instead of being
  // refilled with defaults.
  for (const NurelConfig& record : {NurelConfig{}, c, all_absent()}) {
    auto back = from_text<NurelConfig>(to_text(record));
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, record);
    auto back_tree = from_json<NurelConfig>(to_json(record));
    ASSERT_TRUE(back_tree);
    EXPECT_EQ(*back_tree, record);
  }
}

// Each section writes every key, sorted, under its stored names, so wake_word appears as llamado;
// strings are written as given, surrounding spaces included.
TEST(JsonForm, SmallSectionsWriteEveryKeySorted) {
  EXPECT_EQ(keys_of(to_json(VozSettings{})),
            (std::vector<std::string>{"llamado", "manos_libres", "stt", "tts", "wake"}));
  EXPECT_EQ(keys_of(to_json(SemanticSettings{})),
            (std::vector<std::string>{"dim", "enabled", "socket"}));
  EXPECT_EQ(keys_of(to_json(CuotaSettings{})),
            (std::vector<std::string>{"certificador_bin", "historias"}));
  EXPECT_EQ(to_text(to_json(CuotaSettings{})),
            "{\n  \"certificador_bin\": \"\",\n  \"historias\": 0\n}");

  VozSettings v;
  v.wake_word = "  hola ";
  EXPECT_EQ(*to_json(v).find("llamado")->as_string(), "  hola ");

  auto semantic = from_text<SemanticSettings>(R"({"dim": 8})");
  ASSERT_TRUE(semantic);
  // A section read from an object keeps absent keys at their defaults and takes only dim.
  EXPECT_EQ(*semantic, (SemanticSettings{.enabled = false, .socket = "", .dim = 8}));
  EXPECT_EQ(*from_text<VozSettings>("[]"), VozSettings{});
  EXPECT_EQ(*from_text<VozSettings>("{}"), VozSettings{});
  // u64 max is accepted and one more is rejected; an array longer than the section's fields also
  // fails.
  EXPECT_EQ(from_text<CuotaSettings>(R"({"historias": 18446744073709551615})")->stories,
            18446744073709551615ull);
  EXPECT_FALSE(from_text<CuotaSettings>(R"({"historias": 18446744073709551616})"));
  EXPECT_FALSE(from_text<CuotaSettings>(R"([1, 2, 3])"));
}

// The agent section always writes its fixed keys, while optional fields appear only when set: root
// shows even as false and vanishes after reset, and observe stays out while unset.
TEST(JsonForm, AgentSection) {
  const json::Value d = to_json(AgenteSettings{});
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"autoridades", "concedido_en", "concesion_path",
                                                  "exigir_firma", "perfil", "revocado", "sesion",
                                                  "vencimiento"}));
  EXPECT_TRUE(d.find("autoridades")->as_array()->empty());

  AgenteSettings a;
  a.root = false;
  a.turn = true;
  a.desktops = {0, 3};
  a.machines = {"pc"};
  const json::Value w = to_json(a);
  EXPECT_EQ(*w.find("root")->as_bool(), false);
  EXPECT_EQ(*w.find("turno")->as_bool(), true);
  EXPECT_EQ(w.find("observe"), nullptr);
  EXPECT_NE(w.find("escritorios"), nullptr);
  EXPECT_EQ(w.find("unidades"), nullptr);
  a.root.reset();
  EXPECT_EQ(to_json(a).find("root"), nullptr);

  EXPECT_EQ(from_text<AgenteSettings>(R"({"root": null})")->root, std::nullopt);
  EXPECT_EQ(*from_text<AgenteSettings>("{}"), AgenteSettings{});
  EXPECT_EQ(*from_text<AgenteSettings>("[]"), AgenteSettings{});
  // A positional array fills profile and then turn, leaving the rest unset; a 25-element array is
  // rejected as too long.
  auto pair = from_text<AgenteSettings>(R"(["p", true])");
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->profile, "p");
  EXPECT_EQ(pair->turn, true);
  EXPECT_EQ(pair->observe, std::nullopt);
  std::string twenty_five = "[\"p\"";
  for (int i = 0; i < 24; ++i)
    twenty_five += ", null";
  twenty_five += "]";
  EXPECT_FALSE(from_text<AgenteSettings>(twenty_five));
  EXPECT_TRUE(from_text<AgenteSettings>(
      R"({"concedido_en": 18446744073709551615, "escritorios": [0, 3]})"));
  // Negative, fractional and over-u64 numbers, a string for a boolean, a null inside a list and a
  // null list are all rejected.
  for (const char* bad : {R"({"concedido_en": -1})", R"({"concedido_en": 1.5})",
                          R"({"concedido_en": 18446744073709551616})", R"({"revocado": "true"})",
                          R"({"unidades": [null]})", R"({"autoridades": null})"}) {
    EXPECT_FALSE(from_text<AgenteSettings>(bad)) << bad;
  }
  // Key matching is case-sensitive: Perfil is ignored, not read as perfil.
  auto unknown = from_text<AgenteSettings>(R"({"Perfil": "x", "otro": {"a": [1]}})");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->profile, "");
}

TEST(JsonForm, AiSectionOmitsEmptyListAndMaps) {
  // Each entry under ias gives a name plus LLM settings read from the same object, and unknown
  // keys inside it are ignored.
  auto a = from_text<AiConfig>(R"({"ias": [{"nombre": "X", "model": "m", "nota": 1}]})");
  ASSERT_TRUE(a) << a.error().to_string();
  ASSERT_EQ(a->models.size(), 1u);
  EXPECT_EQ(a->models[0].name, "X");
  EXPECT_EQ(a->models[0].settings.model, "m");
  EXPECT_EQ(a->models[0].settings.backend, "");
  EXPECT_EQ(a->llm, LlmSettings{});
  EXPECT_TRUE(a->by_role.empty());
  // ias is written only when the list has entries and por_rol only when the map does, so a default
  // AiConfig writes four keys.
  const json::Value w = to_json(*a);
  EXPECT_EQ(keys_of(w),
            (std::vector<std::string>{"ias", "llm", "principal_nombre", "semantic", "voz"}));
  EXPECT_EQ(
      keys_of(w.find("ias")->as_array()->at(0)),
      (std::vector<std::string>{"alcance", "api_key", "backend", "endpoint", "model", "nombre"}));
  EXPECT_EQ(keys_of(to_json(AiConfig{})),
            (std::vector<std::string>{"llm", "principal_nombre", "semantic", "voz"}));
}

} // namespace
} // namespace nurel_config
