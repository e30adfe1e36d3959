#include "graph_fixture.h"

#include "graph/g_drawstyle.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

namespace {

TEST(G_drawstyle, DefaultAttributes)
{
    G_drawstyle* s = G_drawstyle::defaultStyle();
    EXPECT_EQ(s->pointStyle, 3);
    EXPECT_EQ(s->font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(s->font.pointSize(), 20);
    EXPECT_EQ(s->font.weight(), QFont::Normal);
    EXPECT_FALSE(s->font.italic());
    EXPECT_EQ(s->pen.color(), QColor(Qt::black));
    EXPECT_EQ(s->pen.width(), 0);
    EXPECT_EQ(s->pen.style(), Qt::SolidLine);
    EXPECT_EQ(s->brush.color(), QColor(Qt::black));
    EXPECT_EQ(s->brush.style(), Qt::Dense4Pattern);
    s->release();
}

TEST(G_drawstyle, EqualAttributesShareOneStyleThatLeavesWithItsLastHolder)
{
    const qsizetype before = G_drawstyle::pool().size();
    const QPen red(QBrush(Qt::red), 2, Qt::DashLine);
    G_drawstyle* a = G_drawstyle::match(2, nullptr, &red, nullptr);
    G_drawstyle* b = G_drawstyle::match(2, nullptr, &red, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refcount, 2);
    EXPECT_EQ(G_drawstyle::pool().size(), before + 1);
    // A different attribute is a different style.
    const QPen blue(QBrush(Qt::blue), 2, Qt::DashLine);
    G_drawstyle* c = G_drawstyle::match(2, nullptr, &blue, nullptr);
    EXPECT_NE(c, a);
    c->release();
    a->release();
    EXPECT_TRUE(G_drawstyle::pool().contains(b));
    b->release();
    EXPECT_EQ(G_drawstyle::pool().size(), before);
}

TEST(G_drawstyle, MatchWithAbsentAttributesTakesTheFirstFit)
{
    G_drawstyle* d = G_drawstyle::defaultStyle();
    // Nothing given: any style fits, the oldest one is returned.
    G_drawstyle* any = G_drawstyle::match(0, nullptr, nullptr, nullptr);
    EXPECT_EQ(any, G_drawstyle::pool().first());
    any->release();
    d->release();
}

TEST(G_drawstyle, TableRoundTripMergesIntoThePool)
{
    Graph g;
    G_ref* a = g.point(0, 0);
    G_ref* b = g.point(1, 0);
    G_ref* c = g.point(2, 0);
    const QPen green(QBrush(Qt::green), 3, Qt::DotLine);
    const QFont font(QStringLiteral("Courier"), 12, QFont::Normal, true);
    const QBrush brush(Qt::yellow, Qt::SolidPattern);
    a->setDrawstyle(G_drawstyle::match(1, &font, &green, &brush));
    c->setDrawstyle(G_drawstyle::match(1, &font, &green, &brush));

    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(3);
        const QHash<const G_drawstyle*, int> index = G_drawstyle::saveTable(out, G_refs{a, b, c});
        EXPECT_EQ(index.value(a->drawstyle), 0);
        EXPECT_EQ(index.value(b->drawstyle), 1);
        EXPECT_EQ(index.value(c->drawstyle), 0);
        EXPECT_EQ(index.size(), 2);
    }
    EXPECT_EQ(qint16((uchar(data[0]) << 8) | uchar(data[1])), 2);

    const qsizetype poolSize = G_drawstyle::pool().size();
    for (int load = 0; load < 2; ++load) {
        QDataStream in(data);
        in.setVersion(3);
        const QList<G_drawstyle*> rows = G_drawstyle::loadTable(in);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(in.status(), QDataStream::Ok);
        EXPECT_TRUE(in.atEnd());
        // Equal styles already in the pool are reused, not duplicated.
        EXPECT_EQ(rows[0], a->drawstyle);
        EXPECT_EQ(rows[1], b->drawstyle);
        EXPECT_EQ(G_drawstyle::pool().size(), poolSize);
        for (G_drawstyle* s : rows)
            s->release();
    }
}

TEST(G_drawstyle, DamagedTableYieldsTheRowsReadSoFar)
{
    G_drawstyle* d = G_drawstyle::defaultStyle();
    QByteArray data;
    {
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setVersion(3);
        out << qint16(3) << qint8(3) << d->font << d->pen << d->brush;
    }
    data.chop(1);
    QDataStream in(data);
    in.setVersion(3);
    const QList<G_drawstyle*> rows = G_drawstyle::loadTable(in);
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_NE(in.status(), QDataStream::Ok);
    d->release();
}

} // namespace
