#pragma once

// Every primitive of the kernel.
#include "geometry/arc.h"
#include "geometry/arcsector.h"
#include "geometry/arcsegment.h"
#include "geometry/circle.h"
#include "geometry/circleinterior.h"
#include "geometry/geometry.h"
#include "geometry/line.h"
#include "geometry/locus.h"
#include "geometry/point.h"
#include "geometry/polygon.h"
#include "geometry/ray.h"
#include "geometry/segment.h"
#include "geometry/transform.h"
#include "geometry/types.h"
