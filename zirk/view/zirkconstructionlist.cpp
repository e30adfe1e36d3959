/*
 * Shows a document's objects as a scrolled list of typeset sentences, one row per entry of
 * allRefs, and lets the mouse select them. redrawBuffer typesets the rows from mTopItem downward
 * into an off-screen pixmap and records each fully shown row's lower edge in mRowBottoms;
 * paintEvent only copies that pixmap. rowAt turns a y back into an index through mRowBottoms, so
 * hit tests reflect the last redraw. A press fixes an anchor and a snapshot of the selection. Each
 * later move, real or sent by the 10 ms timer, rebuilds the selection as that snapshot plus the
 * rows from the anchor to the row under the mouse.
 */
#include "view/zirkconstructionlist.h"

#include "document/zirkconstruction.h"
#include "document/zirksentences.h"
#include "formula/kformula.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// The references of one row: the label formulas of the objects it names.
class SentenceFetcher : public ReferenceFetcher
{
public:
    KFormula* formulaAt(int index) override
    {
        if (index < 0 || index >= refs.count())
            return nullptr;
        G_ref* r = refs.at(index);
        r->label.size(); // laid out in the label's own font first
        return &r->label.formula;
    }
    double valueAt(int) override { return 0; }

    // Swapped for each row by redrawBuffer before the row is parsed; the index passed to formulaAt
    // counts into this list.
    G_refs refs;
};

} // namespace

