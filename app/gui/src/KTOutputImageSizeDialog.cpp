/*
 * Edits the size limit for output images: kind of restriction, number, unit, side and resolution.
 * The combo boxes hold the values, while currentUnit remembers which unit the number in the size
 * field is written in. A unit change converts that number, refills the presets and only then
 * updates currentUnit, so the order of these steps matters. OK leads to OnAccepted, which closes
 * the dialog only if the size lies between 1 and 10000 pixels or the equivalent in the chosen
 * unit.
 */
#include "KTOutputImageSizeDialog.h"

#include "KTCommonComboBox.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLSpecialStyle.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <cmath>

namespace {

// Texts are looked up under two translation contexts, one for the form and one for the dialog. A
// text requested under the wrong one stays untranslated.
const char kSizeFormContext[] = "OutputImageSize";
const char kSizeDialogContext[] = "KTOutputImageSizeDialog";

QString SizeFormTr(const char* text)
{
    return QCoreApplication::translate(kSizeFormContext, text);
}

QString SizeDialogTr(const char* text)
{
    return QCoreApplication::translate(kSizeDialogContext, text);
}

// R(x): the whole part of x + 0.5, on 64-bit integers.
double SizeRound(double x)
{
    // Halves go up: 2.4 gives 2 and 2.5 gives 3. Truncation works toward zero, so -2.7 gives -2.
    const double r = std::trunc(x + 0.5);
    // The bound lies just below the largest 64-bit integer, about 9.22e18, because converting a
    // larger double is undefined. Infinite, NaN and oversized values become 0.
    return std::isfinite(r) && std::fabs(r) < 9.2e18 ? double(qint64(r)) : 0.0;
}

// One row per unit, indexed by the position in the unit list. The last three rows give the same
// lengths in different units, such as 29.70 cm, 297.0 mm and 11.69 in. The pixel row has only five
// entries and is padded with null, which readers must skip.
const char* const kSizePresets[4][8] = {
    { "320", "600", "800", "1024", "1600", nullptr, nullptr, nullptr },
    { "10.48", "14.82", "20.99", "29.70", "42.02", "59.41", "84.10", "118.89" },
    { "104.8", "148.2", "209.9", "297.0", "420.2", "594.1", "841.0", "1188.9" },
    { "4.13", "5.83", "8.26", "11.69", "16.54", "23.39", "33.11", "46.81" },
};

// Input patterns in the same row order as the presets. Pixels allow whole numbers only, without a
// leading zero.
const char* const kSizeValidators[4] = { "^[1-9][0-9]*$", "\\d+.[0-9]{0,3}$", "\\d+.[0-9]{0,2}$", "\\d+.[0-9]{0,3}" };

KTCommonComboBox* SizeCombo(const char* name, int minimumWidth, QWidget* parent)
{
    auto* combo = new KTCommonComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setMinimumWidth(minimumWidth);
    return combo;
}

} // namespace

class KTOutputImageSizeDialogPrivate
{
public:
    KTCommonComboBox* m_pResizeType = nullptr;
    KTCommonComboBox* m_pSize = nullptr;
    KTCommonComboBox* m_pUnit = nullptr;
    KTCommonComboBox* m_pSide = nullptr;
    KTCommonComboBox* m_pResolution = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    // The unit of the number now in the size field. While OnUnitsChanged runs, m_pUnit already
    // shows the new unit and this still has the old one, which serves as the source of the
    // conversion and as the value to go back to.
    int currentUnit = 0;
};

