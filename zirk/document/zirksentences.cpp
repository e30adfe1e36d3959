// The sentences of the construction list: "3. Final Point C is the midpoint
// of Segment s." Every text goes through the translator in the context
// "ZirkConstructionList".
#include "document/zirksentences.h"

#include "document/zirkconstruction.h"
#include "document/zirkroles.h"
#include "formula/formulachars.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ZirkConstructionList", text);
}

// "a and b", for the last item of a list.
QString andJoin(const QString& a, const QString& b)
{
    // zirkFillPlaceholder fills the lowest-numbered placeholder left, so a goes into %1 and b into
    // %2 wherever a translation puts them.
    return zirkFillPlaceholder(zirkFillPlaceholder(tr("%1 and %2"), a), b);
}

// Collects the label formulas a sentence refers to.
class Builder
{
public:
    // "%1 %2" with the type name and a reference to the object's label. Past
    // the last reference character the label text is written inline, which
    // reads the same.
    QString typeAndLabel(G_ref* r)
    {
        // The k-th referenced object gets the character zirkSentenceRefBase + k and index k in
        // refs, so a character maps back to its object; characters are handed out in call order.
        const int k = refs.count();
        QString label;
        if (k < zirkSentenceMaxRefs) {
            refs.appendPlain(r);
            label = QString(QChar(ushort(zirkSentenceRefBase + k)));
        } else {
            label = r->label.text();
        }
        return zirkFillPlaceholder(zirkFillPlaceholder(QStringLiteral("%1 %2"), G_ref::typeName(r->type)),
                                   label);
    }
    // The type-and-label texts of the objects as a reader lists them:
    // separated by ", ", the last one joined with "and".
    QString list(const G_refs& objects)
    {
        // Traced: one object gives "A", two give "A and B", three give "A, B" and then "A, B and
        // C"; none gives an empty string.
        QString s;
        for (int i = 0; i < objects.count(); ++i) {
            if (i == 0)
                s = typeAndLabel(objects.at(i));
            else if (i + 1 < objects.count())
                s += zirkFillPlaceholder(QStringLiteral(", %1"), typeAndLabel(objects.at(i)));
            else
                s = andJoin(s, typeAndLabel(objects.at(i)));
        }
        return s;
    }
    G_refs refs;
};

// Each argument takes the lowest-numbered placeholder left, so the arguments fill %1, %2 and
// onwards in order, whatever order the template writes them in.
QString fill(QString text, std::initializer_list<QString> args)
{
    for (const QString& a : args)
        text = zirkFillPlaceholder(text, a);
    return text;
}

// Null past the end; tl then gives an empty name, so a short parent list yields a sentence with a
// gap instead of failing.
G_ref* parent(const G_ref* r, int i)
{
    return i < r->parents.count() ? r->parents.at(i) : nullptr;
}