// The vertical bar's value is the index of the top row, while the horizontal bar's value is a
// pixel offset. Both start with an empty range until the first redraw.
ZirkConstructionList::ZirkConstructionList(ZirkConstruction* document, QWidget* parent)
    : QFrame(parent), mDocument(document)
{
    mHBar = new QScrollBar(Qt::Horizontal, this);
    mVBar = new QScrollBar(Qt::Vertical, this);
    mHBar->setRange(0, 0);
    mVBar->setRange(0, 0);
    // mDocument is a QPointer, so a document deleted later leaves it null rather than dangling.
    if (mDocument)
        connect(mDocument, &ZirkDocument::documentChanged, this, &ZirkConstructionList::redrawBuffer);
    connect(mVBar, &QScrollBar::valueChanged, this, &ZirkConstructionList::curItemChanged);
    connect(mHBar, &QScrollBar::valueChanged, this, &ZirkConstructionList::hoffsetChanged);
    connect(&mTimer, &QTimer::timeout, this, &ZirkConstructionList::autoScroll);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

ZirkConstructionList::~ZirkConstructionList() = default;

void ZirkConstructionList::redrawBuffer()
{
    // While a view gesture holds the mouse, ZirkView::released() is false and the list is not
    // redrawn. The first documentChanged after the release brings it up to date.
    if (!ZirkView::released())
        return;
    if (mBuffer.isNull())
        return;
    mBuffer.fill(Qt::white);
    ZirkConstruction* doc = mDocument;
    const int count = doc ? doc->allRefs.count() : 0;
    if (count == 0) {
        mTopItem = 0;
        // Blocked so that clamping the values does not call curItemChanged or hoffsetChanged,
        // which would re-enter this method.
        const QSignalBlocker bv(mVBar), bh(mHBar);
        mVBar->setMaximum(0);
        mHBar->setMaximum(0);
        mRowBottoms.clear();
        update();
        return;
    }
    {
        const QSignalBlocker block(mVBar);
        // With the maximum at count - 1, every value of the bar is a valid top row.
        mVBar->setMaximum(count - 1);
    }
    // This may move mTopItem to the last selected object, judged against the rows of the previous
    // draw, so the clamp comes after it.
    scrollToSelection();
    if (mTopItem >= count)
        mTopItem = count - 1;
    if (mTopItem < 0)
        mTopItem = 0;
    {
        const QSignalBlocker block(mVBar);
        mVBar->setValue(mTopItem);
    }

    const int sbw = ZirkView::scrollBarWidth();
    mRowBottoms.clear();
    int widest = 0, y = 0;
    doc->clearRoleClasses();

    KFormula entry(false);
    auto* fetcher = new SentenceFetcher;
    entry.setReferenceFetcher(fetcher); // owned by the formula
    // Formulas are laid out against a throwaway 1×1 painter, so that measuring never draws into
    // the buffer.
    QPixmap one(1, 1);
    QPainter measure(&one);
    QPainter painter(&mBuffer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = mTopItem; i < count; ++i) {
        const ZirkSentence s = zirkConstructionSentence(doc, i);
        fetcher->refs = s.refs;
        entry.parse(s.text);
        entry.calculate(measure);
        const QSize size = entry.size();
        const int w = size.width(), h = size.height();
        widest = std::max(widest, w);
        const bool selected = doc->allRefs.at(i)->selected;
        if (selected) {
            painter.setPen(Qt::black);
            painter.setBrush(QColor(0, 0, 255));
            painter.drawRect(QRect(0, y, width(), h));
        }
        // White on the blue band, so that a selected row stays readable.
        painter.setPen(selected ? Qt::white : Qt::black);
        // The formula is placed by half its size from the row's top left. For example, w = 101 and
        // h = 20 at y = 40 with no offset gives (51, 50).
        entry.setPos((w + 1) / 2 - mHOffset, y + (h + 1) / 2);
        entry.draw(painter);
        y += h;
        // A row that runs past the top of the horizontal bar is still drawn, but clipped, and it
        // is not recorded. With height 200 and sbw 20, a row ending at 190 is recorded, while one
        // ending at 210 stops the loop.
        if (y > height() - sbw)
            break;
        mRowBottoms.append(y);
    }
    doc->clearRoleClasses();

    const int visible = width() - sbw;
    {
        const QSignalBlocker block(mHBar);
        mHBar->setPageStep(std::max(1, visible));
        // If the widest row already fits from the current offset, the maximum shrinks to that
        // offset and the view keeps its place. For example, widest 250 with visible 300 and value
        // 100 gives a maximum of 100. Otherwise, widest 500 gives a maximum of 200.
        if (widest < mHBar->value() + visible)
            mHBar->setMaximum(std::max(0, mHBar->value()));
        else if (widest > visible)
            mHBar->setMaximum(widest - visible);
    }
    update();
}

void ZirkConstructionList::scrollToSelection()
{
    // This is skipped during auto-scroll, so a drag's own scrolling is not overridden.
    if (mTimer.isActive() || !mDocument)
        return;
    const G_refs& selected = mDocument->selection().refs();
    if (selected.isEmpty()) {
        mRemembered = nullptr;
        return;
    }
    G_ref* last = selected.last();
    // It reacts only when the last selected object changes, so the user can scroll away from an
    // unchanged selection.
    if (last == mRemembered)
        return;
    mRemembered = last;
    const G_refs& all = mDocument->allRefs;
    int j = -1;
    for (int i = all.count() - 1; i >= 0; --i) {
        if (all.at(i) == last) {
            j = i;
            break;
        }
    }
    if (j < 0)
        return;
    // Rows top .. top + n - 1 are shown; anything else becomes the top row.
    if (j < mTopItem || j >= mTopItem + int(mRowBottoms.size()))
        mTopItem = j;
}

void ZirkConstructionList::curItemChanged(int item)
{
    mTopItem = item;
    redrawBuffer();
}

void ZirkConstructionList::hoffsetChanged(int offset)
{
    mHOffset = offset;
    redrawBuffer();
}

// The synthetic move sent below makes mouseMoveEvent scroll one row per tick while the mouse rests
// beyond the rows.
void ZirkConstructionList::autoScroll()
{
    // A release that never arrived (the grab was lost) ends the selection
    // instead of scrolling for ever.
    if (!mSelecting || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        mTimer.stop();
        mSelecting = false;
        return;
    }
    const QPointF at = mapFromGlobal(QCursor::pos());
    QMouseEvent move(QEvent::MouseMove, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     QApplication::keyboardModifiers());
    QApplication::sendEvent(this, &move);
}

void ZirkConstructionList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mBuffer.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawPixmap(0, 0, mBuffer);
}

