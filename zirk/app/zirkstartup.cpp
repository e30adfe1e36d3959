#include "app/zirkstartup.h"

#include "output/zirklanguage.h"

#include "app/zirkrecovery.h"
#include "app/zirkrecursiondialog.h"
#include "app/zirkwindow.h"

#include "app/zirkasker.h"

#include "config/zirkconfig.h"
#include "dialogs/zirkcalculateeditor.h"
#include "dialogs/zirkdialogs.h"
#include "dialogs/zirklabeldialog.h"
#include "dialogs/zirksamplechangedialog.h"
#include "document/zirkdialoghooks.h"
#include "document/zirkdocument.h"
#include "document/zirkpreferences.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QTranslator>

#include <cstdlib>
#include <ctime>

QTranslator* zirkTranslator()
{
    static QTranslator* translator = nullptr;
    if (!translator)
        translator = new QTranslator(qApp);
    return translator;
}

QString zirkLanguageDir()
{
    return zirkResolveLanguageDir(configGet(QStringLiteral("LanguageDir")));
}

void zirkLoadPreferences()
{
    zirkSetPreferences(ZirkPreferences::fromEntries(zirkConfig().entries()));
    ZirkView::reloadPaintSettings();
}

bool zirkLoadTranslation()
{
    QTranslator* translator = zirkTranslator();
    // The toolkit's own texts (dialog buttons) in the same language.
    static QTranslator* toolkit = new QTranslator(qApp);
    QCoreApplication::removeTranslator(translator);
    QCoreApplication::removeTranslator(toolkit);
    const QString language = configGet(QStringLiteral("Language"));
    // A relative "LanguageDir" (the default ".") counts from the program's
    // data folder, not from wherever the program was started.
    const QString dir = zirkLanguageDir();
    const bool loaded = !language.isEmpty() && translator->load(language, dir);
    if (!loaded)
        (void)translator->load(QString()); // forget a previous language
    if (!loaded || !zirkLoadToolkitTranslation(toolkit, dir, language))
        (void)toolkit->load(QString());
    QCoreApplication::installTranslator(toolkit);
    QCoreApplication::installTranslator(translator);
    return loaded;
}

namespace {

// Runs the formula editor through the program's answerer; on OK hands back
// the formula and the objects it refers to.
bool askFormula(ZirkCalculateEditor& editor, QString* formula, G_refs* parents)
{
    const int result =
        zirkAsker().exec(&editor, [&editor] { return editor.run() ? QDialog::Accepted : QDialog::Rejected; });
    if (result != QDialog::Accepted)
        return false;
    *formula = editor.result();
    *parents = editor.references();
    return true;
}

} // namespace

void zirkInstallHooks()
{
    ZirkRecursionDialog::installPlayHook();
    zirkInstallDialogs();
    // The dialogs that block go through the program's answerer, like every
    // other question.
    ZirkDialogHooks& hooks = zirkDialogHooks();
    hooks.calculate = [](ZirkDocument* document, const QString& initial, const G_refs& referable,
                         QString* formula, G_refs* parents) {
        ZirkView* view = ZirkView::currentView(document);
        if (!view)
            return false;
        ZirkCalculateEditor editor(view, initial, referable, true, nullptr, document);
        return askFormula(editor, formula, parents);
    };
    hooks.changeLabel = [](ZirkDocument*, G_ref* object, QString* text) {
        ZirkLabelDialog dialog(object->label.text());
        if (zirkAsker().exec(&dialog) != QDialog::Accepted)
            return false;
        *text = dialog.text();
        return true;
    };
    hooks.changeNumberOfSamples = [](ZirkDocument* document, G_ref* locus) {
        ZirkSampleChangeDialog dialog(locus, document);
        zirkAsker().exec(&dialog);
    };
    ZirkView::hooks().editCalculation = [](ZirkView* v, G_ref* calculation, QString* formula,
                                           G_refs* parents) {
        auto* c = calculation ? dynamic_cast<G_calculateObject*>(calculation->object) : nullptr;
        if (!c || !v->document())
            return false;
        ZirkCalculateEditor editor(v, c->formula(), calculation->parents, false, calculation, v->document());
        return askFormula(editor, formula, parents);
    };
}

QList<ZirkWindow*> zirkStart(const QStringList& files, const ZirkStartOptions& options)
{
    configInstallDefaults();
    zirkLoadPreferences();
    zirkLoadTranslation();
    zirkInstallHooks();

    QList<ZirkWindow*> shown;
    auto show = [&shown](ZirkDocument* document) {
        auto* window = new ZirkWindow(document);
        window->show();
        shown.append(window);
    };
    if (options.recovery) {
        auto* recovery = ZirkRecovery::current();
        if (!recovery)
            recovery = new ZirkRecovery(ZirkRecovery::defaultFolder(), qApp);
        if (options.catchSignals)
            recovery->catchSignals();
        recovery->offerOrphans(show);
    }
    bool opened = !shown.isEmpty();
    for (const QString& file : files) {
        if (ZirkWindow::openFile(file, nullptr)) {
            opened = true;
            if (ZirkWindow* w = ZirkWindow::windowShowing(file); w && !shown.contains(w))
                shown.append(w);
        }
    }
    if (!opened)
        show(nullptr);
    return shown;
}

int zirkMain(int argc, char** argv)
{
    std::srand(unsigned(std::time(nullptr)));
    QApplication app(argc, argv);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    QStringList files = QCoreApplication::arguments();
    files.removeFirst();
    zirkStart(files);
    const int result = app.exec();
    // Windows closed last are only scheduled for deletion: finish them, so
    // that their documents go (and with them their recovery copies).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
