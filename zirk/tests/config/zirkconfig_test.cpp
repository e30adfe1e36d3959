/*
 * Tests a key-value store kept in a text file named .zirk: how lines of the form "key = value" are
 * read, how each change is written to disk, and the recent-file list kept in numbered RecentFileN
 * entries whose length comes from RecentListSize. The ConfigTest fixture gives each test its own
 * temporary folder, so the file starts absent and nothing carries over between tests. RecentTest
 * builds one ZirkConfig on that path and fills the list through plain set calls before it runs the
 * list operations. Results are checked through get and entries, and also by reading the file back.
 */
#include "config/zirkconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when the file can't be opened, so a missing file reads as no text
// instead of stopping the test.
QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QTextStream(&f).readAll();
}

// Replaces the whole file with text. A failed open ends this helper through ASSERT_TRUE.
void writeAll(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&f) << text;
}

// QTemporaryDir removes its folder when the fixture goes away, and path() names a file in it that
// no test has written yet.
struct ConfigTest : ::testing::Test
{
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral(".zirk")); }
};

TEST_F(ConfigTest, ReadsTheExampleFileIntoTwoEntries)
{
    // Traced: "RecentListSize  =   6  " is trimmed to key RecentListSize and value 6; the "#" line
    // is skipped; "x" has no '=' and is dropped; "k=v=w" is split at its first '=', giving the
    // value "v=w". That makes two entries.
    writeAll(path(), QStringLiteral("RecentListSize  =   6  \n# a comment = no\nx\nk=v=w\n"));
    ZirkConfig config(path());
    EXPECT_EQ(config.entries().size(), 2);
    EXPECT_EQ(config.get("RecentListSize"), "6");
    EXPECT_EQ(config.get("k"), "v=w");
}

TEST_F(ConfigTest, InnerWhiteSpaceIsReducedAndLaterLinesWin)
{
    // "one   two" is read first, but the second line with the same key replaces it, so only
    // "three" remains.
    writeAll(path(), QStringLiteral("a key = one   two\na key = three\n"));
    ZirkConfig config(path());
    EXPECT_EQ(config.get("a key"), "three");
    // parse is called on a string directly, with no file involved. Tabs and spaces around both
    // sides are trimmed, and the run of spaces inside the value shrinks to one, giving "x y".
    config.parse(QStringLiteral("b \t=\t x  y \n"));
    EXPECT_EQ(config.get("b"), "x y");
}

TEST_F(ConfigTest, MissingFileStartsEmptyAndGetInsertsNothing)
{
    // Construction does not create the file, and a get on an absent key neither creates an entry
    // nor writes the file.
    ZirkConfig config(path());
    EXPECT_TRUE(config.get("Language").isEmpty());
    EXPECT_TRUE(config.entries().isEmpty());
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ConfigTest, EveryChangeIsOnDiskAndReadsBack)
{
    {
        // The inner scope ends this object before the file is read. The reads that follow still
        // show the values, because each set has already written them.
        ZirkConfig config(path());
        config.set("BackgroundColor", "#102030");
        config.set("Language", "zirk_de.qm");
    }
    const QString text = readAll(path());
    // The header line comes first in the file, before any entries.
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(ZirkConfig::header) + "\n"));
    EXPECT_TRUE(text.contains("BackgroundColor = #102030\n"));
    ZirkConfig again(path());
    EXPECT_EQ(again.get("BackgroundColor"), "#102030");
    EXPECT_EQ(again.get("Language"), "zirk_de.qm");
    // Nothing but the file itself is left behind by the atomic write.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The file is deleted between two identical sets. The second set does not bring it back, so an
