/*
 * Shows an image on a print preview page and prints it to a printer or a PDF file. Page size,
 * resolution, orientation and colour mode are written to m_printer when their controls change;
 * margins, offsets, scale and rotation stay in the widgets and are read at each paint. Handlers
 * end in Refresh, whose signal makes the preview widget ask OnPaintRequest for a new page. OnPrint
 * copies the same geometry into a PrintJobRecord, RunPrintJob draws it on a pool thread, and
 * OnPrintFinished takes the result back. SaveSettings and RestoreSettings share one field order
 * and have to change together.
 */
#include "VLPrintPreviewDialog.h"

#include "KTCommonComboBox.h"
#include "KTMessageBox.h"
#include "TransformationCenterPointControl.h"
#include "VLFileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrentRun>

#include <cmath>
#include <memory>

namespace {

// Written first in the saved record. RestoreSettings ignores a record with another number, so a
// change in the field order needs a new one.
constexpr int kRecordVersion = 1;
constexpr int kCustomPageId = QPageSize::Custom;  // 30

// The page sizes and resolutions of the PDF file entry.
const QPageSize::PageSizeId kPdfPageSizes[] = {QPageSize::A3,     QPageSize::A4,      QPageSize::A5,
                                                QPageSize::A6,     QPageSize::B4,      QPageSize::B5,
                                                QPageSize::Letter, QPageSize::Legal,   QPageSize::Executive,
                                                QPageSize::Tabloid};
// The first entry is the one chosen when no earlier resolution can be kept, see UpdateDPIList.
const int kPdfResolutions[] = {72, 96, 150, 300, 600, 1200};

// How many of the unit make one inch. A length becomes device pixels as value * resolution /
// UnitsPerInch: 10 mm at 300 dpi is 10 * 300 / 25.4 = 118.1 pixels.
double UnitsPerInch(VLPrintPreviewDialog::Unit unit)
{
    switch (unit) {
    case VLPrintPreviewDialog::Point: return 72;
    case VLPrintPreviewDialog::Inch: return 1;
    case VLPrintPreviewDialog::Pica: return 6;
    default: return 25.4;
    }
}

// Qt has separate unit enums for layouts and page sizes, hence the twin below. Both fall back to
// millimetres, as UnitsPerInch does; the three have to agree or lengths and pixels drift apart.
QPageLayout::Unit ToLayoutUnit(int unit)
{
    switch (unit) {
    case VLPrintPreviewDialog::Point: return QPageLayout::Point;
    case VLPrintPreviewDialog::Inch: return QPageLayout::Inch;
    case VLPrintPreviewDialog::Pica: return QPageLayout::Pica;
    default: return QPageLayout::Millimeter;
    }
}

QPageSize::Unit ToPageSizeUnit(int unit)
{
    switch (unit) {
    case VLPrintPreviewDialog::Point: return QPageSize::Point;
    case VLPrintPreviewDialog::Inch: return QPageSize::Inch;
    case VLPrintPreviewDialog::Pica: return QPageSize::Pica;
    default: return QPageSize::Millimeter;
    }
}

// A value set through its field: clamped to the field's range; a value that
// is not a number leaves the field as it is.
void SetClamped(QDoubleSpinBox* field, double value)
{
    // Tested first because NaN compares false with every bound, so qBound could not be relied on
    // to clamp it. Such a value can come out of a saved record.
    if (std::isnan(value))
        return;
    field->setValue(qBound(field->minimum(), value, field->maximum()));
}

QDoubleSpinBox* PrintField(QWidget* parent, const char* name, double minimum, double maximum, double value)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QLatin1String(name));
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setDecimals(2);
    // The range has to precede the value: a new QDoubleSpinBox ends at 99.99, so a start value of
    // 100 would be cut down.
    field->setRange(minimum, maximum);
    field->setValue(value);
    return field;
}

// Hands the widget back with its own type, so it can be created, named and assigned in one
// expression.
template <class Widget>
Widget* PrintNamed(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// What a job needs, all copied: nothing is shared with the GUI thread.
struct PrintJobRecord
{
    // QImage shares its pixels until one side writes, so this copy is cheap and still independent
    // of the dialog's image.
    QImage image;
    QString printerName;
    bool pdf = false;
    // Used only when pdf is set; otherwise printerName selects the device.
    QString pdfPath;
    QPageSize pageSize;
    bool landscape = false;
    // Maps image pixels to device pixels. Together with clip it is valid only at the resolution it
    // was calculated for, so the resolution below has to be that same one.
    QTransform transform;
    // In device pixels from the paper's corner; with negative margins it may reach beyond the
    // page.
    QRectF clip;
    int resolution = 72;
    int copies = 1;
    bool color = true;
};

// Prints on a worker thread; false when nothing could be printed.
bool RunPrintJob(const PrintJobRecord& job)
{
    if (job.clip.isEmpty())
        return false;
    std::unique_ptr<QPrinter> printer;
    if (job.pdf) {
        printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(job.pdfPath);
    } else {
        printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(job.printerName), QPrinter::ScreenResolution);
    }
    // Puts the origin at the paper's corner instead of the printable area. The clip and the
    // transform are measured from there.
    printer->setFullPage(true);
    printer->setPageSize(job.pageSize);
    printer->setPageOrientation(job.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Replaces the screen resolution given to the constructor. All of these settings come before
    // the painter begins, since a QPrinter does not take up most of them once printing is active.
    printer->setResolution(job.resolution);
    printer->setColorMode(job.color ? QPrinter::Color : QPrinter::GrayScale);
    if (printer->printerState() == QPrinter::Error)
        return false;
    // Declared after the printer, so on each return it is destroyed first and does not outlive the
    // device it paints on.
    QPainter painter;
    if (!painter.begin(printer.get()))
        return false;
    // Copies are drawn as further pages of one job, not left to the printer's copy count. Three
    // copies call newPage twice, as the first page is already there after begin.
    for (int copy = 0; copy < job.copies; ++copy) {
        if (copy > 0 && !printer->newPage()) {
            painter.end();
            return false;
        }
        // The transform below is combined with the current one. Without save and restore the
        // second copy would be scaled and shifted twice.
        painter.save();
        // Set before the transform, because a clip rectangle is read in the coordinates valid at
        // the time of the call, and this one is in device pixels.
        painter.setClipRect(job.clip);
        painter.setTransform(job.transform, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QPointF(0, 0), job.image);
        painter.restore();
    }
    // The end of painting can itself fail, so the result needs both its return value and the
    // printer's final state.
    const bool ended = painter.end();
    return ended && printer->printerState() != QPrinter::Error;
}

} // namespace

