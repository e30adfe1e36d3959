// The formula editor widget: shows a formula typeset, with a blinking caret
// and the selection, and turns keys and clicks into editing operations of
// its core.
#ifndef ZIRK_FORMULA_EDIT_KFORMULAEDIT_H
#define ZIRK_FORMULA_EDIT_KFORMULAEDIT_H

#include "formula/edit/formulaeditcore.h"
#include "formula/kformula.h"

#include <QPixmap>
#include <QRect>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

class QDialog;

class KFormulaEdit : public QWidget
{
    Q_OBJECT

public:
    explicit KFormulaEdit(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {},
                          bool evaluating = false);
    ~KFormulaEdit() override;

    // Replaces the formula (formula notation) and forgets the undo history.
    void setText(const QString& formula);
    // The formula in plain notation.
    QString text() const;
    // The formula string itself, with its structural codes.
    const QString& formulaString() const { return mCore.text(); }

    KFormula* formula() { return &mFormula; }
    FormulaEditCore& core() { return mCore; }
    bool isEvaluating() const { return mCore.isEvaluating(); }

    // sizeHint(QSize) and formulaChanged(const QString&) are sent only when on.
    void setSignalsEnabled(bool on) { mSignals = on; }
    void setExtraAllowed(const QString& chars) { mCore.setExtraAllowed(chars); }
    // How a dialog the editor opens (the matrix size) is run, answering its
    // result code: modally unless the owner says otherwise, so that the
    // program can ask it like every other question.
    void setDialogRunner(std::function<int(QDialog*)> run) { mRunDialog = std::move(run); }

    QSize sizeHint() const override;
    // The formula's size at its last layout.
    QSize formulaSize() const { return mFormula.size(); }

    // The caret rectangle of cursor position p, in widget coordinates.
    QRect caretRect(int p);
    // 0 not built, 1 filling, 2 complete.
    int cacheState() const { return mCacheState; }
    bool caretVisible() const { return mCaretVisible; }
    const QTimer& blinkTimer() const { return mBlink; }
    const QTimer& cacheTimer() const { return mCacheTimer; }
    // How often the formula itself was drawn into the back buffer.
    int bufferPaints() const { return mBufferPaints; }

public slots:
    void insertChar(int c);
    void toggleCursor();
    void computeCache();
    // Greek mode on or off (label editors only: a calculation has none).
    void toggleGreek();

signals:
    void sizeHint(QSize size);
    void formulaChanged(const QString& plain);
    void greekChanged(bool on);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // After a change of the text: parse, lay out, reset the caret cache and
    // tell whoever listens.
    void textChanged();
    // After a move of the cursor or the selection.
    void cursorMoved();
    void layout();
    // Forgets every caret rectangle and starts filling the cache again.
    void resetCaretCache();
    void restartBlink();
    int nearestPosition(const QPoint& p);
    void paintBuffer();
    QRect selectionRect();
    bool runMatrixDialog(int* w, int* h, bool* fill);

    FormulaEditCore mCore;
    KFormula mFormula;
    QVector<charinfo> mInfo;
    QVector<QRect> mCache;
    QVector<bool> mStale;
    int mCacheState = 0;
    QPixmap mBuffer;
    // The buffer shows the formula and selection of the last paint; a move of
    // the caret alone does not redraw it.
    bool mBufferDirty = true;
    int mBufferPaints = 0;
    int mPaintedSelStart = -1;
    int mPaintedSelEnd = -1;
    QTimer mBlink;
    QTimer mCacheTimer;
    bool mCaretVisible = false;
    bool mSignals = false;
    QFont mFont;
    std::function<int(QDialog*)> mRunDialog;
};

#endif
