# solvu-localize — en-US catalog
#
# Message ids are kebab-case, ASCII and English, and stable; the translation lives in the
# catalog. Comments describe the context where the id is not enough.

# === generic actions ===
save = Save
load = Load
open = Open
close = Close
cancel = Cancel
confirm = OK
yes = Yes
no = No
delete = Delete
edit = Edit
new = New

# === state ===
play = Play
pause = Pause
resume = Resume
stop = Stop

# === menus ===
file = File
view = View
profiles = Profiles
help = Help
settings = Settings
exit = Exit

# === common chrome (reusable across all Tavok apps) ===
# Shared menu and action labels: an app only mints its own ids for text not covered here.
search = Search
language = Language
undo = Undo
redo = Redo
cut = Cut
copy = Copy
paste = Paste
select-all = Select All
open-dots = Open…
save-as = Save As…
close-tab = Close Tab
find-in-file = Find in File
find-in-project = Find in Project
symbols = Symbols
goto-definition = Go to Definition
terminal = Terminal
command-palette = Command Palette
minimap = Minimap
cycle-theme = Cycle Theme
editing = Editing
about = About
refresh = Refresh
reconnect = Reconnect

# === message levels ===
info = Info
warning = Warning
error = Error
success = Done

# === interpolation ===
welcome-user = Welcome, { $name }.
items-count = { $count } items.

# === velmorin (mean-field simulator) ===
velmorin-add-hack = + Add hack
velmorin-back-to-present = Back to the present
velmorin-baseline-note = baseline from other axes — not comparable.
velmorin-click-to-create = Click on the map to create
velmorin-create-concept = Create concept
velmorin-cycle-render = Cycle render mode
velmorin-damage = damage
velmorin-delete-concept = Delete concept
velmorin-duration = duration
velmorin-layer-diff = layer:  Δ vs baseline (shifted boundary)
velmorin-layer-mean = layer:  mean (regimes)
velmorin-layer-sigma = layer:  spread σ (boundary vs noise)
velmorin-load-pack = Load user pack
velmorin-map-drag-hint = Drag the map to move · wheel = zoom
velmorin-map-hint = Empty click → create concept · Click → select · Drag (map) → move camera · Drag (concept) → move it · Wheel → zoom · R → recentre
velmorin-n-now = N now
velmorin-pack-aside = Unreadable → { $file }
velmorin-pack-aside-no-target-folder = Missing folder → { $file }
velmorin-pack-backup = It had changed; copy in { $file }
velmorin-pack-builtin = Using the built-in pack
velmorin-pack-folder = { $file } is a folder
velmorin-pack-loaded = User pack loaded
velmorin-pack-malformed = { $file } is not a valid scenario
velmorin-pack-no-target-folder = { $file } points into a missing folder
velmorin-pack-none = No saved user pack
velmorin-pack-not-a-file = { $file } is not a regular file
velmorin-pack-not-saved = Could not save the pack
velmorin-pack-saved = User pack saved
velmorin-pack-too-large = { $file } is too large
velmorin-pack-unreadable = Cannot read { $file }
velmorin-policy-fixed = ○  Policy: Fixed
velmorin-policy-psi = Action policy ψ
velmorin-remove-hack = − Remove hack
velmorin-run-hint-1 = Run the simulation (▶) to
velmorin-run-hint-2 = watch the metrics evolve.
velmorin-save-pack = Save user pack
velmorin-select-all = Select all
velmorin-show-guide = Show usage guide
velmorin-sigma = σ (spread)
velmorin-sigma-note = ±σ over polarization and segregation
velmorin-simulation = Simulation
velmorin-status-running = ● running
velmorin-status-paused = ‖ paused
velmorin-status-line = velmorin · mean field   ·   epoch { $epoch }   ·   tick { $tick }
velmorin-btn-pause = ‖  Pause
velmorin-btn-resume = ▶  Resume
velmorin-btn-reseed = ↺  Reseed
velmorin-btn-create-concept = ✦  Create concept
velmorin-btn-seed-pack = ✚  Seed pack
velmorin-btn-clear = ✖  Clear
velmorin-btn-save = 💾  Save
velmorin-btn-load-saved = 📂  Load saved
velmorin-btn-load-named = ✓ Load «{ $name }»
velmorin-header-sim = [ SIM ]
velmorin-header-conceptos = [ CONCEPTS ]
velmorin-header-metricas = [ METRICS ]
velmorin-header-editar = [ EDIT ]
velmorin-active-count = { $count } active
velmorin-stat-population = Population
velmorin-stat-materia = Matter
velmorin-stat-oro = Gold
velmorin-stat-energia = Energy
velmorin-stat-epoca = Epoch
velmorin-stat-gini-energia = Energy Gini
velmorin-stat-edad-media = Mean age
velmorin-stat-var-psi-orden = Var ψ order
velmorin-stat-var-psi-miedo = Var ψ fear
velmorin-stat-var-psi-curiosidad = Var ψ curiosity
velmorin-stat-var-psi-corruptib = Var ψ corruptib.
velmorin-action-mover = → move
velmorin-action-extraer = → extract
velmorin-action-sincronizar = → synchronize
velmorin-action-intercambiar = → trade
velmorin-action-replicar = → replicate
velmorin-action-degradar = → degrade
velmorin-slider-nombre = name
velmorin-slider-radius = radius
velmorin-slider-materia = matter
velmorin-slider-psique = psyche
velmorin-slider-poder = power
velmorin-slider-oro = gold
velmorin-label-hack = hack:
velmorin-sweep-note = Swept 2 levers · collapses to order.
velmorin-sync-off = ○  Physical sync: OFF
velmorin-sync-on = ✓  Physical sync: ON
velmorin-sync-relief = Synchronize physical relief
velmorin-view-2d-iso = ○  View: 2D isometric