// Plain holder of widget pointers. The widgets belong to their Qt parents, so deleting this object
// frees none of them.
class VLPrintPreviewForm
{
public:
    QWidget* m_pPreviewArea = nullptr;
    // Not made by Build: the dialog's constructor creates it, because it needs the printer.
    QPrintPreviewWidget* preview = nullptr;
    KTCommonComboBox* m_pPrinter = nullptr;
    QCheckBox* m_pColor = nullptr;
    KTCommonComboBox* m_pPageSize = nullptr;
    QDoubleSpinBox* m_pPageWidth = nullptr;
    QDoubleSpinBox* m_pPageHeight = nullptr;
    KTCommonComboBox* m_pUnits = nullptr;
    KTCommonComboBox* m_pDPI = nullptr;
    KTCommonComboBox* m_pOrientation = nullptr;
    QDoubleSpinBox* m_pTopMargin = nullptr;
    QDoubleSpinBox* m_pLeftMargin = nullptr;
    QDoubleSpinBox* m_pRightMargin = nullptr;
    QDoubleSpinBox* m_pBottomMargin = nullptr;
    QRadioButton* m_pDontScale = nullptr;
    QRadioButton* m_pFitToPage = nullptr;
    QCheckBox* m_pKeepRatio = nullptr;
    QRadioButton* m_pCustom = nullptr;
    QCheckBox* m_pCustomKeepRatio = nullptr;
    QLabel* m_pCustomSXLabel = nullptr;
    QLabel* m_pCustomSYLabel = nullptr;
    QDoubleSpinBox* m_pCustomSX = nullptr;
    QDoubleSpinBox* m_pCustomSY = nullptr;
    TransformationCenterPointControl* m_pAlignment = nullptr;
    QDoubleSpinBox* m_pXOffset = nullptr;
    QDoubleSpinBox* m_pYOffset = nullptr;
    KTCommonComboBox* m_pRotate = nullptr;
    QSpinBox* m_pCopiesNumber = nullptr;
    QToolButton* m_pZoomOut = nullptr;
    QToolButton* m_pZoomIn = nullptr;
    QSlider* m_pViewportScaleSlider = nullptr;
    QDoubleSpinBox* m_pViewportScale = nullptr;
    QPushButton* m_pFitInView = nullptr;
    QPushButton* m_pActualSize = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;

    // For work that treats the four margins alike. The saved record has the same order, but
    // SaveSettings and RestoreSettings spell it out themselves.
    QList<QDoubleSpinBox*> Margins() const { return {m_pLeftMargin, m_pRightMargin, m_pTopMargin, m_pBottomMargin}; }
    QList<QDoubleSpinBox*> Offsets() const { return {m_pXOffset, m_pYOffset}; }

    void Build(QWidget* content);
};