void ZirkConstructionList::resizeEvent(QResizeEvent*)
{
    const int sbw = ZirkView::scrollBarWidth();
    mHBar->setGeometry(0, height() - sbw, width() - sbw, sbw);
    mVBar->setGeometry(width() - sbw, 0, sbw, height());
    mBuffer = size().isEmpty() ? QPixmap() : QPixmap(size());
    redrawBuffer();
}

// lower_bound finds the first bottom at or past y, so y on a row's lower edge belongs to that row.
// With bottoms {20, 45, 70} and top 3, y = 20 gives 3, y = 30 gives 4, and y = 71 gives -1.
int ZirkConstructionList::rowAt(int y) const
{
    if (y < 0 || mRowBottoms.isEmpty() || y > mRowBottoms.last())
        return -1;
    const auto it = std::lower_bound(mRowBottoms.begin(), mRowBottoms.end(), y);
    return mTopItem + int(it - mRowBottoms.begin());
}

void ZirkConstructionList::mousePressEvent(QMouseEvent* event)
{
    ZirkConstruction* doc = mDocument;
    if (!doc || doc->allRefs.isEmpty() || event->button() != Qt::LeftButton)
        return;
    const int y = int(event->position().y());
    if (!(event->modifiers() & Qt::ShiftModifier))
        doc->selection().clear();
    const int hit = rowAt(y);
    if (hit >= 0 && hit < doc->allRefs.count()) {
        G_ref* r = doc->allRefs.at(hit);
        if (r->selected)
            doc->selection().remove(r);
        else
            doc->selection().add(r);
    }
    // A click beneath the last full row anchors the drag at the last object.
    const bool below = mRowBottoms.isEmpty() || y > mRowBottoms.last();
    mAnchor = below ? doc->allRefs.count() - 1 : std::max(hit, 0);
    // The snapshot is taken after this click's toggle, so the drag adds its range to what this
    // click left selected.
    mSnapshot = doc->selection().refs();
    mSelecting = true;
    emit doc->documentChanged();
}

void ZirkConstructionList::mouseMoveEvent(QMouseEvent* event)
{
    ZirkConstruction* doc = mDocument;
    if (!mSelecting || !doc || !(event->buttons() & Qt::LeftButton))
        return;
    const int count = doc->allRefs.count();
    if (count == 0)
        return;
    if (!mTimer.isActive())
        mTimer.start(10);
    const int y = int(event->position().y());
    int target = rowAt(y);
    // When the mouse is above the list, it scrolls up one row and targets that row; if the list is
    // already at the top, rowAt gives -1 and the move is ignored.
    if (y < 0 && mTopItem > 0) {
        --mTopItem;
        target = mTopItem;
    }
    const int shown = int(mRowBottoms.size());
    // When the mouse is below the last full row, the next hidden row is targeted and the list
    // scrolls down one row. Once no rows remain hidden, the last object is targeted.
    if (!mRowBottoms.isEmpty() && y > mRowBottoms.last()) {
        if (mTopItem + shown < count) {
            target = mTopItem + shown;
            ++mTopItem;
        } else {
            target = count - 1;
        }
    }
    if (target < 0)
        return;
    extendSelection(std::min(target, count - 1));
    emit doc->documentChanged();
}

// Everything outside the snapshot is first removed, and then anchor..target is added inclusively.
// Shrinking the drag therefore drops rows: with anchor 2, target 5 selects 2–5, and moving back to
// 3 leaves 2–3.
void ZirkConstructionList::extendSelection(int target)
{
    ZirkConstruction* doc = mDocument;
    // Iterates over a copy, because rows are removed from the selection inside the loop.
    const G_refs selected = doc->selection().refs();
    for (G_ref* r : selected) {
        if (!mSnapshot.contains(r))
            doc->selection().remove(r);
    }
    // Clamped in case the document lost objects after the press.
    const int anchor = std::clamp(mAnchor, 0, doc->allRefs.count() - 1);
    const int step = target >= anchor ? 1 : -1;
    for (int i = anchor;; i += step) {
        G_ref* r = doc->allRefs.at(i);
        if (!mSnapshot.contains(r))
            doc->selection().add(r);
        if (i == target)
            break;
    }
}

void ZirkConstructionList::mouseReleaseEvent(QMouseEvent*)
{
    mTimer.stop();
    mSelecting = false;
}
