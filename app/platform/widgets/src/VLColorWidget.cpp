/*
 * Lets the user edit a foreground and a background colour through a field, a hue strip, number
 * boxes and a hexadecimal text that all show the active one of the two. Each edit ends in one
 * setter, which stores the colour, refreshes the other controls and then emits a signal if the
 * colour really changed. The source of the edit travels along, so that the control in use is not
 * overwritten with a rounded value. The hue is kept beside the colours, because greys and black
 * have none of their own. While the controls are being refreshed a flag makes the handlers of the
 * number boxes return at once.
 */
#include "VLColorWidget.h"

#include "VLColorPickerParts.h"
#include "VLColorWidget_p.h"
#include "VLSpinBox.h"

#include <QDataStream>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The saved state: "VLCW", then the version of what follows.
constexpr quint32 kStateMagic = 0x564C4357;
// Restore takes this version alone, so a change to what Save writes needs a new number.
constexpr quint16 kStateVersion = 1;
// Fixed for writing and reading, so that a state keeps its format when the program runs with a
// newer Qt.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_15;

// Stored colours are all RGB, whatever model they came in. An invalid colour stays invalid and is
// for the caller to handle.
QColor Normalised(const QColor& color)
{
    return color.isValid() ? color.toRgb() : QColor();
}

// Reads a colour in one of the colour models a QColor can have, or in none
// where none is allowed. Qt's reader keeps whatever model byte the stream
// holds, so that byte is looked at before the colour is read.
bool ReadKnownColor(QDataStream& in, QColor& color, bool invalidAllowed)
{
    char model = 0;
    // Peeking leaves the byte in the stream, where the reader below still needs it as the start of
    // the colour. At the end of the data there is nothing to peek and the read fails.
    if (!in.device() || in.device()->peek(&model, 1) != 1)
        return false;
    switch (qint8(model)) {
    case QColor::Rgb:
    case QColor::Hsv:
    case QColor::Cmyk:
    case QColor::Hsl:
    case QColor::ExtendedRgb:
        break;
    case QColor::Invalid:
        if (!invalidAllowed)
            return false;
        break;
    default:
        return false;
    }
    in >> color;
    // Catches a colour that is cut off after its model byte.
    return in.status() == QDataStream::Ok;
}

// Validity is compared as well, since an invalid QColor has the same rgba() as opaque black. The
// comparison is in 8 bits per channel and includes alpha.
bool Same(const QColor& a, const QColor& b)
{
    return a.isValid() == b.isValid() && a.rgba() == b.rgba();
}

// Several bytes share one percentage: 127 and 128 both give 50, and FromPercent(50) gives 128. A
// colour sent through percentages can therefore change, which OnHsvEdited guards against.
int Percent(int byteValue)
{
    return int(std::lround(byteValue * 100.0 / 255.0));
}

int FromPercent(int percent)
{
    return int(std::lround(percent * 255.0 / 100.0));
}

// A field just wide enough for six of the font's widest hexadecimal digits
// and the text cursor, inside the frame and padding the theme gives fields.
void FitToSixDigits(QLineEdit* edit)
{
    // The style sheet's font and padding apply only after polishing, so measuring earlier would
    // give a wrong width.
    edit->ensurePolished();
    const QFontMetrics metrics(edit->font());
    int digit = 0;
    for (QChar c : QStringLiteral("0123456789ABCDEF"))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int kLineEditMargin = 2; // the field's own space on each side of its text
    const int cursor = edit->style()->pixelMetric(QStyle::PM_TextCursorWidth, &option, edit);
    const QSize text(6 * digit + 2 * kLineEditMargin + margins.left() + margins.right() + cursor, metrics.height());
    // The style adds its frame and padding around the text size, so the width fits the theme in
    // force at this moment.
    edit->setFixedWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, edit).width());
}

VLSpinBox* MakeBox(QWidget* parent, int maximum, const QString& suffix, const QString& name)
{
    auto* box = new VLSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setSuffix(suffix);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(56);
    return box;
}

} // namespace

VLColorWidgetPrivate::VLColorWidgetPrivate(VLColorWidget* owner) : q(owner) {}