void VLPrintPreviewForm::Build(QWidget* content)
{
    // Texts are translated in the dialog's context, as this class has no tr() of its own.
    const auto text = [](const char* source) { return VLPrintPreviewDialog::tr(source); };
    content->setObjectName(QStringLiteral("PrintPreview"));
    content->resize(1071, 572);
    auto* grid = new QGridLayout(content);

    m_pPreviewArea = PrintNamed(new QWidget(content), "m_pPreviewArea");
    m_pPreviewArea->setMinimumSize(640, 480);
    m_pPreviewArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_pPreviewArea, 0, 0);

    auto* side = new QVBoxLayout;
    auto* printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(text("Printer:"), content));
    m_pPrinter = PrintNamed(new KTCommonComboBox(content), "m_pPrinter");
    m_pPrinter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    printerRow->addWidget(m_pPrinter);
    m_pColor = PrintNamed(new QCheckBox(text("Color"), content), "m_pColor");
    // Initial states are set in here, before the dialog connects its handlers, so none of them
    // triggers a repaint.
    m_pColor->setChecked(true);
    printerRow->addWidget(m_pColor);
    side->addLayout(printerRow);

    auto* page = new QGroupBox(text("Page"), content);
    auto* pageGrid = new QGridLayout(page);
    m_pPageSize = PrintNamed(new KTCommonComboBox(page), "m_pPageSize");
    // Start values only; OnPage sets the maximum and the value as soon as a page size is known.
    m_pPageWidth = PrintField(page, "m_pPageWidth", 0, 1000, 0);
    m_pPageHeight = PrintField(page, "m_pPageHeight", 0, 1000, 0);
    m_pPageWidth->setMinimumWidth(100);
    m_pPageHeight->setMinimumWidth(100);
    m_pUnits = PrintNamed(new KTCommonComboBox(page), "m_pUnits");
    m_pUnits->setMinimumWidth(70);
    // OnUnits casts the index in this list straight to Unit, so the entries have to follow the
    // order of that enum.
    for (const char* unit : {"mm", "point", "in", "pica"})
        m_pUnits->addItem(text(unit));
    m_pDPI = PrintNamed(new KTCommonComboBox(page), "m_pDPI");
    m_pOrientation = PrintNamed(new KTCommonComboBox(page), "m_pOrientation");
    // Index 0 means portrait to OnOrientation, OnPrint and the saved record.
    m_pOrientation->addItem(text("Portrait"));
    m_pOrientation->addItem(text("Landscape"));
    pageGrid->addWidget(new QLabel(text("Size:"), page), 0, 0);
    pageGrid->addWidget(m_pPageSize, 0, 1, 1, 3);
    pageGrid->addWidget(new QLabel(text("Width:"), page), 1, 0);
    pageGrid->addWidget(m_pPageWidth, 1, 1);
    pageGrid->addWidget(new QLabel(text("Height:"), page), 1, 2);
    pageGrid->addWidget(m_pPageHeight, 1, 3);
    pageGrid->addWidget(m_pUnits, 2, 1);
    pageGrid->addWidget(new QLabel(text("DPI:"), page), 2, 2);
    pageGrid->addWidget(m_pDPI, 2, 3);
    pageGrid->addWidget(new QLabel(text("Orientation:"), page), 3, 0);
    pageGrid->addWidget(m_pOrientation, 3, 1, 1, 3);
    // Negative margins are allowed and widen the print area past the paper's edge. The limits are
    // millimetres at first; RecalculateValues converts them when the unit changes.
    m_pTopMargin = PrintField(page, "m_pTopMargin", -1000, 1000, 0);
    m_pLeftMargin = PrintField(page, "m_pLeftMargin", -1000, 1000, 0);
    m_pRightMargin = PrintField(page, "m_pRightMargin", -1000, 1000, 0);
    m_pBottomMargin = PrintField(page, "m_pBottomMargin", -1000, 1000, 0);
    auto* cross = new QGridLayout;
    cross->addWidget(m_pTopMargin, 0, 1);
    cross->addWidget(m_pLeftMargin, 1, 0);
    cross->addWidget(m_pRightMargin, 1, 2);
    cross->addWidget(m_pBottomMargin, 2, 1);
    pageGrid->addWidget(new QLabel(text("Margins:"), page), 4, 0, Qt::AlignTop);
    pageGrid->addLayout(cross, 4, 1, 1, 3);
    side->addWidget(page);

    auto* scale = new QGroupBox(text("Scale"), content);
    auto* scaleGrid = new QGridLayout(scale);
    m_pDontScale = PrintNamed(new QRadioButton(text("Don't scale"), scale), "m_pDontScale");
    // The radio buttons share one parent and so exclude each other. "Don't scale" is the start
    // choice, which is why the controls of the other two begin disabled below.
    m_pDontScale->setChecked(true);
    m_pFitToPage = PrintNamed(new QRadioButton(text("Fit to page"), scale), "m_pFitToPage");
    m_pKeepRatio = PrintNamed(new QCheckBox(text("Keep ratio"), scale), "m_pKeepRatio");
    m_pCustom = PrintNamed(new QRadioButton(text("Custom"), scale), "m_pCustom");
    m_pCustomKeepRatio = PrintNamed(new QCheckBox(text("Keep ratio"), scale), "m_pCustomKeepRatio");
    // The minimum above zero keeps the custom scale from collapsing the image to nothing.
    m_pCustomSX = PrintField(scale, "m_pCustomSX", 0.01, 10000, 100);
    m_pCustomSY = PrintField(scale, "m_pCustomSY", 0.01, 10000, 100);
    m_pCustomSX->setSuffix(QStringLiteral("%"));
    m_pCustomSY->setSuffix(QStringLiteral("%"));
    m_pCustomSXLabel = new QLabel(text("Width:"), scale);
    m_pCustomSYLabel = new QLabel(text("Height:"), scale);
    for (QCheckBox* box : {m_pKeepRatio, m_pCustomKeepRatio}) {
        box->setChecked(true);
        box->setEnabled(false);
    }
    for (QWidget* each : {static_cast<QWidget*>(m_pCustomSX), static_cast<QWidget*>(m_pCustomSY),
                          static_cast<QWidget*>(m_pCustomSXLabel), static_cast<QWidget*>(m_pCustomSYLabel)})
        each->setEnabled(false);
    scaleGrid->addWidget(m_pDontScale, 0, 0, 1, 2);
    scaleGrid->addWidget(m_pFitToPage, 1, 0);
    scaleGrid->addWidget(m_pKeepRatio, 1, 1);
    scaleGrid->addWidget(m_pCustom, 2, 0);
    scaleGrid->addWidget(m_pCustomKeepRatio, 2, 1);
    scaleGrid->addWidget(m_pCustomSXLabel, 3, 0);
    scaleGrid->addWidget(m_pCustomSX, 3, 1);
    scaleGrid->addWidget(m_pCustomSYLabel, 4, 0);
    scaleGrid->addWidget(m_pCustomSY, 4, 1);
    side->addWidget(scale);

    auto* position = new QGroupBox(text("Position"), content);
    auto* positionGrid = new QGridLayout(position);
    m_pAlignment = PrintNamed(new TransformationCenterPointControl(position), "m_pAlignment");
    m_pAlignment->setFixedSize(40, 40);
    m_pXOffset = PrintField(position, "m_pXOffset", -1000, 1000, 0);
    m_pYOffset = PrintField(position, "m_pYOffset", -1000, 1000, 0);
    m_pXOffset->setMinimumWidth(80);
    m_pYOffset->setMinimumWidth(80);
    m_pRotate = PrintNamed(new KTCommonComboBox(position), "m_pRotate");
    m_pRotate->setMinimumWidth(90);
    // GetCurrentAngle casts the index to Angle, so the order has to match that enum. The bytes
    // after "90" are the degree sign in UTF-8; the space behind them also ends the hex escape,
    // which would otherwise take in the C of "CW".
    for (const char* angle : {"None", "Auto", "90 \xc2\xb0 CW", "90 \xc2\xb0 CCW", "180 \xc2\xb0"})
        m_pRotate->addItem(VLPrintPreviewDialog::tr(angle));
    positionGrid->addWidget(m_pAlignment, 0, 0, 3, 1);
    positionGrid->addWidget(new QLabel(text("Offset:"), position), 0, 1);
    positionGrid->addWidget(new QLabel(text("X:"), position), 1, 1);
    positionGrid->addWidget(m_pXOffset, 1, 2);
    positionGrid->addWidget(new QLabel(text("Y:"), position), 2, 1);
    positionGrid->addWidget(m_pYOffset, 2, 2);
    positionGrid->addWidget(new QLabel(text("Rotate:"), position), 3, 0, 1, 2);
    positionGrid->addWidget(m_pRotate, 3, 2);
    side->addWidget(position);

    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(new QLabel(text("Copies:"), content));
    m_pCopiesNumber = PrintNamed(new QSpinBox(content), "m_pCopiesNumber");
    m_pCopiesNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // At least 1, so the copy loop in RunPrintJob draws a page.
    m_pCopiesNumber->setRange(1, 255);
    copiesRow->addWidget(m_pCopiesNumber);
    copiesRow->addStretch();
    side->addLayout(copiesRow);
    side->addStretch();
    grid->addLayout(side, 0, 1, 2, 1);

    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(new QLabel(text("Scale:"), content));
    m_pZoomOut = PrintNamed(new QToolButton(content), "m_pZoomOut");
    m_pZoomOut->setIcon(QIcon(QStringLiteral("theme:icon-minus.png")));
    m_pZoomIn = PrintNamed(new QToolButton(content), "m_pZoomIn");
    m_pZoomIn->setIcon(QIcon(QStringLiteral("theme:icon-plus.png")));
    m_pViewportScaleSlider = PrintNamed(new QSlider(Qt::Horizontal, content), "m_pViewportScaleSlider");
    // The ends match the percent field below: ZoomPercent turns -40 into 0.01 and 40 into 500.
    m_pViewportScaleSlider->setRange(-40, 40);
    m_pViewportScaleSlider->setValue(0);
    m_pViewportScale = PrintField(content, "m_pViewportScale", 0.01, 500, 100);
    m_pViewportScale->setSuffix(QStringLiteral("%"));
    m_pFitInView = PrintNamed(new QPushButton(text("Fit on screen"), content), "m_pFitInView");
    m_pActualSize = PrintNamed(new QPushButton(text("Actual size"), content), "m_pActualSize");
    zoomRow->addWidget(m_pZoomOut);
    zoomRow->addWidget(m_pViewportScaleSlider, 1);
    zoomRow->addWidget(m_pZoomIn);
    zoomRow->addWidget(m_pViewportScale);
    zoomRow->addWidget(m_pFitInView);
    zoomRow->addWidget(m_pActualSize);
    grid->addLayout(zoomRow, 1, 0);

    m_pButtonBox = PrintNamed(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, content),
                              "m_pButtonBox");
    grid->addWidget(m_pButtonBox, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
}

