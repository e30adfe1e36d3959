#pragma once

#include "geometry/point.h"

#include "formula/kformula.h"

#include <QRect>
#include <QString>

class QDataStream;
class QPainter;
class G_drawstyle;
class G_ref;

// The label of a point or curve: a small formula kept next to its object.
// It sits at anchor + offset, where the anchor is the point itself or the
// curve's point at param.
class G_label
{
public:
    explicit G_label(G_ref* owner) : owner(owner) { }
    G_label(const G_label&) = delete;
    G_label& operator=(const G_label&) = delete;

    // The text in formula notation, as stored and saved.
    const QString& text() const { return mText; }
    // Text typed in plain notation: converted to formula notation, measured
    // in the owner's font and placed again at its current centre.
    void setText(const QString& plain);
    // Text already in formula notation: parsed and measured when next
    // needed, so that loading or playing many labels parses none of them;
    // placed again only when asked.
    void setFormulaText(const QString& text, bool place = false);
    // The formula of text(), parsed first if the text changed since.
    KFormula& parsed();

    // Anchor: a curve's point at param, a point itself; otherwise, or when
    // the owner does not exist, the invalid point.
    G_point anchor() const;
    // anchor + offset, or (0, 0) when the anchor is invalid.
    G_point centre() const;
    // The formula's size centred on centre().
    QRect boundingRect() const;

    // Parses the text if needed and lays it out again in the owner's font.
    void measure();
    // The formula's size, parsed and measured first if the text or font
    // changed.
    QSize size() const;
    // The style's font; red when the owner is selected, else the style's
    // pen colour.
    void draw(QPainter& painter, const G_drawstyle& style, bool selected);
    // Puts the label's centre at p, then pulls it back until its nearest
    // edge is at most 2 pixels from the owner (unless it covers the owner).
    void setPosition(const G_point& p);

    // Text, offset x and y as 32-bit floats, and for a curve owner param.
    void save(QDataStream& stream) const;
    // Reads what save wrote; the text is parsed again when next needed.
    void load(QDataStream& stream);

    // Read through parsed(), size() or draw(), which parse it first; a parse
    // builds a box tree of a few hundred bytes, which most labels never need.
    KFormula formula;
    G_point offset{20, 20};
    double param = 0.5;
    G_ref* owner;

private:
    QString mText;
    bool mParsed = true;
    bool mMeasured = true;
};
