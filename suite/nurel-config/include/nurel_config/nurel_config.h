#pragma once
// The suite-wide configuration: the record and its sections, its JSON form, layered loading
// and saving, live reload with the drift clock, accents and theme names, power detection,
// theme drift and gradient rotation, and the recording clock (namespace `reloj`).

#include "nurel_config/accent.h"
#include "nurel_config/agent.h"
#include "nurel_config/ai.h"
#include "nurel_config/clock_writers.h"
#include "nurel_config/drift.h"
#include "nurel_config/error.h"
#include "nurel_config/json_form.h"
#include "nurel_config/loading.h"
#include "nurel_config/location.h"
#include "nurel_config/notices.h"
#include "nurel_config/power.h"
#include "nurel_config/record.h"
#include "nurel_config/reloj.h"
#include "nurel_config/saving.h"
#include "nurel_config/sections.h"
#include "nurel_config/watcher.h"
