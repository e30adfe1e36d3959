// Objects live in shared pools of slots by size: a slot freed by a deleted
// object serves the next object of its size, in any graph.
#include "tests/support/graph.h"

#include "graph/g_shapeobjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Segments and circles over a row of points, each shape built from its own
// pair of neighbours.
struct Row
{
    explicit Row(int n)
    {
        for (int i = 0; i < n; ++i)
            points.push_back(g.point(i, 2 * i));
        for (int i = 0; i + 1 < n; ++i) {
            segments.push_back(
                g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {points[size_t(i)], points[size_t(i + 1)]}));
            circles.push_back(
                g.make(G_CIRCLE, G_CIRCLE_TWO_POINTS, {points[size_t(i)], points[size_t(i + 1)]}));
        }
    }

    // Every shape still agrees with the points it was built from.
    void expectShapesFollowTheirPoints() const
    {
        for (const G_ref* s : segments) {
            if (s->deleted)
                continue;
            const G_segment seg = s->object->getSegment();
            EXPECT_EQ(seg.p1, s->parents.at(0)->object->getPoint());
            EXPECT_EQ(seg.p2, s->parents.at(1)->object->getPoint());
        }
        for (const G_ref* c : circles) {
            const G_point centre = c->parents.at(0)->object->getPoint();
            const G_point through = c->parents.at(1)->object->getPoint();
            EXPECT_EQ(c->object->getCircle().centre, centre);
            EXPECT_DOUBLE_EQ(c->object->getCircle().radius, (through - centre).length());
        }
    }

    Graph g;
    std::vector<G_ref*> points, segments, circles;
};

TEST(G_object, FreedSlotsServeNewObjectsWithoutSharingMemory)
{
    Row row(60);
    // Every other segment goes; its slot is free for the next object.
    for (size_t i = 0; i < row.segments.size(); i += 2)
        row.segments[i]->remove();
    // New segments across the row take those slots.
    for (size_t i = 0; i + 2 < row.points.size(); i += 2)
        row.segments.push_back(
            row.g.make(G_SEGMENT, G_SEGMENT_TWO_POINTS, {row.points[i + 2], row.points[i]}));
    // Moving every point rewrites every shape: two objects sharing memory
    // would overwrite each other.
    for (size_t i = 0; i < row.points.size(); ++i)
        Graph::moveTo(row.points[i], 3.0 * double(i), -double(i * i));
    row.expectShapesFollowTheirPoints();
}

TEST(G_object, AGraphDestroyedWithLiveObjectsLeavesItsSlotsToTheNext)
{
    auto first = std::make_unique<Row>(40);
    first.reset();
    Row second(40);
    for (size_t i = 0; i < second.points.size(); ++i)
        Graph::moveTo(second.points[i], -double(i), 0.5 * double(i));
    second.expectShapesFollowTheirPoints();
}

#if defined(__SANITIZE_ADDRESS__)
// A slot is poisoned while free, so the address sanitizer still reports a
// use of a deleted object.
TEST(G_objectDeathTest, ReadingADeletedObjectIsReported)
{
    EXPECT_DEATH(
        {
            G_pointObject* p = new G_pointObject(nullptr);
            volatile double* x = &p->point.x;
            delete p;
            (void)*x;
        },
        "use-after-poison");
}
#endif

} // namespace
