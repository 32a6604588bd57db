// The document dialogs: image size in percent, canvas size shrinking the
// width, auto crop, the print preview with a picture on an A4 page, the
// incomplete-document prompt, adding a folder to a batch under way and a
// new guide and the colour range samples.

#include "KTAddToBatchDialog.h"
#include "VLAutoCrop.h"
#include "VLCanvasSize.h"
#include "VLImageSize.h"
#include "VLNewGuideDialog.h"
#include "VLSelectColorRangeDialog.h"
#include "VLIncompleteDocumentInfo.h"
#include "VLPrintPreviewDialog.h"

#include <VLGallery.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPageSize>
#include <QProgressBar>

namespace {

QWidget* DialogsImageSize()
{
    auto* dialog = new VLImageSize(72, QSize(3000, 2000));
    // The children are reached by object name, so these strings must match the names the dialog
    // gives them. The unit is switched before the value is entered, so 50 is read in the new unit:
    // as a percentage, 50 of 3000 is a width of 1500.
    dialog->findChild<QComboBox*>(QStringLiteral("m_pWidthUnits"))->setCurrentIndex(1);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pNewWidth"))->setValue(50);
    return dialog;
}

// A strip full of samples, the preview of a soft selection and a tolerance.
QWidget* DialogsColorRange()
{
    auto* dialog = new VLSelectColorRangeDialog;
    for (int i = 0; i < 256; ++i) {
        // The steps keep every component inside what fromHsv accepts: hue 0 to 359, saturation 90
        // to 249, value 120 to 245. For i = 100 they give hue 340, saturation 110 and value 230.
        // As 7 and 360 share no factor, the 256 hues all differ.
        const QColor colour = QColor::fromHsv((i * 7) % 360, 90 + (i * 13) % 160, 120 + (i * 5) % 130);
        dialog->AddColor(colour, colour);
    }
    dialog->SelectColor(3);
    dialog->SetTolerance(32);
    // Grey levels between black and white stand for partly selected pixels, which a pure black and
    // white mask could not show.
    QImage preview = VLGallery::SamplePicture(440, 300, 11).convertToFormat(QImage::Format_Grayscale8);
    dialog->SetPreview(QPixmap::fromImage(preview));
    return dialog;
}

QWidget* DialogsCanvasSize()
{
    auto* dialog = new VLCanvasSize(72, QSize(800, 600));
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pNewWidth"))->setValue(400);
    return dialog;
}

QWidget* DialogsPrintPreview()
{
    auto* dialog = new VLPrintPreviewDialog;
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("m_pPrinter"));
    // The last entry is found by count, since the length of the list is not known here. An empty
    // list gives -1, which QComboBox takes as no selection.
    printers->setCurrentIndex(printers->count() - 1);
    auto* pages = dialog->findChild<QComboBox*>(QStringLiteral("m_pPageSize"));
    // The page is looked up by its stored id, so its place in the list and its translated name do
    // not matter. An id that is not found gives -1 and clears the choice.
    pages->setCurrentIndex(pages->findData(int(QPageSize::A4)));
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pLeftMargin"))->setValue(15);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pTopMargin"))->setValue(15);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pRightMargin"))->setValue(15);
    dialog->findChild<QDoubleSpinBox*>(QStringLiteral("m_pBottomMargin"))->setValue(15);
    dialog->SetSource(VLGallery::SamplePicture(1200, 800, 7));
    dialog->setWindowTitle(QStringLiteral("harbour.velx"));
    return dialog;
}

QWidget* DialogsAddToBatch()
{
    // No operation of the dialog is started here, so a null model is passed and the labels and the
    // bar are filled by hand to look like a scan under way.
    auto* dialog = new KTAddToBatchDialog(nullptr);
    dialog->setWindowTitle(QStringLiteral("Add folders"));
    dialog->findChild<QLabel*>(QStringLiteral("m_pFolder"))->setText(QStringLiteral("Folder: /home/anna/Pictures/2026"));
    dialog->findChild<QLabel*>(QStringLiteral("m_pFile"))->setText(QStringLiteral("File:/home/anna/Pictures/2026/harbour.jpg"));
    auto* progress = dialog->findChild<QProgressBar*>(QStringLiteral("m_pProgress"));
    // The range comes before the value because QProgressBar ignores a value outside its range. At
    // 3 of 7 the bar is about 43 % full.
    progress->setRange(0, 7);
    progress->setValue(3);
    return dialog;
}

// This constant is initialised before main runs, when no widget may exist yet. The entries
// therefore hold functions, and a dialog is built only when its function is called.
const VLGallery::Registrar kDocumentDialogsGallery(QStringLiteral("documentdialogs"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("image-size"), DialogsImageSize, {}, 200},
        {QStringLiteral("canvas-size"), DialogsCanvasSize, {}, 200},
        {QStringLiteral("auto-crop"), [] { return new VLAutoCrop; }, {}, 200},
        {QStringLiteral("print-preview"), DialogsPrintPreview,
         [](QWidget* widget, const VLGallery::Look&) {
             // grab() renders the widget as it stands at that moment, so Settle has to come first.
             VLGallery::Settle();
             return widget->grab();
         },
         400},
        {QStringLiteral("incomplete-document"), [] { return new VLIncompleteDocumentInfo; }, {}, 60},
        {QStringLiteral("add-to-batch"), DialogsAddToBatch, {}, 80},
        {QStringLiteral("new-guide"), [] { return new VLNewGuideDialog; }, {}, 120},
        {QStringLiteral("color-range"), DialogsColorRange, {}, 200},
    };
});

} // namespace
