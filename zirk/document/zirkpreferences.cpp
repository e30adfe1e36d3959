/*
 * Holds the one program-wide preferences value and turns it to and from stored key and value
 * texts. fromEntries starts from the defaults and overrides a field only when its text is usable,
 * so missing or bad keys are harmless. entries writes each field back in the form fromEntries
 * reads. The live value is a function-local static made on first use; zirkPreferences reads it and
 * zirkSetPreferences replaces it whole.
 */
#include "document/zirkpreferences.h"

namespace {

const QString foregroundKey = QStringLiteral("ForegroundColor");
const QString backgroundKey = QStringLiteral("BackgroundColor");
const QString selectKey = QStringLiteral("SelectType");
const QString blinking = QStringLiteral("BlinkingSelect");
const QString border = QStringLiteral("BorderSelect");

// A hand-edited "bluish" must not turn into black: what names no colour
// keeps the default.
QColor colourOr(const QString& text, const QColor& fallback)
{
    const QColor c(text);
    return c.isValid() ? c : fallback;
}

ZirkPreferences& current()
{
    static ZirkPreferences preferences;
    return preferences;
}

} // namespace

ZirkPreferences ZirkPreferences::fromEntries(const QHash<QString, QString>& entries)
{
    ZirkPreferences p;
    p.foreground = colourOr(entries.value(foregroundKey), p.foreground);
    p.paint.background = colourOr(entries.value(backgroundKey), p.paint.background);
    // Compared without letter case: "blinkingselect" picks blinking; a missing key or any other
    // text keeps the default.
    if (entries.value(selectKey).compare(blinking, Qt::CaseInsensitive) == 0)
        p.paint.selectDisplay = G_paintSettings::BlinkingSelect;
    return p;
}

QList<QPair<QString, QString>> ZirkPreferences::entries() const
{
    return {
        {foregroundKey, foreground.name()},
        {backgroundKey, paint.background.name()},
        {selectKey, paint.selectDisplay == G_paintSettings::BlinkingSelect ? blinking : border},
    };
}

const ZirkPreferences& zirkPreferences()
{
    return current();
}

void zirkSetPreferences(const ZirkPreferences& preferences)
{
    current() = preferences;
}
