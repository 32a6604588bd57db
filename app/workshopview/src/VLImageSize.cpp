/*
 * Asks for a new image size and resolution, in pixels, percent or physical units, optionally with
 * fixed proportions. The wanted size is kept as unrounded pixels in newWidth and newHeight; the
 * fields are just views of it in the chosen unit. Each edit converts the field to pixels, adjusts
 * the other side if proportions are constrained, and calls UpdateDimensions, which rewrites the
 * other displays with their signals blocked. OnAccepting closes the dialog only if the rounded
 * size fits the document limits. Callers then read the result through GetNewSize, GetDPI and the
 * resample getters.
 */
#include "VLImageSize.h"

#include "VLSizeDialogs_p.h"

#include "KTCommonComboBox.h"
#include "KTDocumentInterface.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLMeasureUnit.h"
#include "VLSpecialStyle.h"
#include "VLStringHelper.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const char kImageSizeContext[] = "ImageSize";
// A double, so that the divisions by the aspect ratio in Ranges keep their fractions.
constexpr double kLargestSide = KTDocumentInterface::MAX_DOC_DIMENSION;

QString ImageSizeText(const char* text)
{
    return QCoreApplication::translate(kImageSizeContext, text);
}

// Returns the pointer with its own type, so a widget can be created, named and stored in one
// expression.
template <class Widget>
Widget* ImageSizeNamed(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* ImageSizeLabel(QWidget* parent, const char* name, const char* text, Qt::Alignment alignment = {})
{
    auto* label = ImageSizeNamed(new QLabel(ImageSizeText(text), parent), name);
    // Empty flags leave QLabel's default alignment alone.
    if (alignment)
        label->setAlignment(alignment);
    return label;
}

QDoubleSpinBox* ImageSizeField(QWidget* parent, const char* name)
{
    auto* field = ImageSizeNamed(new QDoubleSpinBox(parent), name);
    field->setFixedWidth(70);
    return field;
}

KTCommonComboBox* ImageSizeUnits(QWidget* parent, const char* name)
{
    auto* list = ImageSizeNamed(new KTCommonComboBox(parent), name);
    // At least 80 wide, wider where the theme's font needs it for "percent".
    list->setMinimumWidth(80);
    return list;
}
} // namespace

// Holds the widgets and the state of the dialog. VLImageSize deletes this object, while the
// widgets belong to their Qt parents.
class VLImageSizePrivate
{
public:
    QGroupBox* m_pDimensionGroup = nullptr;
    QLabel* m_pPixelWidthLbl = nullptr;
    QLabel* m_pPixelHeightLbl = nullptr;
    QLabel* m_pPixelWidth = nullptr;
    QLabel* m_pPixelHeight = nullptr;
    QLabel* m_pPixelWidthUnitLbl = nullptr;
    QLabel* m_pPixelHeightUnitLbl = nullptr;
    QLabel* m_pCurrPixWidth = nullptr;
    QLabel* m_pCurrPixHeight = nullptr;
    QLabel* m_pConstrainDimensions = nullptr;
    QGroupBox* m_pDocumentSizeGroup = nullptr;
    QLabel* label_13 = nullptr;
    QLabel* label_12 = nullptr;
    QLabel* label_14 = nullptr;
    QDoubleSpinBox* m_pNewWidth = nullptr;
    QDoubleSpinBox* m_pNewHeight = nullptr;
    KTCommonComboBox* m_pWidthUnits = nullptr;
    KTCommonComboBox* m_pHeightUnits = nullptr;
    QDoubleSpinBox* m_pResolution = nullptr;
    QComboBox* comboBox_2 = nullptr;
    QLabel* m_pConstrainProportions = nullptr;
    QCheckBox* m_pConstrain = nullptr;
    QCheckBox* m_pResample = nullptr;
    KTCommonComboBox* m_pResampleMethod = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;

    // Entry i of this list is entry i + 2 of the unit combo boxes, after "px" and "percent".
    QList<VLMeasureUnit> units;
    bool constrain = true;
    QPixmap link1;
    QPixmap link2;
    // Kept with fractions, so that switching units or following the other side does not pile up
    // rounding errors. Rounding happens only for display and in GetNewSize.
    double newWidth = 0;
    double newHeight = 0;
    // The size the dialog was opened with. It is the 100 percent mark and the source of the aspect
    // ratio, and edits leave it alone.
    int currentWidth = 0;
    int currentHeight = 0;
    double initialResolution = 72;

