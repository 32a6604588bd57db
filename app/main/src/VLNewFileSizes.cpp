// The size side of the New File dialog: units and their conversions, the
// validators, the bounds of a document and the deferred range correction.
#include "VLNewFileDialog.h"

#include "KTCommonComboBox.h"
#include "KTMessageBox.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimerEvent>
#include <QWheelEvent>

#include <cmath>

using namespace TemplateEnums;

namespace {

// Reciprocal of 2.54. Multiplying pixels per inch by it gives pixels per centimetre, so 72 becomes
// 28.35 after rounding to two decimals.
constexpr double kInchPerCm = 0.39370078740157477;
// Limit in pixels for either side. The px pattern in GetSizePattern spells out the same 30000, so
// the two must change together.
constexpr int kLargestSide = 30000;

// Half up for the positive values the dialog works with.
double HalfUp(double x)
{
    return std::trunc(x + 0.5);
}

QString Whole(double x)
{
    // Going through an integer keeps all digits: QString::number on a double defaults to six
    // significant digits and would turn 1234567 into 1.23457e+06.
    return QString::number(qint64(x));
}

// The length of an inch in a size unit.
double InchIn(int unit)
{
    // Pixels and inches both give 1; the resolution bounds return before calling this for pixels.
    switch (unit) {
    case cm:
        return 2.54;
    case mm:
        return 25.4;
    default:
        return 1;
    }
}

// Matches the decimals that ConvertSizeText writes and GetSizePattern accepts for each unit.
int DecimalsOf(int unit)
{
    return unit == mm ? 2 : 3;
}

} // namespace

// Converts by scaling to whole steps of the target's last decimal, rounding, then scaling back.
// For 100 px at 72 ppi to cm, 2540 / 72 * 100 = 3527.78 rounds to 3528 and gives "3.528". Text
// that is not a number counts as 0.
QString VLNewFileDialog::ConvertSizeText(const QString& text, double resolution, int from, int to)
{
    // The range test relies on px being the lowest and in the highest unit value. An unchanged
    // unit returns the text as typed, with no rounding or reformatting.
    if (from < px || from > in || to < px || to > in || from == to)
        return text;
    const double v = text.toDouble();
    // Keeps a zero resolution out of the divisions below.
    const double r = qMax(resolution, 1.0);
    switch (from) {
    case px:
        if (to == cm)
            return QString::number(HalfUp((2540 / r) * v) * 0.001, 'f', 3);
        if (to == mm)
            return QString::number(HalfUp((2540 / r) * v) * 0.01, 'f', 2);
        return QString::number(HalfUp((1000 / r) * v) * 0.001, 'f', 3);
    case cm:
        if (to == px)
            return Whole(HalfUp(r * v * kInchPerCm));
        if (to == mm)
            return QString::number(HalfUp(v * 1000) * 0.01, 'f', 2);
        return QString::number(HalfUp(v * 393.70078740157476) * 0.001, 'f', 3);
    case mm:
        if (to == px)
            return Whole(HalfUp(r * v * 0.03937007874015748));
        if (to == cm)
            return QString::number(HalfUp(v * 100) * 0.001, 'f', 3);
        return QString::number(HalfUp(v * 39.37007874015748) * 0.001, 'f', 3);
    default:
        if (to == px)
            return Whole(HalfUp(r * v));
        if (to == cm)
            return QString::number(HalfUp(v * 2540) * 0.001, 'f', 3);
        return QString::number(HalfUp(v * 2540) * 0.01, 'f', 2);
    }
}

QString VLNewFileDialog::GetSizePattern(int unit)
{
    switch (unit) {
    case px:
        // The three alternatives cover 1 to 9999, 10000 to 29999, and 30000 itself.
        return QStringLiteral("^(?:[1-9][0-9]{0,3}|[1-2][0-9]{4}|30000)$");
    case cm:
    case in:
        return QStringLiteral("^(?:[1-9][0-9]*)(?:\\.[0-9]{1,3})?$");
    case mm:
        return QStringLiteral("^(?:[1-9][0-9]*)(?:\\.[0-9]{1,2})?$");
    default:
        return QString();
    }
}

void VLNewFileDialog::SetSizeValidators(int unit)
{
    // Both fields share this one validator, which the dialog owns as its parent.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(GetSizePattern(unit)), this);
    m_pWidth->setValidator(validator);
    m_pHeight->setValidator(validator);
}