VLPrintPreviewDialog::VLPrintPreviewDialog(QWidget* parent)
    : KTDialog(parent)
    , m_form(new VLPrintPreviewForm())
    , m_printer(new QPrinter(QPrinter::ScreenResolution))
    , m_customPageSize(new QPageSize(QSizeF(210, 297), QPageSize::Millimeter, QStringLiteral("Custom"),
                                     QPageSize::ExactMatch))
{
    VLPrintPreviewForm* f = m_form;
    f->Build(Content());
    // Has to agree with RunPrintJob, so that preview and print both measure from the paper's
    // corner.
    m_printer->setFullPage(true);
    f->m_pButtonBox->button(QDialogButtonBox::Ok)->setText(tr("Print"));
    connect(f->m_pButtonBox, &QDialogButtonBox::accepted, this, &VLPrintPreviewDialog::OnPrint);
    connect(f->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);

    // The preview widget paints through m_printer but does not own it; the destructor deletes the
    // printer.
    f->preview = new QPrintPreviewWidget(m_printer, f->m_pPreviewArea);
    auto* previewLayout = new QGridLayout(f->m_pPreviewArea);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(0);
    previewLayout->addWidget(f->preview);
    f->preview->setZoomMode(QPrintPreviewWidget::FitInView);

    f->m_pAlignment->SetState(TransformationCenterPointControl::CP_CENTER_CENTER);

    f->m_pPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // The PDF entry has to stay last: OnPrint recognises it by its place as well as by its name.
    f->m_pPrinter->addItem(PdfPrinterName());
    const int defaultIndex = f->m_pPrinter->findText(QPrinterInfo::defaultPrinterName());
    // With no default printer in the list findText gives -1, and the PDF entry is chosen.
    f->m_pPrinter->setCurrentIndex(defaultIndex >= 0 ? defaultIndex : f->m_pPrinter->count() - 1);

    connect(this, &VLPrintPreviewDialog::UpdatePreview, f->preview, &QPrintPreviewWidget::updatePreview);
    connect(f->m_pPrinter, &QComboBox::currentTextChanged, this, &VLPrintPreviewDialog::OnPrinter);
    // Many of these signals are overloaded in Qt 5, so QOverload has to name the variant that is
    // meant.
    connect(f->m_pPageSize, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VLPrintPreviewDialog::OnPage);
    connect(f->m_pUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VLPrintPreviewDialog::OnUnits);
    connect(f->m_pDPI, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VLPrintPreviewDialog::OnDPI);
    connect(f->m_pOrientation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLPrintPreviewDialog::OnOrientation);
    connect(f->m_pPageWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLPrintPreviewDialog::OnPageWidth);
    connect(f->m_pPageHeight, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLPrintPreviewDialog::OnPageHeight);
    for (QDoubleSpinBox* margin : f->Margins())
        connect(margin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &VLPrintPreviewDialog::OnMargin);
    for (QDoubleSpinBox* offset : f->Offsets())
        connect(offset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &VLPrintPreviewDialog::OnOffset);
    connect(f->m_pAlignment, QOverload<int>::of(&TransformationCenterPointControl::StateChanged), this,
            &VLPrintPreviewDialog::OnAlignment);
    connect(f->m_pRotate, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VLPrintPreviewDialog::OnRotate);
    connect(f->m_pColor, &QCheckBox::toggled, this, &VLPrintPreviewDialog::OnColor);
    connect(f->m_pDontScale, &QRadioButton::toggled, this, &VLPrintPreviewDialog::OnDontScale);
    connect(f->m_pFitToPage, &QRadioButton::toggled, this, &VLPrintPreviewDialog::OnFitToPage);
    connect(f->m_pCustom, &QRadioButton::toggled, this, &VLPrintPreviewDialog::OnCustomScale);
    connect(f->m_pKeepRatio, &QCheckBox::toggled, this, &VLPrintPreviewDialog::OnKeepRatio);
    connect(f->m_pCustomKeepRatio, &QCheckBox::toggled, this, &VLPrintPreviewDialog::OnKeepScale);
    connect(f->m_pCustomSX, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLPrintPreviewDialog::OnScaleX);
    connect(f->m_pCustomSY, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLPrintPreviewDialog::OnScaleY);
    connect(f->preview, &QPrintPreviewWidget::paintRequested, this, &VLPrintPreviewDialog::OnPaintRequest);
    connect(f->preview, &QPrintPreviewWidget::previewChanged, this, &VLPrintPreviewDialog::OnPreview);
    connect(f->m_pViewportScale, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            QOverload<double>::of(&VLPrintPreviewDialog::OnViewportScale));
    connect(f->m_pViewportScaleSlider, &QSlider::valueChanged, this,
            QOverload<int>::of(&VLPrintPreviewDialog::OnViewportScale));
    connect(f->m_pZoomIn, &QToolButton::clicked, this, &VLPrintPreviewDialog::OnZoomIn);
    connect(f->m_pZoomOut, &QToolButton::clicked, this, &VLPrintPreviewDialog::OnZoomOut);
    connect(f->m_pActualSize, &QPushButton::clicked, this, &VLPrintPreviewDialog::OnActualSize);
    connect(f->m_pFitInView, &QPushButton::clicked, f->preview, &QPrintPreviewWidget::fitInView);
    connect(&m_printWatcher, &QFutureWatcherBase::finished, this, &VLPrintPreviewDialog::OnPrintFinished);
    // The printer was chosen before its signal was connected, so the first fill of the resolution
    // and page size lists is started by hand. It comes last because it makes use of the widgets
    // set up above.
    OnPrinter(f->m_pPrinter->currentText());
}

VLPrintPreviewDialog::~VLPrintPreviewDialog()
{
    // A job still running holds copies only; it is waited for so that no
    // finished signal reaches a dialog that is gone.
    m_printWatcher.disconnect(this);
    m_printWatcher.waitForFinished();
    // Frees only the struct of pointers; the widgets go with the dialog.
    delete m_form;
    delete m_printer;
    delete m_customPageSize;
}

QString VLPrintPreviewDialog::PdfPrinterName()
{
    return tr("Print to PDF file");
}

int VLPrintPreviewDialog::GetPrintersCount()
{
    // One more than the installed printers, for the PDF entry.
    return QPrinterInfo::availablePrinterNames().size() + 1;
}

void VLPrintPreviewDialog::SetSource(const QImage& image)
{
    m_source = image;
    emit UpdatePreview();
}

double VLPrintPreviewDialog::ZoomPercent(int v)
{
    // Two straight lines that meet at 100 percent. Downwards a step is 2.49975, so -40 gives 100 -
    // 99.99 = 0.01; upwards a step is 10, so 15 gives 250 and 40 gives 500.
    return v <= 0 ? 100 + 2.49975 * v : 100 + 10.0 * v;
}

int VLPrintPreviewDialog::ZoomSliderValue(double x)
{
    // The inverse of ZoomPercent, rounded to the nearest step. The half is added above 100 and
    // subtracted below, because int() cuts towards zero: 250 gives int(15.5) = 15, 50 gives
    // int(-20.5) = -20, and 100 gives int(-0.5) = 0.
    return x > 100 ? int((x - 100) * 0.1 + 0.5) : int((x - 100) * (40 / 99.99) - 0.5);
}

