/*
 * Runs a dialog for choosing a new canvas size in pixels or physical units, with an anchor and an
 * optional fixed ratio. The pixel sizes in the private object are what counts: an edit is
 * converted to whole pixels first, and the partner field, the memory text, the ranges and the
 * anchor arrows are then refreshed from them. Changing a unit only changes how those pixels are
 * shown. Fields are written with their signals blocked, so one edit doesn't set off the handler of
 * the other field. The constructor fills the controls before connecting the handlers, and
 * confirming checks the pixel sizes again.
 */
#include "VLCanvasSize.h"

#include "VLSizeDialogs_p.h"

#include "KTAnchorSelection.h"
#include "KTCommonComboBox.h"
#include "KTDocumentInterface.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLImageSize.h"
#include "VLMeasureUnit.h"
#include "VLSpecialStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const char kCanvasSizeContext[] = "CanvasSize";
// In pixels; CalcInputRanges converts it for the other units.
constexpr int kFieldLargest = 10000;

QString CanvasSizeText(const char* text)
{
    // The form's fixed texts are looked up under this context and not through tr(), so moving a
    // text from one to the other changes where its translation is searched for.
    return QCoreApplication::translate(kCanvasSizeContext, text);
}

template <class Widget>
Widget* CanvasSizeNamed(Widget* widget, const char* name)
{
    // Hands the widget back, so that creating, naming and storing it fit in one expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* CanvasSizeLabel(QWidget* parent, const char* name, const QString& text, bool right = false)
{
    auto* label = CanvasSizeNamed(new QLabel(text, parent), name);
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

// The widgets belong to their Qt parents, and this object only points to them. Deleting it frees
// none of them.
class VLCanvasSizePrivate
{
public:
    QGroupBox* m_pCurrentSizeGroup = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* m_pCurrUnitsWidth = nullptr;
    QLabel* m_pCurrUnitsHeight = nullptr;
    QLabel* m_pUnitsWidth = nullptr;
    QLabel* m_pUnitsHeight = nullptr;
    QLabel* m_pCurrPixWidth = nullptr;
    QLabel* m_pCurrPixHeight = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_10 = nullptr;
    QGroupBox* m_pNewSizeGroup = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_3 = nullptr;
    QDoubleSpinBox* m_pNewWidth = nullptr;
    QDoubleSpinBox* m_pNewHeight = nullptr;
    KTCommonComboBox* m_pWidthUnits = nullptr;
    KTCommonComboBox* m_pHeightUnits = nullptr;
    QLabel* label_5 = nullptr;
    QSpinBox* m_pDPI = nullptr;
    QCheckBox* m_pConstrainProportions = nullptr;
    QLabel* label_6 = nullptr;
    KTAnchorSelection* m_pAnchorWidget = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;

    // Lacks the pixel entry of the combo boxes, so list index 1 is units[0].
    QList<VLMeasureUnit> units;
    // The chosen size in whole pixels, which GetNewSize returns. The fields show a rounded form of
    // it and are never read back except when edited.
    int newWidth = 0;
    int newHeight = 0;
    // The size the dialog was opened with. It doesn't change afterwards and gives the ratio for
    // constrained edits.
    int currentWidth = 0;
    int currentHeight = 0;

    void Build(QWidget* content);

    // Unit index 0 is pixels, 1 and above the physical units.
    double ToPixels(double value, int unitIndex) const
    {
        // An index of -1, a list without a selection, counts as pixels too. An index past the end
        // gives a default unit, since QList::value does not fail on it.
        return unitIndex <= 0 ? value : VLSizeDialogs::ToPixels(value, units.value(unitIndex - 1), m_pDPI->value());
    }
    double FromPixels(double pixels, int unitIndex) const
    {
        return unitIndex <= 0 ? pixels
                              : VLSizeDialogs::FromPixels(pixels, units.value(unitIndex - 1), m_pDPI->value());
    }
    void SetField(QDoubleSpinBox* field, int pixels, int unitIndex)
    {
        // Without the blocker a constrained edit would bounce: setting the height would run
        // OnHeightChanged, which would work out the width again from a rounded number.
        const QSignalBlocker blocker(field);
        field->setValue(FromPixels(pixels, unitIndex));
    }
};

// Only creates and arranges the widgets. Values, ranges and list entries come from the
// constructor, which also makes the connections.
void VLCanvasSizePrivate::Build(QWidget* content)
{
    content->setObjectName(QStringLiteral("CanvasSize"));
    content->resize(378, 376);
    auto* column = new QVBoxLayout(content);

    m_pCurrentSizeGroup =
        CanvasSizeNamed(new QGroupBox(CanvasSizeText("Current size:"), content), "m_pCurrentSizeGroup");
    auto* upper = new QGridLayout(m_pCurrentSizeGroup);
    label = CanvasSizeLabel(m_pCurrentSizeGroup, "label", CanvasSizeText("Width:"), true);
    label->setMinimumWidth(60);
    label_2 = CanvasSizeLabel(m_pCurrentSizeGroup, "label_2", CanvasSizeText("Height:"), true);
    m_pCurrUnitsWidth = CanvasSizeLabel(m_pCurrentSizeGroup, "m_pCurrUnitsWidth", QString(), true);
    m_pCurrUnitsHeight = CanvasSizeLabel(m_pCurrentSizeGroup, "m_pCurrUnitsHeight", QString(), true);
    m_pUnitsWidth = CanvasSizeLabel(m_pCurrentSizeGroup, "m_pUnitsWidth", QString());
    m_pUnitsHeight = CanvasSizeLabel(m_pCurrentSizeGroup, "m_pUnitsHeight", QString());
    m_pCurrPixWidth = CanvasSizeLabel(m_pCurrentSizeGroup, "m_pCurrPixWidth", QString(), true);
    m_pCurrPixHeight = CanvasSizeLabel(m_pCurrentSizeGroup, "m_pCurrPixHeight", QString(), true);
    label_9 = CanvasSizeLabel(m_pCurrentSizeGroup, "label_9", CanvasSizeText("px"));
    label_10 = CanvasSizeLabel(m_pCurrentSizeGroup, "label_10", CanvasSizeText("px"));
    upper->addWidget(label, 0, 0);
    upper->addWidget(m_pCurrUnitsWidth, 0, 1);
    upper->addWidget(m_pUnitsWidth, 0, 2);
    upper->addWidget(m_pCurrPixWidth, 0, 3);
    upper->addWidget(label_9, 0, 4);
    upper->addWidget(label_2, 1, 0);
    upper->addWidget(m_pCurrUnitsHeight, 1, 1);
    upper->addWidget(m_pUnitsHeight, 1, 2);
    upper->addWidget(m_pCurrPixHeight, 1, 3);
    upper->addWidget(label_10, 1, 4);
    column->addWidget(m_pCurrentSizeGroup);

    m_pNewSizeGroup = CanvasSizeNamed(new QGroupBox(CanvasSizeText("New size:"), content), "m_pNewSizeGroup");
    auto* lower = new QGridLayout(m_pNewSizeGroup);
    label_4 = CanvasSizeLabel(m_pNewSizeGroup, "label_4", CanvasSizeText("Width:"), true);
    label_4->setFixedWidth(60);
    label_3 = CanvasSizeLabel(m_pNewSizeGroup, "label_3", CanvasSizeText("Height:"), true);
    m_pNewWidth = CanvasSizeNamed(new QDoubleSpinBox(m_pNewSizeGroup), "m_pNewWidth");
    m_pNewWidth->setMinimumWidth(100);
    m_pNewHeight = CanvasSizeNamed(new QDoubleSpinBox(m_pNewSizeGroup), "m_pNewHeight");
    // The two decimals serve the physical units. In pixels a fraction can be typed as well, but it
    // is cut off on conversion: 100.75 counts as 100.
    for (QDoubleSpinBox* field : {m_pNewWidth, m_pNewHeight})
        field->setDecimals(2);
    m_pWidthUnits = CanvasSizeNamed(new KTCommonComboBox(m_pNewSizeGroup), "m_pWidthUnits");
    m_pWidthUnits->setMinimumWidth(100);
    m_pHeightUnits = CanvasSizeNamed(new KTCommonComboBox(m_pNewSizeGroup), "m_pHeightUnits");
    label_5 = CanvasSizeLabel(m_pNewSizeGroup, "label_5", CanvasSizeText("DPI:"), true);
    m_pDPI = CanvasSizeNamed(new QSpinBox(m_pNewSizeGroup), "m_pDPI");
    // The resolution is only shown here; it is set by the constructor and used for conversions.
    m_pDPI->setReadOnly(true);
    // The minimum of 1 also matters for the arithmetic, because CalcInputRanges divides by this
    // value. A resolution of 0 passed to the dialog is raised to 1.
    m_pDPI->setRange(1, 9999);
    m_pConstrainProportions = CanvasSizeNamed(new QCheckBox(CanvasSizeText("Constrain proportions"), m_pNewSizeGroup),
                                              "m_pConstrainProportions");
    // Set before the constructor connects the handler, so the initial check mark doesn't trigger a
    // reset.
    m_pConstrainProportions->setChecked(true);
    label_6 = CanvasSizeLabel(m_pNewSizeGroup, "label_6", CanvasSizeText("Anchor:"), true);
    label_6->setMinimumWidth(60);
    m_pAnchorWidget = CanvasSizeNamed(new KTAnchorSelection(m_pNewSizeGroup), "m_pAnchorWidget");
    m_pAnchorWidget->setFixedSize(100, 100);
    m_pAnchorWidget->setToolTip(CanvasSizeText("Click to change the anchor settings"));
    lower->addWidget(label_4, 0, 0);
    lower->addWidget(m_pNewWidth, 0, 1);
    lower->addWidget(m_pWidthUnits, 0, 2);
    lower->addWidget(label_3, 1, 0);
    lower->addWidget(m_pNewHeight, 1, 1);
    lower->addWidget(m_pHeightUnits, 1, 2);
    lower->addWidget(label_5, 2, 0);
    lower->addWidget(m_pDPI, 2, 1);
    lower->addWidget(m_pConstrainProportions, 3, 1, 1, 2);
    lower->addWidget(label_6, 4, 0, Qt::AlignTop);
    lower->addWidget(m_pAnchorWidget, 4, 1, 1, 2);
    column->addWidget(m_pNewSizeGroup);

    m_pButtonBox = CanvasSizeNamed(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, content),
                                   "m_pButtonBox");
    column->addWidget(m_pButtonBox);

    // The tab key visits the two numbers first and the unit lists last, which differs from the
    // order on screen.
    QWidget* order[] = {m_pNewWidth, m_pNewHeight, m_pDPI, m_pConstrainProportions, m_pWidthUnits, m_pHeightUnits};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

VLCanvasSize::VLCanvasSize(int dpi, const QSize& size, QWidget* parent)
    : KTDialog(parent)
    , d(new VLCanvasSizePrivate)
{
    // Has to come first, as everything below uses the widgets it creates.
    d->Build(Content());
    setWindowTitle(CanvasSizeText("Canvas Size"));
    connect(d->m_pButtonBox, &QDialogButtonBox::accepted, this, &VLCanvasSize::OnAccepting);
    connect(d->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    // Connected before the lists are filled on purpose: the first entry added to an empty list
    // becomes current and signals it, which puts "px" into the labels beside the current size.
    for (const auto& row : {qMakePair(d->m_pWidthUnits, d->m_pUnitsWidth), qMakePair(d->m_pHeightUnits, d->m_pUnitsHeight)}) {
        KTCommonComboBox* list = row.first;
        QLabel* text = row.second;
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), text,
                [list, text](int index) { text->setText(list->itemText(index)); });
    }
    // The pixel sizes are set directly, because the field handlers that normally do it aren't
    // connected yet.
    d->currentWidth = d->newWidth = size.width();
    d->currentHeight = d->newHeight = size.height();
    d->m_pCurrPixHeight->setText(QString::number(size.height()));
    d->m_pCurrPixWidth->setText(QString::number(size.width()));
    d->m_pCurrUnitsHeight->setText(d->m_pCurrPixHeight->text());
    d->m_pCurrUnitsWidth->setText(d->m_pCurrPixWidth->text());
    d->m_pDPI->setValue(dpi);
    // The range has to precede the value. A new double spin box ends at 99.99 and would hold a
    // width of 1920 to that.
    d->m_pNewWidth->setRange(1, kFieldLargest);
    d->m_pNewWidth->setValue(size.width());
    d->m_pNewHeight->setRange(1, kFieldLargest);
    d->m_pNewHeight->setValue(size.height());
    // Both titles start with the same amount, since the new size equals the current one until
    // something is edited.
    const QString memory = GetNormilizedImageSize(VLSizeDialogs::MemorySize(size.width(), size.height()));
    d->m_pCurrentSizeGroup->setTitle(tr("Current size: %1").arg(memory));
    d->m_pNewSizeGroup->setTitle(tr("New size: %1").arg(memory));
    // Needed before the lists are filled, and in the same order, as a list index is later turned
    // back into a position here.
    d->units = VLMeasureUnit::StandardUnits();
    for (KTCommonComboBox* list : {d->m_pWidthUnits, d->m_pHeightUnits}) {
        list->addItem(tr("px"));
        for (const VLMeasureUnit& unit : d->units)
            list->addItem(unit.GetAbbreviation());
    }
    // These handlers are connected only now, so that filling the lists and setting the values
    // above doesn't run them.
    connect(d->m_pWidthUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLCanvasSize::OnWidthUnitsChanged);
    connect(d->m_pHeightUnits, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &VLCanvasSize::OnHeightUnitsChanged);
    connect(d->m_pNewHeight, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &VLCanvasSize::OnHeightChanged);
    connect(d->m_pNewWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &VLCanvasSize::OnWidthChanged);
    connect(d->m_pConstrainProportions, &QCheckBox::toggled, this, &VLCanvasSize::OnConstrainProportions);
    // The lists already stand at 0 after filling, so this sends no signal, and the ranges have to
    // be worked out by the call below.
    d->m_pWidthUnits->setCurrentIndex(0);
    CalcInputRanges();
    // Holds the content at the size its layout asks for, so it can't be stretched by hand.
    Content()->layout()->setSizeConstraint(QLayout::SetFixedSize);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("VLCanvasSize"), QStringLiteral("CANVASSIZESTYLE"),
                                     VLApplication::GetTheme());
}

