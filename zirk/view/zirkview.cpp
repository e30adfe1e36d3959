/*
 * Draws a construction document into an off-screen buffer and turns mouse, keyboard and menu
 * actions into gestures, pans, zooms, animations and traces. Program-wide state is kept in
 * function statics and shared by all views: the view list, the scroll-bar width, the paint
 * settings, the scrolling and released flags, the hooks and the animation clock. Views of one
 * document share its ownership through mHold. Every repaint goes through redrawBuffer. It picks
 * between a drag frame over the cached still picture mStatic, an animation frame, a single newly
 * made point, and a full paint through mBands. A gesture starts in mousePressEvent through
 * mGesture.begin, installs an application event filter so Escape can cancel it, and ends in
 * finishGesture.
 */
#include "view/zirkview.h"

#include "document/zirkanimator.h"
#include "document/zirkconstruction.h"
#include "document/zirkpainting.h"
#include "document/zirkplay.h"
#include "document/zirkpredicates.h"
#include "document/zirkpreferences.h"
#include "formula/kformula.h"
#include "geometry/paint.h"
#include "graph/g_object.h"
#include "graph/g_pointobject.h"
#include "graph/g_ref.h"
#include "graph/g_valueobject.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Each view adds itself in its constructor and removes itself in its destructor.
QList<ZirkView*>& viewList()
{
    static QList<ZirkView*> list;
    return list;
}

// While scrollBarWidth still equals 20, each new view sets it from its horizontal bar's size hint.
// The scrolling flag guards moved() against re-entry and stops redrawBuffer from emitting
// updateMenus. The released flag is false while a view gesture drags.
struct ProgramState
{
    int scrollBarWidth = 20;
    G_paintSettings paintSettings;
    bool scrolling = false;
    bool released = true;
};

ProgramState& state()
{
    static ProgramState s;
    return s;
}

// When this is set, animateFrom reads time from it instead of from a real timer.
std::function<qint64()>& animationClock()
{
    static std::function<qint64()> clock;
    return clock;
}

