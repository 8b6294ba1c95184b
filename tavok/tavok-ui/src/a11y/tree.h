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

inline constexpr std::uint64_t kIdRaiz = 1;
inline constexpr std::uint64_t kBaseMontados = 1000;

// Roles 0..32 are the role codes in their order; the window is the root's alone.
enum class Rol : std::uint8_t {
  Boton,
  CampoTexto,
  Encabezado,
  Casilla,
  Etiqueta,
  Enlace,
  ElementoMenu,
  Pestana,
  Imagen,
  Deslizador,
  Grupo,
  ListaPestanas,
  BarraHerramientas,
  BarraMenu,
  Menu,
  Lista,
  ElementoLista,
  Arbol,
  ElementoArbol,
  Tabla,
  Fila,
  Celda,
  EncabezadoColumna,
  Progreso,
  Alerta,
  Estado,
  Sugerencia,
  Interruptor,
  Dialogo,
  CampoMultilinea,
  Terminal,
  Divisor,
  Contenedor,
  Ventana
};

// The role of a main-tree node's role code; codes past 32 are generic containers.
Rol rol_de_codigo(std::uint8_t codigo);
// The role of an external node: generic container without a code or with one past 31.
Rol rol_externo(std::optional<std::uint8_t> codigo);

// Supported actions, as bits.
enum Accion : std::uint8_t {
  kClick = 1,
  kFocus = 2,
  kCollapse = 4,
  kExpand = 8,
  kScrollIntoView = 16,
};

struct Limites {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // window pixels
  friend bool operator==(const Limites&, const Limites&) = default;
};

struct Nodo {
  std::uint64_t id = 0;
  Rol rol = Rol::Contenedor;
  std::optional<std::string> etiqueta; // the accessible name
  std::optional<std::string> descripcion;
  std::optional<std::string> valor;
  std::optional<bool> conmutado;
  std::optional<bool> expandido;
  bool deshabilitado = false;
  bool solo_lectura = false;
  bool requerido = false;
  std::optional<Limites> limites;
  std::vector<std::uint64_t> hijos;
  std::uint8_t acciones = 0;

  bool admite(Accion a) const { return (acciones & a) != 0; }
};

// A complete tree: the root first, then the main-tree nodes in pre-order, each preceded by the
// nodes grafted below it.
struct Actualizacion {
  std::vector<Nodo> nodos;
  std::uint64_t raiz = kIdRaiz;
  std::uint64_t arbol_id = 0; // the same for every update of one window
  std::uint64_t foco = kIdRaiz;

  const Nodo* buscar(std::uint64_t id) const;
};

Actualizacion build_tree(const tavok_compositor::Mounted& mounted,
                         const tavok_compositor::ComputedLayout& layout,
                         std::optional<std::size_t> focused, const std::string& titulo,
                         std::uint64_t arbol_id);

void apply_semantics(Nodo& nodo, const tavok_compositor::SemanticsSpec& s);

// Appends the reachable nodes of `externo` grafted at main node `host` whose rectangle starts
// at (hx, hy); the id of the external focus when it is set and reachable.
std::optional<std::uint64_t> injertar_externo(std::vector<Nodo>& nodos, std::size_t host,
                                              const tavok_compositor::ArbolAccesible& externo,
                                              float hx, float hy, bool con_accion_externa);

} // namespace tavok_ui::a11y