VLCanvasSize::~VLCanvasSize()
{
    delete d;
}

QSize VLCanvasSize::GetNewSize() const
{
    // In pixels, whichever units the fields show.
    return QSize(d->newWidth, d->newHeight);
}

int VLCanvasSize::GetAnchor() const
{
    return d->m_pAnchorWidget->GetState();
}

QString VLCanvasSize::GetNormilizedImageSize(qint64 bytes)
{
    return VLSizeDialogs::MemoryText(bytes, 2, "VLCanvasSize");
}

void VLCanvasSize::CalcInputRanges()
{
    // Both fields accept the same span, 1 to kFieldLargest pixels, expressed in the unit of their
    // row. A unit with factor 2.54 at 254 DPI gives 2.54 / 254 = 0.01 up to 10000 * 2.54 / 254 =
    // 100.
    const double dpi = d->m_pDPI->value();
    const struct
    {
        QDoubleSpinBox* field;
        KTCommonComboBox* units;
    } rows[] = {{d->m_pNewWidth, d->m_pWidthUnits}, {d->m_pNewHeight, d->m_pHeightUnits}};
    for (const auto& row : rows) {
        // A narrower range can move the value and emit valueChanged. That would run the size
        // handlers, which call this method again.
        const QSignalBlocker blocker(row.field);
        const int index = row.units->currentIndex();
        if (index <= 0) {
            row.field->setRange(1, kFieldLargest);
            continue;
        }
        const double factor = d->units.value(index - 1).GetFactor();
        const double lowest = factor / dpi;
        // The test also turns a lower limit that isn't a number into 0.
        row.field->setRange(lowest > 0 ? lowest : 0, kFieldLargest * factor / dpi);
    }
}

