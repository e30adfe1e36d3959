// A sketch with two measurements in a view, and the calculate editor open
// on it as "measureCalculate()" opens it. Prints the new calculation's
// formula and value when the editor is closed with OK.
#include "tests/support/refs.h"

#include "dialogs/zirkdialogs.h"
#include "document/zirkdialoghooks.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto* doc = new ZirkDocument;
    G_ref* a = addPoint(*doc, 60, 60);
    G_ref* b = addPoint(*doc, 63, 64);
    G_ref* c = addPoint(*doc, 60, 200);
    G_ref* d = addPoint(*doc, 300, 200);
    addValue(*doc, G_MEASURE, G_MEASURE_DISTANCE, {a, b}, 200, 80);
    addValue(*doc, G_MEASURE, G_MEASURE_DISTANCE, {c, d}, 200, 140);
    doc->selection().clear();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("sketch"));
    auto* view = new ZirkView(doc, &window);
    window.setCentralWidget(view);
    QObject::connect(view, &ZirkView::statusBarMessage, window.statusBar(),
                     [&window](const QString& t) { window.statusBar()->showMessage(t); });
    window.resize(480, 420);
    window.move(20, 40);
    window.show();
    view->setTransform(0, 0, 1);

    zirkInstallDialogs();
    QTimer::singleShot(300, [doc] {
        doc->measureCalculate();
        G_ref* last = doc->allRefs.last();
        if (last->type == G_CALCULATE)
            std::printf("calculation made, value %.4f\n", last->object->getValue());
        else
            std::printf("no calculation\n");
        std::fflush(stdout);
    });
    return app.exec();
}
