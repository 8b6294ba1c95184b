// The accessibility tree of the main window, built in full from the last full frame's mounted
// tree and layout: one node per visible mounted node, plus the nodes of external trees that
// painters graft below their host. The platform's accessibility layer keeps and publishes it.
#pragma once

#include <tavok_compositor/accesible.h>
#include <tavok_compositor/mounted.h>
#include <tavok_compositor/semantics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavok_ui::a11y {

inline constexpr std::uint64_t kRootId = 1;
inline constexpr std::uint64_t kMountedBase = 1000;

// Roles 0..32 are the role codes in their order; the window is the root's alone.
enum class Role : std::uint8_t {
  Button,
  TextField,
  Heading,
  CheckBox,
  Label,
  Link,
  MenuItem,
  Tab,
  Image,
  Slider,
  Group,
  TabList,
  Toolbar,
  MenuBar,
  Menu,
  List,
  ListItem,
  Tree,
  TreeItem,
  Table,
  Row,
  Cell,
  ColumnHeader,
  ProgressIndicator,
  Alert,
  Status,
  Tooltip,
  Switch,
  Dialog,
  MultilineField,
  Terminal,
  Splitter,
  Container,
  Window
};

// The role of a main-tree node's role code; codes past 32 are generic containers.
Role role_of_code(std::uint8_t code);
// The role of an external node: generic container without a code or with one past 31.
Role external_role(std::optional<std::uint8_t> code);

// Supported actions, as bits.
enum Action : std::uint8_t {
  kClick = 1,
  kFocus = 2,
  kCollapse = 4,
  kExpand = 8,
  kScrollIntoView = 16,
};

struct Bounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window pixels
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct Node {
  std::uint64_t id = 0;
  Role role = Role::Container;
  std::optional<std::string> label; // the accessible name
  std::optional<std::string> description;
  std::optional<std::string> value;
  std::optional<bool> toggled;
  std::optional<bool> expanded;
  bool disabled = false;
  bool read_only = false;
  bool required = false;
  std::optional<Bounds> bounds;
  std::vector<std::uint64_t> children;
  std::uint8_t actions = 0;

  bool supports(Action a) const { return (actions & a) != 0; }
};

// A complete tree: the root first, then the main-tree nodes in pre-order, each preceded by the
// nodes grafted below it.
struct Update {
  std::vector<Node> nodes;
  std::uint64_t root = kRootId;
  std::uint64_t tree_id = 0; // the same for every update of one window
  std::uint64_t focus = kRootId;

  const Node* find(std::uint64_t id) const;
};

Update build_tree(const tavok_compositor::Mounted& mounted,
                  const tavok_compositor::ComputedLayout& layout,
                  std::optional<std::size_t> focused, const std::string& title,
                  std::uint64_t tree_id);

void apply_semantics(Node& node, const tavok_compositor::SemanticsSpec& s);

// Appends the reachable nodes of `externo` grafted at main node `host` whose rectangle starts
// at (hx, hy); the id of the external focus when it is set and reachable.
std::optional<std::uint64_t> injertar_externo(std::vector<Node>& nodes, std::size_t host,
                                              const tavok_compositor::ArbolAccesible& external,
                                              float hx, float hy, bool with_external_action);

} // namespace tavok_ui::a11y
