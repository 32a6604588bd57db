#pragma once

// The writer object of the layered format (velx): writes documents and flat
// images, behind a progress dialog when asked from the GUI thread, and keeps
// the status of the last write. A write with 1 GiB or less free on the
// target's volume is refused before anything is written.

#include <VLImageFileWriter.h>

#include <QReadWriteLock>

class VLInternalWriteProcessor;

class VLInternalIOWriter : public VLImageFileWriter
{
    Q_OBJECT

public:
    static const QString UID;
    static constexpr quint64 MinimumFreeSpace = 1073741824;

    explicit VLInternalIOWriter(QObject* parent = nullptr);
    ~VLInternalIOWriter() override;

    QString GetUID() const override;
    QString GetName() const override;
    QStringList GetExtensions() const override;
    int GetFormatFlags(const QString& extension) const override;
    void SetFormatProperty(const QString& extension, int key, const QVariant& value) override;
    void Cancel() override;
    bool IsAvailable() const override;
    void WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QByteArray& options, const QString& fileName,
                    bool prompt, QWidget* parent) override;
    void WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QString& fileName, bool prompt,
                    QWidget* parent) override;
    void WriteDocument(KTDocumentInterface* document, const QString& fileName, const QByteArray& options,
                       bool prompt, QWidget* parent) override;
    void WriteDocument(KTDocumentInterface* document, const QString& fileName, bool prompt,
                       QWidget* parent) override;
    QByteArray GetOptions() const override;
    int GetStatus() const override;

    // The free bytes on the volume of a path; a seam for tests.
    using SpaceQuery = quint64 (*)(const QString& path);
    static void SetSpaceQuery(SpaceQuery query);

private:
    void Run(VLInternalWriteProcessor& job, bool document, bool prompt, QWidget* parent);

    mutable QReadWriteLock m_lock;
    VLInternalWriteProcessor* m_imageJob = nullptr;
    VLInternalWriteProcessor* m_documentJob = nullptr;
    int m_status = StatusOk;
};