// A magnifying glass: a ring with a handle to the lower right, hot spot in
// the middle of the ring.
const QCursor& magnifierCursor()
{
    // A pixel is black where the mask and the shape are both set, and white where only the mask is
    // set. Because the mask is a filled disc with a thicker handle, the black ring and handle get
    // a white rim. The hot spot is the ring's centre.
    static const QCursor cursor = [] {
        QBitmap shape(24, 24);
        QBitmap mask(24, 24);
        shape.fill(Qt::color0);
        mask.fill(Qt::color0);
        {
            QPainter p(&mask);
            p.setPen(QPen(Qt::color1, 4));
            p.setBrush(Qt::color1);
            p.drawEllipse(QPoint(9, 9), 8, 8);
            p.setPen(QPen(Qt::color1, 6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(15, 15, 21, 21);
        }
        {
            QPainter p(&shape);
            p.setPen(QPen(Qt::color1, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPoint(9, 9), 7, 7);
            p.setPen(QPen(Qt::color1, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(15, 15, 20, 20);
        }
        return QCursor(shape, mask, 9, 9);
    }();
    return cursor;
}

// Smoothed edges; shapes come in whole pixels, so moving by half a pixel
// puts thin lines and point centres on pixel centres and keeps them sharp.
void smoothPainter(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0.5, 0.5);
}

QString plainName(const G_ref* r)
{
    // Gives the label text in reader form for status messages.
    return KFormula::formulaToReader(r->label.text());
}

} // namespace

// ------------------------------------------------------------ program state

const QList<ZirkView*>& ZirkView::views()
{
    return viewList();
}

// Returns the document's view in the active window if there is one, or else the first in creation
// order. A null document, or a document with no view, gives null.
ZirkView* ZirkView::currentView(const ZirkDocument* document)
{
    ZirkView* first = nullptr;
    for (ZirkView* v : viewList()) {
        if (!document || v->document() != document)
            continue;
        if (v->window()->isActiveWindow())
            return v;
        if (!first)
            first = v;
    }
    return first;
}

int ZirkView::scrollBarWidth()
{
    return state().scrollBarWidth;
}

const G_paintSettings& ZirkView::paintSettings()
{
    return state().paintSettings;
}

bool ZirkView::released()
{
    return state().released;
}

// Only restores the defaults of the three statics; the list of views is left as it is.
void ZirkView::resetProgramState()
{
    state() = ProgramState();
    hooks() = ZirkViewHooks();
    animationClock() = nullptr;
}

ZirkViewHooks& ZirkView::hooks()
{
    static ZirkViewHooks h;
    return h;
}

void ZirkView::setAnimationClock(std::function<qint64()> clock)
{
    animationClock() = std::move(clock);
}

void ZirkView::reloadPaintSettings()
{
    state().paintSettings = zirkPreferences().paint;
    for (ZirkView* v : viewList())
        v->redrawBuffer();
}

// ------------------------------------------------------------ life

ZirkView::ZirkView(ZirkDocument* document, QWidget* parent)
    : QWidget(parent), mDocument(document), mGesture(document), mTraces(document)
{
    if (mDocument) {
        // Views of one document share it: it goes with the last of them. A
        // document deleted elsewhere first is not deleted again.
        for (ZirkView* v : viewList())
            if (v->mHold && v->mDocument == document)
                mHold = v->mHold;
        // The deleter deletes through the QPointer, which is null once the document is gone, and
        // deleting null does nothing.
        if (!mHold)
            mHold = QSharedPointer<ZirkDocument>(
                document, [guard = QPointer<ZirkDocument>(document)](ZirkDocument*) { delete guard.data(); });
        // Qt calls slots in the order they were connected, so the buffer is redrawn before the
        // traces are stamped.
        connect(mDocument, &ZirkDocument::documentChanged, this, &ZirkView::redrawBuffer);
        // Whatever moved leaves its trace.
        connect(mDocument, &ZirkDocument::documentChanged, this, &ZirkView::stampTraces);
        // This connects only when an animator already exists; viewAnimatePoint connects the
        // document's views when it starts an animation.
        if (ZirkAnimator* a = ZirkAnimator::find(mDocument))
            connect(a, &ZirkAnimator::runningChanged, this, &ZirkView::animationRunning);
        connect(mDocument, &ZirkDocument::documentModified, this, &ZirkView::documentModified);
        connect(mDocument, &ZirkDocument::documentSaved, this, &ZirkView::documentSaved);
    }
    viewList().append(this);
    state().paintSettings = zirkPreferences().paint;
    mHBar = new QScrollBar(Qt::Horizontal, this);
    mVBar = new QScrollBar(Qt::Vertical, this);
    if (state().scrollBarWidth == 20)
        state().scrollBarWidth = mHBar->sizeHint().height();
    const int sbw = state().scrollBarWidth;
    setMinimumSize(4 * sbw, 4 * sbw);
    for (QScrollBar* bar : {mHBar, mVBar}) {
        bar->setRange(0, 0);
        // Both bars share moved(), which tells them apart by sender().
        connect(bar, &QScrollBar::valueChanged, this, &ZirkView::moved);
        // A finished drag of the bar leaves it at rest at 0 again.
        connect(bar, &QScrollBar::sliderReleased, this, [this] { updateScrollBars(); });
    }
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&mBlinkTimer, &QTimer::timeout, this, &ZirkView::selectTimeout);
}

// The document's signals are cut before this view may drop the last share, so none of them reaches
// a view being torn down.
ZirkView::~ZirkView()
{
    viewList().removeAll(this);
    if (mDocument)
        disconnect(mDocument, nullptr, this, nullptr);
    mHold.reset();
}

// A null document always gives 0.
int ZirkView::viewsHolding(const ZirkDocument* document)
{
    int n = 0;
    for (const ZirkView* v : viewList())
        n += v->mHold && v->mDocument == document;
    return document ? n : 0;
}

// This view drops its share early only when another view still holds the document.
void ZirkView::windowClosing()
{
    if (mHold && viewsHolding(mDocument) > 1) {
        mHold.reset();
        mKeepDocument = true;
    }
}

// ------------------------------------------------------------ transform

double ZirkView::clampZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0)
        return zoom > 0 ? maxZoom : minZoom;
    return std::clamp(zoom, minZoom, maxZoom);
}

// Offsets are taken only as a pair, and a non-finite zoom leaves the zoom unchanged.
void ZirkView::applyTransform(const ZirkTransform& t)
{
    if (std::isfinite(t.offsetX) && std::isfinite(t.offsetY)) {
        mOffsetX = t.offsetX;
        mOffsetY = t.offsetY;
    }
    if (std::isfinite(t.zoom))
        mZoom = clampZoom(t.zoom);
}

void ZirkView::setTransform(double offsetX, double offsetY, double zoom)
{
    applyTransform(ZirkTransform{offsetX, offsetY, zoom});
    redrawBuffer();
}

G_point ZirkView::toWidget(const G_point& world) const
{
    return zirkToWidget(transform(), world);
}

G_point ZirkView::toWorld(const G_point& widget) const
{
    return zirkToWorld(transform(), widget);
}

