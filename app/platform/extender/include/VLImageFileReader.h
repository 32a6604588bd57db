#pragma once

// A reader of one or more image file formats, made and released by its
// image-file plug-in through the core's image file manager.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <VLImage.h>

class KTDocumentInterface;
class QWidget;
class VLCMSProfile;

class VLImageFileReader : public QObject
{
    Q_OBJECT

public:
    // Status of the last operation; bit values so that callers can test sets.
    enum Status
    {
        StatusOk = 0,
        StatusCancelled = 1,
        StatusMissing = 2,
        StatusNotAccessible = 4,
        StatusTooLarge = 8,
        StatusBroken = 16,
        StatusUnsupported = 32,
        StatusOutOfMemory = 64,
        StatusReadError = 256,
    };

    explicit VLImageFileReader(QObject* parent = nullptr);
    ~VLImageFileReader() override;

    virtual QString GetUID() const = 0;
    virtual QString GetName() const = 0;
    // The lower-case extensions (without the dot) the reader reads.
    virtual QStringList GetExtensions() const = 0;
    // Whether the reader can work at all here; true by default.
    virtual bool IsAvailable() const;
    virtual void Cancel() = 0;
    virtual QSize GetImageSize(const QString& fileName) = 0;
    virtual QImage ReadPreview(const QString& fileName) = 0;
    virtual VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& fileName, const QByteArray& options,
                                                   bool prompt, QWidget* parent) = 0;
    virtual VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& fileName, bool prompt, QWidget* parent) = 0;
    // A new document (the caller releases it through the document factory,
    // also when the status is not 0), or null.
    virtual KTDocumentInterface* ReadDocument(const QString& fileName, bool prompt, QWidget* parent) = 0;
    virtual void ReadInto(const QString& fileName, const QByteArray& options, KTDocumentInterface* document,
                          bool prompt, QWidget* parent) = 0;
    // The options of the last read.
    virtual QByteArray GetOptions() const = 0;
    virtual int GetStatus() const = 0;
    // The version of a newer program that wrote the file just read; empty by
    // default.
    virtual QString GetAppVersionOfCreatedFile() const;
    virtual void SetWorkingProfile(const VLCMSProfile& profile) = 0;

    // Set by the open command before a file is read into a new document; the
    // readers take it into their memory estimate.
    void SetOpenAsDocument(bool openAsDocument);
    bool IsOpenAsDocument() const;

signals:
    void ReadProgressRangeChanged(int minimum, int maximum);
    void ReadProgressChanged(int value);
    void ProgressStageChanged(const QString& stage);

private:
    bool m_openAsDocument = false;
};
