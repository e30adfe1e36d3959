/*
 * Provides the editing model for a formula stored as one QString, in which reserved characters
 * mark groups, operators, matrices and references. The cursor and selection are indices into that
 * string. Most moves and edits finish by snapping the cursor to a position that isValid accepts,
 * and normaliseSelection widens selections so that they hold whole groups. Each edit first places
 * a snapshot of the text and cursor at the front of the undo list and clears redo; undo and redo
 * pass snapshots between the two lists. A single static clipboard is shared by every instance and
 * keeps a key for each reference, so that paste can remap references for the target editor.
 */
#include "formula/edit/formulaeditcore.h"

#include "formula/formulachars.h"

#include <algorithm>

using namespace formulachars;

namespace {

// The hidden pair counts as a group exactly as the visible braces do for matching, balancing and
// selection.
inline bool isOpen(ushort c)
{
    return c == GROUP_OPEN || c == HIDDEN_OPEN;
}
inline bool isClose(ushort c)
{
    return c == GROUP_CLOSE || c == HIDDEN_CLOSE;
}

// Operators that own groups: the editor deletes them only as a whole.
inline bool isGroupOperator(ushort c)
{
    // These operators are deleted only together with their empty groups, never one character at a
    // time.
    return c == FRACTION || c == ROOT || isScriptOperator(c) || isBracketOperator(c);
}

// What Delete never removes one character at a time.
inline bool isStructural(ushort c)
{
    return isOpen(c) || isClose(c) || isGroupOperator(c) || c == MATRIX || c == ELEMENT_SEPARATOR;
}

inline bool isLeftScript(ushort c)
{
    return c == LEFT_SUPERSCRIPT || c == LEFT_SUBSCRIPT;
}

// Expects s[i] to be an opener and counts nesting from there. For "{a{b}}" with i = 0 it returns
// 5. It returns -1 when the group is never closed.
int matchClose(const QString& s, int i)
{
    int depth = 0;
    for (int k = i; k < s.size(); ++k) {
        const ushort c = s.at(k).unicode();
        if (isOpen(c))
            ++depth;
        else if (isClose(c) && --depth == 0)
            return k;
    }
    return -1;
}

// Mirrors matchClose by walking left from the closer at i to its opener, and returns -1 when there
// is none.
int matchOpen(const QString& s, int i)
{
    int depth = 0;
    for (int k = i; k >= 0; --k) {
        const ushort c = s.at(k).unicode();
        if (isClose(c))
            ++depth;
        else if (isOpen(c) && --depth == 0)
            return k;
    }
    return -1;
}

} // namespace

FormulaEditCore::FormulaEditCore(bool evaluating) : mEvaluating(evaluating)
{
}

FormulaEditCore::Clipboard& FormulaEditCore::clipboard()
{
    // A function-local static, built on first use, so every FormulaEditCore copies and pastes
    // through the same board.
    static Clipboard board;
    return board;
}

void FormulaEditCore::setText(const QString& formula)
{
    // Position 0 is always valid, so resetting the cursor there needs no snapping; the old history
    // is dropped because its snapshots belong to the previous text.
    mText = formula;
    mCursor = 0;
    mSelActive = false;
    mUndo.clear();
    mRedo.clear();
}

// typeChar relies on this to stop the keyboard from producing characters that would fake
// structure.
bool FormulaEditCore::isReserved(ushort c)
{
    switch (c) {
    case GROUP_OPEN:
    case GROUP_CLOSE:
    case HIDDEN_OPEN:
    case HIDDEN_CLOSE:
    case JUXTAPOSE:
    case LEFT_SUBSCRIPT:
    case ELEMENT_SEPARATOR:
    case OVERSCRIPT:
    case LEFT_SUPERSCRIPT:
    case ROOT:
    case FRACTION:
    case UNDERSCRIPT:
    case SUPERSCRIPT:
    case SUBSCRIPT:
    case CURSOR_MARK:
    case MATRIX:
        return true;
    default:
        // References, symbols and the surrogate halves above them.
        return c >= REFERENCE_BASE;
    }
}

