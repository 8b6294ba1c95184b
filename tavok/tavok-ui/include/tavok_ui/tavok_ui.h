// The application runtime: an application implements App (app.h) and its main calls
// tavok_ui::run<App>() (run.h); other threads reach the model through Handle (handle.h).
#pragma once

#include <tavok_ui/app.h>             // IWYU pragma: export
#include <tavok_ui/desktop_bridges.h> // IWYU pragma: export
#include <tavok_ui/geometria.h>       // IWYU pragma: export
#include <tavok_ui/handle.h>          // IWYU pragma: export
#include <tavok_ui/notice.h>          // IWYU pragma: export
#include <tavok_ui/rueda.h>           // IWYU pragma: export
#include <tavok_ui/run.h>             // IWYU pragma: export
#include <tavok_ui/selection.h>       // IWYU pragma: export
#include <tavok_ui/timing.h>          // IWYU pragma: export
