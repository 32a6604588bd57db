#pragma once

// The "Image Size" dialog: a new pixel size, a new resolution and a
// resampling method for the whole document. The new size is kept in pixels
// as two unrounded numbers; the two fields show it in pixels, percent of the
// current size, inches or millimetres, and with proportions locked the other
// side follows the current aspect ratio. In a physical unit a new resolution
// keeps the printed size and changes the pixel size. OK accepts only a size
// of 1 to 30000 pixels each way and otherwise names the allowed range. The
// dialog changes nothing in the document.

#include "KTDialog.h"

#include <QRectF>

class VLImageSizePrivate;

class VLImageSize : public KTDialog
{
    Q_OBJECT
public:
    VLImageSize(double dpi, const QSize& size, QWidget* parent = nullptr);
    ~VLImageSize() override;

    // The new size rounded to whole pixels.
    QSize GetNewSize() const;
    double GetDPI() const;
    // Always true: this dialog always resamples.
    bool IsResample() const;
    // 0 "Nearest Neighbor", 1 "Box", 2 "Bilinear", 3 "Bicubic", 4 "Lanczos".
    int GetResampleMode() const;

    // The memory text of a size in bytes, one decimal.
    static QString GetNormilizedImageSize(qint64 bytes);
    // The allowed sizes in the unit of the unit list's index: left and right
    // the lowest and highest width, top and bottom those of the height.
    static QRectF Ranges(bool constrain, int unitIndex, double dpi, int width, int height);

private slots:
    void OnContrainProportions(bool on);
    void OnWidthUnitChanged(int index);
    void OnHeightUnitChanged(int index);
    void OnNewWidthChanged(double value);
    void OnNewHeightChanged(double value);
    void OnReset();
    void OnResolutionChanged(double dpi);
    void OnAccepting();

private:
    // What UpdateDimensions refreshes, or-ed together.
    enum UpdateFlag { PixelWidth = 1, PixelHeight = 2, WidthField = 4, HeightField = 8 };

    void UpdateDimensions(int flags);
    void UpdateDocumentSize();
    void UnitChanged(int index, bool width);

    VLImageSizePrivate* d;
};
