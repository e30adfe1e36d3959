// The user's preferences as one value: how stored texts become it, and what
// new documents take from the program's preferences.
#include "document/zirkdocument.h"
#include "document/zirkpreferences.h"
#include "geometry/drawstyle.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// A null text stands for a key that is not stored at all.
QHash<QString, QString> stored(const char* key, const char* text)
{
    // A null text leaves the hash empty, so fromEntries finds no key at all; an empty text instead
    // stores "" under the key, and the tables below check both cases.
    QHash<QString, QString> entries;
    if (text)
        entries.insert(QString::fromLatin1(key), QString::fromLatin1(text));
    return entries;
}

// One table row gives two expectations for the same stored text. When the text is not a colour,
// the foreground falls back to black and the background to white.
struct StoredColour
{
    const char* text;
    QColor foreground;
    QColor background;
};

class PreferenceColours : public testing::TestWithParam<StoredColour>
{
};

struct StoredSelectType
{
    const char* text;
    G_paintSettings::SelectDisplay display;
};

class PreferenceSelectType : public testing::TestWithParam<StoredSelectType>
{
};

} // namespace

TEST_P(PreferenceColours, NameAColourOrFallBack)
{
    const StoredColour& c = GetParam();
    // Each key is stored on its own, so only the preference under test differs from its default.
    // The stored text is streamed into the failure message to name the failing row.
    EXPECT_EQ(ZirkPreferences::fromEntries(stored("ForegroundColor", c.text)).foreground, c.foreground)
        << c.text;
    EXPECT_EQ(ZirkPreferences::fromEntries(stored("BackgroundColor", c.text)).paint.background, c.background)
        << c.text;
}

// Rows that take the colour use "#rrggbb" hex or a colour name. The rest (an unknown word,
// "#12345", "#12", an empty text, a missing key) must give the fallbacks.
INSTANTIATE_TEST_SUITE_P(Stored, PreferenceColours,
                         testing::Values(StoredColour{"#102030", QColor(0x10, 0x20, 0x30),
                                                      QColor(0x10, 0x20, 0x30)},
                                         StoredColour{"#000000", QColor(Qt::black), QColor(Qt::black)},
                                         StoredColour{"navy", QColor(Qt::darkBlue), QColor(Qt::darkBlue)},
                                         StoredColour{"red", QColor(Qt::red), QColor(Qt::red)},
                                         // Spoiled by hand, or not there: black on white.
                                         StoredColour{"bluish", QColor(Qt::black), QColor(Qt::white)},
                                         StoredColour{"#12345", QColor(Qt::black), QColor(Qt::white)},
                                         StoredColour{"#12", QColor(Qt::black), QColor(Qt::white)},
                                         StoredColour{"", QColor(Qt::black), QColor(Qt::white)},
                                         StoredColour{nullptr, QColor(Qt::black), QColor(Qt::white)}));

TEST_P(PreferenceSelectType, BlinksOnlyWhenAskedTo)
{
    const StoredSelectType& c = GetParam();
    EXPECT_EQ(ZirkPreferences::fromEntries(stored("SelectType", c.text)).paint.selectDisplay, c.display)
        << c.text;
}

// Matching ignores case ("blinkingselect" still blinks) but needs the whole name. "Blinking", an
// empty text and a missing key all give BorderSelect.
INSTANTIATE_TEST_SUITE_P(Stored, PreferenceSelectType,
                         testing::Values(StoredSelectType{"BlinkingSelect", G_paintSettings::BlinkingSelect},
                                         StoredSelectType{"blinkingselect", G_paintSettings::BlinkingSelect},
                                         StoredSelectType{"BorderSelect", G_paintSettings::BorderSelect},
                                         StoredSelectType{"Blinking", G_paintSettings::BorderSelect},
                                         StoredSelectType{"", G_paintSettings::BorderSelect},
                                         StoredSelectType{nullptr, G_paintSettings::BorderSelect}));

TEST(Preferences, StoredTextsReadBackAsTheSameValue)
{
    ZirkPreferences chosen;
    chosen.foreground = QColor(0x12, 0x34, 0x56);
    chosen.paint.background = QColor(0xfe, 0xdc, 0xba);
    chosen.paint.selectDisplay = G_paintSettings::BlinkingSelect;
    // Both a changed value and the default value go out through entries() and back in through
    // fromEntries. The pairs are copied into a hash because that is the form fromEntries reads.
    for (const ZirkPreferences& p : {chosen, ZirkPreferences()}) {
        QHash<QString, QString> stored;
        for (const auto& [key, value] : p.entries())
            stored.insert(key, value);
        // The comparison uses ZirkPreferences' own equality, so any field left out of entries() or
        // fromEntries shows up here as a mismatch.
        EXPECT_EQ(ZirkPreferences::fromEntries(stored), p);
    }
}

TEST(Preferences, NewDocumentsDrawInTheProgramsForeground)
{
    // before is built while the default preferences are in force; after is built while the dark
    // red foreground is set.
    ZirkDocument before;
    ZirkPreferences p;
    p.foreground = QColor(0x80, 0, 0x40);
    zirkSetPreferences(p);
    ZirkDocument after;
    // The defaults are restored before any expectation runs, so a failed check cannot leave the
    // program-wide preferences changed for later tests.
    zirkSetPreferences(ZirkPreferences());
    EXPECT_EQ(after.currentDrawstyle()->pen.color(), p.foreground);
    EXPECT_EQ(after.currentDrawstyle()->brush.color(), p.foreground);
    // A document that exists keeps its style.
    EXPECT_EQ(before.currentDrawstyle()->pen.color(), QColor(Qt::black));
    // A document built after the restore is black again. The foreground is therefore taken when a
    // document is built, not when it is drawn.
    EXPECT_EQ(ZirkDocument().currentDrawstyle()->pen.color(), QColor(Qt::black));
}
