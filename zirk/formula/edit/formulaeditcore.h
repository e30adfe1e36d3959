// The editing half of the formula editor, without any widget: the formula
// string, the cursor, the selection, the rules for valid cursor positions,
// inserting and deleting, matrix navigation, the shared clipboard and undo.
// The widget turns keys and mouse clicks into calls here and paints.
#ifndef ZIRK_FORMULA_EDIT_FORMULAEDITCORE_H
#define ZIRK_FORMULA_EDIT_FORMULAEDITCORE_H

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class FormulaEditCore
{
public:
    explicit FormulaEditCore(bool evaluating = false);

    // Replaces the formula (formula notation); cursor 0, no selection, both
    // undo lists emptied.
    void setText(const QString& formula);
    const QString& text() const { return mText; }
    int cursor() const { return mCursor; }
    bool isEvaluating() const { return mEvaluating; }

    bool hasSelection() const { return mSelActive && mSelStart != mSelEnd; }
    bool selectionActive() const { return mSelActive; }
    int selectionStart() const { return mSelStart; }
    int selectionEnd() const { return mSelEnd; }
    void clearSelection() { mSelActive = false; }

    // Positions 0 and length are valid; others may fall inside the structure.
    bool isValid(int p) const;

    // --- Movement (each answers whether the cursor or selection changed) ----
    bool moveLeft(bool extend);
    bool moveRight(bool extend);
    bool moveHome(bool extend);
    bool moveEnd(bool extend);
    // Only inside a matrix and without extend; otherwise ignored.
    bool moveUp(bool extend);
    bool moveDown(bool extend);
    // The mouse: put the cursor on p (made valid), starting or extending the
    // selection when extend is set.
    bool setCursor(int p, bool extend);

    // --- Changes (each answers whether the text changed) --------------------
    // The editor's own operations: a structural code, a command of the
    // toolbar (0 cut, 1 copy, 2 paste, 3 undo, 4 redo) or any character.
    bool insertChar(int c);
    // A character the user typed: reserved codes are refused, and in Greek
    // mode an ASCII letter becomes its symbol.
    bool typeChar(QChar c);
    bool backspace();
    bool deleteForward();
    bool cut();
    // Copying changes no text; it answers whether anything was copied.
    bool copy();
    bool paste();
    bool undo();
    bool redo();

    bool greek() const { return mGreek; }
    // Labels only; calculations have no Greek mode.
    void toggleGreek();
    // Characters a calculation accepts besides letters, digits, white space,
    // ".", references and the calculator's operators.
    void setExtraAllowed(const QString& chars) { mExtraAllowed = chars; }

    // The most rows or columns a matrix may have.
    static constexpr int maxMatrixSide = 20;
    // Asked for the size of a matrix about to be inserted; false cancels.
    std::function<bool(int* width, int* height, bool* fill)> matrixAsker;

    // How references travel through the clipboard. keyOf gives the object a
    // reference index stands for in this editor (0 when none); indexFor
    // gives the index that object has here (adding it when needed), or -1
    // when it cannot be referenced. Without them references are dropped on
    // paste.
    std::function<const void*(int index)> referenceKey;
    std::function<int(const void* key)> referenceIndex;

    // Whether a character is one of the formula's own codes, which only the
    // editor's operations may write.
    static bool isReserved(ushort c);
    // Whether a calculation accepts c.
    bool allowedInCalculation(ushort c) const;

    // The clipboard shared by every editor of the program.
    struct Clipboard
    {
        QString text;
        QVector<const void*> keys; // per reference index of the source editor
    };
    static Clipboard& clipboard();

    bool canUndo() const { return !mUndo.isEmpty(); }
    bool canRedo() const { return !mRedo.isEmpty(); }

    // The matrix holding the cursor, innermost first: the position of its
    // MATRIX code, or -1.
    int enclosingMatrix(int p) const;

private:
    struct Snapshot
    {
        QString text;
        int cursor;
    };
    struct Matrix
    {
        int m = -1; // position of the MATRIX code
        int height = 0;
        int end = -1;      // position just after the matrix
        QVector<int> from; // content start of each element
        QVector<int> to;   // content end of each element
    };
    bool parseMatrix(int m, Matrix* out) const;
    // The element of mx whose content holds p, or mx.from.size() when none.
    static int elementAt(const Matrix& mx, int p);
    // The innermost matrix with an element holding p, parsed.
    bool innermostMatrix(int p, Matrix* out) const;

    ushort at(int i) const { return mText.at(i).unicode(); }
    void pushUndo();
    // Undo and redo: the newest snapshot of `from` becomes the text, the
    // present text goes to the front of `keep`.
    bool restore(QList<Snapshot>& from, QList<Snapshot>& keep);
    void replace(int from, int to, const QString& with);
    void deleteSelection();
    bool deleteAt(int p);
    void validLeft();
    void validRight();
    void normaliseSelection();
    bool moveTo(int p, bool extend);
    bool extendTo(int step);
    int leftOperandStart(int p) const;
    bool insertStructured(int c);
    QString pasteText() const;
    bool balanced(const QString& s) const;

    QString mText;
    int mCursor = 0;
    bool mSelActive = false;
    int mAnchor = 0;
    int mSelStart = 0;
    int mSelEnd = 0;
    bool mEvaluating;
    bool mGreek = false;
    QString mExtraAllowed;
    QList<Snapshot> mUndo; // newest first
    QList<Snapshot> mRedo; // newest first
};

#endif