QSize ZirkView::visibleSize() const
{
    const int sbw = scrollBarWidth();
    return QSize(std::max(0, width() - sbw), std::max(0, height() - sbw));
}

QRectF ZirkView::visibleWorldRect() const
{
    const QSize s = visibleSize();
    const G_point a = toWorld(G_point(0, 0));
    const G_point b = toWorld(G_point(s.width(), s.height()));
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y));
}

G_refs ZirkView::objectsAt(const QPoint& position, bool pointsOnly) const
{
    if (!mDocument)
        return G_refs();
    return mDocument->objectsAt(position, transform(), pointsOnly);
}

G_refs ZirkView::labelsAt(const QPoint& position) const
{
    if (!mDocument)
        return G_refs();
    return mDocument->labelsAt(position, transform());
}

// Zoom moves geometrically, so 1 to 4 at t = 0.5 gives 2. t is then recomputed as the linear share
// of zoom covered, here (2 − 1)/(4 − 1) = 1/3, and zoom × offset is mixed linearly with that t.
// Equal zooms keep t and mix the offsets linearly.
ZirkTransform ZirkView::animationStep(const ZirkTransform& from, const ZirkTransform& to, double t)
{
    ZirkTransform r;
    const double z0 = clampZoom(from.zoom), z1 = clampZoom(to.zoom);
    r.zoom = std::exp((1 - t) * std::log(z0) + t * std::log(z1));
    if (std::fabs(z1 - z0) > 1e-6)
        t = (r.zoom - z0) / (z1 - z0);
    r.offsetX = ((1 - t) * z0 * from.offsetX + t * z1 * to.offsetX) / r.zoom;
    r.offsetY = ((1 - t) * z0 * from.offsetY + t * z1 * to.offsetY) / r.zoom;
    return r;
}

// The 1.05 factor leaves a 5% margin, and the offsets make (centre + offset) × zoom equal half the
// visible size. For example, world 200×100 centred at (100, 50) in 420×210 gives zoom 2, offsetX 5
// and offsetY 2.5.
ZirkTransform ZirkView::fitTransform(const QRect& world, const QSize& visible)
{
    const double w = std::max(1, world.width());
    const double h = std::max(1, world.height());
    const int W = visible.width(), H = visible.height();
    ZirkTransform t;
    t.zoom = clampZoom(std::min(H / (h * 1.05), W / (w * 1.05)));
    const QPointF c = QRectF(world).center();
    t.offsetX = (W / 2) / t.zoom - c.x();
    t.offsetY = (H / 2) / t.zoom - c.y();
    return t;
}

// ------------------------------------------------------------ drawing

void ZirkView::redrawBuffer()
{
    const bool animated = animationFrame();
    // Menus are refreshed when idle with no animation frame, or during a gesture other than a
    // label move, pan or zoom whose dependants are not yet collected.
    if (!state().scrolling) {
        if ((mState == Idle && !animated)
            || (mState != MovingLabel && mState != Panning && mState != Zooming
                && !mGesture.dependantsCollected()))
            emit updateMenus();
    }
    const bool anySelected = mDocument && !mDocument->selection().refs().isEmpty();
    // The blink timer runs only in blinking mode with something selected.
    if (state().paintSettings.selectDisplay == G_paintSettings::BlinkingSelect) {
        if (!anySelected)
            mBlinkTimer.stop();
        else if (!mBlinkTimer.isActive())
            mBlinkTimer.start(319);
    } else if (mBlinkTimer.isActive()) {
        mBlinkTimer.stop();
    }
    // Nothing to draw into before the first resize.
    if (mBuffer.isNull())
        return;
    bool drawn = false;
    QRect changed = mBuffer.rect(); // what the widget shows anew
    // Zoom and pan start the traces afresh.
    mTraces.setTransform(transform());
    if (mDragFrame && mDocument && mGesture.dependantsCollected()) {
        paintDragFrame(mGesture.moving(), false);
        drawn = true;
    } else if (animated) {
        paintDragFrame(ZirkAnimator::find(mDocument)->moving(), true);
        drawn = true;
    } else if (mPointFrame && mDocument && mGesture.madePoint()) {
        // A right-click adds one point to what is shown already: only
        // around it does the widget need painting again.
        mStatic = QPixmap();
        G_ref* made = mGesture.madePoint();
        QPainter painter(&mBuffer);
        smoothPainter(painter);
        // When paintOnTop draws nothing, drawn stays false and the full paint below runs.
        drawn = mDocument->paintOnTop(painter, transform(), state().paintSettings, made);
        if (drawn) {
            ZirkMappedToView inView(G_refs{made}, transform());
            QRect spot = made->object->getExtents();
            if (made->labelVisible)
                spot |= made->label.boundingRect();
            // Room for the selection's border and smoothed edges.
            changed = spot.adjusted(-16, -16, 16, 16);
        }
    }
    if (!drawn) {
        // Whatever changed may change what stands still too.
        mStatic = QPixmap();
        if (mDocument) {
            const ZirkTransform t = transform();
            const QRectF area(mBuffer.rect());
            const ZirkGridShown grid = mGridShown;
            // The grid painter captures copies of t, area and grid.
            mBands.paint(
                mBuffer, *mDocument, t, state().paintSettings,
                [t, area, grid](QPainter& painter) {
                    smoothPainter(painter);
                    zirkPaintGrid(painter, t, area, grid);
                },
                mBandCount);
        } else {
            mBuffer.fill(state().paintSettings.background);
        }
    }
    updateScrollBars();
    if (changed == mBuffer.rect())
        update();
    else
        update(changed);
}

