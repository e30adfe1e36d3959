// The formula editor's core driven by key sequences: every byte is a key of
// the editor (typed characters, arrows, Home and End, Backspace and Delete,
// the toolbar's structures, Greek mode, cut, copy, paste, undo, redo, mouse
// clicks). After each key the editor's own rules must hold: the cursor on a
// valid position inside the text, the selection inside it, the structure
// balanced, and the text parses with a box under the cursor and lays out.
// At the end undoing every step gives back the empty text, and redoing every
// step the newest one.
//
// Byte 0 chooses the editor: bit 0 a calculation (else a label), bit 1 the
// matrix question cancelled.
#include "formula/edit/formulaeditcore.h"
#include "formula/kformula.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QPainter& painter()
{
    static int argc = 1;
    static char name[] = "formulaedit_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    static QImage* image = new QImage(320, 200, QImage::Format_RGB32);
    static QPainter* p = new QPainter(image);
    (void)app;
    return *p;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&)
{
}

// What the toolbar and the Ctrl keys insert.
const int kStructures[] = {SUPERSCRIPT, SUBSCRIPT,  LEFT_SUPERSCRIPT, LEFT_SUBSCRIPT, FRACTION, ROOT,
                           MATRIX,      OVERSCRIPT, UNDERSCRIPT,      INTEGRAL_SIGN,  SUM_SIGN, PRODUCT_SIGN,
                           ARROW_SIGN,  PAREN,      ABSOLUTE,         BRACKET};
// What the keyboard types, the refused ones among them.
const ushort kTyped[] = {'a', 'x', '1', ' ', '2', '.', '+', '-', '*',  '/', '=', '<', '>',  '(',   ')',
                         '|', '[', ']', '{', '}', '#', '^', '_', '\\', '?', 127, 1,   0xe9, 0x3b1, 0xd800};

// The calculate editor's references: object keys by index and back.
const int kObjects[4] = {0, 1, 2, 3};

bool balanced(const QString& s)
{
    int depth = 0;
    for (QChar ch : s) {
        const ushort c = ch.unicode();
        if (c == GROUP_OPEN || c == HIDDEN_OPEN)
            ++depth;
        else if ((c == GROUP_CLOSE || c == HIDDEN_CLOSE) && --depth < 0)
            return false;
    }
    return depth == 0;
}

void fail(const char* what, const FormulaEditCore& e)
{
    std::fprintf(stderr, "%s (cursor %d, selection %d..%d, text:", what, e.cursor(), e.selectionStart(),
                 e.selectionEnd());
    for (QChar c : e.text())
        std::fprintf(stderr, " %d", int(c.unicode()));
    std::fprintf(stderr, ")\n");
    std::abort();
}

// The editor lays the formula out again whenever its text changes.
void check(const FormulaEditCore& e, KFormula& f, QString& shown, QPainter& p)
{
    const int n = int(e.text().size());
    if (e.cursor() < 0 || e.cursor() > n || !e.isValid(e.cursor()))
        fail("the cursor is not on a valid position", e);
    if (e.selectionActive()
        && (e.selectionStart() < 0 || e.selectionStart() > e.selectionEnd() || e.selectionEnd() > n))
        fail("the selection is not inside the text", e);
    if (!balanced(e.text()))
        fail("the structure is not balanced", e);
    QVector<charinfo> info;
    f.parse(e.text(), &info);
    if (info.size() != n + 1 || !f.root())
        fail("the text does not parse", e);
    if (!info[e.cursor()].box)
        fail("no box under the cursor", e);
    if (e.text() != shown) {
        shown = e.text();
        f.calculate(p);
        f.getCursorPos(info[e.cursor()].box, info[e.cursor()].posinbox);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QPainter& p = painter();
    qInstallMessageHandler(quiet);
    const bool evaluating = data[0] & 1;
    const bool cancelMatrix = data[0] & 2;
    // The clipboard is the program's: each input starts with an empty one.
    FormulaEditCore::clipboard() = {};
    FormulaEditCore e(evaluating);
    KFormula f(evaluating);

    size_t at = 1;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    e.matrixAsker = [&](int* w, int* h, bool* fill) {
        if (cancelMatrix)
            return false;
        // Mostly small; now and then beyond the limits, which are clamped.
        const int b = next();
        *w = b & 0x40 ? 30 * (b & 1) : 1 + (b & 3);
        *h = b & 0x80 ? -1 : 1 + ((b >> 2) & 3);
        *fill = b & 0x20;
        return true;
    };
    e.referenceKey = [](int index) -> const void* { return index < 4 ? &kObjects[index] : nullptr; };
    e.referenceIndex = [](const void* key) -> int {
        for (int i = 0; i < 4; ++i)
            if (key == &kObjects[i])
                return i;
        return -1;
    };

    QString shown;
    // Long texts make every key quadratic; real formulas are short.
    constexpr int kMaxLength = 3000;
    while (at < size) {
        const int key = next();
        const bool shift = key & 0x80;
        switch (key & 0x7f) {
        case 0 ... 9:
            e.moveLeft(shift);
            break;
        case 10 ... 19:
            e.moveRight(shift);
            break;
        case 20 ... 23:
            e.moveHome(shift);
            break;
        case 24 ... 27:
            e.moveEnd(shift);
            break;
        case 28 ... 31:
            e.moveUp(shift);
            break;
        case 32 ... 35:
            e.moveDown(shift);
            break;
        case 36 ... 43:
            e.backspace();
            break;
        case 44 ... 49:
            e.deleteForward();
            break;
        case 50 ... 51:
            e.cut();
            break;
        case 52 ... 53:
            e.copy();
            break;
        case 54 ... 55:
            if (e.text().size() < kMaxLength)
                e.paste();
            break;
        case 56 ... 59:
            e.undo();
            break;
        case 60 ... 62:
            e.redo();
            break;
        case 63:
            e.toggleGreek();
            break;
        case 64 ... 69: // a click, or a Shift click, somewhere in the text
            e.setCursor(next() % (e.text().size() + 2), shift);
            break;
        case 70 ... 89:
            if (e.text().size() < kMaxLength)
                e.insertChar(kStructures[next() % (sizeof kStructures / sizeof kStructures[0])]);
            break;
        case 90 ... 93: // a reference the calculate editor inserts on a click
            if (e.text().size() < kMaxLength)
                e.insertChar(REFERENCE_BASE + next() % 6);
            break;
        case 94: // a toolbar command by its number
            e.insertChar(next() % 5);
            break;
        case 95: { // any 16-bit character typed
            const int lo = next();
            e.typeChar(QChar(ushort(lo | (next() << 8))));
            break;
        }
        default:
            if (e.text().size() < kMaxLength)
                e.typeChar(QChar(kTyped[(key & 0x7f) % (sizeof kTyped / sizeof kTyped[0])]));
            break;
        }
        check(e, f, shown, p);
    }

    f.setPos(160, 100);
    f.draw(p);
    if (evaluating) {
        int error = -1;
        f.evaluate({}, &error);
        if (error < FORMULA_OK || error > NO_REFERENCE_SOURCE)
            fail("an unknown evaluation error", e);
    }

    while (e.canRedo())
        e.redo();
    const QString last = e.text();
    while (e.canUndo())
        e.undo();
    if (!e.text().isEmpty())
        fail("undoing every step does not give back the empty text", e);
    while (e.canRedo())
        e.redo();
    if (e.text() != last)
        fail("redoing every step does not give back the newest text", e);
    return 0;
}
