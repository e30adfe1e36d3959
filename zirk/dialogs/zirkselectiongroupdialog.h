#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;
class SelectionGroup;
class ZirkDocument;

// Selects and deselects objects by type and by named group, and makes and
// deletes groups. One per document, shown beside the window of its view.
class ZirkSelectionGroupDialog : public QDialog
{
    Q_OBJECT

public:
    ZirkSelectionGroupDialog(ZirkDocument* document, QWidget* view);

    // Shows the document's dialog for view, raising it when it already
    // belongs to that view and replacing it otherwise.
    static ZirkSelectionGroupDialog* showFor(ZirkDocument* document, QWidget* view);
    // The document's open dialog, if any.
    static ZirkSelectionGroupDialog* dialogOf(ZirkDocument* document);

    QWidget* view() const { return mView; }
    QListWidget* list() const { return mList; }
    QPushButton* selectButton() const { return mSelect; }
    QPushButton* deselectButton() const { return mDeselect; }
    QPushButton* newGroupButton() const { return mNew; }
    QPushButton* deleteGroupButton() const { return mDelete; }
    QPushButton* closeButton() const { return mClose; }
    QCheckBox* invisibleBox() const { return mInvisible; }
    bool addMode() const { return mAddMode; }

    static constexpr int fixedItems = 13;

public slots:
    void select();
    void deselect();
    void deleteGroup();
    void newGroup();
    void updateButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The type bits of the selected fixed items and the selected groups.
    int selectedTypes() const;
    QList<SelectionGroup*> selectedGroups() const;
    // Makes the group items match the document's group list.
    void syncGroupItems();

    QPointer<ZirkDocument> mDocument;
    QPointer<QWidget> mView;
    QListWidget* mList;
    QPushButton* mSelect;
    QPushButton* mDeselect;
    QPushButton* mNew;
    QPushButton* mDelete;
    QPushButton* mClose;
    QCheckBox* mInvisible;
    bool mAddMode = false;
    bool mFirstShow = true;
};