void VLCanvasSize::UpdateNewSize()
{
    // Reads newWidth and newHeight, so it has to be called after they are updated.
    d->m_pNewSizeGroup->setTitle(
        tr("New size: %1").arg(GetNormilizedImageSize(VLSizeDialogs::MemorySize(d->newWidth, d->newHeight))));
}

// Shared by both unit lists, with width telling which row changed. The chosen pixel size stays as
// it is; only its display is converted.
void VLCanvasSize::UnitsChanged(int index, bool width)
{
    QLabel* current = width ? d->m_pCurrUnitsWidth : d->m_pCurrUnitsHeight;
    QLabel* pixels = width ? d->m_pCurrPixWidth : d->m_pCurrPixHeight;
    QDoubleSpinBox* field = width ? d->m_pNewWidth : d->m_pNewHeight;
    KTCommonComboBox* other = width ? d->m_pHeightUnits : d->m_pWidthUnits;
    // The current size is taken from the pixel label, which stays in pixels whatever unit is
    // selected.
    const double inUnit = d->FromPixels(pixels->text().toDouble(), index);
    // Pixels are shown as a whole number, physical units with two decimals.
    current->setText(index <= 0 ? QString::number(qint64(inUnit)) : QString::number(inUnit, 'f', 2));
    d->SetField(field, width ? d->newWidth : d->newHeight, index);
    CalcInputRanges();
    // The other row follows to the same unit unless Shift alone is held, which allows different
    // units for width and height. The other list's handler then sets this list to the index it
    // already has, which sends no signal, so the exchange ends.
    if (QApplication::keyboardModifiers() != Qt::ShiftModifier)
        other->setCurrentIndex(index);
}

