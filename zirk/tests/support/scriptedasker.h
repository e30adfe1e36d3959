#pragma once

#include "dialogs/zirkasker.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// Answers every blocking question from queues filled by the test and keeps a
// log of what was asked. A question with nothing queued for it is cancelled
// and counted, so that a test sees a question it did not expect.
class ScriptedAsker : public ZirkAsker
{
public:
    struct Question
    {
        QString kind; // "open", "save", "directory", "message", "color", "font", "dialog"
        QString caption;
        QString text; // message text, start directory or dialog class name
    };

    QQueue<QString> fileNames; // open, save and directory answers
    QQueue<QMessageBox::StandardButton> buttons;
    QQueue<QColor> colors;
    QQueue<QFont> fonts; // a default QFont with family "cancel" cancels
    QQueue<std::function<int(QDialog*)>> dialogs;

    QList<Question> asked;
    int unanswered = 0;

    ScriptedAsker() { setZirkAsker(this); }
    ~ScriptedAsker() override { setZirkAsker(nullptr); }

    QStringList captions() const
    {
        QStringList out;
        for (const Question& q : asked)
            out << q.caption;
        return out;
    }

    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString&) override
    {
        return nextName("open", caption, dir);
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString&) override
    {
        return nextName("save", caption, dir);
    }
    QString directory(QWidget*, const QString& caption, const QString& dir) override
    {
        return nextName("directory", caption, dir);
    }
    QMessageBox::StandardButton message(QWidget*, QMessageBox::Icon, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons,
                                        QMessageBox::StandardButton) override
    {
        asked.append({"message", caption, text});
        if (buttons.isEmpty()) {
            ++unanswered;
            return QMessageBox::Cancel;
        }
        return buttons.dequeue();
    }
    QColor color(QWidget*, const QColor& initial, const QString& caption) override
    {
        asked.append({"color", caption, initial.name()});
        if (colors.isEmpty()) {
            ++unanswered;
            return QColor();
        }
        return colors.dequeue();
    }
    bool font(QWidget*, QFont* font, const QString& caption) override
    {
        asked.append({"font", caption, font->family()});
        if (fonts.isEmpty()) {
            ++unanswered;
            return false;
        }
        const QFont f = fonts.dequeue();
        if (f.family() == QLatin1String("cancel"))
            return false;
        *font = f;
        return true;
    }
    int exec(QDialog* dialog, const std::function<int()>& = {}) override
    {
        asked.append(
            {"dialog", dialog->windowTitle(), QString::fromLatin1(dialog->metaObject()->className())});
        if (dialogs.isEmpty()) {
            ++unanswered;
            return QDialog::Rejected;
        }
        return dialogs.dequeue()(dialog);
    }

private:
    QString nextName(const char* kind, const QString& caption, const QString& dir)
    {
        asked.append({QString::fromLatin1(kind), caption, dir});
        if (fileNames.isEmpty()) {
            ++unanswered;
            return {};
        }
        return fileNames.dequeue();
    }
};
