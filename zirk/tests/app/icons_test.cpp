#include "app/zirkicons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

// Every icon renders at toolbar size with something drawn in it, inside the
// square and not only at its rim.
TEST(Icons, EveryIconRendersClearlyAt32Pixels)
{
    const QStringList names = zirkIconNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const QIcon icon = zirkIcon(name);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 32 * 32 / 20) << name.toStdString();
        EXPECT_LT(opaque, 32 * 32 * 9 / 10) << name.toStdString();
    }
}

TEST(Icons, AnUnknownNameGivesANullIcon)
{
    EXPECT_TRUE(zirkIcon("no-such-icon").isNull());
}
