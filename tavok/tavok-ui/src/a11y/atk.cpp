#include "a11y/atk.h"

#include "a11y/status_watch.h"

#include <platform/log/log.h>

#include <atk-bridge.h>
#include <atk/atk.h>
#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#pragma GCC diagnostic ignored "-Wcast-function-type"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavok_ui::a11y {
namespace {

struct Bridge;

// One published node: an AtkObject whose children are looked up by id in the bridge's map.
struct TavokNode {
  AtkObject parent;
  Bridge* bridge;
  Node* node; // owned by the bridge's current tree
};
struct TavokNodeClass {
  AtkObjectClass parent_class;
};

// The process-wide bridge: one GLib thread, the application root and the current tree.
struct Bridge {
  std::mutex mutex; // guards `send` and `sender`, and orders `active`'s changes with them
  std::function<void(AccessibilityEvent)> send;
  std::uint64_t sender = 0; // the adapter that set `send`: the newest one
  AtkObject* app = nullptr;
  Update tree; // the last one published
  std::unordered_map<std::uint64_t, TavokNode*> objects;
  std::unordered_map<std::uint64_t, AtkObject*> parents;
  bool alive = false;
  // Whether an assistive technology listens: until one does, no tree is built. Written on the
  // bridge's thread under `mutex`, read by the thread that builds.
  std::atomic<bool> active = false;
  std::unique_ptr<StatusWatch> status;
  // The newest tree handed over by another thread and not yet published: a newer one replaces
  // it, since publishing tells listeners every change from the last published tree anyway. A
  // thread sets it and then writes to `wake`, an eventfd the bridge's loop watches, so it never
  // calls into GLib: GLib's own locks are invisible to the thread sanitizer, which would take a
  // source made on one thread and freed on the loop's as a race.
  std::mutex pending_mutex; // guards `pending`
  std::optional<Update> pending;
  int wake = -1;

