#pragma once

// The read job of the layered format: one velx file into a document (or its
// preview, or its size). Every length, offset and pixel plane of the file is
// treated as crafted: reads never pass the data the file holds, PNG planes
// are checked and bounded before pixels exist, and a failed step ends the
// read with its status.

#include "VelmoraFileFormat/VLInternalFormat.h"

#include <QHash>
#include <QImage>
#include <QReadWriteLock>
#include <QSet>
#include <QString>
#include <QVector>

#include <KTRGBA32i.h>
#include <VLCMSProfile.h>
#include <VLImage.h>

class KTDocumentInterface;
class QFile;
class QIODevice;
class VLInternalIOReader;
class VLProgressProxy;

class VLInternalReadProcessor
{
public:
    enum Status
    {
        StatusOk = 0,
        StatusMissing = 2,
        StatusNotAccessible = 4,
        StatusTooLarge = 8,
        StatusBroken = 16,
        StatusNotThisFormat = 32,
        StatusOutOfMemory = 64,
        StatusReadError = 256,
    };

    // Without a document a new one is made, unless makeDocument is false (a
    // preview or size read needs none).
    VLInternalReadProcessor(const QString& fileName, QObject* owner, KTDocumentInterface* document = nullptr,
                            bool makeDocument = true);
    ~VLInternalReadProcessor();

    void Read();
    void ReadPreview();
    static QSize ReadImageSize(const QString& fileName);

    void FlattenDocument();
    void RequestBlend();
    KTDocumentInterface* TakeDocument();
    VLCMSProfile GetFileProfile() const;
    VLImage<KTRGBA32i, 128, 128> GetImage() const { return m_image; }
    QImage GetPreviewImage() const { return m_preview; }
    int GetStatus() const { return m_status; }
    QString GetFileName() const { return m_fileName; }
    KTDocumentInterface* GetDocument() const { return m_document; }
    QString GetAppVersion() const { return m_appVersion; }
    // The file's end is damaged: its meta block or trailer is missing, cut
    // or wrong, or the meta block could not be applied whole. The document
    // holds what the blocks before it held.
    bool IsMetaDamaged() const { return m_metaDamaged; }
    // An adjustment layer's stored settings were refused (damaged): the
    // layer keeps its defaults, and the document opens modified so that
    // they never replace the file's settings unasked.
    bool IsSettingsRefused() const { return m_settingsRefused; }

    void Cancel();
    bool IsCanceled() const;

    void ConvertColors(const VLCMSProfile& target, bool convert);
    // The colour conversion after a read, for any reader's document: with
    // convert false, or either profile empty, only the target is set;
    // otherwise raster layers and text colours go from the document's
    // profile to the target. Stops between layers once the proxy's job is
    // cancelled.
    static void ConvertToProfile(KTDocumentInterface* document, const VLCMSProfile& target, bool convert,
                                 VLProgressProxy* proxy);
    static void ConvertRasterLayer(KTDocumentInterface* document, uint index, const VLCMSProfile& from,
                                   const VLCMSProfile& to, VLProgressProxy* proxy);

    // Decodes byteCount bytes of PNG at the device's position into target.
    bool ReadRaster(QIODevice* device, VLImage<KTRGBA32i, 128, 128>* target, qint64 byteCount);
    bool ReadThumbnail(QIODevice* device, qint64 byteCount, QImage* out);

    // A test seam: called on the job's thread with the file's name once the
    // file is open and its planes surveyed, just before they are decoded
    // ahead. Null removes it.
    using ReadAheadHook = void (*)(const QString& fileName);
    static void SetReadAheadHook(ReadAheadHook hook);

private:
    bool OpenAndReadHeader(QFile& file, VLInternalFormat::FileHeader& header);
    bool ReadBlocks(QFile& file);
    bool ReadLayerBlock(QFile& file);
    bool ReadSelectionBlock(QFile& file);
    bool ReadChannelBlock(QFile& file);
    bool ReadPathBlock(QFile& file);
    bool ReadSamplesBlock(QFile& file);
    bool ReadBlobs(QFile& file, const VLInternalFormat::FileHeader& header, qint64 blobStart);
    // The file is the single-image form, which ends with its one layer.
    bool IsImageForm(const VLInternalFormat::FileHeader& header) const;
    bool ReadMetaBlock(QFile& file);
    void ApplyEntry(const QJsonObject& entry, QList<uint>& clipping);
    bool ApplyGroupEntry(const QJsonObject& entry, uint index);
    bool ApplyFillEntry(const QJsonObject& entry, uint index);
    bool ApplyMaskEntry(const QJsonObject& entry, uint index);
    bool ReadBlob(QFile& file, qint64 position, quint64 size, QByteArray* bytes);
    void ReadFile();
    // Decodes the pixel planes of the blocks ahead, side by side on the pool
    // (the blocks are then read in order as always and take them from here).
    void DecodePlanesAhead(QFile& file);
    void SetFailed(int status);
    void Connect(VLProgressProxy* proxy);
    // The index a layer stored at `stored` has in the document being built;
    // -1 when that layer was not made.
    int ActualIndex(int stored) const;

    QObject* m_owner;
    VLImage<KTRGBA32i, 128, 128> m_image;
    QImage m_preview;
    QString m_fileName;
    int m_status = StatusOk;
    QString m_appVersion;
    mutable QReadWriteLock m_lock;
    bool m_cancelled = false;
    KTDocumentInterface* m_document = nullptr;
    VLProgressProxy* m_progress = nullptr;
    VLInternalFormat::MetaData m_meta;
    quint32 m_runningSum = 0;
    bool m_metaDamaged = false;
    bool m_settingsRefused = false;
    // Where the meta text starts (just after the meta block's header), -1
    // while no meta block was met, and whether its stated length reaches
    // the end of the file.
    qint64 m_metaAt = -1;
    bool m_metaReachesEnd = false;
    // Blocks begun, and whether the stream ended exactly at the file's end
    // (not inside a block type).
    int m_blocksRead = 0;
    bool m_blocksEndAtEnd = false;
    // Per layer block in file order: whether its layer was made.
    QVector<bool> m_blockLayersMade;
    // Stored indexes of block layers that were not made, ascending.
    QVector<int> m_skippedStored;
    // Text layers (by identifier) that took the pixels the file kept for
    // them: their meta entries must not draw them again.
    QSet<QString> m_keptTextPixels;
    // Planes decoded ahead, by their position in the file, with the byte
    // count they were decoded from. One that failed is not here: the
    // ordered read decodes it again and reports what went wrong.
    struct PlaneAhead
    {
        qint64 bytes = 0;
        VLImage<KTRGBA32i, 128, 128> image;
    };
    QHash<qint64, PlaneAhead> m_planesAhead;
};
