# solvu-localize — qu-PE (Runasimi, variante sureña).
#
# Nota para quien revise: este catálogo es un punto de partida escrito por alguien que no
# habla quechua como lengua materna, y necesita la corrección de un hablante fluido. Las
# zonas más delicadas son la pluralización (sufijo -kuna), el ergativo (-pa, -wan) y la
# cortesía (-yki). Los ids de mensaje y los símbolos, espacios y variables de cada texto
# deben quedar como en es-PE.

# === llapanpaq ruraykuna ===
save = Waqaychay
load = Apamuy
open = Kichay
close = Wichqay
cancel = Saqiy
confirm = Chaskiy
yes = Arí
no = Manam
delete = Qulluchiy
edit = Allichay
new = Musuq

# === imayna kasqan ===
play = Pukllachiy
pause = Samay
resume = Kutiy
stop = Sayachiy

# === menukuna ===
file = Willañiqi
view = Qhaway
profiles = Riqsichikuykuna
help = Yanapay
settings = Churanakuna
exit = Lluqsiy

# === llapanpaq chrome (llapan Tavok apps-paq) ===
# Menukunapa, ruraykunapa sutinkuna: huk app kikinpa id-ninkunata kaypi mana kaqpaqlla ruran.
search = Maskay
language = Simi
undo = Kutichiy
redo = Wakmanta ruray
cut = Kuchuy
copy = Kikinchay
paste = K'askachiy
select-all = Llapanta akllay
open-dots = Kichay…
save-as = Hukhina waqaychay…
close-tab = Raphita wichqay
find-in-file = Willañiqipi maskay
find-in-project = Ruraypi maskay
symbols = Unanchakuna
goto-definition = Sut'inchayman riy
terminal = Terminal
command-palette = Kamachikuy qillqakuna
minimap = Huch'uy mapa
cycle-theme = Llimp'ita tikray
editing = Allichaspa
about = Imamanta
refresh = Musuqchay
reconnect = Wakmanta tinkiy

# === willakuypa kamaynin ===
info = Willakuy
warning = Paqtataq
error = Pantay
success = Tukusqa

# === tikrakuq rimaykuna ===
welcome-user = Allin hamusqayki, { $name }.
items-count = { $count } imakuna.

