/*
 * Describes menu entries and turns them into QActions. insert builds an action from the item's
 * current text, shortcut, icon and checkability, and connects it to activate. activate picks the
 * receiver object (window, view, document or application) and calls the slot by name through Qt's
 * meta-object system, passing an int parameter when one was set. Subclasses override enabled,
 * text, icon and checked to follow document state; checked returns -1 for entries that are not
 * checkable and 0 or 1 otherwise. Picture and style entries swap in a widget action whose row
 * draws a colour, line or point sample, and compare the document's current style against their
 * own.
 */
#include "app/zirkmenuitem.h"

#include "app/zirkicons.h"
#include "app/zirkwindow.h"

#include "document/zirkdocument.h"
#include "document/zirkstyles.h"
#include "geometry/drawstyle.h"
#include "geometry/paint.h"
#include "geometry/point.h"
#include "graph/g_assert.h"
#include "view/zirkview.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QToolBar>

namespace {

// Counter shared by every ZirkMenuItem constructor; each construction advances it until resetIds
// sets it back.
int gNextId = 1;

} // namespace

// --- ZirkMenuItem -------------------------------------------------------------------

void ZirkMenuItem::resetIds()
{
    gNextId = 1;
}

// The text is kept untranslated; text() translates it on each call.
ZirkMenuItem::ZirkMenuItem(const char* text, int accelerator, ZirkReceiverKind kind, const char* slot,
                           const QString& iconName)
    : mText(text), mAccelerator(accelerator), mKind(kind), mSlot(slot), mIconName(iconName), mId(gNextId += 1)
{
}

ZirkMenuItem::~ZirkMenuItem() = default;

QString ZirkMenuItem::translate(const char* text)
{
    // Every entry uses the "ZirkWindow" translation context, so its strings have to be listed
    // under that context.
    return QCoreApplication::translate("ZirkWindow", text);
}

void ZirkMenuItem::setToolTip(const char* tip)
{
    // Also updates an action that already exists, so a tip set after insert still shows.
    mToolTip = tip;
    if (mAction)
        mAction->setToolTip(toolTip());
}

QString ZirkMenuItem::toolTip() const
{
    return mToolTip ? translate(mToolTip) : QString();
}

int ZirkMenuItem::checked(ZirkWindow*) const
{
    // -1 means not checkable; insert uses it to decide setCheckable, while subclasses return 0 or
    // 1.
    return -1;
}

QString ZirkMenuItem::text(ZirkWindow*) const
{
    return translate(mText);
}

QIcon ZirkMenuItem::icon(ZirkWindow*) const
{
    return mIconName.isEmpty() ? QIcon() : zirkIcon(mIconName);
}

QObject* ZirkMenuItem::receiver(ZirkWindow* window) const
{
    // Maps the receiver kind to the object whose slot activate calls. view() or document() can be
    // null, in which case findSlot finds nothing.
    switch (mKind) {
    case ReceiverWindow:
        return window;
    case ReceiverView:
        return window->view();
    case ReceiverDocument:
        return window->document();
    case ReceiverApplication:
        return qApp;
    }
    return nullptr;
}

bool ZirkMenuItem::enabled(ZirkWindow*) const
{
    return true;
}

void ZirkMenuItem::setParameter(int parameter)
{
    mHasParameter = true;
    mParameter = parameter;
}

static QMetaMethod findSlot(QObject* receiver, const char* slot)
{
    if (!receiver || !slot)
        return {};
    // normalizedSignature turns "foo( int )" into "foo(int)" before the lookup. A null receiver, a
    // null slot or an unknown signature gives an invalid QMetaMethod.
    const QByteArray signature = QMetaObject::normalizedSignature(slot);
    const int index = receiver->metaObject()->indexOfMethod(signature.constData());
    return index < 0 ? QMetaMethod() : receiver->metaObject()->method(index);
}

bool ZirkMenuItem::slotExists(ZirkWindow* window) const
{
    const QMetaMethod m = findSlot(receiver(window), mSlot);
    // True only when the slot takes exactly one argument if a parameter was set, and none
    // otherwise, matching how activate will call it.
    return m.isValid() && m.parameterCount() == (mHasParameter ? 1 : 0);
}

void ZirkMenuItem::activate(ZirkWindow* window) const
{
    QObject* target = receiver(window);
    const QMetaMethod m = findSlot(target, mSlot);
    if (!m.isValid()) {
        // A missing slot is reported through G_assertFailed and the call is skipped.
        G_assertFailed(mSlot, "menu", __LINE__);
        return;
    }
    // The stored int is the only argument ever passed; the call runs synchronously.
    if (mHasParameter)
        m.invoke(target, Qt::DirectConnection, Q_ARG(int, mParameter));
    else
        m.invoke(target, Qt::DirectConnection);
}

