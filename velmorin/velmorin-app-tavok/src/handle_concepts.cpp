// Placing, shaping, renaming and removing the concepts of the live world, and the scenarios
// that bring a whole concept list (with the user's file, parameters and height weights too).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "handlers.h"
#include "solvu_localize/localize.h"
#include "velmorin_app_tavok/packs.h"

namespace velmorin_app_tavok {

namespace {

using handlers::clamp_or;

// clamp(v, lo, hi) as a whole number; NaN and negatives give lo.
std::uint32_t clamp_whole(float v, float lo, float hi) {
  return static_cast<std::uint32_t>(clamp_or(v, lo, hi, lo));
}

} // namespace

void sim::spawn_concepto_at(Model& model, float x, float y) {
  auto& pack = model.sim.world.conceptos;
  velmorin_core::Concepto c;
  c.id = "nuevo-" + std::to_string(pack.items.size() + 1);
  c.sprite_id = 0;
  c.pos_x = clamp_or(x, 0.0f, 239.0f, 0.0f);
  c.pos_y = clamp_or(y, 0.0f, 239.0f, 0.0f);
  c.radius = 4.0f;
  model.selected = pack.add(std::move(c));
}

namespace handlers {

void apply(Model& model, Msg::ClearConcepts&, const Handle&) {
  model.sim.world.conceptos.clear();
  reset_hack_timers(model);
  model.selected.reset();
}

void apply(Model& model, Msg::SeedPack&, const Handle&) {
  model.sim.world.conceptos = packs::default_conceptos();
  model.selected.reset();
}

void apply(Model& model, Msg::SelectConcept& msg, const Handle&) {
  if (msg.index < model.sim.world.conceptos.items.size())
    model.selected = msg.index;
}

void apply(Model& model, Msg::DeselectConcept&, const Handle&) {
  model.selected.reset();
}

void apply(Model& model, Msg::ModDelta& msg, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr || msg.layer > 3)
    return;
  float* fields[] = {&c->mods.materia, &c->mods.psique, &c->mods.poder, &c->mods.oro};
  float& field = *fields[msg.layer];
  const float v = drag_value(model, {SliderField::Mod, msg.layer}, field, msg.d, msg.starts);
  field = clamp_or(v, -1.0f, 1.0f, 0.0f);
}

void apply(Model& model, Msg::RadiusDelta& msg, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr)
    return;
  const float v = drag_value(model, {SliderField::Radius, 0}, c->radius, msg.d, msg.starts);
  c->radius = clamp_or(v, 0.5f, 20.0f, 0.5f);
}

void apply(Model& model, Msg::DeleteConcept&, const Handle&) {
  const auto index = std::exchange(model.selected, std::nullopt);
  auto& pack = model.sim.world.conceptos;
  if (!index || *index >= pack.items.size())
    return;
  pack.remove(*index);
  reset_hack_timers(model);
}

void apply(Model& model, Msg::CreateConcept&, const Handle&) {
  sim::spawn_concepto_at(model, 120.0f, 120.0f);
}

void apply(Model& model, Msg::ToggleHack&, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr)
    return;
  if (c->hack) {
    c->hack.reset();
    return;
  }
  c->hack = velmorin_core::BehaviorHack{velmorin_core::trigger::Always{}, 2, 30};
}

void apply(Model& model, Msg::CycleTrigger&, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr || !c->hack)
    return;
  using namespace velmorin_core::trigger;
  auto& t = c->hack->trigger;
  if (std::holds_alternative<Always>(t))
    t = EnergiaBajo{15.0f};
  else if (std::holds_alternative<EnergiaBajo>(t))
    t = EdadSobre{100};
  else
    t = Always{};
}

void apply(Model& model, Msg::CycleAction&, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr || !c->hack)
    return;
  c->hack->forced_action = static_cast<std::uint8_t>((c->hack->forced_action + 1) % 6);
}

void apply(Model& model, Msg::HackValueDelta& msg, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr || !c->hack)
    return;
  using namespace velmorin_core::trigger;
  const SliderField field{SliderField::HackValue, 0};
  if (auto* energy = std::get_if<EnergiaBajo>(&c->hack->trigger)) {
    energy->value =
        clamp_or(drag_value(model, field, energy->value, msg.d, msg.starts), 0.0f, 100.0f, 0.0f);
  } else if (auto* age = std::get_if<EdadSobre>(&c->hack->trigger)) {
    age->value = clamp_whole(
        drag_value(model, field, static_cast<float>(age->value), msg.d, msg.starts), 0.0f, 1000.0f);
  }
}

