/*
 * Turns a loaded document into JSON Lines: dumpDocument walks allRefs in order and, for each
 * object, collects fields in a Fields builder whose values are already JSON text, made by
 * jsonString, number, pair and boolean. Geometry is added by addGeometry according to the shape's
 * type. Value objects get a value plus a plain-text description from plainDescription, which
 * recurses through their parents. dumpKindName supplies the readable kind. dumpCommand parses the
 * command line through zirkcli::parse, loads the file with zirkcli::load and reports a failed
 * write only after flushing standard output.
 */
#include "cli/dump.h"

#include "cli/command.h"

#include "document/zirkdocument.h"
#include "formula/kformula.h"
#include "geometry/geometry.h"
#include "graph/g_kinds.h"
#include "graph/g_object.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <cmath>
#include <memory>

namespace {

// Quotes s as a JSON string literal, escaping the quote, the backslash and every UTF-16 unit below
// 0x20; units from 0x20 up, surrogates included, are copied unchanged.
QString jsonString(const QString& s)
{
    QString out = QStringLiteral("\"");
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Shortest form that reads back to the same double; not-a-number and the
// infinities have no JSON form.
QString number(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("null");
    // Seventeen significant digits are enough for any finite double to parse back to the same
    // value; in 'g' form a large or small magnitude switches to exponent notation, so 1e20 prints
    // as 1e+20.
    return QString::number(v, 'g', 17);
}

// A point as a two-element JSON array [x,y]; a coordinate that is not finite shows as null inside
// it.
QString pair(const G_point& p)
{
    return QStringLiteral("[%1,%2]").arg(number(p.x), number(p.y));
}

QString boolean(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Key/value pairs in the order they are added.
class Fields
{
public:
    // json must already be valid JSON text, because only the key is escaped here. Keys are not
    // checked for repeats, so a key added twice appears twice.
    void add(const char* key, const QString& json)
    {
        parts << jsonString(QLatin1String(key)) + QLatin1Char(':') + json;
    }
    // With no fields added the result is {}.
    QString object() const { return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}'); }

private:
    QStringList parts;
};

void addCircle(Fields& f, const G_circle& c)
{
    f.add("centre", pair(c.centre));
    f.add("radius", number(c.radius));
}

// The start and end are read back from the curve at parameters 0 and 1, next to the stored centre,
// mid, cosHalf and reversed.
void addArc(Fields& f, const G_arc& a)
{
    f.add("centre", pair(a.centre));
    f.add("mid", pair(a.mid));
    f.add("cosHalf", number(a.cosHalf));
    f.add("reversed", boolean(a.reversed));
    f.add("start", pair(a.getPointOnCurve(0)));
    f.add("end", pair(a.getPointOnCurve(1)));
}

void addGeometry(Fields& f, const G_geometry& g)
{
    // Each static cast relies on getType naming the concrete class of g; a type with no case here
    // adds no fields.
    switch (g.getType()) {
    case G_POINT: {
        const auto& p = static_cast<const G_point&>(g);
        f.add("x", number(p.x));
        f.add("y", number(p.y));
        break;
    }
    case G_SEGMENT: {
        const auto& s = static_cast<const G_segment&>(g);
        f.add("p1", pair(s.p1));
        f.add("p2", pair(s.p2));
        break;
    }
    case G_RAY: {
        const auto& r = static_cast<const G_ray&>(g);
        f.add("start", pair(r.start));
        f.add("direction", pair(r.direction));
        break;
    }
    case G_LINE: {
        const auto& l = static_cast<const G_line&>(g);
        f.add("point", pair(l.point));
        f.add("direction", pair(l.direction));
        break;
    }
    case G_CIRCLE:
        addCircle(f, static_cast<const G_circle&>(g));
        break;
    case G_ARC:
        addArc(f, static_cast<const G_arc&>(g));
        break;
    case G_POLYGON: {
        const auto& p = static_cast<const G_polygon&>(g);
        QStringList vertices;
        for (const G_point& v : p.vertices)
            vertices << pair(v);
        f.add("vertices", QLatin1Char('[') + vertices.join(QLatin1Char(',')) + QLatin1Char(']'));
        // Filled shapes add their area after the outline's own fields.
        f.add("area", number(p.getArea()));
        break;
    }
    case G_CIRCLEINTERIOR: {
        const auto& c = static_cast<const G_circleInterior&>(g);
        addCircle(f, c.circle);
        f.add("area", number(c.getArea()));
        break;
    }
    case G_ARCSECTOR: {
        const auto& a = static_cast<const G_arcSector&>(g);
        addArc(f, a.arc);
        f.add("area", number(a.getArea()));
        break;
    }
    case G_ARCSEGMENT: {
        const auto& a = static_cast<const G_arcSegment&>(g);
        addArc(f, a.arc);
        f.add("area", number(a.getArea()));
        break;
    }
    // elements is always written; segments only when every element is a segment and there is at
    // least one. The loop stops at the first element of another type, and the partly built
    // segments list is then dropped.
    case G_LOCUS: {
        const auto& l = static_cast<const G_locus&>(g);
        f.add("elements", QString::number(l.size()));
        QStringList segments;
        bool allSegments = true;
        for (const auto& e : l.elements()) {
            if (e->getType() != G_SEGMENT) {
                allSegments = false;
                break;
            }
            const auto& s = static_cast<const G_segment&>(*e);
            segments << QLatin1Char('[') + pair(s.p1) + QLatin1Char(',') + pair(s.p2) + QLatin1Char(']');
        }
        // A traced point leaves a polyline; other loci are copies of shapes.
        if (allSegments && !l.isEmpty())
            f.add("segments", QLatin1Char('[') + segments.join(QLatin1Char(',')) + QLatin1Char(']'));
        break;
    }
    default:
        break;
    }
}

// The description of a value object in plain notation, with every
// reference spelled out: a measurement names the labels of what it measures,
// a calculation the descriptions of its inputs.
QString plainDescription(const G_ref* ref, int depth = 0)
{
    // An object that is neither a measurement nor a calculation leaves text empty, so its
    // description is empty.
    QString text;
    if (const auto* m = dynamic_cast<const G_measureObject*>(ref->object))
        text = QCoreApplication::translate("G_measureObject", m->descriptionTemplate());
    else if (const auto* c = dynamic_cast<const G_calculateObject*>(ref->object))
        text = KFormula::formulaToPlain(c->formula());
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        // Measurement templates name their parents {%1}, {%2}, {%3}.
        if (text.at(i) == QLatin1Char('{') && i + 3 < text.size() && text.at(i + 1) == QLatin1Char('%')
            && text.at(i + 3) == QLatin1Char('}') && text.at(i + 2).isDigit()) {
            // The placeholder digit counts from 1: {%1} reads parent 0 and {%3} reads parent 2. A
            // digit of 0, or one past the last parent, is still consumed but writes nothing.
            const int p = text.at(i + 2).digitValue() - 1;
            if (p >= 0 && p < ref->parents.count())
                out += KFormula::formulaToPlain(ref->parents.at(p)->label.text());
            // Skips the rest of the four-character placeholder; the loop's own ++i then steps past
            // the closing brace.
            i += 3;
            continue;
        }
        const int code = text.at(i).unicode();
        // Any character with a code from 19000 to 19999 is read as a reference to a parent by
        // position: code 19002 is parent 2, replaced by that parent's own description.
        if (code >= 19000 && code < 20000) {
            const int p = code - 19000;
            // Recursion stops at depth 32, and an index past the parents writes nothing; in both
            // cases the character itself is dropped.
            if (p < ref->parents.count() && depth < 32)
                out += plainDescription(ref->parents.at(p), depth + 1);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

// The type as dump names it: the graph has no name for the placeholder that
// marks where a construction recurses.
QString typeName(int type)
{
    return type == G_LOOP ? QStringLiteral("Recursion") : G_ref::typeName(type);
}

} // namespace

// Transformation kinds are tried first for every geometric type, so they take precedence over the
// type's own kind names. A kind matched nowhere falls through to the empty string.
QString dumpKindName(int type, int kind)
{
    if (type & G_GEOMETRIC) {
        switch (kind) {
        case G_TRANSLATED:
            return QStringLiteral("translated");
        case G_ROTATED:
            return QStringLiteral("rotated");
        case G_SCALED:
            return QStringLiteral("scaled");
        case G_REFLECTED:
            return QStringLiteral("reflected");
        default:
            break;
        }
    }
    switch (type) {
    case G_POINT:
        switch (kind) {
        case G_POINT_FREE:
            return QStringLiteral("free");
        case G_POINT_ON_CURVE:
            return QStringLiteral("on curve");
        case G_POINT_INTERSECTION1:
            return QStringLiteral("first intersection");
        case G_POINT_INTERSECTION2:
            return QStringLiteral("second intersection");
        case G_POINT_MIDPOINT:
            return QStringLiteral("midpoint");
        case G_POINT_START:
            return QStringLiteral("start point");
        case G_POINT_END:
            return QStringLiteral("end point");
        case G_POINT_CENTRE:
            return QStringLiteral("centre");
        default:
            break;
        }
        break;
    case G_SEGMENT:
    case G_RAY:
    case G_LINE:
        if (kind == 4)
            return QStringLiteral("two points");
        if (type == G_RAY && kind == G_RAY_BISECTOR)
            return QStringLiteral("angle bisector");
        if (type == G_LINE && kind == G_LINE_PARALLEL)
            return QStringLiteral("parallel");
        if (type == G_LINE && kind == G_LINE_PERPENDICULAR)
            return QStringLiteral("perpendicular");
        break;
    case G_CIRCLE:
        if (kind == G_CIRCLE_TWO_POINTS)
            return QStringLiteral("centre and point");
        if (kind == G_CIRCLE_RADIUS)
            return QStringLiteral("centre and radius");
        break;
    case G_ARC:
        if (kind == G_ARC_THREE_POINTS)
            return QStringLiteral("three points");
        break;
    case G_POLYGON:
        if (kind == G_POLYGON_VERTICES)
            return QStringLiteral("vertices");
        break;
    case G_CIRCLEINTERIOR:
    case G_ARCSECTOR:
    case G_ARCSEGMENT:
        if (kind == G_FILLED_FROM_CURVE)
            return QStringLiteral("from curve");
        break;
    case G_LOCUS:
        if (kind == G_LOCUS_TRACE)
            return QStringLiteral("trace");
        break;
    case G_MEASURE:
        switch (kind) {
        case G_MEASURE_DISTANCE:
            return QStringLiteral("distance");
        case G_MEASURE_LENGTH:
            return QStringLiteral("length");
        case G_MEASURE_RADIUS:
            return QStringLiteral("radius");
        case G_MEASURE_ANGLE:
            return QStringLiteral("angle");
        case G_MEASURE_RATIO:
            return QStringLiteral("ratio");
        case G_MEASURE_SLOPE:
            return QStringLiteral("slope");
        case G_MEASURE_AREA:
            return QStringLiteral("area");
        default:
            break;
        }
        break;
    case G_CALCULATE:
        if (kind == 0)
            return QStringLiteral("formula");
        break;
    default:
        break;
    }
    return QString();
}

void dumpDocument(ZirkDocument& doc, QTextStream& out)
{
    const G_refs& refs = doc.allRefs;
    // Maps each object to its position so that parents can be written as indices; a parent not
    // found in allRefs is written as -1.
    QHash<const G_ref*, int> index;
    for (int i = 0; i < refs.count(); ++i)
        index.insert(refs.at(i), i);
    for (int i = 0; i < refs.count(); ++i) {
        G_ref* ref = refs.at(i);
        Fields f;
        f.add("index", QString::number(i));
        f.add("type", jsonString(typeName(ref->type)));
        f.add("kind", QString::number(ref->kind));
        const QString kindName = dumpKindName(ref->type, ref->kind);
        // kindName is left out, not written empty, when the type and kind have no name.
        if (!kindName.isEmpty())
            f.add("kindName", jsonString(kindName));
        QStringList parents;
        for (const G_ref* p : ref->parents)
            parents << QString::number(index.value(p, -1));
        f.add("parents", QLatin1Char('[') + parents.join(QLatin1Char(',')) + QLatin1Char(']'));
        f.add("exists", boolean(ref->exists));
        f.add("visible", boolean(ref->visible));
        f.add("labelVisible", boolean(ref->labelVisible));
        // The label is stored as formula text and written in plain notation.
        f.add("label", jsonString(KFormula::formulaToPlain(ref->label.text())));
        f.add("given", boolean(ref->given));
        f.add("final", boolean(ref->final));
        // Geometry needs the object to exist, to have an object behind it and to be of a geometric
        // type; objects that don't exist get no geometry fields at all.
        if (ref->exists && ref->object && (ref->type & G_GEOMETRIC)) {
            if (const G_geometry* g = ref->object->geometry())
                addGeometry(f, *g);
        }
        // Value objects always get value and text, even when they don't exist. value is then null
        // and the text shows G_valueObject::undefined, as it also does when the object's own value
        // is undefined.
        if (ref->object && (ref->type & G_VALUE)) {
            const double v = ref->object->getValue();
            const bool undefined = !ref->exists || G_valueObject::isUndefined(v);
            f.add("value", undefined ? QStringLiteral("null") : number(v));
            f.add("text",
                  jsonString(plainDescription(ref) + QStringLiteral(" = ")
                             + G_valueObject::valueText(undefined ? G_valueObject::undefined : v)));
        }
        // One complete object per line, with no separator between lines but the newline.
        out << f.object() << '\n';
    }
}

int dumpCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints every object of a sketch (.zrk) or construction (.zrc) as one JSON object per line, in\n"
        "file order: index, type, kind and kindName, parents (indices), flags, label, the geometry\n"
        "of objects that exist, and the value and text of measurements and calculations."));
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The sketch or construction to read."));
    const int status = zirkcli::parse(parser, arguments, QStringLiteral("dump [options] FILE"), 1, 1);
    if (status >= 0)
        return status;

    // load prints its own one-line message on failure, so only the status is returned here.
    std::unique_ptr<ZirkDocument> doc(
        zirkcli::load(QStringLiteral("dump"), parser.positionalArguments().at(0)));
    if (!doc)
        return zirkcli::Failed;
    QTextStream out(stdout);
    dumpDocument(*doc, out);
    // Flushing before the status check makes a failed write to standard output end in status 1
    // instead of going unnoticed when out is destroyed.
    out.flush();
    if (out.status() != QTextStream::Ok)
        return zirkcli::failure(QStringLiteral("dump"), QStringLiteral("Could not write the output."));
    return zirkcli::Ok;
}
