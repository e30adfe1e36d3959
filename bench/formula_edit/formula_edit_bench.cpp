// Speed of the formula editor where a person feels it: from a key press to
// the repainted editor on a long formula, and the value line of a
// calculation editor after each change.
#include "tests/support/refs.h"

#include "dialogs/zirkcalculateeditor.h"
#include "formula/edit/kformulaedit.h"
#include "formula/formulachars.h"
#include "view/zirkview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QWindow>

namespace {

// About 200 characters: a 2 x 3 matrix of fractions among sums, roots and
// scripts, built with the editor's own operations.
QString longFormula()
{
    FormulaEditCore core;
    core.matrixAsker = [](int* w, int* h, bool* fill) {
        *w = 2;
        *h = 3;
        *fill = false;
        return true;
    };
    auto type = [&](const char* s) {
        for (const char* c = s; *c; ++c)
            core.typeChar(QChar(*c));
    };
    {
        type("ab+");
        core.insertChar(MATRIX);
        for (int k = 0; k < 6; ++k) {
            type("x1");
            core.insertChar(FRACTION);
            type("y2");
            core.moveRight(false);
            core.moveDown(false);
        }
        type("+c");
        core.insertChar(SUPERSCRIPT);
        type("2");
        core.moveRight(false);
        core.insertChar(ROOT);
        type("z+1");
        core.moveEnd(false);
    }
    while (core.text().size() < 200)
        type("+k");
    return core.text();
}

// Counts the paint events a widget really gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }
};

void showExposed(QWidget& w)
{
    w.show();
    for (int i = 0; i < 1000 && !(w.windowHandle() && w.windowHandle()->isExposed()); ++i)
        QApplication::processEvents();
    QApplication::processEvents();
}

void sendKey(QWidget* w, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

// A key typed into the middle of the formula, then taken back with
// Backspace; each key is followed by a synchronous repaint.
void BM_KeystrokeToRepaint(benchmark::State& state)
{
    KFormulaEdit edit;
    edit.resize(1200, 300);
    edit.setText(longFormula());
    showExposed(edit);
    edit.core().setCursor(int(edit.formulaString().size() / 2), false);
    PaintCounter counter;
    edit.installEventFilter(&counter);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            sendKey(&edit, Qt::Key_Backspace, QString());
        else
            sendKey(&edit, Qt::Key_Q, QStringLiteral("q"));
        typed = !typed;
        edit.repaint();
    }
    state.counters["chars"] = double(edit.formulaString().size());
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeystrokeToRepaint)->Unit(benchmark::kMicrosecond);

// Moving the cursor only: no parse, a repaint with the cached carets.
void BM_ArrowToRepaint(benchmark::State& state)
{
    KFormulaEdit edit;
    edit.resize(1200, 300);
    edit.setText(longFormula());
    showExposed(edit);
    edit.core().setCursor(int(edit.formulaString().size() / 2), false);
    PaintCounter counter;
    edit.installEventFilter(&counter);
    bool left = false;
    for (auto _ : state) {
        sendKey(&edit, left ? Qt::Key_Left : Qt::Key_Right, QString());
        left = !left;
        edit.repaint();
    }
    state.counters["paints"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ArrowToRepaint)->Unit(benchmark::kMicrosecond);

// The two halves of a keystroke on the long formula: parsing it with the
// cursor records and laying it out, then drawing it.
void BM_ParseAndLayout200(benchmark::State& state)
{
    const QString text = longFormula();
    KFormula formula(false);
    QFont font(QStringLiteral("utopia"), 25);
    formula.setFont(&font);
    QVector<charinfo> info;
    QPixmap probe(1, 1);
    QPainter p(&probe);
    for (auto _ : state) {
        formula.parse(text, &info);
        formula.calculate(p);
    }
}
BENCHMARK(BM_ParseAndLayout200)->Unit(benchmark::kMicrosecond);

void BM_Draw200(benchmark::State& state)
{
    KFormula formula(false);
    QFont font(QStringLiteral("utopia"), 25);
    formula.setFont(&font);
    formula.parse(longFormula());
    QPixmap buffer(1200, 300);
    QPainter p(&buffer);
    formula.setPos(600, 150);
    for (auto _ : state) {
        p.fillRect(buffer.rect(), Qt::white);
        formula.draw(p);
    }
}
BENCHMARK(BM_Draw200)->Unit(benchmark::kMicrosecond);

struct TwentyMeasurements
{
    ZirkDocument* doc = new ZirkDocument;
    ZirkView* view;
    G_refs measurements;
    TwentyMeasurements()
    {
        for (int i = 0; i < 20; ++i) {
            G_ref* a = addPoint(*doc, i, 0);
            G_ref* b = addPoint(*doc, i, 3 + i);
            measurements.appendPlain(doc->createRef(G_MEASURE, G_MEASURE_DISTANCE, {a, b}));
        }
        view = new ZirkView(doc);
    }
    ~TwentyMeasurements() { delete view; }
    // m0 + m1 * m2 + ... over the twenty references.
    QString formula() const
    {
        QString f;
        for (int i = 0; i < 20; ++i) {
            if (i)
                f += i % 2 ? QStringLiteral("+") : QStringLiteral("*");
            f += formulachars::referenceChar(i);
        }
        return f;
    }
};

// The value line alone: the values of the references in the text, then the
// evaluation of the parsed formula.
void BM_ValueLine20References(benchmark::State& state)
{
    TwentyMeasurements s;
    ZirkCalculateEditor editor(s.view, s.formula(), s.measurements, true, nullptr, s.doc);
    for (auto _ : state)
        editor.formulaChanged(QString());
    state.counters["ok"] = editor.okButton()->isEnabled();
}
BENCHMARK(BM_ValueLine20References)->Unit(benchmark::kMicrosecond);

// A whole change in the calculation editor: the key, the parse and layout,
// and the value line (without the repaint).
void BM_CalculationKeystroke20References(benchmark::State& state)
{
    TwentyMeasurements s;
    ZirkCalculateEditor editor(s.view, s.formula(), s.measurements, true, nullptr, s.doc);
    editor.editor()->core().moveEnd(false);
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            sendKey(editor.editor(), Qt::Key_Backspace, QString());
        else
            sendKey(editor.editor(), Qt::Key_Plus, QStringLiteral("+"));
        typed = !typed;
    }
}
BENCHMARK(BM_CalculationKeystroke20References)->Unit(benchmark::kMicrosecond);

} // namespace
