#pragma once

// Styles are pooled by the geometry layer, which draws with them.
#include "geometry/drawstyle.h"
