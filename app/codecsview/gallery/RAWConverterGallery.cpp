// The RAW converter dialog over a processor that develops nothing, with
// three camera presets, as the RAW reader shows it after the first preview.

#include "../tests/VLRAWProcessorStub.h"
#include "VLRAWConverterDialog.h"

#include <KTDocumentFactory.h>
#include <VLGallery.h>

namespace {

VLGallery::Registrar reg(QStringLiteral("rawconverter"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("raw-converter-dialog"),
         [] {
             if (!KTDocumentFactory::Instance())
                 KTDocumentFactory::InitInstance();
             static VLRAWProcessorStub processor;
             processor.presets = 3;
             return static_cast<QWidget*>(new VLRAWConverterDialog(processor));
         },
         {}, 400},
    };
});

} // namespace
