#include "app/zirkhelpbrowser.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

namespace {
QPointer<ZirkHelpBrowser> theBrowser;
}

ZirkHelpBrowser::ZirkHelpBrowser() : QTextBrowser(nullptr)
{
    setObjectName(QStringLiteral("ZirkHelpBrowser"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Not a reason to keep the program running once every sketch is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setOpenExternalLinks(true);
    connect(this, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(documentTitle()); });
    // The program ends when its last sketch window closes; take the guide along.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

ZirkHelpBrowser::~ZirkHelpBrowser() = default;

ZirkHelpBrowser* ZirkHelpBrowser::instance()
{
    return theBrowser.data();
}

void ZirkHelpBrowser::openPage(const QString& path)
{
    setSource(QUrl::fromLocalFile(path));
    setWindowTitle(documentTitle());
}

ZirkHelpBrowser* ZirkHelpBrowser::showHelp(const QString& path)
{
    if (!theBrowser) {
        theBrowser = new ZirkHelpBrowser;
        theBrowser->resize(640, 480);
    }
    theBrowser->openPage(path);
    theBrowser->show();
    theBrowser->raise();
    theBrowser->activateWindow();
    return theBrowser.data();
}