bool FormulaEditCore::allowedInCalculation(ushort c) const
{
    // Only ASCII letters and digits pass here; any other letter is accepted only when it is listed
    // in mExtraAllowed.
    if (c < 128 && (QChar(c).isLetterOrNumber()))
        return true;
    return QChar(c).isSpace() || c == '.' || isReference(c) || isCalculatorOperator(c)
        || mExtraAllowed.contains(QChar(c));
}

// --- Validity ------------------------------------------------------------------

bool FormulaEditCore::isValid(int p) const
{
    // Valid positions run from 0 to n, where n is one past the last character, and both ends are
    // always accepted.
    const int n = int(mText.size());
    if (p < 0 || p > n)
        return false;
    if (p == 0 || p == n)
        return true;
    const ushort b = at(p - 1);
    const ushort c = at(p);
    // The cursor may never stand inside a hidden group, right after its opener or right before its
    // closer.
    if (b == HIDDEN_OPEN || c == HIDDEN_CLOSE)
        return false;
    if (b == ELEMENT_SEPARATOR || c == ELEMENT_SEPARATOR)
        return false;
    // With MATRIX at index m, the offsets reject the positions m, m+1, m+2, m-1 and m-4. Together
    // with the separator tests above, they also rule out m-3 and m-2. This keeps the caret out of
    // the whole header and off the joint between the header and the body.
    for (int d : {0, -1, -2, 1, 4}) {
        const int k = p + d;
        if (k >= 0 && k < n && at(k) == MATRIX)
            return false;
    }
    // An operator and the group that follows it are never split by the caret.
    if (c == GROUP_OPEN) {
        switch (b) {
        case ABSOLUTE:
        case PAREN:
        case BRACKET:
        case OVERSCRIPT:
        case UNDERSCRIPT:
        case SUPERSCRIPT:
        case ROOT:
        case SUBSCRIPT:
        case FRACTION:
            return false;
        default:
            break;
        }
    }
    // The same holds for a group that ends right before an operator taking a left operand.
    if (b == GROUP_CLOSE) {
        switch (c) {
        case ABSOLUTE:
        case PAREN:
        case BRACKET:
        case ROOT:
        case OVERSCRIPT:
        case UNDERSCRIPT:
        case LEFT_SUPERSCRIPT:
        case LEFT_SUBSCRIPT:
        case FRACTION:
            return false;
        default:
            break;
        }
    }
    if (c == GROUP_CLOSE && p + 1 < n && isBracketOperator(at(p + 1)))
        return false;
    return true;
}

void FormulaEditCore::validLeft()
{
    // The loop stops at 0 at the latest, because 0 is always valid; validRight stops at n for the
    // same reason.
    while (mCursor > 0 && !isValid(mCursor))
        --mCursor;
}

void FormulaEditCore::validRight()
{
    while (mCursor < mText.size() && !isValid(mCursor))
        ++mCursor;
}

// --- Matrices --------------------------------------------------------------------

bool FormulaEditCore::parseMatrix(int m, Matrix* out) const
{
    // Reads the layout "{ w SEP h } MATRIX { {e} SEP ... }" around the MATRIX at m. The width and
    // height are the raw code values of the characters at m-4 and m-2.
    const int n = int(mText.size());
    if (m < 5 || m + 1 >= n || at(m) != MATRIX)
        return false;
    if (!isOpen(at(m - 5)) || at(m - 3) != ELEMENT_SEPARATOR || !isClose(at(m - 1)) || !isOpen(at(m + 1)))
        return false;
    const int w = at(m - 4), h = at(m - 2);
    if (w < 1 || h < 1)
        return false;
    Matrix mx;
    mx.m = m;
    mx.height = h;
    // Collects the elements in order. from and to mark the inside of each element, the first
    // content index and the closer's index, and each element must be followed by a separator.
    int i = m + 2;
    while (i < n && isOpen(at(i))) {
        const int j = matchClose(mText, i);
        if (j < 0 || j + 1 >= n || at(j + 1) != ELEMENT_SEPARATOR)
            return false;
        mx.from.append(i + 1);
        mx.to.append(j);
        i = j + 2;
    }
    // Example: with w = 2, h = 1 and m = 5 there are elements 8..9 and 12..13, and end is 16, one
    // past the body's closer.
    if (i >= n || !isClose(at(i)) || mx.from.size() != w * h)
        return false;
    mx.end = i + 1;
    *out = mx;
    return true;
}