// The highest ppi at which the longer side still fits in 30000 pixels, held within 1 to 1000. For
// 100 by 50 inches the sides allow 300 and 600, so the result is 300.
double VLNewFileDialog::GetMaximumResolution() const
{
    const double w = m_pWidth->text().toDouble();
    const double h = m_pHeight->text().toDouble();
    // With no usable size both bounds become 1, which also avoids dividing by zero.
    if (w <= 0 || h <= 0)
        return 1;
    const int unit = m_pSizeType->currentIndex();
    // A size in pixels does not depend on the resolution, so the whole range is open.
    if (unit == px)
        return 1000;
    const double k = InchIn(unit);
    return qBound(1.0, qMin((k * kLargestSide) / h, (k * kLargestSide) / w), 1000.0);
}

// The lowest ppi at which the shorter side still covers one pixel. A side of 0.1 inch needs at
// least 10 ppi.
double VLNewFileDialog::GetMinimumResolution() const
{
    const double w = m_pWidth->text().toDouble();
    const double h = m_pHeight->text().toDouble();
    if (w <= 0 || h <= 0)
        return 1;
    const int unit = m_pSizeType->currentIndex();
    if (unit == px)
        return 1;
    const double k = InchIn(unit);
    return qBound(1.0, qMax(k / h, k / w), 1000.0);
}

// The settings hold the resolution in pixels per inch whatever the display unit; only the
// validator and the shown text change. The upper limit of 393.7 per centimetre corresponds to 1000
// ppi.
void VLNewFileDialog::ShowResolution()
{
    const int resolution = GetNewFileSettings().resolution;
    if (m_pResolutionType->currentIndex() == p_cm) {
        auto* validator = new QDoubleValidator(1, 393.7, 2, this);
        validator->setNotation(QDoubleValidator::StandardNotation);
        m_pResolution->setValidator(validator);
        m_pResolution->setText(QString::number(resolution * kInchPerCm, 'f', 2));
    } else {
        m_pResolution->setValidator(new QIntValidator(1, 1000, this));
        m_pResolution->setText(QString::number(resolution));
    }
}

void VLNewFileDialog::OnResolutionTypeChanged(int index)
{
    VLTemplateItem& current = GetNewFileSettings();
    if (index == current.resolutionType)
        return;
    current.resolutionType = index;
    ShowResolution();
}

void VLNewFileDialog::OnSizeTypeChanged(int index)
{
    VLTemplateItem& current = GetNewFileSettings();
    current.sizeType = index;
    SetSizeValidators(index);
    // The combo box already shows the new unit while the texts are still in the old one, so
    // m_previousSizeType supplies the source unit and is updated only at the end.
    QString width = ConvertSizeText(m_pWidth->text(), current.resolution, m_previousSizeType, index);
    QString height = ConvertSizeText(m_pHeight->text(), current.resolution, m_previousSizeType, index);
    if (index == px) {
        const auto clamp = [](const QString& text) {
            // A physical size can exceed the pixel limit: 300 cm at 300 ppi comes to 35433 px and
            // is cut to 30000. Anything below one pixel becomes 1.
            return Whole(qBound(1.0, HalfUp(text.toDouble()), double(kLargestSide)));
        };
        width = clamp(width);
        height = clamp(height);
    }
    m_pWidth->setText(width);
    m_pHeight->setText(height);
    // Stored from the rounded texts, so the settings agree with what the fields show.
    current.width = width.toDouble();
    current.height = height.toDouble();
    m_previousSizeType = index;
}

void VLNewFileDialog::OnWidthEditFinished()
{
    SizeEditFinished(m_pWidth, 0);
}

void VLNewFileDialog::OnHeightEditFinished()
{
    SizeEditFinished(m_pHeight, 1);
}

