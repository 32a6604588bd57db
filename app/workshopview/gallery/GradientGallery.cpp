// The gradient tool's option bar with its preset picture and the apply and
// cancel buttons of an open edit, and the gradient editor with a list of
// shipped and user presets, a user preset of four stops (one half
// transparent) selected.

#include "VLGradientEditor.h"
#include "VLGradientFillDialog.h"
#include "VLGradientToolbar.h"

#include <VLGallery.h>

namespace {

// The sample list shared by the bar, the editor and the fill dialog. The order matters: the editor
// and the fill dialog take the third gradient by position, with at(2).
QList<VLGradient> GalleryGradients()
{
    VLGradient blackWhite = FromGradientStops({{0.0, Qt::black}, {1.0, Qt::white}});
    VLGradient rainbow = FromGradientStops({{0.0, Qt::red},
                                            {0.25, Qt::yellow},
                                            {0.5, Qt::green},
                                            {0.75, Qt::cyan},
                                            {1.0, Qt::blue}});
    // Alpha 128 of 255 makes the stop at 0.4 about 50 % opaque; the other stops are fully opaque.
    VLGradient sunset = FromGradientStops(
        {{0.0, QColor(0x7b, 0x43, 0x97)}, {0.4, QColor(0xdc, 0x24, 0x30, 128)}, {0.7, QColor(255, 200, 0)}, {1.0, Qt::white}});
    // Only this gradient is marked as not a default one and put in a named folder, which sets it
    // apart from the two before it.
    sunset.SetDefault(false);
    sunset.SetFolderName(QObject::tr("Custom Gradients"));
    return {blackWhite, rainbow, sunset};
}

QWidget* GradientBar()
{
    auto* bar = new VLGradientToolbar;
    bar->Load(GalleryGradients());
    bar->SetRepeatCount(2);
    bar->SetStyle(true);
    bar->ShowOperationButtons(true);
    bar->resize(1216, 40);
    return bar;
}

QWidget* GradientEditor()
{
    auto* editor = new VLGradientEditor;
    const QList<VLGradient> presets = GalleryGradients();
    editor->SetGradients(presets);
    // Index 2 is the last of three presets, so the list has to be set first.
    editor->SetCurrentIndex(2);
    editor->SetGradient(presets.at(2));
    // Saved after the gradient is set, so the saved state is not that of an editor still without
    // it.
    editor->SaveState();
    editor->resize(689, 353);
    return editor;
}

QWidget* GradientFillDialog()
{
    auto* dialog = new VLGradientFillDialog;
    const QList<VLGradient> presets = GalleryGradients();
    // This dialog is given no preset list: -1 names no position, and the gradient comes in through
    // SetUserGradient instead.
    dialog->SetCurrentIndex(-1);
    dialog->SetUserGradient(presets.at(2));
    dialog->SetGradientStyle(VLGradientFillDialog::Circular);
    dialog->SetAngle(30);
    dialog->SetScale(80);
    dialog->SetReverse(true);
    return dialog;
}

// The three functions each build their own copy of the presets, so the entries share no state and
// can be made in any order.
const VLGallery::Registrar kGradientGallery(QStringLiteral("gradients"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("gradient-toolbar"), GradientBar, {}, 40},
        {QStringLiteral("gradient-editor"), GradientEditor, {}, 300},
        {QStringLiteral("gradient-fill-dialog"), GradientFillDialog, {}, 150},
    };
});

} // namespace
