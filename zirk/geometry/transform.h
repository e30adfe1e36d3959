#pragma once

#include "geometry/point.h"

class G_segment;

// Parameters of the transformed images. Each answer is handed to rotate or
// scale; an answer that is not a number (or huge) leaves an invalid image.

// A rotation by a measured or calculated angle in degrees, counter-clockwise
// on screen: (360 - degrees) in radians.
double G_rotationFromDegrees(double degrees);

// The signed turn from ray VA to ray VB in document coordinates, in
// (-pi/2, 3pi/2). Not a number when A or B coincides with V.
double G_rotationFromPoints(const G_point& a, const G_point& v, const G_point& b);

// length(s2) / length(s1); not finite when s1 has length 0.
double G_dilationFromSegments(const G_segment& s1, const G_segment& s2);