QAction* ZirkMenuItem::makeAction(QMenu* menu)
{
    // Picture items override this factory to supply a widget action; the menu becomes the action's
    // parent.
    return new QAction(menu);
}

void ZirkMenuItem::insert(QMenu* menu, ZirkWindow* window, QAction* before)
{
    // The action is kept so that setToolTip and createToolButton can reach it later.
    mAction = makeAction(menu);
    mAction->setText(text(window));
    if (mAccelerator)
        mAction->setShortcut(QKeySequence(mAccelerator));
    const QIcon i = icon(window);
    if (!i.isNull())
        mAction->setIcon(i);
    // Only checkability is fixed here; the checked state itself is not set by this method.
    if (checked(window) != -1)
        mAction->setCheckable(true);
    if (mToolTip)
        mAction->setToolTip(toolTip());
    // window is the context object, so the connection ends when the window is destroyed; the
    // captured item has to outlive the action.
    QObject::connect(mAction, &QAction::triggered, window, [this, window] { activate(window); });
    // A null before appends the action at the end of the menu.
    menu->insertAction(before, mAction);
}

void ZirkMenuItem::createToolButton(ZirkWindow* window, QToolBar* toolbar)
{
    // Only inserted items that have an icon get a button; the toolbar shares the menu's action, so
    // enabling and checking stay in step.
    if (!mAction || icon(window).isNull())
        return;
    toolbar->addAction(mAction);
    mToolButton = true;
}

// --- Predicates, plurals, dynamic texts, checks --------------------------------------

ZirkPredicateItem::ZirkPredicateItem(const char* text, int accelerator, ZirkReceiverKind kind,
                                     const char* slot, ZirkPredicate predicate, const QString& iconName)
    : ZirkMenuItem(text, accelerator, kind, slot, iconName), mPredicate(std::move(predicate))
{
}

bool ZirkPredicateItem::enabled(ZirkWindow* window) const
{
    // No predicate means always enabled; with a predicate, a window without a document disables
    // the entry.
    return !mPredicate || (window->document() && mPredicate(window->document()));
}

ZirkPluralItem::ZirkPluralItem(const char* text, const char* plural, int threshold, int accelerator,
                               ZirkReceiverKind kind, const char* slot, ZirkPredicate predicate,
                               const QString& iconName)
    : ZirkPredicateItem(text, accelerator, kind, slot, std::move(predicate), iconName),
      mPlural(plural),
      mThreshold(threshold)
{
}

QString ZirkPluralItem::text(ZirkWindow* window) const
{
    ZirkDocument* doc = window->document();
    // Plural wording is used when the entry is enabled and the selection holds at least mThreshold
    // references; with threshold 2, three selected objects give the plural and one gives the
    // singular.
    if (doc && enabled(window) && doc->selection().refs().count() >= mThreshold)
        return translate(mPlural);
    return translate(mText);
}

ZirkDynamicTextItem::ZirkDynamicTextItem(const char* text, int accelerator, ZirkReceiverKind kind,
                                         const char* slot, ZirkPredicate predicate, TextFunction textFunction,
                                         const QString& iconName, IconFunction iconFunction)
    : ZirkPredicateItem(text, accelerator, kind, slot, std::move(predicate), iconName),
      mTextFunction(std::move(textFunction)),
      mIconFunction(std::move(iconFunction))
{
}

QString ZirkDynamicTextItem::text(ZirkWindow* window) const
{
    // The function's result also goes through translate, like a static text.
    if (mTextFunction && enabled(window))
        return translate(mTextFunction(window->document()));
    return translate(mText);
}

QIcon ZirkDynamicTextItem::icon(ZirkWindow* window) const
{
    // Falls back to the static icon name while no document exists or the entry is disabled.
    if (mIconFunction && window->document() && enabled(window))
        return zirkIcon(mIconFunction(window->document()));
    return ZirkMenuItem::icon(window);
}

ZirkCheckItem::ZirkCheckItem(const char* text, int accelerator, ZirkReceiverKind kind, const char* slot,
                             ZirkPredicate predicate, std::function<bool(ZirkWindow*)> isChecked,
                             const QString& iconName)
    : ZirkPredicateItem(text, accelerator, kind, slot, std::move(predicate), iconName),
      mIsChecked(std::move(isChecked))
{
}

