// Which translation and which help page the program finds, and installing a
// translation together with the toolkit's own.
#include "output/zirklanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// Tests for locating the program's data folder, resolving the configured translation folder,
// choosing the help page, and installing translations, all under a QCoreApplication with no GUI.
// Qt Test runs the private slots in the order they are declared. That order matters for the last
// two: missingTranslationChangesNothing expects the toolkit's "Cancel" to be untranslated, so it
// must run before translationAndToolkitTranslationInstalled, which installs German and leaves it
// installed.
class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void dataDirIsBesideTheProgram();
    void languageDir_data();
    void languageDir();
    void helpPath_data();
    void helpPath();
    void missingTranslationChangesNothing();
    void translationAndToolkitTranslationInstalled();
};

void tst_Language::dataDirIsBesideTheProgram()
{
    // The data folder is ../share/zirk relative to the executable's folder, with the ".." folded
    // away by cleanPath.
    QCOMPARE(zirkDataDir(),
             QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zirk")));
}

void tst_Language::languageDir_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("expected"); // relative ones: below the data folder
    // "." and "" both resolve to the data folder itself.
    QTest::newRow("default") << "."
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("relative") << "lang/de"
                              << "lang/de";
    // The data folder already ends in share/zirk, so "../zirk/x" leaves and re-enters it and
    // cleans down to the data folder plus "x".
    QTest::newRow("up and down") << "../zirk/x"
                                 << "x";
    QTest::newRow("absolute") << "/opt/zirk/lang"
                              << "/opt/zirk/lang";
    // Absolute paths are cleaned as well: the doubled slash, the "./" and the trailing slash all
    // go.
    QTest::newRow("absolute, unclean") << "/opt//zirk/./lang/"
                                       << "/opt/zirk/lang";
}

void tst_Language::languageDir()
{
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    // Relative expectations are joined to the data folder and cleaned. An empty one leaves a
    // trailing "/" that cleanPath drops, giving the data folder itself.
    const QString want = expected.startsWith(QLatin1Char('/'))
        ? expected
        : QDir::cleanPath(zirkDataDir() + QLatin1Char('/') + expected);
    QCOMPARE(zirkResolveLanguageDir(configured), want);
}

void tst_Language::helpPath_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    const QStringList both{"zirk_help_en.html", "zirk_help_de.html"};
    const QStringList english{"zirk_help_en.html"};
    // The language code comes from the translation's file name: zirk_de.qm selects
    // zirk_help_de.html when that page exists, and English otherwise.
    QTest::newRow("own language") << "zirk_de.qm" << both << "zirk_help_de.html";
    QTest::newRow("no page in that language") << "zirk_fr.qm" << english << "zirk_help_en.html";
    QTest::newRow("no language chosen") << "" << both << "zirk_help_en.html";
    QTest::newRow("short name") << "zirk" << both << "zirk_help_en.html";
    // Nothing there: the English path, which the caller reports as missing.
    QTest::newRow("none") << "zirk_de.qm" << QStringList() << "zirk_help_en.html";
    // Only a file counts as the page; a folder with the page's name is passed over for English.
    QTest::newRow("a folder by the page's name")
        << "zirk_de.qm" << QStringList{"zirk_help_de.html/"} << "zirk_help_en.html";
}

void tst_Language::helpPath()
{
    QFETCH(QString, language);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString& name : present) {
        // A trailing "/" in the row marks a folder to create rather than a file.
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(dir.path()).mkdir(name));
        } else {
            // Opening for writing creates an empty file, which is enough for the page to exist.
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    // The result is always a full path inside the given folder, even when the English page is
    // absent too.
    QCOMPARE(zirkHelpPath(dir.path(), language), dir.path() + QLatin1Char('/') + expected);
}

void tst_Language::missingTranslationChangesNothing()
{
    const QString before = QCoreApplication::translate("ZirkWindow", "&File");
    // Three failures: a language with no file, a folder that does not exist, and no name at all.
    // Each returns a null translator.
    QVERIFY(!zirkInstallTranslation(QStringLiteral(ZIRK_TEST_LANG_DIR), QStringLiteral("zirk_fr.qm")));
    QVERIFY(!zirkInstallTranslation(QStringLiteral("/no/such/folder"), QStringLiteral("zirk_de.qm")));
    QVERIFY(!zirkInstallTranslation(QStringLiteral(ZIRK_TEST_LANG_DIR), QString()));
    QCOMPARE(QCoreApplication::translate("ZirkWindow", "&File"), before);
    // A failed install must not install the toolkit's translation either.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

void tst_Language::translationAndToolkitTranslationInstalled()
{
    // The test language folder holds a zirk_de.qm whose "&File" in context ZirkWindow reads
    // "&Datei (Test)".
    QTranslator* t = zirkInstallTranslation(QStringLiteral(ZIRK_TEST_LANG_DIR), QStringLiteral("zirk_de.qm"));
    QVERIFY(t);
    QCOMPARE(QCoreApplication::translate("ZirkWindow", "&File"), QStringLiteral("&Datei (Test)"));
    // Dialog buttons come from the toolkit's German translation.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

QTEST_GUILESS_MAIN(tst_Language)
#include "language_test.moc"
