#pragma once

#include "graph/g_kinds.h"
#include "graph/g_label.h"
#include "graph/g_refs.h"

#include <QList>
#include <QString>

class QDataStream;
class QPainter;
class G_document;
class G_drawstyle;
class G_group;
class G_object;

// One node of the object graph: what an object is (type), how it is defined
// (kind, parents), who is defined from it (children), how it is shown, and
// the object that holds its current geometry or value.
//
// An update reads the node's object, type, kind, parents and exists and the
// parents' exists and objects: these share the node's first cache line,
// which starts at the node's address. The next line holds what a sort
// walks.
class alignas(64) G_ref
{
public:
    explicit G_ref(G_document* doc = nullptr);
    ~G_ref();
    G_ref(const G_ref&) = delete;
    G_ref& operator=(const G_ref&) = delete;

    G_object* object = nullptr; // owned; null for G_LOOP and once deleted
    int type = 0;               // exactly one type bit
    int kind = 0;               // definition within the type
    G_refs parents;
    bool exists = true;
    bool visible = true;
    bool selected = false;
    bool labelVisible = false;
    bool deleted = false;   // removed from the document; kept alive for undo
    bool given = false;     // construction role bit A
    bool final = false;     // construction role bit B
    G_refs children;        // one entry per occurrence of this node in a child's parents

private:
    friend class G_refs;
    // Per-sort bookkeeping of topologicalSort: a node is visited, or has its
    // reachability answer, when its stamp equals the running sort's number.
    // Marks on the nodes keep a sort of many thousand nodes free of hashing.
    quint64 visitStamp = 0;
    quint64 reachStamp = 0;
    bool reachAnswer = false;

public:
    G_drawstyle* drawstyle; // one counted reference
    G_document* doc;
    G_label label;
    QList<G_group*> groups; // ordered set

    // Defines the node and gives it its object; see createObject and update.
    void create(int type, int kind, const G_refs& parents, G_document* doc, bool autoLabel);
    // Registers with the document, links into the parents' children and
    // instantiates the object class for type. False (and nothing done) for a
    // type without an object class.
    bool createObject();
    // Recomputes exists and the object from the parents.
    void update(bool calculateOnly = false);
    // Detaches the node (it must have no children); the object is destroyed
    // and the node kept, marked deleted, for undo.
    void remove();
    // Undo of remove: rebuilds the object from data written by its save.
    void restore(const QByteArray& data, int givenIndex);
    // Redefines the node with a new kind and new parents.
    void reconstrain(int newKind, const G_refs& newParents, bool resort);
    // Replaces the style, taking over the caller's reference, and measures
    // the label (and a value object's text the view will not draw) again.
    void setDrawstyle(G_drawstyle* style);
    // Draws the label when it is shown.
    void drawLabel(QPainter& painter);
    // Curve types this node could be replaced by without invalidating its
    // children.
    int acceptedTypes();

    void addGroup(G_group* group);
    void removeGroup(G_group* group);

    // Translated display name of a type bit.
    static QString typeName(int type);
    // Whether createObject can instantiate an object for this type.
    static bool hasObjectClass(int type);

    // Replaces how measurement or calculation objects are made (tests put
    // stand-ins there); null restores the built-in classes.
    using ObjectMaker = G_object* (*)(G_ref* ref);
    static void setObjectMaker(int type, ObjectMaker maker);

    // The packed 16-bit header, then (except G_LOOP) label and object data.
    void save(QDataStream& stream) const;
    // Reads what save wrote and creates the object. Parents are linked by the
    // caller beforehand. False when the header names a type without an object
    // class (nothing is created) or the stream runs short.
    bool load(QDataStream& stream);

    static qint16 packHeader(int type, int kind, bool visible, bool labelVisible, bool given, bool final);
};
