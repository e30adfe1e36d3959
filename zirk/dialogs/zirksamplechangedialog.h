#pragma once

#include <QDialog>

class G_ref;
class QSpinBox;
class ZirkDocument;

// Changes the number of samples of a locus, live: the sketch follows the
// spin box, Cancel puts the count back.
class ZirkSampleChangeDialog : public QDialog
{
    Q_OBJECT

public:
    ZirkSampleChangeDialog(G_ref* locus, ZirkDocument* document);
    QSpinBox* spinBox() const { return mSpin; }

public slots:
    void setIt(int samples);
    void accept() override;
    void reject() override;

private:
    G_ref* mLocus;
    ZirkDocument* mDocument;
    int mOriginal;
    QSpinBox* mSpin;
};
