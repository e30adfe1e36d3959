/*
 * Builds a modal dialog with two colour rows, a selection-mode group and OK/Cancel, loads the
 * program's current preferences into three fields, and keeps the button pictures in step with
 * those fields and with the buttons' size. The colour buttons and radio buttons change only the
 * fields; nothing leaves the dialog until accept() stores the fields in the configuration and in
 * the live preferences.
 */
#include "app/zirkpreferencesdialog.h"

#include "config/zirkconfig.h"
#include "document/zirkpreferences.h"
#include "dialogs/zirkasker.h"
#include "output/zirkoutput.h"
#include "view/zirkview.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QEvent>
#include <QVBoxLayout>

// Widgets are built and laid out first, then connected, and init() runs last, because refresh()
// needs every button and the finished layout.
ZirkPreferencesDialog::ZirkPreferencesDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZirkPreferencesDialog"));
    setModal(true);
    setWindowTitle(tr("ZIRK Preferences"));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    // Adds one row of label, stretch and button to the outer layout and returns the new widgets
    // through the two pointers, which point at the dialog's members.
    auto colorRow = [&](const QString& labelName, const QString& text, const QString& buttonName,
                        QLabel** label, QPushButton** button) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        *label = new QLabel(text, this);
        (*label)->setObjectName(labelName);
        *button = new QPushButton(this);
        (*button)->setObjectName(buttonName);
        (*button)->setAutoDefault(false);
        // Room for the colour picture: it is the button less 10 pixels.
        (*button)->setMinimumSize(60, 26);
        row->addWidget(*label);
        row->addStretch();
        row->addWidget(*button);
        layout->addLayout(row);
    };
    // The call order sets the row order: the background row sits above the foreground row.
    colorRow(QStringLiteral("BackgroundLabel"), tr("Background Color"),
             QStringLiteral("BackgroundColorButton"), &mBackgroundLabel, &mBackgroundButton);
    colorRow(QStringLiteral("ForegroundLabel"), tr("Default Foreground Color"),
             QStringLiteral("ForegroundColorButton"), &mForegroundLabel, &mForegroundButton);

    auto* selectionRow = new QHBoxLayout;
    selectionRow->setSpacing(6);
    mSelectionGroup = new QGroupBox(tr("Selection Display"), this);
    mSelectionGroup->setObjectName(QStringLiteral("SelectionButtonGroup"));
    auto* groupLayout = new QHBoxLayout(mSelectionGroup);
    mBorderButton = new QRadioButton(tr("Border Selection"), mSelectionGroup);
    mBorderButton->setObjectName(QStringLiteral("BorderSelectButton"));
    mBlinkingButton = new QRadioButton(tr("Blinking Selection"), mSelectionGroup);
    mBlinkingButton->setObjectName(QStringLiteral("BlinkingSelectButton"));
    groupLayout->addWidget(mBorderButton);
    groupLayout->addWidget(mBlinkingButton);
    // The button group holds the two radio buttons together as one exclusive set, apart from how
    // the group box draws them.
    mSelectionButtons = new QButtonGroup(this);
    mSelectionButtons->addButton(mBorderButton);
    mSelectionButtons->addButton(mBlinkingButton);
    selectionRow->addWidget(mSelectionGroup);
    selectionRow->addStretch();
    layout->addLayout(selectionRow);

    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    mOk = new QPushButton(tr("OK"), this);
    mOk->setObjectName(QStringLiteral("buttonOk"));
    // OK takes Enter; the colour buttons were made non-auto-default so that focusing one of them
    // does not take Enter away from OK.
    mOk->setDefault(true);
    mCancel = new QPushButton(tr("Cancel"), this);
    mCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttons->addWidget(mOk);
    buttons->addWidget(mCancel);
    buttons->addStretch();
    layout->addLayout(buttons);

    resize(298, 200);
    // From here on, every resize of either colour button repaints its picture through
    // eventFilter().
    mForegroundButton->installEventFilter(this);
    mBackgroundButton->installEventFilter(this);

    connect(mOk, &QPushButton::clicked, this, &ZirkPreferencesDialog::accept);
    connect(mCancel, &QPushButton::clicked, this, &ZirkPreferencesDialog::reject);
    connect(mForegroundButton, &QPushButton::clicked, this, &ZirkPreferencesDialog::foregroundButtonClicked);
    connect(mBackgroundButton, &QPushButton::clicked, this, &ZirkPreferencesDialog::backgroundButtonClicked);
    connect(mBorderButton, &QRadioButton::clicked, this, &ZirkPreferencesDialog::selectButtonClicked);
    connect(mBlinkingButton, &QRadioButton::clicked, this, &ZirkPreferencesDialog::selectButtonClicked);

    init();
}

