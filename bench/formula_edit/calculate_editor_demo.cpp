// A sketch with two measurements in a view, and the calculate editor open
// on it as "measureCalculate()" opens it. Prints the new calculation's
// formula and value when the editor is closed with OK.
#include "dialogs/zirkdialogs.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"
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
    auto point = [&](double x, double y) {
        G_ref* r = doc->createRef(G_POINT, G_POINT_FREE, {});
        static_cast<G_pointObject*>(r->object)->point = G_point(x, y);
        r->update();
        return r;
    };
    G_ref* a = point(60, 60);
    G_ref* b = point(63, 64);
    G_ref* c = point(60, 200);
    G_ref* d = point(300, 200);
    auto measure = [&](G_ref* p, G_ref* q, double x, double y) {
        G_ref* m = doc->createRef(G_MEASURE, G_MEASURE_DISTANCE, {p, q});
        auto* v = static_cast<G_valueObject*>(m->object);
        v->translate(G_point(x, y) - v->position);
        m->update();
        return m;
    };
    measure(a, b, 200, 80);
    measure(c, d, 200, 140);
    doc->clearSelection();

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
