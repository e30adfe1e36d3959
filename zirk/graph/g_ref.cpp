/*
 * Implements the node that wraps one construction object: its type and kind, parents and children,
 * style, label and flags. create and load set the fields and then call createObject. createObject
 * registers the node with the document and the undo record, links it into each parent's children
 * and builds the object. update recomputes the object once all parents exist. remove stores the
 * object's bytes in an undo record and unlinks the node, and restore rebuilds it from those bytes.
 * acceptedTypes narrows a curve's types by what its children need, and save/load pack the flags
 * into a 16-bit header.
 */
#include "graph/g_ref.h"

#include "geometry/drawstyle.h"
#include "geometry/streamlimits.h"
#include "graph/g_assert.h"
#include "graph/g_document.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_shapeobjects.h"
#include "graph/g_undorecord.h"
#include "graph/g_valueobject.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QSet>

namespace {

// Makers of the value object classes: [0] measurements, [1] calculations.
G_ref::ObjectMaker valueMakers[2] = {nullptr, nullptr};

G_ref::ObjectMaker makerFor(int type)
{
    // Only measurements and calculations can have a maker; every other type yields null.
    if (type == G_MEASURE)
        return valueMakers[0];
    if (type == G_CALCULATE)
        return valueMakers[1];
    return nullptr;
}

G_object* instantiate(G_ref* ref)
{
    // Measurements and calculations use a registered maker when one is set, and the built-in class
    // otherwise. Any type without a case yields null.
    switch (ref->type) {
    case G_POINT:
        return new G_pointObject(ref);
    case G_SEGMENT:
        return new G_segmentObject(ref);
    case G_RAY:
        return new G_rayObject(ref);
    case G_LINE:
        return new G_lineObject(ref);
    case G_CIRCLE:
        return new G_circleObject(ref);
    case G_ARC:
        return new G_arcObject(ref);
    case G_POLYGON:
        return new G_polygonObject(ref);
    case G_CIRCLEINTERIOR:
        return new G_circleInteriorObject(ref);
    case G_ARCSECTOR:
        return new G_arcSectorObject(ref);
    case G_ARCSEGMENT:
        return new G_arcSegmentObject(ref);
    case G_LOCUS:
        return new G_locusObject(ref);
    case G_MEASURE:
        if (G_ref::ObjectMaker make = makerFor(ref->type))
            return make(ref);
        return new G_measureObject(ref);
    case G_CALCULATE:
        if (G_ref::ObjectMaker make = makerFor(ref->type))
            return make(ref);
        return new G_calculateObject(ref);
    default:
        return nullptr;
    }
}

// Nodes whose acceptedTypes is being evaluated; breaks cycles through images
// and recursion placeholders.
QSet<const G_ref*>& acceptedTypesGuard()
{
    // Shared by every document. Each evaluation adds its node and removes it again, so the set is
    // empty between top-level calls.
    static QSet<const G_ref*> guard;
    return guard;
}

int log2OfBit(int bit)
{
    // Returns the position of the highest set bit: 1 gives 0, 8 gives 3 and 12 gives 3.
    int n = 0;
    while ((bit >> n) > 1)
        ++n;
    return n;
}

} // namespace

// Starts with the default style, which the destructor releases, and a label that names this node
// as its owner.
G_ref::G_ref(G_document* doc) : drawstyle(G_drawstyle::defaultStyle()), doc(doc), label(this)
{
}

G_ref::~G_ref()
{
    if (drawstyle)
        drawstyle->release();
    // A removed node has already deleted its object, so deleted prevents a second delete.
    if (!deleted)
        delete object;
    // The loop runs over a copy, so any change that removeMember makes to groups does not disturb
    // it.
    const QList<G_group*> memberOf = groups;
    for (G_group* g : memberOf)
        g->removeMember(this);
}

void G_ref::setObjectMaker(int type, ObjectMaker maker)
{
    // Types other than measurement and calculation are ignored.
    if (type == G_MEASURE)
        valueMakers[0] = maker;
    else if (type == G_CALCULATE)
        valueMakers[1] = maker;
}

bool G_ref::hasObjectClass(int type)
{
    switch (type) {
    case G_POINT:
    case G_SEGMENT:
    case G_RAY:
    case G_LINE:
    case G_CIRCLE:
    case G_ARC:
    case G_POLYGON:
    case G_CIRCLEINTERIOR:
    case G_ARCSECTOR:
    case G_ARCSEGMENT:
    case G_LOCUS:
    // G_LOOP counts as having a class, although createObject gives it no object.
    case G_LOOP:
    case G_MEASURE:
    case G_CALCULATE:
        return true;
    default:
        return false;
    }
}

