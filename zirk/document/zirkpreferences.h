#pragma once

#include "geometry/paint.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// What the user chose for the look of the program, as one value: the colour
// new documents draw with, how views show a selection and what they draw on.
// The program reads it from its stored settings once and hands it down; the
// layers below never read the stored texts themselves.
struct ZirkPreferences
{
    QColor foreground = Qt::black;
    G_paintSettings paint;

    // From stored texts ("ForegroundColor", "BackgroundColor", "SelectType").
    // Every text that does not say something valid gives that field its
    // default: a text that names no colour the default colour, a selection
    // display other than "BlinkingSelect" (in any letter case) the outline.
    static ZirkPreferences fromEntries(const QHash<QString, QString>& entries);
    // The texts to store, one pair of key and value per field, in the form
    // fromEntries reads back.
    QList<QPair<QString, QString>> entries() const;

    bool operator==(const ZirkPreferences& other) const
    {
        return foreground == other.foreground && paint.selectDisplay == other.paint.selectDisplay
            && paint.background == other.paint.background;
    }
};

// The preferences the program runs with: the defaults until the program sets
// them (at start-up, and when the user changes them). A new document takes
// its style's colour from here; views take their paint settings from here
// when they are made and when told to reload them.
const ZirkPreferences& zirkPreferences();
void zirkSetPreferences(const ZirkPreferences& preferences);
