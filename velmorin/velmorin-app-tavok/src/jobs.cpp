// The psi-metrics job and the toasts' timed removal.
#include <algorithm>
#include <thread>

#include "handlers.h"

namespace velmorin_app_tavok {

void despachar_psi(Model& model, const Handle& handle) {
  if (model.psi_in_flight)
    return;
  model.psi_seq += 1;
  model.psi_in_flight = true;
  // The job owns a copy of the agents, so the world goes on changing meanwhile.
  handle.spawn([agents = model.sim.world.lemmings, seq = model.psi_seq]() {
    return Msg{Msg::PsiReady{seq, velmorin_core::PsiMetrics::from_lemmings(agents, 6.0f)}};
  });
}

void push_toast(Model& model, const Handle& handle, Toast toast) {
  const std::uint64_t id = toast.id;
  model.toasts.push_back(std::move(toast));
  handle.spawn([id]() {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    return Msg{Msg::ToastExpire{id}};
  });
}

namespace handlers {

void apply(Model& model, Msg::ToastExpire& msg, const Handle&) {
  std::erase_if(model.toasts, [&](const Toast& t) { return t.id == msg.id; });
}

} // namespace handlers
} // namespace velmorin_app_tavok
