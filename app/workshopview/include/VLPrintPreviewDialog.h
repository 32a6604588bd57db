#pragma once

// Previews one flat image on a printer page and prints it. The user picks
// the printer, the page (or a custom size), the unit of every length, the
// resolution, the orientation, four margins, one of three scale modes, an
// anchor with an extra offset, a rotation and the number of copies; the
// preview follows every change. Printing runs on the global thread pool
// while the dialog waits, disabled; a printed job closes it as accepted.
//
// The printer list ends with "Print to PDF file": with it, Print asks for a
// file name and the job writes a PDF there with the same placement. Margins
// that leave no room, a printer in an error state or a painter that cannot
// begin (an unwritable file) print nothing, say so and leave the dialog
// open, so the caller stores no settings.
//
// The settings record (SaveSettings, RestoreSettings) is a QDataStream of
// version 1 with 19 fields; printer, colour and copies are not part of it.

#include "KTDialog.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPageLayout>
#include <QTransform>

class QPageSize;
class QPrinter;
class QPrinterInfo;
class VLPrintPreviewForm;

class VLPrintPreviewDialog : public KTDialog
{
    Q_OBJECT
public:
    // The index of the units list.
    enum Unit { Millimeter = 0, Point = 1, Inch = 2, Pica = 3 };
    // The index of the rotation list.
    enum Angle { None = 0, Auto = 1, CW90 = 2, CCW90 = 3, Angle180 = 4 };

    explicit VLPrintPreviewDialog(QWidget* parent = nullptr);
    ~VLPrintPreviewDialog() override;

    void SetSource(const QImage& image);
    void RestoreSettings(const QByteArray& data);
    QByteArray SaveSettings() const;

    // The printers the system lists, and "Print to PDF file".
    static int GetPrintersCount();
    // The last entry of the printer list.
    static QString PdfPrinterName();

    // The preview zoom: slider value to percent and back.
    static double ZoomPercent(int sliderValue);
    static int ZoomSliderValue(double percent);
    // A length from one unit to another, as a page layout converts margins.
    static double ConvertLength(double value, Unit from, Unit to);

    // The placement of the source on the page in device pixels, and the
    // printable area there.
    QTransform CalcAffineTransformation() const;
    QRectF GetClipRect() const;

signals:
    void UpdatePreview();
    // A job ended: printed, or failed with the dialog still open.
    void PrintFinished(bool printed);

private slots:
    void OnPrinter(const QString& name);
    void OnPage(int index);
    void OnUnits(int index);
    void OnDPI(int index);
    void OnOrientation(int index);
    void OnPageWidth(double width);
    void OnPageHeight(double height);
    void OnMargin(double value);
    void OnOffset(double value);
    void OnAlignment(int state);
    void OnRotate(int index);
    void OnColor(bool on);
    void OnDontScale(bool on);
    void OnFitToPage(bool on);
    void OnCustomScale(bool on);
    void OnKeepRatio(bool on);
    void OnKeepScale(bool on);
    void OnScaleX(double value);
    void OnScaleY(double value);
    void OnPaintRequest(QPrinter* printer);
    void OnPreview();
    void OnViewportScale(double percent);
    void OnViewportScale(int sliderValue);
    void OnZoomIn();
    void OnZoomOut();
    void OnActualSize();
    void OnFitInView();
    void OnPrint();
    void OnPrintFinished();

private:
    QPointF GetAlignmentOffset(const QRectF& rect) const;
    QRectF GetPageRect() const;
    QRectF GetPageClipRect() const;
    Angle GetCurrentAngle() const;
    void RecalculateValues(Unit from, Unit to);
    void SetUnitsSuffix(const QString& suffix);
    void UpdateDPIList(const QPrinterInfo& info);
    void UpdatePageSizeList(const QPrinterInfo& info);
    void UpdatePageLayout();
    QPageSize SelectedPageSize() const;
    QPageLayout::Unit LayoutUnit() const;
    void Refresh();
    void Fail(const QString& text);

    VLPrintPreviewForm* m_form;
    QPrinter* m_printer;
    QPageSize* m_customPageSize;
    QFutureWatcher<bool> m_printWatcher;
    Unit m_unit = Millimeter;
    QImage m_source;
};
