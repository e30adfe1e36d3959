/*
 * The widget half of the formula editor: keys, mouse clicks and toolbar calls go to mCore, and
 * afterwards the widget compares text, cursor and selection with their earlier values to choose a
 * full relayout (textChanged) or only a repaint (cursorMoved). Layout parses the core's text into
 * mFormula and mInfo, where mInfo gives each text position a box and an offset inside it, from
 * which caret rectangles come. Those rectangles are cached and filled by a 1 ms timer, one
 * position per tick, and the cache is reset whenever layout or size changes. The formula is drawn
 * into an off-screen pixmap only when text, size, palette or selection changed; each paint copies
 * it and adds the frame and blinking caret.
 */
#include "formula/edit/kformulaedit.h"

#include "formula/edit/matrixdialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

using namespace formulachars;

// The core and the laid-out formula both get the evaluating flag; layout() runs last so that mInfo
// and the caret cache exist before the first paint.
KFormulaEdit::KFormulaEdit(QWidget* parent, const char* name, Qt::WindowFlags f, bool evaluating)
    : QWidget(parent, f), mCore(evaluating), mFormula(evaluating)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    mFont = QFont(QStringLiteral("utopia"), 25, QFont::Normal, false);
    mFormula.setFont(&mFont);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The core calls this when a matrix is about to be inserted; answering false cancels the
    // insertion.
    mCore.matrixAsker = [this](int* w, int* h, bool* fill) { return runMatrixDialog(w, h, fill); };

    mBlink.setInterval(500);
    connect(&mBlink, &QTimer::timeout, this, &KFormulaEdit::toggleCursor);
    // With a 1 ms interval computeCache runs about once per event-loop turn and does one small
    // step each time.
    mCacheTimer.setInterval(1);
    connect(&mCacheTimer, &QTimer::timeout, this, &KFormulaEdit::computeCache);

    layout();
}

KFormulaEdit::~KFormulaEdit() = default;

bool KFormulaEdit::runMatrixDialog(int* w, int* h, bool* fill)
{
    MatrixDialog dialog(this);
    // When mRunDialog is set it runs the dialog in place of exec(); any result other than Accepted
    // leaves w, h and fill untouched.
    if ((mRunDialog ? mRunDialog(&dialog) : dialog.exec()) != QDialog::Accepted)
        return false;
    *w = dialog.width();
    *h = dialog.height();
    *fill = dialog.fill();
    return true;
}

// Unlike textChanged, this neither restarts the blink nor emits formulaChanged; sizeHint is
// emitted only while mSignals is set.
void KFormulaEdit::setText(const QString& formula)
{
    mCore.setText(formula);
    layout();
    mBufferDirty = true;
    if (mSignals)
        emit sizeHint(mFormula.size());
    update();
}

void KFormulaEdit::toggleGreek()
{
    // The core may leave the mode unchanged, so greekChanged fires only on an actual flip.
    const bool was = mCore.greek();
    mCore.toggleGreek();
    if (mCore.greek() != was)
        emit greekChanged(mCore.greek());
}

QString KFormulaEdit::text() const
{
    // The core keeps formula notation; callers get plain notation.
    return KFormula::formulaToPlain(mCore.text());
}

QSize KFormulaEdit::sizeHint() const
{
    const QSize s = mFormula.size();
    // At least 350×200, otherwise the formula plus 4 px on each side: a 400×50 formula gives
    // 408×200.
    return QSize(std::max(350, s.width() + 8), std::max(200, s.height() + 8));
}

void KFormulaEdit::layout()
{
    // parse also rebuilds mInfo, so every cached caret rectangle is now out of date; hence
    // resetCaretCache at the end.
    mFormula.parse(mCore.text(), &mInfo);
    // Lay out on the kind of device the widget paints on, so that the
    // metrics of layout and painting agree.
    QPixmap probe(1, 1);
    QPainter p(&probe);
    p.setFont(mFont);
    mFormula.calculate(p);
    mFormula.setPos(width() / 2, height() / 2);
    resetCaretCache();
}

