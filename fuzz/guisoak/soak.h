#pragma once

// What the parts of the soak share: one random source, the step counter,
// tracing, failing, and the ways a person points at things on the screen.
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <random>

class G_ref;
class KFormulaEdit;
class QWidget;
class ZirkAsker;
class ZirkView;
class ZirkWindow;

namespace soak {

extern std::mt19937_64 gRandom;
extern quint64 gSeed;
extern qint64 gStep;
// Which table of steps runs: 1 the first one (clicks, drags, menus, undo,
// views), kept so that replays recorded with it still take the same steps;
// 2 adds playing constructions, label drags, the construction list and the
// formula editors.
extern int gMix;
constexpr int latestMix = 2;
// Where the soak's files go.
extern QString gScratch;

// 0 .. n-1; 0 for n <= 0.
int pick(int n);
// One time in n.
bool oneIn(int n);
void trace(const QString& what);
[[noreturn]] void fail(const QString& what);

Qt::KeyboardModifiers someModifiers();
QPoint somewhere(QWidget* widget);

// Where a click would hit the object in the view: a point of it nearest to
// a random spot, when that lies in the visible area; false when the object
// is not shown there.
bool objectPosition(ZirkView* view, G_ref* ref, QPoint* at);
// The centre of the object's label in the view, when it is shown there.
bool labelPosition(ZirkView* view, G_ref* ref, QPoint* at);

// Runs the window's menu entry with this slot (and parameter, for entries
// that carry one) when the entry is enabled; false when there is none.
bool command(ZirkWindow* window, const char* slot, int parameter = -1);

// Remembers how each document that is new since the last call started: a
// step that opens a window and changes its document at once calls it in
// between.
void noteNewDocuments();

// One step of each table.
void stepFirstMix();
void stepLatestMix();

// The answerer that replies at random; in the latest mix it works the
// formula editors, the matrix size and the recursion depth like a person.
ZirkAsker* randomAsker();

// Types, moves, deletes and clicks the tool buttons of a formula editor.
void workFormulaEditor(KFormulaEdit* editor, QWidget* dialog);

} // namespace soak