int FormulaEditCore::elementAt(const Matrix& mx, int p)
{
    int k = 0;
    // The range includes to, the position just before the closer. The result is from.size() when p
    // lies in no element.
    while (k < mx.from.size() && !(mx.from[k] <= p && p <= mx.to[k]))
        ++k;
    return k;
}

bool FormulaEditCore::innermostMatrix(int p, Matrix* out) const
{
    bool found = false;
    int bestSpan = 0;
    // Parses every MATRIX character in the text; when matrices are nested, the narrowest element
    // holding p belongs to the innermost one. On equal spans the first one found is kept.
    for (int i = 0; i < mText.size(); ++i) {
        if (at(i) != MATRIX)
            continue;
        Matrix mx;
        if (!parseMatrix(i, &mx))
            continue;
        const int k = elementAt(mx, p);
        if (k == mx.from.size())
            continue;
        const int span = mx.to[k] - mx.from[k];
        if (!found || span < bestSpan) {
            *out = mx;
            found = true;
            bestSpan = span;
        }
    }
    return found;
}

int FormulaEditCore::enclosingMatrix(int p) const
{
    Matrix mx;
    return innermostMatrix(p, &mx) ? mx.m : -1;
}

// --- Movement ----------------------------------------------------------------------

void FormulaEditCore::normaliseSelection()
{
    // Widens [lo, hi) until it holds only whole groups and both ends are valid. An unmatched
    // closer pulls lo back to its opener, or to 0 if it has none. An unmatched opener pushes hi
    // past its closer, or to n. An invalid end then steps outward one place. For "a{bc}d" with
    // anchor 2 and cursor 6, the range becomes 1..6.
    const int n = int(mText.size());
    int lo = std::min(mAnchor, mCursor), hi = std::max(mAnchor, mCursor);
    // The guard caps the number of passes; every pass that changes something moves lo or hi
    // outward.
    for (int guard = 0; guard < 4 * n + 8; ++guard) {
        bool changed = false;
        QVector<int> opens;
        for (int k = lo; k < hi && !changed; ++k) {
            const ushort c = at(k);
            if (isOpen(c)) {
                opens.append(k);
            } else if (isClose(c)) {
                if (opens.isEmpty()) {
                    const int o = matchOpen(mText, k);
                    lo = o < 0 ? 0 : o;
                    changed = true;
                } else {
                    opens.removeLast();
                }
            }
        }
        if (!changed && !opens.isEmpty()) {
            const int c = matchClose(mText, opens.first());
            hi = c < 0 ? n : c + 1;
            changed = true;
        }
        if (!changed && !isValid(lo)) {
            --lo;
            changed = true;
        }
        if (!changed && !isValid(hi)) {
            ++hi;
            changed = true;
        }
        if (!changed)
            break;
    }
    mSelStart = lo;
    mSelEnd = hi;
    // The cursor stays at the end it was moving towards, and the anchor keeps the other end.
    mCursor = mCursor >= mAnchor ? hi : lo;
}

