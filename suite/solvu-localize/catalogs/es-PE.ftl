# solvu-localize — catálogo es-PE
#
# Convención: los ids de mensaje van en kebab-case, en ASCII y en inglés, y son estables;
# la traducción vive en el catálogo. Los comentarios describen el contexto donde el id
# no basta.

# === acciones genéricas ===
save = Guardar
load = Cargar
open = Abrir
close = Cerrar
cancel = Cancelar
confirm = Aceptar
yes = Sí
no = No
delete = Eliminar
edit = Editar
new = Nuevo

# === estado ===
play = Reproducir
pause = Pausar
resume = Reanudar
stop = Detener

# === menús ===
file = Archivo
view = Vista
profiles = Perfiles
help = Ayuda
settings = Configuración
exit = Salir

# === chrome común (reutilizable por todas las apps Tavok) ===
# Etiquetas de menú y de acción compartidas: una app solo acuña ids propios para el
# texto que no esté cubierto aquí.
search = Buscar
language = Idioma
undo = Deshacer
redo = Rehacer
cut = Cortar
copy = Copiar
paste = Pegar
select-all = Seleccionar todo
open-dots = Abrir…
save-as = Guardar como…
close-tab = Cerrar pestaña
find-in-file = Buscar en archivo
find-in-project = Buscar en proyecto
symbols = Símbolos
goto-definition = Ir a definición
terminal = Terminal
command-palette = Paleta de comandos
minimap = Minimapa
cycle-theme = Cambiar tema
editing = Edición
about = Acerca de
refresh = Refrescar
reconnect = Reconectar

# === niveles de mensaje ===
info = Información
warning = Advertencia
error = Error
success = Listo

# === interpolación ===
welcome-user = Bienvenido, { $name }.
items-count = { $count } elementos.

# === velmorin (simulador de campo medio) ===
velmorin-add-hack = + Agregar hack
velmorin-back-to-present = Volver al presente
velmorin-baseline-note = baseline de otros ejes — no comparable.
velmorin-click-to-create = Click sobre el mapa para crear
velmorin-create-concept = Crear concepto
velmorin-cycle-render = Ciclar modo de render
velmorin-damage = daño
velmorin-delete-concept = Borrar concepto
velmorin-duration = duración
velmorin-layer-diff = capa:  Δ vs baseline (frontera desplazada)
velmorin-layer-mean = capa:  media (regímenes)
velmorin-layer-sigma = capa:  dispersión σ (frontera vs ruido)
velmorin-load-pack = Cargar pack de usuario
velmorin-map-drag-hint = Arrastra el mapa para mover · rueda = zoom
velmorin-map-hint = Click vacío → crea concepto · Click → selecciona · Drag (mapa) → mover cámara · Drag (concepto) → moverlo · Rueda → zoom · R → recentrar
velmorin-n-now = N ahora
velmorin-pack-aside = Ilegible → { $file }
velmorin-pack-aside-no-target-folder = Carpeta ausente → { $file }
velmorin-pack-backup = Había cambiado; copia en { $file }
velmorin-pack-builtin = Se usa el pack incorporado
velmorin-pack-folder = { $file } es una carpeta
velmorin-pack-loaded = Pack de usuario cargado
velmorin-pack-malformed = { $file } no es un escenario válido
velmorin-pack-no-target-folder = { $file } apunta a una carpeta ausente
velmorin-pack-none = No hay pack de usuario guardado
velmorin-pack-not-a-file = { $file } no es un archivo regular
velmorin-pack-not-saved = No se pudo guardar el pack
velmorin-pack-saved = Pack de usuario guardado
velmorin-pack-too-large = { $file } es demasiado grande
velmorin-pack-unreadable = No se puede leer { $file }
velmorin-policy-fixed = ○  Política: Fixed
velmorin-policy-psi = Política de acción ψ
velmorin-remove-hack = − Quitar hack
velmorin-run-hint-1 = Corre la simulación (▶) para
velmorin-run-hint-2 = ver las métricas evolucionar.
velmorin-save-pack = Guardar pack de usuario
velmorin-select-all = Seleccionar todo
velmorin-show-guide = Mostrar guía de uso
velmorin-sigma = σ (dispersión)
velmorin-sigma-note = ±σ sobre polarización y segregación
velmorin-simulation = Simulación
velmorin-status-running = ● corriendo
velmorin-status-paused = ‖ en pausa
velmorin-status-line = velmorin · campo medio   ·   época { $epoch }   ·   tick { $tick }
velmorin-btn-pause = ‖  Pausar
velmorin-btn-resume = ▶  Reanudar
velmorin-btn-reseed = ↺  Re-sembrar
velmorin-btn-create-concept = ✦  Crear concepto
velmorin-btn-seed-pack = ✚  Sembrar pack
velmorin-btn-clear = ✖  Limpiar
velmorin-btn-save = 💾  Guardar
velmorin-btn-load-saved = 📂  Cargar guardado
velmorin-btn-load-named = ✓ Cargar «{ $name }»
velmorin-header-sim = [ SIM ]
velmorin-header-conceptos = [ CONCEPTOS ]
velmorin-header-metricas = [ MÉTRICAS ]
velmorin-header-editar = [ EDITAR ]
velmorin-active-count = { $count } activos
velmorin-stat-population = Población
velmorin-stat-materia = Materia
velmorin-stat-oro = Oro
velmorin-stat-energia = Energía
velmorin-stat-epoca = Época
velmorin-stat-gini-energia = Gini energía
velmorin-stat-edad-media = Edad media
velmorin-stat-var-psi-orden = Var ψ orden
velmorin-stat-var-psi-miedo = Var ψ miedo
velmorin-stat-var-psi-curiosidad = Var ψ curiosidad
velmorin-stat-var-psi-corruptib = Var ψ corruptib.
velmorin-action-mover = → mover
velmorin-action-extraer = → extraer
velmorin-action-sincronizar = → sincronizar
velmorin-action-intercambiar = → intercambiar
velmorin-action-replicar = → replicar
velmorin-action-degradar = → degradar
velmorin-slider-nombre = nombre
velmorin-slider-radius = radius
velmorin-slider-materia = materia
velmorin-slider-psique = psique
velmorin-slider-poder = poder
velmorin-slider-oro = oro
velmorin-label-hack = hack:
velmorin-sweep-note = Barré 2 palancas · colapsa al orden.
velmorin-sync-off = ○  Sync físico: OFF
velmorin-sync-on = ✓  Sync físico: ON
velmorin-sync-relief = Sincronizar relieve físico
velmorin-view-2d-iso = ○  Vista: 2D isométrica