// mStatic holds the grid and everything that is not moving. It is rebuilt when it is null, when
// its size differs from the buffer, or when frames switch between drag and animation. Each frame
// copies back, from mStatic, the area the previous frame drew, then draws only the moving set and
// stores its new area.
void ZirkView::paintDragFrame(const G_refs& movingSet, bool animated)
{
    ZirkDocument* doc = mDocument;
    const G_paintSettings& settings = state().paintSettings;
    G_refs moving = movingSet;
    if (animated != mStaticAnimated)
        mStatic = QPixmap();
    mStaticAnimated = animated;
    // Blinking colours change from frame to frame: the whole selection is
    // drawn with the frame then.
    if (settings.selectDisplay == G_paintSettings::BlinkingSelect && !doc->selection().refs().isEmpty()) {
        // Selected objects that are not already moving are added to the moving set, so that they
        // blink every frame instead of being frozen into mStatic.
        QSet<const G_ref*> in;
        for (const G_ref* r : moving)
            in.insert(r);
        for (G_ref* r : doc->selection().refs()) {
            if (!in.contains(r))
                moving.appendPlain(r);
        }
    }
    if (mStatic.isNull() || mStatic.size() != mBuffer.size()) {
        mStatic = QPixmap(mBuffer.size());
        mStatic.fill(settings.background);
        QPainter painter(&mStatic);
        smoothPainter(painter);
        zirkPaintGrid(painter, transform(), QRectF(mStatic.rect()), mGridShown);
        doc->paintExcept(painter, transform(), settings, moving);
        // Right after a rebuild the whole buffer is marked, so the first frame copies all of
        // mStatic.
        mMovingArea = mBuffer.rect();
    }
    QPainter painter(&mBuffer);
    // Only where the last frame drew is the still picture needed again.
    if (!mMovingArea.isEmpty()) {
        // Source mode copies the pixels as they are instead of blending them over the last frame.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(mMovingArea.topLeft(), mStatic, mMovingArea);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    smoothPainter(painter);
    mMovingArea = doc->paintOnly(painter, transform(), settings, moving) & mBuffer.rect();
}

// At rest each bar's value is 0, and its range reaches as far as the document's box extends past
// the view on each side. For example, a box from x = -50 to 400 with width 300 gives a range of
// -50..100.
void ZirkView::updateScrollBars()
{
    if (!mDocument)
        return;
    // While the user drags a bar its range and value stay as they are;
    // moved() applies the change between successive values.
    const bool hDown = mHBar->isSliderDown(), vDown = mVBar->isSliderDown();
    const QRect world = mDocument->boundingRect();
    // This small rectangle stands in when the document has no valid bounds.
    QRect r(QPoint(1, 1), QPoint(2, 2));
    if (world.isValid()) {
        const G_point a = toWidget(G_point(world.left(), world.top()));
        const G_point b = toWidget(G_point(world.right(), world.bottom()));
        // Clamped so that extreme zoom cannot overflow int.
        auto bound = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        r = QRect(QPoint(bound(a.x), bound(a.y)), QPoint(bound(b.x), bound(b.y)));
    }
    const QSize s = visibleSize();
    auto place = [](QScrollBar* bar, int low, int high, int page) {
        const QSignalBlocker block(bar);
        bar->setRange(std::min(low, 0), std::max(0, high - page));
        bar->setSingleStep(10);
        bar->setPageStep(std::max(1, page));
        bar->setValue(0);
    };
    if (!hDown) {
        place(mHBar, r.left(), r.right(), s.width());
        mHBarApplied = 0;
    }
    if (!vDown) {
        place(mVBar, r.top(), r.bottom(), s.height());
        mVBarApplied = 0;
    }
}

void ZirkView::drawRubberBand(QPainter& painter) const
{
    painter.save();
    // XOR drawing keeps the dotted band visible over any background.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(Qt::white, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mGesture.band());
    painter.restore();
}

// The rubber band is never drawn into the buffer, so moving it needs only update().
void ZirkView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (mBuffer.isNull()) {
        painter.fillRect(rect(), state().paintSettings.background);
        return;
    }
    painter.drawPixmap(0, 0, mBuffer);
    if (!mTraces.isEmpty()) {
        painter.setOpacity(ZirkTraceLayer::opacity);
        painter.drawImage(0, 0, mTraces.image());
        painter.setOpacity(1);
    }
    if (mState == RubberBand)
        drawRubberBand(painter);
}

