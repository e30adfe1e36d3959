#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The toolbar and menu pictures, drawn for this program as SVG and built into
// it as a resource. Each icon carries pixmaps rendered at 16, 22, 24, 32 and
// 48 pixels, so that it stays sharp at every toolbar size.
QIcon zirkIcon(const QString& name);

// Every icon name in the resource (file names without ".svg").
QStringList zirkIconNames();
