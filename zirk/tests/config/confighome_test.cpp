#include "config/zirkconfig.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// The program-wide store lives in $HOME/.zirk; ctest points HOME at a folder
// of the build, never at the real one.
TEST(ConfigHome, DefaultsGoToTheHomeFile)
{
    const QString path = QDir::homePath() + "/.zirk";
    ASSERT_FALSE(QDir::homePath().isEmpty());
    QFile::remove(path);
    configInstallDefaults();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(configGet("SelectType"), "BorderSelect");
    EXPECT_EQ(configGet("RecentListSize"), "4");
    EXPECT_EQ(configGet("BackgroundColor"), "#ffffff");
    EXPECT_TRUE(configGet("Language").isEmpty());
    EXPECT_EQ(zirkConfig().path(), path);
}
