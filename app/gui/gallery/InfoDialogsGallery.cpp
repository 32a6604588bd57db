// The information dialogs: file info of a photo with camera data (both
// tabs), its EXIF list, and the font dialog with a typed size.

#include "ExifDialog.h"
#include "KTFileInfoDialog.h"
#include "KTFontDialog.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <VLEXIFElement.h>
#include <VLGallery.h>

#include <QTabWidget>

namespace {

QList<VLEXIFElement> PhotoExif()
{
    // Each element is a type number with its value as text. Fractions stay as written, so 56/10 is
    // passed on as it is and not as 5.6.
    const auto e = [](int type, const char* value) { return VLEXIFElement(type, QString::fromLatin1(value)); };
    return {e(7, "Harbour at dawn"),  e(23, "A. Photographer"), e(8, "Fishing boats leaving the harbour."),
            e(37, "(c) 2026 A. Photographer"), e(9, "Camera maker"), e(10, "Model 7"),
            e(16, "300/1"),           e(21, "Camera firmware 1.2"), e(22, "2026:05:01 07:12:44"),
            e(47, "2026:05:01 06:58:02"), e(38, "1/250"), e(52, "56/10"), e(44, "200"), e(59, "0"),
            e(60, "35/1"),            e(68, "6000"), e(69, "4000"), e(80, "JPEG")};
}

QWidget* FileInfo(int tab)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(600, 400));
    document->SetExif(PhotoExif());
    auto* dialog = new KTFileInfoDialog;
    // The document gets its size and camera data before it is loaded into the dialog.
    dialog->Load(document);
    dialog->findChild<QTabWidget*>(QStringLiteral("m_pTabArea"))->setCurrentIndex(tab);
    // destroyed is sent from the QObject destructor, after the dialog's own destructor has run, so
    // the document outlives all use by the dialog. The pointer is captured by value because the
    // local is gone by then.
    QObject::connect(dialog, &QObject::destroyed, [document] { KTDocumentFactory::Instance()->Release(document); });
    return dialog;
}

QWidget* Exif()
{
    auto* dialog = new ExifDialog;
    dialog->SetExifData(PhotoExif());
    return dialog;
}

QWidget* Font()
{
    // The size is 64 points. Qt substitutes another family where this one isn't installed, so the
    // picture depends on the machine's fonts.
    QFont font(QStringLiteral("Liberation Sans"), 64);
    font.setBold(true);
    font.setItalic(true);
    return new KTFontDialog(font, nullptr, Qt::Tool);
}

// A builder takes no arguments, so small lambdas fix the tab: 0 for the description and 1 for the
// camera data.
const VLGallery::Registrar kInfoDialogsGallery(QStringLiteral("infodialogs"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("file-info-description"), [] { return FileInfo(0); }, {}, 40},
        {QStringLiteral("file-info-camera"), [] { return FileInfo(1); }, {}, 40},
        {QStringLiteral("exif"), Exif, {}, 40},
        {QStringLiteral("font"), Font, {}, 40},
    };
});

} // namespace
