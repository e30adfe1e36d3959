/*
 * Value objects show a number as text and keep it current. Update parses the description when it
 * is dirty, computes the value, then builds the shown text as reference 0, " = " and the value,
 * and lays it out in the node's font. Reference fetchers tie formulas together: a measurement's
 * description shows its parents' labels, a calculation's formula shows the parents' descriptions
 * and computes with their values, and the shown text puts the object's own description in place of
 * reference 0. Measurements compute by kind from the parents' geometry; calculations evaluate
 * their formula once every parent has a defined value. Formula changes go through setFormula,
 * which records an undo that restores the old formula the same way.
 */
#include "graph/g_valueobject.h"

#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "geometry/streamlimits.h"
#include "graph/g_document.h"
#include "graph/g_ref.h"
#include "graph/g_textimage.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

using formulachars::referenceChar;

// A measurement's description shows the parents' labels.
class LabelFetcher : public ReferenceFetcher
{
public:
    explicit LabelFetcher(G_ref* ref) : ref(ref) { }
    // Index i is the parent's position among the node's parents; an index outside them gives null,
    // which makes the text image's signature fail and the formula be drawn in place.
    KFormula* formulaAt(int i) override
    {
        return i >= 0 && i < ref->parents.count() ? &ref->parents.at(i)->label.parsed() : nullptr;
    }
    // A measurement's description is only shown, so every value reads as 0.
    double valueAt(int) override { return 0; }
    G_ref* ref;
};

// A calculation shows its parents' descriptions and computes with their values.
class ParentValueFetcher : public ReferenceFetcher
{
public:
    explicit ParentValueFetcher(G_ref* ref) : ref(ref) { }
    G_valueObject* parent(int i) const
    {
        if (i < 0 || i >= ref->parents.count())
            return nullptr;
        // A parent that is not a value object gives null, so formulaAt gives null and valueAt
        // gives undefined.
        return dynamic_cast<G_valueObject*>(ref->parents.at(i)->object);
    }
    KFormula* formulaAt(int i) override
    {
        G_valueObject* v = parent(i);
        return v ? &v->description : nullptr;
    }
    double valueAt(int i) override
    {
        G_valueObject* v = parent(i);
        return v ? v->getValue() : G_valueObject::undefined;
    }
    G_ref* ref;
};

// The shown text draws the object's own description in place of reference 0.
class OwnDescriptionFetcher : public ReferenceFetcher
{
public:
    explicit OwnDescriptionFetcher(G_valueObject* object) : object(object) { }
    // The shown text has only reference 0, as update builds it.
    KFormula* formulaAt(int i) override { return i == 0 ? &object->description : nullptr; }
    double valueAt(int) override { return 0; }
    G_valueObject* object;
};

