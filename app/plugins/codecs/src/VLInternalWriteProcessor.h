#pragma once

// The write job of the layered format: one document (or one flat image) to
// one velx file. The file is written beside the target and put in its place
// only when the whole write succeeded and was not cancelled, so a failed,
// cancelled or interrupted save never harms the previous file.
//
// Pixel planes are snapshotted under their locks (sharing tiles) and coded
// as PNG on the global thread pool, several at once, while the job writes
// them out in file order.

#include "VelmoraFileFormat/VLInternalFormat.h"

#include <QByteArray>
#include <QReadWriteLock>
#include <QString>

#include <KTRGBA32i.h>
#include <VLImage.h>

class KTDocumentInterface;
class QFileDevice;
class QIODevice;
class QObject;
class VLProgressProxy;

class VLInternalWriteProcessor
{
public:
    enum Status
    {
        StatusOk = 0,
        StatusWriteError = 2,
        // A write found the disk full (the writer's insufficient-space status).
        StatusNoDiskSpace = 8,
    };

    VLInternalWriteProcessor(QObject* owner, KTDocumentInterface* document, const QString& path);
    VLInternalWriteProcessor(QObject* owner, const VLImage<KTRGBA32i, 128, 128>* image, const QString& path);
    ~VLInternalWriteProcessor();

    void WriteDocument();
    void WriteImage();

    int GetStatus() const;
    bool IsCanceled() const;
    void Cancel();

    // A test seam: called on the job's thread before each step of a
    // document write with the step's name ("layers", "selection",
    // "channels", "paths", "samples", "meta", and "commit" just before the
    // written file is put in place). Null removes it.
    using StepHook = void (*)(const char* step);
    static void SetStepHook(StepHook hook);

    // A fresh, empty "~velx{uuid}.png" in the temporary folder, made
    // exclusively; empty after a few names that could not be made.
    static QString MakeTemporaryPngPath();
    // The EXIF blob: each element's tag and raw value.
    static QByteArray EncodeExif(const QList<VLEXIFElement>& elements);

private:
    struct PngQueue;

    void WriteDocumentFile();
    bool WriteHeaderAndBlobs(QIODevice* file);
    bool WriteLayers(QIODevice* file, PngQueue& queue);
    bool WriteLayerBlock(QIODevice* file, PngQueue& queue, uint index, int kind);
    bool WriteSelection(QIODevice* file, PngQueue& queue);
    bool WriteChannels(QIODevice* file, PngQueue& queue);
    bool WritePaths(QIODevice* file);
    bool WriteSamples(QIODevice* file);
    void AddGuides();
    bool WriteMetaBlock(QIODevice* file);
    // The coded mask of a layer and its header; false when it failed.
    bool TakeMask(PngQueue& queue, uint index, VLInternalFormat::MaskHeader& mask, QByteArray& png);
    // A selection or channel header and its PNG.
    template <class Header>
    bool WritePlane(QIODevice* file, Header& header, const QByteArray& png, const char* payloadError);
    bool WritePayload(QIODevice* file, const QByteArray& bytes);
    bool WriteBlockType(QIODevice* file, quint16 type);
    void Fail(const QString& message, const char* source, int line);
    bool Commit(QFileDevice* file);
    // A failed write is a full disk when the file says so.
    void NoteFullDisk(const QFileDevice& file);
    void Connect(VLProgressProxy* proxy);

    QObject* m_owner;
    KTDocumentInterface* m_document = nullptr;
    const VLImage<KTRGBA32i, 128, 128>* m_image = nullptr;
    QString m_path;
    int m_status = StatusOk;
    mutable QReadWriteLock m_lock;
    bool m_cancelled = false;
    bool m_committing = false; // the file is being put in place: too late to cancel
    VLProgressProxy* m_progress = nullptr;
    VLInternalFormat::MetaData m_meta;
    quint32 m_runningSum = 0;
};