    void Build(QWidget* content);

    // A field value in the list's unit as pixels of the side, and back.
    double ToPixels(double value, int unitIndex, int currentSide) const
    {
        // Index 0 is pixels; -1, a combo box without a selection, is treated the same.
        if (unitIndex <= 0)
            return value;
        // 50 percent of a side of 800 gives 400 pixels.
        if (unitIndex == 1)
            return currentSide * value * 0.01;
        // Physical units depend on the resolution, taken from its field at the moment of the call.
        return VLSizeDialogs::ToPixels(value, units.value(unitIndex - 2), m_pResolution->value());
    }
    double FromPixels(double pixels, int unitIndex, int currentSide) const
    {
        if (unitIndex <= 0)
            return pixels;
        // The reverse of ToPixels: 400 of 800 gives 50. It needs a side that is not zero.
        if (unitIndex == 1)
            return pixels / currentSide * 100;
        return VLSizeDialogs::FromPixels(pixels, units.value(unitIndex - 2), m_pResolution->value());
    }
    void SetDecimals(int unitIndex)
    {
        // A change of decimals can round the value and emit valueChanged, which would overwrite
        // the exact pixel size with a rounded one.
        const QSignalBlocker width(m_pNewWidth);
        const QSignalBlocker height(m_pNewHeight);
        m_pNewWidth->setDecimals(unitIndex == 0 ? 0 : 2);
        m_pNewHeight->setDecimals(unitIndex == 0 ? 0 : 2);
        // The spin box rounds its bounds to its decimals. In pixels, with none, 0.01 becomes 0, so
        // a 0 can be entered and it is OnAccepting that turns it down.
        m_pNewWidth->setRange(0.01, 100000);
        m_pNewHeight->setRange(0.01, 100000);
    }
    void ShowLinks(bool on)
    {
        // An empty pixmap clears the label, whose minimum size keeps its place in the layout.
        m_pConstrainDimensions->setPixmap(on ? link1 : QPixmap());
        m_pConstrainProportions->setPixmap(on ? link2 : QPixmap());
    }
};

