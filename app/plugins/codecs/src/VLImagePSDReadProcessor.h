#pragma once

// The read job of the PSD reader: one PSD file into a new layered document
// (raster, text and adjustment layers with their masks, blend modes,
// opacity, visibility and clipping, the canvas and the ICC profile), into
// its preview, or only its size. Each layer record is decoded by a task of
// the job's own thread pool (so a read that itself runs on the global pool
// never waits for work queued behind it); the records take their turns in
// file order to enter the document, each exactly once. Everything the file
// says is checked before it sizes memory: rectangles, lengths and counts.

#include <KTRGBA32i.h>
#include <VLCMSProfile.h>
#include <VLImage.h>

#include <QImage>
#include <QObject>
#include <QReadWriteLock>
#include <QSize>
#include <QString>

#include <atomic>

class KTDocumentInterface;
class VLProgressProxy;

namespace psd {
struct Layer;
}

class VLImagePSDReadProcessor : public QObject
{
    Q_OBJECT

public:
    enum Status
    {
        StatusOk = 0,
        StatusCancelled = 1,
        StatusMissing = 2,
        StatusBroken = 16,
        StatusUnsupported = 32,
        StatusOutOfMemory = 64,
    };

    // reader receives the progress signals (may be null).
    VLImagePSDReadProcessor(const QString& fileName, QObject* reader);
    ~VLImagePSDReadProcessor() override;

    void Read();
    bool ReadPreview();
    static QSize ReadImageSize(const QString& fileName);

    void Cancel();
    bool IsCancelled() const;
    int GetStatus() const { return m_status; }
    QString GetFileName() const { return m_fileName; }

    void ConvertToProfile(const VLCMSProfile& profile, bool convert);
    void StoreFlattenedImage();
    void RequestBlendAll();
    KTDocumentInterface* TakeDocument();
    // Releases the document (a failed read hands out none).
    void ReleaseDocument();
    VLImage<KTRGBA32i, 128, 128> GetImage() const { return m_image; }
    QImage GetPreview() const { return m_preview; }
    VLCMSProfile GetICCProfile() const;
    KTDocumentInterface* GetDocument() const { return m_document; }

    // The text and adjustment layers of a record, inserted at index 1.
    bool AddTextLayer(const psd::Layer& record, const QString& name, uint index);
    static QString AdjustmentIdForType(uint32_t type);
    bool AddAdjustmentLayer(const QString& identifier, const psd::Layer& record, const QString& name, uint index);
    void SetAdjustmentParameters(const QString& identifier, const psd::Layer& record, uint index);
    void SendAdjustmentValue(const QString& identifier, const QByteArray& blob, uint index);

private:
    struct ReadState;
    struct Prepared;

    void ReadLayers(ReadState& state);
    // A file without layer records: its merged image as the one layer.
    void ReadMergedImage(ReadState& state);
    void HandleRecord(ReadState& state);
    Prepared PrepareRecord(const ReadState& state, psd::Layer& record);
    // Inserts the record's layer (or skips it); false when the document
    // refused it.
    void InsertRecord(ReadState& state, psd::Layer& record, Prepared& prepared);
    void ApplyLayerMask(ReadState& state, Prepared& prepared, const QString& name);
    void Fail(int status);
    void Connect(VLProgressProxy& proxy) const;

    QObject* m_reader;
    VLImage<KTRGBA32i, 128, 128> m_image;
    QImage m_preview;
    QString m_fileName;
    int m_status = StatusOk;
    mutable QReadWriteLock m_lock;
    bool m_cancelled = false;
    // The same flag for the document's composition, which reads it lock-free.
    std::atomic<bool> m_cancelledAtomic{false};
    KTDocumentInterface* m_document = nullptr;
    VLProgressProxy* m_proxy = nullptr;
};
