// Feeds arbitrary 16-bit strings through normalisation, parsing, evaluation,
// layout on an image, drawing and caret queries.
//
// Byte 0 chooses the mode: bit 0 evaluating, bit 1 with a reference fetcher,
// bit 2 raw 16-bit characters (else every byte picks one character from a
// table of structural and ordinary ones, so that structure is dense).
#include "formula/kformula.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>

namespace {

// Answers reference lookups. Index 0 gives the other formula and 1 gives the formula being parsed,
// so it can reference itself; any other index gives null. valueAt(4) is 6.0 and valueAt(2) is 0.
class Fetcher : public ReferenceFetcher
{
public:
    Fetcher(KFormula* self, KFormula* other) : self(self), other(other) { }
    KFormula* formulaAt(int i) override { return i == 0 ? other : i == 1 ? self : nullptr; }
    double valueAt(int i) override { return i == 2 ? 0.0 : 1.5 * i; }
    KFormula* self;
    KFormula* other;
};

// In table mode each input byte is taken modulo the table's 50 entries: byte 55 picks entry 5
// ('/') and byte 200 picks entry 0 ('{').
const ushort kAlphabet[] = {'{',
                            '}',
                            '+',
                            '-',
                            '*',
                            '/',
                            '=',
                            '<',
                            '>',
                            '(',
                            '|',
                            '[',
                            ' ',
                            '0',
                            '1',
                            '2',
                            '.',
                            'x',
                            's',
                            'i',
                            'n',
                            HIDDEN_OPEN,
                            HIDDEN_CLOSE,
                            FRACTION,
                            SUPERSCRIPT,
                            SUBSCRIPT,
                            LEFT_SUPERSCRIPT,
                            LEFT_SUBSCRIPT,
                            OVERSCRIPT,
                            UNDERSCRIPT,
                            ROOT,
                            JUXTAPOSE,
                            MATRIX,
                            ELEMENT_SEPARATOR,
                            REFERENCE_BASE,
                            REFERENCE_BASE + 1,
                            REFERENCE_BASE + 2,
                            REFERENCE_BASE + 999,
                            INTEGRAL_SIGN,
                            SUM_SIGN,
                            PRODUCT_SIGN,
                            ARROW_SIGN,
                            20010,
                            SYMBOL_BASE + 'a',
                            1,
                            2,
                            3,
                            20,
                            0,
                            0xffff};

// Built on the first call and kept for every later input. An application is made only if none
// exists yet, and argc and argv are static because the application keeps referring to them.
QPainter& painter()
{
    static int argc = 1;
    static char name[] = "formula_fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    static QImage* image = new QImage(320, 200, QImage::Format_RGB32);
    static QPainter* p = new QPainter(image);
    (void)app;
    return *p;
}

// Discards every Qt message; it is installed before each input is run.
void quiet(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no mode byte.
    if (size < 1)
        return 0;
    QPainter& p = painter();
    qInstallMessageHandler(quiet);
    const uint8_t mode = data[0];
    QString text;
    if (mode & 4) {
        // Raw mode reads bytes in little-endian pairs, so 0x34 0x12 gives U+1234. A trailing odd
        // byte is dropped.
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(ushort(data[i] | (data[i + 1] << 8)));
    } else {
        for (size_t i = 1; i < size; ++i)
            text += QChar(kAlphabet[data[i] % (sizeof kAlphabet / sizeof kAlphabet[0])]);
    }

    // Non-evaluating and parsed from the first 8 characters; the fetcher hands it out at index 0.
    KFormula other(false);
    other.parse(text.left(8));
    KFormula f(mode & 1);
    if (mode & 2)
        f.setReferenceFetcher(new Fetcher(&f, &other));
    QVector<charinfo> info;
    f.parse(text, &info);
    // Parsing must give one charinfo per character plus one for the end position, so 5 characters
    // need 6 entries, and it must leave a root.
    if (info.size() != text.size() + 1 || !f.root())
        __builtin_trap();
    int error = -1;
    // The error code must lie between FORMULA_OK and NO_REFERENCE_SOURCE, and any error must come
    // with a value of 0.
    const double v = f.evaluate({}, &error);
    if (error < FORMULA_OK || error > NO_REFERENCE_SOURCE || (error != FORMULA_OK && v != 0))
        __builtin_trap();
    // A formula that is not evaluating must never report an error.
    if (!(mode & 1) && error != FORMULA_OK)
        __builtin_trap();

    f.setPos(160, 100);
    f.draw(p);
    // Limits caret queries to about 64: with 200 entries the step is 3, querying k = 0, 3, ...,
    // 198.
    const int step = std::max(1, int(info.size()) / 64);
    for (int k = 0; k < info.size(); k += step)
        if (info[k].box)
            f.getCursorPos(info[k].box, info[k].posinbox);
    // the label it shows changes: the formula must lay itself out again
    other.parse(text.right(4));
    f.draw(p);
    // Evaluates again after the new layout; the result is not checked.
    f.evaluate({}, &error);
    return 0;
}
