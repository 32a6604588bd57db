// The colour choosers: the colour dialog as every swatch opens it, and the
// colour combo box with its swatch grid open.

#include "KTColorComboBox.h"
#include "VLColorDialog.h"
#include "VLGallery.h"

#include <QAbstractItemView>
#include <QVBoxLayout>

namespace {

// Builds the colour dialog and a frame holding a colour combo box, and registers both. The dialog
// entry has no shooting function of its own. The combo box is built closed; its shooting function
// finds it by object name, opens it, composes window and pop-up into one picture and closes it
// again.
QWidget* BuildColorDialog()
{
    auto* dialog = new VLColorDialog;
    dialog->setWindowTitle(QStringLiteral("Select a color"));
    dialog->SetColor(QColor(40, 120, 210));
    dialog->SetRecentColor(QColor(220, 90, 40));
    return dialog;
}

QWidget* BuildColorCombo()
{
    auto* frame = new QWidget;
    frame->setFixedSize(260, 220);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 10, 10, 10);
    auto* box = new KTColorComboBox(frame);
    // ShootColorComboOpen searches for this exact name and uses the result unchecked, so change
    // both together.
    box->setObjectName(QStringLiteral("GalleryColorCombo"));
    box->AddItems({QColor(210, 108, 139), QColor(220, 143, 139), QColor(226, 188, 148), QColor(138, 182, 158),
                   QColor(141, 148, 216), QColor(138, 116, 212), QColor(194, 113, 208), QColor(30, 30, 30)});
    // Needs the items to be in the box already; index 4 is the fifth colour, (141, 148, 216).
    box->setCurrentIndex(4);
    column->addWidget(box);
    // Takes up the spare height, so the box stays at the top of the frame.
    column->addStretch(1);
    return frame;
}

QPixmap ShootColorComboOpen(QWidget* window, const VLGallery::Look& look)
{
    auto* box = window->findChild<KTColorComboBox*>(QStringLiteral("GalleryColorCombo"));
    box->showPopup();
    VLGallery::Settle();
    // The pop-up is a window of its own, which a grab of the frame would miss; view()->window()
    // gives the top-level widget around the swatch grid. It must still be open here, so hidePopup
    // comes after.
    const QPixmap shot = VLGallery::ComposeWithPopup(window, box->view()->window(), look);
    box->hidePopup();
    return shot;
}

VLGallery::Registrar colorChoosersRegistrar(QStringLiteral("colorchoosers"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("color-dialog"), BuildColorDialog, {}, 200},
        {QStringLiteral("color-combo-open"), BuildColorCombo, ShootColorComboOpen, 60},
    };
});

} // namespace
