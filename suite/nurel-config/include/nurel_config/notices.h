#pragma once
// Lines on standard error about the user's settings, once per subject and cause.
//
// Several readers in one process meet the same broken setting again and again: the start-up
// load, the wheel policy, each watcher's reloads and the theme on every drift tick. A user is
// told once, and again only when the cause changes or the subject was fine in between. The
// program installs no receiver for warning events, so these lines are what the user sees.

#include <string>

namespace nurel_config {

// Writes `line` (which ends with a line break) unless it is what was last told of `subject`.
// Safe from any thread.
void tell_once(const std::string& subject, const std::string& line);
// The subject is fine again: its next problem is told, even one told before.
void forget_told(const std::string& subject);

} // namespace nurel_config
