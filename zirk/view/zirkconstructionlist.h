#pragma once

#include "document/zirkconstruction.h"
#include "graph/g_refs.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class QScrollBar;
class G_ref;

// The panel beside a construction's view: one typeset sentence per object,
// "3. Final Point C is the midpoint of Segment s.", scrolled by whole rows
// vertically and by pixels horizontally, the selection on a blue band.
// Clicking and dragging selects rows, scrolling by itself while the mouse is
// held beyond the rows. Redrawn completely on every documentChanged().
class ZirkConstructionList : public QFrame
{
    Q_OBJECT

public:
    // The document is not owned; the panel stays harmless once it is gone.
    explicit ZirkConstructionList(ZirkConstruction* document, QWidget* parent = nullptr);
    ~ZirkConstructionList() override;

    ZirkConstruction* document() const { return mDocument; }
    // Index in allRefs of the object in the first row.
    int topItem() const { return mTopItem; }
    int horizontalOffset() const { return mHOffset; }
    // The lower edge of every fully shown row, top row first.
    const QList<int>& rowBottoms() const { return mRowBottoms; }
    QScrollBar* horizontalBar() const { return mHBar; }
    QScrollBar* verticalBar() const { return mVBar; }
    const QPixmap& buffer() const { return mBuffer; }
    bool autoScrolling() const { return mTimer.isActive(); }
    // The index in allRefs of the row at y, or -1.
    int rowAt(int y) const;

public slots:
    void redrawBuffer();
    void curItemChanged(int item);
    void hoffsetChanged(int offset);
    void autoScroll();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scrollToSelection();
    void extendSelection(int target);

    QPointer<ZirkConstruction> mDocument;
    int mTopItem = 0;
    int mHOffset = 0;
    QList<int> mRowBottoms;
    QScrollBar* mHBar = nullptr;
    QScrollBar* mVBar = nullptr;
    G_ref* mRemembered = nullptr;
    int mAnchor = 0;
    G_refs mSnapshot;
    QPixmap mBuffer;
    QTimer mTimer;
    // A press was accepted and its button is still held.
    bool mSelecting = false;
};
