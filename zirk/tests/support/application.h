#pragma once

// The application object for programs without a main of their own (fuzz
// targets), made on first use:
//
//   ensureGuiApplication("name")  a GUI application object on the offscreen
//                                 platform (unless QT_QPA_PLATFORM names
//                                 another); labels and values are laid out
//                                 with fonts, which need one
//   silenceMessages()             Qt's warnings and debug output go nowhere
#include <QGuiApplication>
#include <QtGlobal>

inline void ensureGuiApplication(const char* name)
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    new QGuiApplication(argc, argv);
}

inline void silenceMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}