KTOutputImageSizeDialog::KTOutputImageSizeDialog(QWidget* parent, Qt::WindowFlags flags)
    : KTDialog(parent, flags)
    , d(new KTOutputImageSizeDialogPrivate)
{
    QWidget* form = Content();
    form->setObjectName(QLatin1String(kSizeFormContext));
    form->setWindowTitle(SizeFormTr("Image size"));
    setWindowTitle(SizeFormTr("Image size"));
    auto* grid = new QGridLayout(form);
    grid->setVerticalSpacing(9);
    auto* heading = new QLabel(SizeFormTr("Image dimensions:"), form);
    heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(heading, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1, 1, 4);

    d->m_pResizeType = SizeCombo("m_pResizeType", 100, form);
    // The getters cast the list index straight to the enumeration, so the entries must be added in
    // the order of its values. The same holds for units and sides below.
    for (int i = 0; i < 4; ++i)
        d->m_pResizeType->addItem(GetString(Restriction(i)));
    d->m_pSize = SizeCombo("m_pSize", 60, form);
    d->m_pSize->setEditable(true);
    for (const char* preset : { "320", "600", "800", "1024", "1600" })
        d->m_pSize->addItem(QLatin1String(preset));
    d->m_pUnit = SizeCombo("m_pUnit", 60, form);
    for (int i = 0; i < 4; ++i)
        d->m_pUnit->addItem(GetString(Unit(i)));
    d->m_pSide = SizeCombo("m_pSide", 140, form);
    for (int i = 0; i < 5; ++i)
        d->m_pSide->addItem(GetString(Side(i)));
    grid->addWidget(d->m_pResizeType, 1, 0);
    grid->addWidget(d->m_pSize, 1, 1);
    grid->addWidget(d->m_pUnit, 1, 2);
    grid->addWidget(new QLabel(SizeFormTr("on"), form), 1, 3);
    grid->addWidget(d->m_pSide, 1, 4);
    d->m_pSize->setCurrentIndex(2);
    d->m_pSide->setCurrentIndex(2);
    // The narrow combo boxes are at least as wide as their longest text
    // and the arrow of the theme.
    const QFontMetrics metrics(d->m_pSize->font());
    // The sample text has nine characters, the most that the size field accepts.
    d->m_pSize->setMinimumWidth(std::max(60, metrics.horizontalAdvance(QStringLiteral("00000.000")) + 32));
    d->m_pUnit->setMinimumWidth(std::max(60, metrics.horizontalAdvance(QStringLiteral("mm")) + 40));

    auto* resolutionLabel = new QLabel(SizeFormTr("Resolution:"), form);
    resolutionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(resolutionLabel, 2, 0);
    d->m_pResolution = SizeCombo("m_pResolution", 60, form);
    d->m_pResolution->setEditable(true);
    for (const char* preset : { "72", "96", "150", "300", "600" })
        d->m_pResolution->addItem(QLatin1String(preset));
    d->m_pResolution->setMinimumWidth(std::max(60, metrics.horizontalAdvance(QStringLiteral("000")) + 40));
    grid->addWidget(d->m_pResolution, 2, 1);
    grid->addWidget(new QLabel(SizeFormTr("DPI"), form), 2, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    d->m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, form);
    d->m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    buttons->addWidget(d->m_pButtonBox);
    grid->addLayout(buttons, 3, 0, 1, 5);
    // 400 wide, or as wide as the themed combo boxes need to show their text.
    resize(std::max(400, sizeHint().width()), sizeHint().height());

    connect(d->m_pButtonBox, &QDialogButtonBox::accepted, this, &KTOutputImageSizeDialog::OnAccepted);
    connect(d->m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    d->m_pSize->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kSizeValidators[0])), d->m_pSize));
    d->m_pSize->lineEdit()->setMaxLength(9);
    d->m_pResolution->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")), d->m_pResolution));
    // Three digits without a leading zero limit the typed resolution to 1 through 999.
    d->m_pResolution->lineEdit()->setMaxLength(3);
    connect(d->m_pResizeType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTOutputImageSizeDialog::OnRestrictionIndexChanged);
    // The restriction list was filled before its signal was connected, so the state for its first
    // entry, the original size, is set by hand here.
    d->m_pSize->setEnabled(false);
    d->m_pSide->setEnabled(false);
    d->m_pUnit->setEnabled(false);
    d->currentUnit = 0;
    // Converts from pixels to pixels, so it merely installs the pixel presets and their validator.
    UpdateSizePresets(0);
    // Refilling the list dropped the earlier selection; index 2 of the pixel row is 800.
    d->m_pSize->setCurrentIndex(2);
    // Connected after the unit list is filled, so its initial selection does not set off a
    // conversion.
    connect(d->m_pUnit, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KTOutputImageSizeDialog::OnUnitsChanged);
    VLSpecialStyle::SetTitleBarStyle(this, QStringLiteral("KTOutputImageSizeDialog"),
                                     QStringLiteral("IMAGESIZEDIALOGSTYLE"), VLApplication::GetTheme());
}

KTOutputImageSizeDialog::~KTOutputImageSizeDialog()
{
    delete d;
}

KTBatchOutputSettings::ImageSize KTOutputImageSizeDialog::GetImageSize() const
{
    // The fields are read as they stand, without a range check; OnAccepted does the checking, so
    // read the result after the dialog was accepted.
    KTBatchOutputSettings::ImageSize size;
    size.restriction = GetRestriction();
    size.unit = GetUnit();
    size.side = GetSide();
    size.size = GetSize();
    size.resolution = GetResolution();
    return size;
}

void KTOutputImageSizeDialog::SetImageSize(const KTBatchOutputSettings::ImageSize& size)
{
    SetRestriction(size.restriction);
    // The unit has to precede the size. SetSize rounds according to currentUnit, and a unit change
    // after it would convert the number just set.
    SetUnit(size.unit);
    SetSide(size.side);
    SetSize(size.size);
    SetResolution(size.resolution);
}

KTOutputImageSizeDialog::Restriction KTOutputImageSizeDialog::GetRestriction() const
{
    return Restriction(d->m_pResizeType->currentIndex());
}

