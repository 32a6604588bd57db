// The three option dialogs as the writer shows them, the JPEG one with its
// advanced options open, and the TIFF widget as an export page hosts it.

#include "VLJPEGCompressionDialog.h"
#include "VLPNGCompressionDialog.h"
#include "VLTIFFCompressionDialog.h"
#include "VLTIFFCompressionWidget.h"

#include <KTSettingsWidget.h>
#include <VLGallery.h>

namespace {

template <class Dialog>
QWidget* Titled(Dialog* dialog, const char* title)
{
    dialog->setWindowTitle(QString::fromLatin1(title));
    return dialog;
}

VLGallery::Registrar compressionEntries(QStringLiteral("compression"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("jpeg-dialog"),
         [] {
             auto* dialog = new VLJPEGCompressionDialog;
             for (KTSettingsWidget* page : dialog->findChildren<KTSettingsWidget*>())
                 page->SetAdvancedVisible(true);
             return Titled(dialog, "JPEG compression settings");
         },
         {}, 120},
        {QStringLiteral("png-dialog"),
         [] { return Titled(new VLPNGCompressionDialog, "PNG compression settings"); }, {}, 120},
        {QStringLiteral("tiff-dialog"),
         [] { return Titled(new VLTIFFCompressionDialog, "TIFF compression settings"); }, {}, 120},
        {QStringLiteral("tiff-widget"),
         [] {
             auto* widget = new VLTIFFCompressionWidget;
             widget->RestoreSettings(QByteArray());
             return widget;
         },
         {}, 60},
    };
});

} // namespace
