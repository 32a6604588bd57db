#pragma once

// The "Canvas Size" dialog: a new canvas size in whole pixels, edited in
// pixels, inches or millimetres at the document's resolution (shown, not
// changed), and the anchor that keeps its place. With proportions locked the
// other side follows the current aspect ratio; the anchor picker's arrows
// turn inwards along an axis that shrinks. Shift alone held while a unit is
// chosen keeps the other row's unit. OK refuses a size beyond the largest
// document side (reached through locked proportions) with a message and
// stays open; every other size is accepted.

#include "KTDialog.h"

class VLCanvasSizePrivate;

class VLCanvasSize : public KTDialog
{
    Q_OBJECT
public:
    VLCanvasSize(int dpi, const QSize& size, QWidget* parent = nullptr);
    ~VLCanvasSize() override;

    QSize GetNewSize() const;
    // KTAnchorSelection::State, 0 to 8 row by row from the top left.
    int GetAnchor() const;

    // The memory text of a size in bytes, two decimals.
    static QString GetNormilizedImageSize(qint64 bytes);

private slots:
    void OnWidthUnitsChanged(int index);
    void OnHeightUnitsChanged(int index);
    void OnHeightChanged(double value);
    void OnWidthChanged(double value);
    void OnConstrainProportions(bool on);
    void OnAccepting();

private:
    void CalcInputRanges();
    void UpdateNewSize();
    void UnitsChanged(int index, bool width);

    VLCanvasSizePrivate* d;
};
