// The accessibility tree built from a mounted, laid-out view, and its hand-over to the
// platform's layer after full frames.
#include "fake.h"

#include "a11y/tree.h"

#include <tavok_compositor/render/montaje.h>

#include <gtest/gtest.h>

#include <sstream>

namespace tavok_ui::a11y {
namespace {

using fakes::TestApp;
using tavok_compositor::pt;
using Msg = std::string;
using V = tavok_compositor::View<Msg>;
namespace role = tavok_compositor::role;

struct MountedTree {
  tavok_compositor::LayoutTree tree;
  tavok_compositor::Mounted m;
  tavok_compositor::ComputedLayout layout;
};

std::unique_ptr<MountedTree> mount(V view) {
  auto r = std::make_unique<MountedTree>();
  r->m = tavok_compositor::render::montaje::mount(r->tree, std::move(view));
  tavok_text::Typesetter ts;
  auto l = r->tree.compute_with_measure_reciclando(
      r->m.root, 800, 600, tavok_compositor::render::montaje::LeafMeasure{ts, r->m}, std::nullopt);
  EXPECT_TRUE(l);
  r->layout = std::move(*l);
  return r;
}

Update tree(const MountedTree& x, std::optional<std::size_t> focus = std::nullopt) {
  return build_tree(x.m, x.layout, focus, "titulo", 7);
}

std::vector<std::uint64_t> ids(const Update& u) {
  std::vector<std::uint64_t> r;
  for (const auto& n : u.nodes)
    r.push_back(n.id);
  return r;
}

std::uint64_t grafted(std::uint64_t h, std::uint64_t k) {
  return (1ull << 40) + (h << 24) + k;
}

V text(std::string s) {
  return V{}.text_aligned(std::move(s), 12, {}, 0);
}

template <typename... T> std::vector<V> children(T... v) {
  std::vector<V> r;
  (r.push_back(std::move(v)), ...);
  return r;
}

TEST(A11yTree, RootAndHiddenSubtrees) {
  auto empty_ = std::make_unique<MountedTree>();
  Update u = tree(*empty_);
  ASSERT_EQ(u.nodes.size(), 1u);
  EXPECT_EQ(u.nodes[0].role, Role::Window);
  EXPECT_EQ(u.nodes[0].label, "titulo");
  EXPECT_TRUE(u.nodes[0].children.empty());
  EXPECT_EQ(u.focus, 1u);
  EXPECT_EQ(u.tree_id, 7u);

  tavok_compositor::SemanticsSpec hidden;
  hidden.hidden = true;
  auto hidden_root = mount(V{}.semantics(hidden).children(children(text("x"))));
  u = tree(*hidden_root);
  EXPECT_EQ(ids(u), std::vector<std::uint64_t>{1});
  EXPECT_TRUE(u.nodes[0].children.empty());

  // Node 1 hidden hides node 2 even though node 2 says it is not hidden.
  tavok_compositor::SemanticsSpec visible;
  visible.hidden = false;
  auto x = mount(V{}.column().children(children(
      V{}.semantics(hidden).children(children(V{}.semantics(visible))), V{}.size(pt(10), pt(5)))));
  u = tree(*x);
  EXPECT_EQ(ids(u), (std::vector<std::uint64_t>{1, 1000, 1003}));
  EXPECT_EQ(u.nodes[0].children, std::vector<std::uint64_t>{1000});
  EXPECT_EQ(u.nodes[1].children, std::vector<std::uint64_t>{1003});
  EXPECT_EQ(u.nodes[2].bounds, (Bounds{0, 0, 10, 5}));
}

TEST(A11yTree, NamesRolesStatesAndClickActions) {
  tavok_compositor::SemanticsSpec item;
  item.role = role::kMenuItem;
  item.expanded = false;
  tavok_compositor::SemanticsSpec list;
  list.role = 16; // list item
  tavok_compositor::SemanticsSpec checkbox;
  checkbox.role = 3;
  checkbox.pressed = true;
  checkbox.required = true;
  auto x = mount(V{}.column().children(children(
      text("Guardar").on_click("guardar"),                                                // 1
      V{}.semantics(item).children(children(V{}.on_click("abrir"))),                      // 2, 3
      V{}.semantics(list).children(children(V{}.on_click("a"), V{}.on_click("b"))),       // 4, 5, 6
      V{}.semantics(checkbox).aria_label("Activa").aria_description("d").alt_text("alt"), // 7
      V{}.role(8).alt_text("logo"),                                                       // 8
      V{}.focus_key(3).role(200))));                                                      // 9
  const Update u = tree(*x);
  auto node = [&](std::uint64_t id) { return *u.find(id); };

  const Node button = node(1001);
  EXPECT_EQ(button.role, Role::Container);
  EXPECT_EQ(button.label, "Guardar");
  EXPECT_EQ(button.actions, kClick);

  const Node menu = node(1002);
  EXPECT_EQ(menu.role, Role::MenuItem);
  EXPECT_EQ(menu.actions, kClick | kExpand);
  EXPECT_EQ(menu.expanded, false);
  EXPECT_FALSE(menu.label);
  const auto& m = x->m;
  EXPECT_EQ(accion_propia(m, x->layout, 2, AccessibilityEvent::Action::Expand).clone<Msg>(),
            "abrir");
  EXPECT_FALSE(accion_propia(m, x->layout, 2, AccessibilityEvent::Action::Collapse));

  EXPECT_EQ(node(1004).role, Role::ListItem);
  EXPECT_EQ(node(1004).actions, 0); // two clickable children: it stands for neither

  const Node c = node(1007);
  EXPECT_EQ(c.role, Role::CheckBox);
  EXPECT_EQ(c.label, "Activa");
  EXPECT_EQ(c.description, "d");
  EXPECT_EQ(c.toggled, true);
  EXPECT_TRUE(c.required);
  EXPECT_FALSE(c.disabled);

  EXPECT_EQ(node(1008).role, Role::Image);
  EXPECT_EQ(node(1008).label, "logo"); // semantics without label or text: the alt text
  EXPECT_EQ(node(1009).role, Role::Container);
  EXPECT_EQ(node(1009).actions, kFocus);

  // Every code has its own role, in order, and the root's is the window alone.
  for (unsigned code = 0; code <= 32; ++code)
    EXPECT_EQ(static_cast<unsigned>(role_of_code(static_cast<std::uint8_t>(code))), code);
  EXPECT_EQ(external_role(32), Role::Container);
  EXPECT_EQ(external_role(std::nullopt), Role::Container);
  EXPECT_EQ(external_role(31), Role::Splitter);
}

TEST(A11yTree, GraftedTreesAndFocus) {
  auto external = std::make_shared<tavok_compositor::ArbolAccesible>();
  // Node 2 lists node 1 backwards: node 1 stays unreachable. Node 3 is a text field.
  external->nodes = {
      {.children = {2, 0, 9}, .w = 50, .h = 50},
      {.label = "suelto"},
      {.children = {1, 3}, .x = 5, .y = 6, .w = 7, .h = 8, .clickable = true, .expanded = true},
      {.role = 1}};
  external->focus = 3;
  auto unfocused = std::make_shared<tavok_compositor::ArbolAccesible>(*external);
  unfocused->focus = 1; // unreachable: not a focus
  auto x = mount(V{}.column().children(children(
      V{}.size(pt(100), pt(100)).focus_key(1).a11y_subtree(external).a11y_action([](std::uint32_t) {
        return Msg("ver");
      }),
      V{}.size(pt(10), pt(10)).a11y_subtree(unfocused), V{}.aria_focused(true))));

  Update u = tree(*x);
  EXPECT_EQ(ids(u),
            (std::vector<std::uint64_t>{1, 1000, grafted(1, 0), grafted(1, 2), grafted(1, 3), 1001,
                                        grafted(2, 0), grafted(2, 2), grafted(2, 3), 1002, 1003}));
  const Node& host = *u.find(1001);
  EXPECT_EQ(host.children.back(), grafted(1, 0));
  const Node& root = *u.find(grafted(1, 0));
  EXPECT_EQ(root.children, (std::vector<std::uint64_t>{grafted(1, 2)}));
  EXPECT_EQ(root.actions, kScrollIntoView);
  const Node& two = *u.find(grafted(1, 2));
  EXPECT_EQ(two.children, (std::vector<std::uint64_t>{grafted(1, 3)}));
  EXPECT_EQ(two.bounds, (Bounds{5, 6, 12, 14}));
  EXPECT_EQ(two.actions, kClick | kCollapse | kScrollIntoView);
  EXPECT_EQ(u.find(grafted(1, 3))->actions, kFocus | kScrollIntoView);
  EXPECT_EQ(u.find(grafted(2, 3))->actions, kFocus);
  EXPECT_EQ(u.find(grafted(2, 2))->bounds, (Bounds{5, 106, 12, 114}));

  // No focused index: the semantic focus (node 3) wins over the external one.
  EXPECT_EQ(u.focus, 1003u);
  // The focused host of an external focus hands the focus to the external node.
  EXPECT_EQ(tree(*x, 1).focus, grafted(1, 3));
  EXPECT_EQ(tree(*x, 2).focus, 1002u);
  auto y = mount(V{}.children(children(V{}.a11y_subtree(external))));
  EXPECT_EQ(tree(*y).focus, grafted(1, 3)); // no base: the external focus
}

TEST(A11yTree, IdDecodingAndFields) {
  EXPECT_FALSE(mounted_idx_for(999));
  EXPECT_FALSE(mounted_idx_for(1ull << 40));
  EXPECT_EQ(mounted_idx_for(1000), 0u);
  EXPECT_EQ(mounted_idx_for((1ull << 40) - 1), (1ull << 40) - 1001);
  EXPECT_FALSE(es_campo(std::nullopt));
  EXPECT_TRUE(es_campo(1));
  EXPECT_TRUE(es_campo(29));
  EXPECT_FALSE(es_campo(30));
}

// Records every tree it is given while "active".
struct RecordingAdapter : Adapter {
  bool active = true;
  int built = 0;
  std::vector<Update> trees;
  void update_if_active(const std::function<Update()>& build) override {
    if (!active)
      return;
    ++built;
    trees.push_back(build());
  }
};

struct LoopWithA11y : fakes::FakeLoop {
  std::shared_ptr<RecordingAdapter> adapter = std::make_shared<RecordingAdapter>();
  std::function<void(AccessibilityEvent)> send;
  std::shared_ptr<Adapter> create_a11y_adapter(eventloop::WindowId,
                                               std::function<void(AccessibilityEvent)> e) override {
    send = std::move(e);
    return adapter;
  }
};

TEST(A11yPush, EveryFullFramePushesTheTreeWithTheFocusedNode) {
  TestApp::reset();
  TestApp::view_fn = [](const TestApp::Model& m) {
    return V{}.children(
        children(text("n" + std::to_string(m.messages.size())), V{}.focus_key(5).on_click("clic")));
  };
  using R = PairedRuntime<TestApp>;
  auto queue = std::make_shared<R::MessageQueue>(nullptr);
  R runtime{queue};
  LoopWithA11y loop;
  runtime.resumed(loop);
  ASSERT_TRUE(loop.send);
  runtime.window_event(loop, 1, eventloop::ev::RedrawRequested{});
  ASSERT_EQ(loop.adapter->trees.size(), 1u);
  const auto& first = loop.adapter->trees[0];
  EXPECT_EQ(first.nodes[0].label, "velmorin · campo medio (tavok)");
  EXPECT_EQ(first.find(1001)->label, "n0");
  EXPECT_EQ(first.focus, 1u);

  // An action sent by the layer comes back as a user event and moves the focus.
  loop.send({AccessibilityEvent::Kind::Action, 1002, AccessibilityEvent::Action::Focus});
  runtime.user_events(loop);
  runtime.window_event(loop, 1, eventloop::ev::RedrawRequested{});
  ASSERT_EQ(loop.adapter->trees.size(), 2u);
  EXPECT_EQ(loop.adapter->trees[1].focus, 1002u);

  // The initial tree is pushed at once while a frame is kept; none is built while inactive.
  loop.send({AccessibilityEvent::Kind::InitialTree});
  runtime.user_events(loop);
  EXPECT_EQ(loop.adapter->trees.size(), 3u);
  loop.adapter->active = false;
  runtime.dispatch_model(loop, "m");
  runtime.window_event(loop, 1, eventloop::ev::RedrawRequested{});
  EXPECT_EQ(loop.adapter->built, 3);
  TestApp::reset();
}

// Actions on grafted nodes, sent by the layer and routed by the runtime: which of them reach
// the host's positioned click handler, at which point, and which reach nobody.
TEST(A11yActions, GraftedNodesAnswerTheirActionsAtTheirCentreClampedIntoTheHost) {
  using A = AccessibilityEvent::Action;
  // Rectangles are in the host's coordinates; the host is 100 × 50.
  auto external = std::make_shared<tavok_compositor::ArbolAccesible>();
  external->nodes = {
      {.children = {1, 2, 3, 4, 5, 6}, .w = 100, .h = 50},
      {.x = 10, .y = 20, .w = 30, .h = 10, .clickable = true},                    // centre inside
      {.x = -40, .y = 10, .w = 20, .h = 10, .focusable = true},                   // left of it
      {.x = 150, .y = 0, .w = 20, .h = 20, .role = 1},                            // right of it
      {.x = 40, .y = -30, .w = 20, .h = 10, .clickable = true, .expanded = true}, // above it
      {.x = 40, .y = 80, .w = 20, .h = 10, .clickable = true, .expanded = false}, // below it
      {.x = 0, .y = 0, .w = 10, .h = 10, .expanded = false}};
  TestApp::reset();
  TestApp::view_fn = [external](const TestApp::Model&) {
    auto at = [](float x, float y, float w, float h) {
      std::ostringstream o;
      o << x << ',' << y << ',' << w << ',' << h;
      return o.str();
    };
    auto shown = [](std::uint32_t k) { return "ver:" + std::to_string(k); };
    return V{}.column().children(children(
        V{}.size(pt(100), pt(50)).on_click_at(at).a11y_subtree(external).a11y_action(shown),
        V{}.size(pt(100), pt(50)).a11y_subtree(external)));
  };
  using R = PairedRuntime<TestApp>;
  R runtime{std::make_shared<R::MessageQueue>(nullptr)};
  LoopWithA11y loop;
  runtime.resumed(loop);
  ASSERT_TRUE(loop.send);

  struct Case {
    std::size_t host, k;
    A action;
    std::optional<std::string> delivered;
  };
  const Case cases[] = {
      {1, 1, A::Click, "25,25,100,50"},
      {1, 2, A::Click, std::nullopt}, // focusable only
      {1, 0, A::Click, std::nullopt},
      {1, 2, A::Focus, "0,15,100,50"},
      {1, 3, A::Focus, "100,10,100,50"}, // a text field takes the focus by a click
      {1, 1, A::Focus, std::nullopt},
      {1, 4, A::Collapse, "50,0,100,50"},
      {1, 5, A::Collapse, std::nullopt},
      {1, 1, A::Collapse, std::nullopt}, // no expanded state
      {1, 5, A::Expand, "50,50,100,50"},
      {1, 4, A::Expand, std::nullopt},
      {1, 6, A::Expand, std::nullopt}, // collapsed but not clickable
      {1, 6, A::ScrollIntoView, "ver:6"},
      {1, 1, A::Other, std::nullopt},
      {2, 1, A::Click, std::nullopt}, // the host has no positioned click handler
      {2, 1, A::ScrollIntoView, std::nullopt},
      {1, 7, A::Click, std::nullopt}, // past the grafted list
      {3, 0, A::Click, std::nullopt}, // past the main tree
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "host " << c.host << ", node " << c.k << ", action "
                                      << static_cast<int>(c.action));
    // Ids resolve against the kept frame, which a delivered message discards.
    runtime.window_event(loop, 1, eventloop::ev::RedrawRequested{});
    runtime.model->messages.clear();
    loop.send({AccessibilityEvent::Kind::Action, grafted(c.host, c.k), c.action});
    runtime.user_events(loop);
    EXPECT_EQ(runtime.model->messages,
              c.delivered ? std::vector<std::string>{*c.delivered} : std::vector<std::string>{});
  }
  TestApp::reset();
}

} // namespace
} // namespace tavok_ui::a11y
