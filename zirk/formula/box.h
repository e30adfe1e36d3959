// One node of a laid-out formula: a text, a symbol, an operator with its two
// operands, or a reference that shows the root of another formula. Boxes are
// owned by their KFormula; the pointers between them are plain links.
#ifndef ZIRK_FORMULA_BOX_H
#define ZIRK_FORMULA_BOX_H

#include <QFont>
#include <QRect>
#include <QString>
#include <QVector>

class QColor;
class QPainter;

// Writes the warning "ASSERT: "expr" in source (line)" when cond is false and
// returns cond, so that callers can go on with a safe fallback.
bool formulaCheck(bool cond, const char* expr, const char* source, int line);
#define FORMULA_CHECK(cond, expr, source) formulaCheck(bool(cond), expr, source, __LINE__)

class box
{
public:
    // A text box (type TEXT_BOX), or a symbol box when text is one symbol character.
    explicit box(const QString& text);
    // An operator box. A reference type (19000..19999) shows b1 without owning
    // it and registers with it; any other type becomes the parent of b1 and b2.
    box(int type, box* b1, box* b2);
    virtual ~box();

    box(const box&) = delete;
    box& operator=(const box&) = delete;

    // Lays the box out when dirty. fontsize -1 means the painter's point size;
    // a given font's point size wins; sizes are never below 10.
    virtual void calculate(QPainter& p, int fontsize = -1, const QFont* f = nullptr);
    virtual void draw(QPainter& p, int x, int y, const QFont* f = nullptr, void* spare = nullptr,
                      const QColor* color = nullptr);
    // Caret rectangle for position posinbox of target when this box is drawn
    // at (x, y); an empty rectangle when target is not in this tree.
    virtual QRect getCursorPos(const box* target, int posinbox, int x, int y);

    // Marks this box, its parents and every reference showing any of them dirty.
    void makeDirty();

    bool isReference() const;
    int referenceIndex() const { return type - 19000; }
    bool isEmptyText() const { return type == 116 && text.isEmpty(); }
    // Whether the box takes only one pixel (an empty operand that draws nothing).
    bool isOnePixel() const { return rect.width() <= 1; }

    // Called by a matrix or an operator box when one of its operands goes away.
    virtual void forgetChild(box* child);

    int type;
    QString text;
    QFont font;
    QRect rect;
    int relx = 0, rely = 0;
    int lastx = 0, lasty = 0;
    int fontSize = 25;
    box* b1 = nullptr;
    box* b2 = nullptr;
    box* parent = nullptr;
    QVector<box*> references;
    int b1x = 0, b1y = 0, b2x = 0, b2y = 0;
    bool dirty = true;

    // Layout results the drawing and the caret need again.
    int axis = 0;        // baseline offset below the axis (the "axis shift")
    int slant = 0;       // E of a root sign
    int glyphHeight = 0; // font height at the last layout

    // Set while the box is on the call stack of a layout, a draw or a caret
    // query; a reference that would enter such a box again (a formula showing
    // itself) treats its target as missing instead of recursing for ever.
    bool busy = false;

    // Cached reading of the text as a decimal number (evaluation is hot).
    enum class Number : unsigned char { Unknown, Yes, No };
    Number numberState = Number::Unknown;
    double numberValue = 0;

protected:
    void layoutStart(QPainter& p, int fontsize, const QFont* f);
    void layoutFinish(QPainter& p);

    QFont savedFont;
    int plusHeight = 0;

private:
    void layoutText(QPainter& p);
    void layoutSymbol(QPainter& p);
    void drawSymbol(QPainter& p, int x, int y);
    bool emptyIsOnePixel() const;
};

#endif
