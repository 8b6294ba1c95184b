#pragma once
// Everything of the app bus: menu model, event bus, application entries, desktop-entry
// discovery, launching and the application registry.

#include "app_bus/bus.h"
#include "app_bus/channel.h"
#include "app_bus/discovery.h"
#include "app_bus/entry.h"
#include "app_bus/launch.h"
#include "app_bus/menu.h"
#include "app_bus/process.h"
#include "app_bus/registry.h"
