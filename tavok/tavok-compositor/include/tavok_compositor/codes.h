#pragma once
// The small codes a view node carries as bytes: accessibility roles, pointer cursors, image
// fits and the blend compose code that stands for "no blend".

#include <cstdint>

namespace tavok_compositor {

// Accessibility role codes, 0 to 32. The runtime maps each to a platform role; these are the
// ones this system's widgets set. 32 means no particular role.
namespace role {
inline constexpr std::uint8_t kButton = 0;
inline constexpr std::uint8_t kTextInput = 1;
inline constexpr std::uint8_t kMenuItem = 6;
inline constexpr std::uint8_t kSlider = 9;
inline constexpr std::uint8_t kMenuBar = 13;
inline constexpr std::uint8_t kAlert = 24;
inline constexpr std::uint8_t kNone = 32;
}  // namespace role

// Pointer cursor codes: the CSS cursors in this order; 21 is "no cursor asked for".
namespace cursor {
inline constexpr std::uint8_t kDefault = 0;
inline constexpr std::uint8_t kPointer = 1;
inline constexpr std::uint8_t kText = 2;
inline constexpr std::uint8_t kCrosshair = 3;
inline constexpr std::uint8_t kMove = 4;
inline constexpr std::uint8_t kGrab = 5;
inline constexpr std::uint8_t kGrabbing = 6;
inline constexpr std::uint8_t kNotAllowed = 7;
inline constexpr std::uint8_t kCopy = 8;
inline constexpr std::uint8_t kNoDrop = 9;
inline constexpr std::uint8_t kWait = 10;
inline constexpr std::uint8_t kProgress = 11;
inline constexpr std::uint8_t kHelp = 12;
inline constexpr std::uint8_t kColResize = 13;
inline constexpr std::uint8_t kRowResize = 14;
inline constexpr std::uint8_t kEwResize = 15;
inline constexpr std::uint8_t kNsResize = 16;
inline constexpr std::uint8_t kNeswResize = 17;
inline constexpr std::uint8_t kNwseResize = 18;
inline constexpr std::uint8_t kZoomIn = 19;
inline constexpr std::uint8_t kZoomOut = 20;
inline constexpr std::uint8_t kAbsent = 21;
}  // namespace cursor

// How an image fills its node.
namespace image_fit {
inline constexpr std::uint8_t kContain = 0;
inline constexpr std::uint8_t kCover = 1;
inline constexpr std::uint8_t kFill = 2;
inline constexpr std::uint8_t kNone = 3;   // natural size, centred
inline constexpr std::uint8_t kUnset = 4;  // no fit given: drawn as contain
}  // namespace image_fit

// Compose codes of a node's blend are the vector renderer's Porter-Duff modes in order
// (0 clear ... 13 plus-lighter); 14 stands for "no blend".
inline constexpr std::uint8_t kComposeAbsent = 14;

}  // namespace tavok_compositor