double VLPrintPreviewDialog::ConvertLength(double value, Unit from, Unit to)
{
    // A throwaway layout serves as unit converter: a left margin is set in one unit and read back
    // in the other. The minimum margins of -1000 mm let negative lengths through, which standard
    // mode would otherwise refuse.
    QPageLayout scratch(QPageSize(QSizeF(1000, 1000), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter,
                        QMarginsF(-1000, -1000, -1000, -1000));
    // The unit goes in before the margin, because setLeftMargin reads its argument in the layout's
    // current unit. One inch in comes out as 25.4 mm.
    scratch.setUnits(ToLayoutUnit(from));
    scratch.setMode(QPageLayout::StandardMode);
    scratch.setLeftMargin(value);
    scratch.setUnits(ToLayoutUnit(to));
    return scratch.margins().left();
}

QPageLayout::Unit VLPrintPreviewDialog::LayoutUnit() const
{
    return ToLayoutUnit(m_unit);
}

QPageSize VLPrintPreviewDialog::SelectedPageSize() const
{
    const QVariant data = m_form->m_pPageSize->currentData();
    // While the list is empty there is no item data, and the printer keeps the size it has.
    if (!data.isValid())
        return m_printer->pageLayout().pageSize();
    const int id = data.toInt();
    // The custom id carries no dimensions, and a QPageSize made from it alone is not valid, so the
    // stored size is used instead.
    return id == kCustomPageId ? *m_customPageSize : QPageSize(QPageSize::PageSizeId(id));
}

void VLPrintPreviewDialog::Refresh()
{
    emit UpdatePreview();
}

void VLPrintPreviewDialog::UpdatePageLayout()
{
    m_printer->setPageSize(SelectedPageSize());
    Refresh();
}

void VLPrintPreviewDialog::OnPrinter(const QString& name)
{
    // The PDF entry names no installed printer, so its info is null. Both list updates below take
    // that as the sign to use their own tables.
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    UpdateDPIList(info);
    UpdatePageSizeList(info);
    UpdatePageLayout();
}

void VLPrintPreviewDialog::UpdateDPIList(const QPrinterInfo& info)
{
    KTCommonComboBox* list = m_form->m_pDPI;
    // Read before the list is cleared, so the choice survives a change of printer if the new one
    // offers it. An empty list gives 0, which matches no entry of the PDF table.
    const int remembered = list->currentData().toInt();
    {
        // Clearing and filling would otherwise call OnDPI for intermediate entries.
        const QSignalBlocker blocker(list);
        list->clear();
        // The unit itself stays the same here; the call applies the suffixes, the field ranges and
        // the page fields again.
        OnUnits(m_form->m_pUnits->currentIndex());
        QList<int> resolutions = info.isNull() ? QList<int>() : info.supportedResolutions();
        // The name is compared as well, so a printer that can no longer be found gets an empty
        // list and not the PDF resolutions.
        if (info.isNull() && m_form->m_pPrinter->currentText() == PdfPrinterName())
            resolutions = QList<int>(std::begin(kPdfResolutions), std::end(kPdfResolutions));
        for (int dpi : resolutions)
            list->addItem(QString::number(dpi), dpi);
        const int found = list->findData(remembered);
        // With 300 remembered, a printer offering 300 and 600 keeps 300; one without it gets its
        // first entry.
        list->setCurrentIndex(found >= 0 ? found : 0);
    }
    // OnDPI was blocked, so the printer is told here. An empty list means 72, the value OnPrint
    // falls back to as well.
    m_printer->setResolution(list->currentIndex() >= 0 ? list->currentData().toInt() : 72);
    Refresh();
}

void VLPrintPreviewDialog::UpdatePageSizeList(const QPrinterInfo& info)
{
    KTCommonComboBox* list = m_form->m_pPageSize;
    // -1 marks "nothing chosen" and matches no page size id.
    const int remembered = list->currentIndex() >= 0 ? list->currentData().toInt() : -1;
    {
        const QSignalBlocker blocker(list);
        list->clear();
        QList<QPageSize> sizes;
        // Starting point for the PDF entry; a real printer replaces it with its own default below.
        int defaultId = QPageSize::A4;
        bool custom = true;
        if (!info.isNull()) {
            sizes = info.supportedPageSizes();
            defaultId = info.defaultPageSize().id();
            custom = info.supportsCustomPageSizes();
        } else {
            for (QPageSize::PageSizeId id : kPdfPageSizes)
                sizes << QPageSize(id);
        }
        for (const QPageSize& size : sizes) {
            // Custom sizes reported by the driver are left out, as the dialog adds its own entry
            // for that, and an id that is already listed is not added twice.
            if (size.id() != QPageSize::Custom && list->findData(int(size.id())) < 0)
                list->addItem(size.name(), int(size.id()));
        }
        // The size typed into the width and height fields.
        if (custom)
            list->addItem(m_customPageSize->name(), kCustomPageId);
        // Order of choice: the earlier page size, then the default, then the first entry.
        int index = list->findData(remembered);
        if (index < 0)
            index = list->findData(defaultId);
        list->setCurrentIndex(index >= 0 ? index : 0);
    }
    // Called by hand since the list's signals were blocked; it fills the size fields and passes
    // the page on to the printer.
    OnPage(list->currentIndex());
}

void VLPrintPreviewDialog::OnPage(int index)
{
    // An index of -1, as while the list is still empty, gives invalid data and thus id 0.
    const int id = m_form->m_pPageSize->itemData(index).toInt();
    const bool custom = id == kCustomPageId;
    const QPageSize::Unit unit = ToPageSizeUnit(m_unit);
    m_form->m_pPageWidth->setReadOnly(!custom);
    m_form->m_pPageHeight->setReadOnly(!custom);
    {
        // Without the blockers, showing a standard page would run OnPageWidth and OnPageHeight and
        // overwrite the user's custom size.
        const QSignalBlocker width(m_form->m_pPageWidth);
        const QSignalBlocker height(m_form->m_pPageHeight);
        // A custom page may measure up to 1000 by 1000 mm; for a standard page the limit is the
        // page's own size.
        const QSizeF largest =
            custom ? QPageSize(QSizeF(1000, 1000), QPageSize::Millimeter, QString(), QPageSize::ExactMatch).size(unit)
                   : QPageSize(QPageSize::PageSizeId(id)).size(unit);
        const QSizeF shown = custom ? m_customPageSize->size(unit) : QPageSize(QPageSize::PageSizeId(id)).size(unit);
        // The maximum has to rise before the value is set: going from A5 to A3, a width of 297 mm
        // would otherwise be cut to the old limit of 148.
        m_form->m_pPageWidth->setMaximum(largest.width());
        m_form->m_pPageHeight->setMaximum(largest.height());
        m_form->m_pPageWidth->setValue(shown.width());
        m_form->m_pPageHeight->setValue(shown.height());
    }
    UpdatePageLayout();
}

void VLPrintPreviewDialog::OnPageWidth(double width)
{
    // Reached when the field is edited, since OnPage blocks the signal. The size object is
    // replaced as a whole, with the other side carried over in the same unit.
    const QPageSize::Unit unit = ToPageSizeUnit(m_unit);
    *m_customPageSize = QPageSize(QSizeF(width, m_customPageSize->size(unit).height()), unit, QStringLiteral("Custom"),
                                  QPageSize::ExactMatch);
    UpdatePageLayout();
}

void VLPrintPreviewDialog::OnPageHeight(double height)
{
    const QPageSize::Unit unit = ToPageSizeUnit(m_unit);
    *m_customPageSize = QPageSize(QSizeF(m_customPageSize->size(unit).width(), height), unit, QStringLiteral("Custom"),
                                  QPageSize::ExactMatch);
    UpdatePageLayout();
}

void VLPrintPreviewDialog::SetUnitsSuffix(const QString& suffix)
{
    // The page fields are added by hand, as they belong to neither the margins nor the offsets.
    for (QDoubleSpinBox* field : m_form->Margins() + m_form->Offsets() +
                                     QList<QDoubleSpinBox*>{m_form->m_pPageWidth, m_form->m_pPageHeight})
        field->setSuffix(suffix);
}

void VLPrintPreviewDialog::OnUnits(int index)
{
    const Unit from = m_unit;
    // An index outside the enum, such as -1 for no selection, counts as millimetres.
    m_unit = index >= Millimeter && index <= Pica ? Unit(index) : Millimeter;
    SetUnitsSuffix(QStringLiteral(" %1").arg(m_form->m_pUnits->currentText()));
    RecalculateValues(from, m_unit);
    // Width and height are not converted like the other fields but derived again from the page
    // size, in the unit set above, so repeated unit changes add no rounding to them. This call
    // also triggers the repaint.
    OnPage(m_form->m_pPageSize->currentIndex());
}

void VLPrintPreviewDialog::RecalculateValues(Unit from, Unit to)
{
    // The limits stay at 1000 mm either way in any unit; in inches that is about 39.37.
    const double lowest = ConvertLength(-1000, Millimeter, to);
    const double highest = ConvertLength(1000, Millimeter, to);
    for (QDoubleSpinBox* field : m_form->Margins() + m_form->Offsets()) {
        const QSignalBlocker blocker(field);
        // Converted before the range changes. From 500 mm to inches, setting the range first would
        // clamp the field to 39.37, and the old length would be lost.
        const double value = ConvertLength(field->value(), from, to);
        field->setRange(lowest, highest);
        field->setValue(value);
    }
}

void VLPrintPreviewDialog::OnDPI(int index)
{
    // No entry means 72 dpi, as in UpdateDPIList. The geometry methods read the resolution back
    // from the printer, so clip and transform follow it.
    m_printer->setResolution(index < 0 ? 72 : m_form->m_pDPI->itemData(index).toInt());
    Refresh();
}

void VLPrintPreviewDialog::OnOrientation(int index)
{
    // The printer's layout turns the full page rectangle, so GetPageRect and GetClipRect need no
    // orientation of their own.
    m_printer->setPageOrientation(index == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
    Refresh();
}

// The value is not stored: GetClipRect reads the margins from their fields at each paint. Offset,
// alignment and rotation work the same way, which is why their handlers only refresh as well.
void VLPrintPreviewDialog::OnMargin(double)
{
    Refresh();
}

void VLPrintPreviewDialog::OnOffset(double)
{
    Refresh();
}

void VLPrintPreviewDialog::OnAlignment(int)
{
    Refresh();
}

void VLPrintPreviewDialog::OnRotate(int)
{
    Refresh();
}

void VLPrintPreviewDialog::OnColor(bool on)
{
    m_printer->setColorMode(on ? QPrinter::Color : QPrinter::GrayScale);
    Refresh();
}

void VLPrintPreviewDialog::OnDontScale(bool on)
{
    // Switching between radio buttons sends toggled from both the old and the new one; reacting
    // only to "on" gives one repaint per change.
    if (on)
        Refresh();
}

void VLPrintPreviewDialog::OnFitToPage(bool on)
{
    // Runs for "off" too, so the box is greyed out again when another mode is chosen.
    m_form->m_pKeepRatio->setEnabled(on);
    if (on)
        Refresh();
}

void VLPrintPreviewDialog::OnCustomScale(bool on)
{
    for (QWidget* each : {static_cast<QWidget*>(m_form->m_pCustomKeepRatio), static_cast<QWidget*>(m_form->m_pCustomSX),
                          static_cast<QWidget*>(m_form->m_pCustomSY), static_cast<QWidget*>(m_form->m_pCustomSXLabel),
                          static_cast<QWidget*>(m_form->m_pCustomSYLabel)})
        each->setEnabled(on);
    if (on)
        Refresh();
}

void VLPrintPreviewDialog::OnKeepRatio(bool)
{
    // The box has an effect only in fit-to-page mode, the one mode in which it is enabled.
    if (m_form->m_pKeepRatio->isEnabled())
        Refresh();
}

void VLPrintPreviewDialog::OnKeepScale(bool on)
{
    // The width wins: 50 by 80 becomes 50 by 50. The signal is left unblocked, so OnScaleY does
    // the repaint; if both are already equal, nothing changes and nothing is painted.
    if (on)
        m_form->m_pCustomSY->setValue(m_form->m_pCustomSX->value());
}

void VLPrintPreviewDialog::OnScaleX(double value)
{
    if (m_form->m_pCustomKeepRatio->isChecked()) {
        // Keeps the copied value from running OnScaleY, which would write back here and repaint a
        // second time.
        const QSignalBlocker blocker(m_form->m_pCustomSY);
        m_form->m_pCustomSY->setValue(value);
    }
    Refresh();
}

void VLPrintPreviewDialog::OnScaleY(double value)
{
    if (m_form->m_pCustomKeepRatio->isChecked()) {
        const QSignalBlocker blocker(m_form->m_pCustomSX);
        m_form->m_pCustomSX->setValue(value);
    }
    Refresh();
}

QRectF VLPrintPreviewDialog::GetPageRect() const
{
    // The whole paper in device pixels, margins not taken off.
    return m_printer->pageLayout().fullRectPixels(m_printer->resolution());
}

QRectF VLPrintPreviewDialog::GetClipRect() const
{
    // The full page in the current unit less the four margins, in device
    // pixels from the paper's top-left corner; negative margins reach off
    // the page.
    const QPageLayout layout = m_printer->pageLayout();
    const QRectF full = layout.fullRect(LayoutUnit());
    const QRectF paint = full.adjusted(m_form->m_pLeftMargin->value(), m_form->m_pTopMargin->value(),
                                       -m_form->m_pRightMargin->value(), -m_form->m_pBottomMargin->value());
    // An empty rectangle is the sign for "no room left"; OnPaintRequest, OnPrint and RunPrintJob
    // each test for it.
    if (paint.width() <= 0 || paint.height() <= 0)
        return QRectF();
    // A4 with 10 mm margins at 72 dpi: x is 10 * 72 / 25.4 = 28.3, so 28, and the width is 190 *
    // 72 / 25.4 = 538.6, so 539.
    const double scale = m_printer->resolution() / UnitsPerInch(m_unit);
    return QRectF(std::round(paint.x() * scale), std::round(paint.y() * scale), std::round(paint.width() * scale),
                  std::round(paint.height() * scale));
}

QRectF VLPrintPreviewDialog::GetPageClipRect() const
{
    // Used for the preview, which must not paint beyond the sheet. Fitting and alignment use the
    // full GetClipRect, so negative margins still count there.
    return GetClipRect().intersected(GetPageRect());
}

VLPrintPreviewDialog::Angle VLPrintPreviewDialog::GetCurrentAngle() const
{
    const int index = m_form->m_pRotate->currentIndex();
    // An index of -1, with nothing selected, counts as no rotation.
    return index >= None && index <= Angle180 ? Angle(index) : None;
}

QPointF VLPrintPreviewDialog::GetAlignmentOffset(const QRectF& r) const
{
    const QRectF c = GetClipRect();
    // The top-left corner of the print area is the start value; column 0 and row 0 leave it
    // unchanged.
    double a = c.left();
    double b = c.top();
    const int state = m_form->m_pAlignment->GetState();
    // States from 1 up number a 3 by 3 grid row by row: 6 gives column 5 % 3 = 2 and row 5 / 3 =
    // 1, the right edge at mid height. A state of 0 or less is treated as top left.
    const int column = state <= 0 ? 0 : (state - 1) % 3;
    const int row = state <= 0 ? 0 : (state - 1) / 3;
    // For a print area from 28 with width 539 and an image 100 wide, the centre gives 297.5 - 50 =
    // 247.5 and the right edge 28 + 539 - 100 = 467.
    if (column == 1)
        a = c.center().x() - r.center().x();
    else if (column == 2)
        a = c.left() + c.width() - (r.left() + r.width());
    if (row == 1)
        b = c.center().y() - r.center().y();
    else if (row == 2)
        b = c.top() + c.height() - (r.top() + r.height());
    const double scale = m_printer->resolution() / UnitsPerInch(m_unit);
    // The user's offset is added to the anchor, in whole pixels; positive values move the image
    // right and down.
    return QPointF(std::round(m_form->m_pXOffset->value() * scale) + a,
                   std::round(m_form->m_pYOffset->value() * scale) + b);
}

QTransform VLPrintPreviewDialog::CalcAffineTransformation() const
{
    const double w = m_source.width();
    const double h = m_source.height();
    Angle angle = GetCurrentAngle();
    // Auto makes a quarter turn when page and image differ in direction, so a 400 by 300 image on
    // a portrait page is turned. Squares count as upright, and the width tests avoid a division by
    // zero.
    if (angle == Auto) {
        const QRectF paper = m_printer->pageLayout().fullRectPixels(m_printer->resolution());
        const bool pageUpright = paper.width() > 0 && paper.height() / paper.width() >= 1;
        const bool imageUpright = w > 0 && h / w >= 1;
        angle = pageUpright != imageUpright ? CW90 : None;
    }
    QTransform rotation;
    switch (angle) {
    // Each matrix includes the shift that brings the turned image back to the origin. Clockwise
    // maps (x, y) to (h - y, x), so the top-left corner lands at (h, 0). GetAlignmentOffset relies
    // on a rectangle starting at 0, 0.
    case CW90: rotation = QTransform(0, 1, -1, 0, h, 0); break;
    case CCW90: rotation = QTransform(0, -1, 1, 0, 0, w); break;
    case Angle180: rotation = QTransform(-1, 0, 0, -1, w, h); break;
    default: break;
    }
    // Size after the turn: 400 by 300 becomes 300 by 400. The scales below therefore refer to the
    // directions on paper and not to those of the image.
    const QSizeF turned = rotation.mapRect(QRectF(0, 0, w, h)).size();
    // Unscaled, one image pixel is one device pixel, so the printed size depends on the
    // resolution: 600 pixels at 300 dpi are two inches.
    double sx = 1;
    double sy = 1;
    // An empty image is excluded because its sides are divisors below.
    if (m_form->m_pFitToPage->isChecked() && !turned.isEmpty()) {
        // 300 by 400 in an area of 539 by 785 gives 539 / 300 = 1.797 and 785 / 400 = 1.963.
        // Keeping the ratio uses the smaller for both directions; otherwise each direction gets
        // its own.
        const QSizeF fitted = turned.scaled(GetClipRect().size(), m_form->m_pKeepRatio->isChecked()
                                                                      ? Qt::KeepAspectRatio
                                                                      : Qt::IgnoreAspectRatio);
        sx = fitted.width() / turned.width();
        sy = fitted.height() / turned.height();
    } else if (m_form->m_pCustom->isChecked()) {
        sx = m_form->m_pCustomSX->value() / 100;
        sy = m_form->m_pCustomSY->value() / 100;
    }
    const QPointF offset = GetAlignmentOffset(QRectF(0, 0, turned.width() * sx, turned.height() * sy));
    // Qt applies the left factor first: turn, then scale, then move. In another order the offset
    // would be scaled or turned along with the image.
    return rotation * QTransform::fromScale(sx, sy) * QTransform::fromTranslate(offset.x(), offset.y());
}

void VLPrintPreviewDialog::OnPaintRequest(QPrinter* printer)
{
    QPainter painter(printer);
    const QRectF page = GetPageRect();
    const QRectF clip = GetPageClipRect();
    // Also covers margins that leave no room, so CalcAffineTransformation below does not have to
    // fit the image into an empty area.
    if (clip.isEmpty()) {
        painter.fillRect(page, Qt::darkGray);
        return;
    }
    // Grey marks what the margins cut off. It belongs to the preview alone; RunPrintJob leaves
    // these parts blank.
    const QRegion outside = QRegion(page.toAlignedRect()).subtracted(QRegion(clip.toAlignedRect()));
    for (const QRect& part : outside)
        painter.fillRect(part, Qt::darkGray);
    // Clip, transform and drawing follow the same order as in RunPrintJob; a change to one needs
    // the same change in the other for the preview to match the print.
    painter.setClipRect(clip);
    painter.setTransform(CalcAffineTransformation(), true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QPointF(0, 0), m_source);
}

void VLPrintPreviewDialog::OnPreview()
{
    const double x = m_form->preview->zoomFactor() * 100;
    // Without the blockers the new values would run OnViewportScale, which switches to a custom
    // zoom and so would end the fit-in-view mode.
    const QSignalBlocker field(m_form->m_pViewportScale);
    const QSignalBlocker slider(m_form->m_pViewportScaleSlider);
    m_form->m_pViewportScale->setValue(x);
    m_form->m_pViewportScaleSlider->setValue(ZoomSliderValue(x));
}

void VLPrintPreviewDialog::OnViewportScale(int v)
{
    {
        // Keeps the field from calling the other overload, which would set the zoom a second time.
        const QSignalBlocker field(m_form->m_pViewportScale);
        m_form->m_pViewportScale->setValue(ZoomPercent(v));
    }
    // Stops previewChanged from reaching OnPreview, which would write to the slider and field
    // again.
    const QSignalBlocker preview(m_form->preview);
    m_form->preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    // Taken from the field, so the zoom equals the number shown there, with its two decimals and
    // its limits. Slider position 15 shows 250 and gives a factor of 2.5.
    m_form->preview->setZoomFactor(m_form->m_pViewportScale->value() / 100);
    m_form->preview->updatePreview();
}

void VLPrintPreviewDialog::OnViewportScale(double x)
{
    {
        const QSignalBlocker slider(m_form->m_pViewportScaleSlider);
        // The slider takes only the nearest step, while the zoom keeps the exact number: 123.4
        // moves the slider to 2 but zooms by 1.234.
        m_form->m_pViewportScaleSlider->setValue(ZoomSliderValue(x));
    }
    const QSignalBlocker preview(m_form->preview);
    m_form->preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_form->preview->setZoomFactor(x / 100);
    m_form->preview->updatePreview();
}

void VLPrintPreviewDialog::OnZoomIn()
{
    // One step is 10 percentage points above 100 and about 2.5 below. The slider's signal does the
    // rest; at the end of the range it does not move and nothing happens. After a typed 123.4 the
    // next step is 3, or 130.
    m_form->m_pViewportScaleSlider->setValue(m_form->m_pViewportScaleSlider->value() + 1);
}

void VLPrintPreviewDialog::OnZoomOut()
{
    m_form->m_pViewportScaleSlider->setValue(m_form->m_pViewportScaleSlider->value() - 1);
}

void VLPrintPreviewDialog::OnActualSize()
{
    // Set separately because the field sends no signal if it already shows 100, as it can in
    // fit-in-view mode.
    m_form->preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_form->m_pViewportScale->setValue(100);
    Refresh();
}

void VLPrintPreviewDialog::OnFitInView()
{
    m_form->preview->fitInView();
    Refresh();
}

void VLPrintPreviewDialog::Fail(const QString& text)
{
    KTMessageBox::Warning(this, tr("Print"), text, KTMessageBox::Ok, KTMessageBox::Ok);
}

void VLPrintPreviewDialog::OnPrint()
{
    // One job at a time, since the watcher follows a single future.
    if (m_printWatcher.isRunning())
        return;
    PrintJobRecord job;
    // Checked before the file dialog, so nobody picks a file name for a page that cannot be
    // printed.
    job.clip = GetClipRect();
    if (job.clip.isEmpty()) {
        Fail(tr("The margins leave no room on the page."));
        return;
    }
    job.printerName = m_form->m_pPrinter->currentText();
    // Both tests are needed: an installed printer that happens to have the same name stands
    // earlier in the list and is still printed to.
    job.pdf = job.printerName == PdfPrinterName() && m_form->m_pPrinter->currentIndex() == m_form->m_pPrinter->count() - 1;
    if (job.pdf) {
        // The document's name (the window title) with the suffix of PDF files.
        const QString name = QFileInfo(windowTitle()).completeBaseName();
        QString path = VLFileDialog::GetSaveFileName(tr("Print to PDF file"), QString(), tr("PDF files (*.pdf)"),
                                                     name.isEmpty() ? QString() : name + QLatin1String(".pdf"));
        // An empty path means that the file dialog was cancelled.
        if (path.isEmpty())
            return;
        // "out" becomes "out.pdf", while "OUT.PDF" is left as it is.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QLatin1String(".pdf");
        job.pdfPath = path;
    }
    job.image = m_source;
    job.pageSize = SelectedPageSize();
    job.landscape = m_form->m_pOrientation->currentIndex() != 0;
    // Calculated at m_printer's resolution. The resolution on the next line comes from the list
    // that UpdateDPIList and OnDPI pass to m_printer, so the two agree.
    job.transform = CalcAffineTransformation();
    job.resolution = m_form->m_pDPI->count() > 0 ? m_form->m_pDPI->currentData().toInt() : 72;
    job.copies = m_form->m_pCopiesNumber->value();
    job.color = m_form->m_pColor->isChecked();
    // The record is copied into the task, so the worker never reads this dialog or its widgets.
    // The finished signal arrives through the event loop, so the cursor and the disabled state
    // below are in place before OnPrintFinished undoes them.
    m_printWatcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), RunPrintJob, job));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setEnabled(false);
}

