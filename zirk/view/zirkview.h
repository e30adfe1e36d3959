#pragma once

#include "document/zirkdocument.h"
#include "document/zirkgesture.h"
#include "document/zirkgrid.h"
#include "document/zirkpainting.h"
#include "document/zirktrace.h"
#include "geometry/paint.h"
#include "geometry/point.h"
#include "graph/g_refs.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QSharedPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>

class QPainter;
class QScrollBar;
class ZirkView;

// What a double-click in a view opens. The window layer fills these (the
// dialogs live above the view); an empty hook does nothing.
struct ZirkViewHooks
{
    // The calculate editor on an existing calculation: true when accepted,
    // with the new formula (formula notation) and referenced objects.
    std::function<bool(ZirkView*, G_ref* calculation, QString* formula, G_refs* parents)> editCalculation;
};

// One view of a document: draws it through a pan and zoom transform into an
// off-screen buffer, scrolls with its own two bars, zooms with animation,
// shows the selection with a border or in cycling colours, and turns mouse
// input into selecting, dragging, label moves, reconstraining, panning,
// zooming and point creation.
class ZirkView : public QWidget
{
    Q_OBJECT

public:
    // Interaction states.
    enum State {
        Idle = 0,
        Moving = 1,
        RubberBand = 2,
        MovingLabel = 3,
        Reconstraining = 4,
        Panning = 5,
        Zooming = 6
    };

    // The view counts itself in the document's view count; the last view of
    // a document deletes it.
    explicit ZirkView(ZirkDocument* document, QWidget* parent = nullptr);
    ~ZirkView() override;

    // Null once the document is gone.
    ZirkDocument* document() const { return mDocument; }

    // --- The transform: widget = (world + offset) * zoom ------------------
    ZirkTransform transform() const { return ZirkTransform{mOffsetX, mOffsetY, mZoom}; }
    double offsetX() const { return mOffsetX; }
    double offsetY() const { return mOffsetY; }
    double zoom() const { return mZoom; }
    // Sets offset and zoom and redraws. The zoom is kept within
    // [minZoom, maxZoom] and non-finite values are ignored, so no
    // transform ever holds a zero, infinite or undefined scale.
    void setTransform(double offsetX, double offsetY, double zoom);
    static constexpr double minZoom = 1e-3;
    static constexpr double maxZoom = 1e4;
    static double clampZoom(double zoom);

    G_point toWidget(const G_point& world) const;
    G_point toWorld(const G_point& widget) const;
    // The visible area (widget less the scroll-bar width each way), in
    // pixels and in document units.
    QSize visibleSize() const;
    QRectF visibleWorldRect() const;

    // --- Pointing -----------------------------------------------------------
    // The objects under a widget position, as a click would find them.
    G_refs objectsAt(const QPoint& position, bool pointsOnly = true) const;
    // Objects with a shown label under a widget position.
    G_refs labelsAt(const QPoint& position) const;

    // --- State ----------------------------------------------------------------
    int interactionState() const { return mState; }
    bool menusEnabled() const { return mMenusEnabled; }
    bool zoomMode() const { return mZoomMode; }
    bool panMode() const { return mPanMode; }
    bool keepDocument() const { return mKeepDocument; }
    const QPixmap& buffer() const { return mBuffer; }
    QScrollBar* horizontalBar() const { return mHBar; }
    QScrollBar* verticalBar() const { return mVBar; }
    bool blinking() const { return mBlinkTimer.isActive(); }
    // Full repaints in this many bands on the thread pool (as many as it
    // runs at once, to start with); 0 paints on this thread alone.
    int repaintBands() const { return mBandCount; }
    void setRepaintBands(int bands) { mBandCount = std::max(0, bands); }
    int blinkInterval() const { return mBlinkTimer.interval(); }

    // The window closes while other views of the document remain: this view
    // gives up its share at once and will not delete the document.
    void windowClosing();
    // The status text and cursor for the modifier keys (the window passes
    // key presses and releases on).
    void updateStatus(Qt::KeyboardModifiers modifiers);
    // The last text sent with statusBarMessage.
    QString statusText() const { return mStatus; }

    // --- Axes, grid and snapping ------------------------------------------------
    // What this view shows behind the drawing (and its pictures and print
    // with it). Setting it redraws.
    ZirkGridShown gridShown() const { return mGridShown; }
    void setGridShown(const ZirkGridShown& shown);
    bool snapToGrid() const { return mGesture.snapToGrid(); }
    void setSnapToGrid(bool on);
    // --- Animation and traces ---------------------------------------------------
    // Some point of the document runs along its curve.
    bool animating() const;
    // Every point or curve of the selection leaves a trace (and there is one).
    bool tracingSelection() const;
    const ZirkTraceLayer& traces() const { return mTraces; }
    // Points run at this many pixels a second (before the speed factor).
    static constexpr double animationPixelsPerSecond = 150;

