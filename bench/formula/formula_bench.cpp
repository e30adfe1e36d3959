// Speed of the formula engine on the work a view repeats on every repaint:
// parsing and laying out a label, and evaluating a calculation.
#include "formula/kformula.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

namespace {

QPainter& painter()
{
    // Image and painter are made once with new and never deleted, so every benchmark lays out
    // against the same active painter and its 20-point font.
    static QImage* image = new QImage(200, 100, QImage::Format_RGB32);
    static QPainter* p = [] {
        auto* q = new QPainter(image);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSize(20);
        q->setFont(f);
        return q;
    }();
    return *p;
}

class Values : public ReferenceFetcher
{
public:
    Values() { label.parse(QStringLiteral("m")); }
    KFormula* formulaAt(int) override { return &label; }
    // Reference i has value 1.25 + i, so reference 0 is 1.25 and reference 1 is 2.25; every index
    // gets the same label formula.
    double valueAt(int i) override { return 1.25 + i; }
    KFormula label{false};
};

// A label as users name objects: a letter with a subscript.
const QString kLabelPlain = QStringLiteral("P_(12)");

void BM_LabelParseAndLayout(benchmark::State& state)
{
    QPainter& p = painter();
    // Converted once, outside the loop, so only parse and layout are timed; the next benchmark
    // also times the conversion.
    const QString text = KFormula::plainToFormula(kLabelPlain);
    KFormula f(false);
    for (auto _ : state) {
        f.parse(text);
        f.calculate(p);
        benchmark::DoNotOptimize(f.size());
    }
}
BENCHMARK(BM_LabelParseAndLayout);

void BM_LabelFromPlainTextParseAndLayout(benchmark::State& state)
{
    QPainter& p = painter();
    KFormula f(false);
    for (auto _ : state) {
        f.parse(KFormula::plainToFormula(kLabelPlain));
        f.calculate(p);
        benchmark::DoNotOptimize(f.size());
    }
}
BENCHMARK(BM_LabelFromPlainTextParseAndLayout);

void BM_LabelDrawUnchanged(benchmark::State& state)
{
    QPainter& p = painter();
    KFormula f(false);
    f.parse(KFormula::plainToFormula(kLabelPlain));
    // Parsed once and placed at the image's centre (100, 50); the loop times draw alone.
    f.setPos(100, 50);
    for (auto _ : state)
        f.draw(p);
}
BENCHMARK(BM_LabelDrawUnchanged);

// A calculation of about twenty boxes: most operators, two references and a function.
QString calculationText()
{
    QString s = KFormula::plainToFormula(QStringLiteral("sqrt((a)/(4))*3-2^(3)+abs(b-1)/0.5+sin 1"));
    // In the converted text, the letters a and b become references 0 and 1, whose values Values
    // gives.
    s.replace(QLatin1Char('a'), formulachars::referenceChar(0));
    s.replace(QLatin1Char('b'), formulachars::referenceChar(1));
    return s;
}

void BM_EvaluateCalculation(benchmark::State& state)
{
    KFormula f(true);
    f.setReferenceFetcher(new Values);
    f.parse(calculationText());
    int error = 0;
    double sum = 0;
    for (auto _ : state) {
        // Each pass evaluates the same parsed formula and adds the result to sum, so the optimiser
        // cannot drop the work.
        sum += f.evaluate({}, &error);
        benchmark::DoNotOptimize(sum);
    }
    // error holds the code left by the last evaluation.
    if (error != FORMULA_OK)
        state.SkipWithError("calculation failed");
    state.counters["boxes"] = double(f.allBoxes().size());
}
BENCHMARK(BM_EvaluateCalculation);

void BM_CalculationParse(benchmark::State& state)
{
    KFormula f(true);
    f.setReferenceFetcher(new Values);
    const QString text = calculationText();
    for (auto _ : state) {
        f.parse(text);
        benchmark::DoNotOptimize(f.root());
    }
}
BENCHMARK(BM_CalculationParse);

} // namespace