// Creates the widgets and lays them out. It connects no signals and leaves the unit lists empty;
// the constructor does both afterwards.
void VLImageSizePrivate::Build(QWidget* content)
{
    content->setObjectName(QStringLiteral("ImageSize"));
    content->resize(363, 361);
    auto* column = new QVBoxLayout(content);

    m_pDimensionGroup = ImageSizeNamed(new QGroupBox(ImageSizeText("Pixel dimensions:"), content), "m_pDimensionGroup");
    auto* upper = new QGridLayout(m_pDimensionGroup);
    m_pPixelWidthLbl = ImageSizeLabel(m_pDimensionGroup, "m_pPixelWidthLbl", "Width:", Qt::AlignRight | Qt::AlignVCenter);
    m_pPixelHeightLbl =
        ImageSizeLabel(m_pDimensionGroup, "m_pPixelHeightLbl", "Height:", Qt::AlignRight | Qt::AlignVCenter);
    m_pPixelWidthLbl->setMinimumWidth(60);
    m_pPixelHeightLbl->setMinimumWidth(60);
    m_pPixelWidth = ImageSizeNamed(new QLabel(m_pDimensionGroup), "m_pPixelWidth");
    m_pPixelHeight = ImageSizeNamed(new QLabel(m_pDimensionGroup), "m_pPixelHeight");
    for (QLabel* each : {m_pPixelWidth, m_pPixelHeight}) {
        each->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        each->setFixedWidth(70);
    }
    m_pPixelHeight->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_pPixelWidthUnitLbl = ImageSizeLabel(m_pDimensionGroup, "m_pPixelWidthUnitLbl", "pixels");
    m_pPixelHeightUnitLbl = ImageSizeLabel(m_pDimensionGroup, "m_pPixelHeightUnitLbl", "pixels");
    m_pPixelWidthUnitLbl->setFixedWidth(80);
    m_pPixelHeightUnitLbl->setFixedWidth(80);
    m_pCurrPixWidth = ImageSizeNamed(new QLabel(m_pDimensionGroup), "m_pCurrPixWidth");
    m_pCurrPixHeight = ImageSizeNamed(new QLabel(m_pDimensionGroup), "m_pCurrPixHeight");
    m_pConstrainDimensions = ImageSizeNamed(new QLabel(m_pDimensionGroup), "m_pConstrainDimensions");
    m_pConstrainDimensions->setMinimumSize(46, 46);
    m_pConstrainDimensions->setFixedWidth(46);
    upper->addWidget(m_pPixelWidthLbl, 0, 0);
    upper->addWidget(m_pPixelWidth, 0, 1);
    upper->addWidget(m_pPixelWidthUnitLbl, 0, 2);
    upper->addWidget(m_pCurrPixWidth, 0, 3);
    upper->addWidget(m_pPixelHeightLbl, 1, 0);
    upper->addWidget(m_pPixelHeight, 1, 1);
    upper->addWidget(m_pPixelHeightUnitLbl, 1, 2);
    upper->addWidget(m_pCurrPixHeight, 1, 3);
    // Spans both rows, so the link picture stands beside width and height together.
    upper->addWidget(m_pConstrainDimensions, 0, 4, 2, 1);
    upper->setColumnStretch(5, 1);
    column->addWidget(m_pDimensionGroup);

    m_pDocumentSizeGroup =
        ImageSizeNamed(new QGroupBox(ImageSizeText("Document size:"), content), "m_pDocumentSizeGroup");
    auto* lower = new QGridLayout(m_pDocumentSizeGroup);
    label_13 = ImageSizeLabel(m_pDocumentSizeGroup, "label_13", "Width:", Qt::AlignRight | Qt::AlignVCenter);
    label_12 = ImageSizeLabel(m_pDocumentSizeGroup, "label_12", "Height:", Qt::AlignRight | Qt::AlignVCenter);
    label_14 = ImageSizeLabel(m_pDocumentSizeGroup, "label_14", "Resolution:", Qt::AlignRight | Qt::AlignVCenter);
    m_pNewWidth = ImageSizeField(m_pDocumentSizeGroup, "m_pNewWidth");
    m_pNewHeight = ImageSizeField(m_pDocumentSizeGroup, "m_pNewHeight");
    m_pResolution = ImageSizeField(m_pDocumentSizeGroup, "m_pResolution");
    m_pResolution->setDecimals(3);
    m_pResolution->setRange(1, 3200);
    // Text that is out of range when editing ends goes back to the last valid value.
    m_pResolution->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    m_pWidthUnits = ImageSizeUnits(m_pDocumentSizeGroup, "m_pWidthUnits");
    m_pHeightUnits = ImageSizeUnits(m_pDocumentSizeGroup, "m_pHeightUnits");
    comboBox_2 = ImageSizeNamed(new QComboBox(m_pDocumentSizeGroup), "comboBox_2");
    comboBox_2->setMinimumWidth(80);
    comboBox_2->addItem(ImageSizeText("pixels/inch"));
    // With pixels per inch as the only entry there is nothing to choose.
    comboBox_2->setEnabled(false);
    m_pConstrainProportions = ImageSizeNamed(new QLabel(m_pDocumentSizeGroup), "m_pConstrainProportions");
    m_pConstrainProportions->setMinimumSize(46, 72);
    m_pConstrainProportions->setFixedWidth(46);
    lower->addWidget(label_13, 0, 0);
    lower->addWidget(m_pNewWidth, 0, 1);
    lower->addWidget(m_pWidthUnits, 0, 2);
    lower->addWidget(label_12, 1, 0);
    lower->addWidget(m_pNewHeight, 1, 1);
    lower->addWidget(m_pHeightUnits, 1, 2);
    lower->addWidget(label_14, 2, 0);
    lower->addWidget(m_pResolution, 2, 1);
    lower->addWidget(comboBox_2, 2, 2);
    lower->addWidget(m_pConstrainProportions, 0, 3, 3, 1);
    lower->setColumnStretch(4, 1);
    column->addWidget(m_pDocumentSizeGroup);

    m_pConstrain = ImageSizeNamed(new QCheckBox(ImageSizeText("Constrain proportions"), content), "m_pConstrain");
    m_pConstrain->setChecked(true);
    column->addWidget(m_pConstrain);
    auto* resampleRow = new QHBoxLayout;
    m_pResample = ImageSizeNamed(new QCheckBox(ImageSizeText("Resample image:"), content), "m_pResample");
    m_pResample->setChecked(true);
    // Ticked and disabled, so the user cannot change it.
    m_pResample->setEnabled(false);
    m_pResampleMethod = ImageSizeNamed(new KTCommonComboBox(content), "m_pResampleMethod");
    m_pResampleMethod->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // GetResampleMode returns the position in this list and OnReset selects number 4, Lanczos, so
    // the order matters to both.
    for (const char* method : {"Nearest Neighbor", "Box", "Bilinear", "Bicubic", "Lanczos"})
        m_pResampleMethod->addItem(ImageSizeText(method));
    resampleRow->addWidget(m_pResample);
    resampleRow->addWidget(m_pResampleMethod);
    column->addLayout(resampleRow);

    m_pButtonBox = ImageSizeNamed(
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, content),
        "m_pButtonBox");
    column->addWidget(m_pButtonBox);

    // Tab visits the three number fields first and then the unit lists, which differs from the
    // order on screen.
    QWidget* order[] = {m_pNewWidth,  m_pNewHeight, m_pResolution, m_pWidthUnits,    m_pHeightUnits,
                        comboBox_2,   m_pConstrain, m_pResample,   m_pResampleMethod};
    // setTabOrder links two widgets at a time, so the loop starts at the second.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Works in a fixed order: build the widgets, fill the unit lists, store the starting size, connect
