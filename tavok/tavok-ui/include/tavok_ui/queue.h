// The runtime's own user-event queue: many producers (worker, timer and animation threads),
// one consumer (the event-loop thread), and a closed flag set when the loop is gone.
//
// The platform's event queue is bounded, so it only ever carries one coalesced wake-up: the
// first send after the consumer has drained asks the waker once, later sends only append. A
// full platform queue therefore never reads as "the loop is gone"; only `cerrar` does.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavok_ui {

// Wakes the event loop. Called under the queue's lock, never after the queue is closed.
// Returns false when the wake-up could not be posted; the next send then asks again.
class Despertador {
public:
  virtual ~Despertador() = default;
  virtual bool despertar() = 0;
};

// Marks one queued message as undelivered: set by the producer when it sends, cleared when the
// consumer takes the message out of the queue.
using Ficha = std::shared_ptr<std::atomic<bool>>;

template <typename T> class ColaEventos {
public:
  explicit ColaEventos(std::shared_ptr<Despertador> despertador)
      : m_despertador(std::move(despertador)) {}

  // Appends and wakes the loop; false (the item dropped) once the queue is closed.
  bool enviar(T item, Ficha ficha = {}) {
    std::lock_guard lock(m_mutex);
    if (m_cerrada)
      return false;
    if (ficha)
      ficha->store(true, std::memory_order_release);
    m_items.push_back({std::move(item), std::move(ficha)});
    if (!m_despertar_pedido && m_despertador) {
      m_despertar_pedido = true;
      if (!m_despertador->despertar())
        m_despertar_pedido = false;
    }
    return true;
  }

  // Everything queued, in sending order; re-arms the wake-up.
  std::vector<T> tomar_todo() {
    std::deque<Entrada> tomadas;
    {
      std::lock_guard lock(m_mutex);
      m_despertar_pedido = false;
      tomadas.swap(m_items);
    }
    std::vector<T> items;
    items.reserve(tomadas.size());
    for (auto& e : tomadas) {
      if (e.ficha)
        e.ficha->store(false, std::memory_order_release);
      items.push_back(std::move(e.item));
    }
    return items;
  }

  bool vacia() const {
    std::lock_guard lock(m_mutex);
    return m_items.empty();
  }

  // Refuses every later send, drops what is queued and wakes every sleeper.
  void cerrar() {
    std::deque<Entrada> soltadas;
    {
      std::lock_guard lock(m_mutex);
      m_cerrada = true;
      soltadas.swap(m_items);
    }
    m_cierre.notify_all();
  }

  bool cerrada() const {
    std::lock_guard lock(m_mutex);
    return m_cerrada;
  }

  // Sleeps for `periodo` or until the queue is closed; false when closed.
  bool dormir(std::chrono::nanoseconds periodo) {
    std::unique_lock lock(m_mutex);
    return !m_cierre.wait_for(lock, periodo, [&] { return m_cerrada; });
  }

  // Threads that sleep on this queue register while they run, so that the loop's owner can
  // wait for them after closing it.
  void hilo_entra() {
    std::lock_guard lock(m_mutex);
    ++m_hilos;
  }
  void hilo_sale() {
    {
      std::lock_guard lock(m_mutex);
      --m_hilos;
    }
    m_cierre.notify_all();
  }
  // After `cerrar`: waits until the registered threads have left, at most `limite`.
  bool esperar_hilos(std::chrono::nanoseconds limite) {
    std::unique_lock lock(m_mutex);
    return m_cierre.wait_for(lock, limite, [&] { return m_hilos == 0; });
  }

private:
  struct Entrada {
    T item;
    Ficha ficha;
  };
  mutable std::mutex m_mutex;
  std::condition_variable m_cierre;
  std::deque<Entrada> m_items;
  bool m_cerrada = false;
  bool m_despertar_pedido = false;
  std::size_t m_hilos = 0;
  std::shared_ptr<Despertador> m_despertador;
};

} // namespace tavok_ui
