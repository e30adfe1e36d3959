#pragma once

#include <QColor>
#include <QFileDialog>
#include <QFont>
#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

// Every question that blocks the program until the user answers goes through
// here: file and directory choosers, message boxes, colour and font choosers
// and the modal dialogs of our own. By default the real dialogs are shown;
// tests put in an answerer that replies from a script, so that no event loop
// waits for a person.
class ZirkAsker
{
public:
    virtual ~ZirkAsker() = default;

    // Empty when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    // Never confirms overwriting by itself: the caller knows the final name
    // (an extension may still be added) and asks with confirmOverwrite().
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter);
    virtual QString directory(QWidget* parent, const QString& caption, const QString& dir);

    // The button pressed (QMessageBox::NoButton / Escape button when closed).
    virtual QMessageBox::StandardButton message(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& caption, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);

    // Invalid when cancelled.
    virtual QColor color(QWidget* parent, const QColor& initial, const QString& caption);
    // False when cancelled; *font is then unchanged.
    virtual bool font(QWidget* parent, QFont* font, const QString& caption);

    // Runs a dialog of our own and answers its result code: through run
    // when given (dialogs with their own way of running), else modally.
    virtual int exec(QDialog* dialog, const std::function<int()>& run = {});
};

// The answerer in use (the real dialogs unless a test replaced it).
ZirkAsker& zirkAsker();
// Installs another answerer (not owned); null restores the real dialogs.
void setZirkAsker(ZirkAsker* asker);

// Shortcuts for the common boxes.
void zirkWarning(QWidget* parent, const QString& caption, const QString& text);
// Yes/No question; true for Yes.
bool zirkConfirm(QWidget* parent, const QString& caption, const QString& text);
