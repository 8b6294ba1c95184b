// Handing the main window's tree to the platform's accessibility layer after a full frame.
#pragma once

namespace tavok_ui::eventloop {
class HandlerContext;
}

namespace tavok_ui::a11y {

// The tree of the kept frame, built only when an assistive technology listens.
void push_a11y_tree(eventloop::HandlerContext& rt);

} // namespace tavok_ui::a11y
