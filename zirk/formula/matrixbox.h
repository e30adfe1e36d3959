// A matrix of element boxes, stored column by column: element k lies in
// column k / height, row k % height.
#ifndef ZIRK_FORMULA_MATRIXBOX_H
#define ZIRK_FORMULA_MATRIXBOX_H

#include "formula/box.h"

#include <QPoint>
#include <QVector>

class matrixbox : public box
{
public:
    matrixbox(int width, int height);
    ~matrixbox() override;

    void calculate(QPainter& p, int fontsize = -1, const QFont* f = nullptr) override;
    void draw(QPainter& p, int x, int y, const QFont* f = nullptr, void* spare = nullptr,
              const QColor* color = nullptr) override;
    QRect getCursorPos(const box* target, int posinbox, int x, int y) override;
    void forgetChild(box* child) override;

    // Appends the next element (the formula owns it); marks the matrix dirty.
    void addElem(box* e);

    int width;
    int height;
    QVector<box*> elems;
    QVector<QPoint> offsets;
};

#endif