  TavokNode* object(std::uint64_t id) {
    const auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
  void action(std::uint64_t id, AccessibilityEvent::Action a) {
    std::lock_guard lock(mutex);
    if (send)
      send({AccessibilityEvent::Kind::Action, id, a, std::nullopt});
  }
  // On the bridge's thread, as the status changes. Once active, the runtime is asked for the
  // tree at once rather than at its next frame.
  void set_active(bool on) {
    std::lock_guard lock(mutex);
    active = on;
    if (!on) {
      std::lock_guard pending_lock(pending_mutex);
      pending.reset();
    }
    if (send)
      send({on ? AccessibilityEvent::Kind::InitialTree : AccessibilityEvent::Kind::Disabled, 0,
            AccessibilityEvent::Action::Other, std::nullopt});
  }
  void publish(Update fresh);
  void publish_pending() {
    std::optional<Update> newest;
    {
      std::lock_guard lock(pending_mutex);
      newest.swap(pending);
    }
    if (newest)
      publish(std::move(*newest));
  }
};

AtkRole atk_role(Role r) {
  static constexpr AtkRole table[] = {
      ATK_ROLE_PUSH_BUTTON, ATK_ROLE_ENTRY,      ATK_ROLE_HEADING,       ATK_ROLE_CHECK_BOX,
      ATK_ROLE_LABEL,       ATK_ROLE_LINK,       ATK_ROLE_MENU_ITEM,     ATK_ROLE_PAGE_TAB,
      ATK_ROLE_IMAGE,       ATK_ROLE_SLIDER,     ATK_ROLE_GROUPING,      ATK_ROLE_PAGE_TAB_LIST,
      ATK_ROLE_TOOL_BAR,    ATK_ROLE_MENU_BAR,   ATK_ROLE_MENU,          ATK_ROLE_LIST,
      ATK_ROLE_LIST_ITEM,   ATK_ROLE_TREE,       ATK_ROLE_TREE_ITEM,     ATK_ROLE_TABLE,
      ATK_ROLE_TABLE_ROW,   ATK_ROLE_TABLE_CELL, ATK_ROLE_COLUMN_HEADER, ATK_ROLE_PROGRESS_BAR,
      ATK_ROLE_ALERT,       ATK_ROLE_STATUSBAR,  ATK_ROLE_TOOL_TIP,      ATK_ROLE_TOGGLE_BUTTON,
      ATK_ROLE_DIALOG,      ATK_ROLE_ENTRY,      ATK_ROLE_TERMINAL,      ATK_ROLE_SEPARATOR,
      ATK_ROLE_PANEL,       ATK_ROLE_FRAME};
  return table[static_cast<std::size_t>(r)];
}

// The actions a node offers, in a fixed order.
struct AtkActionEntry {
  Action bit;
  AccessibilityEvent::Action action;
  const char* name;
};
constexpr AtkActionEntry kActions[] = {
    {kClick, AccessibilityEvent::Action::Click, "click"},
    {kFocus, AccessibilityEvent::Action::Focus, "focus"},
    {kCollapse, AccessibilityEvent::Action::Collapse, "collapse"},
    {kExpand, AccessibilityEvent::Action::Expand, "expand"},
    {kScrollIntoView, AccessibilityEvent::Action::ScrollIntoView, "scroll-into-view"},
};

const AtkActionEntry* action_n(const Node& n, gint i) {
  for (const auto& a : kActions)
    if (n.supports(a.bit) && i-- == 0)
      return &a;
  return nullptr;
}

TavokNode* as_node(gpointer p) {
  return reinterpret_cast<TavokNode*>(p);
}

gint n_children(AtkObject* o) {
  auto* t = as_node(o);
  return t->node ? static_cast<gint>(t->node->children.size()) : 0;
}

AtkObject* ref_child(AtkObject* o, gint i) {
  auto* t = as_node(o);
  if (!t->node || i < 0 || static_cast<std::size_t>(i) >= t->node->children.size())
    return nullptr;
  auto* h = t->bridge->object(t->node->children[static_cast<std::size_t>(i)]);
  return h ? ATK_OBJECT(g_object_ref(h)) : nullptr;
}

gint index_in_parent(AtkObject* o) {
  auto* t = as_node(o);
  if (!t->node)
    return -1;
  const auto it = t->bridge->parents.find(t->node->id);
  if (it == t->bridge->parents.end())
    return -1;
  if (it->second == t->bridge->app)
    return 0;
  const Node* p = as_node(it->second)->node;
  for (std::size_t i = 0; p && i < p->children.size(); ++i)
    if (p->children[i] == t->node->id)
      return static_cast<gint>(i);
  return -1;
}

constexpr std::uint64_t state_bit(AtkStateType s) {
  return std::uint64_t{1} << s;
}
static_assert(ATK_STATE_LAST_DEFINED <= 64, "a node's states fit one word");

// The states a node shows, focus aside: that follows the tree, not the node. One word, so that
// publishing can tell a reader every state that differs from the object's previous node.
std::uint64_t states_of(const Node& n) {
  std::uint64_t s = state_bit(ATK_STATE_VISIBLE) | state_bit(ATK_STATE_SHOWING);
  if (!n.disabled)
    s |= state_bit(ATK_STATE_ENABLED) | state_bit(ATK_STATE_SENSITIVE);
  if (n.read_only)
    s |= state_bit(ATK_STATE_READ_ONLY);
  if (n.required)
    s |= state_bit(ATK_STATE_REQUIRED);
  if (n.toggled) {
    s |= state_bit(ATK_STATE_CHECKABLE);
    if (*n.toggled)
      s |= state_bit(ATK_STATE_CHECKED);
  }
  if (n.expanded) {
    s |= state_bit(ATK_STATE_EXPANDABLE);
    if (*n.expanded)
      s |= state_bit(ATK_STATE_EXPANDED);
  }
  if (n.role == Role::MultilineField)
    s |= state_bit(ATK_STATE_MULTI_LINE);
  if (n.supports(kFocus))
    s |= state_bit(ATK_STATE_FOCUSABLE);
  return s;
}

AtkStateSet* ref_states(AtkObject* o) {
  AtkStateSet* set = atk_state_set_new();
  const Node* n = as_node(o)->node;
  if (!n)
    return set;
  const std::uint64_t s = states_of(*n);
  for (int k = 0; k < ATK_STATE_LAST_DEFINED; ++k)
    if (s & state_bit(static_cast<AtkStateType>(k)))
      atk_state_set_add_state(set, static_cast<AtkStateType>(k));
  if (n->id == as_node(o)->bridge->tree.focus)
    atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  return set;
}

const gchar* name(AtkObject* o) {
  const Node* n = as_node(o)->node;
  return n && n->label ? n->label->c_str() : "";
}
const gchar* description(AtkObject* o) {
  const Node* n = as_node(o)->node;
  return n && n->description ? n->description->c_str() : "";
}
AtkRole role(AtkObject* o) {
  const Node* n = as_node(o)->node;
  return n ? atk_role(n->role) : ATK_ROLE_PANEL;
}

// AtkComponent: bounds in window coordinates.
void extents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType) {
  const Node* n = as_node(c)->node;
  const Bounds l = n && n->bounds ? *n->bounds : Bounds{};
  *x = static_cast<gint>(l.x0);
  *y = static_cast<gint>(l.y0);
  *w = static_cast<gint>(l.x1 - l.x0);
  *h = static_cast<gint>(l.y1 - l.y0);
}
gboolean grab_focus_cb(AtkComponent* c) {
  auto* t = as_node(c);
  if (!t->node || !t->node->supports(kFocus))
    return FALSE;
  t->bridge->action(t->node->id, AccessibilityEvent::Action::Focus);
  return TRUE;
}
void component_iface(AtkComponentIface* i) {
  i->get_extents = extents;
  i->grab_focus = grab_focus_cb;
}

// AtkAction.
gint n_actions(AtkAction* a) {
  const Node* n = as_node(a)->node;
  gint k = 0;
  for (const auto& x : kActions)
    if (n && n->supports(x.bit))
      ++k;
  return k;
}
gboolean do_action(AtkAction* a, gint i) {
  auto* t = as_node(a);
  const AtkActionEntry* x = t->node ? action_n(*t->node, i) : nullptr;
  if (!x)
    return FALSE;
  t->bridge->action(t->node->id, x->action);
  return TRUE;
}
const gchar* action_name(AtkAction* a, gint i) {
  auto* t = as_node(a);
  const AtkActionEntry* x = t->node ? action_n(*t->node, i) : nullptr;
  return x ? x->name : nullptr;
}
// AtkValue: the value as text; its number when the text is one.
void value_and_text(AtkValue* v, gdouble* number, gchar** text) {
  const Node* n = as_node(v)->node;
  const std::string t = n && n->value ? *n->value : std::string();
  if (number) {
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    *number = end && end != t.c_str() ? d : 0.0;
  }
  if (text)
    *text = g_strdup(t.c_str());
}
void iface_value(AtkValueIface* i) {
  i->get_value_and_text = value_and_text;
}

void iface_action(AtkActionIface* i) {
  i->get_n_actions = n_actions;
  i->do_action = do_action;
  i->get_name = action_name;
}

G_DEFINE_TYPE_WITH_CODE(TavokNode, tavok_node, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, component_iface)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, iface_action)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, iface_value))

