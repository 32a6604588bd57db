// The crop tool's two bars (the main bar with its preset menu open), the two
// preset dialogs, the text bar with its character and paragraph popup and
// with its font list open, and the warp dialog.

#include "VLCropPresetDialogs.h"
#include "VLCropToolbarMain.h"
#include "VLCropToolbarStart.h"
#include "VLTextSettingsMenuWidget.h"
#include "VLTextToolbar.h"
#include "VLWarpTextDialog.h"

#include <TextParagraphParams.h>
#include <VLGallery.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>

namespace {

// The pixel size is filled in before the from-image choice is enabled, and the bar gets its fixed
// size last.
QWidget* CropStart()
{
    auto* bar = new VLCropToolbarStart;
    bar->SetWidth(1920);
    bar->SetHeight(1080);
    bar->EnableFromImage(true);
    bar->resize(560, 42);
    return bar;
}

QWidget* CropMain()
{
    auto* bar = new VLCropToolbarMain;
    bar->SetAnchor(5);
    bar->SetWidth(16);
    bar->SetHeight(9);
    // A fractional angle, so the shot also shows how the field prints decimals.
    bar->SetAngle(12.5);
    bar->SetShieldColor(QColor(40, 40, 60));
    bar->SetGuideOverlayType(1);
    bar->resize(1260, 42);
    return bar;
}

QPixmap ShootCropPresetMenu(QWidget* window, const VLGallery::Look& look)
{
    auto* bar = static_cast<VLCropToolbarMain*>(window);
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("m_pResolution"));
    // Checking the button stands in for the click that opens the menu; the settle after it lets
    // the menu appear before the picture is composed.
    button->setChecked(true);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, bar->GetResolutionMenu(), look);
    // Hides the menu itself, whereas the text popup below is closed through its button.
    bar->GetResolutionMenu()->hide();
    return shot;
}

QWidget* NewCropPreset()
{
    auto* dialog = new VLNewCropPreset;
    dialog->SetDefaultName(1, 1920, 1080);
    return dialog;
}

QWidget* DeleteCropPreset()
{
    auto* dialog = new VLDeleteCropPreset;
    QList<CropResolutionData> presets;
    // One record with id 0 and two with the user preset id. The user records share that id and
    // differ in the second field, 0 and 1. The first record carries -1 for both sizes, the others
    // a 3 : 1 ratio and a full pixel size.
    presets.append({0, 0, QStringLiteral("Ratio"), -1, -1});
    presets.append({VLCropToolbarMain::kUserPresetId, 0, QStringLiteral("Panorama 3 : 1"), 3, 1});
    presets.append({VLCropToolbarMain::kUserPresetId, 1, QStringLiteral("1920 x 1080 px"), 1920, 1080});
    dialog->SetPresets(presets);
    return dialog;
}

QWidget* TextBar()
{
    auto* bar = new VLTextToolbar;
    bar->SetFontFamily(QStringLiteral("DejaVu Sans"));
    bar->SetFontSize(50);
    bar->SetFontStyle(1);
    bar->SetColor(QColor(200, 40, 10));
    bar->SetAntialiasing(true);
    TextParagraphParams centred;
    centred.alignment = 2;
    centred.leftIndent = 12;
    // The two lists belong together: the single paragraph index 0 goes with the single parameter
    // record, which has alignment 2 and a left indent of 12.
    QList<TextParagraphParams> params{centred};
    QList<int> paragraphs{0};
    bar->SetParagraphParams(paragraphs, params);
    bar->SetLineSpacing(24);
    bar->resize(900, 40);
    return bar;
}

QPixmap ShootTextPopup(QWidget* window, const VLGallery::Look& look)
{
    auto* bar = static_cast<VLTextToolbar*>(window);
    auto* button = bar->findChild<QToolButton*>(QStringLiteral("m_pToolButtonSettingsMenu"));
    // The popup opens and closes through the button's checked state, so the button and the popup
    // stay in step after the shot.
    button->setChecked(true);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, bar->GetSettingsMenu(), look);
    button->setChecked(false);
    return shot;
}

QPixmap ShootFontList(QWidget* window, const VLGallery::Look& look)
{
    auto* families = window->findChild<QComboBox*>(QStringLiteral("fontCombo"));
    families->showPopup();
    VLGallery::Settle();
    // The view is only the list inside the combo box's popup; window() climbs to the top-level
    // widget around it, so that the frame is in the picture too.
    const QPixmap shot = VLGallery::ComposeWithPopup(window, families->view()->window(), look);
    families->hidePopup();
    return shot;
}

QWidget* WarpDialog()
{
    auto* dialog = new VLWarpTextDialog;
    VLTextDeformation warp;
    warp.SetStyle(VLTextDeformation::Flag);
    // One positive and one negative value, with one and two decimals, show how the dialog presents
    // signs and fractions. The deformation is filled in completely before the dialog receives it.
    warp.SetBend(25.5);
    warp.SetHorizontalDistortion(-12.34);
    dialog->SetDeformation(warp);
    return dialog;
}

// TextBar serves two entries that differ only in the shot function, one opening the settings popup
// and the other the font list. The shot functions cast or search for children by name, so each
// must stay paired with the maker whose widget it expects.
const VLGallery::Registrar kCropTextBarsGallery(QStringLiteral("optionbars2"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("crop-toolbar-start"), CropStart, {}, 40},
        {QStringLiteral("crop-toolbar-main-presets"), CropMain, ShootCropPresetMenu, 200},
        {QStringLiteral("crop-new-preset"), NewCropPreset, {}, 60},
        {QStringLiteral("crop-delete-preset"), DeleteCropPreset, {}, 60},
        {QStringLiteral("text-toolbar-popup"), TextBar, ShootTextPopup, 150},
        {QStringLiteral("text-toolbar-font-list"), TextBar, ShootFontList, 150},
        {QStringLiteral("warp-text-dialog"), WarpDialog, {}, 150},
    };
});

} // namespace
