/*
 * Reads, writes and repairs scenario packs as JSON. A scenario parses either as an object keyed
 * params, weights and conceptos, or as a three-element array in that order, and nothing may follow
 * it in the text. write_scenario always emits the object form. sanitize_scenario rewrites a parsed
 * scenario in place to fit the map and editor ranges, and returns one Spanish note per kind of
 * change. The remaining functions locate the user's pack file and parse the built-in concept packs
 * by index.
 */
#include "velmorin_app_tavok/packs.h"

#include <algorithm>
#include <cmath>
#include <expected>
#include <variant>

#include "platform/dirs/dirs.h"
#include "velmorin_app_tavok/slots.h"
#include "velmorin_core/concepts_json.h"
#include "velmorin_core/params_json.h"
#include "velmorin_iso/zweights_json.h"

namespace velmorin_app_tavok::packs {

namespace json = platform::json;

namespace {

// Object form: keys may come in any order and unknown keys are skipped. Each known key may appear
// only once, and only conceptos is required; params and weights keep Escenario's defaults when
// absent.
json::Result<Escenario> read_scenario_object(json::Reader& r) {
  if (auto ok = r.begin_object(); !ok)
    return std::unexpected(ok.error());
  Escenario e;
  bool seen_params = false, seen_weights = false, seen_conceptos = false;
  for (;;) {
    auto key = r.next_key();
    if (!key)
      return std::unexpected(key.error());
    // An empty key marks the end of the object.
    if (!*key)
      break;
    // Marks the field as seen and reports whether it already was, so a second "params" fails
    // instead of overwriting the first.
    const auto duplicate = [&](bool& seen) -> bool {
      if (seen)
        return true;
      seen = true;
      return false;
    };
    if (**key == "params") {
      if (duplicate(seen_params))
        return std::unexpected(r.error(json::messages::duplicate_field("params")));
      auto p = velmorin_core::read_optional_sim_params(r);
      if (!p)
        return std::unexpected(p.error());
      e.params = *p;
    } else if (**key == "weights") {
      if (duplicate(seen_weights))
        return std::unexpected(r.error(json::messages::duplicate_field("weights")));
      auto w = velmorin_iso::read_optional_zweights(r);
      if (!w)
        return std::unexpected(w.error());
      e.weights = *w;
    } else if (**key == "conceptos") {
      if (duplicate(seen_conceptos))
        return std::unexpected(r.error(json::messages::duplicate_field("conceptos")));
      auto c = velmorin_core::read_conceptos(r);
      if (!c)
        return std::unexpected(c.error());
      e.conceptos = std::move(*c);
    } else if (auto ok = r.skip_value(); !ok) {
      return std::unexpected(ok.error());
    }
  }
  // Checked after the loop, so an object holding only params and weights is rejected.
  if (!seen_conceptos)
    return std::unexpected(r.error(json::messages::missing_field("conceptos")));
  return e;
}

// Array form: positional params, weights and conceptos, with no names to check.
json::Result<Escenario> read_scenario_array(json::Reader& r) {
  if (auto ok = r.begin_array(); !ok)
    return std::unexpected(ok.error());
  Escenario e;
  // Checks that another element exists. got is the count already read and goes into the length
  // error; for example, a two-element array fails at next(2) with got 2.
  const auto next = [&](std::size_t got) -> json::Result<void> {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more)
      return std::unexpected(
          r.error(json::messages::invalid_length(got, "struct Escenario with 3 elements")));
    return {};
  };
  if (auto ok = next(0); !ok)
    return std::unexpected(ok.error());
  auto p = velmorin_core::read_optional_sim_params(r);
  if (!p)
    return std::unexpected(p.error());
  e.params = *p;
  if (auto ok = next(1); !ok)
    return std::unexpected(ok.error());
  auto w = velmorin_iso::read_optional_zweights(r);
  if (!w)
    return std::unexpected(w.error());
  e.weights = *w;
  if (auto ok = next(2); !ok)
    return std::unexpected(ok.error());
  auto c = velmorin_core::read_conceptos(r);
  if (!c)
    return std::unexpected(c.error());
  e.conceptos = std::move(*c);
  // The array must close right after the third element.
  if (auto ok = r.end_array(); !ok)
    return std::unexpected(ok.error());
  return e;
}

// Serialises the params and looks for "null", so every field is covered without naming each one
// here.
bool finite_params(const velmorin_core::SimParams& p) {
  json::PrettyWriter w;
  velmorin_core::write_sim_params(w, p);
  // The writer spells every non-finite number as null.
  return w.text().find("null") == std::string::npos;
}

} // namespace

// Dispatches on the kind of the first token; anything but an object or an array fails as an
// invalid type. After a successful read, expect_end rejects any content that follows, such as a
// second object.
json::Result<Escenario> parse_scenario(std::string_view text) {
  json::Reader r(text);
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  // Placeholder only: every branch below either assigns e or returns.
  json::Result<Escenario> e = std::unexpected(json::Error{});
  if (*kind == json::Kind::Object)
    e = read_scenario_object(r);
  else if (*kind == json::Kind::Array)
    e = read_scenario_array(r);
  else
    return std::unexpected(r.invalid_type("struct Escenario"));
  if (!e)
    return e;
  if (auto ok = r.expect_end(); !ok)
    return std::unexpected(ok.error());
  return e;
}

std::string write_scenario(const Escenario& scenario) {
  json::PrettyWriter w;
  w.begin_object();
  velmorin_core::write_sim_params_entry(w, "params", scenario.params);
  velmorin_iso::write_zweights_entry(w, "weights", scenario.weights);
  velmorin_core::write_conceptos_entry(w, "conceptos", scenario.conceptos);
  w.end_object();
  return w.text();
}