// The translated template of the description table and the parents it
// names, in the order they fill it; the roles text R fills %1 first.
QString describe(G_ref* r, const QString& roleText, Builder& b)
{
    // Every call registers the parent anew and takes a fresh reference character, so references
    // follow the order in which tl is evaluated, not the order the text shows: in the five-parent
    // rotation it runs 0, 1, 3, 2, 4.
    auto tl = [&](int i) -> QString {
        G_ref* p = parent(r, i);
        return p ? b.typeAndLabel(p) : QString();
    };
    const int kind = r->kind;
    const int n = r->parents.count();
    // For a geometric type, kinds up to G_REFLECTED are transformation images and are described
    // before the type switch, with parent 0 as the source in each template.
    if ((r->type & G_GEOMETRIC) && kind <= G_REFLECTED) {
        switch (kind) {
        case G_TRANSLATED: {
            const QString t = tr("%1 is the translation of %2 by the vector from %3 to %4");
            const QString a = tl(0), c = tl(1), d = tl(2);
            return fill(t, {roleText, a, c, d});
        }
        case G_ROTATED: {
            if (n == 5) {
                // The angle of three points: its vertex is the middle one.
                const QString t = tr("%1 is the rotation of %2 about %3 by the angle at %4 from %5 to %6");
                const QString a = tl(0), c = tl(1), v = tl(3), from = tl(2), to = tl(4);
                return fill(t, {roleText, a, c, v, from, to});
            }
            const QString t = tr("%1 is the rotation of %2 about %3 by %4");
            const QString a = tl(0), c = tl(1), angle = tl(2);
            return fill(t, {roleText, a, c, angle});
        }
        case G_SCALED:
            // Four parents scale by the ratio of parents 2 and 3; otherwise parent 2 alone is the
            // factor.
            if (n == 4) {
                const QString t = tr("%1 is the image of %2 scaled about %3 by the ratio of %4 to %5");
                const QString a = tl(0), c = tl(1), d = tl(2), e = tl(3);
                return fill(t, {roleText, a, c, d, e});
            } else {
                const QString t = tr("%1 is the image of %2 scaled about %3 by %4");
                const QString a = tl(0), c = tl(1), d = tl(2);
                return fill(t, {roleText, a, c, d});
            }
        // Any other transformation kind reads as a reflection in parent 1.
        default: {
            const QString t = tr("%1 is the reflection of %2 in %3");
            const QString a = tl(0), c = tl(1);
            return fill(t, {roleText, a, c});
        }
        }
    }
    auto one = [&](const char* text) {
        const QString a = tl(0);
        return fill(tr(text), {roleText, a});
    };
    // Takes the parent indices for %2 and %3, so a template can name parents out of order: the
    // parallel line puts parent 1 in %2 and parent 0 in %3.
    auto two = [&](const char* text, int first, int second) {
        const QString a = tl(first), c = tl(second);
        return fill(tr(text), {roleText, a, c});
    };
    // Parents 0, 1 and 2 fill %2, %3 and %4; the ray and angle templates write %3 first, which
    // makes parent 1 the vertex.
    auto three = [&](const char* text) {
        const QString a = tl(0), c = tl(1), d = tl(2);
        return fill(tr(text), {roleText, a, c, d});
    };
    switch (r->type) {
    case G_POINT:
        switch (kind) {
        case G_POINT_FREE:
            return fill(tr("%1 is free"), {roleText});
        case G_POINT_ON_CURVE:
            return one("%1 lies on %2");
        case G_POINT_INTERSECTION1:
            return two("%1 is the intersection of %2 and %3", 0, 1);
        case G_POINT_INTERSECTION2:
            return two("%1 is the second intersection of %2 and %3", 0, 1);
        case G_POINT_MIDPOINT:
            return one("%1 is the midpoint of %2");
        case G_POINT_START:
            return one("%1 is the start point of %2");
        case G_POINT_END:
            return one("%1 is the end point of %2");
        case G_POINT_CENTRE:
            return one("%1 is the center of %2");
        // Unknown point kinds, like unknown measures and types, give the role text alone.
        default:
            return roleText;
        }
    case G_SEGMENT:
        return two("%1 has endpoints %2 and %3", 0, 1);
    case G_RAY:
        if (kind == G_RAY_TWO_POINTS)
            return two("%1 starts at %2 and passes through %3", 0, 1);
        // The middle point is the vertex.
        return three("%1 bisects the angle at %3 between %2 and %4");
    case G_LINE:
        if (kind == G_LINE_TWO_POINTS)
            return two("%1 passes through %2 and %3", 0, 1);
        if (kind == G_LINE_PARALLEL)
            return two("%1 is parallel to %2 through %3", 1, 0);
        return two("%1 is perpendicular to %2 through %3", 1, 0);
    case G_CIRCLE:
        if (kind == G_CIRCLE_TWO_POINTS)
            return two("%1 is centered at %2 and passes through %3", 0, 1);
        return two("%1 is centered at %2 with the length of %3 as its radius", 0, 1);
    case G_ARC:
        return three("%1 passes through %2, %3 and %4");
    case G_POLYGON: {
        const QString all = b.list(r->parents);
        return fill(tr("%1 has the vertices %2"), {roleText, all});
    }
    case G_CIRCLEINTERIOR:
        return one("%1 is the inside of %2");
    case G_ARCSECTOR:
        return one("%1 is the sector of %2");
    case G_ARCSEGMENT:
        return one("%1 is the region between %2 and its chord");
    case G_LOCUS:
        return two("%1 is the path of %2 as %3 moves", 1, 0);
    case G_MEASURE:
        switch (kind) {
        case G_MEASURE_DISTANCE:
            return two("%1 is the distance from %2 to %3", 0, 1);
        case G_MEASURE_LENGTH:
            return one("%1 is the length of %2");
        case G_MEASURE_RADIUS:
            return one("%1 is the radius of %2");
        case G_MEASURE_ANGLE:
            if (parent(r, 0) && parent(r, 0)->type == G_ARC)
                return one("%1 is the angle of %2");
            // The middle point is the vertex; the angle turns from the
            // first point to the last.
            return three("%1 is the angle at %3 from %2 to %4");
        case G_MEASURE_RATIO:
            return two("%1 is the ratio of %2 to %3", 0, 1);
        case G_MEASURE_SLOPE:
            return one("%1 is the slope of %2");
        case G_MEASURE_AREA:
            return one("%1 is the area of %2");
        default:
            return roleText;
        }
    case G_CALCULATE:
        // Without parents a calculation shows only its role text.
        if (r->parents.isEmpty())
            return fill(QStringLiteral("%1"), {roleText});
        {
            const QString all = b.list(r->parents);
            return fill(tr("%1 is calculated from %2"), {roleText, all});
        }
    default:
        return roleText;
    }
}

} // namespace