void ZirkView::resizeEvent(QResizeEvent*)
{
    const int sbw = scrollBarWidth();
    mHBar->setGeometry(0, height() - sbw, width() - sbw, sbw);
    mVBar->setGeometry(width() - sbw, 0, sbw, height());
    // The buffer and the traces cover only the area inside the scroll bars.
    const QSize s = visibleSize();
    if (s.isEmpty())
        mBuffer = QPixmap();
    else
        mBuffer = QPixmap(s);
    mTraces.resize(s);
    redrawBuffer();
}

// ------------------------------------------------------------ slots

void ZirkView::documentSaved(const QString& name)
{
    window()->setWindowTitle(QStringLiteral("zirk: ") + name);
}

void ZirkView::documentModified()
{
    if (!mDocument)
        return;
    // The title changes only when it differs from the caption.
    const QString name = mDocument->fileName().isEmpty() ? tr("Untitled") : mDocument->fileName();
    const QString caption = QStringLiteral("zirk: ") + name + QLatin1Char('*');
    if (window()->windowTitle() != caption)
        window()->setWindowTitle(caption);
}

void ZirkView::setMenusEnabled(bool enabled)
{
    mMenusEnabled = enabled;
    emit updateMenus();
}

void ZirkView::viewPan()
{
    // Pan and zoom modes exclude each other, and each call toggles its own mode.
    mPanMode = !mPanMode;
    mZoomMode = false;
    updateStatus(Qt::NoModifier);
    emit updateMenus();
}

void ZirkView::viewZoom()
{
    mZoomMode = !mZoomMode;
    mPanMode = false;
    updateStatus(Qt::NoModifier);
    emit updateMenus();
}

void ZirkView::viewZoomFit()
{
    if (!mDocument)
        return;
    const QRect world = mDocument->boundingRect();
    if (!world.isValid() || world.isEmpty())
        return;
    const ZirkTransform from = transform();
    applyTransform(fitTransform(world, visibleSize()));
    animateFrom(from);
    updateStatus(QApplication::keyboardModifiers());
}

void ZirkView::viewOrigZoom()
{
    const ZirkTransform from = transform();
    applyTransform(ZirkTransform{0, 0, 1});
    animateFrom(from);
    updateStatus(QApplication::keyboardModifiers());
}

// Callers apply the target transform first, and it is read back here as to. Frames then run for
// 700 ms of the clock, and the view finally lands exactly on to. The Zooming state keeps
// redrawBuffer from emitting updateMenus or treating a frame as animation.
void ZirkView::animateFrom(const ZirkTransform& from)
{
    const int saved = mState;
    mState = Zooming;
    const ZirkTransform to = transform();
    const double distance = std::fabs(to.offsetY - from.offsetY) + std::fabs(to.zoom - from.zoom)
        + std::fabs(to.offsetX - from.offsetX);
    if (distance > 0.0001) {
        QElapsedTimer timer;
        timer.start();
        auto elapsed = [&timer] { return animationClock() ? animationClock()() : timer.elapsed(); };
        const qint64 start = elapsed();
        // A blocking loop; repaint and sync show each frame before the next step.
        for (qint64 e = 0; e < 700; e = elapsed() - start) {
            applyTransform(animationStep(from, to, e / 700.0));
            redrawBuffer();
            repaint();
            QApplication::sync();
        }
    }
    applyTransform(to);
    redrawBuffer();
    mState = saved;
}

void ZirkView::playConstruction(int which)
{
    if (!mDocument)
        return;
    ZirkPlayOptions options;
    // New free objects go inside what this view shows, in document units.
    options.window = visibleWorldRect().toAlignedRect();
    // Each new object is drawn on the widget as it is made.
    options.progress = [this](G_ref* ref) {
        if (mBuffer.isNull() || !ref->object)
            return;
        {
            QPainter painter(&mBuffer);
            smoothPainter(painter);
            ZirkMappedToView mapped(G_refs{ref}, transform());
            ref->object->draw(painter, state().paintSettings);
        }
        repaint();
    };
    mDocument->doPlay(which, options);
}

