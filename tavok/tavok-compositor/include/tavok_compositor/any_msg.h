#pragma once
// AnyMsg: an application message with its type erased, so that the view tree's heavy work
// (mounting, layout, painting, hit tests) is compiled once for every message type.
//
// The message sits in a shared immutable box: copying an AnyMsg (copying a mounted node, a
// memoised subtree) adds a reference and can never fail or deep-copy a payload. Delivering
// it makes a fresh copy of the message (`clone`), which is the application's own plain
// value copy.

#include <memory>
#include <optional>
#include <utility>

namespace tavok_compositor {

namespace detail {
// One distinct address per message type.
template <class T>
const void* type_key() {
  static const char key = 0;
  return &key;
}
}  // namespace detail

class AnyMsg {
public:
  // No message.
  AnyMsg() = default;

  template <class Msg>
  [[nodiscard]] static AnyMsg of(Msg msg) {
    AnyMsg m;
    m.m_box = std::make_shared<const Msg>(std::move(msg));
    m.m_type = detail::type_key<Msg>();
    return m;
  }
  template <class Msg>
  [[nodiscard]] static AnyMsg of(std::optional<Msg> msg) {
    return msg ? of<Msg>(std::move(*msg)) : AnyMsg{};
  }

  [[nodiscard]] bool has_value() const { return m_box != nullptr; }
  explicit operator bool() const { return has_value(); }
  void reset() { *this = AnyMsg{}; }

  // The stored message when it is of type Msg.
  template <class Msg>
  [[nodiscard]] const Msg* get() const {
    return m_type == detail::type_key<Msg>() ? static_cast<const Msg*>(m_box.get()) : nullptr;
  }
  // A fresh copy of the stored message, or none when there is none of type Msg.
  template <class Msg>
  [[nodiscard]] std::optional<Msg> clone() const {
    if (const Msg* m = get<Msg>()) return *m;
    return std::nullopt;
  }
  // Whether both hold the very same box (not an equality of messages).
  [[nodiscard]] bool same_box(const AnyMsg& other) const { return m_box == other.m_box; }

private:
  std::shared_ptr<const void> m_box;
  const void* m_type = nullptr;
};

}  // namespace tavok_compositor