int ZirkCheckItem::checked(ZirkWindow* window) const
{
    // mIsChecked runs only when both a document and a view exist; otherwise the entry shows
    // unchecked.
    if (!window->document() || !window->view())
        return 0;
    return mIsChecked(window) ? 1 : 0;
}

// --- Pictures ---------------------------------------------------------------------

namespace ZirkStylePictures {

static QPixmap blank()
{
    // Shared 100 x 20 background for line and point pictures, the same size PictureRow reserves
    // for its picture.
    QPixmap p(100, 20);
    p.fill(QColor(0xd3, 0xd3, 0xd3)); // light gray
    return p;
}

QPixmap color(const QColor& color)
{
    QPixmap p(100, 20);
    p.fill(color);
    return p;
}

QPixmap line(const QPen& pen)
{
    QPixmap p = blank();
    QPainter painter(&p);
    painter.setPen(pen);
    // A horizontal line through the vertical middle, across the full width, in the given pen.
    painter.drawLine(0, 10, 100, 10);
    return p;
}

QPixmap point(int style)
{
    QPixmap p = blank();
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black);
    // A width of 0 is Qt's cosmetic one-pixel pen.
    pen.setWidth(0);
    // match hands out a draw style that has to be released once the point at the centre (50, 10)
    // is drawn.
    G_drawstyle* s = G_drawstyle::match(style, nullptr, &pen, nullptr);
    G_point(50, 10).draw(painter, *s, false, G_paintSettings());
    s->release();
    return p;
}

} // namespace ZirkStylePictures

namespace {

// A row of a menu showing a picture: a check column, then the picture.
// Highlighted under the mouse or when the menu's keyboard focus is on it;
// a click, Return, Enter or Space triggers the action.
class PictureRow : public QWidget
{
public:
    PictureRow(ZirkPictureAction* action, QWidget* parent) : QWidget(parent), mAction(action)
    {
        // Tracking and hover let the highlight follow the pointer; the changed signal repaints the
        // row when the action's enabled or checked state changes.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_Hover);
        setMinimumSize(sizeHint());
        connect(action, &QAction::changed, this, qOverload<>(&QWidget::update));
    }
    // With checkWidth 22 and margin 6 this gives 22 + 100 + 12 = 134 wide and 20 + 6 = 26 high.
    QSize sizeHint() const override { return QSize(checkWidth + 100 + 2 * margin, 20 + 2 * 3); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const bool on = mAction->isEnabled();
        auto* menu = qobject_cast<QMenu*>(parentWidget());
        // The row counts as active under the mouse, with focus, or when the parent menu's keyboard
        // selection is this action; disabled rows never highlight.
        const bool active = on && (underMouse() || hasFocus() || (menu && menu->activeAction() == mAction));
        if (active)
            painter.fillRect(rect(), palette().highlight());
        if (mAction->isChecked()) {
            QStyleOptionMenuItem opt;
            opt.initFrom(this);
            opt.rect = QRect(0, 0, checkWidth, height());
            opt.state = QStyle::State_On | (on ? QStyle::State_Enabled : QStyle::State_None);
            if (active)
                opt.palette.setColor(QPalette::Text, palette().highlightedText().color());
            style()->drawPrimitive(QStyle::PE_IndicatorMenuCheckMark, &opt, &painter, this);
        }
        // The picture sits right of the check column, centred vertically: in a 26-pixel row its
        // top is at 3.
        const QRect target(checkWidth, (height() - 20) / 2, 100, 20);
        QPixmap pix = mAction->picture();
        if (!on)
            pix = QIcon(pix).pixmap(pix.size(), QIcon::Disabled);
        painter.drawPixmap(target, pix);
        painter.setPen(palette().color(on ? QPalette::Active : QPalette::Disabled, QPalette::Mid));
        // adjusted(0, 0, -1, -1) keeps the outline inside the 100 x 20 target.
        painter.drawRect(target.adjusted(0, 0, -1, -1));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a release inside the row fires, so dragging off the row cancels the click.
        if (rect().contains(event->position().toPoint()))
            fire();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            fire();
            return;
        default:
            // Ignored keys go on to the parent menu, which keeps its own navigation.
            event->ignore();
        }
    }
    bool event(QEvent* e) override
    {
        // Hover changes alter underMouse, which paintEvent reads, so the row repaints.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }

private:
    void fire()
    {
        // Clicks and keys on a disabled row do nothing.
        if (!mAction->isEnabled())
            return;
        // Close the menu chain first, as a normal entry does; a torn-off
        // copy is not a popup and stays.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        mAction->trigger();
    }

    static constexpr int checkWidth = 22;
    static constexpr int margin = 6;
    ZirkPictureAction* mAction;
};

} // namespace

