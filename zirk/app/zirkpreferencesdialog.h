#pragma once

#include <QColor>
#include <QDialog>
#include <QPixmap>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSizeGrip;

// Edit > Preferences: the background colour, the colour of new objects and
// how views show the selection. It starts from the program's preferences. OK
// writes the three configuration keys and makes the choice the program's
// preferences, so that every open view switches at once; Cancel leaves both
// untouched.
class ZirkPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZirkPreferencesDialog(QWidget* parent = nullptr);
    ~ZirkPreferencesDialog() override;

    QColor foreground() const { return mForeground; }
    QColor background() const { return mBackground; }
    bool blinking() const { return mBlinking; }

public slots:
    void init();
    void destroy();
    void accept() override;
    void foregroundButtonClicked();
    void backgroundButtonClicked();
    void selectButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Paints the two colour buttons and checks the radio button of the mode.
    void refresh();

    QLabel* mBackgroundLabel;
    QPushButton* mBackgroundButton;
    QLabel* mForegroundLabel;
    QPushButton* mForegroundButton;
    QGroupBox* mSelectionGroup;
    QButtonGroup* mSelectionButtons;
    QRadioButton* mBorderButton;
    QRadioButton* mBlinkingButton;
    QPushButton* mOk;
    QPushButton* mCancel;
    QPixmap mPixmap;
    QColor mForeground;
    QColor mBackground;
    bool mBlinking = false;
};
