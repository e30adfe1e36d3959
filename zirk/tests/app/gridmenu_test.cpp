// The View menu's axes, grid and snapping entries: per view, enabled, and
// the axes and grid remembered as the defaults of new views.
#include "app/zirkmenumaintainer.h"
#include "tests/app/appfixture.h"

#include <QAction>

namespace {

ZirkMenuItem* entry(ZirkWindow* w, const char* slot)
{
    for (ZirkMenuItem* item : w->menuMaintainer()->allItems()) {
        if (item->slot() && qstrcmp(item->slot(), slot) == 0)
            return item;
    }
    return nullptr;
}

// Axes, grid, snap: checked states as the menu shows them.
std::vector<bool> checks(ZirkWindow* w)
{
    w->updateMenus();
    std::vector<bool> out;
    for (const char* slot : {"viewShowAxes()", "viewShowGrid()", "viewSnapToGrid()"}) {
        ZirkMenuItem* item = entry(w, slot);
        EXPECT_TRUE(item && item->action()) << slot;
        if (!item || !item->action())
            return {};
        EXPECT_TRUE(item->action()->isCheckable()) << slot;
        EXPECT_TRUE(item->action()->isEnabled()) << slot;
        out.push_back(item->action()->isChecked());
    }
    return out;
}

void trigger(ZirkWindow* w, const char* slot)
{
    entry(w, slot)->action()->trigger();
}

} // namespace

// The choices stay in the configuration; later tests start without them.
struct ForgetGridChoice
{
    ~ForgetGridChoice()
    {
        configSet(QStringLiteral("ShowAxes"), QString());
        configSet(QStringLiteral("ShowGrid"), QString());
    }
};

TEST_F(AppTest, AxesGridAndSnapEntriesBelongToTheirViewAndNewViewsTakeTheLastChoice)
{
    const ForgetGridChoice forget;
    configSet(QStringLiteral("ShowAxes"), QStringLiteral("true"));
    configSet(QStringLiteral("ShowGrid"), QString());
    auto* first = new ZirkWindow;
    first->show();
    EXPECT_EQ(checks(first), std::vector<bool>({true, false, false}));
    EXPECT_TRUE(first->view()->gridShown().axes);

    trigger(first, "viewShowGrid()");
    trigger(first, "viewSnapToGrid()");
    EXPECT_EQ(checks(first), std::vector<bool>({true, true, true}));
    EXPECT_TRUE(first->view()->gridShown().grid);
    EXPECT_TRUE(first->view()->snapToGrid());
    EXPECT_EQ(configGet(QStringLiteral("ShowGrid")), QStringLiteral("true"));

    // A second view of the same sketch starts from the remembered choice;
    // snapping is not remembered.
    first->newView();
    ZirkWindow* second = ZirkWindow::windows().last();
    ASSERT_NE(second, first);
    ASSERT_EQ(second->document(), first->document());
    EXPECT_EQ(checks(second), std::vector<bool>({true, true, false}));

    // Turning the axes off there leaves the first view as it is.
    trigger(second, "viewShowAxes()");
    EXPECT_EQ(checks(second), std::vector<bool>({false, true, false}));
    EXPECT_EQ(checks(first), std::vector<bool>({true, true, true}));
    EXPECT_EQ(configGet(QStringLiteral("ShowAxes")), QStringLiteral("false"));

    auto* third = new ZirkWindow;
    third->show();
    EXPECT_EQ(checks(third), std::vector<bool>({false, true, false}));
}
