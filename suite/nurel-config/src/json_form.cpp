// JSON form of the configuration record and its sections: one table of fields per record
// serves the text reader, the tree reader and the tree writer.
//
// Sections: field tables, writers, readers, entry points.

#include "nurel_config/json_form.h"

#include "key_order.h"

#include <platform/json/record.h>

#include <array>
#include <utility>

namespace nurel_config {

namespace json = platform::json;
using json::Result;
using json::Value;

// ---------------------------------------------------------------------------------------
// Field tables, in reading order (the order of the array form). Every field may be absent;
// a record read from an array refuses elements past its last field.

namespace {

// Every field in these tables is optional, so a key missing from the input leaves the value the
// read started from, as the readers further down set out.
constexpr json::Presence kOptional = json::Presence::Optional;
// Under this array form a record written as a JSON array is still accepted, and elements past its
// last field are refused.
constexpr json::ArrayForm kCounted = json::ArrayForm::CountingSurplus;
using Text = json::String;
using Flag = json::Bool;
using Texts = json::List<json::String>;

// This is shorthand for a table entry that reads and writes member `Member` under `key` with
// `Codec`, and whose key may be missing.
template <auto Member, class Codec> constexpr auto optional(std::string_view key) {
  return json::field<Member, Codec>(key, kOptional);
}
// Keys made with this helper are optional on read, the same as with `optional`; they differ only
// in being built with json::field_when_set.
template <auto Member, class Codec> constexpr auto when_set(std::string_view key) {
  return json::field_when_set<Member, Codec>(key, kOptional);
}

// Each entry pairs a member with the key used in the file. The key string, not the member name, is
// what files hold, so renaming a key changes the file form. The order of the entries is the order
// of the array form.
constexpr auto kEntradaConfig =
    json::record<EntradaConfig>("EntradaConfig",
                                {optional<&EntradaConfig::rueda_raton, Text>("rueda_raton"),
                                 optional<&EntradaConfig::rueda_touchpad, Text>("rueda_touchpad")},
                                kCounted);

// The file keys differ from the member names here ("reactiva" for `reactive`, "titila_idle" for
// `idle_blink`), so a search by member name will not find them in a file.
constexpr auto kVintrel =
    json::record<VintrelSettings>("VintrelSettings",
                                  {optional<&VintrelSettings::reactive, Flag>("reactiva"),
                                   optional<&VintrelSettings::idle_blink, Flag>("titila_idle")},
                                  kCounted);

// The key for `wake_word` is "llamado". VozSettings::effective_llamado falls back to "tevrin" when
// the stored word is blank.
constexpr auto kVozSettings = json::record<VozSettings>(
    "VozSettings",
    {optional<&VozSettings::stt, Text>("stt"), optional<&VozSettings::tts, Text>("tts"),
     optional<&VozSettings::wake_word, Text>("llamado"), optional<&VozSettings::wake, Flag>("wake"),
     optional<&VozSettings::hands_free, Flag>("manos_libres")},
    kCounted);

// The `dim` field is read as an unsigned 64-bit number, so a negative or fractional value in the
// file fails the read.
constexpr auto kSemantic =
    json::record<SemanticSettings>("SemanticSettings",
                                   {optional<&SemanticSettings::enabled, Flag>("enabled"),
                                    optional<&SemanticSettings::socket, Text>("socket"),
                                    optional<&SemanticSettings::dim, json::U64>("dim")},
                                   kCounted);

// The key for `stories` is "historias", and it is also read as an unsigned 64-bit number.
constexpr auto kCuotaSettings = json::record<CuotaSettings>(
    "CuotaSettings",
    {optional<&CuotaSettings::certifier_bin, Text>("certificador_bin"),
     optional<&CuotaSettings::stories, json::U64>("historias")},
    kCounted);

// kNamed reuses this table entry by entry through read_named_setting, write_named_setting and
// named_setting_tree. Adding, removing or reordering a field here changes the keys a named model
// accepts.
constexpr auto kLlm = json::record<LlmSettings>("LlmSettings",
                                                {optional<&LlmSettings::backend, Text>("backend"),
                                                 optional<&LlmSettings::model, Text>("model"),
                                                 optional<&LlmSettings::api_key, Text>("api_key"),
                                                 optional<&LlmSettings::endpoint, Text>("endpoint"),
                                                 optional<&LlmSettings::scope, Text>("alcance")},
                                                kCounted);

// A named model: its name beside the fields of its settings, taken from kLlm.
template <std::size_t I>
Result<void> read_named_setting(json::Reader& r, NamedLlm& n, std::string_view key) {
  // The I-th LlmSettings field is read into the `settings` member of the NamedLlm, under the same
  // key it has in kLlm.
  return kLlm.fields[I].read(r, n.settings, key);
}
// This writes the I-th LlmSettings field from `n.settings`, so a named model writes its settings
// flat beside its name.
template <std::size_t I> void write_named_setting(json::PrettyWriter& w, const NamedLlm& n) {
  kLlm.fields[I].write(w, n.settings);
}
// This gives the tree of the I-th LlmSettings field taken from `n.settings`.
template <std::size_t I> Value named_setting_tree(const NamedLlm& n) {
  return kLlm.fields[I].tree(n.settings);
}
// Builds one array of fields: "nombre" first, then one forwarding Field per kLlm entry, using that
// entry's name. The fourth slot of each forwarding Field is left null. With kLlm's five entries
// the array has six: nombre, backend, model, api_key, endpoint and alcance.
template <std::size_t... I> constexpr auto named_fields(std::index_sequence<I...>) {
  // The size 1 + sizeof...(I) counts the name plus one slot per index, so it tracks
  // kLlm.fields.size() without being edited.
  return std::array<json::Field<NamedLlm>, 1 + sizeof...(I)>{
      {optional<&NamedLlm::name, Text>("nombre"),
       json::Field<NamedLlm>{kLlm.fields[I].name, read_named_setting<I>, write_named_setting<I>,
                             nullptr, named_setting_tree<I>}...}};
}
// Only an object: the name and the settings stand side by side.
constexpr auto kNamed =
    json::record<NamedLlm>("NamedLlm", named_fields(std::make_index_sequence<kLlm.fields.size()>{}),
                           json::ArrayForm::Refused);

// Nested records are read and written through their own tables: "llm" uses kLlm, each element of
// "ias" uses kNamed, "semantic" uses kSemantic and "voz" uses kVozSettings. "por_rol" and
// "por_app" are maps from text to text.
constexpr auto kAi =
    json::record<AiConfig>("AiConfig",
                           {optional<&AiConfig::llm, json::Nested<kLlm>>("llm"),
                            optional<&AiConfig::principal_nombre, Text>("principal_nombre"),
                            when_set<&AiConfig::models, json::List<json::Nested<kNamed>>>("ias"),
                            when_set<&AiConfig::by_role, json::Map<Text>>("por_rol"),
                            when_set<&AiConfig::by_app, json::Map<Text>>("por_app"),
                            optional<&AiConfig::semantic, json::Nested<kSemantic>>("semantic"),
                            optional<&AiConfig::voice, json::Nested<kVozSettings>>("voz")},
                           kCounted);

using A = AgenteSettings;
using Capability = json::Nullable<Flag>;
// Each capability is a Nullable<Flag>, so besides true and false it can hold JSON null. The lists
// (escritorios, unidades, deploy_origenes, and so on) are built with when_set, while authorities
// ("autoridades") is built with optional.
constexpr auto kAgenteSettings =
    json::record<AgenteSettings>("AgenteSettings",
                                 {optional<&A::profile, Text>("perfil"),
                                  when_set<&A::turn, Capability>("turno"),
                                  when_set<&A::observe, Capability>("observe"),
                                  when_set<&A::compositor, Capability>("compositor"),
                                  when_set<&A::control_plane, Capability>("control_plane"),
                                  when_set<&A::deploy, Capability>("deploy"),
                                  when_set<&A::unit_restart, Capability>("unit_restart"),
                                  when_set<&A::identity_bus, Capability>("identity_bus"),
                                  when_set<&A::network, Capability>("network"),
                                  when_set<&A::document_write, Capability>("document_write"),
                                  when_set<&A::root, Capability>("root"),
                                  optional<&A::expiry, Text>("vencimiento"),
                                  optional<&A::session, Text>("sesion"),
                                  optional<&A::granted_at, json::U64>("concedido_en"),
                                  optional<&A::revoked, Flag>("revocado"),
                                  optional<&A::require_signature, Flag>("exigir_firma"),
                                  optional<&A::authorities, Texts>("autoridades"),
                                  optional<&A::grant_path, Text>("concesion_path"),
                                  when_set<&A::desktops, json::List<json::U64>>("escritorios"),
                                  when_set<&A::units, Texts>("unidades"),
                                  when_set<&A::deploy_sources, Texts>("deploy_origenes"),
                                  when_set<&A::deploy_targets, Texts>("deploy_destinos"),
                                  when_set<&A::machines, Texts>("equipos"),
                                  when_set<&A::documents, Texts>("documentos")},
                                 kCounted);

using C = NurelConfig;
// This table is the top level of the file. Each section is nested through the table defined above
// it. Because a constexpr table can only name tables already defined, a new section's table must
// be placed before this one.
constexpr auto kNurel = json::record<NurelConfig>(
    "NurelConfig",
    {optional<&C::theme_variant, Text>("theme_variant"),
     optional<&C::theme_drift, Flag>("theme_drift"),
     optional<&C::theme_drift_hours, json::U32>("theme_drift_hours"),
     optional<&C::accent_gradient_span, json::U32>("accent_gradient_span"),
     optional<&C::accent_gradient_intensity, json::U32>("accent_gradient_intensity"),
     optional<&C::accent_gradient_speed, json::U32>("accent_gradient_speed"),
     optional<&C::recording_fake_time, Text>("recording_fake_time"),
     optional<&C::recording_gradient_span, json::U32>("recording_gradient_span"),
     optional<&C::recording_gradient_speed, json::U32>("recording_gradient_speed"),
     optional<&C::accent, Text>("accent"),
     optional<&C::palette, json::Map<Text>>("palette"),
     optional<&C::icon_palette, json::Map<Text>>("icon_palette"),
     optional<&C::accents, Texts>("accents"),
     optional<&C::lang, Text>("lang"),
     optional<&C::timefmt_24h, Flag>("timefmt_24h"),
     optional<&C::confirm_destructive, Flag>("confirmar_destructivas"),
     optional<&C::modules, json::Map<Flag>>("modules"),
     optional<&C::teeth_outside, Flag>("dientes_outside"),
     optional<&C::sidebar_docked, Flag>("sidebar_docked"),
     optional<&C::tevrin_opacity, json::U8>("tevrin_opacidad"),
     optional<&C::wallpaper_provider, Text>("wallpaper_provider"),
     optional<&C::wallpaper_interval_hours, json::U32>("wallpaper_interval_hours"),
     optional<&C::wallpaper_kind, Text>("wallpaper_kind"),
     optional<&C::wallpaper_anim_path, Text>("wallpaper_anim_path"),
     optional<&C::wallpaper_procedural, Text>("wallpaper_procedural"),
     optional<&C::ai, json::Nested<kAi>>("ai"),
     optional<&C::quota, json::Nested<kCuotaSettings>>("cuota"),
     optional<&C::entrada, json::Nested<kEntradaConfig>>("entrada"),
     optional<&C::vintrel, json::Nested<kVintrel>>("vintrel"),
     optional<&C::agent, json::Nested<kAgenteSettings>>("agente")},
    kCounted);

// The table of each record type.
template <class T> constexpr const auto& table_of();
// These specializations tie each record type to its table. tree_of and read_text find the table
// only through table_of, so a type with no specialization here cannot be written or read by them.
template <> constexpr const auto& table_of<NurelConfig>() {
  return kNurel;
}
template <> constexpr const auto& table_of<EntradaConfig>() {
  return kEntradaConfig;
}
template <> constexpr const auto& table_of<VintrelSettings>() {
  return kVintrel;
}
template <> constexpr const auto& table_of<AiConfig>() {
  return kAi;
}
template <> constexpr const auto& table_of<LlmSettings>() {
  return kLlm;
}
template <> constexpr const auto& table_of<NamedLlm>() {
  return kNamed;
}
template <> constexpr const auto& table_of<AgenteSettings>() {
  return kAgenteSettings;
}
template <> constexpr const auto& table_of<VozSettings>() {
  return kVozSettings;
}
template <> constexpr const auto& table_of<SemanticSettings>() {
  return kSemantic;
}
template <> constexpr const auto& table_of<CuotaSettings>() {
  return kCuotaSettings;
}

// The tree is built in table order and then key-sorted at every level. For kVozSettings, the table
// order stt, tts, llamado, wake, manos_libres becomes llamado, manos_libres, stt, tts, wake.
template <class T> Value tree_of(const T& record) {
  Value tree = json::record_tree(table_of<T>(), record);
  detail::sort_keys(tree);
  return tree;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Writers

Value to_json(const NurelConfig& c) {
  // Every to_json overload goes through tree_of, so each returned tree has sorted keys, the same
  // order leer_json gives a parsed file.
  return tree_of(c);
}
Value to_json(const EntradaConfig& e) {
  return tree_of(e);
}
Value to_json(const VintrelSettings& v) {
  return tree_of(v);
}
Value to_json(const AiConfig& a) {
  return tree_of(a);
}
Value to_json(const LlmSettings& l) {
  return tree_of(l);
}
// A NamedLlm tree is one flat object: "nombre" beside backend, model, api_key, endpoint and
// alcance.
Value to_json(const NamedLlm& n) {
  return tree_of(n);
}
Value to_json(const AgenteSettings& a) {
  return tree_of(a);
}
Value to_json(const VozSettings& v) {
  return tree_of(v);
}
Value to_json(const SemanticSettings& s) {
  return tree_of(s);
}
Value to_json(const CuotaSettings& c) {
  return tree_of(c);
}

std::string to_text(const Value& tree) {
  // The text is rendered with keys in ascending order, whatever the order inside `tree`.
  return json::to_pretty(tree, json::PrettyWriter::KeyOrder::Ascending);
}
// A record's text is the pretty rendering of its sorted tree, so writing a record and writing its
// tree produce the same text.
std::string to_text(const NurelConfig& c) {
  return to_text(to_json(c));
}

// ---------------------------------------------------------------------------------------
// Readers. Each starts from the record's absent values and overwrites what is present.

namespace {

// What a read starts from: the record's absent values, which differ from the default record
// in the wallpaper kind and style and in the AI section.
template <class T> T absent() {
  // For every record type except NurelConfig, the starting point of a read is the
  // value-initialized record.
  return T{};
}
template <> NurelConfig absent<NurelConfig>() {
  // The loader merges files onto to_json(NurelConfig{}), so defaults reach a loaded record through
  // that tree. A text read alone fills an omitted "wallpaper_kind", "wallpaper_procedural" or "ai"
  // with these cleared values instead.
  NurelConfig c;
  c.wallpaper_kind.clear();
  c.wallpaper_procedural.clear();
  c.ai = AiConfig{};
  return c;
}

template <class T> Result<T> read_text(std::string_view text) {
  // The record is read from the text, starting from absent<T>(). Any parse or field error comes
  // back as the error of the Result.
  return json::read_whole(
      text, [](json::Reader& r) { return json::read_record(r, table_of<T>(), absent<T>()); });
}

// A tree reads as its compact text does; its errors carry no position, which would point
// into a text nobody wrote.
template <class T> Result<T> read_tree(const Value& v) {
  // The tree is turned into compact text and read by the text reader, so trees and texts share one
  // reading path and one set of errors.
  auto record = read_text<T>(json::to_compact(v));
  if (!record)
    return std::unexpected(json::Error{std::move(record.error().message), 0, 0});
  return record;
}

} // namespace

// Defines the from_json and from_text specializations for one record type. Each type listed below
// also needs a table_of specialization above.
#define NUREL_CONFIG_READER(T)                                                                     \
  template <> Result<T> from_json<T>(const Value& v) {                                             \
    return read_tree<T>(v);                                                                        \
  }                                                                                                \
  template <> Result<T> from_text<T>(std::string_view text) {                                      \
    return read_text<T>(text);                                                                     \
  }
// Adding a record type takes a table, a table_of specialization, a to_json overload and a line in
// this list.
NUREL_CONFIG_READER(NurelConfig)
NUREL_CONFIG_READER(EntradaConfig)
NUREL_CONFIG_READER(VintrelSettings)
NUREL_CONFIG_READER(AiConfig)
NUREL_CONFIG_READER(LlmSettings)
NUREL_CONFIG_READER(NamedLlm)
NUREL_CONFIG_READER(AgenteSettings)
NUREL_CONFIG_READER(VozSettings)
NUREL_CONFIG_READER(SemanticSettings)
NUREL_CONFIG_READER(CuotaSettings)
#undef NUREL_CONFIG_READER

} // namespace nurel_config