void VLPrintPreviewDialog::OnPrintFinished()
{
    // Takes back the one override cursor OnPrint set; these calls have to stay paired, as Qt keeps
    // them on a stack.
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // The count is tested first because result() needs a result to be there; a future without one
    // counts as not printed.
    const bool printed = m_printWatcher.future().resultCount() > 0 && m_printWatcher.result();
    emit PrintFinished(printed);
    if (!printed) {
        // The dialog stays open after a failure, so the settings can be changed and the print
        // tried again.
        Fail(tr("The page could not be printed."));
        return;
    }
    Accept();
}

QByteArray VLPrintPreviewDialog::SaveSettings() const
{
    const VLPrintPreviewForm* f = m_form;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // -1 is stored when no page size is selected. RestoreSettings does not find it in the list and
    // keeps the current page.
    const qint32 pageId = f->m_pPageSize->currentIndex() >= 0 ? f->m_pPageSize->currentData().toInt() : -1;
    out << qint32(kRecordVersion) << pageId;
    // The record varies in length: a custom page adds two numbers, mode 1 one flag, mode 2 a flag
    // and two numbers. RestoreSettings has to branch on the same values to stay in step.
    if (pageId == kCustomPageId)
        out << f->m_pPageWidth->value() << f->m_pPageHeight->value();
    out << qint32(f->m_pUnits->currentIndex());
    // 0 stands for "no resolution in the list".
    out << qint32(f->m_pDPI->count() > 0 ? f->m_pDPI->currentData().toInt() : 0);
    out << qint32(f->m_pOrientation->currentIndex());
    out << f->m_pLeftMargin->value() << f->m_pRightMargin->value() << f->m_pTopMargin->value()
        << f->m_pBottomMargin->value();
    // 0 is unscaled, 1 fit to page, 2 custom.
    const qint32 mode = f->m_pDontScale->isChecked() ? 0 : f->m_pFitToPage->isChecked() ? 1 : 2;
    out << mode;
    if (mode == 1)
        out << f->m_pKeepRatio->isChecked();
    if (mode == 2)
        out << f->m_pCustomKeepRatio->isChecked() << f->m_pCustomSX->value() << f->m_pCustomSY->value();
    out << qint32(f->m_pAlignment->GetState());
    out << f->m_pXOffset->value() << f->m_pYOffset->value();
    out << qint32(f->m_pRotate->currentIndex());
    return data;
}