// Checks an edited side against the size of 1 and of 30000 pixels in the current unit. At 72 ppi
// in inches that is 0.014 to 416.667. A value in range is stored at once; otherwise the nearest
// bound is stored and the field text is corrected later in timerEvent.
void VLNewFileDialog::SizeEditFinished(QLineEdit* field, int fieldIndex)
{
    // Nonzero while a correction is waiting or its message is open, so an edit that ends in that
    // time is ignored.
    if (m_correctionTimer != 0)
        return;
    VLTemplateItem& current = GetNewFileSettings();
    const int unit = m_pSizeType->currentIndex();
    const QString minimum = ConvertSizeText(QStringLiteral("1"), current.resolution, px, unit);
    const QString maximum = ConvertSizeText(QString::number(kLargestSide), current.resolution, px, unit);
    const QString text = field->text();
    const double lo = unit == px ? minimum.toInt() : minimum.toDouble();
    const double hi = unit == px ? maximum.toInt() : maximum.toDouble();
    const double value = unit == px ? text.toInt() : text.toDouble();
    double& target = fieldIndex == 0 ? current.width : current.height;
    if (lo <= value && value <= hi) {
        // The comparison has to come before the assignment, as it detects a real change from the
        // stored size.
        if (value != target)
            DropTemplateName();
        target = value;
        return;
    }
    m_minimumText = minimum;
    m_maximumText = maximum;
    // A tie between the two distances goes to the maximum.
    m_correctedText = std::fabs(lo - value) >= std::fabs(hi - value) ? maximum : minimum;
    m_correctionSizeType = unit;
    StartCorrection(fieldIndex);
    if (m_correctedText.toDouble() != target)
        DropTemplateName();
    target = m_correctedText.toDouble();
}

// Clears the name only while the field still shows the template's own name; a name typed by the
// user stays.
void VLNewFileDialog::DropTemplateName()
{
    if (m_templateName.isEmpty() || m_pName->text() != m_templateName)
        return;
    m_templateName.clear();
    m_pName->clear();
    GetNewFileSettings().name.clear();
}

void VLNewFileDialog::OnResolutionEditFinished()
{
    if (m_correctionTimer != 0)
        return;
    VLTemplateItem& current = GetNewFileSettings();
    const bool perCm = m_pResolutionType->currentIndex() == p_cm;
    double v = m_pResolution->text().toDouble();
    // From here on the value is in pixels per inch, the unit of both bounds.
    if (perCm)
        v *= 2.54;
    const double lo = GetMinimumResolution();
    const double hi = GetMaximumResolution();
    bool corrected = false;
    if (v < lo || v > hi) {
        v = std::fabs(lo - v) >= std::fabs(hi - v) ? hi : lo;
        m_correctionSizeType = px;
        StartCorrection(2);
        corrected = true;
    }
    current.resolution = int(v);
    const auto shown = [perCm](double ppi) {
        return perCm ? QString::number(ppi * kInchPerCm, 'f', 2) : QString::number(ppi, 'f', 0);
    };
    m_pResolution->setText(shown(v));
    // Filling these after StartCorrection is in time, because the timer can fire only once control
    // is back in the event loop.
    if (corrected) {
        m_minimumText = shown(lo);
        m_maximumText = shown(hi);
        m_correctedText = m_pResolution->text();
    }
}

// Fields are 0 for width, 1 for height and 2 for resolution; timerEvent resets the index to 3. The
// combo box selections are saved so that timerEvent can undo a change made before it runs.
void VLNewFileDialog::StartCorrection(int field)
{
    // The buttons are disconnected once per correction, matching the single reconnection in
    // timerEvent.
    if (m_correctionTimer == 0) {
        ConnectButtons(false);
        m_correctionTimer = startTimer(1);
    }
    m_correctionField = field;
    m_rememberedSizeType = m_pSizeType->currentIndex();
    m_rememberedColorMode = m_pColorMode->currentIndex();
    m_rememberedContent = m_pColorContent->currentIndex();
}

void VLNewFileDialog::ShowRangeMessage(const QString& minimum, const QString& maximum, int unit)
{
    const QString text = unit != px
                             ? tr("A number beetwen %1 and %2 is required.\nClosest value inserted.")
                             : tr("An integer beetwen %1 and %2 is required.\nClosest value inserted.");
    KTMessageBox::Critical(this, tr("New File"), text.arg(minimum, maximum), KTMessageBox::Ok, KTMessageBox::Ok);
}

