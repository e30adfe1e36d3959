/*
 * Reads and writes the "ShowAxes" and "ShowGrid" preferences. New views take their axes and grid
 * from them, and the View menu toggles flip this window's view and store its new state.
 */
#include "app/zirkwindowgrid.h"

#include "app/zirkwindow.h"
#include "config/zirkconfig.h"
#include "view/zirkview.h"

namespace {

bool isTrue(const QString& key)
{
    // Only "true" counts as on, in any case and with surrounding spaces ignored; "yes", "1" or an
    // unset key read as off.
    return configGet(key).trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString text(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ZirkGridShown zirkGridPreferences()
{
    ZirkGridShown shown;
    shown.axes = isTrue(QStringLiteral("ShowAxes"));
    shown.grid = isTrue(QStringLiteral("ShowGrid"));
    return shown;
}

void ZirkWindow::viewShowAxes()
{
    if (!mView)
        return;
    ZirkGridShown shown = mView->gridShown();
    shown.axes = !shown.axes;
    mView->setGridShown(shown);
    configSet(QStringLiteral("ShowAxes"), text(shown.axes));
    updateMenus();
}

void ZirkWindow::viewShowGrid()
{
    if (!mView)
        return;
    ZirkGridShown shown = mView->gridShown();
    shown.grid = !shown.grid;
    mView->setGridShown(shown);
    configSet(QStringLiteral("ShowGrid"), text(shown.grid));
    updateMenus();
}