# === velmorin (chawpi pachapi pukllachiq) ===
velmorin-add-hack = + Hack yapay
velmorin-back-to-present = Kunanman kutiy
velmorin-baseline-note = huk ejekunapa baseline — mana tupachiy atikunchu.
velmorin-click-to-create = Mapata ñit'iy ruranapaq
velmorin-create-concept = Yuyayta ruray
velmorin-cycle-render = Rikuchiy hinata tikray
velmorin-damage = waqlliy
velmorin-delete-concept = Yuyayta qulluchiy
velmorin-duration = unaynin
velmorin-layer-diff = patara:  Δ vs baseline (kuyusqa saywa)
velmorin-layer-mean = patara:  chawpi (kamachiykuna)
velmorin-layer-sigma = patara:  ch'iqiy σ (saywa vs ch'aqwa)
velmorin-load-pack = Runapa pack-ninta apamuy
velmorin-map-drag-hint = Mapata aysay kuyuchinapaq · muyu = zoom
velmorin-map-hint = Ch'usaq ñit'iy → yuyayta ruray · Ñit'iy → akllay · Drag (mapa) → cámarata kuyuchiy · Drag (yuyay) → kuyuchiy · Muyu → zoom · R → chawpiman kutichiy
velmorin-n-now = N kunan
velmorin-pack-aside = Mana ñawinchana → { $file }
velmorin-pack-aside-no-target-folder = Mana kaq carpeta → { $file }
velmorin-pack-backup = Hukniraymi karqan; copia { $file }-pi
velmorin-pack-builtin = Ukhupi kaq pack-wan llamk'achkan
velmorin-pack-folder = { $file } carpetam
velmorin-pack-loaded = Runapa pack-nin apamusqa
velmorin-pack-malformed = { $file } manam allin escenariochu
velmorin-pack-no-target-folder = { $file } mana kaq carpetaman rikuchin
velmorin-pack-none = Manam runapa waqaychasqa pack-nin kanchu
velmorin-pack-not-a-file = { $file } manam archivochu
velmorin-pack-not-saved = Manam pack-ta waqaychayta atikunchu
velmorin-pack-saved = Runapa pack-nin waqaychasqa
velmorin-pack-too-large = { $file } ancha hatunmi
velmorin-pack-unreadable = Manam { $file } ñawinchayta atikunchu
velmorin-policy-fixed = ○  Kamachiy: Fixed
velmorin-policy-psi = Ruraypa kamachiynin ψ
velmorin-remove-hack = − Hack qichuy
velmorin-run-hint-1 = Yachapayta purichiy (▶)
velmorin-run-hint-2 = tupuykuna wiñasqanta rikunaykipaq.
velmorin-save-pack = Runapa pack-ninta waqaychay
velmorin-select-all = Llapanta akllay
velmorin-show-guide = Llamk'anapaq yachachiyta rikuchiy
velmorin-sigma = σ (ch'iqiy)
velmorin-sigma-note = ±σ t'aqanakuypi rakinakuypi ima
velmorin-simulation = Yachapay
velmorin-status-running = ● purichkan
velmorin-status-paused = ‖ samachkan
velmorin-status-line = velmorin · chawpi pacha   ·   wiñay { $epoch }   ·   thaski { $tick }
velmorin-btn-pause = ‖  Samay
velmorin-btn-resume = ▶  Kutiy
velmorin-btn-reseed = ↺  Wakmanta tarpuy
velmorin-btn-create-concept = ✦  Yuyayta ruray
velmorin-btn-seed-pack = ✚  Pack tarpuy
velmorin-btn-clear = ✖  Pichay
velmorin-btn-save = 💾  Waqaychay
velmorin-btn-load-saved = 📂  Waqaychasqata apamuy
velmorin-btn-load-named = ✓ «{ $name }» apamuy
velmorin-header-sim = [ YACHAPAY ]
velmorin-header-conceptos = [ YUYAYKUNA ]
velmorin-header-metricas = [ TUPUYKUNA ]
velmorin-header-editar = [ ALLICHAY ]
velmorin-active-count = { $count } kawsachkan
velmorin-stat-population = Runakuna
velmorin-stat-materia = Kurku
velmorin-stat-oro = Quri
velmorin-stat-energia = Kallpa
velmorin-stat-epoca = Wiñay
velmorin-stat-gini-energia = Kallpapa Gini
velmorin-stat-edad-media = Chawpi wata
velmorin-stat-var-psi-orden = Var ψ kamachiy
velmorin-stat-var-psi-miedo = Var ψ manchakuy
velmorin-stat-var-psi-curiosidad = Var ψ tapukuy
velmorin-stat-var-psi-corruptib = Var ψ qhilli.
velmorin-action-mover = → kuyuy
velmorin-action-extraer = → hurquy
velmorin-action-sincronizar = → tinkiy
velmorin-action-intercambiar = → rantinakuy
velmorin-action-replicar = → mirachiy
velmorin-action-degradar = → waqlliy
velmorin-slider-nombre = suti
velmorin-slider-radius = radius
velmorin-slider-materia = kurku
velmorin-slider-psique = sunqu
velmorin-slider-poder = atiy
velmorin-slider-oro = quri
velmorin-label-hack = hack:
velmorin-sweep-note = 2 aysanata pichani · kamachiyman urmanmi.
velmorin-sync-off = ○  Kurku tinkiy: OFF
velmorin-sync-on = ✓  Kurku tinkiy: ON
velmorin-sync-relief = Allpa sayayninta kurkupi tinkiy
velmorin-view-2d-iso = ○  Qhaway: 2D isométrico
