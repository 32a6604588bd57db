#pragma once

// The general writer: flat images and flattened documents into the common
// bitmap formats, with the JPEG, PNG and TIFF options taken from an options
// block or asked in the format's dialog, and the maximum image and file
// sizes that export sets beforehand.

#include "VLCodecsWriteProcessor.h"

#include <VLImageFileWriter.h>

#include <QReadWriteLock>

class VLCodecsWriter : public VLImageFileWriter
{
    Q_OBJECT

public:
    static const QString UID;

    explicit VLCodecsWriter(QObject* parent = nullptr);
    ~VLCodecsWriter() override;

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

    // The one-line summary of an options block for a lower-case extension;
    // empty for formats without options.
    static QString DescribeCompressionSettings(const QString& extension, const QByteArray& options);

private:
    // Asks the format's options when its dialog is to be shown and hands
    // them to the running job; false when the dialog was cancelled.
    bool AskCompressionSettings(const QString& fileName, QWidget* parent);
    void Begin(VLCodecsWriteProcessor& job);
    void Run(VLCodecsWriteProcessor& job, bool prompt, QWidget* parent);
    void End(VLCodecsWriteProcessor& job);
    static VLImage<KTRGBA32i, 128, 128> Flatten(KTDocumentInterface* document);
    static VLCodecsWriteProcessor::Profiles SourceProfiles(KTDocumentInterface* document, const QString& fileName);

    mutable QReadWriteLock m_lock;
    VLCodecsWriteProcessor* m_currentProcessor = nullptr;
    int m_status = StatusOk;
    VLCodecsWriteProcessor::Properties m_formatProperties;
    // For the document's write under way: what its source file carried.
    VLCodecsWriteProcessor::Profiles m_keptProfiles;
};
