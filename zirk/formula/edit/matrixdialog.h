// Asks for the size of a matrix about to be inserted into a formula.
#ifndef ZIRK_FORMULA_EDIT_MATRIXDIALOG_H
#define ZIRK_FORMULA_EDIT_MATRIXDIALOG_H

#include <QDialog>

class QSpinBox;
class QCheckBox;

class MatrixDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MatrixDialog(QWidget* parent = nullptr);

    // Columns, rows and whether every element starts as "0".
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    bool fill() const { return mFill; }

    QSpinBox* rowsBox() const { return mRows; }
    QSpinBox* columnsBox() const { return mColumns; }

public slots:
    void setWidth(int w) { mWidth = w; }
    void setHeight(int h) { mHeight = h; }
    void setFill(bool f) { mFill = f; }

private:
    int mWidth = 3;
    int mHeight = 3;
    bool mFill = false;
    QSpinBox* mRows;
    QSpinBox* mColumns;
};

#endif