void G_ref::create(int type, int kind, const G_refs& parents, G_document* doc, bool autoLabel)
{
    this->type = type;
    this->kind = kind;
    this->parents = parents;
    this->doc = doc;
    if (doc) {
        // The document's current style replaces the default one; it is retained before the old
        // style is released.
        if (G_drawstyle* current = doc->currentDrawstyle()) {
            current->retain();
            drawstyle->release();
            drawstyle = current;
        }
    }
    if (type == G_LOOP)
        visible = false;
    // For an unknown type the fields stay set, but the node is neither registered nor linked.
    if (!createObject())
        return;
    update(false);
    // Labels start hidden, even when a default text is assigned below.
    labelVisible = false;
    if (autoLabel && doc)
        label.setText(doc->defaultLabel(this));
}

bool G_ref::createObject()
{
    // Refuse before touching the document or the parents, so that a type
    // without an object class leaves no half-linked node behind.
    if (!hasObjectClass(type)) {
        qWarning("Unknown type %d!\n", type);
        return false;
    }
    deleted = false;
    selected = false;
    if (doc) {
        doc->addRef(this);
        doc->record(new G_undoCreation(this));
    }
    for (G_ref* p : parents)
        p->children.appendPlain(this);
    // A loop gets no object; update and save skip it by type.
    object = type == G_LOOP ? nullptr : instantiate(this);
    exists = true;
    return true;
}

void G_ref::update(bool calculateOnly)
{
    if (type == G_LOOP) {
        visible = false;
        return;
    }
    const int n = parents.count();
    // Any undefined parent makes this node undefined without touching the object.
    for (int i = 0; i < n; ++i) {
        if (!parents.at(i)->exists) {
            // A locus's traced object may be undefined where the driving
            // point is now; the locus still exists.
            if (type == G_LOCUS && kind == G_LOCUS_TRACE && i == 1)
                continue;
            exists = false;
            return;
        }
    }
    exists = true;
    if (!object)
        return;
    // calculateOnly spares value objects their text layout; every other type always runs a full
    // update.
    if (calculateOnly && (type & G_VALUE))
        object->calculate();
    else
        object->update();
}

void G_ref::remove()
{
    // Must be called without children. The object's bytes, and a given's index, go into the undo
    // record before the document drops the node. The node itself stays alive with deleted set, so
    // restore can revive it.
    G_ASSERT(children.count() == 0, "G_ref");
    if (doc) {
        QByteArray data;
        if (type != G_LOOP && object) {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            QDataStream stream(&buffer);
            stream.setVersion(zirkFileStreamVersion);
            object->save(stream);
        }
        const int index = given ? doc->givenIndex(this) : -1;
        doc->record(new G_undoRemoval(this, data, index));
        doc->delRef(this);
    }
    for (G_ref* p : parents)
        p->children.removeRef(this);
    delete object;
    object = nullptr;
    deleted = true;
}

void G_ref::restore(const QByteArray& data, int givenIndex)
{
    // createObject links the node back in; the saved bytes then go to the object's load, and a
    // given returns to its old index.
    if (!createObject())
        return;
    if (object) {
        QDataStream stream(data);
        stream.setVersion(zirkFileStreamVersion);
        object->load(stream);
    }
    if (givenIndex >= 0 && doc)
        doc->insertGiven(this, givenIndex);
    deleted = false;
    // Parents come back before their children, so the object can be
    // recomputed at once instead of showing an empty primitive.
    update(false);
}

void G_ref::reconstrain(int newKind, const G_refs& newParents, bool resort)
{
    // Nothing changes when the kind and the parents are the same.
    if (newKind == kind && newParents == parents)
        return;
    for (G_ref* p : parents)
        p->children.removeRef(this);
    parents = newParents;
    for (G_ref* p : parents)
        p->children.appendPlain(this);
    kind = newKind;
    if (resort && doc)
        doc->sortRefs();
}

