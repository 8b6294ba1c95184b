// Helpers of the frame pipeline: the over-layer switches, and the layout-builder pass that
// turns the application's view into a tree without layout builders.
#pragma once


#include <tavok_compositor/layout_builder.h>
#include <tavok_compositor/render/montaje.h>

#include <cstddef>
#include <string_view>

namespace tavok_ui::eventloop {
class HandlerContext;
}

namespace tavok_ui::eventloop::helpers {

// Well-formed UTF-8: the test every switch applies to its variable's value.
bool valid_text(std::string_view s);

// On when the variable is set to valid text (empty included), read once per process.
bool over_off();        // TAVOK_OVER_OFF: no over-layer stage
bool over_fullframe();  // TAVOK_OVER_FULLFRAME: the over rectangle is the whole frame
bool over_nocache();    // TAVOK_OVER_NOCACHE: the over scene is rendered every frame
bool over_debug();      // TAVOK_DEBUG_OVER: crop and cache lines
bool skip_habilitado(); // TAVOK_SKIP: read, never skips a frame

// The sizes that layout gives the view's layout-builder nodes at (w, h).
std::vector<tavok_compositor::Constraints> builder_measures(tavok_compositor::ViewNode main_view,
                                                            float w, float h,
                                                            tavok_text::Typesetter& ts);

// The application's view with its layout builders expanded: built once, laid out in a scratch
// tree when builders exist, then built again and expanded with the sizes found.
tavok_compositor::ViewNode resolve_layout_builders(const HandlerContext& rt, float w, float h,
                                                   tavok_text::Typesetter& ts);

} // namespace tavok_ui::eventloop::helpers
