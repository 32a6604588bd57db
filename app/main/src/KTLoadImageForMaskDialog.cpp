#include "KTLoadImageForMaskDialog.h"

#include <AVX2LIB.h>
#include <VLDiagnostics.h>
#include <VLImageFileReader.h>

KTLoadImageForMaskDialog::CreateMask::CreateMask(VLImage<KTRGBA32i, 128, 128>& target, const QRect& rect,
                                                 bool vectorisable, bool maskType)
    : VLRegionProcessor(target, rect, vectorisable), m_maskType(maskType)
{
}

void KTLoadImageForMaskDialog::CreateMask::ProcessRun(KTRGBA32i* pixels, int count) const
{
    for (int i = 0; i < count; ++i)
        pixels[i] = Convert(pixels[i].value);
}

KTLoadImageForMaskDialog::KTLoadImageForMaskDialog(VLImageFileReader* reader, const QString& fileName, bool maskType,
                                                   QWidget* parent)
    : KTOperationProgress(parent), m_reader(reader), m_fileName(fileName), m_maskType(maskType)
{
    if (reader) {
        connect(reader, &VLImageFileReader::ReadProgressRangeChanged, this, &KTOperationProgress::SetProgressRange);
        connect(reader, &VLImageFileReader::ReadProgressChanged, this, &KTOperationProgress::SetProgressPos);
        connect(reader, &VLImageFileReader::ProgressStageChanged, this, &KTOperationProgress::SetProgressLabel);
    }
    connect(this, &KTLoadImageForMaskDialog::ConversionProgressRange, this, &KTOperationProgress::SetProgressRange,
            Qt::QueuedConnection);
    connect(this, &KTLoadImageForMaskDialog::ConversionPosition, this, &KTOperationProgress::SetProgressPos,
            Qt::QueuedConnection);
    connect(this, &KTLoadImageForMaskDialog::ConversionLabel, this, &KTOperationProgress::SetProgressLabel,
            Qt::QueuedConnection);
    connect(this, &KTDialog::Rejected, this, &KTLoadImageForMaskDialog::OnCancel);
}

KTLoadImageForMaskDialog::~KTLoadImageForMaskDialog()
{
    // The worker converts the image in place: it ends before the image goes.
    m_cancel.store(1, std::memory_order_release);
    WaitForFinished();
}

VLImage<KTRGBA32i, 128, 128>& KTLoadImageForMaskDialog::GetImage()
{
    return m_image;
}

void KTLoadImageForMaskDialog::OnCancel()
{
    m_cancel.store(1, std::memory_order_release);
}

void KTLoadImageForMaskDialog::Run()
{
    VL_ASSERT(m_reader);
    m_image = m_reader->ReadImage(m_fileName, false, nullptr);
    if (m_reader->GetStatus() != VLImageFileReader::StatusOk)
        return;
    CreateMask mask(m_image, QRect(0, 0, m_image.Width(), m_image.Height()), false, m_maskType);
    if (void* module = AVX2LIB::Instance()) {
        if (!VLGetIterativeVectorProcess()) {
            if (auto routine = reinterpret_cast<VLIterativeVectorRoutine>(
                    AVX2LIB::Resolve(module, "IterativeVectorProcess")))
                VLSetIterativeVectorProcess(routine);
        }
    }
    emit ConversionLabel(tr("Mask conversion"));
    emit ConversionProgressRange(0, m_image.Height());
    emit ConversionPosition(0);
    std::atomic<int> rows{0};
    VLIterativeProcess(mask, &m_cancel, [this, &rows] { emit ConversionPosition(rows.fetch_add(1) + 1); });
}
