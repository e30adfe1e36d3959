#include "geometry/primitives.h"

#include <gtest/gtest.h>

TEST(PointTest, NormalizeZeroGivesUnitX)
{
    G_point p(0, 0);
    p.normalize();
    EXPECT_EQ(p, G_point(1, 0));
}
