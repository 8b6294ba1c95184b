// Start-up timing marks, for measuring how long the program takes to show its first frame.
#pragma once

#include <string_view>

namespace tavok_ui {

// "[tavok-timing] <label> epoch_ms=<ms>" when TAVOK_TIMING is set (to anything); read on every
// call.
void timing_hito(std::string_view label);
// The mark "primer-present", the first time only.
void timing_primer_present();

} // namespace tavok_ui
