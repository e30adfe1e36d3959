// Shared helpers of the formula tests: an application for fonts, readable
// spellings of the structural characters, and a fetcher over plain arrays.
#ifndef ZIRK_TESTS_FORMULA_FORMULATEST_H
#define ZIRK_TESTS_FORMULA_FORMULATEST_H

#include "formula/kformula.h"

#include "tests/support/warningcatcher.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QVector>

#include <memory>

// Fonts need a GUI application (on the offscreen platform in the tests).
inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "formula_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

// Writes a formula string with stand-ins for the structural codes:
//   ÷ FRACTION  √ ROOT  ↑ SUPERSCRIPT  ↓ SUBSCRIPT  · JUXTAPOSE  ⇑ OVERSCRIPT
//   ⇓ UNDERSCRIPT  ◸ LEFT_SUPERSCRIPT  ◺ LEFT_SUBSCRIPT  ▦ MATRIX
//   § ELEMENT_SEPARATOR  ⟨ HIDDEN_OPEN  ⟩ HIDDEN_CLOSE
//   @d reference d (one digit)  $c symbol character c  ∫ ∑ ∏ → the four shapes
inline QString F(const QString& readable)
{
    QString out;
    for (int i = 0; i < readable.size(); ++i) {
        const QChar c = readable.at(i);
        switch (c.unicode()) {
        case u'÷':
            out += QChar(ushort(FRACTION));
            break;
        case u'√':
            out += QChar(ushort(ROOT));
            break;
        case u'↑':
            out += QChar(ushort(SUPERSCRIPT));
            break;
        case u'↓':
            out += QChar(ushort(SUBSCRIPT));
            break;
        case u'·':
            out += QChar(ushort(JUXTAPOSE));
            break;
        case u'⇑':
            out += QChar(ushort(OVERSCRIPT));
            break;
        case u'⇓':
            out += QChar(ushort(UNDERSCRIPT));
            break;
        case u'◸':
            out += QChar(ushort(LEFT_SUPERSCRIPT));
            break;
        case u'◺':
            out += QChar(ushort(LEFT_SUBSCRIPT));
            break;
        case u'▦':
            out += QChar(ushort(MATRIX));
            break;
        case u'§':
            out += QChar(ushort(ELEMENT_SEPARATOR));
            break;
        case u'⟨':
            out += QChar(ushort(HIDDEN_OPEN));
            break;
        case u'⟩':
            out += QChar(ushort(HIDDEN_CLOSE));
            break;
        case u'∫':
            out += QChar(ushort(INTEGRAL_SIGN));
            break;
        case u'∑':
            out += QChar(ushort(SUM_SIGN));
            break;
        case u'∏':
            out += QChar(ushort(PRODUCT_SIGN));
            break;
        case u'→':
            out += QChar(ushort(ARROW_SIGN));
            break;
        case u'@':
            ++i;
            out += QChar(ushort(REFERENCE_BASE + (readable.at(i).unicode() - '0')));
            break;
        case u'$':
            ++i;
            out += QChar(ushort(SYMBOL_BASE + readable.at(i).unicode()));
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// A matrix header for w columns and h rows: {w§h}▦
inline QString matrixHeader(int w, int h)
{
    return QStringLiteral("{") + QChar(ushort(w)) + QChar(ushort(ELEMENT_SEPARATOR)) + QChar(ushort(h))
        + QStringLiteral("}") + QChar(ushort(MATRIX));
}

// Values and formulas of referenced objects, held by the test.
class ArrayFetcher : public ReferenceFetcher
{
public:
    QVector<KFormula*> formulas;
    QVector<double> values;
    KFormula* formulaAt(int i) override { return i >= 0 && i < formulas.size() ? formulas[i] : nullptr; }
    double valueAt(int i) override { return i >= 0 && i < values.size() ? values[i] : 0; }
};

// An image to lay formulas out on, with a fixed font.
struct Canvas
{
    explicit Canvas(int pointSize = 20, int w = 400, int h = 300)
        : image((ensureApp(), w), h, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        painter = std::make_unique<QPainter>(&image);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(pointSize);
        painter->setFont(f);
        painter->setPen(QPen(Qt::black, 0));
    }
    QImage image;
    std::unique_ptr<QPainter> painter;
};

#endif