// the field signals, and let OnReset show the starting values.
VLImageSize::VLImageSize(double dpi, const QSize& size, QWidget* parent)
    : KTDialog(parent)
    , d(new VLImageSizePrivate)
{
    d->Build(Content());
    setWindowTitle(ImageSizeText("Image Size"));
    connect(d->m_pButtonBox, &QDialogButtonBox::accepted, this, &VLImageSize::OnAccepting);
    connect(d->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(d->m_pButtonBox->button(QDialogButtonBox::Reset), &QPushButton::clicked, this, &VLImageSize::OnReset);
    d->link1 = QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:image_size_dialog_link1.png")));
    d->link2 = QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:image_size_dialog_link2.png")));
    d->m_pCurrPixWidth->hide();
    d->m_pCurrPixHeight->hide();
    d->m_pPixelWidth->show();
    d->m_pPixelHeight->show();
    d->units = VLMeasureUnit::StandardUnits();
    // Filled before the signals are connected: the first addItem makes entry 0 current and emits
    // currentIndexChanged, which would run UnitChanged too early.
    for (KTCommonComboBox* list : {d->m_pWidthUnits, d->m_pHeightUnits}) {
        list->addItem(tr("px"));
        list->addItem(tr("percent"));
        for (const VLMeasureUnit& unit : d->units)
            list->addItem(unit.GetAbbreviation());
    }
    d->initialResolution = dpi;
    d->currentWidth = size.width();
    d->currentHeight = size.height();
    d->newWidth = size.width();
    d->newHeight = size.height();
    d->m_pCurrPixWidth->setText(QString::number(size.width()));
    d->m_pCurrPixHeight->setText(QString::number(size.height()));
    d->m_pNewWidth->setRange(0.01, 100000);
    d->m_pNewHeight->setRange(0.01, 100000);
    connect(d->m_pConstrain, &QCheckBox::toggled, this, &VLImageSize::OnContrainProportions);
    connect(d->m_pWidthUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLImageSize::OnWidthUnitChanged);
    connect(d->m_pHeightUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLImageSize::OnHeightUnitChanged);
    connect(d->m_pNewWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLImageSize::OnNewWidthChanged);
    connect(d->m_pNewHeight, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLImageSize::OnNewHeightChanged);
    connect(d->m_pResolution, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLImageSize::OnResolutionChanged);
    d->constrain = true;
    UpdateDocumentSize();
    // The dialog takes the size its layout asks for and cannot be resized by the user.
    Content()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    OnReset();
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLImageSize"), QStringLiteral("IMAGESIZESTYLE"),
                                     VLApplication::GetTheme());
}

