#pragma once

#include "graph/g_object.h"
#include "graph/g_refs.h"
#include "graph/g_undorecord.h"

#include "formula/kformula.h"

#include <QLocale>
#include <QString>

// A number shown as text in the drawing: its description, " = " and its
// value. Measurements and calculations are value objects; transformations,
// calculations and loci read their values. Undefined is 1e38 (any magnitude
// of 1e37 or more counts as undefined).
class G_valueObject : public G_object
{
public:
    G_valueObject(G_ref* ref, bool evaluating);

    void draw(QPainter& painter, const G_paintSettings& settings) override;
    // p itself inside the text rectangle, else the text's centre.
    G_point getNearestPoint(const G_point& p) const override;
    void translate(const G_point& vector) override { position += vector; }
    QRect getExtents() const override { return textRect(); }
    QRect getBoundingRect() const override { return textRect(); }
    bool inRect(const QRect& r) const override { return textRect().intersects(r); }
    void shiftAndScale(const G_point& shift, double factor) override;
    // The text position as two 32-bit floats.
    void save(QDataStream& stream) const override;
    void load(QDataStream& stream) override;
    double getValue() const override { return value; }
    // Description if needed, value, then the shown text.
    void update() override;

    // The shown text in formula notation: reference 0 (the description),
    // " = " and the value.
    const QString& displayText() const { return mDisplayText; }
    // The display formula's size centred on position (rounded).
    QRect textRect() const;
    // The shown text for a value: 4 decimals in the number format of the
    // language the program speaks (3.1416, in German 3,1416), or "undefined".
    static QString valueText(double value);
    // The locale whose number format shown values use: the one the installed
    // translation names, the plain C format without one.
    static QLocale numberLocale();
    static bool isUndefined(double v) { return !(v > -G_INVALID_COORD && v < G_INVALID_COORD); }
    // Lays the texts out in the node's font; relayout redoes every box (the
    // font changed), otherwise only what changed is laid out.
    void measure(bool relayout);

    static constexpr double undefined = 1e38;

    double value = undefined;
    bool descriptionDirty = true;
    KFormula description;
    KFormula display;
    G_point position{0, 0};

private:
    QString mDisplayText;
};

// A measurement of other objects; `kind` says which (G_MEASURE_* kinds).
class G_measureObject : public G_valueObject
{
public:
    explicit G_measureObject(G_ref* ref);
    void calculate() override;
    // The translated template naming the parents.
    void getDescription() override;
    // The untranslated template for this node's kind and first parent.
    const char* descriptionTemplate() const;
};

// A formula over other value objects, which are its parents in reference
// order.
class G_calculateObject : public G_valueObject
{
public:
    explicit G_calculateObject(G_ref* ref);
    void calculate() override;
    void getDescription() override;
    // After the position, the formula text.
    void save(QDataStream& stream) const override;
    void load(QDataStream& stream) override;

    // Replaces parents and formula, with an undo record; nothing happens
    // when both are unchanged.
    void setFormula(const G_refs& parents, const QString& text);
    const QString& formula() const { return mFormula; }

private:
    QString mFormula;
};

// A calculation's formula and parents were replaced: undo sets the old ones
// back (recording the inverse) and updates what depends on the calculation.
class G_undoFormula : public G_undoRecord
{
public:
    G_undoFormula(G_ref* ref, const G_refs& parents, const QString& text)
        : G_undoRecord(ref), parents(parents), text(text)
    {
    }
    void undo() override;

    G_refs parents;
    QString text;
};
