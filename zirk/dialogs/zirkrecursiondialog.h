#pragma once

#include "document/zirkplay.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class ZirkConstruction;

// Asks how deep a construction with recursion objects is to be played, and
// says how many objects that depth would make; depths that would make too
// many cannot be accepted.
class ZirkRecursionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ZirkRecursionDialog(QWidget* parent = nullptr);

    void construction(ZirkConstruction* construction);
    // Modal: the chosen depth, or -1 when cancelled.
    int exec() override;
    // The same question through the program's answerer (zirkasker.h).
    int ask();

    QSpinBox* spinBox() const { return mSpin; }
    QLabel* statusLabel() const { return mStatus; }
    QPushButton* okButton() const { return mOk; }

    // The depth last accepted in this run of the program (0 at start).
    static int rememberedDepth();
    static void setRememberedDepth(int depth);

public slots:
    void accept() override;
    void reject() override;
    void spinboxChanged(int depth);

private:
    ZirkRecursionCounts mCounts;
    QSpinBox* mSpin;
    QLabel* mStatus;
    QPushButton* mOk;
    int mDepth = -1;
};