void KFormulaEdit::resetCaretCache()
{
    // State 0 means no cache is allocated; caretRect then computes every rectangle without storing
    // it, and the timer allocates on its next tick.
    mCacheState = 0;
    mCache.clear();
    mStale.clear();
    if (!mCacheTimer.isActive())
        mCacheTimer.start();
}

void KFormulaEdit::textChanged()
{
    layout();
    mBufferDirty = true;
    restartBlink();
    update();
    if (mSignals) {
        emit sizeHint(mFormula.size());
        if (mCore.isEvaluating())
            emit formulaChanged(text());
    }
}

void KFormulaEdit::cursorMoved()
{
    restartBlink();
    update();
}

void KFormulaEdit::restartBlink()
{
    mCaretVisible = true;
    if (hasFocus())
        mBlink.start();
}

// Used for toolbar operations; a command that changes only the cursor, or nothing, avoids the
// relayout.
void KFormulaEdit::insertChar(int c)
{
    const QString before = mCore.text();
    const int cursor = mCore.cursor();
    mCore.insertChar(c);
    if (mCore.text() != before)
        textChanged();
    else if (mCore.cursor() != cursor)
        cursorMoved();
}

void KFormulaEdit::toggleCursor()
{
    mCaretVisible = !mCaretVisible;
    update();
}

void KFormulaEdit::computeCache()
{
    // States: 0 allocate, 1 fill, 2 complete. There is one entry per cursor position including the
    // end, so a 3-character text needs 4 entries: one tick to allocate and four ticks to fill
    // them.
    if (mCacheState == 0) {
        const int n = int(mCore.text().size()) + 1;
        mCache = QVector<QRect>(n);
        mStale = QVector<bool>(n, true);
        mCacheState = 1;
        return;
    }
    if (mCacheState == 1) {
        const int i = int(mStale.indexOf(true));
        // caretRect stores what it computes, so filling here and on-demand calls from painting or
        // the mouse share the same entries.
        if (i >= 0)
            caretRect(i);
        if (mStale.indexOf(true) < 0)
            mCacheState = 2;
    }
    // A complete cache needs no more work until the text changes.
    if (mCacheState == 2)
        mCacheTimer.stop();
}

QRect KFormulaEdit::caretRect(int p)
{
    // Positions outside mInfo, and positions without a box, give a null rectangle.
    if (p < 0 || p >= mInfo.size())
        return QRect();
    // A stored value is used only once the cache exists and the entry has been filled since the
    // last reset.
    if (mCacheState != 0 && p < mStale.size() && !mStale[p])
        return mCache[p];
    const charinfo& ci = mInfo[p];
    const QRect r = ci.box ? mFormula.getCursorPos(ci.box, ci.posinbox) : QRect();
    if (mCacheState != 0 && p < mStale.size()) {
        mCache[p] = r;
        mStale[p] = false;
    }
    return r;
}

int KFormulaEdit::nearestPosition(const QPoint& point)
{
    // Position 0 is the answer when nothing closer is found; invalid positions are skipped, and a
    // strict < keeps the earlier of two equally near positions.
    int best = 0;
    qint64 bestDistance = -1;
    for (int p = 0; p <= mCore.text().size(); ++p) {
        if (!mCore.isValid(p))
            continue;
        const QPoint c = caretRect(p).center();
        // Squared distances are taken in qint64 so that far-apart points cannot overflow int.
        const qint64 dx = c.x() - point.x(), dy = c.y() - point.y();
        const qint64 d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
            best = p;
            bestDistance = d;
        }
    }
    return best;
}

