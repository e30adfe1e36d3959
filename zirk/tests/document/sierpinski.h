#pragma once
// The construction benchmark still finds the fixture here; the fixture itself
// lives in support/.
#include "../support/sierpinski.h"
