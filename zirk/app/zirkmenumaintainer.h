#pragma once

#include "app/zirkmenuitem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QMenu;
class QMenuBar;
class QToolBar;
class ZirkWindow;

// Builds a window's menus and toolbars from declarative entries and keeps
// their states (enabled, checked, text, icon) in step with the document.
// The top maintainer fills the menu bar; every popup menu has a nested
// maintainer of its own.
class ZirkMenuMaintainer : public QObject
{
    Q_OBJECT

public:
    // The top maintainer: builds every menu and toolbar of the window.
    explicit ZirkMenuMaintainer(ZirkWindow* window);
    ~ZirkMenuMaintainer() override;

    virtual void addEntry(ZirkMenuItem* item);
    virtual void addSubmenu(ZirkMenuMaintainer* submenu);
    // Not static: rebuilt each time the menu opens (Play, Quick Play).
    virtual bool isStatic() const { return true; }
    void addSeparator();

    ZirkWindow* window() const { return mWindow; }
    // The popup (null for the top maintainer).
    QMenu* menu() const { return mMenu; }
    QToolBar* toolbar() const { return mToolbar; }
    ZirkMenuItem* title() const { return mTitle; }
    const QList<ZirkMenuMaintainer*>& submenus() const { return mSubmenus; }
    const QList<ZirkMenuItem*>& entries() const { return mEntries; }
    // Every entry and title of this tree, depth first (tests, benchmarks).
    QList<ZirkMenuItem*> allItems() const;
    // The nested maintainer whose title has this source text, searched
    // through the tree.
    ZirkMenuMaintainer* submenu(const char* titleText) const;

public slots:
    virtual void update();
    virtual void toolbarVisibilityChanged(bool visible);

protected:
    // A popup menu with a title entry; a toolbar when toolbarKey is given.
    ZirkMenuMaintainer(ZirkWindow* window, ZirkMenuItem* title, const char* toolbarKey = nullptr);
    void updateItem(ZirkMenuItem* item);
    // Drops entries (and their actions) from index on.
    void removeEntriesFrom(int index);

    ZirkWindow* mWindow;
    QMenu* mMenu = nullptr;
    QToolBar* mToolbar = nullptr;
    const char* mToolbarKey = nullptr;
    ZirkMenuItem* mTitle = nullptr;
    QList<ZirkMenuMaintainer*> mSubmenus;
    QList<ZirkMenuItem*> mEntries;

private:
    void build();
    void buildFile();
    void buildEdit();
    void buildView();
    void buildAnimation(ZirkMenuMaintainer* view);
    void buildNew();
    void buildMeasure();
    void buildTransform();
    void buildPlay();
    void buildConstruction();
    void buildHelp();
};

// The File menu: its fixed entries, then the recent files, rebuilt when the
// menu is about to show and when the list changes.
class ZirkFileMenu : public ZirkMenuMaintainer
{
    Q_OBJECT

public:
    ZirkFileMenu(ZirkWindow* window, ZirkMenuItem* title);
    // Marks the end of the fixed entries.
    void fixEntries() { mFixedCount = mEntries.size(); }
    int fixedCount() const { return mFixedCount; }

public slots:
    void rebuildRecent();

private:
    int mFixedCount = 0;
};

// The Play menu: one entry per other open construction, then Quick Play.
class ZirkPlayMenu : public ZirkMenuMaintainer
{
    Q_OBJECT

public:
    ZirkPlayMenu(ZirkWindow* window, ZirkMenuItem* title);
    bool isStatic() const override { return false; }

public slots:
    void update() override;
};

// Quick Play: the playable construction files of the quick-play directory.
class ZirkQuickPlayMenu : public ZirkMenuMaintainer
{
    Q_OBJECT

public:
    ZirkQuickPlayMenu(ZirkWindow* window, ZirkMenuItem* title);
    bool isStatic() const override { return false; }
    // The files offered by the last rebuild; an entry's parameter indexes
    // this list, so a click plays the file it showed even when the
    // directory changed since.
    const QStringList& listing() const { return mListing; }

public slots:
    void update() override;

private:
    QStringList mListing;
};