VLImageSize::~VLImageSize()
{
    delete d;
}

QSize VLImageSize::GetNewSize() const
{
    // Adds a half and truncates, so 599.5 becomes 600 and 599.4 becomes 599.
    return QSize(int(d->newWidth + 0.5), int(d->newHeight + 0.5));
}

double VLImageSize::GetDPI() const
{
    return d->m_pResolution->value();
}

bool VLImageSize::IsResample() const
{
    return d->m_pResample->isChecked();
}

int VLImageSize::GetResampleMode() const
{
    return d->m_pResampleMethod->currentIndex();
}

QString VLImageSize::GetNormilizedImageSize(qint64 bytes)
{
    return VLSizeDialogs::MemoryText(bytes, 1, "VLImageSize");
}

// Gives the allowed sizes in the chosen unit, packed in a rectangle: left and right are the lowest
// and highest width, top and bottom the lowest and highest height.
QRectF VLImageSize::Ranges(bool constrain, int unitIndex, double dpi, int width, int height)
{
    double lowWidth = 1, highWidth = kLargestSide, lowHeight = 1, highHeight = kLargestSide;
    // A zero side has no ratio, so each side then keeps its own full range.
    if (constrain && width > 0 && height > 0) {
        const double r = double(width) / height;
        // The shorter side may not fall below 1 pixel, nor the longer one exceed the limit. For
        // 800 by 400 the ratio is 2: the width starts at 2 and the height ends at half the limit.
        // For 400 by 800 it is the other way round.
        if (r >= 1) {
            lowWidth = r;
            highHeight = kLargestSide / r;
        } else {
            highWidth = kLargestSide * r;
            lowHeight = 1 / r;
        }
    }
    // Whole units of the field's last decimal: a lowest bound up, a highest
    // one down (pixels, physical units) or to the nearest (percent), so
    // every value in the range is a size the document can take.
    const auto bounds = [&](double low, double high, int side) {
        if (unitIndex == 1) {
            // Counts in hundredths of a percent. For a side of 800, one pixel is 12.5 hundredths,
            // rounded up to 13, so the lowest value is 0.13 percent.
            low = std::ceil(1.0 / side * low * 10000) * 0.01;
            high = std::floor(1.0 / side * high * 10000 + 0.5) * 0.01;
        } else if (unitIndex >= 2) {
            const QList<VLMeasureUnit> units = VLMeasureUnit::StandardUnits();
            const VLMeasureUnit unit = units.value(unitIndex - 2);
            low = std::ceil(VLSizeDialogs::FromPixels(low, unit, dpi) * 100) * 0.01;
            high = std::trunc(VLSizeDialogs::FromPixels(high, unit, dpi) * 100) * 0.01;
        } else {
            low = std::ceil(low);
            high = std::floor(high);
        }
        return qMakePair(low, high);
    };
    const auto w = bounds(lowWidth, highWidth, width);
    const auto h = bounds(lowHeight, highHeight, height);
    QRectF ranges;
    ranges.setLeft(w.first);
    ranges.setRight(w.second);
    ranges.setTop(h.first);
    ranges.setBottom(h.second);
    return ranges;
}

// Switching the constraint on returns to the starting size, since two freely chosen sides need not
// match its ratio. Switching it off keeps the present size.
void VLImageSize::OnContrainProportions(bool on)
{
    d->constrain = on;
    d->ShowLinks(on);
    if (!on)
        return;
    d->newWidth = d->currentWidth;
    d->newHeight = d->currentHeight;
    UpdateDimensions(PixelWidth | PixelHeight | WidthField | HeightField);
}

// Both lists always show the same unit. The pixel size stays as it is; only its display in the
// fields changes.
void VLImageSize::UnitChanged(int index, bool width)
{
    KTCommonComboBox* other = width ? d->m_pHeightUnits : d->m_pWidthUnits;
    {
        // Without the blocker, setting the other list would call UnitChanged again from its own
        // signal.
        const QSignalBlocker blocker(other);
        // Has to come before UpdateDimensions writes the values, which would otherwise be rounded
        // to the decimals of the former unit.
        d->SetDecimals(index);
        other->setCurrentIndex(index);
    }
    UpdateDimensions(PixelWidth | PixelHeight | WidthField | HeightField);
}

