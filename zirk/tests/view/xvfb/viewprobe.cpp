// A view in a top-level window at a fixed place, for driving with real input
// on an X display. Every change is written as a line to standard output:
//   changed <selected labels> | <label>=(x,y) ...   after documentChanged()
//   status <text>                                   on statusBarMessage
//   state <n>                                       after each button release
//   calculate                                       the double-click hook ran
// Usage: view_probe [sketch or construction file]; a construction shows its
// list to the right of the view. Without a file it builds a small sketch:
// points A (100, 100), B (300, 100), C (200, 250), D (260, 250), segment AB,
// the circle about C through D, the triangle ABC and the distance from A to B
// shown at (450, 400).
#include "view/zirkconstructionlist.h"
#include "view/zirkview.h"

#include "tests/support/refs.h"

#include "document/zirkconstruction.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "document/zirkfile.h"
#include "formula/kformula.h"
#include "graph/g_kinds.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTextStream>
#include <QHBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void line(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

G_ref* point(ZirkDocument* doc, double x, double y)
{
    G_ref* r = freePoint(*doc, x, y);
    r->labelVisible = true;
    return r;
}

ZirkDocument* sampleSketch()
{
    auto* doc = new ZirkDocument;
    G_ref* a = point(doc, 100, 100);
    G_ref* b = point(doc, 300, 100);
    G_ref* c = point(doc, 200, 250);
    G_ref* d = point(doc, 260, 250);
    doc->createRef(G_SEGMENT, G_SEGMENT_TWO_POINTS, {a, b})->labelVisible = true;
    doc->createRef(G_CIRCLE, G_CIRCLE_TWO_POINTS, {c, d})->labelVisible = true;
    doc->createRef(G_POLYGON, G_POLYGON_VERTICES, {a, b, c});
    doc->selection().selectOnly(G_refs{a, b});
    doc->measureDistance();
    // The measurement at a fixed place, for double-clicks.
    if (auto* v = dynamic_cast<G_valueObject*>(doc->selection().refs().first()->object))
        v->position = G_point(450, 400);
    doc->selection().clear();
    doc->setModified(false);
    return doc;
}

QString describe(ZirkDocument* doc)
{
    QStringList selected;
    for (G_ref* r : doc->selection().refs())
        selected << KFormula::formulaToPlain(r->label.text());
    QStringList points;
    for (G_ref* r : doc->allRefs) {
        if (r->type == G_POINT && !r->deleted && r->object) {
            const G_point p = r->object->getPoint();
            points << QStringLiteral("%1=(%2,%3)")
                          .arg(KFormula::formulaToPlain(r->label.text()))
                          .arg(p.x, 0, 'f', 1)
                          .arg(p.y, 0, 'f', 1);
        }
    }
    return QStringLiteral("changed ") + selected.join(QLatin1Char(',')) + QStringLiteral(" | ")
        + points.join(QLatin1Char(' '));
}

// Reports the interaction state once a button is released.
class ReleaseWatch : public QObject
{
public:
    explicit ReleaseWatch(ZirkView* view) : view(view) { }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == view && e->type() == QEvent::MouseButtonRelease) {
            QMetaObject::invokeMethod(
                view, [v = view] { line(QStringLiteral("state %1").arg(v->interactionState())); },
                Qt::QueuedConnection);
        }
        return false;
    }
    ZirkView* view;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ZirkDocument* doc = nullptr;
    if (argc > 1) {
        QString message;
        doc = loadZirkFile(QString::fromLocal8Bit(argv[1]), &message);
        if (!doc) {
            std::fprintf(stderr, "%s\n", message.toUtf8().constData());
            return 1;
        }
    } else {
        doc = sampleSketch();
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("zirk-probe"));
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* view = new ZirkView(doc, &window);
    view->setFixedSize(640, 480);
    layout->addWidget(view);
    // A construction shows its list beside the view.
    if (doc->isConstruction()) {
        auto* list = new ZirkConstructionList(static_cast<ZirkConstruction*>(doc), &window);
        list->setFixedSize(400, 480);
        layout->addWidget(list);
    }
    window.setFixedSize(layout->sizeHint());
    window.move(0, 0);

    QObject::connect(doc, &ZirkDocument::documentChanged, [doc] { line(describe(doc)); });
    QObject::connect(view, &ZirkView::statusBarMessage,
                     [](const QString& t) { line(QStringLiteral("status ") + t); });
    zirkDialogHooks().calculate = [](ZirkDocument*, const QString&, const G_refs&, QString*, G_refs*) {
        line(QStringLiteral("calculate"));
        return false;
    };
    ReleaseWatch watch(view);
    view->installEventFilter(&watch);

    window.show();
    if (argc > 1)
        QMetaObject::invokeMethod(view, &ZirkView::viewZoomFit, Qt::QueuedConnection);
    line(QStringLiteral("ready"));
    return app.exec();
}
