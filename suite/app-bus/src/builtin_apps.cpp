#include "builtin_apps.h"

namespace app_bus::builtin {

// Seeded files put these texts between double quotes unescaped, so none may hold a quote,
// a backslash or a control character (a test checks).
// clang-format off
const std::array<Row, 39> table{{
    {"ajustes", "Ajustes", "⚙", "ajustes", "kesvra", {}},
    {"tareas", "Monitor de tareas", "▤", "tareas", "kesvra", {}},
    {"terminal", "Terminal", "▸", "terminal", "kesvra", {"application/x-shellscript"}},
    {"archivos", "Archivos", "▦", "archivos", "kesvra", {"inode/directory"}},
    {"paquetes", "Paquetes", "◫", "paquetes", "kesvra", {}},
    {"registro", "Registro del sistema", "≡", "registro", "kesvra", {}},
    {"visor", "Visor de imágenes", "◇", "visor", "tolvin", {"image/", "application/pdf"}},
    {"lector", "Lector", "❏", "lector", "tolvin", {"text/plain", "text/markdown"}},
    {"editor", "Editor de texto", "✎", "editor", "tolvin", {"text/"}},
    {"navegador", "Navegador", "◎", "navegador", "tolvin", {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"}},
    {"reproductor", "Reproductor", "▶", "reproductor", "tolvin", {"audio/", "video/"}},
    {"hojas", "Hojas de cálculo", "▥", "hojas", "tolvin", {"text/csv"}},
    {"correo", "Correo", "✉", "correo", "tolvin", {"x-scheme-handler/mailto"}},
    {"comprimidos", "Comprimidos", "▣", "comprimidos", "tolvin", {"application/zip", "application/x-tar", "application/gzip"}},
    {"fuentes", "Fuentes", "Aa", "fuentes", "tolvin", {"font/"}},
    {"notas", "Notas", "✐", "notas", "tolvin", {"text/x-notas"}},
    {"mapas", "Mapas", "⌖", "mapas", "tolvin", {"application/geo+json", "application/gpx+xml"}},
    {"calendario", "Calendario", "◷", "calendario", "tolvin", {"text/calendar"}},
    {"contactos", "Contactos", "☺", "contactos", "tolvin", {"text/vcard"}},
    {"calculadora", "Calculadora", "±", "calculadora", "tolvin", {}},
    {"reloj", "Reloj", "◴", "reloj", "tolvin", {}},
    {"camara", "Cámara", "◉", "camara", "tolvin", {}},
    {"grabadora", "Grabadora", "●", "grabadora", "tolvin", {}},
    {"dibujo", "Dibujo", "✏", "dibujo", "tolvin", {}},
    {"diapositivas", "Diapositivas", "▭", "diapositivas", "tolvin", {}},
    {"documentos", "Documentos", "▯", "documentos", "tolvin", {}},
    {"tiempo", "Tiempo", "☁", "tiempo", "tolvin", {}},
    {"diccionario", "Diccionario", "¶", "diccionario", "tolvin", {}},
    {"capturas", "Capturas", "⬚", "capturas", "tolvin", {}},
    {"velmorin", "Velmorin", "◈", "velmorin", "drimel", {}},
    {"cuadernos", "Cuadernos", "✦", "cuadernos", "drimel", {}},
    {"graficador", "Graficador", "∿", "graficador", "drimel", {}},
    {"planetario", "Planetario", "✶", "planetario", "drimel", {}},
    {"laboratorio", "Laboratorio", "⚗", "laboratorio", "drimel", {}},
    {"ajedrez", "Ajedrez", "♞", "ajedrez", "maruvel", {}},
    {"buscaminas", "Buscaminas", "✹", "buscaminas", "maruvel", {}},
    {"solitario", "Solitario", "♠", "solitario", "maruvel", {}},
    {"sudoku", "Sudoku", "⊞", "sudoku", "maruvel", {}},
    {"piano", "Piano", "♪", "piano", "maruvel", {}},
}};
// clang-format on

const std::array<std::string_view, 11> seed_keys{
    "navegador", "editor",      "visor",    "lector",  "reproductor", "archivos",
    "terminal",  "calculadora", "velmorin", "ajustes", "correo",
};

} // namespace app_bus::builtin
