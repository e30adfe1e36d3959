#pragma once

#include <QString>

class QTranslator;

// Where the program's translations and help pages live, and which of them to
// use. The program's stored "LanguageDir" names that folder; its default "."
// and any other relative value count from the program's data folder
// (<prefix>/share/zirk beside <prefix>/bin), not from wherever the program
// happened to be started.

// <folder of the executable>/../share/zirk, absolute and clean.
QString zirkDataDir();
// configured when absolute, else configured taken relative to zirkDataDir().
QString zirkResolveLanguageDir(const QString& configured);

// The help page for a translation file name such as "zirk_de.qm": the page of
// that language ("zirk_help_de.html") in dir when it exists, else the English
// page's path (which the caller checks in turn).
QString zirkHelpPath(const QString& dir, const QString& language);

// The two-letter language of a translation file name: "de" for zirk_de.qm;
// empty when the name is too short.
QString zirkLanguageCode(const QString& language);

// Loads the toolkit's own translation for the language of a translation file
// name (qtbase_de for zirk_de.qm) into translator: from the toolkit's folder,
// or from dir when the toolkit's translations are not installed.
bool zirkLoadToolkitTranslation(QTranslator* translator, const QString& dir, const QString& language);

// Loads fileName from dir into a new translator and, when that works, the
// toolkit's own translation of the same language (dialog buttons and the like)
// too, and installs both in the application. Returns the program's translator,
// or null (nothing installed, nothing kept) when fileName does not load.
// Translators installed earlier stay installed: texts already built keep
// their language until rebuilt.
QTranslator* zirkInstallTranslation(const QString& dir, const QString& fileName);