void VLNewFileDialog::timerEvent(QTimerEvent* event)
{
    if (m_correctionTimer != 0 && event->timerId() == m_correctionTimer) {
        // The timer stops first: the message's own loop must not run the
        // correction again. The correction counts as pending until the
        // message is closed.
        killTimer(m_correctionTimer);
        // Neither zero nor a live timer id, so the handlers that test for zero keep returning.
        m_correctionTimer = -1;
        // Selections are restored before the text is written: should a restored unit run
        // OnSizeTypeChanged, its converted text is replaced by the corrected one.
        m_pSizeType->setCurrentIndex(m_rememberedSizeType);
        m_pColorMode->setCurrentIndex(m_rememberedColorMode);
        m_pColorContent->setCurrentIndex(m_rememberedContent);
        QLineEdit* field = m_correctionField == 0 ? m_pWidth : m_correctionField == 1 ? m_pHeight : m_pResolution;
        field->setText(m_correctedText);
        field->setFocus();
        field->selectAll();
        ShowRangeMessage(m_minimumText, m_maximumText, m_correctionField == 2 ? int(px) : m_correctionSizeType);
        m_correctionField = 3;
        m_correctionTimer = 0;
        ConnectButtons(true);
        return;
    }
    // One-shot repaint: the timer and the view pointer are both cleared after a single update.
    if (m_repaintTimer != 0 && event->timerId() == m_repaintTimer) {
        if (m_awaitingRepaint && m_awaitingRepaint->viewport())
            m_awaitingRepaint->viewport()->update();
        killTimer(m_repaintTimer);
        m_repaintTimer = 0;
        m_awaitingRepaint = nullptr;
        return;
    }
    KTDialog::timerEvent(event);
}

// Turns wheel movement over the size and resolution fields into steps of the value, and blocks
// clicks on the combo boxes during a correction. The wheel branch writes only the field text, not
// the settings.
bool VLNewFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool sizeField = watched == m_pWidth || watched == m_pHeight;
    if (sizeField || watched == m_pResolution || watched == m_pColor) {
        if (event->type() == QEvent::Wheel && watched != m_pColor) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Uses the horizontal movement when there is no vertical one. Only the sign counts, so
            // each event makes one step however large the delta.
            const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            if (delta != 0) {
                const bool shift = wheel->modifiers() & Qt::ShiftModifier;
                const int sign = delta < 0 ? -1 : 1;
                auto* field = static_cast<QLineEdit*>(watched);
                if (sizeField) {
                    const int unit = m_pSizeType->currentIndex();
                    const double resolution = GetNewFileSettings().resolution;
                    const QString minimum = ConvertSizeText(QStringLiteral("1"), resolution, px, unit);
                    const QString maximum = ConvertSizeText(QString::number(kLargestSide), resolution, px, unit);
                    const int step = shift ? 10 : 1;
                    if (unit == px) {
                        const int value = qBound(minimum.toInt(), field->text().toInt() + sign * step, maximum.toInt());
                        field->setText(QString::number(value));
                    } else {
                        // A step is 0.1 of the unit, or 1 with Shift: 2.540 cm becomes 2.640 or
                        // 3.540.
                        double value = field->text().toDouble() + sign * 0.1 * step;
                        value = value >= minimum.toDouble() ? qMin(value, maximum.toDouble()) : minimum.toDouble();
                        field->setText(QString::number(value, 'f', DecimalsOf(unit)));
                    }
                } else {
                    const int lo = int(GetMinimumResolution());
                    const int hi = int(GetMaximumResolution());
                    // In pixels per centimetre the step is still one pixel
                    // per inch (ten with Shift), shown in the field's unit.
                    const bool perCm = m_pResolutionType->currentIndex() == p_cm;
                    // Rounding recovers the whole ppi behind the two-decimal text: 118.11 * 2.54 =
                    // 299.9994 gives 300, where truncation would give 299.
                    const int ppi = perCm ? int(HalfUp(field->text().toDouble() * 2.54)) : field->text().toInt();
                    int value = ppi + sign * (shift ? 10 : 1);
                    value = value >= lo ? qMin(value, hi) : lo;
                    field->setText(perCm ? QString::number(value * kInchPerCm, 'f', 2) : QString::number(value));
                }
            }
        }
        return KTDialog::eventFilter(watched, event);
    }
    if (watched == m_pSizeType || watched == m_pColorMode || watched == m_pColorContent) {
        // Swallowing the press keeps a click from opening the list while a correction is pending.
        if (m_correctionTimer != 0 &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
            return true;
        return false;
    }
    return KTDialog::eventFilter(watched, event);
}
