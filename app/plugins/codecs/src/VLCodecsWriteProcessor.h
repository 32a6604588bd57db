#pragma once

// The write job of the general writer: one flat image into one bitmap file.
// Pixels are copied once, row by row, into the library's image (the cancel
// flag read a row), the format's options and properties are applied, the
// file is encoded in memory and replaces the target only when everything
// succeeded: a cancelled or failed write leaves the file it would replace
// as it was. PNG files in RGB or RGBA, not interlaced, and RGB TIFF files,
// neither resized, are encoded by the program's own encoders instead, in
// bands of rows on the thread pool straight from the image's rows
// (VLPngBands, VLTiffStrips).

#include <QHash>
#include <QMap>
#include <QReadWriteLock>
#include <QPair>
#include <QString>
#include <QVariant>

#include <KTRGBA32i.h>
#include <VLImage.h>
#include <VLJPEGCompressionSettings.h>
#include <VLPNGCompressionSettings.h>
#include <VLTIFFCompressionSettings.h>

#include <functional>

class QSaveFile;
class QSize;
class VLCodecsWriter;
class VLProgressProxy;

class VLCodecsWriteProcessor
{
public:
    enum Status
    {
        StatusOk = 0,
        StatusWriteError = 2,
        StatusCancelled = 4,
        StatusNoDiskSpace = 8,
    };
    enum FormatKind
    {
        NoFormat = 0,
        JPEGFormat = 1,
        PNGFormat = 2,
        TIFFFormat = 3,
    };

    using Properties = QHash<QString, QMap<int, QVariant>>;

    VLCodecsWriteProcessor(const QString& fileName, const VLImage<KTRGBA32i, 128, 128>& image,
                           VLCodecsWriter* owner);
    ~VLCodecsWriteProcessor();

    void Write();
    void Cancel();
    bool IsCanceled() const;
    int GetStatus() const { return m_status; }
    int GetFormatKind() const { return m_formatKind; }

    void SetJPEGSettings(const VLJPEGCompressionSettings& settings);
    void SetPNGSettings(const VLPNGCompressionSettings& settings);
    void SetTIFFSettings(const VLTIFFCompressionSettings& settings);
    void SetFormatProperties(const Properties& properties);
    QMap<int, QVariant> GetFormatProperties(const QString& extension) const;
    // Profiles of the image library (name, bytes) written as they are into
    // a JPEG beside the camera data: what its source file carried.
    using Profiles = QList<QPair<QByteArray, QByteArray>>;
    void SetKeptProfiles(const Profiles& profiles) { m_keptProfiles = profiles; }

    // The free bytes on the volume of a path; a seam for tests (null: the
    // system's answer).
    using SpaceQuery = quint64 (*)(const QString& path);
    static void SetSpaceQuery(SpaceQuery query);
    // A seam for tests: called on the job's thread with "rows" before the
    // pixels are copied and "written" once the new file is written but has
    // not replaced the target yet.
    using StepHook = void (*)(VLCodecsWriteProcessor& job, const char* step);
    static void SetStepHook(StepHook hook);

private:
    void Fail(quint64 uncompressedSize);
    // The size an export bound asks for (the image's own size without one).
    QSize ExportSize(const QString& suffix) const;
    bool UsesBands(const QString& coder, const QString& suffix) const;
    // Whether the file written holds no alpha: the picture then goes in as
    // it shows over white.
    bool HoldsNoAlpha(const QString& coder) const;
    void WriteBands(const QString& coder, VLProgressProxy& proxy);
    void WriteWithLibrary(const QString& coder, const QString& suffix, VLProgressProxy& proxy);
    // Writes the target through a file beside it that replaces it only when
    // body wrote everything and the job was not cancelled.
    void SaveFile(const std::function<void(QSaveFile& file)>& body);

    VLCodecsWriter* m_owner;
    VLImage<KTRGBA32i, 128, 128> m_image;
    Profiles m_keptProfiles;
    QString m_fileName;
    int m_status = StatusOk;
    mutable QReadWriteLock m_lock;
    bool m_canceled = false;
    // The last file write failed for lack of space.
    bool m_fullDisk = false;
    int m_formatKind = NoFormat;
    VLJPEGCompressionSettings m_jpeg;
    VLPNGCompressionSettings m_png;
    VLTIFFCompressionSettings m_tiff;
    Properties m_formatProperties;
};

// The encoder's progress callback; client is the job's VLProgressProxy.
// False (stop) once the job is cancelled.
bool WriteProgressMonitor(const char* text, qint64 offset, quint64 extent, void* client);