void G_ref::setDrawstyle(G_drawstyle* style)
{
    // The caller's reference on style is taken over, so passing the current style only drops that
    // reference. The old style goes into the undo record before it is released.
    if (!style)
        return;
    if (style == drawstyle) {
        style->release();
        return;
    }
    const bool fontChanged = !(style->font == drawstyle->font);
    if (doc)
        doc->record(new G_undoDrawstyle(this, drawstyle));
    drawstyle->release();
    drawstyle = style;
    // The label is measured again when the font changed, and also whenever the label is hidden.
    if (fontChanged || !labelVisible)
        label.measure();
    // The view lays out text as it draws; what it will not draw is measured here.
    if ((type & G_TEXT) && (!exists || !visible)) {
        if (auto* v = dynamic_cast<G_valueObject*>(object))
            v->measure(true);
    }
}

void G_ref::drawLabel(QPainter& painter)
{
    if (!labelVisible)
        return;
    G_ASSERT((type & (G_POINT | G_CURVE)), "G_ref");
    // The check repeats the assertion, so the label is skipped even if the assertion lets
    // execution continue.
    if (!(type & (G_POINT | G_CURVE)))
        return;
    label.draw(painter, *drawstyle, selected);
}

int G_ref::acceptedTypes()
{
    // Values and filled shapes accept their whole family, and other non-curves only their own
    // type. For a curve the result starts at G_CURVE, and each child narrows it to what its
    // construction needs; a midpoint child, for example, fixes it to segment at once.
    if (type & G_VALUE)
        return G_VALUE;
    if (type & G_FILLED)
        return G_FILLED;
    if (!(type & G_CURVE))
        return type;

    QSet<const G_ref*>& guard = acceptedTypesGuard();
    // Re-entering for this node through an image chain or a loop answers G_CURVE, which leaves the
    // narrowing to the outer call.
    if (guard.contains(this))
        return G_CURVE;
    guard.insert(this);

    int result = G_CURVE;
    bool done = false;
    for (G_ref* child : children) {
        const int ct = child->type;
        const int ck = child->kind;
        // A scaling child that lists this segment, but not as its first parent, restricts the
        // result to segments.
        if ((ct & G_GEOMETRIC) && ck == G_SCALED && child->parents.count() > 0 && child->parents.at(0) != this
            && type == G_SEGMENT) {
            result &= G_SEGMENT;
        } else if (ct == type && ck >= G_TRANSLATED && ck <= G_REFLECTED) {
            // An image of the same type must itself suit its own children, so the check recurses
            // into it.
            result &= child->acceptedTypes();
        } else if (ct == G_POINT && ck == G_POINT_MIDPOINT) {
            result = G_SEGMENT;
            done = true;
        } else if (ct == G_POINT && ck == G_POINT_INTERSECTION2 && !(type & G_STRAIGHT)) {
            result &= G_CIRCLE | G_ARC;
        } else if (ct == G_POINT && ck == G_POINT_START) {
            result &= G_SEGMENT | G_RAY | G_ARC;
        } else if (ct == G_POINT && ck == G_POINT_END) {
            result &= G_SEGMENT | G_ARC;
        } else if (ct == G_POINT && ck == G_POINT_CENTRE) {
            result &= G_CIRCLE | G_ARC;
        } else if (ct == G_LINE && (ck == G_LINE_PARALLEL || ck == G_LINE_PERPENDICULAR)) {
            result &= G_STRAIGHT;
        } else if (ct == G_CIRCLE && ck == G_CIRCLE_RADIUS) {
            result = G_SEGMENT;
            done = true;
        } else if (ct == G_MEASURE && ck == G_MEASURE_LENGTH) {
            result &= G_SEGMENT | G_CIRCLE | G_ARC;
        } else if (ct == G_MEASURE && ck == G_MEASURE_RADIUS) {
            result &= G_CIRCLE | G_ARC;
        } else if (ct == G_MEASURE && ck == G_MEASURE_ANGLE) {
            result = G_ARC;
            done = true;
        } else if (ct == G_MEASURE && ck == G_MEASURE_RATIO) {
            result = G_SEGMENT;
            done = true;
        } else if (ct == G_MEASURE && ck == G_MEASURE_SLOPE) {
            result &= G_STRAIGHT;
        } else if (ct & G_FILLED) {
            result = type;
            done = true;
        } else if (ct == G_LOOP) {
            // A loop child maps each parent slot j to the document's given j, and this node must
            // accept what that given accepts.
            if (!doc || !doc->isConstruction())
                G_assertFailed("doc->isConstruction()", "G_ref", __LINE__);
            for (int j = 0; j < child->parents.count(); ++j) {
                if (child->parents.at(j) != this)
                    continue;
                if (G_ref* g = doc ? doc->givenAt(j) : nullptr)
                    result &= g->acceptedTypes();
            }
        }
        // The scan stops once a child fixes the result or only the node's own type remains.
        if (done || result == type)
            break;
    }

    guard.remove(this);
    return result;
}