void KFormulaEdit::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Text, cursor and selection are recorded first so that the end of the handler can tell which
    // kind of refresh the key caused.
    const QString before = mCore.text();
    const int cursor = mCore.cursor();
    const int selStart = mCore.selectionStart(), selEnd = mCore.selectionEnd();
    const bool selected = mCore.hasSelection();
    bool handled = true;

    // Stays 0 unless a Ctrl shortcut picks a structural code to insert.
    int code = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        mCore.moveLeft(shift);
        break;
    case Qt::Key_Right:
        mCore.moveRight(shift);
        break;
    case Qt::Key_Home:
        mCore.moveHome(shift);
        break;
    case Qt::Key_End:
        mCore.moveEnd(shift);
        break;
    case Qt::Key_Up:
        mCore.moveUp(shift);
        break;
    case Qt::Key_Down:
        mCore.moveDown(shift);
        break;
    case Qt::Key_Backspace:
        mCore.backspace();
        break;
    case Qt::Key_Delete:
        mCore.deleteForward();
        break;
    default:
        handled = false;
        break;
    }

    // Ctrl shortcuts count only without Alt; an unmatched Ctrl key is left unhandled.
    if (!handled && ctrl && !(e->modifiers() & Qt::AltModifier)) {
        handled = true;
        switch (e->key()) {
        case Qt::Key_A:
            mCore.moveHome(false);
            break;
        case Qt::Key_E:
            mCore.moveEnd(false);
            break;
        case Qt::Key_C:
            mCore.copy();
            break;
        case Qt::Key_X:
            mCore.cut();
            break;
        case Qt::Key_V:
            mCore.paste();
            break;
        case Qt::Key_Z:
            mCore.undo();
            break;
        case Qt::Key_R:
            mCore.redo();
            break;
        case Qt::Key_G:
            toggleGreek();
            break;
        // Some layouts report Ctrl+_ and Ctrl+^ as the shifted keys themselves.
        case Qt::Key_Minus:
            code = shift ? LEFT_SUBSCRIPT : SUBSCRIPT;
            break;
        case Qt::Key_Underscore:
            code = LEFT_SUBSCRIPT;
            break;
        case Qt::Key_6:
            code = shift ? LEFT_SUPERSCRIPT : SUPERSCRIPT;
            break;
        case Qt::Key_AsciiCircum:
            code = LEFT_SUPERSCRIPT;
            break;
        case Qt::Key_Slash:
            code = FRACTION;
            break;
        case Qt::Key_2:
            code = ROOT;
            break;
        case Qt::Key_3:
            code = MATRIX;
            break;
        case Qt::Key_BracketLeft:
            code = OVERSCRIPT;
            break;
        case Qt::Key_BracketRight:
            code = UNDERSCRIPT;
            break;
        case Qt::Key_4:
            code = INTEGRAL_SIGN;
            break;
        case Qt::Key_5:
            code = SUM_SIGN;
            break;
        case Qt::Key_8:
            code = PRODUCT_SIGN;
            break;
        case Qt::Key_Period:
            code = ARROW_SIGN;
            break;
        default:
            handled = false;
            break;
        }
        if (code)
            mCore.insertChar(code);
    } else if (!handled && !ctrl && !(e->modifiers() & Qt::AltModifier) && !e->text().isEmpty()) {
        const QString t = e->text();
        handled = true;
        for (QChar c : t)
            if (!mCore.typeChar(c))
                handled = false;
    }

    // Ignored events go on to the parent widget.
    if (!handled) {
        e->ignore();
        return;
    }
    e->accept();
    // Selection bounds are compared only when a selection existed before; a selection appearing or
    // vanishing is caught by the hasSelection comparison.
    if (mCore.text() != before)
        textChanged();
    else if (mCore.cursor() != cursor || mCore.hasSelection() != selected
             || (selected && (selStart != mCore.selectionStart() || selEnd != mCore.selectionEnd())))
        cursorMoved();
}

void KFormulaEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // A press always starts afresh without extending and always restarts the blink, even when the
    // cursor lands where it already was.
    mCore.setCursor(nearestPosition(e->position().toPoint()), false);
    cursorMoved();
}

void KFormulaEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return;
    // Dragging with the left button extends the selection and repaints only when it actually
    // changed.
    if (mCore.setCursor(nearestPosition(e->position().toPoint()), true))
        cursorMoved();
}

