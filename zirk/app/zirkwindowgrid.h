#pragma once

#include "document/zirkgrid.h"

// Whether new views show the axes and the grid: the preferences "ShowAxes"
// and "ShowGrid" ("true" shows, anything else or nothing does not). The
// window's View menu entries write them as the user toggles them.
ZirkGridShown zirkGridPreferences();