bool FormulaEditCore::moveTo(int p, bool extend)
{
    const int oldCursor = mCursor, oldStart = mSelStart, oldEnd = mSelEnd;
    const bool oldActive = mSelActive;
    if (extend) {
        if (!mSelActive) {
            mSelActive = true;
            mAnchor = mCursor;
        }
        mCursor = p;
        normaliseSelection();
    } else {
        mSelActive = false;
        mCursor = p;
    }
    // Reports true only when the caret or the visible selection changed.
    return mCursor != oldCursor || mSelActive != oldActive
        || (mSelActive && (oldStart != mSelStart || oldEnd != mSelEnd));
}

bool FormulaEditCore::moveLeft(bool extend)
{
    // Collapsing a non-empty selection puts the caret at its start and does not move it any
    // further.
    if (!extend && mSelActive) {
        const bool had = hasSelection();
        mSelActive = false;
        if (had) {
            mCursor = mSelStart;
            return true;
        }
    }
    // From the start of a matrix element, Left jumps to the end of the element height places
    // earlier. From one of the first height elements it jumps to m-5, before the header. Example:
    // with height 3, element 4 goes to the end of element 1.
    if (!extend && mCursor > 0 && isOpen(at(mCursor - 1))) {
        Matrix mx;
        if (innermostMatrix(mCursor, &mx)) {
            const int k = mx.from.indexOf(mCursor);
            if (k >= 0) {
                mCursor = k - mx.height >= 0 ? mx.to[k - mx.height] : mx.m - 5;
                return true;
            }
        }
    }
    if (extend)
        return extendTo(-1);
    int p = mCursor - 1;
    while (p > 0 && !isValid(p))
        --p;
    // This is reached only when the cursor was already at 0.
    if (p < 0)
        return false;
    return moveTo(p, false);
}

bool FormulaEditCore::moveRight(bool extend)
{
    if (!extend && mSelActive) {
        const bool had = hasSelection();
        mSelActive = false;
        if (had) {
            mCursor = mSelEnd;
            return true;
        }
    }
    const int n = int(mText.size());
    // This is the mirror of the jump in moveLeft: from the end of an element, Right goes to the
    // start of the element height places later, or to the matrix end.
    if (!extend && mCursor < n && isClose(at(mCursor))) {
        Matrix mx;
        if (innermostMatrix(mCursor, &mx)) {
            const int k = mx.to.indexOf(mCursor);
            if (k >= 0) {
                mCursor = k + mx.height < mx.from.size() ? mx.from[k + mx.height] : mx.end;
                return true;
            }
        }
    }
    if (extend)
        return extendTo(+1);
    int p = mCursor + 1;
    while (p < n && !isValid(p))
        ++p;
    // This is true only when the cursor was already at n.
    if (p > n)
        return false;
    return moveTo(p, false);
}

bool FormulaEditCore::extendTo(int step)
{
    // A selection that grew over a whole construct would grow back to it at
    // the next position; step on until the selection really changes.
    const int n = int(mText.size());
    const bool active = mSelActive;
    const int anchor = active ? mAnchor : mCursor;
    const int cursor = mCursor, start = mSelStart, end = mSelEnd;
    // The loop walks through valid positions in the direction of step. If none changes the range,
    // everything is restored and the call returns false.
    for (int p = mCursor + step; p >= 0 && p <= n; p += step) {
        if (!isValid(p))
            continue;
        mSelActive = true;
        mAnchor = anchor;
        mCursor = p;
        normaliseSelection();
        if (!active || mSelStart != start || mSelEnd != end)
            return true;
    }
    mSelActive = active;
    mAnchor = anchor;
    mCursor = cursor;
    mSelStart = start;
    mSelEnd = end;
    return false;
}

bool FormulaEditCore::moveHome(bool extend)
{
    return moveTo(0, extend);
}

bool FormulaEditCore::moveEnd(bool extend)
{
    return moveTo(int(mText.size()), extend);
}

bool FormulaEditCore::moveUp(bool extend)
{
    Matrix mx;
    // Up and Down only act inside a matrix and never extend a selection. They step to the previous
    // or next element in stored order.
    if (extend || !innermostMatrix(mCursor, &mx))
        return false;
    if (hasSelection())
        mCursor = mSelStart;
    mSelActive = false;
    const int k = elementAt(mx, mCursor);
    // From the first element the caret goes to m-5, the position before the matrix header.
    mCursor = k > 0 ? mx.to[k - 1] : mx.m - 5;
    return true;
}

