/*
 * Runs the program from the application object to its event loop. zirkStart reads configuration
 * defaults first, because the preferences, the language and the window sizes all read from that
 * store. It then offers recovered work before opening the file arguments, so recovered windows
 * come first in the list it returns. zirkMain parses no options, so recovery and signal catching
 * stay on. After the loop ends, zirkMain flushes deferred deletions so that closed windows are
 * really destroyed.
 */
#include "app/zirkstartup.h"

#include "output/zirklanguage.h"

#include "app/zirkrecovery.h"
#include "app/zirkwindow.h"

#include "config/zirkconfig.h"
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
    // Made on the first call with qApp as parent, so the first call must come after the
    // QApplication exists; later calls return the same object.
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
    // Both translators are taken out before reloading, so installing them again below never stacks
    // a second copy.
    QCoreApplication::removeTranslator(translator);
    QCoreApplication::removeTranslator(toolkit);
    const QString language = configGet(QStringLiteral("Language"));
    // A relative "LanguageDir" (the default ".") counts from the program's
    // data folder, not from wherever the program was started.
    const QString dir = zirkLanguageDir();
    // An empty "Language" loads nothing and answers false, which brings back the untranslated
    // texts.
    const bool loaded = !language.isEmpty() && translator->load(language, dir);
    if (!loaded)
        (void)translator->load(QString()); // forget a previous language
    // The toolkit's texts follow only a program translation that loaded, so dialog buttons never
    // appear in a language the rest of the program does not use.
    if (!loaded || !zirkLoadToolkitTranslation(toolkit, dir, language))
        (void)toolkit->load(QString());
    // Translators installed later are searched first, so the program's own translation wins over
    // the toolkit's.
    QCoreApplication::installTranslator(toolkit);
    QCoreApplication::installTranslator(translator);
    return loaded;
}

QList<ZirkWindow*> zirkStart(const QStringList& files, const ZirkStartOptions& options)
{
    configInstallDefaults();
    zirkLoadPreferences();
    zirkLoadTranslation();
    zirkInstallDialogs();

    QList<ZirkWindow*> shown;
    auto show = [&shown](ZirkDocument* document) {
        auto* window = new ZirkWindow(document);
        window->show();
        shown.append(window);
    };
    // An existing keeper is reused; otherwise one is made in the default folder, and qApp owns it.
    if (options.recovery) {
        auto* recovery = ZirkRecovery::current();
        if (!recovery)
            recovery = new ZirkRecovery(ZirkRecovery::defaultFolder(), qApp);
        if (options.catchSignals)
            recovery->catchSignals();
        recovery->offerOrphans(show);
    }
    // Recovered windows count as opened, so no empty sketch is added beside them.
    bool opened = !shown.isEmpty();
    for (const QString& file : files) {
        if (ZirkWindow::openFile(file, nullptr)) {
            opened = true;
            // openFile may only raise a window that is already showing the file (a recovered copy
            // or a repeated argument), so the contains check keeps the list free of duplicates.
            if (ZirkWindow* w = ZirkWindow::windowShowing(file); w && !shown.contains(w))
                shown.append(w);
        }
    }
    // A null document makes the window create a fresh empty sketch.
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
    // The first argument is the program itself, not a file.
    files.removeFirst();
    zirkStart(files);
    const int result = app.exec();
    // Windows closed last are only scheduled for deletion: finish them, so
    // that their documents go (and with them their recovery copies).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
