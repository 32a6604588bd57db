// The RAW converter dialog over a processor that develops nothing, with
// three camera presets, as the RAW reader shows it after the first preview.

#include "../tests/VLRAWProcessorStub.h"
#include "VLRAWConverterDialog.h"

#include <KTDocumentFactory.h>
#include <KTViewport.h>
#include <VLDocumentView.h>
#include <VLGallery.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// The preview renders on the viewport's own threads: its screens run until
// the canvas shows the developed picture's colours.
QPixmap Shoot(QWidget* dialog, const VLGallery::Look&)
{
    auto* view = dialog->findChild<VLDocumentView*>(QStringLiteral("m_pDocumentView"));
    QElapsedTimer clock;
    clock.start();
    while (view && clock.elapsed() < 20000) {
        VLGallery::Settle();
        const QImage shot = view->viewport()->grab().toImage();
        if (shot.pixelColor(shot.rect().center()).blue() == 140)
            break;
        QEventLoop loop;
        QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return dialog->grab();
}

VLGallery::Registrar rawconverterEntries(QStringLiteral("rawconverter"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("raw-converter-dialog"),
         [] {
             if (!KTDocumentFactory::Instance())
                 KTDocumentFactory::InitInstance();
             static VLRAWProcessorStub processor;
             processor.presets = 3;
             return static_cast<QWidget*>(new VLRAWConverterDialog(processor));
         },
         Shoot, 400},
    };
});

} // namespace