double degrees(double radians)
{
    // For example, pi / 2 radians gives 90.
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

// ---------------------------------------------------------------- G_valueObject

G_valueObject::G_valueObject(G_ref* ref, bool evaluating) : G_object(ref), description(evaluating)
{
    // The display's fetcher is set once here; the description gets a new fetcher each time
    // getDescription parses it.
    display.setReferenceFetcher(new OwnDescriptionFetcher(this));
}

QLocale G_valueObject::numberLocale()
{
    // The translation says which locale it is for, so that numbers follow
    // the language chosen in the program rather than the system's.
    const QString name = QCoreApplication::translate(
        "G_valueObject", "C", "The locale whose number format values are shown in, such as de_DE");
    // Without a translation the source text "C" comes back, giving the C locale's dot decimals.
    QLocale locale = name == QLatin1String("C") ? QLocale::c() : QLocale(name);
    // Without group separators 12345.5 shows as 12345.5000, not 12,345.5000.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

QString G_valueObject::valueText(double v)
{
    if (isUndefined(v))
        return QCoreApplication::translate("G_valueObject", "undefined");
    // Always four decimals: pi gives 3.1416 and 2 gives 2.0000.
    return numberLocale().toString(v, 'f', 4);
}

QRect G_valueObject::textRect() const
{
    const QSize size = display.size();
    // For example, a 40 x 20 text at (100, 50) gives the rectangle from (80, 40), 40 wide and 20
    // high.
    return QRect(G_rnd(position.x - size.width() / 2.0), G_rnd(position.y - size.height() / 2.0),
                 size.width(), size.height());
}

G_point G_valueObject::getNearestPoint(const G_point& p) const
{
    return G_rectContains(textRect(), p) ? p : position;
}

void G_valueObject::shiftAndScale(const G_point& shift, double factor)
{
    // The shift is added before scaling: (10, 10) shifted by (5, 0) with factor 2 becomes (30,
    // 20).
    position += shift;
    position *= factor;
}

void G_valueObject::save(QDataStream& stream) const
{
    // Subclasses call this first and then write their own data, and load reads in the same order.
    stream << float(position.x) << float(position.y);
}

void G_valueObject::load(QDataStream& stream)
{
    float x = 0, y = 0;
    stream >> x >> y;
    position = G_point(x, y);
}

void G_valueObject::update()
{
    // The description must be parsed before the display, whose reference 0 is resolved to it; the
    // value must be computed before the text that shows it.
    if (descriptionDirty)
        getDescription();
    calculate();
    const QString text = QString(referenceChar(0)) + QStringLiteral(" = ") + valueText(value);
    // The display is parsed again only when its text changed; measure(false) then lays out only
    // what changed.
    if (text != mDisplayText) {
        mDisplayText = text;
        display.parse(text);
    }
    measure(false);
}

void G_valueObject::measure(bool relayout)
{
    // The 1 x 1 image only gives a painter with the node's font for layout; nothing is drawn on
    // it.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    if (ref->drawstyle)
        p.setFont(ref->drawstyle->font);
    if (relayout) {
        // Marks every box dirty, so the new font takes effect.
        description.setFont(nullptr);
        display.setFont(nullptr);
    }
    display.calculate(p);
}

void G_valueObject::draw(QPainter& painter, const G_paintSettings& settings)
{
    const QPointF w = QRectF(painter.window()).center();
    // Objects more than 5000 units from the window's centre (squared 2.5e7) are skipped.
    if ((position - G_point(w.x(), w.y())).squaredLength() > 2.5e7)
        return;
    const G_drawstyle& style = *ref->drawstyle;
    painter.setFont(style.font);
    // Width 0 gives a cosmetic pen; the text is drawn in the style's pen colour.
    painter.setPen(QPen(QBrush(style.pen.color()), 0, Qt::SolidLine));
    // Drawn through the text image cache at the rounded position, which also sets the display's
    // position.
    G_textImage::draw(painter, display, QPoint(G_rnd(position.x), G_rnd(position.y)));
    if (ref->selected) {
        painter.setBrush(Qt::NoBrush);
        // Selected objects get a frame 2 wide around the text rectangle, in a colour that
        // contrasts with the background.
        painter.setPen(
            QPen(QBrush(G_contrastColor(style.pen.color(), settings.background)), 2, Qt::SolidLine));
        painter.drawRect(textRect());
    }
}

// ---------------------------------------------------------------- G_measureObject

G_measureObject::G_measureObject(G_ref* ref) : G_valueObject(ref, false)
{
}

const char* G_measureObject::descriptionTemplate() const
{
    // Type 0 when there are no parents, so no special template applies.
    const int firstType = ref->parents.count() > 0 ? ref->parents.at(0)->type : 0;
    // The templates are marked for translation here and translated in getDescription under the
    // same context; each {%n} names parent n.
    switch (ref->kind) {
    case G_MEASURE_DISTANCE:
        return QT_TRANSLATE_NOOP("G_measureObject", "Distance {%1} {%2}");
    case G_MEASURE_LENGTH:
        if (firstType == G_CIRCLE)
            return QT_TRANSLATE_NOOP("G_measureObject", "Circumference {%1}");
        return QT_TRANSLATE_NOOP("G_measureObject", "Length {%1}");
    case G_MEASURE_RADIUS:
        return QT_TRANSLATE_NOOP("G_measureObject", "Radius {%1}");
    case G_MEASURE_ANGLE:
        if (firstType == G_ARC)
            return QT_TRANSLATE_NOOP("G_measureObject", "Arc Angle {%1}");
        return QT_TRANSLATE_NOOP("G_measureObject", "Angle {%1}{%2}{%3}");
    case G_MEASURE_RATIO:
        return QT_TRANSLATE_NOOP("G_measureObject", "Ratio {%1}/{%2}");
    case G_MEASURE_SLOPE:
        return QT_TRANSLATE_NOOP("G_measureObject", "Slope {%1}");
    case G_MEASURE_AREA:
        return QT_TRANSLATE_NOOP("G_measureObject", "Area {%1}");
    default:
        return "";
    }
}

void G_measureObject::getDescription()
{
    // The translated template's %1, %2, %3 become reference characters 0, 1, 2, which LabelFetcher
    // resolves to the labels of parents 0, 1 and 2.
    QString text = QCoreApplication::translate("G_measureObject", descriptionTemplate());
    text.replace(QLatin1String("%1"), QString(referenceChar(0)));
    text.replace(QLatin1String("%2"), QString(referenceChar(1)));
    text.replace(QLatin1String("%3"), QString(referenceChar(2)));
    // References are resolved while parsing: the fetcher comes first.
    description.setReferenceFetcher(new LabelFetcher(ref));
    description.parse(text);
    descriptionDirty = false;
}

void G_measureObject::calculate()
{
    // Reset first, so that every early return leaves the value undefined.
    value = undefined;
    const G_refs& ps = ref->parents;
    const int n = ps.count();
    for (G_ref* p : ps) {
        // A parent without an object leaves the value undefined.
        if (!p->object)
            return;
    }
    auto type = [&](int i) { return ps.at(i)->type; };
    auto object = [&](int i) { return ps.at(i)->object; };
    double v = undefined;
    switch (ref->kind) {
    case G_MEASURE_DISTANCE:
        // The second parent may be any object: its nearest point to the first gives the distance,
        // so (0, 0) with nearest point (3, 4) gives 5.
        if (n == 2 && type(0) == G_POINT) {
            const G_point p = object(0)->getPoint();
            const G_point nearest = object(1)->getNearestPoint(p);
            if (p.isValid() && nearest.isValid())
                v = (nearest - p).length();
        }
        break;
    case G_MEASURE_LENGTH:
        if (n == 1 && type(0) == G_SEGMENT) {
            v = object(0)->getSegment().length();
        } else if (n == 1 && type(0) == G_CIRCLE) {
            // Circumference 2 pi r: radius 1 gives 6.2832.
            v = 2 * std::numbers::pi * object(0)->getCircle().radius;
        } else if (n == 1 && type(0) == G_ARC) {
            const G_arc a = object(0)->getArc();
            // Arc length is radius times the full angle 2 * halfAngle: radius 2 with half angle pi
            // / 4 gives pi.
            v = 2 * a.radius() * a.halfAngle();
        }
        break;
    case G_MEASURE_RADIUS:
        if (n == 1 && type(0) == G_CIRCLE)
            v = object(0)->getCircle().radius;
        else if (n == 1 && type(0) == G_ARC)
            v = object(0)->getArc().radius();
        break;
    case G_MEASURE_ANGLE:
        if (n == 3 && type(0) == G_POINT && type(1) == G_POINT && type(2) == G_POINT) {
            // Vectors from the vertex, parent 1, to parents 0 and 2.
            const G_point a = object(0)->getPoint() - object(1)->getPoint();
            const G_point c = object(2)->getPoint() - object(1)->getPoint();
            const double pa = std::atan2(a.y, a.x);
            const double pc = std::atan2(c.y, c.x);
            // Adding 4 pi keeps the argument positive, since pc - pa lies between -2 pi and 2 pi;
            // fmod then gives 0 up to 2 pi. For example, a along +x (pa 0) and c along +y (pc pi /
            // 2) give 4 pi - pi / 2 = 3.5 pi, fmod 2 pi = 1.5 pi, so 270 degrees.
            v = degrees(std::fmod(4 * std::numbers::pi - (pc - pa), 2 * std::numbers::pi));
        } else if (n == 1 && type(0) == G_ARC) {
            // The arc's full angle in degrees.
            v = degrees(2 * object(0)->getArc().halfAngle());
        }
        break;
    case G_MEASURE_RATIO:
        if (n == 2 && type(0) == G_SEGMENT && type(1) == G_SEGMENT) {
            const double below = object(1)->getSegment().length();
            // A second segment of length 0 leaves the value undefined.
            if (below != 0)
                v = object(0)->getSegment().length() / below;
        }
        break;
    case G_MEASURE_SLOPE:
        // The mask accepts segments, rays and lines.
        if (n == 1 && (type(0) & G_STRAIGHT)) {
            if (const G_straight* s = object(0)->getStraightRef()) {
                const G_point d = s->getDirection();
                // y points down: a line rising to the right has a positive slope.
                if (d.x != 0)
                    v = -d.y / d.x;
            }
        }
        break;
    case G_MEASURE_AREA:
        if (n == 1 && (type(0) & G_FILLED)) {
            // Any filled type; a null filled reference leaves the value undefined.
            if (const G_filled* f = object(0)->getFilledRef())
                v = f->getArea();
        }
        break;
    default:
        break;
    }
    // NaN, infinities and values counted as undefined all store the undefined value.
    value = std::isfinite(v) && !isUndefined(v) ? v : undefined;
}

// ---------------------------------------------------------------- G_calculateObject

G_calculateObject::G_calculateObject(G_ref* ref) : G_valueObject(ref, true)
{
}

void G_calculateObject::getDescription()
{
    // The formula's references index the parents in order, so reference 0 is parent 0's
    // description and value.
    description.setReferenceFetcher(new ParentValueFetcher(ref));
    description.parse(mFormula);
    descriptionDirty = false;
}

void G_calculateObject::calculate()
{
    // The formula must be parsed before it can be evaluated; this covers calls that do not come
    // through update.
    if (descriptionDirty)
        getDescription();
    value = undefined;
    for (G_ref* p : ref->parents) {
        // A missing parent or one with an undefined value leaves the value undefined without
        // evaluating.
        if (!p->object || isUndefined(p->object->getValue()))
            return;
    }
    int error = FORMULA_OK;
    // No named variables: the references get their values through ParentValueFetcher.
    const double v = description.evaluate(QMap<QString, double>(), &error);
    // An evaluation error or a non-finite result leaves the value undefined.
    if (error == FORMULA_OK && std::isfinite(v) && !isUndefined(v))
        value = v;
}

void G_calculateObject::save(QDataStream& stream) const
{
    G_valueObject::save(stream);
    stream << mFormula;
}

void G_calculateObject::load(QDataStream& stream)
{
    G_valueObject::load(stream);
    // When the length check fails, the formula and the dirty flag are left as they were.
    if (!streamLengthFits(stream))
        return;
    stream >> mFormula;
    // The next update parses the loaded formula.
    descriptionDirty = true;
}

void G_calculateObject::setFormula(const G_refs& parents, const QString& text)
{
    // Unchanged parents and text record no undo step.
    if (parents == ref->parents && text == mFormula)
        return;
    // The record is made before anything changes, so it holds the old parents and formula; without
    // a document nothing is recorded.
    if (ref->doc)
        ref->doc->record(new G_undoFormula(ref, ref->parents, mFormula));
    ref->reconstrain(0, parents, true);
    mFormula = text;
    descriptionDirty = true;
    // Recomputes this node with its new parents and formula.
    ref->update();
}

void G_undoFormula::undo()
{
    // A deleted node or one without an object is left alone.
    if (ref->deleted || !ref->object)
        return;
    // setFormula records the inverse, which lands on the other stack.
    if (auto* c = dynamic_cast<G_calculateObject*>(ref->object))
        c->setFormula(parents, text);
    G_refs list;
    // Sorting from this node and updating the list refreshes the calculation's dependants after
    // the formula change.
    list.topologicalSort(G_refs{ref});
    list.updateAll();
}