QRect KFormulaEdit::selectionRect()
{
    if (!mCore.hasSelection())
        return QRect();
    const int from = mCore.selectionStart(), to = mCore.selectionEnd();
    // Everything the selected positions show, cut to the span between the
    // carets at its two ends.
    QRect all;
    // The carets of every selected position are joined, and so are the boxes of interior
    // positions; the boxes at the two ends are left out because they may reach beyond the
    // selection.
    for (int p = from; p <= to && p < mInfo.size(); ++p) {
        const charinfo& ci = mInfo[p];
        all |= caretRect(p);
        if (ci.box && p > from && p < to)
            all |= ci.box->rect.translated(ci.box->lastx, ci.box->lasty);
    }
    // The horizontal span runs from the left edge of the start caret to the right edge of the end
    // caret; the vertical span comes from the union.
    const int left = caretRect(from).left(), right = caretRect(to).right();
    // Text boxes are as high as a capital; leave room for descenders.
    return QRect(QPoint(left, all.top()), QPoint(right, all.bottom())).adjusted(-1, -1, 1, 3);
}

void KFormulaEdit::paintBuffer()
{
    // -1 stands for no selection, so a selection disappearing also counts as a change that forces
    // a redraw.
    const int selStart = mCore.hasSelection() ? mCore.selectionStart() : -1;
    const int selEnd = mCore.hasSelection() ? mCore.selectionEnd() : -1;
    if (mBuffer.size() != size()) {
        mBuffer = QPixmap(size());
        mBufferDirty = true;
    }
    // A null pixmap, as at zero size, is never painted into.
    if (mBuffer.isNull() || (!mBufferDirty && selStart == mPaintedSelStart && selEnd == mPaintedSelEnd))
        return;
    mBufferDirty = false;
    mPaintedSelStart = selStart;
    mPaintedSelEnd = selEnd;
    ++mBufferPaints;
    QPainter p(&mBuffer);
    const QColor* color = mFormula.color();
    p.fillRect(mBuffer.rect(), palette().color(QPalette::Base));
    p.setFont(mFont);
    p.setPen(color ? *color : palette().color(QPalette::Text));
    // The position is set again here because the widget may have been resized since the last
    // layout.
    mFormula.setPos(width() / 2, height() / 2);
    mFormula.draw(p);
    const QRect sel = selectionRect();
    if (!sel.isNull()) {
        // XOR with white inverts whatever lies under the selection instead of covering it.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(sel, Qt::white);
    }
}

void KFormulaEdit::paintEvent(QPaintEvent*)
{
    paintBuffer();
    QPainter p(this);
    p.drawPixmap(0, 0, mBuffer);
    p.setPen(Qt::black);
    p.drawRect(0, 0, width() - 1, height() - 1);
    // The caret is hidden while a selection shows; it is drawn as an I-beam at the left edge of
    // its rectangle, with 2 px serifs at the top and bottom.
    if (mCaretVisible && !mCore.hasSelection()) {
        const QRect r = caretRect(mCore.cursor());
        if (!r.isNull()) {
            const QColor* color = mFormula.color();
            p.setPen(color ? *color : palette().color(QPalette::Text));
            const int x = r.left();
            p.drawLine(x, r.top(), x, r.bottom());
            p.drawLine(x - 2, r.top(), x + 2, r.top());
            p.drawLine(x - 2, r.bottom(), x + 2, r.bottom());
        }
    }
}

void KFormulaEdit::resizeEvent(QResizeEvent*)
{
    // The pixmap is replaced at the new size, and the formula is re-centred on it.
    mBuffer = QPixmap(size());
    mBufferDirty = true;
    mFormula.setPos(width() / 2, height() / 2);
    // Every caret moved with the formula.
    resetCaretCache();
}

void KFormulaEdit::focusInEvent(QFocusEvent*)
{
    mCaretVisible = true;
    // Gaining focus shows the caret at once and restarts the 500 ms blink; losing focus hides it
    // and stops the timer.
    mBlink.start();
    update();
}

void KFormulaEdit::focusOutEvent(QFocusEvent*)
{
    mCaretVisible = false;
    mBlink.stop();
    update();
}

void KFormulaEdit::changeEvent(QEvent* e)
{
    // Colours come from the palette, so the buffer is redrawn with the new colours at the next
    // paint; nothing here asks for that paint.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        mBufferDirty = true;
    QWidget::changeEvent(e);
}
