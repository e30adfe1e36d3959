#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPen>

class QDataStream;

// How an object is drawn. Styles are pooled and shared: objects with equal
// attributes hold the same style, which counts its holders and leaves the
// pool with the last of them. The pool lives with the primitives because
// they draw themselves with a style; the object graph hands styles out.
class G_drawstyle
{
public:
    int pointStyle; // 1 small, 2 medium, 3 large
    QFont font;
    QPen pen;
    QBrush brush;
    int refcount;

    // The first pooled style equal in every given attribute, or a new one with
    // defaults for the absent attributes. A pointStyle of 0 means absent. The
    // returned style carries one more reference, which the caller owns.
    static G_drawstyle* match(int pointStyle, const QFont* font, const QPen* pen, const QBrush* brush);
    // match of the default attributes; the caller owns one reference.
    static G_drawstyle* defaultStyle();

    static QFont defaultFont();
    static QPen defaultPen();
    static QBrush defaultBrush();

    // Every live style, oldest first.
    static const QList<G_drawstyle*>& pool();

    void retain() { ++refcount; }
    // Drops one reference; the last one destroys the style.
    void release();

    // Writes the table of the styles held by `holders` (anything with a
    // `drawstyle` member, such as the nodes of a G_refs), numbered in order of
    // first use, and returns that numbering.
    template<class Holders>
    static QHash<const G_drawstyle*, int> saveTable(QDataStream& stream, const Holders& holders)
    {
        QList<const G_drawstyle*> used;
        for (const auto* h : holders)
            used.append(h->drawstyle);
        return writeTable(stream, used);
    }
    // The same for styles listed directly (nulls and repeats are skipped).
    // At most 32766 rows are written; more is reported with the warning
    // "numStyles < 32767" and the styles beyond are mapped to row 0, so the
    // table always reads back as it was written.
    static QHash<const G_drawstyle*, int> writeTable(QDataStream& stream,
                                                     const QList<const G_drawstyle*>& used);
    // Reads a table written by saveTable; each row is merged into the pool
    // with match, and the caller owns one reference of every returned style.
    // Only what zirk writes is accepted: a row with a gradient or texture
    // brush, a custom dash pattern, an overlong family name, or a count or
    // length beyond the data is damage, refused before anything is allocated
    // for it. A damaged table yields no rows (those merged before the damage
    // are released) and leaves the stream's status ReadCorruptData or
    // ReadPastEnd.
    static QList<G_drawstyle*> loadTable(QDataStream& stream);

private:
    G_drawstyle() = default;
    ~G_drawstyle() = default;
    G_drawstyle(const G_drawstyle&) = delete;
    G_drawstyle& operator=(const G_drawstyle&) = delete;
};

// Red, black or white, whichever is farthest from both the background and the
// object's colour.
QColor G_contrastColor(const QColor& objectColour, const QColor& background);

// The colour of the cycling highlight now: its hue follows the clock's
// milliseconds, so every repaint shows another colour.
QColor G_cyclingColor();