bool FormulaEditCore::moveDown(bool extend)
{
    Matrix mx;
    if (extend || !innermostMatrix(mCursor, &mx))
        return false;
    if (hasSelection())
        mCursor = mSelEnd;
    mSelActive = false;
    const int k = elementAt(mx, mCursor);
    // From the last element the caret goes to mx.end, just after the matrix.
    mCursor = k + 1 < mx.from.size() ? mx.from[k + 1] : mx.end;
    return true;
}

bool FormulaEditCore::setCursor(int p, bool extend)
{
    // Clamps positions outside the text, then snaps left to a valid one.
    p = std::clamp(p, 0, int(mText.size()));
    while (p > 0 && !isValid(p))
        --p;
    return moveTo(p, extend);
}

// --- Changes -----------------------------------------------------------------------

void FormulaEditCore::pushUndo()
{
    // The newest snapshot goes to the front, which is where restore takes from.
    mUndo.prepend(Snapshot{mText, mCursor});
    mRedo.clear();
}

void FormulaEditCore::replace(int from, int to, const QString& with)
{
    // The range is half open, from inclusive and to exclusive.
    mText.replace(from, to - from, with);
}

bool FormulaEditCore::insertChar(int c)
{
    // The values 0..4 are the commands the toolbar sends; every other value is inserted.
    switch (c) {
    case 0:
        return cut();
    case 1:
        copy();
        // Copy does not change the text, so this reports false whatever copy returned.
        return false;
    case 2:
        return paste();
    case 3:
        return undo();
    case 4:
        return redo();
    default:
        break;
    }
    // Rejects anything that does not fit one UTF-16 unit, and the cursor mark.
    if (c < 0 || c > 0xFFFF || c == CURSOR_MARK)
        return false;
    if (mEvaluating && !allowedInCalculation(ushort(c)))
        return false;
    return insertStructured(c);
}

bool FormulaEditCore::typeChar(QChar ch)
{
    ushort c = ch.unicode();
    // Keys cannot produce control characters, DEL, reserved structure characters or any of
    // "{})]#".
    if (c < 32 || c == 127 || isReserved(c) || QStringLiteral("{})]#").contains(ch))
        return false;
    // In Greek mode an ASCII letter becomes the symbol SYMBOL_BASE + c; calculations never switch
    // this on.
    if (mGreek && !mEvaluating && c < 128 && ch.isLetter())
        c = ushort(SYMBOL_BASE + c);
    return insertChar(c);
}

int FormulaEditCore::leftOperandStart(int p) const
{
    // Walks left from p, jumping over whole groups. It stops after an unmatched opener, or after a
    // text operator or separator at depth 0, and otherwise returns 0. For "a{bc}" and p = 5 it
    // returns 0.
    int depth = 0;
    for (int i = p - 1; i >= 0; --i) {
        const ushort c = at(i);
        if (isClose(c)) {
            ++depth;
        } else if (isOpen(c)) {
            if (depth == 0)
                return i + 1;
            --depth;
        } else if (depth == 0 && (isTextOperator(c) || c == ELEMENT_SEPARATOR)) {
            return i + 1;
        }
    }
    return 0;
}