void VLPrintPreviewDialog::RestoreSettings(const QByteArray& data)
{
    VLPrintPreviewForm* f = m_form;
    QDataStream in(data);
    qint32 version = 0;
    in >> version;
    // Empty data ends here too, since a failed read leaves 0. In a record cut off later, the
    // remaining fields read as 0 in the same way.
    if (version != kRecordVersion)
        return;
    qint32 pageId = 0;
    in >> pageId;
    // A page the current printer does not offer is skipped, but its width and height are still
    // read below, or each later field would be taken from the wrong place.
    const int pageIndex = f->m_pPageSize->findData(int(pageId));
    if (pageIndex >= 0)
        f->m_pPageSize->setCurrentIndex(pageIndex);
    double width = 0;
    double height = 0;
    if (pageId == kCustomPageId)
        in >> width >> height;
    qint32 unit = 0;
    in >> unit;
    // Restored before the margins and offsets: OnUnits converts what the fields hold, so values
    // set earlier would be converted although they are already in the saved unit.
    if (unit >= Millimeter && unit <= Pica)
        f->m_pUnits->setCurrentIndex(unit);
    // The custom size was written in the saved unit, now the current one.
    if (pageId == kCustomPageId && pageIndex >= 0) {
        // The field's signal runs OnPageWidth, which stores the size in m_customPageSize; the
        // height follows in the same way.
        SetClamped(f->m_pPageWidth, width);
        SetClamped(f->m_pPageHeight, height);
    }
    qint32 dpi = 0;
    in >> dpi;
    // A resolution missing from the list, or the stored 0, leaves the current one.
    const int dpiIndex = f->m_pDPI->findData(int(dpi));
    if (dpiIndex >= 0)
        f->m_pDPI->setCurrentIndex(dpiIndex);
    qint32 orientation = 0;
    in >> orientation;
    if (orientation == 0 || orientation == 1)
        f->m_pOrientation->setCurrentIndex(orientation);
    // Same order as in SaveSettings: left, right, top, bottom.
    for (QDoubleSpinBox* margin : {f->m_pLeftMargin, f->m_pRightMargin, f->m_pTopMargin, f->m_pBottomMargin}) {
        double value = 0;
        in >> value;
        SetClamped(margin, value);
    }
    qint32 mode = 0;
    in >> mode;
    if (mode == 0) {
        f->m_pDontScale->setChecked(true);
    } else if (mode == 1) {
        bool keep = false;
        in >> keep;
        f->m_pFitToPage->setChecked(true);
        f->m_pKeepRatio->setChecked(keep);
    } else if (mode == 2) {
        bool keep = false;
        double sx = 0;
        double sy = 0;
        in >> keep;
        f->m_pCustom->setChecked(true);
        // Set before the two scales. With 50 and 80 saved as independent values, a box still
        // checked would let the 80 overwrite the 50 through OnScaleY.
        f->m_pCustomKeepRatio->setChecked(keep);
        in >> sx;
        SetClamped(f->m_pCustomSX, sx);
        in >> sy;
        SetClamped(f->m_pCustomSY, sy);
    }
    qint32 anchor = 0;
    in >> anchor;
    // The range is tested before the cast, so a number outside the enum does not reach the
    // control.
    if (anchor >= TransformationCenterPointControl::CP_NONE && anchor <= TransformationCenterPointControl::CP_RIGHT_BOTTOM)
        f->m_pAlignment->SetState(TransformationCenterPointControl::ControlState(anchor));
    double x = 0;
    double y = 0;
    in >> x;
    SetClamped(f->m_pXOffset, x);
    in >> y;
    SetClamped(f->m_pYOffset, y);
    qint32 rotation = 0;
    in >> rotation;
    // The stored index is applied only if it names an Angle; otherwise the current rotation stays.
    if (rotation >= None && rotation <= Angle180)
        f->m_pRotate->setCurrentIndex(rotation);
}