void VLCanvasSize::OnWidthUnitsChanged(int index)
{
    UnitsChanged(index, true);
}

void VLCanvasSize::OnHeightUnitsChanged(int index)
{
    UnitsChanged(index, false);
}

void VLCanvasSize::OnWidthChanged(double value)
{
    // Fractions of a pixel are dropped, not rounded.
    d->newWidth = int(d->ToPixels(value, d->m_pWidthUnits->currentIndex()));
    if (d->m_pConstrainProportions->isChecked()) {
        // Scaled from the size at opening and not from the last result, so truncation doesn't add
        // up over several edits. For 800 x 600, a width of 400 gives 600 * 400 / 800 = 300, and
        // 333 gives 249.75, stored as 249.
        d->newHeight = int(double(d->currentHeight) * d->newWidth / d->currentWidth);
        d->SetField(d->m_pNewHeight, d->newHeight, d->m_pHeightUnits->currentIndex());
        // Setting the height field was silent, so its anchor direction has to be updated here.
        // Without the constraint the height hasn't changed and this isn't needed.
        d->m_pAnchorWidget->ShrinkVertical(d->newHeight < d->currentHeight);
    }
    UpdateNewSize();
    CalcInputRanges();
    // Compared in pixels, so the unit has no influence. An equal width does not count as
    // shrinking.
    d->m_pAnchorWidget->ShrinkHorizontal(d->newWidth < d->currentWidth);
}