bool FormulaEditCore::insertStructured(int code)
{
    const QChar c(static_cast<ushort>(code));
    const bool sel = hasSelection();
    const int a = sel ? mSelStart : mCursor;
    const int b = sel ? mSelEnd : mCursor;
    const QString selected = mText.mid(a, b - a);
    const QString empty = QStringLiteral("{}");

    if (code == MATRIX) {
        int w = 3, h = 3;
        bool fill = false;
        // When matrixAsker returns false the insertion is cancelled. Without an asker the default
        // is a 3 by 3 matrix.
        if (matrixAsker && !matrixAsker(&w, &h, &fill))
            return false;
        // The sides are written as raw character values, so they are clamped before use.
        w = std::clamp(w, 1, maxMatrixSide);
        h = std::clamp(h, 1, maxMatrixSide);
        QString s = QStringLiteral("{") + QChar(ushort(w)) + QChar(ushort(ELEMENT_SEPARATOR))
            + QChar(ushort(h)) + QStringLiteral("}") + QChar(ushort(MATRIX)) + QStringLiteral("{");
        for (int k = 0; k < w * h; ++k)
            s += (fill ? QStringLiteral("{0}") : empty) + QChar(ushort(ELEMENT_SEPARATOR));
        s += QStringLiteral("}");
        pushUndo();
        replace(a, b, s);
        // a+8 lies inside the first element: the header takes 6 characters, then come the body's
        // opener and the element's opener.
        mCursor = a + 8;
        if (fill) {
            // The first zero is selected, so that typing replaces it.
            mSelActive = true;
            mAnchor = mSelStart = a + 8;
            mCursor = mSelEnd = a + 9;
            return true;
        }
    } else if (isBigOperator(ushort(code))) {
        pushUndo();
        replace(a, b,
                QStringLiteral("{{") + c + QStringLiteral("}") + QChar(ushort(UNDERSCRIPT))
                    + QStringLiteral("{}}") + QChar(ushort(OVERSCRIPT)) + empty);
        // a+6 lies inside the empty underscript group of "{{c}U{}}O{}", and any selection is
        // replaced.
        mCursor = a + 6;
    } else if (code == FRACTION || code == OVERSCRIPT || code == UNDERSCRIPT) {
        pushUndo();
        if (sel) {
            replace(a, b, QStringLiteral("{") + selected + QStringLiteral("}") + c + empty);
            // "{sel}c{}" puts the caret at a+L+4, inside the empty denominator, where L is the
            // length of the selection.
            mCursor = a + int(selected.size()) + 4;
        } else {
            const int start = leftOperandStart(mCursor);
            // The insertion at the cursor is made first, so the start found for the operand, which
            // is no later than the cursor, stays correct for the second insertion. The caret moves
            // from C to C+4, inside the new empty group.
            mText.insert(mCursor, QStringLiteral("}") + c + empty);
            mText.insert(start, QStringLiteral("{"));
            mCursor += 4;
        }
    } else if (code == SUPERSCRIPT || code == SUBSCRIPT) {
        pushUndo();
        // The script is added after the selection, which stays in place as its base.
        mText.insert(b, c + empty);
        mCursor = b + 2;
    } else if (isLeftScript(ushort(code))) {
        pushUndo();
        mText.insert(a, empty + c);
        mCursor = a + 1;
    } else if (isBracketOperator(ushort(code)) || code == ROOT) {
        pushUndo();
        // "{}c{sel}" leaves the caret just after the selected text, inside the new group.
        replace(a, b, empty + c + QStringLiteral("{") + selected + QStringLiteral("}"));
        mCursor = a + 4 + int(selected.size());
    } else {
        pushUndo();
        replace(a, b, QString(c));
        mCursor = a + 1;
    }
    mSelActive = false;
    validLeft();
    return true;
}

void FormulaEditCore::deleteSelection()
{
    pushUndo();
    mText.remove(mSelStart, mSelEnd - mSelStart);
    mCursor = mSelStart;
    mSelActive = false;
    validLeft();
}

