// The seam between the runtime and the windowing layer. The runtime sees platform events as
// plain values and asks the active loop for windows, redraws and the clock; the SDL loop
// implements it for real, tests drive the runtime with injected events and a clock of their
// own.
#pragma once

#include <tavok_ui/user_event.h>

#include <tavok_entrada/key.h>

#include <tavok_hal/hal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavok_ui::a11y {
class Adaptador;
}

namespace tavok_ui::eventloop {

using Instante = std::chrono::steady_clock::time_point;
using VentanaId = std::uint32_t;

// The platform's logical key, named after the W3C UI Events key values ("ArrowUp", "Super",
// "F13"), or the text of a character key.
struct TeclaLogica {
  enum class Tipo : std::uint8_t { Nombrada, Caracter, NoIdentificada, Muerta };
  Tipo tipo = Tipo::NoIdentificada;
  std::string valor; // the key's name or the character text
  friend bool operator==(const TeclaLogica&, const TeclaLogica&) = default;
};

// One key event as the platform delivered it.
struct TeclaPlataforma {
  TeclaLogica logica;
  std::optional<std::string> texto;
  bool pulsada = true;
  bool repeticion = false; // the platform's own auto-repeat
};

enum class BotonRaton : std::uint8_t { Izquierdo, Derecho, Medio, Otro };
enum class FaseToque : std::uint8_t { Inicio, Movimiento, Fin, Cancelado };
// The phase of a touchpad pinch or rotation as the platform reports it.
enum class FaseGesto : std::uint8_t { Inicio, Cambio, Fin, Cancelado };

namespace ev {
struct Redimensionada {
  std::uint32_t ancho = 0, alto = 0; // physical pixels
  bool pantalla_completa = false;    // the window fills the screen now
};
struct EscalaCambiada {
  double escala = 1;
};
struct CierrePedido {};
struct ArchivoSoltado {
  std::filesystem::path ruta;
};
struct Foco {
  bool ganado = true;
};
struct ModificadoresCambiados {
  tavok_entrada::Modifiers mods;
};
struct Tecla {
  TeclaPlataforma tecla;
};
struct CursorMovido {
  double x = 0, y = 0; // physical pixels
};
struct Boton {
  BotonRaton boton = BotonRaton::Izquierdo;
  bool pulsado = true;
};
struct Rueda {
  bool en_pixeles = false; // precise scrolling in pixels, else line steps
  double x = 0, y = 0;     // the platform's sign: a wheel turned towards the user is negative y
};
struct Toque {
  std::uint64_t dedo = 0;
  FaseToque fase = FaseToque::Inicio;
  double x = 0, y = 0;
};
// Touchpad gestures: the scale change of this step (0 = none), the rotation of this step in
// degrees.
struct Pinza {
  FaseGesto fase = FaseGesto::Cambio;
  double delta = 0;
};
struct Rotacion {
  FaseGesto fase = FaseGesto::Cambio;
  double grados = 0;
};
struct RedibujoPedido {};
} // namespace ev

using EventoVentana =
    std::variant<ev::Redimensionada, ev::EscalaCambiada, ev::CierrePedido, ev::ArchivoSoltado,
                 ev::Foco, ev::ModificadoresCambiados, ev::Tecla, ev::CursorMovido, ev::Boton,
                 ev::Rueda, ev::Toque, ev::Pinza, ev::Rotacion, ev::RedibujoPedido>;

struct Ventana {
  VentanaId id = 0;
  // The native window the GPU presents into; null on a platform without one (tests), where
  // the runtime brings up no GPU objects and redraws stop short of painting.
  tavok_hal::Window nativa;
};

// What the loop does once the runtime has handled everything queued.
struct Flujo {
  enum class Tipo : std::uint8_t { Esperar, Hasta, Sondear };
  Tipo tipo = Tipo::Esperar; // wait for an event / until `hasta` / run again at once
  Instante hasta{};
  friend bool operator==(const Flujo&, const Flujo&) = default;
};

// The active loop, lent to the runtime while it handles one event.
class BucleActivo {
public:
  virtual ~BucleActivo() = default;
  // A window with that title and inner size in logical pixels; the error's text on failure.
  virtual std::expected<Ventana, std::string> crear_ventana(std::string_view titulo, double ancho,
                                                            double alto) = 0;
  virtual void mostrar(VentanaId id) = 0;
  virtual std::pair<std::uint32_t, std::uint32_t> tamano_fisico(VentanaId id) = 0;
  // Coalesced: one redraw event is delivered after the events already queued.
  virtual void pedir_redibujo(VentanaId id) = 0;
  virtual void minimizar(VentanaId id, bool minimizar) = 0;
  virtual void pantalla_completa(VentanaId id, bool completa) = 0;
  // Called right before a frame of that window is presented.
  virtual void antes_de_presentar(VentanaId id) = 0;
  // The loop ends after the current iteration.
  virtual void salir() = 0;
  virtual Instante ahora() = 0;
  // The pointer's shape over that window, a cursor code (0 default … 20 zoom-out); a platform
  // without a pointer ignores it.
  virtual void fijar_cursor(VentanaId id, std::uint8_t codigo) {
    (void)id;
    (void)codigo;
  }
  // Puts the text on the system clipboard; failures are silent, as is a platform without one.
  virtual void copiar_al_portapapeles(const std::string& texto) { (void)texto; }

  // Brings another window to the front.
  virtual void enfocar(VentanaId) {}
  // The accessibility layer for a window, made before it is shown; its requests go to
  // `enviar`. None on a platform without one.
  virtual std::shared_ptr<a11y::Adaptador>
  crear_adaptador_a11y(VentanaId, std::function<void(EventoAccesibilidad)> /*enviar*/) {
    return nullptr;
  }
};

// What the loop drives, always on the event-loop thread.
class Manejador {
public:
  virtual ~Manejador() = default;
  virtual void resumed(BucleActivo& bucle) = 0;
  virtual void suspended(BucleActivo& bucle) = 0;
  virtual void window_event(BucleActivo& bucle, VentanaId id, EventoVentana evento) = 0;
  // The runtime's own user-event queue has something (or may have: spurious calls are fine).
  virtual void user_events(BucleActivo& bucle) = 0;
  virtual Flujo about_to_wait(BucleActivo& bucle) = 0;
  virtual void exiting(BucleActivo& bucle) = 0;
};

} // namespace tavok_ui::eventloop