void G_ref::addGroup(G_group* group)
{
    if (!groups.contains(group))
        groups.append(group);
}

void G_ref::removeGroup(G_group* group)
{
    groups.removeOne(group);
}

QString G_ref::typeName(int type)
{
    const char* name;
    switch (type) {
    case G_POINT:
        name = QT_TRANSLATE_NOOP("G_ref", "Point");
        break;
    case G_SEGMENT:
        name = QT_TRANSLATE_NOOP("G_ref", "Segment");
        break;
    case G_RAY:
        name = QT_TRANSLATE_NOOP("G_ref", "Ray");
        break;
    case G_LINE:
        name = QT_TRANSLATE_NOOP("G_ref", "Line");
        break;
    case G_CIRCLE:
        name = QT_TRANSLATE_NOOP("G_ref", "Circle");
        break;
    case G_ARC:
        name = QT_TRANSLATE_NOOP("G_ref", "Arc");
        break;
    case G_POLYGON:
        name = QT_TRANSLATE_NOOP("G_ref", "Polygon");
        break;
    case G_CIRCLEINTERIOR:
        name = QT_TRANSLATE_NOOP("G_ref", "Circle Interior");
        break;
    case G_ARCSECTOR:
        name = QT_TRANSLATE_NOOP("G_ref", "Arc Sector");
        break;
    case G_ARCSEGMENT:
        name = QT_TRANSLATE_NOOP("G_ref", "Arc Segment");
        break;
    case G_LOCUS:
        name = QT_TRANSLATE_NOOP("G_ref", "Locus");
        break;
    case G_MEASURE:
        name = QT_TRANSLATE_NOOP("G_ref", "Measurement");
        break;
    case G_CALCULATE:
        name = QT_TRANSLATE_NOOP("G_ref", "Calculation");
        break;
    case G_ANNOTATION:
        name = QT_TRANSLATE_NOOP("G_ref", "Annotation");
        break;
    default:
        name = QT_TRANSLATE_NOOP("G_ref", "Unknown");
        break;
    }
    // Translation happens here in the G_ref context; QT_TRANSLATE_NOOP only marks the strings for
    // extraction.
    return QCoreApplication::translate("G_ref", name);
}

qint16 G_ref::packHeader(int type, int kind, bool visible, bool labelVisible, bool given, bool final)
{
    // Bits 0–4 hold the type's bit index and bits 5–8 the kind's low four bits. Bits 9–12 hold
    // visible, labelVisible, given and final. For example, type 8 with kind 2 and only visible set
    // packs to 3 | 64 | 512 = 579.
    int h = log2OfBit(type) & 0x1F;
    h |= (kind & 0xF) << 5;
    h |= int(visible) << 9;
    h |= int(labelVisible) << 10;
    h |= int(given) << 11;
    h |= int(final) << 12;
    return qint16(h);
}

void G_ref::save(QDataStream& stream) const
{
    stream << packHeader(type, kind, visible, labelVisible, given, final);
    // A loop writes only the header. Other nodes add the label and then the object's data, in the
    // order load reads them.
    if (type == G_LOOP)
        return;
    label.save(stream);
    if (object)
        object->save(stream);
}

bool G_ref::load(QDataStream& stream)
{
    qint16 header = 0;
    stream >> header;
    // Returns false on a stream error, an unknown type bit or a failed creation. Otherwise it
    // returns the stream status after the label and object reads.
    if (stream.status() != QDataStream::Ok)
        return false;
    const int bit = header & 0x1F;
    // Bits above 14 name no type; refuse them before shifting.
    if (bit > 14 || !hasObjectClass(1 << bit))
        return false;
    type = 1 << bit;
    kind = (header >> 5) & 0xF;
    visible = header & (1 << 9);
    labelVisible = header & (1 << 10);
    given = header & (1 << 11);
    final = header & (1 << 12);
    // From here on the node is registered with the document and linked to its parents, even if a
    // later read fails.
    if (!createObject())
        return false;
    if (type != G_LOOP) {
        label.load(stream);
        if (object)
            object->load(stream);
    }
    return stream.status() == QDataStream::Ok;
}