bool FormulaEditCore::deleteAt(int p)
{
    const int n = int(mText.size());
    if (p >= n)
        return false;
    const ushort c = at(p);
    // An ordinary character is removed on its own, but the matrix width (with a separator after
    // it) and height (with a separator before it and MATRIX two places after) are refused.
    if (!isStructural(c)) {
        // The width and height of a matrix are ordinary characters, but
        // never deletable ones.
        if ((p + 1 < n && at(p + 1) == ELEMENT_SEPARATOR)
            || (p > 0 && at(p - 1) == ELEMENT_SEPARATOR && p + 2 < n && at(p + 2) == MATRIX))
            return false;
        pushUndo();
        mText.remove(p, 1);
        mCursor = p;
        validLeft();
        return true;
    }
    if (c == MATRIX || c == ELEMENT_SEPARATOR)
        return false;

    // An empty group "{}" that is reached from either brace finds the operator next to it. A group
    // that holds something is never removed here.
    int op = -1;
    if (isOpen(c)) {
        if (p + 1 >= n || !isClose(at(p + 1)))
            return false; // a group with something in it stays
        if (p > 0 && isGroupOperator(at(p - 1)))
            op = p - 1;
        else if (p + 2 < n && isGroupOperator(at(p + 2)))
            op = p + 2;
    } else if (isClose(c)) {
        if (p == 0 || !isOpen(at(p - 1)))
            return false;
        if (p >= 2 && isGroupOperator(at(p - 2)))
            op = p - 2;
        else if (p + 1 < n && isGroupOperator(at(p + 1)))
            op = p + 1;
    } else {
        op = p;
    }
    if (op < 0)
        return false;

    const ushort o = at(op);
    auto emptyAt = [&](int i) { return i >= 0 && i + 1 < n && isOpen(at(i)) && isClose(at(i + 1)); };
    const QString before = mText;
    const int cursorBefore = mCursor;
    if (o == SUPERSCRIPT || o == SUBSCRIPT) {
        if (!emptyAt(op + 1))
            return false;
        // The removal takes the script operator and its empty group, three characters.
        mText.remove(op, 3);
        mCursor = op;
    } else if (isLeftScript(o)) {
        if (!emptyAt(op - 2))
            return false;
        mText.remove(op - 2, 3);
        mCursor = op - 2;
    } else if (o == FRACTION || o == OVERSCRIPT || o == UNDERSCRIPT) {
        if (!emptyAt(op + 1))
            return false;
        // When the fraction's numerator is a group, its braces are dropped and its content stays.
        // The four characters "}c{}" are removed first, then the opener at lo, which comes
        // earlier. This leaves the caret at op-2, the end of the former content.
        const int lo = (op > 0 && isClose(at(op - 1))) ? matchOpen(mText, op - 1) : -1;
        if (lo >= 0) {
            mText.remove(op - 1, 4);
            mText.remove(lo, 1);
            mCursor = op - 2;
        } else {
            mText.remove(op, 3);
            mCursor = op;
        }
    } else if (o == ROOT || isBracketOperator(o)) {
        if (!emptyAt(op + 1))
            return false;
        // For a root or bracket the group before the operator is removed with it, whatever it
        // holds.
        const int lo = (op > 0 && isClose(at(op - 1))) ? matchOpen(mText, op - 1) : -1;
        const int from = lo >= 0 ? lo : op;
        mText.remove(from, op + 3 - from);
        mCursor = from;
    } else {
        return false;
    }
    // The snapshot is taken only after all checks passed, so a refused delete leaves no undo
    // entry.
    mUndo.prepend(Snapshot{before, cursorBefore});
    mRedo.clear();
    mSelActive = false;
    validLeft();
    return true;
}

bool FormulaEditCore::backspace()
{
    if (hasSelection()) {
        deleteSelection();
        return true;
    }
    mSelActive = false;
    if (mCursor == 0)
        return false;
    // The snapshot keeps the cursor the user saw before the key.
    const int before = mCursor;
    const int undoCount = int(mUndo.size());
    // Backspace deletes at the position left of the caret. When that fails, the caret stays one
    // step left (snapped by validLeft), so backspace then moves over structure.
    mCursor = before - 1;
    if (deleteAt(mCursor)) {
        // The new snapshot gets the caret position from before the key.
        if (mUndo.size() > undoCount)
            mUndo.first().cursor = before;
        return true;
    }
    validLeft();
    return false;
}

