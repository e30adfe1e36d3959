/*
 * Finds the program's data folder, translations and help pages, and installs the program's
 * translator together with the toolkit's matching one.
 */
#include "output/zirklanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QString zirkDataDir()
{
    // Without an application object, the current folder stands in for the executable's folder.
    const QString bin =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir::cleanPath(bin + QStringLiteral("/../share/zirk"));
}

QString zirkResolveLanguageDir(const QString& configured)
{
    if (QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    // An empty setting counts as ".", which is the data folder itself.
    return QDir::cleanPath(
        QDir(zirkDataDir()).filePath(configured.isEmpty() ? QStringLiteral(".") : configured));
}

QString zirkLanguageCode(const QString& language)
{
    // Characters 5 and 6 of a name such as "zirk_de.qm" give "de"; names shorter than six
    // characters give an empty or one-letter code.
    return language.mid(5, 2);
}

QString zirkHelpPath(const QString& dir, const QString& language)
{
    const QString own =
        dir + QStringLiteral("/zirk_help_") + zirkLanguageCode(language) + QStringLiteral(".html");
    if (QFileInfo(own).isFile())
        return own;
    return dir + QStringLiteral("/zirk_help_en.html");
}

bool zirkLoadToolkitTranslation(QTranslator* translator, const QString& dir, const QString& language)
{
    const QString code = zirkLanguageCode(language);
    if (code.isEmpty())
        return false;
    const QString name = QStringLiteral("qtbase_") + code;
    // The toolkit's own translations folder is tried first, and dir only when that load fails.
    return translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || translator->load(name, dir);
}

QTranslator* zirkInstallTranslation(const QString& dir, const QString& fileName)
{
    // Parented to the application, so a kept translator lives until the application object is
    // destroyed.
    auto* own = new QTranslator(QCoreApplication::instance());
    if (fileName.isEmpty() || !own->load(fileName, dir)) {
        delete own;
        return nullptr;
    }
    // The toolkit's texts (OK, Cancel, Yes, No in standard dialogs) in the same
    // language: from the toolkit's own folder, or from ours when the toolkit's
    // translations are not installed.
    auto* toolkit = new QTranslator(QCoreApplication::instance());
    if (zirkLoadToolkitTranslation(toolkit, dir, fileName))
        QCoreApplication::installTranslator(toolkit);
    else
        delete toolkit;
    // Installed after the toolkit's translator, so the program's own is searched first.
    QCoreApplication::installTranslator(own);
    return own;
}