KTOutputImageSizeDialog::Side KTOutputImageSizeDialog::GetSide() const
{
    return Side(d->m_pSide->currentIndex());
}

KTOutputImageSizeDialog::Unit KTOutputImageSizeDialog::GetUnit() const
{
    return Unit(d->m_pUnit->currentIndex());
}

double KTOutputImageSizeDialog::GetSize() const
{
    // Empty or unreadable text gives 0. The conversion expects a decimal point, so "12,5" gives 0
    // as well.
    return d->m_pSize->currentText().toDouble();
}

int KTOutputImageSizeDialog::GetResolution() const
{
    return d->m_pResolution->currentText().toInt();
}

void KTOutputImageSizeDialog::SetRestriction(Restriction restriction)
{
    // A changed index runs OnRestrictionIndexChanged, which enables or disables the other fields
    // to match.
    d->m_pResizeType->setCurrentIndex(int(restriction));
}

void KTOutputImageSizeDialog::SetSide(Side side)
{
    d->m_pSide->setCurrentIndex(int(side));
}

void KTOutputImageSizeDialog::SetUnit(Unit unit)
{
    // A changed index runs OnUnitsChanged, so the number in the size field is converted too, and
    // the change is undone if the resolution field has no positive value.
    d->m_pUnit->setCurrentIndex(int(unit));
}

void KTOutputImageSizeDialog::SetSize(double size)
{
    double value = size;
    QString looked;
    // Centimeters and inches keep three decimals, millimeters two and pixels none. For 12.3456 cm,
    // the product 12345.6 rounds to 12346 and gives 12.346; for 800.4 pixels the text searched for
    // is "800", which is a preset.
    switch (d->currentUnit) {
    case KTBatchOutputSettings::Centimeters:
    case KTBatchOutputSettings::Inches:
        value = SizeRound(size * 1000) * 0.001;
        looked = QString::number(value, 'f', 3);
        break;
    case KTBatchOutputSettings::Millimeters:
        value = SizeRound(size * 100) * 0.01;
        looked = QString::number(value, 'f', 2);
        break;
    default: looked = QString::number(qint64(SizeRound(size))); break;
    }
    int index = d->m_pSize->findText(looked, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        // The short format drops trailing zeros, so 12.5 is added as "12.5" although "12.500" was
        // searched for.
        d->m_pSize->addItem(QString::number(value, 'g', 6));
        index = d->m_pSize->count() - 1;
    }
    d->m_pSize->setCurrentIndex(index);
}

void KTOutputImageSizeDialog::SetResolution(int resolution) const
{
    const QString text = QString::number(resolution);
    int index = d->m_pResolution->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A resolution that is not listed is appended: 300 is found among the presets, while 240
    // becomes a new last entry that later calls find again.
    if (index < 0) {
        d->m_pResolution->addItem(text);
        index = d->m_pResolution->count() - 1;
    }
    d->m_pResolution->setCurrentIndex(index);
}

QString KTOutputImageSizeDialog::GetString(Restriction restriction)
{
    switch (restriction) {
    case KTBatchOutputSettings::OriginalSize: return SizeDialogTr("Original");
    case KTBatchOutputSettings::Maximum: return SizeDialogTr("Maximum");
    case KTBatchOutputSettings::Minimum: return SizeDialogTr("Minimum");
    case KTBatchOutputSettings::Exactly: return SizeDialogTr("Exactly");
    }
    // A value outside the enumeration ends here with an empty string; the two overloads below
    // behave alike.
    return QString();
}

QString KTOutputImageSizeDialog::GetString(Side side)
{
    switch (side) {
    case KTBatchOutputSettings::Horizontal: return SizeDialogTr("horizontal");
    case KTBatchOutputSettings::Vertical: return SizeDialogTr("vertical");
    case KTBatchOutputSettings::LongerSide: return SizeDialogTr("longer side");
    case KTBatchOutputSettings::ShorterSide: return SizeDialogTr("shorter side");
    case KTBatchOutputSettings::AnySide: return SizeDialogTr("any side");
    }
    return QString();
}

QString KTOutputImageSizeDialog::GetString(Unit unit)
{
    switch (unit) {
    case KTBatchOutputSettings::Pixels: return SizeDialogTr("px");
    case KTBatchOutputSettings::Centimeters: return SizeDialogTr("cm");
    case KTBatchOutputSettings::Millimeters: return SizeDialogTr("mm");
    case KTBatchOutputSettings::Inches: return SizeDialogTr("in");
    }
    return QString();
}

// Takes plain integers so that callers can pass list indexes directly as units.
QString KTOutputImageSizeDialog::ConvertSize(const QString& size, double resolution, int from, int to) const
{
    return KTBatchOutputSettings::ConvertSize(size, resolution, Unit(from), Unit(to));
}