// Has to run before SetColor or ShowActive, which use the child widgets without a check.
void VLColorWidgetPrivate::Build()
{
    swatches = new VLColorSwatches(q);
    compare = new VLColorCompare(q);
    field = new VLColorField(q);
    hueStrip = new VLHueStrip(q);
    hexEdit = new QLineEdit(q);
    hexEdit->setObjectName(QStringLiteral("VLColorHex"));
    // Any run of hexadecimal digits passes the validator, so leaving the field always reaches
    // OnHexEdited: it takes six digits or the three-digit short form and puts anything else back.
    // A colour pasted from elsewhere may bring its "#" and spaces around it; they are let in
    // and dropped there.
    hexEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*#?[0-9A-Fa-f]{0,6}\\s*")), hexEdit));
    // Leaves room for the "#", six digits and some pasted spaces.
    hexEdit->setMaxLength(16);
    FitToSixDigits(hexEdit);

    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(swatches);
    top->addWidget(compare, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(new QLabel(QStringLiteral("#"), q));
    top->addWidget(hexEdit, 0, Qt::AlignVCenter);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(field, 1);
    middle->addWidget(hueStrip);

    hueBox = MakeBox(q, 359, QStringLiteral("\u00b0"), QStringLiteral("VLColorHue"));
    saturationBox = MakeBox(q, 100, QStringLiteral("%"), QStringLiteral("VLColorSaturation"));
    brightnessBox = MakeBox(q, 100, QStringLiteral("%"), QStringLiteral("VLColorBrightness"));
    redBox = MakeBox(q, 255, QString(), QStringLiteral("VLColorRed"));
    greenBox = MakeBox(q, 255, QString(), QStringLiteral("VLColorGreen"));
    blueBox = MakeBox(q, 255, QString(), QStringLiteral("VLColorBlue"));
    auto* numbers = new QGridLayout;
    numbers->setHorizontalSpacing(4);
    numbers->setVerticalSpacing(6);
    const QList<QPair<QString, QSpinBox*>> rows[2] = {
        {{VLColorWidget::tr("H:"), hueBox}, {VLColorWidget::tr("S:"), saturationBox},
         {VLColorWidget::tr("B:"), brightnessBox}},
        {{VLColorWidget::tr("R:"), redBox}, {VLColorWidget::tr("G:"), greenBox}, {VLColorWidget::tr("B:"), blueBox}}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* label = new QLabel(rows[row].at(column).first, q);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setBuddy(rows[row].at(column).second);
            // Labels take columns 0, 2 and 4, the boxes 1, 3 and 5; the stretches below widen the
            // boxes alone.
            numbers->addWidget(label, row, column * 2);
            numbers->addWidget(rows[row].at(column).second, row, column * 2 + 1);
        }
    }
    numbers->setColumnStretch(1, 1);
    numbers->setColumnStretch(3, 1);
    numbers->setColumnStretch(5, 1);

    auto* layout = new QVBoxLayout(q);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(numbers);

    // The connections below name q as their receiver, which is how the destructor finds and cuts
    // them.
    QObject::connect(field, &VLColorField::SaturationValuePicked, q,
                     [this](int s, int v) { OnFieldPicked(s, v); });
    QObject::connect(hueStrip, &VLHueStrip::HuePicked, q, [this](int h) { OnHuePicked(h); });
    // valueChanged also comes when ShowActive sets a box, so the handlers check the showing flag
    // first.
    for (QSpinBox* box : {hueBox, saturationBox, brightnessBox})
        QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), q, [this] { OnHsvEdited(); });
    for (QSpinBox* box : {redBox, greenBox, blueBox})
        QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), q, [this] { OnRgbEdited(); });
    QObject::connect(hexEdit, &QLineEdit::editingFinished, q, [this] { OnHexEdited(); });
    QObject::connect(swatches, &VLColorSwatches::PartClicked, q, [this](int part) { OnSwatchPart(part); });
    QObject::connect(compare, &VLColorCompare::PreviousClicked, q, [this] {
        // The click puts the recent colour into whichever slot is active and, as a change from
        // outside, refreshes every control.
        if (recent.isValid())
            SetColor(backgroundActive, recent, FromOutside);
    });
}

// The way by which every colour change passes, from the user and from the program. An invalid
// colour is ignored. The slot and the controls are up to date before the signal goes out, so a
// listener reads the new state and may set another colour from its slot.
void VLColorWidgetPrivate::SetColor(bool isBackground, const QColor& color, Source source)
{
    const QColor next = Normalised(color);
    if (!next.isValid())
        return;
    QColor& slot = isBackground ? background : foreground;
    const bool changed = !Same(slot, next);
    slot = next;
    if (isBackground == backgroundActive) {
        // The three excluded sources have already settled the hue, and working it out again from
        // the RGB colour could shift it. A grey reports -1, so the last hue stays and the strip
        // does not jump to red.
        if (source != FromField && source != FromHue && source != FromHsv && next.hsvHue() >= 0)
            hue = next.hsvHue();
        // Runs even for an equal colour: picking a hue while the colour is grey changes no
        // channel, yet the field and the hue box have to follow.
        ShowActive(source);
    } else {
        swatches->SetColors(foreground, background);
    }
    if (!changed)
        return;
    if (isBackground)
        emit q->BackgroundChanged(next);
    else
        emit q->ForegroundChanged(next);
}

