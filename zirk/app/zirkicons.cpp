/*
 * Builds icons from SVG files in a compiled-in resource and lists the names available there. Each
 * icon is rendered once per name into several square pixmaps and then served from a cache.
 */
#include "app/zirkicons.h"

#include <QDir>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// Q_INIT_RESOURCE has to run before any path under :/zirk/icons resolves, so both public functions
// call this first.
static void initZirkIconResource()
{
    // The resource lives in a static library: make sure it is registered.
    Q_INIT_RESOURCE(zirkicons);
}

namespace {

QString iconPath(const QString& name)
{
    return QStringLiteral(":/zirk/icons/") + name + QStringLiteral(".svg");
}

} // namespace

QIcon zirkIcon(const QString& name)
{
    // Every name asked for stays cached, including one whose SVG fails to load; it maps to a null
    // icon from then on.
    static QHash<QString, QIcon> cache;
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    initZirkIconResource();
    QIcon icon;
    QSvgRenderer renderer(iconPath(name));
    // A missing or unreadable SVG leaves the icon with no pixmaps.
    if (renderer.isValid()) {
        for (int size : {16, 22, 24, 32, 48, 64}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, size, size));
            painter.end();
            icon.addPixmap(pixmap);
        }
    }
    cache.insert(name, icon);
    return icon;
}

QStringList zirkIconNames()
{
    initZirkIconResource();
    QStringList names;
    // entryList gives bare file names; chopped(4) drops the ".svg" suffix.
    for (const QString& file : QDir(QStringLiteral(":/zirk/icons")).entryList({QStringLiteral("*.svg")}))
        names << file.chopped(4);
    return names;
}
