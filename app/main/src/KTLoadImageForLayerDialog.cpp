#include "KTLoadImageForLayerDialog.h"

#include <VLDiagnostics.h>
#include <VLImageFileReader.h>

KTLoadImageForLayerDialog::KTLoadImageForLayerDialog(VLImageFileReader* reader, const QString& fileName,
                                                     QWidget* parent)
    : KTOperationProgress(parent), m_reader(reader), m_fileName(fileName)
{
    if (reader) {
        connect(reader, &VLImageFileReader::ReadProgressRangeChanged, this, &KTOperationProgress::SetProgressRange);
        connect(reader, &VLImageFileReader::ReadProgressChanged, this, &KTOperationProgress::SetProgressPos);
        connect(reader, &VLImageFileReader::ProgressStageChanged, this, &KTOperationProgress::SetProgressLabel);
    }
}

KTLoadImageForLayerDialog::~KTLoadImageForLayerDialog()
{
    // The worker writes the image: it ends before the image goes.
    WaitForFinished();
}

VLImage<KTRGBA32i, 128, 128>& KTLoadImageForLayerDialog::GetImage()
{
    return m_image;
}

void KTLoadImageForLayerDialog::Run()
{
    VL_ASSERT(m_reader);
    m_image = m_reader->ReadImage(m_fileName, false, nullptr);
}
