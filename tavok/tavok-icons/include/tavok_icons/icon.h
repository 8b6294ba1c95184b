#pragma once
// The toolkit's 120 line icons: stroked vector paths on a 24 × 24 grid that scale to any
// size and take the caller's colour and stroke width.

#include <platform/geom/path.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavok_icons {

// Numbered 0 to 119 in this order; absence is an empty optional, never a variant.
// clang-format off
enum class Icon : std::uint8_t {
  // 0-9
  File, Folder, FolderOpen, Save, Open, Plus, Minus, X, Check, Edit,
  // 10-19
  Trash, ChevronUp, ChevronDown, ChevronLeft, ChevronRight, Home, Search, Info, Warning, Error,
  // 20-29
  Bell, Settings, More, Play, Pause, Stop, SkipBack, SkipForward, Rewind, FastForward,
  // 30-39
  Volume, VolumeMute, Repeat, Shuffle, Record, Equalizer, Camera, Gauge, Image, Music,
  // 40-49
  Film, Archive, Code, FileText, Link, Font, Grid, Rows, Table, Columns,
  // 50-59
  Globe, Mountain, Leaf, User, Droplet, Clock, Power, Mail, Keyboard, Palette,
  // 60-69
  Lock, Key, Monitor, Sparkle, Mic, Mouse, Cloud, Moon, Refresh, Puzzle,
  // 70-79
  Copy, Move, Eyedropper, Marquee, Bucket, Brush, Eraser, Gradient, Wand, Lasso,
  // 80-89
  Polygon, Type, Stamp, Bandage, Pen, Layers, SelectAll, Expand, Contract, Scissors,
  // 90-99
  Paste, Duplicate, Crop, Trim, Mask, Invert, Mirror, MirrorV, Square, Circle,
  // 100-109
  RoundedSquare, Star, Hexagon, Line, Flatten, RotateCw, RotateCcw, Shadow, Brightness, Contrast,
  // 110-119
  ColorWheel, Blur, Levels, Curve, Segment, Heart, Upscale, ListPrev, ListNext, Eye,
};
// clang-format on

inline constexpr std::size_t kIconCount = 120;

// Every icon, in enum order.
[[nodiscard]] constexpr std::array<Icon, kIconCount> all_icons() {
  std::array<Icon, kIconCount> out{};
  for (std::size_t i = 0; i < kIconCount; ++i)
    out[i] = static_cast<Icon>(i);
  return out;
}

// The icon's stable name in lower snake case ("folder_open").
[[nodiscard]] std::string_view name(Icon icon);
// A fresh path of the icon's shape in grid units: x to the right, y downward, 0 to 24.
[[nodiscard]] platform::geom::BezPath path(Icon icon);
// The icon drawn for an emoji or symbol character: the text trimmed of white space and of
// trailing U+FE0F must be exactly one listed character.
[[nodiscard]] std::optional<Icon> from_glyph(std::string_view text);

} // namespace tavok_icons
