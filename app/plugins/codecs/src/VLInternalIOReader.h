#pragma once

// The reader object of the layered format (velx): reads documents, flat
// images, previews and sizes, settles the colour profile after a read
// (policies or questions), and keeps the status of the last read.

#include <VLImageFileReader.h>

#include <VLCMSProfile.h>

#include <QReadWriteLock>

class VLInternalReadProcessor;

class VLInternalIOReader : public VLImageFileReader
{
    Q_OBJECT

public:
    static const QString UID;

    explicit VLInternalIOReader(QObject* parent = nullptr);
    ~VLInternalIOReader() override;

    QString GetUID() const override;
    QString GetName() const override;
    QStringList GetExtensions() const override;
    bool IsAvailable() const override;
    void Cancel() override;
    QSize GetImageSize(const QString& fileName) override;
    QImage ReadPreview(const QString& fileName) override;
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& fileName, const QByteArray& options, bool prompt,
                                           QWidget* parent) override;
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& fileName, bool prompt, QWidget* parent) override;
    KTDocumentInterface* ReadDocument(const QString& fileName, bool prompt, QWidget* parent) override;
    void ReadInto(const QString& fileName, const QByteArray& options, KTDocumentInterface* document, bool prompt,
                  QWidget* parent) override;
    QByteArray GetOptions() const override;
    int GetStatus() const override;
    QString GetAppVersionOfCreatedFile() const override;
    void SetWorkingProfile(const VLCMSProfile& profile) override;

    // Chooses the profile the new document carries and whether its pixels
    // are converted; false when the user declined a question.
    bool AskColorProfile(const VLCMSProfile& fileProfile, VLCMSProfile& target, bool& convert,
                         const QString& fileName, QWidget* parent, bool prompt);

private:
    enum class Result
    {
        Document,
        Image,
        Into,
    };
    // Runs the whole read of one file with job; false when it failed.
    void Read(VLInternalReadProcessor& job, Result result, bool prompt, QWidget* parent);

    mutable QReadWriteLock m_lock;
    VLInternalReadProcessor* m_job = nullptr;
    int m_status = StatusOk;
    QString m_appVersion;
    VLCMSProfile m_workingProfile;
};
