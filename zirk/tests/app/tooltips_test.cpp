#include "app/zirkmenumaintainer.h"
#include "tests/app/appfixture.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

namespace {

// The menus that build from the selection: each of their entries says in its
// tool tip what to select.
const char* const kBuildingMenus[] = {"&New", "Meas&ure", "&Transform"};

QString withoutMnemonics(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// Checks every entry of the building menus of a window in the language that
// is installed; translated tells whether the tool tips must differ from their
// English source texts.
void checkToolTips(ZirkWindow* w, bool translated)
{
    for (const char* title : kBuildingMenus) {
        ZirkMenuMaintainer* m = w->menuMaintainer()->submenu(title);
        ASSERT_NE(m, nullptr) << title;
        EXPECT_TRUE(m->menu()->toolTipsVisible()) << title;
        for (ZirkMenuItem* item : m->entries()) {
            QAction* a = item->action();
            ASSERT_NE(a, nullptr);
            const QString tip = a->toolTip();
            const QString shown = withoutMnemonics(a->text());
            EXPECT_FALSE(tip.isEmpty()) << item->slot();
            // Without a tool tip of its own an action shows its text.
            EXPECT_NE(tip, shown) << item->slot();
            ASSERT_NE(item->toolTipSource(), nullptr) << item->slot();
            if (translated) {
                EXPECT_NE(tip, QString::fromUtf8(item->toolTipSource())) << item->slot();
            }
            // The tool button, where the entry has one, shows the same.
            for (QToolBar* bar : w->findChildren<QToolBar*>()) {
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                    EXPECT_EQ(button->toolTip(), tip) << item->slot();
                }
            }
        }
    }
}

} // namespace

struct ToolTipLanguage
{
    const char* name;
    const char* file; // the compiled translation, or null for English
};

class ToolTipTest : public AppTest, public ::testing::WithParamInterface<ToolTipLanguage>
{
};

TEST_P(ToolTipTest, EveryBuildingEntrySaysWhatToSelect)
{
    QTranslator translator;
    if (GetParam().file) {
        ASSERT_TRUE(
            translator.load(QString::fromLatin1(GetParam().file), QStringLiteral(ZIRK_TRANSLATIONS_DIR)));
        QCoreApplication::installTranslator(&translator);
    }
    auto* w = new ZirkWindow;
    w->show();
    checkToolTips(w, GetParam().file);
    // Entries whose text follows the selection keep their tool tips: a
    // segment and a point turn Line into Parallel Line and the circle entry
    // into Circle By Center And Radius.
    ZirkDocument* doc = w->document();
    G_ref* a = freePoint(*doc, 10, 10);
    G_ref* b = freePoint(*doc, 90, 10);
    doc->selection().selectOnly(
        {make(*doc, G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b}), freePoint(*doc, 40, 60)});
    w->updateMenus();
    checkToolTips(w, GetParam().file);
    deleteAllWindows();
    QCoreApplication::removeTranslator(&translator);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolTipTest,
                         ::testing::Values(ToolTipLanguage{"English", nullptr},
                                           ToolTipLanguage{"German", "zirk_de.qm"}),
                         [](const auto& info) { return std::string(info.param.name); });
