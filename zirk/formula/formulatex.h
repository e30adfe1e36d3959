// Formula text as TeX math, for figures that go into LaTeX documents: the
// box tree of a parsed formula written with TeX's own constructs, so that
// subscripts, fractions, roots and Greek letters look as TeX sets them.
#ifndef ZIRK_FORMULA_FORMULATEX_H
#define ZIRK_FORMULA_FORMULATEX_H

#include <QString>

class KFormula;
class box;

// The TeX math of a parsed formula (without the surrounding dollars).
// References show the formula they point at when the formula has been laid
// out or has a fetcher; otherwise nothing. Words (four letters or more, or
// text with spaces) are set upright with \text, short names as math italics.
// Characters TeX cannot set from plain pdflatex become "?".
// Needs amsmath (\text, \overset, \underset, matrix).
QString formulaToTex(const KFormula& formula);
// The same for a formula string in formula notation (parsed as a label).
QString formulaTextToTex(const QString& formulaText);
// The same for one box and everything under it.
QString boxToTex(const box* b);
// The formula as one line of text, as a reader would type it: Greek letters
// as themselves, scripts as ^ and _, fractions as a/b, roots as sqrt(...).
// For places that cannot set formulas (texts of an SVG).
QString formulaToLine(const KFormula& formula);
// Text for TeX's text mode: the special characters escaped, signs and Greek
// letters as math, unknown characters "?".
QString texEscapeText(const QString& text);

#endif