// Concepts are truncated to kMaxConceptos first, so the later loops touch only kept items. Each
// stage adds at most one note, except params, which can add one per slot and one for
// max_population.
std::vector<std::string> sanitize_scenario(Escenario& e) {
  std::vector<std::string> notes;
  if (e.conceptos.items.size() > kMaxConceptos) {
    notes.push_back("se conservan los primeros " + std::to_string(kMaxConceptos) + " de " +
                    std::to_string(e.conceptos.items.size()) + " conceptos");
    e.conceptos.items.resize(kMaxConceptos);
  }
  bool changed = false;
  // A non-finite value becomes lo, and any other value is clamped into [lo, hi]; any rewrite sets
  // changed. For example, 300 in [0, 239] becomes 239 and -inf becomes 0.
  const auto place = [&](float& v, float lo, float hi) {
    const float fixed = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (fixed != v || std::isnan(v)) {
      v = fixed;
      changed = true;
    }
  };
  std::size_t moved = 0;
  for (auto& c : e.conceptos.items) {
    // changed is reset for each concept, so moved counts concepts, not fields: a concept with both
    // x and y outside the map counts once.
    changed = false;
    place(c.pos_x, 0.0f, 239.0f);
    place(c.pos_y, 0.0f, 239.0f);
    place(c.radius, 0.0f, kMaxConceptoRadius);
    moved += changed ? 1 : 0;
  }
  if (moved > 0)
    notes.push_back(std::to_string(moved) + " conceptos llevados dentro del mapa (posición en " +
                    "[0, 239], radio en [0, " + std::to_string(int(kMaxConceptoRadius)) + "])");
  // The concept editor's ranges: a modifier of 1e38 is finite, yet drives a field to infinity
  // within a few ticks. A persuasion (which the editor does not set) pulls at most all the way
  // to a profile within the traits' range, so the pull never overshoots.
  std::size_t reined = 0;
  for (auto& c : e.conceptos.items) {
    changed = false;
    for (float* v : {&c.mods.materia, &c.mods.psique, &c.mods.poder, &c.mods.oro})
      place(*v, -1.0f, 1.0f);
    if (c.hack) {
      auto& hack = *c.hack;
      if (auto* energy = std::get_if<velmorin_core::trigger::EnergiaBajo>(&hack.trigger))
        place(energy->value, 0.0f, 100.0f);
      // The age threshold is only capped above, at 1000.
      if (auto* age = std::get_if<velmorin_core::trigger::EdadSobre>(&hack.trigger);
          age && age->value > 1000) {
        age->value = 1000;
        changed = true;
      }
      // The duration is clamped into [1, 500]; for example, 0 becomes 1 and 900 becomes 500.
      if (const auto d = std::clamp<std::uint32_t>(hack.duration, 1, 500); d != hack.duration) {
        hack.duration = d;
        changed = true;
      }
    }
    if (c.persuasion) {
      for (float& t : c.persuasion->target_psi)
        place(t, 0.0f, 1.0f);
      place(c.persuasion->rate, 0.0f, 1.0f);
    }
    reined += changed ? 1 : 0;
  }
  if (reined > 0)
    notes.push_back(std::to_string(reined) +
                    " conceptos llevados a los rangos del editor (modificadores en [-1, 1], " +
                    "umbral de energía en [0, 100], edad en [0, 1000], duración en [1, 500], " +
                    "persuasión en [0, 1])");
  if (e.weights) {
    // The same range as the weight sliders.
    auto& w = *e.weights;
    changed = false;
    for (float* v : {&w.materia, &w.psique, &w.poder, &w.oro, &w.degradacion})
      place(*v, -2.0f, 2.0f);
    if (changed)
      notes.push_back("pesos de altura llevados a [-2, 2]");
  }
  if (e.params) {
    auto& p = *e.params;
    // Non-finite params are dropped whole, not repaired, so a later load leaves the current
    // parameters in place.
    if (!finite_params(p)) {
      notes.push_back("parámetros con valores no finitos descartados");
      e.params.reset();
    } else {
      // Each slot goes through set_param_value, which applies that slot's own limits; a note is
      // added only when the value read back differs.
      for (std::size_t i = 0; i < kParamSlotCount; ++i) {
        const auto slot = static_cast<ParamSlot>(i);
        const float v = param_value(p, slot);
        set_param_value(p, slot, v);
        if (param_value(p, slot) != v)
          notes.push_back(std::string(param_key(slot)) + " llevado a " +
                          std::to_string(param_value(p, slot)));
      }
      // Zero counts as out of range too, and is replaced by kMaxPopulation.
      if (p.max_population == 0 || p.max_population > kMaxPopulation) {
        notes.push_back("max_population llevado a " + std::to_string(kMaxPopulation));
        p.max_population = kMaxPopulation;
      }
    }
  }
  return notes;
}

// None when the platform gives no folders for the application; otherwise pack.json in its config
// folder.
std::optional<std::filesystem::path> user_scenario_path() {
  const auto folders = platform::dirs::for_application("velmorin");
  if (!folders)
    return std::nullopt;
  return folders->config / "pack.json";
}

// An empty Conceptos when the first built-in cannot be parsed or none exists.
velmorin_core::Conceptos default_conceptos() {
  return builtin_conceptos(0).value_or(velmorin_core::Conceptos{});
}

// The embedded JSON is parsed again on every call; an index out of range or a parse failure gives
// nullopt.
std::optional<velmorin_core::Conceptos> builtin_conceptos(std::size_t index) {
  if (index >= BUILTIN_SCENARIOS.size())
    return std::nullopt;
  auto pack = velmorin_core::parse_conceptos(BUILTIN_SCENARIOS[index].json);
  if (!pack)
    return std::nullopt;
  return std::move(*pack);
}

} // namespace velmorin_app_tavok::packs
