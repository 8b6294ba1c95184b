#include "storage.h"
namespace platform::flexgrid::detail {
LayoutOutput compute_grid(Ctx& ctx, std::uint32_t node, const LayoutInput& in) {
  return compute_flexbox(ctx, node, in);
}
}
