#pragma once
// The simulator's state and its messages. All state lives in `Model`, which the runtime
// moves through `Velmorin::update` with one `Msg` at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "nurel_config/record.h"
#include "nurel_config/watcher.h"
#include "tavok_clipboard/system_clipboard.h"
#include "tavok_entrada/key.h"
#include "tavok_motion/tween.h"
#include "tavok_theme/theme.h"
#include "tavok_widget_scroll/scroll.h"
#include "tavok_widget_text_input/text_input.h"
#include "tavok_widget_toast/toast.h"
#include "velmorin_app_tavok/ensemble.h"
#include "velmorin_app_tavok/lab.h"
#include "velmorin_app_tavok/packs.h"
#include "velmorin_app_tavok/phasediag.h"
#include "velmorin_app_tavok/slots.h"
#include "velmorin_app_tavok/view3d.h"
#include "velmorin_control/controller.h"
#include "velmorin_core/psi_metrics.h"
#include "velmorin_iso/iso.h"
#include "velmorin_render_plan/plan.h"
#include "velmorin_render_plan/recycle.h"
#include "velmorin_sim/phase.h"
#include "velmorin_sim/sim.h"

namespace velmorin_canvas_tavok {
struct PlanPicture;
}

namespace velmorin_app_tavok {

using tavok_widget_text_input::TextInputEvent;
using tavok_widget_text_input::TextInputState;
namespace text_input_event = tavok_widget_text_input::text_input_event;

enum class PanelTab : std::uint8_t { Mundo = 0, Conceptos = 1, Psi = 2, Lab = 3, Vista = 4 };

// Largest scroll of the side panel per tab, in pixels.
[[nodiscard]] float panel_scroll_limit(PanelTab tab);

// An unsigned index whose largest value means "no item".
inline constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

// Every message. A message's number is its index in `Variant`: the simulator's 78 come first
// in their fixed order (model.cpp checks each one's place), the application's own after them.
struct Msg {
  struct PsiReady {
    std::uint64_t seq = 0;
    velmorin_core::PsiMetrics metrics;
  };
  struct PlanReady {
    std::uint64_t fingerprint = 0;
    std::shared_ptr<const velmorin_render_plan::RenderPlan> plan;
    // The plan drawn around the map's pane, on the picture path; null otherwise.
    std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> picture;
    std::uint64_t request = 0; // the number of the request it answers
    float scale = 0;           // the projector's scale the plan was built at
    // `plan` is null when the job gave up, superseded by a newer one.
  };
  struct Tick {};
  struct TogglePlay {};
  struct Reseed {};
  struct ToggleStability {};
  struct TargetDelta {
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct ClearConcepts {};
  struct SeedPack {};
  struct SelectConcept {
    std::size_t index = 0;
  };
  struct DeselectConcept {};
  struct ModDelta {
    std::uint8_t layer = 0; // 0 materia, 1 psique, 2 poder, 3 oro
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct RadiusDelta {
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct DeleteConcept {};
  struct ParamDelta {
    ParamSlot slot = ParamSlot::ClimbCost;
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct ZWeightDelta {
    std::uint8_t index = 0; // materia, psique, poder, oro, degradacion
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct SavePack {};
  struct LoadPack {};
  struct CreateConcept {};
  struct MapClick {
    float x = 0, y = 0; // cells
  };
  struct SyncRelief {};
  struct ToggleAndina {};
  struct ToggleHack {};
  struct CycleTrigger {};
  struct CycleAction {};
  struct HackValueDelta {
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct HackDurationDelta {
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct CycleSprite {};
  struct MoveConcept {
    float dx = 0, dy = 0; // cells
  };
  struct Pan {
    float dx = 0, dy = 0; // pixels
  };
  struct Zoom {
    float steps = 0;
  };
  struct ResetCamera {};
  struct StartRename {};
  struct EndRename {};
  struct RenameKey {
    tavok_entrada::KeyEvent key;
  };
  struct IdField {
    TextInputEvent event;
  };
  struct NextScenario {};
  struct LoadScenario {};
  struct CycleRenderMode {};
  struct ToggleTrails {};
  struct ToggleTexture {};
  struct ScrubDelta {
    float d = 0;
    bool starts = false; // the first move of a drag
  };
  struct RewindHome {};
  struct ConfigChanged {
    nurel_config::NurelConfig config;
  };
  struct ToggleBigFive {};
  struct TogglePsiPolicy {};
  struct SelectTab {
    PanelTab tab = PanelTab::Mundo;
  };
  struct ScrollPanel {
    float d = 0; // wheel steps
  };
  struct ToggleMode3d {};
  struct Orbit {
    float dx = 0, dy = 0;
  };
  struct Zoom3d {
    float v = 0;
  };
  struct DismissHint {};
  struct MenuOpen {
    std::optional<std::size_t> menu;
  };
  struct MenuCommand {
    std::string id;
  };
  struct MenuNav {
    std::int32_t d = 0;
  };
  struct MenuActivate {};
  struct Noop {};
  struct EditMenuStep {
    std::int32_t d = 0;
  };
  struct EditMenuActivate {};
  struct OpenEditMenu {
    float x = 0, y = 0;
  };
  struct EditMenuAction {
    std::uint8_t action = 0;
  };
  struct CloseMenus {};
  struct ToastExpire {
    std::uint64_t id = 0;
  };
  struct PhaseAxisX {};
  struct PhaseAxisY {};
  struct PhaseOrder {};
  struct PhaseSteps {
    std::int32_t d = 0;
  };
  struct PhaseTicks {
    std::int32_t d = 0;
  };
  struct PhaseReps {
    std::int32_t d = 0;
  };
  struct PhaseView {};
  struct PhaseLiveConcepts {};
  struct PhaseFreeze {};
  struct PhaseClearBaseline {};
  struct ToggleEnsemble {};
  struct BandReady {
    BandSample sample;
  };
  struct PhaseRun {};
  struct PhaseProgress {
    std::size_t done = 0, total = 0;
  };
  struct PhaseResult {
    velmorin_sim::phase::PhaseMatrix matrix;
    std::optional<std::string> error; // the sweep failed: its message, and no matrix
  };

  // The application's own messages, numbered after the 78 above.

  // The 3D view the job started by the first ToggleMode3d made.
  struct View3dReady {
    std::shared_ptr<view3d::View3d> view;
    std::uint64_t epoch = 0, ticks = 0; // of the world it shows
  };
  // The 3D view's grid and column cache back from the job that revoxelised them.
  struct View3dRevoxelized {
    std::shared_ptr<view3d::LentColumns> columns;
  };
  struct ShowHint {}; // the help menu's guide: the hint bar back
  // The window's inner size, as the main view is laid out in it.
  struct WindowResized {
    float w = 0, h = 0;
  };

  using Variant = std::variant<
      PsiReady, PlanReady, Tick, TogglePlay, Reseed, ToggleStability, TargetDelta, ClearConcepts,
      SeedPack, SelectConcept, DeselectConcept, ModDelta, RadiusDelta, DeleteConcept, ParamDelta,
      ZWeightDelta, SavePack, LoadPack, CreateConcept, MapClick, SyncRelief, ToggleAndina,
      ToggleHack, CycleTrigger, CycleAction, HackValueDelta, HackDurationDelta, CycleSprite,
      MoveConcept, Pan, Zoom, ResetCamera, StartRename, EndRename, RenameKey, IdField, NextScenario,
      LoadScenario, CycleRenderMode, ToggleTrails, ToggleTexture, ScrubDelta, RewindHome,
      ConfigChanged, ToggleBigFive, TogglePsiPolicy, SelectTab, ScrollPanel, ToggleMode3d, Orbit,
      Zoom3d, DismissHint, MenuOpen, MenuCommand, MenuNav, MenuActivate, Noop, EditMenuStep,
      EditMenuActivate, OpenEditMenu, EditMenuAction, CloseMenus, ToastExpire, PhaseAxisX,
      PhaseAxisY, PhaseOrder, PhaseSteps, PhaseTicks, PhaseReps, PhaseView, PhaseLiveConcepts,
      PhaseFreeze, PhaseClearBaseline, ToggleEnsemble, BandReady, PhaseRun, PhaseProgress,
      PhaseResult,
      // The application's own.
      View3dReady, View3dRevoxelized, ShowHint, WindowResized>;

  Variant v;

  Msg() : v(Noop{}) {}
  template <class T>
  requires std::is_constructible_v<Variant, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, Msg>)Msg(T&& alternative)
      : v(std::forward<T>(alternative)) {}
};

using Toast = tavok_widget_toast::Toast<Msg>;
using tavok_widget_toast::ToastKind;

// A slider-fed field. A slider reports the running total of its drag and marks the drag's
// first move; the field's value at that move is remembered so that the field follows
// start + total.
struct SliderField {
  enum Kind : std::uint8_t {
    Param,        // index: the ParamSlot
    ZWeight,      // index: the weight
    Target,       // the stability target
    Scrub,        // the rewind offset
    Mod,          // index: the modifier of the selected concept
    Radius,       // of the selected concept
    HackValue,    // trigger threshold of the selected concept
    HackDuration, // of the selected concept
  };
  Kind kind = Param;
  std::uint8_t index = 0;
  bool operator==(const SliderField&) const = default;
};

struct SliderDrag {
  SliderField field;
  std::size_t concept_index = kNoIndex; // the concept a concept field belongs to
  float start = 0;                      // the field's value at the drag's first move
};

// Stops a periodic thread when dropped or replaced: the thread ends at its next wake-up,
// before it posts again.
class StopOnDrop {
public:
  StopOnDrop() = default;
  explicit StopOnDrop(std::stop_source source) : m_source(std::move(source)) {}
  StopOnDrop(StopOnDrop&&) noexcept = default;
  StopOnDrop& operator=(StopOnDrop&& other) noexcept {
    if (this != &other) {
      m_source.request_stop();
      m_source = std::move(other.m_source);
    }
    return *this;
  }
  ~StopOnDrop() { m_source.request_stop(); }

private:
  std::stop_source m_source{std::nostopstate};
};

struct Model {
  velmorin_sim::Sim sim;
  phasediag::PhaseLab phase;
  std::optional<std::size_t> selected;
  TextInputState id_input;
  bool renaming = false;
  // The id the renamed concept had when renaming began: a name left blank gets it back.
  std::string rename_from;
  tavok_clipboard::SystemClipboard clipboard;
  std::optional<std::size_t> open_menu;
  std::size_t menu_highlight = kNoIndex;
  tavok_motion::Tween<float> menu_anim;
  std::optional<std::pair<float, float>> edit_menu_at;
  std::size_t edit_highlight = kNoIndex;
  tavok_motion::Tween<float> edit_menu_anim;
  std::optional<ensemble::EnsembleActor> ensemble;
  lab::LabHistory lab;
  lab::LabBand band;
  std::vector<Toast> toasts;
  std::uint64_t toast_seq = 0;
  std::optional<nurel_config::ConfigWatcher> config_watcher;
  // The simulation clock's thread, present exactly while the world runs (not paused, not
  // rewound): a world at rest has no timer waking the loop. Only a model that `init` made
  // has a clock to follow (`clock_follows`); models built for tests run without one.
  bool clock_follows = false;
  std::optional<StopOnDrop> clock;
  velmorin_render_plan::PlanConfig plan_config;
  std::optional<velmorin_control::StabilityController> stability;
  float target_n = 1200.0f;
  tavok_theme::Theme theme;
  std::shared_ptr<const velmorin_render_plan::RenderPlan> plan;
  std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> plan_picture; // of `plan`, if any
  // Where plans and pictures no longer shown wait for the next plan job.
  velmorin_render_plan::PlanRecycler plan_storage;
  velmorin_render_plan::Recycler<velmorin_canvas_tavok::PlanPicture> picture_storage;
  float plan_scale = 0;                 // the projector's scale `plan` was built at
  std::uint64_t plan_shown_request = 0; // the request `plan` answered
  // `plan_in_flight` is the newest request's job. A zoom does not wait for a job under way:
  // it starts its own, and the older job (`plan_superseded_running` while it runs) gives up
  // before its picture when it reads a newer number in `plan_newest`.
  bool plan_in_flight = false;
  bool plan_superseded_running = false;
  std::uint64_t plan_request = 0;
  float plan_request_scale = 0;
  std::shared_ptr<std::atomic<std::uint64_t>> plan_newest =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  std::uint64_t plan_fingerprint = 0;
  std::shared_ptr<view3d::View3dCell> view3d;
  velmorin_iso::IsoProjector projector;
  std::pair<float, float> pan{0.0f, 0.0f};
  std::size_t scenario_index = 0;
  // The scenario file as this window last read or wrote it: a save that finds something
  // else there keeps a copy of it first.
  packs::SeenText pack_seen;
  velmorin_core::PsiMetrics psi_metrics;
  std::uint64_t psi_seq = 0;
  bool psi_in_flight = false;
  velmorin_iso::ZWeights zweights;
  float panel_scroll = 0;
  float cam_yaw = 0.6981317f;
  float cam_pitch = 0.5585054f;
  float cam_dist = 336.0f;
  bool sync_relief = false;
  bool trails = false;
  bool hint_dismissed = false;
  bool mode_3d = false;
  PanelTab panel_tab = PanelTab::Mundo;
  std::optional<SliderDrag> slider_drag; // the slider drag under way, if any
  // The window's inner size (Msg::WindowResized): menus stay inside it and the map's picture
  // covers the pane it leaves; the start size until the runtime reports the real one.
  float window_w = 1120.0f;
  float window_h = 720.0f;
  // The side panel's height and the height of its scrolled content, as last painted (0 before
  // the first paint): the panel scrolls no further than the end of its content. Copies of the
  // model share the cells.
  tavok_widget_scroll::AltoVisible panel_height;
  tavok_widget_scroll::AltoVisible panel_content_height;

  // The selected concept when the index is present and in range.
  [[nodiscard]] velmorin_core::Concepto* selected_concept();
  // Whether a tick advances the world: it runs and shows the present, not a rewound snapshot.
  [[nodiscard]] bool world_runs() const { return sim.running && sim.scrub == 0; }
};

// The simulator's start parameters.
[[nodiscard]] velmorin_core::SimParams start_params();
// The relief used without saved weights.
[[nodiscard]] velmorin_iso::ZWeights start_zweights();
// A tween that has finished at 1.0, so an overlay drawn with it is fully open.
[[nodiscard]] tavok_motion::Tween<float> finished_tween();

// The model `init` builds, without the clock and the watcher: the world of `seed` with
// `concepts`, the parameters and weights given, every other field at its start value.
[[nodiscard]] Model make_model(velmorin_sim::Sim sim, velmorin_iso::ZWeights weights,
                               tavok_theme::Theme theme);

} // namespace velmorin_app_tavok
