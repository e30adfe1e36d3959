// The construction list driven by explicit mouse events: rows, selection by
// clicking and dragging, scrolling to the selection, and staying harmless
// without a press or without its document.
#include "view/zirkconstructionlist.h"

#include "document/zirkconstruction.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "view/zirkview.h"

#include "tests/support/refs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Builds the event at a point in the widget, with its screen position mapped from it, and delivers
// it at once with sendEvent, so the list's state can be checked on the next line without running
// the event loop. A move passes NoButton as the changed button and LeftButton as held, as a drag
// does.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestConstructionList : public QObject
{
    Q_OBJECT

private:
    // Declared before list, so when the test object dies the list goes first.
    std::unique_ptr<ZirkConstruction> doc;
    std::unique_ptr<ZirkConstructionList> list;

    // Each point is made as a user's action, so documentChanged fires once per point before the
    // list exists. Waiting for the window to be exposed gives the list its real size, and
    // redrawBuffer fills rowBottoms and the buffer before any test reads them.
    void open(int points, int w = 500, int h = 200)
    {
        doc = std::make_unique<ZirkConstruction>();
        for (int i = 0; i < points; ++i)
            freePoint(*doc, 10 * i, 10);
        list = std::make_unique<ZirkConstructionList>(doc.get());
        list->resize(w, h);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->redrawBuffer();
    }
    // rowBottoms holds the bottom y of each shown row, the first row starting at 0, so the centre
    // is the midpoint of the row's top and bottom. For bottoms {20, 45}, row 1 is at y = (20 + 45)
    // / 2 = 32, always at x = 40.
    QPoint rowCentre(int row) const
    {
        const QList<int>& b = list->rowBottoms();
        const int top = row == 0 ? 0 : b.at(row - 1);
        return QPoint(40, (top + b.at(row)) / 2);
    }

private slots:
    // Every test starts from the program state that ZirkView resets here, whatever an earlier test
    // left.
    void init() { ZirkView::resetProgramState(); }
    void cleanup()
    {
        list.reset();
        doc.reset();
    }

    void emptyConstructionIsAWhitePanel()
    {
        open(0);
        // With no rows, neither bar has anywhere to scroll.
        QCOMPARE(list->verticalBar()->maximum(), 0);
        QCOMPARE(list->horizontalBar()->maximum(), 0);
        const QImage image = list->buffer().toImage();
        QCOMPARE(QColor(image.pixel(100, 100)), QColor(Qt::white));
        // Presses and moves on it do nothing.
        mouse(list.get(), QEvent::MouseMove, QPoint(10, 10), Qt::NoButton, Qt::LeftButton);
        mouse(list.get(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        mouse(list.get(), QEvent::MouseMove, QPoint(10, 300), Qt::NoButton, Qt::LeftButton);
        QVERIFY(!list->autoScrolling());
    }

    void rowsAreTypesetAndSelectedOnABlueBand()
    {
        open(30);
        const int shown = int(list->rowBottoms().size());
        // Thirty rows do not fit in 200 pixels, so only some are shown.
        QVERIFY(shown >= 3 && shown < 30);
        // The vertical bar counts rows: a maximum of 29 lets any of the 30 objects be the top row.
        QCOMPARE(list->verticalBar()->maximum(), 29);
        mouse(list.get(), QEvent::MouseButtonPress, rowCentre(1), Qt::LeftButton, Qt::LeftButton);
        mouse(list.get(), QEvent::MouseButtonRelease, rowCentre(1), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(doc->selection().refs().count(), 1);
        QCOMPARE(doc->selection().refs().first(), doc->allRefs.at(1));
        const QImage image = list->buffer().toImage();
        // The band is sampled near the right edge, at the centre of the clicked row and of the row
        // above it.
        QCOMPARE(QColor(image.pixel(list->width() - 40, rowCentre(1).y())), QColor(0, 0, 255));
        QCOMPARE(QColor(image.pixel(list->width() - 40, rowCentre(0).y())), QColor(Qt::white));
        // Shift toggles one row and keeps the rest.
        mouse(list.get(), QEvent::MouseButtonPress, rowCentre(2), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
        mouse(list.get(), QEvent::MouseButtonRelease, rowCentre(2), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(doc->selection().refs().count(), 2);
        mouse(list.get(), QEvent::MouseButtonPress, rowCentre(1), Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
        mouse(list.get(), QEvent::MouseButtonRelease, rowCentre(1), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(doc->selection().refs().count(), 1);
        QCOMPARE(doc->selection().refs().first(), doc->allRefs.at(2));
    }

    void draggingBelowTheRowsScrollsAndExtendsTheSelection()
    {
        open(30);
        const int shown = int(list->rowBottoms().size());
        mouse(list.get(), QEvent::MouseButtonPress, rowCentre(1), Qt::LeftButton, Qt::LeftButton);
        // Three pixels under the last shown row's bottom counts as below the rows.
        const QPoint below(40, list->rowBottoms().last() + 3);
        mouse(list.get(), QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        QVERIFY(list->autoScrolling());
        // The first move below scrolls one row at once, and the selection runs from the pressed
        // row to the new last shown one.
        QCOMPARE(list->topItem(), 1);
        QCOMPARE(doc->selection().refs().count(), shown); // rows 1 .. shown
        // The same position again scrolls one more row and adds one more object.
        mouse(list.get(), QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(list->topItem(), 2);
        QCOMPARE(doc->selection().refs().count(), shown + 1);
        // Back up to the first shown row (object 2): the range shrinks to
        // objects 1 and 2; above the panel it scrolls back to the anchor.
        mouse(list.get(), QEvent::MouseMove, rowCentre(0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(doc->selection().refs().count(), 2);
        QVERIFY(doc->allRefs.at(1)->selected && doc->allRefs.at(2)->selected);
        // Above the panel the list scrolls back until the pressed row is the top again, and the
        // selection shrinks to that row alone.
        mouse(list.get(), QEvent::MouseMove, QPoint(40, -5), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(list->topItem(), 1);
        QCOMPARE(doc->selection().refs().count(), 1);
        QCOMPARE(doc->selection().refs().first(), doc->allRefs.at(1));
        mouse(list.get(), QEvent::MouseButtonRelease, rowCentre(0), Qt::LeftButton, Qt::NoButton);
        QVERIFY(!list->autoScrolling());
    }

    void autoScrollStopsWhenTheReleaseIsLost()
    {
        open(30);
        mouse(list.get(), QEvent::MouseButtonPress, rowCentre(1), Qt::LeftButton, Qt::LeftButton);
        mouse(list.get(), QEvent::MouseMove, QPoint(40, list->height() + 20), Qt::NoButton, Qt::LeftButton);
        QVERIFY(list->autoScrolling());
        // The button is not down any more as far as the system knows.
        list->autoScroll();
        QVERIFY(!list->autoScrolling());
        const int top = list->topItem();
        // Fifty milliseconds of event loop would let any leftover timer scroll again; the top row
        // must stay put.
        QTest::qWait(50);
        QCOMPARE(list->topItem(), top);
    }

    void selectingBelowTheShownRowsScrollsThereOnce()
    {
        open(30);
        const int shown = int(list->rowBottoms().size());
        // The first row that is not shown any more.
        G_ref* next = doc->allRefs.at(shown);
        doc->selection().add(next);
        emit doc->documentChanged();
        // The first hidden object, once selected, is scrolled to the top row: topItem equals the
        // number of rows that were shown.
        QCOMPARE(list->topItem(), shown);
        // Scrolling away and redrawing does not jump back while the same
        // object stays the last selected.
        list->verticalBar()->setValue(0);
        QCOMPARE(list->topItem(), 0);
        emit doc->documentChanged();
        QCOMPARE(list->topItem(), 0);
        // A row already shown does not scroll.
        doc->selection().add(doc->allRefs.at(2));
        emit doc->documentChanged();
        QCOMPARE(list->topItem(), 0);
    }

    void survivesItsDocument()
    {
        open(5);
        // The construction dies while the list lives; cleanup's doc.reset then has nothing left to
        // delete.
        doc.reset();
        QVERIFY(!list->document());
        list->redrawBuffer();
        mouse(list.get(), QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        mouse(list.get(), QEvent::MouseMove, QPoint(10, 300), Qt::NoButton, Qt::LeftButton);
        QVERIFY(!list->autoScrolling());
    }

    void horizontalBarKeepsAnOffsetBeyondTheWidestRow()
    {
        // Only 120 pixels wide, the list is narrower than its rows, so the horizontal bar has a
        // range.
        open(3, 120, 200);
        QScrollBar* bar = list->horizontalBar();
        const int max = bar->maximum();
        QVERIFY(max > 0);
        bar->setValue(max);
        QCOMPARE(list->horizontalOffset(), max);
        // Wider now: the rows would need less, but the maximum stays at the
        // offset until the user scrolls back.
        list->resize(300, 200);
        QCOMPARE(list->horizontalOffset(), max);
        QCOMPARE(bar->maximum(), max);
        bar->setValue(0);
        // At offset 0 the maximum falls back to what the 300-pixel width needs.
        QVERIFY(bar->maximum() < max);
    }
};

// QTEST_MAIN supplies main and the application object; the moc include after it is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestConstructionList)
#include "zirkconstructionlist_test.moc"
