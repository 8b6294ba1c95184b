// Standard output captured into a pipe while a OutputCapture lives.
#pragma once

#include <tavok_testing/output_capture.h>

namespace tavok_ui::fakes {
using tavok_testing::OutputCapture;
} // namespace tavok_ui::fakes