void VLImageSize::OnWidthUnitChanged(int index)
{
    UnitChanged(index, true);
}

void VLImageSize::OnHeightUnitChanged(int index)
{
    UnitChanged(index, false);
}

void VLImageSize::OnNewWidthChanged(double value)
{
    d->newWidth = d->ToPixels(value, d->m_pWidthUnits->currentIndex(), d->currentWidth);
    if (d->constrain) {
        // Computed from the starting size each time, not from the last height, so repeated edits
        // do not drift. For 800 by 600, a width of 400 gives 300.
        d->newHeight = double(d->currentHeight) * d->newWidth / d->currentWidth;
        // WidthField is left out, so the field being typed in is not rewritten under the user's
        // cursor.
        UpdateDimensions(PixelWidth | PixelHeight | HeightField);
    } else {
        UpdateDimensions(PixelWidth);
    }
}

void VLImageSize::OnNewHeightChanged(double value)
{
    d->newHeight = d->ToPixels(value, d->m_pHeightUnits->currentIndex(), d->currentHeight);
    if (d->constrain) {
        // The mirror of OnNewWidthChanged: for 800 by 600, a height of 300 gives a width of 400.
        d->newWidth = double(d->currentWidth) / d->currentHeight * d->newHeight;
        UpdateDimensions(PixelWidth | PixelHeight | WidthField);
    } else {
        UpdateDimensions(PixelHeight);
    }
}

// Restores the starting size, resolution, pixel units and constraint. The signals of these
// controls are blocked meanwhile, so no slot runs on a half-restored state; one UpdateDimensions
// at the end shows the result.
void VLImageSize::OnReset()
{
    d->m_pResampleMethod->setCurrentIndex(4);
    d->newWidth = d->currentWidth;
    d->newHeight = d->currentHeight;
    d->constrain = true;
    {
        const QSignalBlocker resolution(d->m_pResolution);
        d->m_pResolution->setValue(d->initialResolution);
    }
    {
        const QSignalBlocker widthUnits(d->m_pWidthUnits);
        const QSignalBlocker heightUnits(d->m_pHeightUnits);
        d->m_pWidthUnits->setCurrentIndex(0);
        d->m_pHeightUnits->setCurrentIndex(0);
    }
    {
        // With toggled blocked, OnContrainProportions does not run, so the flag above and the link
        // pictures below are set by hand.
        const QSignalBlocker constrain(d->m_pConstrain);
        d->m_pConstrain->setChecked(true);
    }
    d->SetDecimals(0);
    UpdateDimensions(PixelWidth | PixelHeight | WidthField | HeightField);
    d->ShowLinks(true);
}

// In physical units the number in the field stays and the pixels follow: 10 inches are 720 pixels
// at 72 per inch and 1440 at 144. Sizes in pixels or percent do not depend on the resolution.
void VLImageSize::OnResolutionChanged(double)
{
    const int widthUnit = d->m_pWidthUnits->currentIndex();
    const int heightUnit = d->m_pHeightUnits->currentIndex();
    if (widthUnit >= 2) {
        d->newWidth = d->ToPixels(d->m_pNewWidth->value(), widthUnit, d->currentWidth);
        if (d->constrain)
            d->newHeight = double(d->currentHeight) * d->newWidth / d->currentWidth;
    }
    // As the two lists share one unit, this block runs whenever the one above did. With
    // constrained proportions the height field therefore has the last word, and the width follows
    // from it.
    if (heightUnit >= 2) {
        d->newHeight = d->ToPixels(d->m_pNewHeight->value(), heightUnit, d->currentHeight);
        if (d->constrain)
            d->newWidth = double(d->currentWidth) / d->currentHeight * d->newHeight;
    }
    UpdateDocumentSize();
    UpdateDimensions(PixelWidth | PixelHeight | WidthField | HeightField);
}

