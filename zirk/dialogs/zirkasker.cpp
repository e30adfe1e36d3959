/*
 * Shows the real Qt dialogs behind the ZirkAsker interface and keeps a process-wide pointer to a
 * replacement answerer. zirkAsker() returns the installed replacement when there is one, and
 * otherwise a default instance made on first use. zirkWarning and zirkConfirm go through
 * zirkAsker(), so a replacement answers them too.
 */
#include "dialogs/zirkasker.h"

#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>

QString ZirkAsker::openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString ZirkAsker::saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString ZirkAsker::directory(QWidget* parent, const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QMessageBox::StandardButton ZirkAsker::message(QWidget* parent, QMessageBox::Icon icon,
                                               const QString& caption, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // An exec result of -1 becomes NoButton; any other result is mapped from the clicked button
    // back to its standard button.
    if (box.exec() == -1)
        return QMessageBox::NoButton;
    return box.standardButton(box.clickedButton());
}

QColor ZirkAsker::color(QWidget* parent, const QColor& initial, const QString& caption)
{
    return QColorDialog::getColor(initial, parent, caption);
}

bool ZirkAsker::font(QWidget* parent, QFont* font, const QString& caption)
{
    // The chosen font is copied into *font only when the user confirms; on cancel, *font keeps its
    // old value.
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, *font, parent, caption);
    if (ok)
        *font = chosen;
    return ok;
}

int ZirkAsker::exec(QDialog* dialog, const std::function<int()>& run)
{
    // A given run takes precedence over the dialog's own exec.
    if (run)
        return run();
    // The plain result code, even from dialogs whose own exec() answers
    // something else (a depth, a choice).
    return dialog->QDialog::exec();
}

namespace {
// Not owned here: whoever installs an answerer must keep it alive while it is installed.
ZirkAsker* gAsker = nullptr;
}

ZirkAsker& zirkAsker()
{
    // The default answerer is made on first use and is never replaced, only shadowed by gAsker.
    static ZirkAsker real;
    return gAsker ? *gAsker : real;
}

void setZirkAsker(ZirkAsker* asker)
{
    // Passing null makes zirkAsker() fall back to the default answerer.
    gAsker = asker;
}

void zirkWarning(QWidget* parent, const QString& caption, const QString& text)
{
    zirkAsker().message(parent, QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool zirkConfirm(QWidget* parent, const QString& caption, const QString& text)
{
    // No is the default button, and any answer other than Yes, including NoButton, gives false.
    return zirkAsker().message(parent, QMessageBox::Question, caption, text,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
