// The tree on the accessibility bus, read back as a screen reader does: the test runs its own
// session bus (which starts the accessibility bus on demand), publishes a tree through ATK's
// bridge, and runs itself again as a libatspi client that walks the tree and clicks a node.
#ifdef TAVOK_UI_ATSPI
#include <tavok_ui/a11y/atk.h>

#include <tavok_compositor/render/montaje.h>

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavok_ui::a11y {
namespace {

using tavok_compositor::pt;
using V = tavok_compositor::View<std::string>;

constexpr const char* kLector = "TAVOK_LECTOR_ATSPI";
constexpr const char* kTitulo = "ventana de prueba a11y";

// One line per node, depth first: depth, role name, name, child count, action names.
void volcar(AtspiAccessible* a, int profundidad, std::string& salida, AtspiAccessible** clic) {
  GError* e = nullptr;
  gchar* rol = atspi_accessible_get_role_name(a, &e);
  gchar* nombre = atspi_accessible_get_name(a, &e);
  const int n = atspi_accessible_get_child_count(a, &e);
  std::string acciones;
  if (AtspiAction* act = atspi_accessible_get_action_iface(a)) {
    const int k = atspi_action_get_n_actions(act, &e);
    for (int i = 0; i < k; ++i) {
      gchar* an = atspi_action_get_action_name(act, i, &e);
      acciones += std::string(an ? an : "?") + ",";
      g_free(an);
    }
    if (std::string(nombre ? nombre : "") == "Guardar")
      *clic = a;
    g_object_unref(act);
  }
  std::string valor;
  if (AtspiValue* val = atspi_accessible_get_value_iface(a)) {
    gchar* t = atspi_value_get_text(val, &e);
    valor = t ? t : "";
    g_free(t);
    g_object_unref(val);
  }
  salida += "NODO " + std::to_string(profundidad) + "|" + (rol ? rol : "") + "|" +
            (nombre ? nombre : "") + "|" + std::to_string(n) + "|" + acciones + "|" + valor + "\n";
  g_free(rol);
  g_free(nombre);
  for (int i = 0; i < n; ++i)
    if (AtspiAccessible* h = atspi_accessible_get_child_at_index(a, i, &e))
      volcar(h, profundidad + 1, salida, clic);
}

// The screen reader's side, run only in the child process.
TEST(LectorAtspi, Volcar) {
  if (!std::getenv(kLector))
    GTEST_SKIP() << "runs inside PuenteAtk only";
  ASSERT_EQ(atspi_init(), 0);
  AtspiAccessible* ventana = nullptr;
  // The application registers when its bridge comes up; look for it a bounded number of times.
  for (int intento = 0; intento < 100 && !ventana; ++intento) {
    AtspiAccessible* escritorio = atspi_get_desktop(0);
    const int apps = atspi_accessible_get_child_count(escritorio, nullptr);
    for (int i = 0; i < apps && !ventana; ++i) {
      AtspiAccessible* app = atspi_accessible_get_child_at_index(escritorio, i, nullptr);
      if (!app || atspi_accessible_get_child_count(app, nullptr) < 1)
        continue;
      AtspiAccessible* v = atspi_accessible_get_child_at_index(app, 0, nullptr);
      gchar* nombre = v ? atspi_accessible_get_name(v, nullptr) : nullptr;
      if (nombre && std::string(nombre) == kTitulo)
        ventana = v;
      g_free(nombre);
    }
    if (!ventana)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(ventana);
  std::string salida;
  AtspiAccessible* clic = nullptr;
  volcar(ventana, 0, salida, &clic);
  if (clic) {
    AtspiAction* act = atspi_accessible_get_action_iface(clic);
    atspi_action_do_action(act, 0, nullptr);
  }
  std::fputs(salida.c_str(), stdout);
  std::fflush(stdout);
}

// The first line a command prints.
std::string primera_linea(FILE* f) {
  char linea[512] = {};
  if (!std::fgets(linea, sizeof linea, f))
    return {};
  std::string s(linea);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  return s;
}

TEST(PuenteAtk, AScreenReaderReadsTheTreeAndClicks) {
  if (std::getenv(kLector))
    GTEST_SKIP();
  if (access("/usr/bin/dbus-daemon", X_OK) != 0 ||
      access("/usr/libexec/at-spi-bus-launcher", X_OK) != 0)
    GTEST_SKIP() << "dbus-daemon or at-spi2-core is not installed";

  // A private session bus; the accessibility bus is started on demand through it.
  FILE* f = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
  ASSERT_TRUE(f);
  const std::string direccion = primera_linea(f);
  const pid_t bus = static_cast<pid_t>(std::atol(primera_linea(f).c_str()));
  pclose(f);
  ASSERT_FALSE(direccion.empty());
  ASSERT_GT(bus, 0);
  // Ended however the test ends; the accessibility bus it started goes with it.
  struct Fin {
    pid_t pid;
    ~Fin() { kill(pid, SIGTERM); }
  } fin{bus};
  setenv("DBUS_SESSION_BUS_ADDRESS", direccion.c_str(), 1);
  unsetenv("AT_SPI_BUS_ADDRESS");

  std::mutex m;
  std::vector<EventoAccesibilidad> recibidos;
  auto adaptador = crear_adaptador_atk([&](EventoAccesibilidad e) {
    std::lock_guard lock(m);
    recibidos.push_back(std::move(e));
  });
  ASSERT_TRUE(adaptador);

  tavok_compositor::LayoutTree arbol;
  std::vector<V> hijos;
  hijos.push_back(V{}.size(pt(80), pt(20)).role(0).aria_label("Guardar").on_click("g"));
  hijos.push_back(V{}.size(pt(80), pt(20)).role(3).aria_label("Activa").aria_checked(true));
  hijos.push_back(V{}.size(pt(80), pt(20)).role(9).aria_label("Volumen").aria_value("7"));
  const auto montado = tavok_compositor::render::montaje::mount(
      arbol, V{}.column().aria_label("panel").role(12).children(std::move(hijos)));
  tavok_text::Typesetter ts;
  const auto layout = arbol.compute_with_measure_reciclando(
      montado.root, 200, 100, tavok_compositor::render::montaje::LeafMeasure{ts, montado},
      std::nullopt);
  ASSERT_TRUE(layout);
  adaptador->actualizar_si_activo(
      [&] { return build_tree(montado, *layout, std::nullopt, kTitulo, 1); });

  // The reader: this program again, running only the reader's test.
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  const pid_t hijo = fork();
  if (hijo == 0) {
    dup2(tubo[1], STDOUT_FILENO);
    close(tubo[0]);
    setenv(kLector, "1", 1);
    char filtro[] = "--gtest_filter=LectorAtspi.*";
    char* args[] = {const_cast<char*>("/proc/self/exe"), filtro, nullptr};
    execv("/proc/self/exe", args);
    _exit(127);
  }
  close(tubo[1]);
  std::string salida;
  char bloque[4096];
  ssize_t n;
  while ((n = read(tubo[0], bloque, sizeof bloque)) > 0)
    salida.append(bloque, static_cast<std::size_t>(n));
  close(tubo[0]);
  int estado = 0;
  waitpid(hijo, &estado, 0);

  std::vector<std::string> nodos;
  std::istringstream lineas(salida);
  for (std::string l; std::getline(lineas, l);)
    if (l.rfind("NODO ", 0) == 0)
      nodos.push_back(l.substr(5));
  EXPECT_EQ(nodos, (std::vector<std::string>{
                       std::string("0|frame|") + kTitulo + "|1||",
                       "1|tool bar|panel|3||",
                       "2|push button|Guardar|0|click,|",
                       "2|check box|Activa|0||",
                       "2|slider|Volumen|0||7",
                   }))
      << salida;
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << salida;
  std::lock_guard lock(m);
  bool clic = false;
  for (const auto& e : recibidos)
    clic |= e.tipo == EventoAccesibilidad::Tipo::Accion && e.nodo == 1001 &&
            e.accion == EventoAccesibilidad::Accion::Click;
  EXPECT_TRUE(clic);
}

} // namespace
} // namespace tavok_ui::a11y
#endif
