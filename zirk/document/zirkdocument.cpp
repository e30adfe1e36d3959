#include "document/zirkdocument.h"

#include "graph/g_drawstyle.h"
#include "graph/g_kinds.h"
#include "graph/g_ref.h"
#include "graph/g_undorecord.h"

ZirkDocument::ZirkDocument(QObject* parent)
    : QObject(parent)
    , mDrawstyle(G_drawstyle::defaultStyle())
{
}

ZirkDocument::~ZirkDocument()
{
    qDeleteAll(mRedo);
    qDeleteAll(mUndo);
    mRedo.clear();
    mUndo.clear();
    // Nodes refer to each other only through lists they own; none is touched
    // by another's destructor, so any order will do.
    qDeleteAll(mOwned);
    mDrawstyle->release();
}

void ZirkDocument::setModified(bool on)
{
    const bool was = modified;
    modified = on;
    if (on && !was)
        emit documentModified();
}

void ZirkDocument::addRef(G_ref* ref)
{
    mOwned.insert(ref);
    allRefs.append(ref);
    if (ref->selected)
        selectedRefs.append(ref);
    setModified(true);
}

void ZirkDocument::delRef(G_ref* ref)
{
    allRefs.removeRef(ref);
    selectedRefs.removeRef(ref);
    ref->selected = false;
    setModified(true);
}

void ZirkDocument::record(G_undoRecord* record)
{
    if (undoing) {
        mRedo.prepend(record);
        return;
    }
    mUndo.prepend(record);
    if (!redoing) {
        qDeleteAll(mRedo);
        mRedo.clear();
    }
}

void ZirkDocument::sortRefs()
{
    allRefs.topologicalSort(allRefs);
}

namespace {

QString pointLabel(int n)
{
    QString text;
    do {
        text.prepend(QChar(u'A' + n % 26));
        n = n / 26 - 1;
    } while (n >= 0);
    return text;
}

} // namespace

QString ZirkDocument::defaultLabel(G_ref* ref)
{
    if ((ref->type & G_GEOMETRIC) && ref->kind >= G_TRANSLATED && ref->kind <= G_REFLECTED
        && ref->parents.count() > 0)
        return ref->parents.at(0)->label.text() + QLatin1Char('\'');
    if (ref->type == G_LOCUS) {
        if (ref->parents.count() > 1)
            return ref->parents.at(1)->label.text();
        return QString();
    }
    const int n = mLabelCounters.value(ref->type, 0);
    mLabelCounters[ref->type] = n + 1;
    const QString number = QString::number(n + 1);
    switch (ref->type) {
    case G_POINT: return pointLabel(n);
    case G_SEGMENT: return QStringLiteral("s_(%1)").arg(number);
    case G_RAY: return QStringLiteral("r_(%1)").arg(number);
    case G_LINE: return QStringLiteral("l_(%1)").arg(number);
    case G_CIRCLE: return QStringLiteral("c_(%1)").arg(number);
    case G_ARC: return QStringLiteral("a_(%1)").arg(number);
    case G_POLYGON: return QStringLiteral("P%1").arg(number);
    case G_CIRCLEINTERIOR: return QStringLiteral("CI%1").arg(number);
    case G_ARCSECTOR: return QStringLiteral("Sec%1").arg(number);
    case G_ARCSEGMENT: return QStringLiteral("Seg%1").arg(number);
    case G_MEASURE: return QStringLiteral("M%1").arg(number);
    case G_CALCULATE: return QStringLiteral("C%1").arg(number);
    default: return QString();
    }
}