bool FormulaEditCore::deleteForward()
{
    if (hasSelection()) {
        deleteSelection();
        return true;
    }
    mSelActive = false;
    return deleteAt(mCursor);
}

bool FormulaEditCore::copy()
{
    if (!hasSelection())
        return false;
    Clipboard& board = clipboard();
    board.text = mText.mid(mSelStart, mSelEnd - mSelStart);
    board.keys.clear();
    // For each reference in the copied text, the key slot at its index receives referenceKey's
    // key, or null without a callback.
    for (QChar ch : board.text) {
        if (!isReference(ch.unicode()))
            continue;
        const int index = ch.unicode() - REFERENCE_BASE;
        if (board.keys.size() <= index)
            board.keys.resize(index + 1);
        board.keys[index] = referenceKey ? referenceKey(index) : nullptr;
    }
    return true;
}

bool FormulaEditCore::cut()
{
    // Text is removed only when something was copied.
    if (!copy())
        return false;
    deleteSelection();
    return true;
}

bool FormulaEditCore::balanced(const QString& s) const
{
    int depth = 0;
    for (QChar ch : s) {
        if (isOpen(ch.unicode()))
            ++depth;
        else if (isClose(ch.unicode()) && --depth < 0)
            return false;
    }
    return depth == 0;
}

QString FormulaEditCore::pasteText() const
{
    const Clipboard& board = clipboard();
    QString out;
    for (QChar ch : board.text) {
        const ushort c = ch.unicode();
        if (c == CURSOR_MARK)
            continue;
        if (isReference(c)) {
            // A reference names an object of the editor it was copied from;
            // here it must name the same object or nothing.
            const int index = c - REFERENCE_BASE;
            const void* key = index < board.keys.size() ? board.keys[index] : nullptr;
            // A reference whose key is missing, unknown to this editor, or mapped beyond
            // MAX_REFERENCE_INDEX is dropped, not pasted.
            const int mapped = (key && referenceIndex) ? referenceIndex(key) : -1;
            if (mapped >= 0 && mapped <= MAX_REFERENCE_INDEX)
                out += referenceChar(mapped);
            continue;
        }
        // Groups always pass through. Other characters a calculation rejects are dropped, but
        // structural ones make the whole paste fail.
        if (mEvaluating && !isOpen(c) && !isClose(c) && !allowedInCalculation(c)) {
            if (isStructural(c))
                return QString(); // structure a calculation cannot hold
            continue;
        }
        out += ch;
    }
    // An empty result means there is nothing usable to paste, and paste() then returns false.
    return balanced(out) ? out : QString();
}

bool FormulaEditCore::paste()
{
    const QString s = pasteText();
    if (s.isEmpty())
        return false;
    const int a = hasSelection() ? mSelStart : mCursor;
    const int b = hasSelection() ? mSelEnd : mCursor;
    pushUndo();
    replace(a, b, s);
    mCursor = a + int(s.size());
    mSelActive = false;
    validLeft();
    return true;
}

bool FormulaEditCore::undo()
{
    return restore(mUndo, mRedo);
}

bool FormulaEditCore::redo()
{
    return restore(mRedo, mUndo);
}

bool FormulaEditCore::restore(QList<Snapshot>& from, QList<Snapshot>& keep)
{
    if (from.isEmpty())
        return false;
    // The current state is saved to the other list first, so undo and redo stay reversible.
    keep.prepend(Snapshot{mText, mCursor});
    const Snapshot s = from.takeFirst();
    mText = s.text;
    // Clamps the cursor to the restored text but does not snap it with validLeft.
    mCursor = std::clamp(s.cursor, 0, int(mText.size()));
    mSelActive = false;
    return true;
}

void FormulaEditCore::toggleGreek()
{
    // Greek mode never turns on while evaluating; typeChar ignores it there as well.
    if (!mEvaluating)
        mGreek = !mGreek;
}
