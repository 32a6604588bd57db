// The tools' option bars: the selection bar with the unite overlay of a held
// Shift over the user's subtract, the magic wand bar, the paint bucket bar
// with its pattern picker open, the transform bar with its read-outs, and the
// colour picker, colour sampler, ruler, red-eye and zoom bars.

#include "VLColorPickerToolbar.h"
#include "VLColorSamplerToolbar.h"
#include "VLFillCanToolbar.h"
#include "VLMagicWandToolbar.h"
#include "VLRedEyeToolbar.h"
#include "VLRulerToolbar.h"
#include "VLSelectionToolbar.h"
#include "VLTransformToolbar.h"
#include "VLZoomToolbar.h"

#include <PatternSelectWidget.h>
#include <VLGallery.h>

#include <QToolButton>

namespace {

QWidget* SelectionWithOverlay()
{
    auto* bar = new VLSelectionToolbar;
    // The user's own choice is set first and the held key after it, so that Shift lies over
    // Subtract as it would in use.
    bar->SetState(VLSelectionToolbar::Subtract);
    bar->SetRadius(12);
    bar->SetFeather(4);
    bar->SetModifiers(VLSelectionToolbar::Shift);
    bar->resize(867, 40);
    return bar;
}

QWidget* MagicWand()
{
    auto* bar = new VLMagicWandToolbar;
    bar->SetTolerance(32);
    bar->SetContiguous(false);
    bar->resize(760, 40);
    return bar;
}

QWidget* FillCan()
{
    auto* bar = new VLFillCanToolbar;
    PatternSelectWidget* patterns = bar->GetPatterns();
    // The seed picks the picture and also numbers the name, so seed 3 is always "Pattern 3". The
    // items have to be in the list before one can be selected.
    for (int seed = 1; seed <= 6; ++seed)
        patterns->AddItem(VLGallery::SamplePicture(48, 48, seed), QStringLiteral("Pattern %1").arg(seed));
    patterns->SelectItem(2);
    bar->SetFillMode(1);
    bar->SetBlendMode(1);
    bar->SetOpacity(80);
    bar->SetContiguous(true);
    bar->resize(1000, 42);
    return bar;
}

// Opens the picker through its button, as a user would, and puts the bar and the popup into one
// picture. The button is released again before returning, so the bar is left as it was found.
QPixmap ShootFillCanPicker(QWidget* window, const VLGallery::Look& look)
{
    // The cast is unchecked: this function may only be paired with an entry whose widget is a
    // VLFillCanToolbar, as FillCan makes it.
    auto* bar = static_cast<VLFillCanToolbar*>(window);
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("m_pSelectPattern"));
    // setChecked emits toggled but not clicked, so the picker has to open on the toggle for this
    // to work.
    button->setChecked(true);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, bar->GetPatterns(), look);
    // The shot is already a finished pixmap, so closing the picker no longer changes it.
    button->setChecked(false);
    return shot;
}

QWidget* Transform()
{
    auto* bar = new VLTransformToolbar;
    bar->SetTransformationCenter(TransformationCenterPointControl::CP_CENTER_CENTER);
    // The read-outs take finished text, so the number of decimals is decided here and not by the
    // bar: 75.50 keeps its last zero.
    bar->SetX(QStringLiteral("320.00"));
    bar->SetY(QStringLiteral("240.00"));
    bar->SetWidth(QStringLiteral("100.00"));
    bar->SetHeight(QStringLiteral("75.50"));
    bar->SetAngle(QStringLiteral("-30.00"));
    bar->SetHorizontalSkew(QStringLiteral("0.00"));
    bar->SetVerticalSkew(QStringLiteral("0.00"));
    bar->resize(760, 42);
    return bar;
}

QWidget* Ruler()
{
    auto* bar = new VLRulerToolbar;
    bar->SetX1(QStringLiteral("12"));
    bar->SetY1(QStringLiteral("40"));
    bar->SetX2(QStringLiteral("300"));
    bar->SetY2(QStringLiteral("52"));
    // The length and angle are typed in and not computed, but they fit the points: from (12, 40)
    // to (300, 52) is 288 across and 12 down, a length of 288.25 and an angle of 2.39 degrees.
    // Change them together with the points.
    bar->SetLength(QStringLiteral("288.25"));
    bar->SetAngle(QStringLiteral("2.39"));
    bar->SetStraightenEnabled(true);
    bar->SetClearEnabled(true);
    bar->resize(760, 42);
    return bar;
}

QWidget* RedEye()
{
    auto* bar = new VLRedEyeToolbar;
    bar->SetIntensity(2.5);
    bar->resize(200, 42);
    return bar;
}

QWidget* Zoom()
{
    auto* bar = new VLZoomToolbar;
    bar->SetZoomOut(true);
    bar->SetActualPixelsEnabled(true);
    bar->resize(420, 40);
    return bar;
}

QWidget* ColorPicker()
{
    auto* bar = new VLColorPickerToolbar;
    bar->SetSize(1);
    bar->SetX(QStringLiteral("120"));
    bar->SetY(QStringLiteral("84"));
    bar->SetRed(QStringLiteral("200"));
    bar->SetGreen(QStringLiteral("40"));
    bar->SetBlue(QStringLiteral("10"));
    bar->SetOpacity(QStringLiteral("50%"));
    bar->resize(977, 40);
    // The colour is passed separately from the texts above, so both have to be kept in step by
    // hand: 200, 40 and 10 match the read-outs, and alpha 128 of 255 is the "50%".
    bar->SetColor(QColor(200, 40, 10, 128));
    return bar;
}

QWidget* ColorSampler()
{
    auto* bar = new VLColorSamplerToolbar;
    bar->SetSize(2);
    bar->SetClearEnabled(true);
    bar->resize(364, 42);
    return bar;
}

// Only the paint bucket entry names a function to take its picture, because its popup is a
// separate widget that a grab of the bar alone would miss.
const VLGallery::Registrar kOptionBarsGallery(QStringLiteral("optionbars"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("selection-toolbar-overlay"), SelectionWithOverlay, {}, 40},
        {QStringLiteral("magic-wand-toolbar"), MagicWand, {}, 40},
        {QStringLiteral("fillcan-toolbar-picker"), FillCan, ShootFillCanPicker, 120},
        {QStringLiteral("transform-toolbar"), Transform, {}, 40},
        {QStringLiteral("color-picker-toolbar"), ColorPicker, {}, 40},
        {QStringLiteral("color-sampler-toolbar"), ColorSampler, {}, 40},
        {QStringLiteral("ruler-toolbar"), Ruler, {}, 40},
        {QStringLiteral("red-eye-toolbar"), RedEye, {}, 40},
        {QStringLiteral("zoom-toolbar"), Zoom, {}, 40},
    };
});

} // namespace
