#pragma once

#include "geometry/types.h"

// Types of the objects that have no shape of their own, continuing the bits
// of the shapes.
inline constexpr int G_MEASURE = 2048;
inline constexpr int G_CALCULATE = 4096;
inline constexpr int G_ANNOTATION = 8192;
inline constexpr int G_LOOP = 16384;

// Masks over groups of types: what a parent slot accepts, what a command
// works on.
inline constexpr int G_CURVE = 0x3E;
inline constexpr int G_STRAIGHT = 0x0E;
inline constexpr int G_FILLED = 0x3C0;
inline constexpr int G_VALUE = 0x1800;
inline constexpr int G_TEXT = 0x3800;
inline constexpr int G_GEOMETRIC = 0x7FF;

static_assert(G_CURVE == (G_SEGMENT | G_RAY | G_LINE | G_CIRCLE | G_ARC));
static_assert(G_STRAIGHT == (G_SEGMENT | G_RAY | G_LINE));
static_assert(G_FILLED == (G_POLYGON | G_CIRCLEINTERIOR | G_ARCSECTOR | G_ARCSEGMENT));
static_assert(G_VALUE == (G_MEASURE | G_CALCULATE));
static_assert(G_TEXT == (G_VALUE | G_ANNOTATION));
static_assert(G_GEOMETRIC == (G_POINT | G_CURVE | G_FILLED | G_LOCUS));
