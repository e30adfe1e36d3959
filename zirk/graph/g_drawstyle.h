#pragma once

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPen>

class QDataStream;
class G_refs;

// How an object is drawn. Styles are pooled and shared: objects with equal
// attributes hold the same style, which counts its holders and leaves the
// pool with the last of them.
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
    static G_drawstyle* match(int pointStyle, const QFont* font, const QPen* pen,
                              const QBrush* brush);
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

    // Writes the table of the styles used by refs, numbered in order of first
    // use, and returns that numbering. At most 32766 rows are written; styles
    // beyond that are mapped to row 0 so the table always reads back as saved.
    static QHash<const G_drawstyle*, int> saveTable(QDataStream& stream, const G_refs& refs);
    // Reads a table written by saveTable; each row is merged into the pool
    // with match, and the caller owns one reference of every returned style.
    // A damaged stream yields the rows read before the damage.
    static QList<G_drawstyle*> loadTable(QDataStream& stream);

private:
    G_drawstyle() = default;
    ~G_drawstyle() = default;
    G_drawstyle(const G_drawstyle&) = delete;
    G_drawstyle& operator=(const G_drawstyle&) = delete;
};