// Tests the rounded size that callers will get, not the field values. If it does not fit, a
// warning names the allowed ranges and the dialog stays open.
void VLImageSize::OnAccepting()
{
    const QSize size = GetNewSize();
    const int largest = int(kLargestSide);
    if (size.width() >= 1 && size.width() <= largest && size.height() >= 1 && size.height() <= largest) {
        Accept();
        return;
    }
    const int unit = d->m_pWidthUnits->currentIndex();
    // The unit of the width list serves for both sides, because UnitChanged keeps the lists equal.
    const QRectF ranges = Ranges(d->constrain, unit, d->m_pResolution->value(), d->currentWidth, d->currentHeight);
    // QT_TR_NOOP only marks the texts for translation; tr looks up the chosen one below. They are
    // picked by unit index, starting with pixels and percent.
    const char* patterns[] = {
        QT_TR_NOOP("Cannot resize the image. Maximum dimension exceeded.\nThe width should be in the range of %1 - "
                   "%2 pixels.\nThe height should be in the range of %3 - %4 pixels."),
        QT_TR_NOOP("Cannot resize the image. Maximum dimension exceeded.\nThe width should be in the range of %1 - "
                   "%2 percents.\nThe height should be in the range of %3 - %4 percents."),
        QT_TR_NOOP("Cannot resize the image. Maximum dimension exceeded for the DPI value.\nThe width should be in "
                   "the range of %1 - %2 inches.\nThe height should be in the range of %3 - %4 inches."),
        QT_TR_NOOP("Cannot resize the image. Maximum dimension exceeded for the DPI value.\nThe width should be in "
                   "the range of %1 - %2 millimeters.\nThe height should be in the range of %3 - %4 millimeters."),
    };
    // qBound keeps the index within the four texts, also for -1.
    const QString text = tr(patterns[qBound(0, unit, 3)])
                             .arg(ranges.left())
                             .arg(ranges.right())
                             .arg(ranges.top())
                             .arg(ranges.bottom());
    KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"), text, KTMessageBox::Ok, KTMessageBox::Ok);
}

// Rewrites the displays named by the flags from newWidth and newHeight. An edit handler leaves out
// the flag of the field that was edited.
void VLImageSize::UpdateDimensions(int flags)
{
    if (flags & PixelWidth)
        d->m_pPixelWidth->setText(QString::number(int(d->newWidth + 0.5)));
    if (flags & PixelHeight)
        d->m_pPixelHeight->setText(QString::number(int(d->newHeight + 0.5)));
    if (flags & WidthField) {
        // Stops the new value from coming back through OnNewWidthChanged, which would replace the
        // exact pixels with the rounded field value.
        const QSignalBlocker blocker(d->m_pNewWidth);
        const int unit = d->m_pWidthUnits->currentIndex();
        // Under constrained proportions both sides have the same percentage, so it is copied from
        // the edited field. If the height field is to be rewritten too, it is still out of date
        // here, and the width is computed from the pixels instead.
        if (unit == 1 && d->constrain && !(flags & HeightField))
            d->m_pNewWidth->setValue(d->m_pNewHeight->value());
        else
            d->m_pNewWidth->setValue(d->FromPixels(d->newWidth, unit, d->currentWidth));
    }
    if (flags & HeightField) {
        const QSignalBlocker blocker(d->m_pNewHeight);
        const int unit = d->m_pHeightUnits->currentIndex();
        // Needs no such test: the width field is current by now, either just written above or the
        // one the user edited. The two blocks must keep this order.
        if (unit == 1 && d->constrain)
            d->m_pNewHeight->setValue(d->m_pNewWidth->value());
        else
            d->m_pNewHeight->setValue(d->FromPixels(d->newHeight, unit, d->currentHeight));
    }
    UpdateDocumentSize();
}

// Puts the memory size of the image in the group title.
void VLImageSize::UpdateDocumentSize()
{
    const int width = int(d->newWidth + 0.5);
    const int height = int(d->newHeight + 0.5);
    const QString current = GetNormilizedImageSize(VLSizeDialogs::MemorySize(d->currentWidth, d->currentHeight));
    // Compared after rounding, so a change of less than half a pixel does not bring up the "was"
    // part.
    if (width == d->currentWidth && height == d->currentHeight) {
        d->m_pDimensionGroup->setTitle(tr("Pixel dimensions: %1").arg(current));
        return;
    }
    d->m_pDimensionGroup->setTitle(tr("Pixel dimensions: %1 (was %2)")
                                       .arg(GetNormilizedImageSize(VLSizeDialogs::MemorySize(width, height)), current));
}