// Each bar reports its full value, so only the change since the last applied value moves the view.
// Going from 0 to 30 at zoom 2 lowers mOffsetX by 15. A call with no sender is treated as
// horizontal.
void ZirkView::moved(int value)
{
    if (state().scrolling)
        return;
    auto* bar = qobject_cast<QScrollBar*>(sender());
    state().scrolling = true;
    if (bar == mHBar || bar == nullptr) {
        const int delta = value - mHBarApplied;
        mHBarApplied = value;
        mOffsetX -= delta / mZoom;
    } else if (bar == mVBar) {
        const int delta = value - mVBarApplied;
        mVBarApplied = value;
        mOffsetY -= delta / mZoom;
    }
    redrawBuffer();
    state().scrolling = false;
}

void ZirkView::selectTimeout()
{
    if (state().paintSettings.selectDisplay != G_paintSettings::BlinkingSelect)
        return;
    // During a drag only the frame's layer blinks.
    mDragFrame = !mStatic.isNull();
    redrawBuffer();
    mDragFrame = false;
}

// ------------------------------------------------------------ axes and grid

void ZirkView::setGridShown(const ZirkGridShown& shown)
{
    mGridShown = shown;
    // The cached still picture of a drag holds the grid too.
    mStatic = QPixmap();
    redrawBuffer();
}

void ZirkView::setSnapToGrid(bool on)
{
    mGesture.setSnapToGrid(on);
    emit updateMenus();
}

void ZirkView::viewSnapToGrid()
{
    setSnapToGrid(!snapToGrid());
}

// ------------------------------------------------------------ animation and traces

bool ZirkView::animating() const
{
    const ZirkAnimator* a = ZirkAnimator::find(mDocument);
    return a && a->isRunning();
}

bool ZirkView::animationFrame() const
{
    // While the mouse drags something else, frames are full repaints: the
    // cached picture belongs to the gesture then.
    const ZirkAnimator* a = ZirkAnimator::find(mDocument);
    // An animation frame needs an idle view and a running animator that is in a frame, or a blink
    // tick.
    return mState == Idle && a && a->isRunning() && (a->inFrame() || mDragFrame);
}

void ZirkView::viewAnimatePoint()
{
    if (!mDocument)
        return;
    ZirkAnimator* a = ZirkAnimator::of(mDocument);
    if (a->isRunning()) {
        a->stop();
        return;
    }
    // Every view of the document hears when the animation starts and stops.
    for (ZirkView* v : viewList()) {
        if (v->document() == mDocument)
            connect(a, &ZirkAnimator::runningChanged, v, &ZirkView::animationRunning, Qt::UniqueConnection);
    }
    const QRectF area = visibleWorldRect();
    for (G_ref* r : mDocument->selection().refs())
        a->animate(r, area, animationPixelsPerSecond / mZoom);
    if (a->isRunning())
        showSpeed();
}

void ZirkView::animationRunning(bool)
{
    emit updateMenus();
}

void ZirkView::stopAnimations()
{
    zirkStopAnimations(mDocument);
}

void ZirkView::viewFaster()
{
    if (!mDocument)
        return;
    ZirkAnimator::of(mDocument)->faster();
    showSpeed();
}

void ZirkView::viewSlower()
{
    if (!mDocument)
        return;
    ZirkAnimator::of(mDocument)->slower();
    showSpeed();
}

void ZirkView::showSpeed()
{
    const double f = ZirkAnimator::of(mDocument)->speedFactor();
    // Factors below 1 are shown as a fraction: 0.25 gives "1/4", while 2 gives "2".
    const QString factor =
        f >= 1 ? QString::number(f) : QStringLiteral("1/%1").arg(QString::number(std::round(1 / f)));
    //: The speed factor of animated points, e.g. "Animation speed ×2" or "×1/4"
    mStatus = tr("Animation speed ×%1").arg(factor);
    emit statusBarMessage(mStatus);
}

// True only if at least one selected object is traceable and all traceable ones are traced.
// viewTrace therefore untraces a fully traced selection and otherwise traces it.
bool ZirkView::tracingSelection() const
{
    if (!mDocument)
        return false;
    bool any = false;
    for (const G_ref* r : mDocument->selection().refs()) {
        if (!ZirkTraceLayer::traceable(r))
            continue;
        if (!mTraces.isTraced(r))
            return false;
        any = true;
    }
    return any;
}

