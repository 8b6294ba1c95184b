/*
 * Declares the builders that each return a new BezPath for one icon shape in grid units. A group
 * at the top serves several icons through one argument, an angle or a flag, while the rest take
 * nothing and return one fixed shape. Only declarations appear here, so which Icon value reaches
 * which builder is settled by the code that calls them. Every builder is [[nodiscard]], so a
 * discarded path draws a compiler warning.
 */
#pragma once
// One builder per icon shape, in grid units (24 × 24, y downward); shapes that differ only
// by a turn or a mirror share one builder with a parameter.

#include <platform/geom/path.h>

namespace tavok_icons::detail {

using platform::geom::BezPath;

// Shared builders.
[[nodiscard]] BezPath path_chevron(double degrees); // 0 points up, 90 right
// With 0 up and 90 right, path_chevron's angle turns clockwise on the y-down grid: 180 points down
// and 270 left. The bool builders below each draw two shapes, picked by their flag.
[[nodiscard]] BezPath path_skip(bool backwards);
[[nodiscard]] BezPath path_seek(bool backwards);
[[nodiscard]] BezPath path_volume(bool muted);
[[nodiscard]] BezPath path_mirror(bool vertical);
[[nodiscard]] BezPath path_rotate(bool clockwise);
[[nodiscard]] BezPath path_list_skip(bool previous);
// Takes no arguments, unlike the public path_circle(cx, cy, r, n) of shapes.h, so its centre, size
// and segment count are fixed inside it.
[[nodiscard]] BezPath path_circulo(); // the ellipse of `circle`

// One builder per remaining icon.
[[nodiscard]] BezPath path_file();
[[nodiscard]] BezPath path_folder();
[[nodiscard]] BezPath path_folder_open();
[[nodiscard]] BezPath path_save();
[[nodiscard]] BezPath path_open();
[[nodiscard]] BezPath path_plus();
[[nodiscard]] BezPath path_minus();
[[nodiscard]] BezPath path_x();
[[nodiscard]] BezPath path_check();
[[nodiscard]] BezPath path_edit();
[[nodiscard]] BezPath path_trash();
[[nodiscard]] BezPath path_home();
[[nodiscard]] BezPath path_search();
[[nodiscard]] BezPath path_info();
[[nodiscard]] BezPath path_warning();
[[nodiscard]] BezPath path_error();
[[nodiscard]] BezPath path_bell();
[[nodiscard]] BezPath path_settings();
[[nodiscard]] BezPath path_more();
[[nodiscard]] BezPath path_play();
[[nodiscard]] BezPath path_pause();
[[nodiscard]] BezPath path_stop();
[[nodiscard]] BezPath path_repeat();
[[nodiscard]] BezPath path_shuffle();
[[nodiscard]] BezPath path_equalizer();
[[nodiscard]] BezPath path_camera();
[[nodiscard]] BezPath path_gauge();
[[nodiscard]] BezPath path_image();
[[nodiscard]] BezPath path_music();
[[nodiscard]] BezPath path_film();
[[nodiscard]] BezPath path_archive();
[[nodiscard]] BezPath path_code();
[[nodiscard]] BezPath path_file_text();
[[nodiscard]] BezPath path_link();
[[nodiscard]] BezPath path_font();
[[nodiscard]] BezPath path_grid();
[[nodiscard]] BezPath path_rows();
[[nodiscard]] BezPath path_table();
[[nodiscard]] BezPath path_columns();
[[nodiscard]] BezPath path_globe();
[[nodiscard]] BezPath path_mountain();
[[nodiscard]] BezPath path_leaf();
[[nodiscard]] BezPath path_user();
[[nodiscard]] BezPath path_droplet();
// The face with no time given; path_clock_at in shapes.h draws the same face with its hands set to
// an hour and minute.
[[nodiscard]] BezPath path_clock();
[[nodiscard]] BezPath path_power();
[[nodiscard]] BezPath path_mail();
[[nodiscard]] BezPath path_keyboard();
[[nodiscard]] BezPath path_palette();
[[nodiscard]] BezPath path_lock();
[[nodiscard]] BezPath path_key();
[[nodiscard]] BezPath path_monitor();
[[nodiscard]] BezPath path_sparkle();
[[nodiscard]] BezPath path_mic();
[[nodiscard]] BezPath path_mouse();
[[nodiscard]] BezPath path_cloud();
[[nodiscard]] BezPath path_moon();
[[nodiscard]] BezPath path_refresh();
[[nodiscard]] BezPath path_puzzle();
[[nodiscard]] BezPath path_copy();
[[nodiscard]] BezPath path_move();
[[nodiscard]] BezPath path_eyedropper();
[[nodiscard]] BezPath path_marquee();
[[nodiscard]] BezPath path_bucket();
[[nodiscard]] BezPath path_brush();
[[nodiscard]] BezPath path_eraser();
[[nodiscard]] BezPath path_gradient();
[[nodiscard]] BezPath path_wand();
[[nodiscard]] BezPath path_lasso();
[[nodiscard]] BezPath path_polygon();
[[nodiscard]] BezPath path_type();
[[nodiscard]] BezPath path_stamp();
[[nodiscard]] BezPath path_bandage();
[[nodiscard]] BezPath path_pen();
[[nodiscard]] BezPath path_layers();
[[nodiscard]] BezPath path_select_all();
[[nodiscard]] BezPath path_expand();
[[nodiscard]] BezPath path_contract();
[[nodiscard]] BezPath path_scissors();
[[nodiscard]] BezPath path_paste();
[[nodiscard]] BezPath path_duplicate();
[[nodiscard]] BezPath path_crop();
[[nodiscard]] BezPath path_trim();
[[nodiscard]] BezPath path_mask();
[[nodiscard]] BezPath path_invert();
[[nodiscard]] BezPath path_square();
[[nodiscard]] BezPath path_rounded_square();
[[nodiscard]] BezPath path_star();
[[nodiscard]] BezPath path_hexagon();
[[nodiscard]] BezPath path_line();
[[nodiscard]] BezPath path_flatten();
[[nodiscard]] BezPath path_shadow();
[[nodiscard]] BezPath path_brightness();
[[nodiscard]] BezPath path_contrast();
[[nodiscard]] BezPath path_color_wheel();
[[nodiscard]] BezPath path_blur();
[[nodiscard]] BezPath path_levels();
[[nodiscard]] BezPath path_curve();
[[nodiscard]] BezPath path_segment();
[[nodiscard]] BezPath path_heart();
[[nodiscard]] BezPath path_upscale();
// The parameterless builders follow the Icon enum's order, from path_file for File (0) to path_eye
// for Eye (119), leaving out the icons served by the shared builders above.
[[nodiscard]] BezPath path_eye();

} // namespace tavok_icons::detail