static void tavok_node_class_init(TavokNodeClass* k) {
  AtkObjectClass* o = ATK_OBJECT_CLASS(k);
  o->get_n_children = n_children;
  o->ref_child = ref_child;
  o->get_index_in_parent = index_in_parent;
  o->ref_state_set = ref_states;
  o->get_name = name;
  o->get_description = description;
  o->get_role = role;
}
static void tavok_node_init(TavokNode* t) {
  t->bridge = nullptr;
  t->node = nullptr;
}

// The application object: its only child is the window root.
Bridge* g_bridge = nullptr;

AtkObject* atk_root() {
  return g_bridge ? g_bridge->app : nullptr;
}
const gchar* toolkit_name() {
  return "tavok";
}
const gchar* toolkit_version() {
  return "1";
}

gint app_n_children(AtkObject*) {
  return g_bridge && g_bridge->object(kRootId) ? 1 : 0;
}
AtkObject* app_ref_child(AtkObject*, gint i) {
  auto* r = g_bridge && i == 0 ? g_bridge->object(kRootId) : nullptr;
  return r ? ATK_OBJECT(g_object_ref(r)) : nullptr;
}

// ATK releases `accessible_parent` when the child is finalised, so the child must own a
// reference to it: set without one, a removed child would free a parent the bridge still holds.
// Set directly rather than through atk_object_set_parent, which would announce every parent
// of every node to the bus on each update.
void hold_parent(AtkObject* child, AtkObject* parent) {
  if (child->accessible_parent == parent)
    return;
  if (parent)
    g_object_ref(parent);
  if (child->accessible_parent)
    g_object_unref(child->accessible_parent);
  child->accessible_parent = parent;
}

