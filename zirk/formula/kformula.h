// A formula: a string of 16-bit characters with structural codes, parsed into
// a tree of boxes that lays itself out, draws itself and, for calculations,
// evaluates to a number. Nothing here throws; evaluation reports problems
// through an error code.
#ifndef ZIRK_FORMULA_KFORMULA_H
#define ZIRK_FORMULA_KFORMULA_H

#include "formula/box.h"
#include "formula/formulachars.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>

#include <memory>

class KFormula;
class QPainter;

// Evaluation error codes; callers only tell zero from non-zero.
enum FormulaError {
    FORMULA_OK = 0,
    DIVISION_BY_ZERO = 1,
    NEGATIVE_RADICAND = 2,
    UNKNOWN_NAME = 3,
    EMPTY_OPERAND = 4,
    BAD_FUNCTION = 5,
    NO_REFERENCE_SOURCE = 6
};

// How a formula reaches the objects its reference characters stand for.
class ReferenceFetcher
{
public:
    virtual ~ReferenceFetcher();
    // The formula shown in place of reference index (none when unknown).
    virtual KFormula* formulaAt(int index) = 0;
    // The current value of that object.
    virtual double valueAt(int index) = 0;
};

// Where each cursor position of the string ends up in the box tree.
struct charinfo
{
    ::box* box = nullptr;
    int posinbox = 0;
    int posinstr = 0;
    bool left = false;
};

class KFormula
{
public:
    explicit KFormula(bool evaluating = false);
    ~KFormula();

    KFormula(const KFormula&) = delete;
    KFormula& operator=(const KFormula&) = delete;

    // Replaces the boxes by those of text. With info, it is resized to
    // length + 1 and tells for each cursor position its box and place.
    void parse(QString text, QVector<charinfo>* info = nullptr);

    // Value of b (the root when none). Not evaluating: 0 with FORMULA_OK.
    // On any error the result is 0 and *error holds the code.
    double evaluate(const QMap<QString, double>& table, int* error = nullptr, box* b = nullptr);

    void setPos(int x, int y);
    QPoint pos() const { return QPoint(posx, posy); }
    // Lays out every dirty box (and the formulas shown through references).
    void calculate(QPainter& p);
    void draw(QPainter& p);
    // (root width + 8, root height + 8) of the last layout; (0, 0) without boxes.
    QSize size() const;
    QRect getCursorPos(box* b, int posinbox);

    bool isEvaluating() const { return evaluating; }
    box* root() const { return boxes.isEmpty() ? nullptr : boxes.last(); }
    const QVector<box*>& allBoxes() const { return boxes; }
    // The fully grouped string of the last parse (for the editor and tests).
    const QString& normalized() const { return normal; }

    // The formula's own font; none means the painter's font.
    void setFont(const QFont* f);
    const QFont* font() const { return ownFont.get(); }
    void setColor(const QColor* c);
    const QColor* color() const { return ownColor.get(); }
    // Takes ownership; the previous fetcher is deleted.
    void setReferenceFetcher(ReferenceFetcher* f);
    ReferenceFetcher* referenceFetcher() const { return fetcher.get(); }
    // Handed unchanged to box drawing; not owned.
    void setSpare(void* s) { spare = s; }

    static QString plainToFormula(const QString& text);
    static QString formulaToPlain(const QString& formula);
    // The formula as a reader sees it, on one line of ordinary text:
    // subscripts and powers as raised and lowered characters where Unicode
    // has them, Greek letters and signs as their characters, fractions and
    // roots as written by hand ("s₁", "α²", "√(x+1)"). No markup is left.
    // A reference character reads as what reference answers for its index
    // (nothing without it).
    static QString formulaToReader(const QString& formula, const std::function<QString(int)>& reference = {});
    static int findMatchingBracket(const QString& s, int index);

    // Longest string parsed with its structure; longer ones show as plain text,
    // so that pathological input cannot make normalisation quadratic for ever.
    static constexpr int MAX_PARSED_LENGTH = 8192;
    // Deepest box tree built; deeper groups show as plain text, which bounds
    // the recursion of layout, drawing and evaluation.
    static constexpr int MAX_DEPTH = 400;

private:
    void clearBoxes();
    box* buildBoxes(const QString& s, int offset, int n, QVector<charinfo>* info, int depth);
    double eval(box* b, const QMap<QString, double>& table, int& error);
    void markAllDirty();

    bool evaluating;
    QVector<box*> boxes;
    int posx = 0, posy = 0;
    std::unique_ptr<QFont> ownFont;
    void* spare = nullptr;
    std::unique_ptr<QColor> ownColor;
    std::unique_ptr<ReferenceFetcher> fetcher;
    QString normal;
    bool calculating = false;
};

#endif