void apply(Model& model, Msg::HackDurationDelta& msg, const Handle&) {
  auto* c = model.selected_concept();
  if (c == nullptr || !c->hack)
    return;
  const float v = drag_value(model, {SliderField::HackDuration, 0},
                             static_cast<float>(c->hack->duration), msg.d, msg.starts);
  c->hack->duration = clamp_whole(v, 1.0f, 500.0f);
}

void apply(Model& model, Msg::CycleSprite&, const Handle&) {
  if (auto* c = model.selected_concept())
    c->sprite_id = (c->sprite_id + 1) % 9;
}

void apply(Model& model, Msg::MoveConcept& msg, const Handle&) {
  if (auto* c = model.selected_concept()) {
    c->pos_x = clamp_or(c->pos_x + msg.dx, 0.0f, 239.0f, c->pos_x);
    c->pos_y = clamp_or(c->pos_y + msg.dy, 0.0f, 239.0f, c->pos_y);
  }
}

// Renaming.

void apply(Model& model, Msg::StartRename&, const Handle& handle) {
  if (auto* c = model.selected_concept()) {
    model.id_input.set_text(c->id);
    model.rename_from = c->id;
    model.renaming = true;
    // The field lives on the concepts tab: started from the menu on another tab, the keys
    // would otherwise rename the concept through a field nobody sees.
    if (model.panel_tab != PanelTab::Conceptos) {
      Msg::SelectTab select{PanelTab::Conceptos};
      apply(model, select, handle);
    }
    reveal_name_field(model);
  }
}

namespace {

// Empty, or only spaces and other white space: a name nobody can see in the list.
bool blank(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
  });
}

} // namespace

void end_rename(Model& model, std::optional<std::size_t> renamed) {
  if (!model.renaming)
    return;
  model.renaming = false;
  auto& items = model.sim.world.conceptos.items;
  if (renamed && *renamed < items.size() && blank(items[*renamed].id))
    items[*renamed].id = model.rename_from;
}

void apply(Model& model, Msg::EndRename&, const Handle&) {
  end_rename(model, model.selected);
}

void apply(Model& model, Msg::RenameKey& msg, const Handle&) {
  if (!model.renaming)
    return;
  if (!model.id_input.handle(text_input_event::Key{msg.key}, model.clipboard))
    return;
  if (auto* c = model.selected_concept())
    c->id = model.id_input.text();
}

void apply(Model& model, Msg::IdField& msg, const Handle& handle) {
  if (!model.renaming)
    return;
  (void)model.id_input.handle(msg.event, model.clipboard);
  // The field takes the secondary click, so the root's handler never sees it; the field
  // leaves its context menu to us.
  if (const auto* right = std::get_if<text_input_event::RightClick>(&msg.event)) {
    Msg::OpenEditMenu open{right->x, right->y};
    apply(model, open, handle);
  }
}

// Scenarios.

namespace {

constexpr auto kToastLife = std::chrono::seconds(4);

std::uint64_t next_toast_id(Model& model) {
  return model.toast_seq++;
}

// How a file the toast names is shown: its name alone beside the scenario file, where the
// user looks; the whole path elsewhere (beside the target of a linked scenario file).
std::string shown_path(const std::filesystem::path& file) {
  const auto scenario = packs::user_scenario_path();
  if (scenario && scenario->parent_path() == file.parent_path())
    return file.filename().string();
  return file.string();
}

// The catalog key that names why the scenario file gave nothing; none when there is none.
std::string_view not_loaded_key(packs::NotLoaded why) {
  switch (why) {
  case packs::NotLoaded::Absent:
    return {};
  case packs::NotLoaded::Malformed:
    return "velmorin-pack-malformed";
  case packs::NotLoaded::TooLarge:
    return "velmorin-pack-too-large";
  case packs::NotLoaded::Folder:
    return "velmorin-pack-folder";
  case packs::NotLoaded::NotAFile:
    return "velmorin-pack-not-a-file";
  case packs::NotLoaded::Unreadable:
    return "velmorin-pack-unreadable";
  case packs::NotLoaded::NoTargetFolder:
    return "velmorin-pack-no-target-folder";
  }
  return {};
}

// The scenario file's name as the toasts say it.
std::string scenario_name() {
  return packs::user_scenario_path().value_or("pack.json").filename().string();
}

} // namespace