void ZirkView::viewTrace()
{
    if (!mDocument)
        return;
    mTraces.setTraced(mDocument->selection().refs(), !tracingSelection());
    // Where they are now is where their traces begin.
    stampTraces();
    emit updateMenus();
}

void ZirkView::viewClearTraces()
{
    mTraces.clear();
    update();
}

void ZirkView::stampTraces()
{
    if (!mTraces.anyTraced() || mBuffer.isNull())
        return;
    mTraces.stamp(transform());
    update();
}

// ------------------------------------------------------------ status

void ZirkView::setStatus(const QString& text, Qt::CursorShape shape)
{
    setStatus(text, QCursor(shape));
}

void ZirkView::setStatus(const QString& text, const QCursor& cursor)
{
    setCursor(cursor);
    mStatus = text;
    emit statusBarMessage(text);
}

void ZirkView::updateStatus(Qt::KeyboardModifiers modifiers)
{
    updateStatusAt(mapFromGlobal(QCursor::pos()), modifiers);
}

void ZirkView::updateStatusAt(const QPoint& at, Qt::KeyboardModifiers modifiers)
{
    // Pan and zoom modes come first, then reconstraining. After those, only an idle view looks
    // under the cursor.
    if (mPanMode) {
        setStatus(tr("Pan"), Qt::SizeAllCursor);
        return;
    }
    if (mZoomMode) {
        setStatus(tr("Zoom"), magnifierCursor());
        return;
    }
    if (!mDocument)
        return;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (mState == Reconstraining) {
        setStatus(mGesture.reconstrainText(transform()), Qt::PointingHandCursor);
        return;
    }
    if (mState != Idle)
        return;
    // One mapping of the sketch for both lookups.
    G_refs hits, labels;
    mDocument->lookAt(at, transform(), &hits, &labels);
    // Control+Shift skips the objects and reports labels instead. When chooseHit returns null, the
    // selected objects are moved.
    if (!hits.isEmpty() && !(control && shift)) {
        G_ref* c = ZirkDocument::chooseHit(hits, shift);
        QString text;
        if (!c) {
            text = tr("Move Selected Objects");
        } else {
            const QString type = G_ref::typeName(c->type), name = plainName(c);
            if (!shift)
                text = tr("Select %1 %2").arg(type, name);
            else if (c->selected)
                text = tr("Deselect %1 %2").arg(type, name);
            else if (mDocument->selection().refs().isEmpty())
                text = tr("Select %1 %2").arg(type, name);
            else
                text = tr("Also select %1 %2").arg(type, name);
        }
        setStatus(text, Qt::UpArrowCursor);
        return;
    }
    if (!labels.isEmpty()) {
        //: Pointing at a label, e.g. "Move label of Point A"
        setStatus(tr("Move label of %1 %2").arg(G_ref::typeName(labels.at(0)->type), plainName(labels.at(0))),
                  Qt::UpArrowCursor);
        return;
    }
    setStatus(tr("Right-click to place a point; drag to select"), Qt::ArrowCursor);
}

// ------------------------------------------------------------ mouse

void ZirkView::mousePressEvent(QMouseEvent* event)
{
    // Presses are taken only from the Idle state. The middle button pans without the mode being
    // on, and it turns the mode on until the release.
    if (mState != Idle || !mDocument)
        return;
    mPress = mLast = event->position().toPoint();
    if (mPanMode || event->button() == Qt::MiddleButton) {
        mState = Panning;
        if (!mPanMode) {
            mPanMode = true;
            updateStatusAt(mPress, event->modifiers());
        }
    } else if (mZoomMode) {
        mState = Zooming;
    } else if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const bool control = event->modifiers() & Qt::ControlModifier;
        // A point made while nothing else changes its look is drawn over
        // the picture as it is.
        mPointFrame =
            event->button() == Qt::RightButton && (shift || mDocument->selection().refs().isEmpty());
        mState = mGesture.begin(mPress, event->button(), event->modifiers(), transform());
        mPointFrame = false;
        if (event->button() == Qt::RightButton) {
            if (mGesture.madePoint())
                updateStatusAt(mPress, event->modifiers());
        } else if (mState == Reconstraining) {
            setCursor(Qt::PointingHandCursor);
            updateStatusAt(mPress, event->modifiers());
        } else if (mState == Moving || mState == MovingLabel || (mState == Idle && shift && !control)) {
            setCursor(Qt::PointingHandCursor);
        }
        // Escape reaches the view through the application while a drag lasts.
        if (mState != Idle)
            qApp->installEventFilter(this);
    }
    emit updateMenus();
}