void KTOutputImageSizeDialog::UpdateSizePresets(int unit)
{
    // The text must be read and converted before clear(), which also empties the edit field.
    // currentUnit must still hold the old unit at this point.
    const QString text = d->m_pSize->currentText();
    const double resolution = d->m_pResolution->currentText().toDouble();
    const QString converted = ConvertSize(text, resolution, d->currentUnit, unit);
    d->m_pSize->clear();
    // An index outside the table leaves the list empty and the validator unchanged; the converted
    // text is still set.
    if (unit >= 0 && unit < 4) {
        for (const char* preset : kSizePresets[unit])
            if (preset)
                d->m_pSize->addItem(SizeFormTr(preset));
        // The pattern has to change with the unit, as the one for pixels would refuse a decimal
        // point.
        d->m_pSize->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QLatin1String(kSizeValidators[unit])), d->m_pSize));
    }
    d->m_pSize->lineEdit()->setMaxLength(9);
    // Comes last because the first preset added to an empty list becomes current and overwrites
    // the edit field.
    d->m_pSize->setEditText(converted);
}

void KTOutputImageSizeDialog::OnUnitsChanged(int unit)
{
    if (d->m_pResolution->currentText().toInt() <= 0) {
        // No size can change unit without a resolution: the unit stays.
        const QSignalBlocker blocker(d->m_pUnit);
        // The list already shows the new unit when this slot runs, so it is set back to the old
        // one. Without the blocker that change would call this slot again and show the message
        // twice.
        d->m_pUnit->setCurrentIndex(d->currentUnit);
        RefuseWithoutResolution();
        return;
    }
    UpdateSizePresets(unit);
    // Updated only after the conversion, which reads the old unit from here.
    d->currentUnit = unit;
}

void KTOutputImageSizeDialog::OnRestrictionIndexChanged(int index)
{
    // Index 0 keeps the original size and needs no number, unit or side. The resolution stays
    // editable in either case.
    const bool enabled = index > 0;
    d->m_pSize->setEnabled(enabled);
    d->m_pUnit->setEnabled(enabled);
    d->m_pSide->setEnabled(enabled);
}

void KTOutputImageSizeDialog::RefuseWithoutResolution()
{
    KTMessageBox::Information(this, SizeDialogTr("Velmora"), SizeDialogTr("A resolution of at least 1 DPI is required."),
                              KTMessageBox::Close, KTMessageBox::Close);
}

void KTOutputImageSizeDialog::OnAccepted()
{
    const int unit = d->m_pUnit->currentIndex();
    const QString text = d->m_pSize->currentText();
    // Pixel sizes need no resolution, so they are checked first and on their own.
    if (unit <= KTBatchOutputSettings::Pixels) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        const double n = ok ? SizeRound(value) : 0.0;
        // The rounded value is checked: 0.5 becomes 1 and passes, 10000.4 passes as 10000, and
        // 10000.5 becomes 10001 and is refused. Unreadable text counts as 0 and is refused too.
        if (n < 1 || n > 10000) {
            KTMessageBox::Information(this, SizeDialogTr("Velmora"),
                                      SizeDialogTr("A number between 1px and 10000px is required for the size field."),
                                      KTMessageBox::Close, KTMessageBox::Close);
            return;
        }
        Accept();
        return;
    }
    const int resolution = d->m_pResolution->currentText().toInt();
    if (resolution <= 0) {
        RefuseWithoutResolution();
        return;
    }
    // The pixel limits 1 and 10000 are converted into the chosen unit, so they depend on the
    // resolution. At 72 DPI, 10000 pixels are about 138.9 inches or 352.8 cm.
    const double lower = ConvertSize(QStringLiteral("1"), resolution, 0, unit).toDouble();
    const double upper = ConvertSize(QStringLiteral("10000"), resolution, 0, unit).toDouble();
    bool ok = false;
    const double size = text.toDouble(&ok);
    // Both limits are themselves allowed. Each refusal returns with the dialog open and the input
    // kept.
    if (!ok || size < lower || size > upper) {
        // Each unit has its own complete sentence, so translators can place the unit and both
        // limits freely.
        const char* message = unit == KTBatchOutputSettings::Centimeters
            ? "A number between %1cm and %2cm is required for the size field."
            : unit == KTBatchOutputSettings::Millimeters
            ? "A number between %1mm and %2mm is required for the size field."
            : "A number between %1inches and %2inches is required for the size field.";
        KTMessageBox::Information(this, SizeDialogTr("Velmora"),
                                  SizeDialogTr(message).arg(lower, 0, 'g', 6).arg(upper, 0, 'g', 6),
                                  KTMessageBox::Close, KTMessageBox::Close);
        return;
    }
    Accept();
}
