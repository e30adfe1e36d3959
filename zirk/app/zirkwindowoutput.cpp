// The window's output side: printing, image export, language, preferences,
// help and the about box. First simple versions; each works on what the view
// shows.
#include "zirkwindow.h"

#include "zirkasker.h"
#include "zirkstartup.h"

#include "config/zirkconfig.h"
#include "view/zirkview.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QImageWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <QVBoxLayout>

void ZirkWindow::filePrint()
{
    if (!view())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (zirkAsker().exec(&dialog) != QDialog::Accepted)
        return;
    const QPixmap shown = view()->buffer();
    QPainter painter;
    if (shown.isNull() || !painter.begin(&printer)) {
        zirkWarning(this, tr("Print"), tr("Printing could not be started."));
        return;
    }
    const QRect page = painter.viewport();
    QSize size = shown.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(shown.rect());
    painter.drawPixmap(0, 0, shown);
    painter.end();
}

void ZirkWindow::fileExportToImage()
{
    if (!view())
        return;
    QString name = zirkAsker().saveFileName(this, tr("Export To Image"), QString(),
                                            QStringLiteral("*.png"));
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".png");
    if (QFileInfo::exists(name)
        && zirkAsker().message(this, QMessageBox::Warning, tr("Replace File?"),
                               tr("The file %1 already exists. Do you want to replace it?")
                                   .arg(name),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
        return;
    const QImage image = view()->buffer().toImage();
    QImageWriter writer(name);
    if (!writer.canWrite() || !writer.write(image))
        zirkWarning(this, tr("Export To Image"),
                    tr("The image %1 could not be written: %2").arg(name, writer.errorString()));
}

void ZirkWindow::fileChooseLanguage()
{
    const QString dirName = configGet(QStringLiteral("LanguageDir"));
    const QStringList files =
        QDir(dirName.isEmpty() ? QStringLiteral(".") : dirName)
            .entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Choose Language"));
    auto* combo = new QComboBox(&dialog);
    combo->addItem(tr("English"), QString());
    for (const QString& f : files)
        combo->addItem(f, f);
    combo->setCurrentIndex(std::max(0, combo->findData(configGet(QStringLiteral("Language")))));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(combo);
    layout->addWidget(buttons);
    if (zirkAsker().exec(&dialog) != QDialog::Accepted)
        return;
    const QString chosen = combo->currentData().toString();
    configSet(QStringLiteral("Language"), chosen);
    zirkLoadTranslation();
    // The menus are built from translated texts: build them again.
    for (ZirkWindow* w : windows())
        w->setDocument(w->document());
}

void ZirkWindow::editPreferences()
{
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Preferences"));
    auto* select = new QComboBox(&dialog);
    select->addItem(tr("Border"), QStringLiteral("BorderSelect"));
    select->addItem(tr("Blinking"), QStringLiteral("BlinkingSelect"));
    select->setCurrentIndex(
        configGet(QStringLiteral("SelectType")) == QLatin1String("BlinkingSelect") ? 1 : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow(tr("Show the selection with:"), select);
    form->addRow(buttons);
    if (zirkAsker().exec(&dialog) != QDialog::Accepted)
        return;
    configSet(QStringLiteral("SelectType"), select->currentData().toString());
    ZirkView::reloadSelectType();
}

void ZirkWindow::help()
{
    zirkAsker().message(
        this, QMessageBox::Information, tr("Help"),
        tr("Click in the drawing to place a point; click objects to select them (Shift "
           "adds to the selection) and drag them to move what is free.\n\n"
           "The New menu builds objects from the selection, Measure measures it, and "
           "Transform maps it by the chosen vector, mirror, center, angle or ratio.\n\n"
           "A construction records a way of building: mark its givens and finals in the "
           "Construction menu, save it, and play it on a selection from the Play menu."),
        QMessageBox::Ok, QMessageBox::Ok);
}

void ZirkWindow::helpAbout()
{
    zirkAsker().message(this, QMessageBox::Information, tr("About zirk"),
                        tr("zirk %1\n\nConstructions in the plane: points, lines, circles, "
                           "measurements, calculations, transformations and recorded "
                           "constructions that play on new objects.")
                            .arg(QStringLiteral("1.0")),
                        QMessageBox::Ok, QMessageBox::Ok);
}