// Shows the active colour in every control except the ones the edit came from. It emits no colour
// signal. The text field needs no guard, since setText does not cause editingFinished.
void VLColorWidgetPrivate::ShowActive(Source source)
{
    showing = true;
    const QColor color = Active();
    swatches->SetColors(foreground, background);
    compare->SetColors(color, recent);
    // Along the bottom of the field every colour is black, which reports saturation 0. Setting
    // that back during a drag would throw the marker into the left corner.
    if (source != FromField)
        field->SetSaturationValue(color.hsvSaturation(), color.value());
    field->SetHue(hue);
    if (source != FromHue)
        hueStrip->SetHue(hue);
    // The same holds for the boxes: with brightness at 0 % a typed saturation would at once be
    // replaced by 0.
    if (source != FromHsv) {
        hueBox->setValue(hue);
        saturationBox->setValue(Percent(color.hsvSaturation()));
        brightnessBox->setValue(Percent(color.value()));
    }
    if (source != FromRgb) {
        redBox->setValue(color.red());
        greenBox->setValue(color.green());
        blueBox->setValue(color.blue());
    }
    // name() begins with "#", which has its own label beside the field.
    if (source != FromHex)
        hexEdit->setText(color.name(QColor::HexRgb).mid(1).toUpper());
    showing = false;
}

// With a single colour a request for the background counts as one for the foreground. Neither
// colour changes, so only the flag signal is emitted.
void VLColorWidgetPrivate::SetBackgroundActive(bool on)
{
    const bool next = on && !single;
    if (next == backgroundActive)
        return;
    backgroundActive = next;
    swatches->SetBackgroundActive(next);
    // The hue follows the newly active colour, unless that is a grey; then the previous hue stays.
    if (Active().hsvHue() >= 0)
        hue = Active().hsvHue();
    ShowActive(FromOutside);
    emit q->BackgroundFlagChanged(next);
}

void VLColorWidgetPrivate::OnFieldPicked(int saturation, int value)
{
    // The controls have no alpha, so the active colour's alpha is carried over here and in the
    // other handlers.
    QColor color = QColor::fromHsv(hue, saturation, value, Active().alpha());
    SetColor(backgroundActive, color, FromField);
}

void VLColorWidgetPrivate::OnHuePicked(int pickedHue)
{
    // Has to be stored first, because SetColor does not derive the hue for this source. For a grey
    // this is the whole effect: the colour stays equal and no signal follows.
    hue = pickedHue;
    const QColor active = Active();
    SetColor(backgroundActive, QColor::fromHsv(hue, active.hsvSaturation(), active.value(), active.alpha()), FromHue);
}

void VLColorWidgetPrivate::OnHsvEdited()
{
    if (showing)
        return;
    hue = hueBox->value();
    // A field that still shows the colour's own percentage keeps the colour's
    // exact value: editing one number must not round the others.
    const QColor active = Active();
    // With a value byte of 127 the box shows 50 %. If the user edits the saturation, the box still
    // matches Percent(127), so 127 is kept; converting 50 % back would give 128.
    const auto exact = [](const QSpinBox* box, int byteValue) {
        return box->value() == Percent(byteValue) ? byteValue : FromPercent(box->value());
    };
    const QColor color = QColor::fromHsv(hue, exact(saturationBox, active.hsvSaturation()),
                                         exact(brightnessBox, active.value()), active.alpha());
    SetColor(backgroundActive, color, FromHsv);
}

void VLColorWidgetPrivate::OnRgbEdited()
{
    if (showing)
        return;
    SetColor(backgroundActive, QColor(redBox->value(), greenBox->value(), blueBox->value(), Active().alpha()),
             FromRgb);
}

void VLColorWidgetPrivate::OnHexEdited()
{
    QString text = hexEdit->text().trimmed();
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    if (text.size() == 3) // "f80" stands for "ff8800"
        text = QString(text[0]) + text[0] + text[1] + text[1] + text[2] + text[2];
    // An empty or incomplete entry changes nothing; the refresh puts the active colour's digits
    // back.
    if (text.size() != 6) {
        ShowActive(FromOutside);
        return;
    }
    QColor color(QLatin1Char('#') + text);
    color.setAlpha(Active().alpha());
    // For this source ShowActive leaves the text as typed, so the line after it writes the full
    // form: "f80" becomes "FF8800".
    SetColor(backgroundActive, color, FromHex);
    // A listener may have put another colour in its place meanwhile.
    hexEdit->setText(Active().name(QColor::HexRgb).mid(1).toUpper());
}