ZirkPreferencesDialog::~ZirkPreferencesDialog()
{
    destroy();
}

void ZirkPreferencesDialog::init()
{
    // What the program runs with: a colour the user spoiled by hand shows
    // (and is saved back) as the default rather than as black.
    const ZirkPreferences& current = zirkPreferences();
    // Any selection mode other than BlinkingSelect shows as border selection.
    mForeground = current.foreground;
    mBackground = current.paint.background;
    mBlinking = current.paint.selectDisplay == G_paintSettings::BlinkingSelect;
    // Lay the buttons out now, so the pictures get the buttons' real size and
    // not the size of widgets nobody has placed yet.
    layout()->activate();
    refresh();
}

void ZirkPreferencesDialog::destroy()
{
}

void ZirkPreferencesDialog::refresh()
{
    // The picture is the button less 10 pixels each way: a 60×26 button gets a 50×16 picture.
    // expandedTo keeps it at least 1×1 when the button is still smaller than 10 pixels.
    const QSize size = mForegroundButton->size() - QSize(10, 10);
    mPixmap = QPixmap(size.expandedTo(QSize(1, 1)));
    // One pixmap serves both buttons: it is filled with the foreground and set as that icon, then
    // refilled with the background for the other; the first icon keeps its picture because QPixmap
    // is implicitly shared and detaches when filled.
    mPixmap.fill(mForeground);
    mForegroundButton->setIconSize(mPixmap.size());
    mForegroundButton->setIcon(QIcon(mPixmap));
    mPixmap.fill(mBackground);
    mBackgroundButton->setIconSize(mPixmap.size());
    mBackgroundButton->setIcon(QIcon(mPixmap));
    // Checking one radio button unchecks the other through the group; setChecked does not emit
    // clicked, so selectButtonClicked() is not rerun here.
    if (mBlinking)
        mBlinkingButton->setChecked(true);
    else
        mBorderButton->setChecked(true);
}

bool ZirkPreferencesDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The pictures follow the buttons whenever the layout gives them a new size.
    if (event->type() == QEvent::Resize && (watched == mForegroundButton || watched == mBackgroundButton))
        refresh();
    // The event always goes on to the button, so the layout still sees the resize.
    return QDialog::eventFilter(watched, event);
}

void ZirkPreferencesDialog::foregroundButtonClicked()
{
    // An invalid colour means the picker was cancelled: the field and the picture stay as they
    // were.
    const QColor c = zirkAsker().color(this, mForeground, QString());
    if (c.isValid()) {
        mForeground = c;
        refresh();
    }
}

void ZirkPreferencesDialog::backgroundButtonClicked()
{
    const QColor c = zirkAsker().color(this, mBackground, QString());
    if (c.isValid()) {
        mBackground = c;
        refresh();
    }
}

void ZirkPreferencesDialog::selectButtonClicked()
{
    // Both radio buttons call this, so reading one button's state gives the mode after either
    // click.
    mBlinking = mBlinkingButton->isChecked();
}

void ZirkPreferencesDialog::accept()
{
    // A fresh preferences object with only the three chosen fields set; its entries() yields the
    // key/value pairs written one by one to the configuration.
    ZirkPreferences chosen;
    chosen.foreground = mForeground;
    chosen.paint.background = mBackground;
    chosen.paint.selectDisplay = mBlinking ? G_paintSettings::BlinkingSelect : G_paintSettings::BorderSelect;
    for (const auto& [key, value] : chosen.entries())
        configSet(key, value);
    // Views switch at once; new documents take the new foreground.
    zirkSetPreferences(chosen);
    ZirkView::reloadPaintSettings();
    // The dialog closes as accepted only after the choice is stored; Cancel goes through reject()
    // and stores nothing.
    QDialog::accept();
}
