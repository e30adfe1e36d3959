#pragma once

#include "geometry/point.h"

#include <QString>

class QDataStream;
class G_ref;

// The label data a node carries: its text, where it sits relative to the
// object, and (for curves) which point of the curve it is anchored to.
// Layout and drawing of the text belong to the formula and drawing code.
class G_label
{
public:
    explicit G_label(G_ref* owner) : owner(owner) {}

    // The text in formula notation, as stored and saved.
    const QString& text() const { return mText; }
    void setFormulaText(const QString& text) { mText = text; }

    // Anchor: a curve's point at param, a point itself; otherwise, or when
    // the owner does not exist, the invalid point.
    G_point anchor() const;

    // Text, offset x and y as 32-bit floats, and for a curve owner param.
    void save(QDataStream& stream) const;
    void load(QDataStream& stream);

    G_point offset{20, 20};
    double param = 0.5;
    G_ref* owner;

private:
    QString mText;
};