void VLColorWidgetPrivate::OnSwatchPart(int part)
{
    switch (part) {
    case VLColorSwatches::Foreground:
        SetBackgroundActive(false);
        break;
    case VLColorSwatches::Background:
        SetBackgroundActive(true);
        break;
    case VLColorSwatches::Swap: {
        // Both colours are copied first, because the first SetColor overwrites the foreground and
        // its listeners may change either slot. The active slot stays the same, so the controls
        // then show the other colour.
        const QColor oldForeground = foreground;
        const QColor oldBackground = background;
        SetColor(false, oldBackground, FromOutside);
        SetColor(true, oldForeground, FromOutside);
        break;
    }
    case VLColorSwatches::Defaults:
        SetColor(false, defaultForeground, FromOutside);
        SetColor(true, defaultBackground, FromOutside);
        break;
    default:
        break;
    }
}

// The children have to exist before the first refresh, which fills them with the initial colours
// and emits none of the colour signals.
VLColorWidget::VLColorWidget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), d(std::make_unique<VLColorWidgetPrivate>(this))
{
    setObjectName(QStringLiteral("VLColorWidget"));
    d->Build();
    d->ShowActive(VLColorWidgetPrivate::FromOutside);
}

VLColorWidget::~VLColorWidget()
{
    // The children outlive the private half by a moment; a focused field
    // finishing its edit as the window goes must not reach it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

QColor VLColorWidget::GetForeground() const
{
    return d->foreground;
}

// A call from the program also emits ForegroundChanged if the colour differs, so a listener that
// sets the same colour back ends the exchange.
void VLColorWidget::SetForeground(const QColor& color)
{
    d->SetColor(false, color, VLColorWidgetPrivate::FromOutside);
}

QColor VLColorWidget::GetBackground() const
{
    return d->background;
}

void VLColorWidget::SetBackground(const QColor& color)
{
    d->SetColor(true, color, VLColorWidgetPrivate::FromOutside);
}

// An invalid colour leaves that default as it was. The colours in use do not change until the user
// clicks the defaults part.
void VLColorWidget::SetDefaultColors(const QColor& foreground, const QColor& background)
{
    const QColor nextForeground = Normalised(foreground);
    const QColor nextBackground = Normalised(background);
    if (nextForeground.isValid())
        d->defaultForeground = nextForeground;
    if (nextBackground.isValid())
        d->defaultBackground = nextBackground;
}

QColor VLColorWidget::GetRecentColor() const
{
    return d->recent;
}

// An invalid colour clears the recent one, and the comparison then shows the current colour alone.
void VLColorWidget::SetRecentColor(const QColor& color)
{
    d->recent = Normalised(color);
    d->compare->SetColors(d->Active(), d->recent);
}

// The foreground becomes active first, with BackgroundFlagChanged if the background was. From then
// on SetBackgroundFlag(true) has no effect.
void VLColorWidget::UseOnlyOneControlColor()
{
    d->SetBackgroundActive(false);
    d->single = true;
    d->swatches->SetSingle(true);
}

bool VLColorWidget::IsOnlyOneControlColor() const
{
    return d->single;
}

bool VLColorWidget::GetBackgroundFlag() const
{
    return d->backgroundActive;
}

void VLColorWidget::SetBackgroundFlag(bool background)
{
    d->SetBackgroundActive(background);
}

QByteArray VLColorWidget::Save() const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // Restore reads in this same order. The active slot, the default colours and the single colour
    // mode are not part of the state.
    out << kStateMagic << kStateVersion << d->foreground << d->background << d->recent;
    return state;
}

bool VLColorWidget::Restore(const QByteArray& state)
{
    // The state comes from settings files a user can edit: everything is
    // read and checked before anything changes.
    QDataStream in(state);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // An empty or short array ends here, as reading past the end sets the status.
    if (in.status() != QDataStream::Ok || magic != kStateMagic || version != kStateVersion)
        return false;
    QColor foreground;
    QColor background;
    QColor recent;
    // The recent colour may be invalid, since none may have been set; the other two may not. Bytes
    // left over after it make the whole state fail.
    if (!ReadKnownColor(in, foreground, false) || !ReadKnownColor(in, background, false) ||
        !ReadKnownColor(in, recent, true) || !in.atEnd())
        return false;
    SetRecentColor(recent);
    // The ordinary setter is used, so listeners hear of each colour that differs from the present
    // one.
    d->SetColor(false, foreground, VLColorWidgetPrivate::FromOutside);
    d->SetColor(true, background, VLColorWidgetPrivate::FromOutside);
    return true;
}