void tell_pack_not_loaded(Model& model, const Handle& handle, packs::NotLoaded why) {
  const std::string_view key = not_loaded_key(why);
  if (key.empty())
    return;
  auto toast =
      Toast::error(next_toast_id(model), solvu_localize::t("velmorin-pack-builtin"), kToastLife);
  toast.title = solvu_localize::t_args(key, {{"file", scenario_name()}});
  push_toast(model, handle, std::move(toast));
}

void apply(Model& model, Msg::SavePack&, const Handle& handle) {
  const auto saved = packs::save_user_scenario_file(
      packs::Escenario{model.sim.params, model.zweights, model.sim.world.conceptos},
      model.pack_seen);
  const auto id = next_toast_id(model);
  if (!saved) {
    auto toast = Toast::error(id, solvu_localize::t("velmorin-pack-not-saved"), kToastLife);
    // Why, where the user can mend it; every other cause is on standard error.
    if (saved.error() == packs::NotSaved::Folder) {
      toast.title = std::move(toast.text);
      toast.text = solvu_localize::t_args("velmorin-pack-folder", {{"file", scenario_name()}});
    }
    push_toast(model, handle, std::move(toast));
    return;
  }
  model.pack_seen = saved->seen;
  // What the save kept of the file it replaced is said on the toast's second line.
  std::string kept;
  if (saved->backup)
    kept = solvu_localize::t_args("velmorin-pack-backup", {{"file", shown_path(*saved->backup)}});
  else if (saved->aside)
    kept = solvu_localize::t_args(saved->aside->why == packs::NotLoaded::NoTargetFolder
                                      ? "velmorin-pack-aside-no-target-folder"
                                      : "velmorin-pack-aside",
                                  {{"file", shown_path(saved->aside->file)}});
  if (kept.empty()) {
    push_toast(model, handle,
               Toast::success(id, solvu_localize::t("velmorin-pack-saved"), kToastLife));
    return;
  }
  auto toast = Toast::success(id, std::move(kept), kToastLife);
  toast.kind = ToastKind::Warning;
  toast.title = solvu_localize::t("velmorin-pack-saved");
  push_toast(model, handle, std::move(toast));
}

void apply(Model& model, Msg::LoadPack&, const Handle& handle) {
  auto reading = packs::read_user_scenario_file();
  model.pack_seen = reading.seen;
  auto& scenario = reading.scenario;
  if (!scenario) {
    const auto id = next_toast_id(model);
    // A file that is there but does not load is not "no pack": the toast names the cause, as
    // at start-up, and the next save keeps the file aside.
    const std::string_view key = not_loaded_key(scenario.error());
    const std::string text = key.empty() ? solvu_localize::t("velmorin-pack-none")
                                         : solvu_localize::t_args(key, {{"file", scenario_name()}});
    push_toast(model, handle, Toast::error(id, text, kToastLife));
    return;
  }
  // 1. The concepts.
  model.sim.world.conceptos = std::move(scenario->conceptos);
  // 2. The parameters, whole.
  if (scenario->params) {
    model.sim.params = *scenario->params;
    if (model.sim.params.big_five)
      model.sim.world.lemmings.ensure_psi5_len();
  }
  // 3. The height weights.
  if (scenario->weights) {
    model.zweights = *scenario->weights;
    if (model.sync_relief)
      copy_relief(model);
  }
  // 4-6.
  reset_hack_timers(model);
  model.selected.reset();
  const auto id = next_toast_id(model);
  push_toast(model, handle,
             Toast::success(id, solvu_localize::t("velmorin-pack-loaded"), kToastLife));
}

void apply(Model& model, Msg::NextScenario&, const Handle&) {
  model.scenario_index = (model.scenario_index + 1) % packs::BUILTIN_SCENARIOS.size();
}

void apply(Model& model, Msg::LoadScenario&, const Handle& handle) {
  auto pack = packs::builtin_conceptos(model.scenario_index);
  if (!pack)
    return;
  model.sim.world.conceptos = std::move(*pack);
  reset_hack_timers(model);
  model.selected.reset();
  const auto id = next_toast_id(model);
  const std::string name(packs::BUILTIN_SCENARIOS[model.scenario_index].name);
  push_toast(model, handle,
             Toast::info(id, "Scenario \xc2\xab" + name + "\xc2\xbb cargado", kToastLife));
}

} // namespace handlers
} // namespace velmorin_app_tavok
