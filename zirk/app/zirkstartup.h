#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QTranslator;
class ZirkWindow;

struct ZirkStartOptions
{
    // Offer the copies of unsaved work that an ended program left behind,
    // and keep copies of this run's work.
    bool recovery = true;
    // Catch SIGTERM, SIGINT and SIGHUP to write those copies first.
    bool catchSignals = true;
};

// Everything the program does between creating the application and running
// its event loop: configuration defaults, the translation, recovery, the
// dialogs behind the commands, and a window per file argument (or one with
// an empty sketch). Answers the windows it showed.
QList<ZirkWindow*> zirkStart(const QStringList& files, const ZirkStartOptions& options = {});

// The program: application, start-up, event loop.
int zirkMain(int argc, char** argv);

// Reads the preferences from the configuration store into the program's
// preferences (ZirkPreferences), which documents and views take from there;
// every view redraws. Start-up does this once, after the defaults.
void zirkLoadPreferences();

// "LanguageDir" resolved (see zirkResolveLanguageDir).
QString zirkLanguageDir();

// The program's translator, installed at start-up.
QTranslator* zirkTranslator();
// (Re)loads the translation named by "Language" from "LanguageDir" into that
// translator and installs it, whether or not loading succeeded.
bool zirkLoadTranslation();
