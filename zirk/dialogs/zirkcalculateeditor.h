#pragma once

#include "graph/g_refs.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>

class G_ref;
class KFormulaEdit;
class QEventLoop;
class QLabel;
class QPushButton;
class ZirkDocument;
class ZirkView;

// The dialog in which a calculation is written. Clicking a measurement or
// calculation in the view inserts a reference to it; a value line shows
// what the formula evaluates to, and OK is enabled only while it is
// defined. While it runs the other windows are disabled and the view's
// window cannot be closed.
class ZirkCalculateEditor : public QDialog
{
    Q_OBJECT

public:
    // initial is in formula notation; references are the objects its
    // reference characters stand for, in index order. creating tells a new
    // calculation from an edit of calculation.
    ZirkCalculateEditor(ZirkView* view, const QString& initial, const G_refs& references, bool creating,
                        G_ref* calculation, ZirkDocument* document);
    ~ZirkCalculateEditor() override;

    // Shows the dialog and processes events until OK or Cancel; true on OK.
    bool run();

    // After OK: the formula (formula notation) and the objects it refers to,
    // with unused ones removed and the rest renumbered.
    const QString& result() const { return mResult; }
    const G_refs& references() const { return mReferences; }

    KFormulaEdit* editor() const { return mEditor; }
    QLabel* valueLabel() const { return mValue; }
    QPushButton* okButton() const { return mOk; }

    // The most objects one calculation can refer to.
    static constexpr int maxReferences = 999;

    // Whether an object under the pointer may be referenced: a measurement or
    // calculation that is neither the edited calculation nor depends on it.
    bool referable(G_ref* ref) const;

public slots:
    void OKClicked();
    void accept() override;
    void reject() override;
    void formulaChanged(const QString& plain);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    G_ref* objectAt(const QPoint& position) const;
    // The index ref has in the list, appending it when new; -1 when the
    // list is full.
    int referenceIndex(G_ref* ref);
    void insertReference(G_ref* ref);
    void finish(bool accepted);
    // The references the text uses, by index.
    QSet<int> usedIndices() const;

    QPointer<ZirkView> mView;
    QPointer<QWidget> mWindow;
    G_refs mReferences;
    G_ref* mCalculation;
    QSet<G_ref*> mDependants;
    QPointer<ZirkDocument> mDocument;
    KFormulaEdit* mEditor;
    QLabel* mValue;
    QPushButton* mOk;
    QString mResult;
    bool mDone = false;
    bool mAccepted = false;
    bool mRunning = false;
    QEventLoop* mLoop = nullptr;
    // Windows this dialog disabled, and only those, are enabled again.
    QList<QPointer<QWidget>> mDisabled;
    bool mMenusWereEnabled = true;
};
