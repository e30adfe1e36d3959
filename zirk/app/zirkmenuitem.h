#pragma once

#include <QColor>
#include <QIcon>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <QWidgetAction>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class ZirkDocument;
class ZirkWindow;

// Which object an entry's slot is called on.
enum ZirkReceiverKind { ReceiverWindow = 0, ReceiverView = 1, ReceiverDocument = 2, ReceiverApplication = 3 };

using ZirkPredicate = std::function<bool(ZirkDocument*)>;

// One menu entry: its text, accelerator, icon, the slot it calls and on
// which receiver, and how its state follows the window. The menu maintainer
// creates its QAction and pushes the computed state into it on every
// refresh. Texts are source texts, translated in the context ZirkWindow.
class ZirkMenuItem
{
public:
    ZirkMenuItem(const char* text, int accelerator, ZirkReceiverKind kind, const char* slot,
                 const QString& iconName = QString());
    virtual ~ZirkMenuItem();

    int id() const { return mId; }
    // -1 not checkable, else 0 or 1.
    virtual int checked(ZirkWindow* window) const;
    virtual QString text(ZirkWindow* window) const;
    virtual QIcon icon(ZirkWindow* window) const;
    QObject* receiver(ZirkWindow* window) const;
    ZirkReceiverKind receiverKind() const { return mKind; }
    const char* slot() const { return mSlot; }
    int accelerator() const { return mAccelerator; }
    // Adds the entry's action to the toolbar when it has an icon.
    virtual void createToolButton(ZirkWindow* window, QToolBar* toolbar);
    // Creates the action in the menu (before another action, or last).
    virtual void insert(QMenu* menu, ZirkWindow* window, QAction* before = nullptr);
    virtual bool enabled(ZirkWindow* window) const;

    // Entries with a parameter pass it to their slot (slots taking an int).
    void setParameter(int parameter);
    bool hasParameter() const { return mHasParameter; }
    int parameter() const { return mParameter; }

    QAction* action() const { return mAction; }
    bool hasToolButton() const { return mToolButton; }
    // Calls the slot on its receiver (what the action's trigger does).
    void activate(ZirkWindow* window) const;
    // Whether the slot exists on the receiver.
    bool slotExists(ZirkWindow* window) const;

    // The fixed source text.
    const char* sourceText() const { return mText; }
    // A tool tip that says what the entry needs selected (source text,
    // translated like the entry's text); null for none.
    void setToolTip(const char* tip);
    const char* toolTipSource() const { return mToolTip; }
    QString toolTip() const;
    static QString translate(const char* text);

    // Ids start again with every top-level maintainer; the first entry gets 2.
    static void resetIds();

protected:
    virtual QAction* makeAction(QMenu* menu);

    const char* mText;
    int mAccelerator;
    ZirkReceiverKind mKind;
    const char* mSlot;
    QString mIconName;
    const char* mToolTip = nullptr;
    QAction* mAction = nullptr;
    bool mToolButton = false;

private:
    int mId;
    bool mHasParameter = false;
    int mParameter = 0;
};

// Enabled by a predicate of the document (none: always enabled).
class ZirkPredicateItem : public ZirkMenuItem
{
public:
    ZirkPredicateItem(const char* text, int accelerator, ZirkReceiverKind kind, const char* slot,
                      ZirkPredicate predicate, const QString& iconName = QString());
    bool enabled(ZirkWindow* window) const override;

protected:
    ZirkPredicate mPredicate;
};

// The second text once the selection holds at least threshold objects.
class ZirkPluralItem : public ZirkPredicateItem
{
public:
    ZirkPluralItem(const char* text, const char* plural, int threshold, int accelerator,
                   ZirkReceiverKind kind, const char* slot, ZirkPredicate predicate,
                   const QString& iconName = QString());
    QString text(ZirkWindow* window) const override;

private:
    const char* mPlural;
    int mThreshold;
};

// Text (and icon) computed from the selection while enabled.
class ZirkDynamicTextItem : public ZirkPredicateItem
{
public:
    using TextFunction = std::function<const char*(ZirkDocument*)>;
    using IconFunction = std::function<QString(ZirkDocument*)>;
    ZirkDynamicTextItem(const char* text, int accelerator, ZirkReceiverKind kind, const char* slot,
                        ZirkPredicate predicate, TextFunction textFunction,
                        const QString& iconName = QString(), IconFunction iconFunction = IconFunction());
    QString text(ZirkWindow* window) const override;
    QIcon icon(ZirkWindow* window) const override;

private:
    TextFunction mTextFunction;
    IconFunction mIconFunction;
};

// Checked by a function of the window (view modes, construction roles).
class ZirkCheckItem : public ZirkPredicateItem
{
public:
    ZirkCheckItem(const char* text, int accelerator, ZirkReceiverKind kind, const char* slot,
                  ZirkPredicate predicate, std::function<bool(ZirkWindow*)> isChecked,
                  const QString& iconName = QString());
    int checked(ZirkWindow* window) const override;

private:
    std::function<bool(ZirkWindow*)> mIsChecked;
};

// An entry drawn as a picture (colours, line and point styles).
class ZirkPictureItem : public ZirkPredicateItem
{
public:
    ZirkPictureItem(const char* text, const char* slot, ZirkPredicate predicate, const QPixmap& picture);
    const QPixmap& picture() const { return mPicture; }

protected:
    QAction* makeAction(QMenu* menu) override;

private:
    QPixmap mPicture;
};

class ZirkColorItem : public ZirkPictureItem
{
public:
    // An invalid colour makes the "&Other..." text entry.
    ZirkColorItem(const char* text, const char* slot, ZirkPredicate predicate, const QColor& color);
    int checked(ZirkWindow* window) const override;
    QColor color() const { return mColor; }

protected:
    QAction* makeAction(QMenu* menu) override;

private:
    QColor mColor;
};

class ZirkLineStyleItem : public ZirkPictureItem
{
public:
    ZirkLineStyleItem(const char* text, const char* slot, ZirkPredicate predicate, const QPen& pen,
                      bool setsWidth);
    int checked(ZirkWindow* window) const override;

private:
    QPen mPen;
    bool mSetsWidth;
};

class ZirkPointStyleItem : public ZirkPictureItem
{
public:
    ZirkPointStyleItem(const char* text, const char* slot, ZirkPredicate predicate, int style);
    int checked(ZirkWindow* window) const override;

private:
    int mStyle;
};

class ZirkFontSizeItem : public ZirkPredicateItem
{
public:
    // size -1: the font dialog entry.
    ZirkFontSizeItem(const char* text, const char* slot, ZirkPredicate predicate, int size);
    int checked(ZirkWindow* window) const override;

private:
    int mSize;
};

// A menu action shown as a picture with a check mark column. Each menu that
// shows it (the menu and its torn-off copy) gets a widget of its own.
class ZirkPictureAction : public QWidgetAction
{
    Q_OBJECT

public:
    ZirkPictureAction(const QPixmap& picture, QObject* parent);
    const QPixmap& picture() const { return mPicture; }

protected:
    QWidget* createWidget(QWidget* parent) override;

private:
    QPixmap mPicture;
};

// The pictures of the style menus: 100 x 20 pixels.
namespace ZirkStylePictures {
QPixmap color(const QColor& color);
QPixmap line(const QPen& pen);
QPixmap point(int style);
} // namespace ZirkStylePictures

// Doubles every "&" so that a file name shows as it is, without mnemonics.
QString zirkEscapeMnemonics(const QString& text);