void ZirkView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (mState == Idle)
        updateStatusAt(at, event->modifiers());
    else
        state().released = false;
    if (at == mLast || !mDocument)
        return;
    const QPoint delta = at - mLast;
    switch (mState) {
    case RubberBand:
        mGesture.move(at, transform());
        update();
        break;
    case MovingLabel:
    case Moving:
    case Reconstraining:
        // The document announces the step; the redraw it causes is a drag
        // frame over the cached picture of what stands still.
        mDragFrame = true;
        mGesture.move(at, transform());
        mDragFrame = false;
        if (mState == Reconstraining)
            updateStatusAt(at, event->modifiers());
        break;
    case Panning:
        // The view moves with the mouse: a 10 pixel move at zoom 2 shifts the offset by 5.
        mOffsetX += delta.x() / mZoom;
        mOffsetY += delta.y() / mZoom;
        redrawBuffer();
        break;
    case Zooming: {
        // Dragging up 100 pixels doubles the zoom, and dragging down halves it.
        const double f = std::pow(2.0, -0.01 * delta.y());
        const double zoom = clampZoom(mZoom * f);
        const double g = zoom / mZoom; // the factor the clamp allows
        // The press point stays where it is on the screen.
        mOffsetX += (1 / g - 1) * mPress.x() / mZoom;
        mOffsetY += (1 / g - 1) * mPress.y() / mZoom;
        mZoom = zoom;
        redrawBuffer();
        updateStatusAt(at, event->modifiers());
        break;
    }
    default:
        break;
    }
    mLast = at;
}

void ZirkView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release is ignored while the left button is still held.
    if (mState == Idle || (event->buttons() & Qt::LeftButton))
        return;
    state().released = true;
    // Ending a pan or zoom turns its mode off, whether the mode was started from a menu or by a
    // middle-button press.
    if (mState == Panning)
        mPanMode = false;
    if (mState == Zooming)
        mZoomMode = false;
    if (mState != Panning && mState != Zooming)
        mGesture.end(transform());
    finishGesture();
    updateStatusAt(event->position().toPoint(), event->modifiers());
    emit updateMenus();
}

void ZirkView::finishGesture()
{
    qApp->removeEventFilter(this);
    // Read before mStatic is cleared, because a drag frame leaves the buffer without the full
    // picture.
    const bool wasDragging = !mStatic.isNull();
    mState = Idle;
    mStatic = QPixmap();
    mMovingArea = QRect();
    // The frames drew the moving objects on top; the picture at rest is
    // the full one.
    if (wasDragging)
        redrawBuffer();
    else
        update();
}

void ZirkView::cancelGesture()
{
    // Pans and zooms cannot be cancelled.
    if (mState == Idle || mState == Panning || mState == Zooming)
        return;
    state().released = true;
    mGesture.cancel();
    finishGesture();
    updateStatus(QApplication::keyboardModifiers());
    emit updateMenus();
}

bool ZirkView::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is consumed only while a gesture runs; any other event passes on.
    if (event->type() == QEvent::KeyPress && mState != Idle
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancelGesture();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ZirkView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !mDocument)
        return;
    ZirkDocument* doc = mDocument;
    const QPoint at = event->position().toPoint();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Points are hit-tested first, and labels only when no point is hit or Control+Shift is held.
    const G_refs hits = objectsAt(at, true);
    if (hits.isEmpty() || (control && shift)) {
        const G_refs labels = labelsAt(at);
        if (labels.isEmpty())
            return;
        doc->selection().selectOnly(G_refs{labels.at(0)});
        emit doc->documentChanged();
        if (canEditChangeLabel(doc->selection()))
            doc->editChangeLabel();
        return;
    }
    G_ref* h = hits.at(0);
    if (h->type == G_CALCULATE) {
        auto* calc = dynamic_cast<G_calculateObject*>(h->object);
        QString formula = calc ? calc->formula() : QString();
        G_refs parents = h->parents;
        // The calculation is edited only when the hook is set and returns true.
        if (calc && hooks().editCalculation && hooks().editCalculation(this, h, &formula, &parents))
            doc->editCalculation(h, formula, parents);
    } else if (h->type == G_MEASURE) {
        doc->selection().selectOnly(G_refs{h});
        emit doc->documentChanged();
        if (canMeasureCalculate(doc->selection()))
            doc->measureCalculate();
    } else if (h->type == G_LOCUS && h->kind == G_LOCUS_TRACE) {
        doc->selection().selectOnly(G_refs{h});
        emit doc->documentChanged();
        if (canEditChangeNumberOfSamples(doc->selection()))
            doc->editChangeNumberOfSamples();
    }
}