ZirkPictureAction::ZirkPictureAction(const QPixmap& picture, QObject* parent)
    : QWidgetAction(parent), mPicture(picture)
{
}

QWidget* ZirkPictureAction::createWidget(QWidget* parent)
{
    // Each menu that shows the action gets its own row widget, owned by parent.
    return new PictureRow(this, parent);
}

ZirkPictureItem::ZirkPictureItem(const char* text, const char* slot, ZirkPredicate predicate,
                                 const QPixmap& picture)
    : ZirkPredicateItem(text, 0, ReceiverWindow, slot, std::move(predicate)), mPicture(picture)
{
}

QAction* ZirkPictureItem::makeAction(QMenu* menu)
{
    // Replaces the plain QAction, so the menu shows the picture row instead of a text line.
    return new ZirkPictureAction(mPicture, menu);
}

// --- Style entries ---------------------------------------------------------------------

namespace {

bool busyOrOff(const ZirkMenuItem* item, ZirkWindow* window)
{
    // Shared guard for style entries: no document, inactive menus or a disabled entry all mean
    // unchecked, and the document is not queried.
    return !window->document() || !window->menusActive() || !item->enabled(window);
}

} // namespace

ZirkColorItem::ZirkColorItem(const char* text, const char* slot, ZirkPredicate predicate, const QColor& color)
    : ZirkPictureItem(text, slot, std::move(predicate),
                      color.isValid() ? ZirkStylePictures::color(color) : QPixmap()),
      mColor(color)
{
}

QAction* ZirkColorItem::makeAction(QMenu* menu)
{
    if (!mColor.isValid())
        return new QAction(menu); // "&Other..." is a text entry
    return ZirkPictureItem::makeAction(menu);
}

int ZirkColorItem::checked(ZirkWindow* window) const
{
    // The colour is asked only while the entry could be used: the query
    // complains about selections it does not apply to.
    if (busyOrOff(this, window))
        return 0;
    const QColor current = currentColor(*window->document());
    if (mColor.isValid())
        return current == mColor ? 1 : 0;
    if (!current.isValid())
        return 0;
    // "Other" is checked only for a valid colour that matches none of these eight; for example
    // dark orange checks it, while QColor(Qt::red) does not.
    for (Qt::GlobalColor c :
         {Qt::black, Qt::gray, Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan}) {
        if (current == QColor(c))
            return 0;
    }
    return 1;
}

ZirkLineStyleItem::ZirkLineStyleItem(const char* text, const char* slot, ZirkPredicate predicate,
                                     const QPen& pen, bool setsWidth)
    : ZirkPictureItem(text, slot, std::move(predicate), ZirkStylePictures::line(pen)),
      mPen(pen),
      mSetsWidth(setsWidth)
{
}

int ZirkLineStyleItem::checked(ZirkWindow* window) const
{
    if (busyOrOff(this, window))
        return 0;
    ZirkDocument* doc = window->document();
    // Width entries compare only the pen width, and style entries only the pen style as an int.
    if (mSetsWidth)
        return currentPenWidth(*doc) == mPen.width() ? 1 : 0;
    return currentPenStyle(*doc) == int(mPen.style()) ? 1 : 0;
}

ZirkPointStyleItem::ZirkPointStyleItem(const char* text, const char* slot, ZirkPredicate predicate, int style)
    : ZirkPictureItem(text, slot, std::move(predicate), ZirkStylePictures::point(style)), mStyle(style)
{
}

int ZirkPointStyleItem::checked(ZirkWindow* window) const
{
    if (busyOrOff(this, window))
        return 0;
    return currentPointStyle(*window->document()) == mStyle ? 1 : 0;
}

ZirkFontSizeItem::ZirkFontSizeItem(const char* text, const char* slot, ZirkPredicate predicate, int size)
    : ZirkPredicateItem(text, 0, ReceiverWindow, slot, std::move(predicate)), mSize(size)
{
    // Sizes of 0 or less pass no parameter, so their slot is invoked with no argument.
    if (size > 0)
        setParameter(size);
}

int ZirkFontSizeItem::checked(ZirkWindow* window) const
{
    if (busyOrOff(this, window))
        return 0;
    // The dialog entry (-1) is checked for a selection of mixed sizes.
    return currentFontSize(*window->document()) == mSize ? 1 : 0;
}

QString zirkEscapeMnemonics(const QString& text)
{
    QString out = text;
    // Doubling each ampersand makes Qt show it literally instead of as a mnemonic marker: "A&B"
    // becomes "A&&B".
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}
