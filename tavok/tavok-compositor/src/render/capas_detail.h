#pragma once
// Internals of the over-layer pass, shared with its tests.

#include <string>

namespace tavok_compositor::render::capas::detail {

// A number of the over-layer debug trace, written as Rust's debug form writes a 32-bit float:
// the shortest digits that read back to the same float, always with a decimal point;
// positional for zero and for 1e-4 <= |v| < 1e16 ("10.0", "0.1", "-0.0"), otherwise
// scientific ("1.0e-7", "3.4e38"); "NaN", "inf" and "-inf" for the rest.
[[nodiscard]] std::string debug_number(float v);

} // namespace tavok_compositor::render::capas::detail