// Finds the smallest placeholder number, taking the first occurrence on a tie, and replaces that
// one occurrence; without a placeholder the text comes back unchanged. Digits stop adding once the
// number reaches 100000. In "%2 by %10" the %2 wins, and its two characters (1 plus the digits of
// 2) are replaced.
QString zirkFillPlaceholder(const QString& text, const QString& arg)
{
    int best = -1, bestNumber = 0;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%') || !text.at(i + 1).isDigit())
            continue;
        int j = i + 1, number = 0;
        while (j < text.size() && text.at(j).isDigit() && number < 100000)
            number = number * 10 + text.at(j++).digitValue();
        if (best < 0 || number < bestNumber) {
            best = i;
            bestNumber = number;
        }
    }
    if (best < 0)
        return text;
    const int length = 1 + int(QString::number(bestNumber).size());
    QString result = text;
    result.replace(best, length, arg);
    return result;
}

ZirkSentence zirkConstructionSentence(ZirkConstruction* construction, int index)
{
    ZirkSentence sentence;
    // A null construction or an index outside allRefs gives an empty sentence.
    if (!construction || index < 0 || index >= construction->allRefs.count())
        return sentence;
    G_ref* r = construction->allRefs.at(index);
    Builder b;
    // Entries are numbered from 1 by their position in allRefs.
    QString entry = QString::asprintf("%d. ", index + 1);

    // A loop lists only its parents, so it takes no reference character itself.
    if (r->type == G_LOOP) {
        entry += zirkFillPlaceholder(tr("Loop on %1"), b.list(r->parents)) + QLatin1Char('.');
        sentence.text = entry;
        sentence.refs = b.refs;
        return sentence;
    }

    QString role;
    // Templates of the role prefix: the given one has four placeholders (type and label, position
    // in givens, alternative types, status), the others two (type and label, status), filled in
    // that order below.
    if (isGiven(r))
        role = tr("Given") + QStringLiteral("{}({%2} %1%3%4");
    else if (isFinal(r))
        role = tr("Final") + QStringLiteral(" %1%2");
    else if (isInitial(r))
        role = tr("Initial") + QStringLiteral(" %1%2");
    else
        role = QStringLiteral("%1%2");

    // The node is referenced before describe runs, so its character comes first and refs[0] is the
    // node itself.
    role = zirkFillPlaceholder(role, b.typeAndLabel(r));
    if (isGiven(r)) {
        role = zirkFillPlaceholder(role, QString::number(construction->givens.indexOf(r) + 1));
        // Accepted types other than the node's own, named bit by bit from 1 up to G_LOOP and
        // joined with ", ".
        const int others = r->acceptedTypes() & ~r->type;
        QString alternatives;
        if (others) {
            QStringList names;
            for (int bit = 1; bit <= G_LOOP; bit <<= 1) {
                if (others & bit)
                    names.append(G_ref::typeName(bit));
            }
            alternatives = QStringLiteral(" {}({") + tr("or") + QLatin1Char(' ')
                + names.join(QStringLiteral(", ")) + QLatin1Char('}');
        }
        role = zirkFillPlaceholder(role, alternatives);
    }

    // Status words flag nodes whose class disagrees with their role: after final but not final,
    // not per level and not initial, not needed and not given; missing and hidden nodes are
    // flagged as well.
    QStringList words;
    if (construction->isAfterFinal(r) && !isFinal(r))
        words.append(tr("final"));
    if (!construction->isPerLevel(r) && !isInitial(r))
        words.append(tr("initial"));
    if (!construction->isNeeded(r) && !isGiven(r))
        words.append(tr("not constructed"));
    if (!r->exists)
        words.append(tr("doesn't exist"));
    if (!r->visible)
        words.append(tr("hidden"));
    const QString status = words.isEmpty()
        ? QString()
        : QStringLiteral(" {}({") + words.join(QStringLiteral(", ")) + QLatin1Char('}');
    role = zirkFillPlaceholder(role, status);

    // A given gets only its role prefix, with no description of how it is built.
    if (isGiven(r))
        entry += role + QLatin1Char('.');
    else
        entry += describe(r, role, b) + QLatin1Char('.');
    sentence.text = entry;
    sentence.refs = b.refs;
    return sentence;
}