// Runs on the bridge's thread: the new tree replaces the old one, objects kept by id.
void Bridge::publish(Update fresh) {
  // What listeners have seen, to tell them what changed.
  std::unordered_map<std::uint64_t, Node> before;
  for (const auto& n : tree.nodes)
    before.emplace(n.id, n);
  const std::uint64_t focus_before = tree.focus;
  tree = std::move(fresh);

  std::unordered_map<std::uint64_t, TavokNode*> next_objects;
  for (auto& n : tree.nodes) {
    TavokNode* t = object(n.id);
    if (t) {
      objects.erase(n.id);
    } else {
      t = static_cast<TavokNode*>(g_object_new(tavok_node_get_type(), nullptr));
      t->bridge = this;
      atk_object_initialize(ATK_OBJECT(t), nullptr);
    }
    t->node = &n;
    next_objects[n.id] = t;
  }
  std::vector<TavokNode*> gone;
  for (auto& [id, t] : objects) {
    t->node = nullptr;
    gone.push_back(t);
  }
  objects = std::move(next_objects);
  parents.clear();
  if (auto* r = object(kRootId)) {
    parents[kRootId] = app;
    hold_parent(ATK_OBJECT(r), app);
  }
  for (const auto& n : tree.nodes)
    for (const std::uint64_t h : n.children)
      if (auto* t = object(h)) {
        parents[h] = ATK_OBJECT(object(n.id));
        hold_parent(ATK_OBJECT(t), ATK_OBJECT(object(n.id)));
      }

  for (auto* t : gone) {
    atk_object_notify_state_change(ATK_OBJECT(t), ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(t);
  }
  if (before.empty()) {
    if (auto* r = object(kRootId))
      g_signal_emit_by_name(app, "children-changed::add", 0, r);
  }
  for (const auto& n : tree.nodes) {
    AtkObject* o = ATK_OBJECT(object(n.id));
    const auto it = before.find(n.id);
    if (it == before.end())
      continue;
    // Ids are positions: after a view change the object may stand for another widget, so
    // everything a reader keeps about it is told again when it differs.
    const Node& v = it->second;
    if (v.role != n.role)
      g_object_notify(G_OBJECT(o), "accessible-role");
    if (v.label != n.label)
      g_object_notify(G_OBJECT(o), "accessible-name");
    if (v.description != n.description)
      g_object_notify(G_OBJECT(o), "accessible-description");
    if (v.value != n.value)
      g_object_notify(G_OBJECT(o), "accessible-value");
    const std::uint64_t states = states_of(n);
    const std::uint64_t changed = states_of(v) ^ states;
    for (int k = 0; k < ATK_STATE_LAST_DEFINED; ++k) {
      const auto s = static_cast<AtkStateType>(k);
      if (changed & state_bit(s))
        atk_object_notify_state_change(o, s, (states & state_bit(s)) != 0);
    }
    if (v.children != n.children) {
      for (std::size_t k = v.children.size(); k-- > 0;)
        if (std::find(n.children.begin(), n.children.end(), v.children[k]) == n.children.end())
          g_signal_emit_by_name(o, "children-changed::remove", static_cast<guint>(k), nullptr);
      for (std::size_t k = 0; k < n.children.size(); ++k)
        if (std::find(v.children.begin(), v.children.end(), n.children[k]) == v.children.end())
          g_signal_emit_by_name(o, "children-changed::add", static_cast<guint>(k),
                                object(n.children[k]));
    }
  }
  if (tree.focus != focus_before || before.empty()) {
    // The object that had the focus hears it lose it before the new one gains it.
    if (!before.empty())
      if (auto* f = object(focus_before))
        atk_object_notify_state_change(ATK_OBJECT(f), ATK_STATE_FOCUSED, FALSE);
    if (auto* f = object(tree.focus)) {
      atk_object_notify_state_change(ATK_OBJECT(f), ATK_STATE_FOCUSED, TRUE);
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      atk_focus_tracker_notify(ATK_OBJECT(f));
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
  }
}

std::string error_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

bool bus_present() {
  return std::getenv("AT_SPI_BUS_ADDRESS") || std::getenv("DBUS_SESSION_BUS_ADDRESS");
}

// Brings the bridge up on its own thread, once; none when it cannot reach the bus.
Bridge* bridge() {
  static Bridge* p = []() -> Bridge* {
    if (!bus_present())
      return nullptr;
    auto* fresh = new Bridge; // lives for the process, as the bridge does
    std::mutex m;
    std::condition_variable ready;
    bool done = false;
    std::thread([fresh, &m, &ready, &done] {
      GMainContext* ctx = g_main_context_default();
      g_main_context_acquire(ctx);
      g_bridge = fresh;
      AtkUtilClass* util = ATK_UTIL_CLASS(g_type_class_ref(ATK_TYPE_UTIL));
      util->get_root = atk_root;
      util->get_toolkit_name = toolkit_name;
      util->get_toolkit_version = toolkit_version;
      // The application object is a plain ATK object with the window as its child.
      static GType app_kind = [] {
        GTypeInfo info{};
        info.class_size = sizeof(AtkObjectClass);
        info.class_init = [](gpointer k, gpointer) {
          auto* o = static_cast<AtkObjectClass*>(k);
          o->get_n_children = app_n_children;
          o->ref_child = app_ref_child;
        };
        info.instance_size = sizeof(AtkObject);
        return g_type_register_static(ATK_TYPE_OBJECT, "TavokApp", &info, GTypeFlags{});
      }();
      fresh->app = ATK_OBJECT(g_object_new(app_kind, nullptr));
      atk_object_initialize(fresh->app, nullptr);
      atk_object_set_role(fresh->app, ATK_ROLE_APPLICATION);
      atk_object_set_name(fresh->app, "tavok");
      fresh->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      fresh->alive = fresh->wake >= 0 && atk_bridge_adaptor_init(nullptr, nullptr) == 0;
      if (fresh->alive) {
        g_unix_fd_add(
            fresh->wake, G_IO_IN,
            [](gint fd, GIOCondition, gpointer bridge) -> gboolean {
              eventfd_t count = 0;
              // Nothing to read (EAGAIN) means an earlier wake took the tree already; whatever
              // the read says, a tree waiting is published.
              if (eventfd_read(fd, &count) != 0 && errno != EAGAIN)
                platform::log::warn("tavok_ui", "the accessibility bridge's wake cannot be read",
                                    {{"error", error_text(errno)}});
              static_cast<Bridge*>(bridge)->publish_pending();
              return G_SOURCE_CONTINUE;
            },
            fresh);
      } else if (fresh->wake >= 0) {
        close(fresh->wake);
        fresh->wake = -1;
      }
      {
        // Notified under the lock: the waiting thread owns `m` and `ready` and drops them as
        // soon as it returns, which it cannot do before this scope has let the lock go.
        std::lock_guard lock(m);
        done = true;
        ready.notify_one();
      }
      if (!fresh->alive)
        return;
      // After the creator has gone on: start-up does not wait on the session bus. The bridge
      // itself stays registered meanwhile, so a reader that starts later finds the application.
      if (auto watch = StatusWatch::start([fresh](bool on) { fresh->set_active(on); }))
        fresh->status = std::move(*watch);
      else
        platform::log::warn("tavok_ui", "no accessibility status to follow: no tree is built",
                            {{"error", watch.error()}});
      GMainLoop* loop = g_main_loop_new(ctx, FALSE);
      g_main_loop_run(loop);
    }).detach();
    std::unique_lock lock(m);
    ready.wait(lock, [&] { return done; });
    return fresh->alive ? fresh : nullptr;
  }();
  return p;
}

class AtkAdapter : public Adapter {
public:
  AtkAdapter(Bridge* p, std::uint64_t id) : m_bridge(p), m_id(id) {}
  // The bridge outlives its adapters and may still take an action (a reader's call that gave
  // up waiting is still carried out): it must not reach a sender that is gone.
  ~AtkAdapter() override {
    std::lock_guard lock(m_bridge->mutex);
    if (m_bridge->sender == m_id)
      m_bridge->send = nullptr;
  }
  void update_if_active(const std::function<Update()>& build) override {
    if (!m_bridge->active)
      return;
    Update fresh = build();
    {
      std::lock_guard lock(m_bridge->pending_mutex);
      m_bridge->pending = std::move(fresh);
    }
    // A full counter (EAGAIN) has a wake pending already, which takes this tree.
    if (eventfd_write(m_bridge->wake, 1) != 0 && errno != EAGAIN)
      platform::log::warn("tavok_ui",
                          "the accessibility bridge was not woken: the tree waits for the next one",
                          {{"error", error_text(errno)}});
  }

private:
  Bridge* m_bridge;
  std::uint64_t m_id;
};

} // namespace

std::shared_ptr<Adapter> create_atk_adapter(std::function<void(AccessibilityEvent)> send) {
  Bridge* p = bridge();
  if (!p)
    return nullptr;
  std::lock_guard lock(p->mutex);
  p->send = std::move(send);
  auto a = std::make_shared<AtkAdapter>(p, ++p->sender);
  // With an assistive technology listening already, the window's first tree is wanted at once;
  // otherwise it is asked for when one starts.
  if (p->active)
    p->send({AccessibilityEvent::Kind::InitialTree, 0, AccessibilityEvent::Action::Other,
             std::nullopt});
  return a;
}

} // namespace tavok_ui::a11y