// unchanged value causes no write; only a different value writes the file again.
TEST_F(ConfigTest, SettingTheSameValueDoesNotTouchTheFile)
{
    ZirkConfig config(path());
    config.set("SelectType", "BorderSelect");
    ASSERT_TRUE(QFile::remove(path()));
    config.set("SelectType", "BorderSelect");
    EXPECT_FALSE(QFile::exists(path()));
    config.set("SelectType", "BlinkingSelect");
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(ConfigTest, SettingEmptyRemovesTheLine)
{
    ZirkConfig config(path());
    config.set("Language", "zirk_de.qm");
    config.set("Language", "");
    EXPECT_FALSE(config.entries().contains("Language"));
    EXPECT_FALSE(readAll(path()).contains("Language"));
}

// Setting an absent key to empty writes nothing. Removing a key that is present writes the file
// again.
TEST_F(ConfigTest, RemovingAnAbsentKeyDoesNotTouchTheFile)
{
    ZirkConfig config(path());
    config.set("Language", "zirk_de.qm");
    ASSERT_TRUE(QFile::remove(path()));
    config.set("RecentFile3", "");
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(config.entries().contains("RecentFile3"));
    config.set("Language", "");
    EXPECT_TRUE(QFile::exists(path()));
}

// setDefault only fills a key that has no value yet, so the value already set for LanguageDir
// stays.
TEST_F(ConfigTest, SetDefaultKeepsAnExistingValue)
{
    ZirkConfig config(path());
    config.set("LanguageDir", "/opt/zirk");
    config.setDefault("LanguageDir", ".");
    config.setDefault("QuickPlayDirectory", ".");
    EXPECT_EQ(config.get("LanguageDir"), "/opt/zirk");
    EXPECT_EQ(config.get("QuickPlayDirectory"), ".");
}

TEST_F(ConfigTest, UnwritableFileKeepsChangesInMemory)
{
    // The parent folders do not exist, so the write cannot succeed. The value is still kept in
    // memory and can be read back.
    ZirkConfig config(dir.filePath("no/such/folder/.zirk"));
    config.set("k", "v");
    EXPECT_EQ(config.get("k"), "v");
}

struct RecentTest : ConfigTest
{
    // The store is built on the fixture's path before any file exists there, so each RecentTest
    // starts with no entries.
    ZirkConfig config{path()};
    void fill(const QStringList& names)
    {
        // The size is set to the number of names, so every slot that fill writes lies inside the
        // list. An empty name is stored through set and so removes that slot.
        config.set("RecentListSize", QString::number(names.size()));
        for (int i = 0; i < names.size(); ++i)
            config.set("RecentFile" + QString::number(i + 1), names[i]);
    }
    QStringList list(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << config.recentFile(i);
        return out;
    }
};

TEST_F(RecentTest, CompactionDropsEmptiesAndDuplicates)
{
    // Traced: A, "", B, A, C loses the empty slot and the second A, leaving A, B, C in their first
    // order. Slots 4 and 5 are removed as entries, not kept as empty values.
    fill({"A", "", "B", "A", "C"});
    config.compactRecentFiles();
    EXPECT_EQ(list(5), QStringList({"A", "B", "C", "", ""}));
    EXPECT_FALSE(config.entries().contains("RecentFile4"));
    EXPECT_FALSE(config.entries().contains("RecentFile5"));
}

TEST_F(RecentTest, CompactionLeavesSlotsAboveTheSizeAlone)
{
    // The size is 2, so slot 3 lies outside the list. The repeated A in slot 2 is dropped, but Z
    // in slot 3 is left untouched.
    fill({"A", "A"});
    config.set("RecentFile3", "Z");
    config.compactRecentFiles();
    EXPECT_EQ(list(3), QStringList({"A", "", "Z"}));
}

TEST_F(RecentTest, PushShiftsDownAndDropsTheLast)
{
    // The list is full at 4: E takes slot 1, every other name moves down one place, and D falls
    // off the end.
    fill({"A", "B", "C", "D"});
    config.pushRecentFile("E");
    EXPECT_EQ(list(4), QStringList({"E", "A", "B", "C"}));
}

TEST_F(RecentTest, OpeningTheThirdMovesItToTheTop)
{
    fill({"A", "B", "C", "D"});
    // Slot 3 (C) moves to the top. A and B move down one place, and D, below the old slot, stays
    // where it was.
    config.recentFileOpened(3);
    EXPECT_EQ(list(4), QStringList({"C", "A", "B", "D"}));
}

TEST_F(RecentTest, AFailedOpenRemovesTheEntry)
{
    fill({"A", "B", "C", "D"});
    // Slot 2 is removed, the names below it move up one place, and the last slot becomes empty.
    config.recentFileFailed(2);
    EXPECT_EQ(list(4), QStringList({"A", "C", "D", ""}));
}

TEST_F(RecentTest, TheListSizeIsReadWithinBounds)
{
    // Traced: empty text or a non-number gives the default 4 and is invalid; " 6 " is trimmed;
    // "-3" is clamped to 0 and "2000000000" to 50, both valid; "99999999999" does not fit in an
    // int, so it fails to parse and gives 4, invalid.
    const struct
    {
        const char* stored;
        int size;
        bool valid;
    } cases[] = {
        {"", 4, false},  {"many", 4, false}, {" 6 ", 6, true},         {"0", 0, true},
        {"-3", 0, true}, {"50", 50, true},   {"2000000000", 50, true}, {"99999999999", 4, false},
    };
    for (const auto& c : cases) {
        config.set("RecentListSize", c.stored);
        EXPECT_EQ(config.recentListSize(), c.size) << c.stored;
        EXPECT_EQ(config.recentListSizeValid(), c.valid) << c.stored;
    }
}

TEST_F(RecentTest, AHugeListSizeCompactsOnlyTheBoundedSlots)
{
    // The stored size clamps to 50, so compaction walks a bounded number of slots. A, "", B
    // becomes A, B, "".
    fill({"A", "", "B"});
    config.set("RecentListSize", "2000000000");
    config.compactRecentFiles();
    EXPECT_EQ(list(3), QStringList({"A", "B", ""}));
}

TEST_F(RecentTest, ASizeOfZeroKeepsNoList)
{
    // With a size of 0 there are no slots, so pushing a name stores nothing.
    config.set("RecentListSize", "0");
    config.pushRecentFile("A");
    EXPECT_TRUE(config.recentFile(1).isEmpty());
}

} // namespace
