// The one-operation dispatch interface: anything that can post a message to the application
// from any thread. The runtime's Handle is one; libraries that post messages (the animation
// library) take any dispatcher without depending on the runtime.
#pragma once

#include <concepts>
#include <utility>

namespace tavok_despacho {

// A dispatcher is copyable (each thread that posts holds its own copy) and posts one message
// by value without blocking; a post that cannot be delivered is dropped quietly.
template <typename D, typename Msg>
concept Despachador = std::copy_constructible<D> && requires(const D& d, Msg msg) {
  { d.despachar(std::move(msg)) } -> std::same_as<void>;
};

} // namespace tavok_despacho
