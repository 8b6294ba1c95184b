/*
 * Drives the app's update one message at a time and checks the model it returns. feed applies a
 * list of messages to a model built by small_model, and tests that need background jobs call
 * Velmorin::update with a recording handle, then pass the results back from its inbox. The cases
 * cover slider drags anchored at their first move, clamped parameters, creating and shaping
 * concepts, and renaming through the name field and its edit menu. They also cover the clock with
 * its sampling and its one-at-a-time psi jobs, cameras, panel and window size, toasts, scenarios,
 * the phase lab, menus, keys and the ensemble band. on_key is tested on its own and also with its
 * messages fed back into the update.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {
namespace {

using testing::feed;
using testing::make_concept;
using testing::small_model;

// Slider fields: the slider sends the running total of its drag and marks its first move, and
// the field follows the value it had at that move plus the total, clamped.
TEST(SliderDrag, FieldFollowsStartPlusRunningTotal) {
  // Each feed takes the model by move and returns the updated one, so every step below sees the
  // state the step before it left.
  auto m = small_model();
  const float start = m.sim.params.move_cost; // 0.06 of [0, 0.5]
  // Three moves of one drag: the totals 0.05, 0.10, 0.15 move the field by 0.15 in all.
  m = feed(std::move(m), {Msg::ParamDelta{ParamSlot::MoveCost, 0.05f, true},
                          Msg::ParamDelta{ParamSlot::MoveCost, 0.10f},
                          Msg::ParamDelta{ParamSlot::MoveCost, 0.15f}});
  // The field tracks the latest total, not the sum of the totals: 0.06 + 0.15 = 0.21, where adding
  // 0.05, 0.10 and 0.15 would give 0.36.
  EXPECT_FLOAT_EQ(m.sim.params.move_cost, start + 0.15f);
  // Past the end and back to the press point: the field returns to where it was.
  for (float total : {0.3f, 0.6f, 0.8f}) // past the end of the range: the field stops at 0.5
    m = feed(std::move(m), {Msg::ParamDelta{ParamSlot::MoveCost, total}});
  // 0.06 + 0.8 = 0.86 is clamped to 0.5, the top of the range.
  EXPECT_FLOAT_EQ(m.sim.params.move_cost, 0.5f);
  // The clamp does not move the drag's anchor, since each move recomputes start plus total. Totals
  // that fall back below 0.44 therefore bring the field down again, and 0.4 gives 0.46.
  for (float total : {0.6f, 0.4f, 0.2f, 0.1f, 0.05f, 0.0f})
    m = feed(std::move(m), {Msg::ParamDelta{ParamSlot::MoveCost, total}});
  // A total of 0 gives 0.06 + 0 = 0.06, the value the field had at the flagged first move.
  EXPECT_FLOAT_EQ(m.sim.params.move_cost, start);
}

TEST(SliderDrag, ANewDragStartsFromTheFieldsNewValue) {
  auto m = small_model();
  m = feed(std::move(m), {Msg::ZWeightDelta{2, 0.2f, true}, Msg::ZWeightDelta{2, 0.5f}});
  // 0.9 is the field's value at the flagged move plus the latest total of 0.5, so poder stood at
  // 0.4 before the drag.
  EXPECT_FLOAT_EQ(m.zweights.poder, 0.9f);
  // Released and pressed again: a new drag, whatever its totals.
  m = feed(std::move(m), {Msg::ZWeightDelta{2, 0.4f, true}, Msg::ZWeightDelta{2, 0.5f}});
  // The flagged 0.4 re-anchors the drag at 0.9, then 0.9 + 0.5 = 1.4. The old drag's anchor of 0.4
  // would have given 0.9.
  EXPECT_FLOAT_EQ(m.zweights.poder, 1.4f);
  // Messages between two moves of one drag (a key, the clock) leave the drag as it is.
  m = feed(std::move(m), {Msg::ZWeightDelta{2, -0.2f, true}, Msg::TogglePlay{}, Msg::Tick{},
                          Msg::ZWeightDelta{2, -0.4f}});
  // The TogglePlay and Tick between the two moves keep the anchor at 1.4, so 1.4 − 0.4 = 1.0.
  EXPECT_FLOAT_EQ(m.zweights.poder, 1.0f);
  // Another slider in between also ends the drag.
  m = feed(std::move(m), {Msg::ZWeightDelta{0, 0.1f, true}, Msg::ZWeightDelta{2, 0.5f}});
  // Slot 2's move is not flagged, yet it anchors at 1.0 because the last move came from slot 0:
  // 1.0 + 0.5 = 1.5.
  EXPECT_FLOAT_EQ(m.zweights.poder, 1.5f);
}

// Each case starts from a fresh model and sends one unflagged move. The results stay inside the
// slot's range, and 12.7 landing on 12 shows the fraction is dropped, not rounded up.
TEST(ParamDelta, ClampsToTheSlotRangeAndKeepsWholeNumbers) {
  struct Case {
    ParamSlot slot;
    float total;
    float want;
  };
  const Case cases[] = {
      {ParamSlot::SeasonPeriod, -1000.0f, 0.0f}, {ParamSlot::SeasonPeriod, 1000.0f, 500.0f},
      {ParamSlot::SeasonPeriod, 12.7f, 12.0f},   {ParamSlot::MaxEdad, 1e9f, 20000.0f},
      {ParamSlot::EntropyRate, 1.0f, 0.05f},     {ParamSlot::ClimbCost, -5.0f, 0.0f},
  };
  for (const auto& c : cases) {
    auto m = feed(small_model(), {Msg::ParamDelta{c.slot, c.total}});
    // param_value reads the field that a slot edits, and param_key names the slot in a failure
    // message.
    EXPECT_EQ(param_value(m.sim.params, c.slot), c.want) << param_key(c.slot);
  }
}

// Both concepts cover the click at (10.5, 10) and lie 0.5 cells from it. The first in the list
// wins, so index 0 is selected, and the click also dismisses the hint.
TEST(Concepts, MapClickSelectsTheFirstHitOrCreatesOne) {
  velmorin_core::Conceptos pack;
  (void)pack.add(make_concept("a", 10, 10, 10));
  (void)pack.add(make_concept("b", 11, 10, 10));
  auto m = feed(small_model(pack), {Msg::MapClick{10.5f, 10.0f}});
  EXPECT_EQ(m.selected, 0u);
  EXPECT_TRUE(m.hint_dismissed);
  // Inside a's radius of 10 but 4 cells from its centre: the hit radius is at most 3.
  m = feed(std::move(m), {Msg::MapClick{6.0f, 10.0f}});
  // The miss created a third concept and selected it. Its id counts the list (two items before, so
  // nuevo-3), and it starts with radius 4.
  ASSERT_EQ(m.sim.world.conceptos.items.size(), 3u);
  EXPECT_EQ(m.selected, 2u);
  EXPECT_EQ(m.sim.world.conceptos.items[2].id, "nuevo-3");
  EXPECT_EQ(m.sim.world.conceptos.items[2].radius, 4.0f);
}

// Created concepts are placed at x 120 and named nuevo-N, with N the list's size after adding.
// After deleting the first of two, one item remains, so the next one is named nuevo-2, the same as
// the surviving concept.
TEST(Concepts, CreatedIdsCountTheList) {
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::CreateConcept{}});
  const auto& items = m.sim.world.conceptos.items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "nuevo-1");
  EXPECT_EQ(items[1].id, "nuevo-2");
  EXPECT_EQ(items[1].pos_x, 120.0f);
  m = feed(std::move(m), {Msg::SelectConcept{0}, Msg::DeleteConcept{}, Msg::CreateConcept{}});
  EXPECT_EQ(m.sim.world.conceptos.items.back().id, "nuevo-2");
}

TEST(Concepts, MessagesAboutAStaleSelectionDoNothing) {
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::CreateConcept{}});
  // Index 5 points past both created concepts, so none of the edits below has a concept to act on.
  m.selected = 5;
  const auto before = m.sim.world.conceptos;
  m = feed(std::move(m), {Msg::RadiusDelta{3}, Msg::ModDelta{1, 0.5f}, Msg::CycleSprite{},
                          Msg::MoveConcept{1, 1}, Msg::ToggleHack{}});
  EXPECT_EQ(m.sim.world.conceptos, before);
  // DeleteConcept with a stale index removes nothing but clears the selection.
  m = feed(std::move(m), {Msg::DeleteConcept{}});
  EXPECT_FALSE(m.selected);
  EXPECT_EQ(m.sim.world.conceptos, before);
}

TEST(Concepts, ShapingTheSelectedConcept) {
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::MoveConcept{200, -500},
                                Msg::CycleSprite{}, Msg::ToggleHack{}, Msg::CycleTrigger{},
                                Msg::HackValueDelta{-50}, Msg::CycleAction{}});
  const auto& c = m.sim.world.conceptos.items[0];
  // The move is clamped to the map: x moves from 120 by 200 and stops at 239, and y moves by −500
  // and stops at 0.
  EXPECT_EQ(c.pos_x, 239.0f);
  EXPECT_EQ(c.pos_y, 0.0f);
  EXPECT_EQ(c.sprite_id, 1u);
  ASSERT_TRUE(c.hack);
  // CycleTrigger moved the new behaviour from Always to EnergiaBajo, and HackValueDelta{-50} held
  // its value at 0 rather than taking it below.
  EXPECT_EQ(c.hack->trigger, velmorin_core::Trigger{velmorin_core::trigger::EnergiaBajo{0.0f}});
  // CycleAction stepped the forced action from its starting 2 to 3.
  EXPECT_EQ(c.hack->forced_action, 3);
  // Off and on again: a behaviour switched on starts as "Always", action 2, 30 ticks.
  m = feed(std::move(m), {Msg::CycleTrigger{}, Msg::ToggleHack{}, Msg::ToggleHack{}});
  const auto& h = *m.sim.world.conceptos.items[0].hack;
  // Switching the behaviour off drops it, so the trigger cycled just before is lost too.
  EXPECT_EQ(h, (velmorin_core::BehaviorHack{velmorin_core::trigger::Always{}, 2, 30}));
}

TEST(Concepts, ClearingResetsTheHackTimers) {
  auto m = small_model();
  // Nonzero timers on every agent show which messages reset them.
  std::fill(m.sim.world.lemmings.hack_timer.begin(), m.sim.world.lemmings.hack_timer.end(), 9u);
  m = feed(std::move(m), {Msg::SeedPack{}});
  EXPECT_EQ(m.sim.world.conceptos.items.size(), 8u);
  // Seeding the pack adds 8 concepts and leaves the timers as they were.
  EXPECT_EQ(m.sim.world.lemmings.hack_timer.front(), 9u);
  m = feed(std::move(m), {Msg::SelectConcept{1}, Msg::ClearConcepts{}});
  EXPECT_TRUE(m.sim.world.conceptos.items.empty());
  EXPECT_FALSE(m.selected);
  // Clearing empties the list, drops the selection and zeroes the timers.
  EXPECT_EQ(m.sim.world.lemmings.hack_timer.front(), 0u);
}

// A printable key, where the key and the text it types are the same string.
tavok_entrada::KeyEvent typed(std::string text) {
  tavok_entrada::KeyEvent k;
  k.key = text;
  k.text = text;
  return k;
}

TEST(Renaming, KeysEditTheSelectedConceptsId) {
  // StartRename loads the selected concept's id into the field.
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::StartRename{}});
  ASSERT_TRUE(m.renaming);
  EXPECT_EQ(m.id_input.text(), "nuevo-1");
  m = feed(std::move(m), {Msg::RenameKey{typed("x")}});
  // Each key writes into the concept's id at once, with no Enter needed.
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "nuevo-1x");
  m = feed(std::move(m), {Msg::EndRename{}, Msg::RenameKey{typed("y")}});
  // After EndRename, keys no longer reach the id.
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "nuevo-1x");
}

TEST(Renaming, EditMenuUndoesRedoesCutsAndCopies) {
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::StartRename{}, Msg::RenameKey{typed("x")}});
  const auto id = [&] { return m.sim.world.conceptos.items[0].id; };
  EXPECT_TRUE(name_field_flags(m).can_undo);
  // The action bytes as this test uses them are 0 undo, 1 redo, 2 cut, 3 copy, 4 paste and 6
  // select all.
  m = feed(std::move(m), {Msg::EditMenuAction{0}});
  EXPECT_EQ(id(), "nuevo-1");
  m = feed(std::move(m), {Msg::EditMenuAction{1}});
  EXPECT_EQ(id(), "nuevo-1x");
  // Select all and copy leave the id alone; cut empties it; the menubar follows the field.
  m = feed(std::move(m), {Msg::EditMenuAction{6}, Msg::EditMenuAction{3}});
  EXPECT_EQ(id(), "nuevo-1x");
  // Item 2 of the edit menu follows the field. It is enabled after the select-all and copy, and
  // disabled once the cut has emptied the field.
  EXPECT_TRUE(app_menu(m).menus[1].items[2].enabled);
  m = feed(std::move(m), {Msg::EditMenuAction{2}});
  EXPECT_EQ(id(), "");
  EXPECT_FALSE(app_menu(m).menus[1].items[2].enabled);
  // The paste is checked only when the clipboard is open, since the copied text has to come back
  // through it.
  if (m.clipboard.is_open()) {
    m = feed(std::move(m), {Msg::EditMenuAction{4}});
    EXPECT_EQ(id(), "nuevo-1x");
  }
  // Not renaming, or an unknown action byte: nothing happens.
  const auto before = id();
  // Action 9 matches no menu item, and the undo after EndRename finds no open field to act on.
  m = feed(std::move(m), {Msg::EditMenuAction{9}, Msg::EndRename{}, Msg::EditMenuAction{0}});
  EXPECT_EQ(id(), before);
}

TEST(Renaming, StartingFromTheMenuShowsTheField) {
  // From any tab the field comes into view; on the concepts tab the panel stays where it was.
  for (const PanelTab tab : {PanelTab::Mundo, PanelTab::Lab, PanelTab::Conceptos}) {
    // The panel is scrolled to 40 after the tab is chosen, so the check shows whether the switch
    // to the concepts tab reset it.
    auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::SelectTab{tab}});
    m.panel_scroll = 40.0f;
    m = feed(std::move(m), {Msg::MenuCommand{"concepto.rename"}});
    ASSERT_TRUE(m.renaming);
    EXPECT_EQ(m.panel_tab, PanelTab::Conceptos);
    // Switching to the concepts tab resets the scroll to 0, and already being on that tab keeps
    // 40.
    EXPECT_EQ(m.panel_scroll, tab == PanelTab::Conceptos ? 40.0f : 0.0f);
  }
  // Nothing selected: no renaming, and the tab stays.
  auto m = feed(small_model(), {Msg::SelectTab{PanelTab::Lab}, Msg::StartRename{}});
  EXPECT_FALSE(m.renaming);
  EXPECT_EQ(m.panel_tab, PanelTab::Lab);
}

TEST(Renaming, RightClickOnTheFieldOpensTheEditMenuThere) {
  const Msg right{Msg::IdField{text_input_event::RightClick{900.0f, 540.0f}}};
  auto m = feed(small_model(), {Msg::CreateConcept{}, right});
  // Before renaming starts, a right click on the field opens nothing.
  EXPECT_FALSE(m.edit_menu_at);
  m = feed(std::move(m), {Msg::StartRename{}, right});
  ASSERT_TRUE(m.edit_menu_at);
  EXPECT_EQ(m.edit_menu_at->first, 900.0f);
  EXPECT_EQ(m.edit_menu_at->second, 540.0f);
  // Opening the menu leaves the id as it was.
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "nuevo-1");
}

TEST(Renaming, EndsWhenTheSelectionChanges) {
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::CreateConcept{}, Msg::SelectConcept{0},
                                Msg::StartRename{}, Msg::SelectConcept{1}});
  // Choosing another concept ends the rename, so the next key edits neither id.
  EXPECT_FALSE(m.renaming);
  m = feed(std::move(m), {Msg::RenameKey{typed("z")}});
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "nuevo-1");
  EXPECT_EQ(m.sim.world.conceptos.items[1].id, "nuevo-2");
  // A reseed brings other concepts under the same index.
  m = feed(std::move(m), {Msg::StartRename{}, Msg::Reseed{}});
  // Reseed ends renaming even though the selected index stays the same.
  EXPECT_FALSE(m.renaming);
}

// A named key. Only Space carries text, so it types a space as a printable key would.
tavok_entrada::KeyEvent named(tavok_entrada::NamedKey key) {
  tavok_entrada::KeyEvent k;
  k.key = key;
  if (key == tavok_entrada::NamedKey::Space)
    k.text = " ";
  return k;
}

// A name left blank when renaming ends is no name: the concept keeps the one it had. Keys go
// through on_key as the window hands them over.
TEST(Renaming, ABlankNameGivesTheOldOneBack) {
  using tavok_entrada::NamedKey;
  const std::vector<tavok_entrada::KeyEvent> erase(7, named(NamedKey::Backspace)); // "nuevo-1"
  struct Case {
    const char* what;
    std::vector<tavok_entrada::KeyEvent> keys; // typed into the field after it opens
    std::vector<Msg> then;                     // sent next; Enter follows when empty or
                                               // when it still leaves the field open
    std::string first, second;                 // the concepts' ids afterwards ("": gone)
  };
  // Each key list begins by erasing the whole id, so these cases start from an empty field.
  auto with = [&](std::vector<tavok_entrada::KeyEvent> more) {
    auto keys = erase;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  // Blank or all-space names give nuevo-1 back, and inner spaces are kept. Selecting another
  // concept with the field empty also restores the old name. Deleting the renamed concept leaves
  // nuevo-2 at index 0, with no second concept to check.
  const Case cases[] = {
      {"emptied, Enter", erase, {}, "nuevo-1", "nuevo-2"},
      {"spaces, Enter",
       with({named(NamedKey::Space), named(NamedKey::Space)}),
       {},
       "nuevo-1",
       "nuevo-2"},
      {"a new name, Enter", with({typed("a"), typed("b")}), {}, "ab", "nuevo-2"},
      {"a name with spaces, Enter",
       with({typed("a"), named(NamedKey::Space), typed("b")}),
       {},
       "a b",
       "nuevo-2"},
      {"emptied by the edit menu's cut",
       {},
       {Msg::EditMenuAction{6}, Msg::EditMenuAction{2}},
       "nuevo-1",
       "nuevo-2"},
      {"emptied, another concept selected", erase, {Msg::SelectConcept{1}}, "nuevo-1", "nuevo-2"},
      {"emptied, then deleted", erase, {Msg::DeleteConcept{}}, "nuevo-2", ""},
  };
  for (const auto& c : cases) {
    auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::CreateConcept{}, Msg::SelectConcept{0},
                                  Msg::StartRename{}});
    for (const auto& key : c.keys)
      m = feed(std::move(m), {*Velmorin::on_key(m, key)});
    for (const auto& msg : c.then)
      m = feed(std::move(m), {msg});
    // Enter is sent only when the case's messages left the field open, because selecting or
    // deleting has already ended the rename.
    if (m.renaming) {
      const auto enter = Velmorin::on_key(m, named(NamedKey::Enter));
      ASSERT_TRUE(enter && std::holds_alternative<Msg::EndRename>(enter->v)) << c.what;
      m = feed(std::move(m), {*enter});
    }
    const auto& items = m.sim.world.conceptos.items;
    ASSERT_GE(items.size(), 1u) << c.what;
    EXPECT_EQ(items[0].id, c.first) << c.what;
    if (!c.second.empty()) {
      ASSERT_EQ(items.size(), 2u) << c.what;
      EXPECT_EQ(items[1].id, c.second) << c.what;
    }
  }
  // Escape ends renaming the same way.
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::StartRename{}});
  for (const auto& key : erase)
    m = feed(std::move(m), {*Velmorin::on_key(m, key)});
  // While renaming, the blank name stands in the id, and only ending the rename restores it.
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "");
  m = feed(std::move(m), {*Velmorin::on_key(m, named(NamedKey::Escape))});
  EXPECT_FALSE(m.renaming);
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "nuevo-1");
}

// Two paths stop the clock: pausing it, or rewinding it with a scrub after two ticks.
TEST(Tick, PausedOrRewoundDoesNothing) {
  for (const bool paused : {true, false}) {
    auto m = small_model();
    if (paused)
      m.sim.running = false;
    else
      m = feed(std::move(m), {Msg::Tick{}, Msg::Tick{}, Msg::ScrubDelta{1.0f}});
    const auto ticks = m.sim.ticks;
    const auto seq = m.psi_seq;
    const auto samples = m.lab.size();
    // With the job slot forced free, a job that does not start cannot be put down to one still
    // running.
    m.psi_in_flight = false;
    m = feed(std::move(m), {Msg::Tick{}, Msg::Tick{}, Msg::Tick{}});
    EXPECT_EQ(m.sim.ticks, ticks);
    EXPECT_EQ(m.psi_seq, seq);
    EXPECT_EQ(m.lab.size(), samples);
  }
}

TEST(Tick, SamplesEveryThirdTickAndRunsOnePsiJobAtATime) {
  // The recording handle puts job results in the inbox instead of delivering them, so the test
  // hands them to update itself, in the order it chooses.
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  auto m = small_model();
  for (int i = 0; i < 2; ++i)
    m = Velmorin::update(std::move(m), Msg::Tick{}, handle);
  EXPECT_EQ(m.psi_seq, 1u); // the second tick found the first job running
  // There is no sample yet, because samples come on every third tick.
  EXPECT_EQ(m.lab.size(), 0u);
  auto ready = inbox->take<Msg::PsiReady>();
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->seq, 1u);
  // Delivering the result frees the slot and stores its metrics.
  m = Velmorin::update(std::move(m), *ready, handle);
  EXPECT_FALSE(m.psi_in_flight);
  EXPECT_EQ(m.psi_metrics, ready->metrics);
  m = Velmorin::update(std::move(m), Msg::Tick{}, handle);
  EXPECT_EQ(m.sim.ticks, 3u);
  // The third tick takes the first sample with the metrics just delivered, and it starts job 2
  // because the slot is free.
  EXPECT_EQ(m.lab.size(), 1u);
  EXPECT_EQ(m.lab[0].polar, ready->metrics.polar);
  EXPECT_EQ(m.psi_seq, 2u);
  // A stale result is dropped but still frees the job slot.
  m = Velmorin::update(std::move(m), Msg::PsiReady{1, {}}, handle);
  EXPECT_FALSE(m.psi_in_flight);
  // The metrics are still job 1's from before, not the empty ones just sent.
  EXPECT_EQ(m.psi_metrics, ready->metrics);
}

TEST(Simulation, ScrubRewindAndPolicy) {
  auto m = feed(small_model(), {Msg::TogglePlay{}, Msg::ScrubDelta{5.0f}});
  EXPECT_EQ(m.sim.scrub, 0u); // empty history
  m = feed(std::move(m), {Msg::TogglePlay{}, Msg::Tick{}, Msg::Tick{}, Msg::Tick{}, Msg::Tick{},
                          Msg::ScrubDelta{10.0f}});
  // After four ticks, a scrub of 10 stops at 3, because the scrub is held to the recorded history.
  EXPECT_EQ(m.sim.scrub, 3u);
  m = feed(std::move(m), {Msg::RewindHome{}, Msg::TogglePsiPolicy{}, Msg::TogglePsiPolicy{}});
  // RewindHome returns the scrub to 0, and two policy toggles bring back Fixed with a
  // re-evaluation period of 20.
  EXPECT_EQ(m.sim.scrub, 0u);
  EXPECT_EQ(m.sim.params.action_policy, velmorin_core::ActionPolicy::Fixed);
  EXPECT_EQ(m.sim.params.policy_reeval_period, 20u);
}

TEST(Simulation, StabilityStartsFreshAtTheCurrentTarget) {
  auto m = feed(small_model(), {Msg::ToggleStability{}, Msg::TargetDelta{300.0f}});
  ASSERT_TRUE(m.stability);
  // The target delta of 300 moved the target to 1500 while stability was on.
  EXPECT_EQ(m.stability->target, 1500.0f);
  m.stability->steps = 4;
  m = feed(std::move(m), {Msg::ToggleStability{}, Msg::ToggleStability{}});
  ASSERT_TRUE(m.stability);
  // Switching off and on restarts the count at 0 but keeps the target, with max 0.6 and period 20
  // as the fresh settings.
  EXPECT_EQ(m.stability->steps, 0u);
  EXPECT_EQ(m.stability->target, 1500.0f);
  EXPECT_EQ(m.stability->max, 0.6f);
  EXPECT_EQ(m.stability->period, 20u);
}

TEST(Simulation, BigFiveSizesTheFifthTrait) {
  auto m = feed(small_model(), {Msg::ToggleBigFive{}});
  EXPECT_TRUE(m.sim.params.big_five);
  // Turning Big Five on fills in the agents' fifth trait, so psi5_complete holds.
  EXPECT_TRUE(m.sim.world.lemmings.psi5_complete());
}

TEST(ViewMessages, CamerasPanelAndModes) {
  auto m = feed(small_model(), {Msg::Zoom{0}});
  // Zoom{0} leaves the 2D scale at 3, and it still counts as using the map because the hint is
  // dismissed.
  EXPECT_EQ(m.projector.scale, 3.0f);
  EXPECT_TRUE(m.hint_dismissed);
  m = feed(std::move(m), {Msg::Zoom{100}, Msg::Zoom3d{20}, Msg::Zoom3d{20}, Msg::Orbit{0, 1000}});
  // Zoom 100 stops at a scale of 16. Two 3D zooms bring the distance to 720, and the orbit's pitch
  // stops at 1.45.
  EXPECT_EQ(m.projector.scale, 16.0f);
  EXPECT_EQ(m.cam_dist, 720.0f);
  EXPECT_EQ(m.cam_pitch, 1.45f);
  m = feed(std::move(m), {Msg::ResetCamera{}, Msg::SelectTab{PanelTab::Lab}, Msg::ScrollPanel{60},
                          Msg::SelectTab{PanelTab::Vista}});
  EXPECT_EQ(m.projector.scale, 3.0f);
  // ResetCamera restores scale 3, and changing tab resets the panel scroll.
  EXPECT_EQ(m.panel_scroll, 0.0f);
  m = feed(std::move(m), {Msg::ScrollPanel{60}});
  EXPECT_EQ(m.panel_scroll, 500.0f);
  for (int i = 0; i < 6; ++i)
    m = feed(std::move(m), {Msg::CycleRenderMode{}});
  // Six steps of the render mode reach Tribes, and in that mode the simulation holds one label per
  // agent.
  EXPECT_TRUE(std::holds_alternative<velmorin_render_plan::render_mode::Tribes>(m.plan_config.mode));
  EXPECT_EQ(m.sim.labels.size(), m.sim.world.lemmings.size());
  m = feed(std::move(m), {Msg::CycleRenderMode{}, Msg::NextScenario{}, Msg::NextScenario{},
                          Msg::NextScenario{}, Msg::NextScenario{}});
  // One more step returns to Composite, and four scenario steps wrap the index back to 0.
  EXPECT_TRUE(std::holds_alternative<velmorin_render_plan::render_mode::Composite>(m.plan_config.mode));
  EXPECT_EQ(m.scenario_index, 0u);
}

// The window's size reaches the model as a message: the edit menu opened by the far corner
// stays inside the window, and the map's pane (the picture's target) follows the size.
TEST(ViewMessages, TheWindowsSizeKeepsTheEditMenuInsideAndSizesTheMapPane) {
  struct Case {
    float w, h;
  };
  for (const Case c : {Case{700, 480}, Case{1120, 720}, Case{1600, 1000}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto m = small_model();
    m.sim.world.conceptos.items = {make_concept("a", 5, 5, 2)};
    m = feed(std::move(m), {Msg::WindowResized{c.w, c.h}, Msg::SelectConcept{0},
                            Msg::StartRename{}, Msg::OpenEditMenu{c.w - 10, c.h - 10}});
    // WindowResized stores the size on the model.
    EXPECT_EQ(m.window_w, c.w);
    EXPECT_EQ(m.window_h, c.h);
    const auto pane = map_pane_rect(m);
    // The pane sits 92 down from the top and is 240 narrower and 92 shorter than the window.
    EXPECT_EQ(pane.y, 92.0f);
    EXPECT_EQ(pane.w, c.w - 240);
    EXPECT_EQ(pane.h, c.h - 92);

    // The overlay holds the edit menu opened 10 pixels from the far corner. Laid out at the
    // window's size, its heading and its Pegar item must fit inside.
    auto overlay = Velmorin::view_overlay(m);
    ASSERT_TRUE(overlay);
    tavok_widget_testkit::LaidOut l(std::move(*overlay), c.w, c.h);
    ASSERT_TRUE(l.ok);
    for (const char* text : {"EDICI\xc3\x93N", "Pegar"}) {
      const auto i = l.with_text(text);
      ASSERT_TRUE(i) << text;
      const auto r = l.rect(*i);
      EXPECT_GE(r.x, 0.0f) << text;
      EXPECT_GE(r.y, 0.0f) << text;
      EXPECT_LE(r.x + r.w, c.w) << text;
      EXPECT_LE(r.y + r.h, c.h) << text;
    }
  }
}

TEST(ViewMessages, SyncReliefCopiesTheWeights) {
  auto m = feed(small_model(), {Msg::ZWeightDelta{0, 0.5f}});
  // A weight change alone leaves relieve[0] at 1.0, and only SyncRelief copies the weights over.
  EXPECT_EQ(m.sim.params.relieve[0], 1.0f);
  m = feed(std::move(m), {Msg::SyncRelief{}});
  EXPECT_EQ(m.sim.params.relieve[0], m.zweights.materia);
  EXPECT_EQ(m.sim.params.relieve[4], 1.3f);
}

TEST(Toasts, ExpiryRemovesOnlyItsOwn) {
  auto m = small_model();
  m.toasts = {Toast::info(1, "a", std::chrono::seconds(4)), Toast::info(2, "b", std::chrono::seconds(4))};
  // The second expiry for id 1 finds nothing, and it removes no other toast.
  m = feed(std::move(m), {Msg::ToastExpire{1}, Msg::ToastExpire{1}});
  ASSERT_EQ(m.toasts.size(), 1u);
  EXPECT_EQ(m.toasts[0].id, 2u);
}

TEST(Scenarios, LoadingABuiltinScenarioReplacesTheConcepts) {
  auto m = feed(small_model(), {Msg::CreateConcept{}, Msg::NextScenario{}, Msg::LoadScenario{}});
  // The created concept is gone, because the scenario's 6 concepts replace the list. The selection
  // is cleared, and toast_seq counts the one toast.
  EXPECT_EQ(m.sim.world.conceptos.items.size(), 6u);
  EXPECT_EQ(m.sim.world.conceptos.items[0].id, "templo-andino");
  EXPECT_FALSE(m.selected);
  ASSERT_EQ(m.toasts.size(), 1u);
  EXPECT_EQ(m.toasts[0].text, "Scenario \xc2\xab" "andes\xc2\xbb cargado");
  EXPECT_EQ(m.toast_seq, 1u);
}

TEST(PhaseLab, AxesStepsAndRuns) {
  auto m = small_model();
  m.phase.x_axis = 10;
  m.phase.y_axis = 0;
  m = feed(std::move(m), {Msg::PhaseAxisX{}, Msg::PhaseSteps{-20}, Msg::PhaseTicks{1000},
                          Msg::PhaseReps{-3}, Msg::PhaseProgress{3, 9}});
  // From 10 the x axis moves on to 1. Steps of −20 stop at 4, ticks of 1000 stop at 600, and reps
  // of −3 stop at 1.
  EXPECT_EQ(m.phase.x_axis, 1u);
  EXPECT_EQ(m.phase.steps, 4u);
  EXPECT_EQ(m.phase.ticks, 600u);
  EXPECT_EQ(m.phase.reps, 1u);
  EXPECT_FALSE(m.phase.progress); // progress without a sweep changes nothing

  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  m.phase.ticks = 40;
  m = Velmorin::update(std::move(m), Msg::PhaseRun{}, handle);
  ASSERT_TRUE(m.phase.progress);
  // The sweep's progress total is 16 before any result arrives.
  EXPECT_EQ(m.phase.progress->second, 16u);
  auto result = inbox->take<Msg::PhaseResult>();
  ASSERT_TRUE(result);
  m = Velmorin::update(std::move(m), *result, handle);
  // The result ends the sweep and becomes current, with 4 x steps and axis 1 named contagion_rate.
  EXPECT_FALSE(m.phase.progress);
  ASSERT_TRUE(m.phase.current);
  EXPECT_EQ(m.phase.current->x_steps, 4u);
  EXPECT_EQ(m.phase.current->x_param, "contagion_rate");
}

TEST(PhaseLab, ViewsFollowRepsAndBaseline) {
  // The lab is tested on its own, without a model.
  phasediag::PhaseLab lab;
  lab.toggle_view();
  EXPECT_EQ(lab.view, phasediag::PhaseView::Mean);
  lab.reps = 2;
  lab.current = velmorin_sim::phase::PhaseMatrix{};
  lab.freeze_baseline();
  ASSERT_TRUE(lab.has_compatible_baseline());
  lab.toggle_view();
  // With two reps and a compatible baseline, toggling goes Mean, then Sigma, then Diff.
  EXPECT_EQ(lab.view, phasediag::PhaseView::Sigma);
  lab.toggle_view();
  EXPECT_EQ(lab.view, phasediag::PhaseView::Diff);
  lab.clear_baseline();
  // Clearing the baseline falls back to Mean.
  EXPECT_EQ(lab.view, phasediag::PhaseView::Mean);
  lab.view = phasediag::PhaseView::Sigma;
  lab.reps = 1;
  lab.toggle_view();
  // With one rep there is no Sigma view to stay in, so toggling from it goes to Mean.
  EXPECT_EQ(lab.view, phasediag::PhaseView::Mean);
}

TEST(Menus, CommandsRunTheirMessageAndUnknownIdsNothing) {
  auto m = feed(small_model(), {Msg::MenuCommand{"sim.crear"}});
  // sim.crear runs the create message, which places the new concept at x 120.
  ASSERT_EQ(m.sim.world.conceptos.items.size(), 1u);
  EXPECT_EQ(m.sim.world.conceptos.items[0].pos_x, 120.0f);
  EXPECT_TRUE(m.plan_in_flight); // the nested update made the plan request
  const auto fingerprint = m.plan_fingerprint;
  m = feed(std::move(m), {Msg::MenuCommand{"no.such"}});
  // An unknown id changes nothing, as the unchanged plan fingerprint shows.
  EXPECT_EQ(m.plan_fingerprint, fingerprint);
  // "Mostrar guía de uso" shows the guide, whether it was up or closed.
  for (const bool dismissed : {false, true}) {
    m.hint_dismissed = dismissed;
    m = feed(std::move(m), {Msg::MenuCommand{"help.onboarding"}});
    EXPECT_FALSE(m.hint_dismissed) << dismissed;
  }
}

TEST(Keys, MenusRenamingAndRecentring) {
  auto m = small_model();
  // R resets the camera when no menu is open and no rename is running.
  EXPECT_TRUE(std::holds_alternative<Msg::ResetCamera>(Velmorin::on_key(m, typed("R"))->v));
  m.open_menu = 0;
  tavok_entrada::KeyEvent left;
  left.key = tavok_entrada::NamedKey::Left;
  auto msg = Velmorin::on_key(m, left);
  ASSERT_TRUE(msg);
  // With menu 0 open, Left opens menu 4, counting round to the last menu.
  EXPECT_EQ(std::get<Msg::MenuOpen>(msg->v).menu, 4u);
  // Letters give no message while a menu is open.
  EXPECT_FALSE(Velmorin::on_key(m, typed("a")));
  m.open_menu.reset();
  m.renaming = true;
  EXPECT_TRUE(std::holds_alternative<Msg::RenameKey>(Velmorin::on_key(m, typed("r"))->v));
  tavok_entrada::KeyEvent enter;
  enter.key = tavok_entrada::NamedKey::Enter;
  EXPECT_TRUE(std::holds_alternative<Msg::EndRename>(Velmorin::on_key(m, enter)->v));
  // A dropped file gives no message.
  EXPECT_FALSE(Velmorin::on_file_drop(m, "/tmp/x"));
}

// Space is the play item's shortcut: it toggles the clock, once per press, and only while no
// menu is open and the name field does not take the keys.
TEST(Keys, SpaceTogglesTheClock) {
  struct Case {
    const char* what;
    bool renaming, menu_open, repeat;
    tavok_entrada::KeyState state;
    bool toggles;
  };
  const auto pressed = tavok_entrada::KeyState::Pressed;
  // Only a fresh press with no rename and no open menu toggles the clock; a repeat or a release
  // does not.
  const Case cases[] = {
      {"plain press", false, false, false, pressed, true},
      {"held down", false, false, true, pressed, false},
      {"release", false, false, false, tavok_entrada::KeyState::Released, false},
      {"renaming", true, false, false, pressed, false},
      {"menu open", false, true, false, pressed, false},
  };
  for (const auto& c : cases) {
    auto m = small_model();
    m.renaming = c.renaming;
    if (c.menu_open)
      m.open_menu = 0;
    tavok_entrada::KeyEvent space;
    space.key = tavok_entrada::NamedKey::Space;
    space.text = " ";
    space.repeat = c.repeat;
    space.state = c.state;
    const auto msg = Velmorin::on_key(m, space);
    EXPECT_EQ(msg && std::holds_alternative<Msg::TogglePlay>(msg->v), c.toggles) << c.what;
  }
  // Twice round the update: paused, then running again.
  tavok_entrada::KeyEvent space;
  space.key = tavok_entrada::NamedKey::Space;
  auto m = small_model();
  const bool running = m.sim.running;
  // The press toggles the clock off and then on again, from whatever state it started in.
  for (const bool now : {!running, running}) {
    const Msg toggle = *Velmorin::on_key(m, space);
    m = feed(std::move(m), {toggle});
    EXPECT_EQ(m.sim.running, now);
  }
}

TEST(Ensemble, SampleOfEmptyWorldsIsZero) {
  // Three empty 4 by 4 worlds sample to the default BandSample.
  std::vector<velmorin_core::World> worlds(3, velmorin_core::World::make(4, 4));
  const auto s = ensemble::sample(worlds);
  EXPECT_EQ(s, BandSample{});
}

TEST(Ensemble, BandSamplesCountOnlyWhileOn) {
  // A detached handle lets the update run without collecting the jobs it starts.
  const auto handle = Handle::detached();
  auto m = Velmorin::update(small_model(), Msg::ToggleEnsemble{}, handle);
  ASSERT_TRUE(m.ensemble);
  m = Velmorin::update(std::move(m), Msg::BandReady{BandSample{}}, handle);
  EXPECT_EQ(m.band.size(), 1u);
  m = Velmorin::update(std::move(m), Msg::ToggleEnsemble{}, handle);
  EXPECT_FALSE(m.ensemble);
  // Switching the ensemble off empties the band, and samples that arrive while it is off are
  // dropped.
  EXPECT_EQ(m.band.size(), 0u);
  m = Velmorin::update(std::move(m), Msg::BandReady{BandSample{}}, handle);
  EXPECT_EQ(m.band.size(), 0u);
}

} // namespace
} // namespace velmorin_app_tavok
