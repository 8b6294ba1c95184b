#pragma once
// The vintrel emblem's outline: a stepped cross with arms 1.25 wide, two steps per quadrant
// and tips at ±2.5, with a circular opening at its centre.
//
// Emblem units: origin at the emblem's centre, x to the right, y downward.

#include <array>
#include <utility>

namespace orlith_geom {

struct Vertex {
  double x = 0;
  double y = 0;
};

// The closed outline, 20 vertices clockwise on screen from the top arm's left corner.
inline constexpr std::array<Vertex, 20> kOutline{{
    {-0.625, -2.5}, {0.625, -2.5},  {0.625, -1.5625},  {1.5625, -1.5625},  {1.5625, -0.625},
    {2.5, -0.625},  {2.5, 0.625},   {1.5625, 0.625},   {1.5625, 1.5625},   {0.625, 1.5625},
    {0.625, 2.5},   {-0.625, 2.5},  {-0.625, 1.5625},  {-1.5625, 1.5625},  {-1.5625, 0.625},
    {-2.5, 0.625},  {-2.5, -0.625}, {-1.5625, -0.625}, {-1.5625, -1.5625}, {-0.625, -1.5625},
}};

// The opening: a disc about the centre that is not part of the emblem.
inline constexpr double kOpeningRadius = 0.726;
inline constexpr double kOpeningRadius2 = 0.527076; // its square
// Distance from the centre to an arm's tip.
inline constexpr double kTipRadius = 2.5;

// Whether (x, y) lies inside the outline polygon, by even-odd ray casting. The opening is
// not excluded here: callers test the radius themselves.
[[nodiscard]] bool dentro(double x, double y);

} // namespace orlith_geom
