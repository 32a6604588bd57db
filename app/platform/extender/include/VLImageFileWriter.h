#pragma once

// A writer of one or more image file formats, made and released by its
// image-file plug-in through the core's image file manager.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <VLImage.h>

class KTDocumentInterface;
class QWidget;

class VLImageFileWriter : public QObject
{
    Q_OBJECT

public:
    enum Status
    {
        StatusOk = 0,
        StatusLocked = 1,
        StatusWriteError = 2,
        StatusCancelled = 4,
        StatusNoDiskSpace = 8,
    };

    enum FormatFlag
    {
        // The format keeps the whole document with its layers.
        FormatKeepsLayers = 4,
    };

    // Keys of SetFormatProperty.
    enum FormatProperty
    {
        PropertyExportSize = 1,
        PropertyExportFileSizeLimit = 2,
    };

    explicit VLImageFileWriter(QObject* parent = nullptr);
    ~VLImageFileWriter() override;

    virtual QString GetUID() const = 0;
    virtual QString GetName() const = 0;
    virtual QStringList GetExtensions() const = 0;
    // FormatFlag bits of a lower-case extension; 0 by default.
    virtual int GetFormatFlags(const QString& extension) const;
    // A per-format property for the next write; ignored by default.
    virtual void SetFormatProperty(const QString& extension, int key, const QVariant& value);
    virtual void Cancel() = 0;
    virtual bool IsAvailable() const;
    virtual void WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QByteArray& options,
                            const QString& fileName, bool prompt, QWidget* parent) = 0;
    virtual void WriteImage(const VLImage<KTRGBA32i, 128, 128>& image, const QString& fileName, bool prompt,
                            QWidget* parent) = 0;
    virtual void WriteDocument(KTDocumentInterface* document, const QString& fileName, const QByteArray& options,
                               bool prompt, QWidget* parent) = 0;
    virtual void WriteDocument(KTDocumentInterface* document, const QString& fileName, bool prompt,
                               QWidget* parent) = 0;
    virtual QByteArray GetOptions() const = 0;
    virtual int GetStatus() const = 0;

signals:
    void WriteProgressRangeChanged(int minimum, int maximum);
    void WriteProgressChanged(int value);
    void ProgressStageChanged(const QString& stage);
};