void VLCanvasSize::OnHeightChanged(double value)
{
    // Mirrors OnWidthChanged, with the height leading.
    d->newHeight = int(d->ToPixels(value, d->m_pHeightUnits->currentIndex()));
    if (d->m_pConstrainProportions->isChecked()) {
        // For 1000 x 500, a height of 200 gives 200 * (1000 / 500) = 400.
        d->newWidth = int(d->newHeight * (double(d->currentWidth) / d->currentHeight));
        d->SetField(d->m_pNewWidth, d->newWidth, d->m_pWidthUnits->currentIndex());
        d->m_pAnchorWidget->ShrinkHorizontal(d->newWidth < d->currentWidth);
    }
    UpdateNewSize();
    CalcInputRanges();
    d->m_pAnchorWidget->ShrinkVertical(d->newHeight < d->currentHeight);
}

void VLCanvasSize::OnConstrainProportions(bool on)
{
    // Releasing the constraint keeps the sizes as entered.
    if (!on)
        return;
    // Sizes entered freely may have any ratio, so switching the constraint on starts again from
    // the current size and discards them.
    d->newWidth = d->currentWidth;
    d->newHeight = d->currentHeight;
    d->SetField(d->m_pNewWidth, d->newWidth, d->m_pWidthUnits->currentIndex());
    d->SetField(d->m_pNewHeight, d->newHeight, d->m_pHeightUnits->currentIndex());
    // Back at the current size neither direction shrinks. The fields were set silently, so the
    // anchor and the title are refreshed by hand.
    d->m_pAnchorWidget->ShrinkHorizontal(false);
    d->m_pAnchorWidget->ShrinkVertical(false);
    UpdateNewSize();
}

void VLCanvasSize::OnAccepting()
{
    // Tests the pixel sizes and not the fields, since a size derived from the ratio isn't held to
    // a field's range. For 1000 x 10, a width of 50 gives a height of 10 * 50 / 1000 = 0.5, stored
    // as 0, which is refused here.
    const int largest = int(KTDocumentInterface::MAX_DOC_DIMENSION);
    if (d->newWidth >= 1 && d->newWidth <= largest && d->newHeight >= 1 && d->newHeight <= largest) {
        Accept();
        return;
    }
    // The ranges of the image size dialog's message, in pixels.
    const QRectF ranges = VLImageSize::Ranges(d->m_pConstrainProportions->isChecked(), 0, d->m_pDPI->value(),
                                              d->currentWidth, d->currentHeight);
    // The dialog stays open after the message, as Accept isn't called, so the size can be
    // corrected. The rectangle is used as two ranges: left to right for the width and top to
    // bottom for the height.
    KTMessageBox::Warning(KTMdiArea::MainWindow(), tr("Operation error"),
                          tr("Cannot resize the canvas. Maximum dimension exceeded.\nThe width should be in the "
                             "range of %1 - %2 pixels.\nThe height should be in the range of %3 - %4 pixels.")
                              .arg(ranges.left())
                              .arg(ranges.right())
                              .arg(ranges.top())
                              .arg(ranges.bottom()),
                          KTMessageBox::Ok, KTMessageBox::Ok);
}
