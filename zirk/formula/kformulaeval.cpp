// Evaluation: the value of a box tree for a table of names.
#include "formula/kformula.h"

#include <charconv>
#include <cmath>

using namespace formulachars;

namespace {

// Strict decimal reading: digits with at most one ".", whatever the locale.
bool readDecimal(const QString& t, double& value)
{
    // The 400-character limit keeps the copy within buf; from_chars reads independent of the
    // locale, and the fixed format allows no exponent.
    if (t.isEmpty() || t.size() > 400)
        return false;
    char buf[401];
    bool digit = false, dot = false;
    for (int i = 0; i < t.size(); ++i) {
        const ushort c = t.at(i).unicode();
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
        buf[i] = char(c);
    }
    if (!digit)
        return false;
    const auto res = std::from_chars(buf, buf + t.size(), value, std::chars_format::fixed);
    return res.ec == std::errc() || res.ec == std::errc::result_out_of_range;
}

} // namespace

double KFormula::evaluate(const QMap<QString, double>& table, int* error, box* b)
{
    int err = FORMULA_OK;
    double v = 0;
    if (evaluating) {
        if (!b)
            b = root();
        // An empty formula has no root and reports EMPTY_OPERAND.
        if (b)
            v = eval(b, table, err);
        else
            err = EMPTY_OPERAND;
    }
    if (error)
        *error = err;
    return err ? 0 : v;
}

double KFormula::eval(box* b, const QMap<QString, double>& table, int& err)
{
    // A reference's value comes from the fetcher; without one the formula cannot reach its
    // objects.
    if (b->isReference()) {
        if (!fetcher) {
            err = NO_REFERENCE_SOURCE;
            return 0;
        }
        return fetcher->valueAt(b->referenceIndex());
    }
    // Whether the text is a number is decided once and cached in the box, so repeated evaluations
    // skip the reading.
    if (b->type == TEXT_BOX) {
        if (b->numberState == box::Number::Yes)
            return b->numberValue;
        const QString t = b->text.trimmed();
        if (b->numberState == box::Number::Unknown)
            b->numberState = readDecimal(t, b->numberValue) ? box::Number::Yes : box::Number::No;
        if (b->numberState == box::Number::Yes)
            return b->numberValue;
        if (!t.isEmpty()) {
            const auto it = table.constFind(t);
            if (it != table.constEnd())
                return it.value();
            err = UNKNOWN_NAME;
            return 0;
        }
        // Empty text is an operand that normalisation filled in: as a root's index it means 2,
        // left of plus, minus or a bracket operator 0 (so "-x" is 0 - x), and on either side of a
        // juxtaposition 1, the neutral factor.
        const box* p = b->parent;
        if (p && p->b1 == b) {
            if (p->type == ROOT)
                return 2;
            if (p->type == PLUS || p->type == MINUS || isBracketOperator(ushort(p->type)))
                return 0;
        }
        if (p && p->type == JUXTAPOSE)
            return 1;
        err = EMPTY_OPERAND;
        return 0;
    }

    double l = 0, r = 0;
    bool function = false;
    if (b->b1) {
        l = eval(b->b1, table, err);
        if (err) {
            // An unknown name left of a juxtaposition is taken as a function name: for "sin x"
            // with no sin in the table, the error is cleared and the right operand becomes the
            // argument; a name present in the table multiplies instead.
            if (err == UNKNOWN_NAME && b->type == JUXTAPOSE) {
                err = FORMULA_OK;
                function = true;
            } else {
                return 0;
            }
        }
    }
    // The right operand is evaluated only after the left one succeeded or became a function name.
    if (b->b2) {
        r = eval(b->b2, table, err);
        if (err)
            return 0;
    }
    switch (b->type) {
    // A parenthesis has an empty left operand, so its value is the right one's.
    case PAREN:
        return r;
    case PLUS:
        return l + r;
    case MINUS:
        return l - r;
    case TIMES:
        return l * r;
    case SLASH:
    case FRACTION:
        if (r == 0) {
            err = DIVISION_BY_ZERO;
            return 0;
        }
        return l / r;
    case ABSOLUTE:
        return std::fabs(r);
    case SUPERSCRIPT:
        return std::pow(l, r);
    // l is the index and r the radicand: index 3 and radicand 8 give 8^(1/3) = 2. An index of 0
    // counts as division by zero, and a negative radicand is refused whatever the index.
    case ROOT:
        if (l == 0) {
            err = DIVISION_BY_ZERO;
            return 0;
        }
        if (r < 0) {
            err = NEGATIVE_RADICAND;
            return 0;
        }
        return std::pow(r, 1 / l);
    case JUXTAPOSE: {
        if (!function)
            return l * r;
        // A function call needs a plain text name on the left.
        if (!b->b1 || b->b1->type != TEXT_BOX) {
            err = BAD_FUNCTION;
            return 0;
        }
        const QString name = b->b1->text.trimmed();
        if (name == QLatin1String("sqrt"))
            return std::sqrt(r);
        if (name == QLatin1String("log"))
            return std::log(r);
        if (name == QLatin1String("exp"))
            return std::exp(r);
        if (name == QLatin1String("floor"))
            return std::floor(r);
        if (name == QLatin1String("ceil"))
            return std::ceil(r);
        if (name == QLatin1String("abs"))
            return std::fabs(r);
        if (name == QLatin1String("sin"))
            return std::sin(r);
        if (name == QLatin1String("cos"))
            return std::cos(r);
        if (name == QLatin1String("tan"))
            return std::tan(r);
        if (name == QLatin1String("sinh"))
            return std::sinh(r);
        if (name == QLatin1String("cosh"))
            return std::cosh(r);
        if (name == QLatin1String("tanh"))
            return std::tanh(r);
        if (name == QLatin1String("asin"))
            return std::asin(r);
        if (name == QLatin1String("acos"))
            return std::acos(r);
        if (name == QLatin1String("atan"))
            return std::atan(r);
        err = BAD_FUNCTION;
        return 0;
    }
    // Any other operator, relations and subscripts included, gives 0 without an error.
    default:
        return 0;
    }
}
