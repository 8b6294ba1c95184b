// The application as the runtime drives it. The window runtime (input, frames, secondary
// windows, idle time) is compiled once in the library and knows messages only as AnyMsg;
// `Runtime<A>` is the short adapter that owns A's model and handle and turns AnyMsg back into
// `A::Msg`. Everything here runs on the event-loop thread.
#pragma once

#include <tavok_ui/app.h>
#include <tavok_ui/fatal.h>
#include <tavok_ui/handle.h>
#include <tavok_ui/user_event.h>

#include <tavok_compositor/any_msg.h>
#include <tavok_compositor/view.h>

#include <concepts>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavok_ui {

// Optional: `A::view_secondary(model, id)` is the view of the secondary window `id`; without
// it a secondary window shows the empty view.
template <typename A>
concept WithSecondaryView = requires(const typename A::Model& m, std::uint64_t id) {
  { A::view_secondary(m, id) } -> std::same_as<tavok_compositor::View<typename A::Msg>>;
};

namespace detail {

// The queued events that are not application messages, in UserEvent's order.
using ControlEvent =
    std::variant<user_event::Exit, user_event::OpenWindow, user_event::CloseWindow,
                 user_event::Minimize, user_event::Fullscreen, user_event::Wake,
                 user_event::Accessibility, user_event::TextHook, user_event::PathRequest>;

// Where the adapter hands the queued events, in sending order. `update` applies one message
// of the application's own type (no copy, no type erasure) and says whether it changed the
// model.
class UserEventSink {
public:
  virtual void own_message(const std::function<bool()>& update) = 0;
  virtual void control(ControlEvent e) = 0;

protected:
  ~UserEventSink() = default;
};

// The application as the window runtime sees it.
class AppPort {
public:
  virtual ~AppPort() = default;

  virtual std::string title() const = 0;
  virtual LogicalSize initial_size() const = 0;
  // A fatal error unless the handle is the loop's proxy.
  virtual void require_loop_handle() const = 0;

  // The model kept at the last suspension, made live again; false when there is none.
  virtual bool restore_model() = 0;
  virtual void init_model() = 0;
  // Sets the live model aside at a suspension.
  virtual void keep_model() = 0;
  virtual bool has_model() const = 0;

  // Applies `msg` through update when it is an application message that changes something;
  // false otherwise (the model is then untouched).
  virtual bool apply(const tavok_compositor::AnyMsg& msg) = 0;
  virtual void drain_user_events(UserEventSink& sink) = 0;
  // Posts an accessibility event into the queue, from any thread.
  virtual std::function<void(AccessibilityEvent)> accessibility_poster() const = 0;
  // The queue closes before the windowing layer goes: a late send then fails instead of
  // reaching a layer that is gone, and every periodic thread ends (waited for briefly).
  virtual void close_queue() = 0;

  virtual tavok_compositor::ViewNode view() const = 0;
  virtual std::optional<tavok_compositor::ViewNode> view_overlay() const = 0;
  virtual tavok_compositor::ViewNode view_secondary(std::uint64_t id) const = 0;
  virtual tavok_compositor::AnyMsg on_key(const tavok_entrada::KeyEvent& key) const = 0;
  virtual tavok_compositor::AnyMsg on_file_drop(std::filesystem::path path) const = 0;
  // No message for an application without the hook.
  virtual tavok_compositor::AnyMsg on_resize(LogicalSize size) const = 0;
};

} // namespace detail

template <App A> class Runtime : public detail::AppPort {
public:
  using Model = typename A::Model;
  using Msg = typename A::Msg;
  using MessageQueue = typename Handle<Msg>::MessageQueue;

  // The runtime's handle is the Proxy form over `queue`.
  explicit Runtime(std::shared_ptr<MessageQueue> queue) : handle(Handle<Msg>::proxy(queue)), m_queue(queue) {}
  // Only for checking the refusal of other forms.
  Runtime(std::shared_ptr<MessageQueue> queue, Handle<Msg> other)
      : handle(std::move(other)), m_queue(queue) {}

  std::optional<Model> model; // absent while suspended and while update runs
  std::optional<Model> preserved_model;
  Handle<Msg> handle;

  std::string title() const override { return std::string(A::title()); }
  LogicalSize initial_size() const override { return A::initial_size(); }
  void require_loop_handle() const override {
    switch (handle.kind()) {
    case Handle<Msg>::Kind::Proxy:
      return;
    case Handle<Msg>::Kind::Detached:
      fatal("internal error: entered unreachable code: resumed sin event loop real");
    case Handle<Msg>::Kind::Lifted:
      fatal("internal error: entered unreachable code: el runtime nunca corre con un handle "
            "lifteado");
    }
  }

  bool restore_model() override {
    if (!preserved_model)
      return false;
    model = std::exchange(preserved_model, std::nullopt);
    return true;
  }
  void init_model() override { model.emplace(A::init(handle)); }
  void keep_model() override {
    if (model)
      preserved_model = std::exchange(model, std::nullopt);
  }
  bool has_model() const override { return model.has_value(); }

  bool apply(const tavok_compositor::AnyMsg& msg) override {
    auto own = msg.template clone<Msg>();
    return own && update(std::move(*own));
  }
  void drain_user_events(detail::UserEventSink& sink) override {
    for (auto& e : m_queue->take_all()) {
      std::visit(
          [&](auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, user_event::Message<Msg>>)
              sink.own_message([&] { return update(std::move(v.msg)); });
            else
              sink.control(std::move(v));
          },
          e);
    }
  }
  std::function<void(AccessibilityEvent)> accessibility_poster() const override {
    return [queue = m_queue](AccessibilityEvent e) {
      queue->send(UserEvent<Msg>{user_event::Accessibility{std::move(e)}});
    };
  }
  void close_queue() override {
    m_queue->close();
    (void)m_queue->wait_for_threads(std::chrono::seconds(1));
  }

  tavok_compositor::ViewNode view() const override { return A::view(live()).into_node(); }
  std::optional<tavok_compositor::ViewNode> view_overlay() const override {
    if (auto o = A::view_overlay(live()))
      return std::move(*o).into_node();
    return std::nullopt;
  }
  tavok_compositor::ViewNode view_secondary([[maybe_unused]] std::uint64_t id) const override {
    if constexpr (WithSecondaryView<A>)
      return A::view_secondary(live(), id).into_node();
    return {};
  }
  tavok_compositor::AnyMsg on_key(const tavok_entrada::KeyEvent& key) const override {
    return tavok_compositor::AnyMsg::of(A::on_key(live(), key));
  }
  tavok_compositor::AnyMsg on_file_drop(std::filesystem::path path) const override {
    return tavok_compositor::AnyMsg::of(A::on_file_drop(live(), std::move(path)));
  }
  tavok_compositor::AnyMsg on_resize([[maybe_unused]] LogicalSize size) const override {
    if constexpr (AppWithResize<A>)
      return tavok_compositor::AnyMsg::of(A::on_resize(live(), size));
    return {};
  }

private:
  const Model& live() const {
    if (!model)
      fatal("model");
    return *model;
  }
  // A message that changes nothing leaves the model and the frame as they are.
  bool update(Msg msg) {
    if (!model)
      fatal("model");
    if constexpr (AppWithIdleMessages<A>) {
      if (A::changes_nothing(*model, msg))
        return false;
    }
    Model old = std::move(*model);
    model.reset();
    model.emplace(A::update(std::move(old), std::move(msg), handle));
    return true;
  }

  std::shared_ptr<MessageQueue> m_queue;
};

} // namespace tavok_ui
