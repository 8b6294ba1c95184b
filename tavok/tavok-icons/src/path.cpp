/*
 * Turns an Icon into its outline as a BezPath in grid units, which paint_icon later scales by side
 * / 24 to fit a rectangle. Each call builds a fresh path with one builder from detail. Icons that
 * differ only by direction or state share a builder and pass it an angle or a flag.
 */
#include "tavok_icons/icon.h"

#include "catalogue.h"
#include "tavok_icons/shapes.h"

namespace tavok_icons {

using namespace detail;

// The switch has no default, so each enumerator needs its own case. A value that matches none
// falls out of the switch and returns an empty path.
BezPath path(Icon icon) {
  // clang-format off
  switch (icon) {
  case Icon::File: return path_file();
  case Icon::Folder: return path_folder();
  case Icon::FolderOpen: return path_folder_open();
  case Icon::Save: return path_save();
  case Icon::Open: return path_open();
  case Icon::Plus: return path_plus();
  case Icon::Minus: return path_minus();
  case Icon::X: return path_x();
  case Icon::Check: return path_check();
  case Icon::Edit: return path_edit();
  case Icon::Trash: return path_trash();
  // The chevron builder rotates an upward chevron about (12, 12) by the given degrees. In this
  // grid y grows downward, so 90 turns it right: its tip (12, 8) goes to (16, 12).
  case Icon::ChevronUp: return path_chevron(0);
  case Icon::ChevronDown: return path_chevron(180);
  case Icon::ChevronLeft: return path_chevron(270);
  case Icon::ChevronRight: return path_chevron(90);
  case Icon::Home: return path_home();
  case Icon::Search: return path_search();
  case Icon::Info: return path_info();
  case Icon::Warning: return path_warning();
  case Icon::Error: return path_error();
  case Icon::Bell: return path_bell();
  case Icon::Settings: return path_settings();
  case Icon::More: return path_more();
  case Icon::Play: return path_play();
  case Icon::Pause: return path_pause();
  case Icon::Stop: return path_stop();
  // true draws the bar on the left with the triangle pointing at it; false puts the triangle first
  // and the bar on the right.
  case Icon::SkipBack: return path_skip(true);
  case Icon::SkipForward: return path_skip(false);
  // The flag follows the same convention as skip: true points both triangles left.
  case Icon::Rewind: return path_seek(true);
  case Icon::FastForward: return path_seek(false);
  // The flag picks the right-hand part, beside the same speaker body: true draws a cross, false
  // two sound arcs.
  case Icon::Volume: return path_volume(false);
  case Icon::VolumeMute: return path_volume(true);
  case Icon::Repeat: return path_repeat();
  case Icon::Shuffle: return path_shuffle();
  // Record has no builder of its own; it is a 20-segment polygon of radius 5 about the centre.
  case Icon::Record: return path_circle(12, 12, 5, 20);
  case Icon::Equalizer: return path_equalizer();
  case Icon::Camera: return path_camera();
  case Icon::Gauge: return path_gauge();
  case Icon::Image: return path_image();
  case Icon::Music: return path_music();
  case Icon::Film: return path_film();
  case Icon::Archive: return path_archive();
  case Icon::Code: return path_code();
  case Icon::FileText: return path_file_text();
  case Icon::Link: return path_link();
  case Icon::Font: return path_font();
  case Icon::Grid: return path_grid();
  case Icon::Rows: return path_rows();
  case Icon::Table: return path_table();
  case Icon::Columns: return path_columns();
  case Icon::Globe: return path_globe();
  case Icon::Mountain: return path_mountain();
  case Icon::Leaf: return path_leaf();
  case Icon::User: return path_user();
  case Icon::Droplet: return path_droplet();
  case Icon::Clock: return path_clock();
  case Icon::Power: return path_power();
  case Icon::Mail: return path_mail();
  case Icon::Keyboard: return path_keyboard();
  case Icon::Palette: return path_palette();
  case Icon::Lock: return path_lock();
  case Icon::Key: return path_key();
  case Icon::Monitor: return path_monitor();
  case Icon::Sparkle: return path_sparkle();
  case Icon::Mic: return path_mic();
  case Icon::Mouse: return path_mouse();
  case Icon::Cloud: return path_cloud();
  case Icon::Moon: return path_moon();
  case Icon::Refresh: return path_refresh();
  case Icon::Puzzle: return path_puzzle();
  case Icon::Copy: return path_copy();
  case Icon::Move: return path_move();
  case Icon::Eyedropper: return path_eyedropper();
  case Icon::Marquee: return path_marquee();
  case Icon::Bucket: return path_bucket();
  case Icon::Brush: return path_brush();
  case Icon::Eraser: return path_eraser();
  case Icon::Gradient: return path_gradient();
  case Icon::Wand: return path_wand();
  case Icon::Lasso: return path_lasso();
  case Icon::Polygon: return path_polygon();
  case Icon::Type: return path_type();
  case Icon::Stamp: return path_stamp();
  case Icon::Bandage: return path_bandage();
  case Icon::Pen: return path_pen();
  case Icon::Layers: return path_layers();
  case Icon::SelectAll: return path_select_all();
  case Icon::Expand: return path_expand();
  case Icon::Contract: return path_contract();
  case Icon::Scissors: return path_scissors();
  case Icon::Paste: return path_paste();
  case Icon::Duplicate: return path_duplicate();
  case Icon::Crop: return path_crop();
  case Icon::Trim: return path_trim();
  case Icon::Mask: return path_mask();
  case Icon::Invert: return path_invert();
  // false mirrors across a vertical axis at x = 12; true mirrors across a horizontal axis at y =
  // 12.
  case Icon::Mirror: return path_mirror(false);
  case Icon::MirrorV: return path_mirror(true);
  case Icon::Square: return path_square();
  // Circle goes through path_circulo, not through path_circle with fixed arguments as Record does.
  case Icon::Circle: return path_circulo();
  case Icon::RoundedSquare: return path_rounded_square();
  case Icon::Star: return path_star();
  case Icon::Hexagon: return path_hexagon();
  case Icon::Line: return path_line();
  case Icon::Flatten: return path_flatten();
  // The counter-clockwise arrow is the clockwise one mirrored, not drawn separately.
  case Icon::RotateCw: return path_rotate(true);
  case Icon::RotateCcw: return path_rotate(false);
  case Icon::Shadow: return path_shadow();
  case Icon::Brightness: return path_brightness();
  case Icon::Contrast: return path_contrast();
  case Icon::ColorWheel: return path_color_wheel();
  case Icon::Blur: return path_blur();
  case Icon::Levels: return path_levels();
  case Icon::Curve: return path_curve();
  case Icon::Segment: return path_segment();
  case Icon::Heart: return path_heart();
  case Icon::Upscale: return path_upscale();
  // true draws the bar and triangle on the left; false draws the mirror image.
  case Icon::ListPrev: return path_list_skip(true);
  case Icon::ListNext: return path_list_skip(false);
  case Icon::Eye: return path_eye();
  }
  // clang-format on
  return {};
}

} // namespace tavok_icons