    // --- Program-wide state ---------------------------------------------------
    static const QList<ZirkView*>& views();
    // How many views share the document (and keep it alive).
    static int viewsHolding(const ZirkDocument* document);
    // The view a document's commands open their dialogs for: the first view
    // of it in the active window, else its first view; null without one.
    static ZirkView* currentView(const ZirkDocument* document);
    static int scrollBarWidth();
    // How every view shows a selection and what it draws on: taken from the
    // program's preferences whenever a view is made and by reloadPaintSettings.
    static const G_paintSettings& paintSettings();
    // Takes the paint settings of the program's preferences again (after they
    // changed); every view redraws.
    static void reloadPaintSettings();
    // Set on every button release, cleared by moves during an interaction:
    // panels that relayout on every change hold back while it is clear.
    static bool released();
    // Back to the start-up state (tests).
    static void resetProgramState();
    static ZirkViewHooks& hooks();
    // The clock of the zoom animation, in milliseconds (tests replace it).
    static void setAnimationClock(std::function<qint64()> clock);

    // The animation at time t in [0, 1] from one transform to another: the
    // zoom moves exponentially, the offset so that the screen position of the
    // world moves linearly.
    static ZirkTransform animationStep(const ZirkTransform& from, const ZirkTransform& to, double t);
    // Offset and zoom that fit a world rectangle into a visible area.
    static ZirkTransform fitTransform(const QRect& world, const QSize& visible);

public slots:
    void redrawBuffer();
    void documentSaved(const QString& name);
    void documentModified();
    void setMenusEnabled(bool enabled);
    void viewPan();
    void viewZoom();
    void viewZoomFit();
    void viewOrigZoom();
    void playConstruction(int which);
    void moved(int value);
    void selectTimeout();
    void viewSnapToGrid();
    // Starts every selected point on a curve running, or stops every
    // animation of the document when one runs.
    void viewAnimatePoint();
    void viewFaster();
    void viewSlower();
    void stopAnimations();
    // The selected points and curves start leaving a trace, or stop when
    // all of them do.
    void viewTrace();
    void viewClearTraces();

signals:
    void statusBarMessage(const QString& text);
    void updateMenus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void updateStatusAt(const QPoint& at, Qt::KeyboardModifiers modifiers);
    void animateFrom(const ZirkTransform& from);
    void applyTransform(const ZirkTransform& t);
    void setStatus(const QString& text, Qt::CursorShape shape);
    void setStatus(const QString& text, const QCursor& cursor);
    void updateScrollBars();
    void drawRubberBand(QPainter& painter) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape during a drag: everything back as at the press.
    void cancelGesture();
    void finishGesture();
    // A drag frame: the cached picture of what does not move, and over it
    // what moves (see ZirkDocument::paintExcept and paintOnly). animated:
    // the moving set is the animation's, not the gesture's.
    void paintDragFrame(const G_refs& moving, bool animated);
    // A frame of the document's animation to draw over the cached picture.
    bool animationFrame() const;
    void animationRunning(bool running);
    void showSpeed();
    void stampTraces();

    QPointer<ZirkDocument> mDocument;
    QSharedPointer<ZirkDocument> mHold; // null once the window handed it over
    QPixmap mBuffer;
    QScrollBar* mHBar = nullptr;
    QScrollBar* mVBar = nullptr;
    QTimer mBlinkTimer;
    bool mKeepDocument = false;
    int mState = Idle;
    double mOffsetX = 0;
    double mOffsetY = 0;
    double mZoom = 1;
    bool mMenusEnabled = true;
    bool mZoomMode = false;
    bool mPanMode = false;
    QString mStatus;

    // Interaction data: pan and zoom drags are the view's own, every other
    // drag is a gesture on the document.
    QPoint mPress;
    QPoint mLast;
    ZirkGesture mGesture;
    // The drag's static layer: valid only between frames of one drag and
    // dropped by every redraw that is not a drag frame (a zoom, a scroll,
    // a resize, a style, a change from elsewhere).
    QPixmap mStatic;
    QRect mMovingArea; // where the last frame drew the moving objects
    bool mDragFrame = false;
    bool mStaticAnimated = false; // the cached picture leaves out the animation's set
    ZirkTraceLayer mTraces;
    bool mPointFrame = false; // a right press is making a point
    // The bars' values already applied to the offset during one drag of a
    // bar: only the change since the previous value pans.
    int mHBarApplied = 0;
    int mVBarApplied = 0;
    ZirkGridShown mGridShown;
    // Full repaints in bands on the thread pool (see ZirkBandPainter).
    ZirkBandPainter mBands;
    int mBandCount = ZirkBandPainter::poolBands();
};
