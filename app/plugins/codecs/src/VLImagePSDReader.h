#pragma once

// The PSD reader: PSD files into new layered documents, flattened images,
// previews or canvas sizes, behind progress dialogs and with the
// colour-profile questions when the call is interactive and made on the GUI
// thread; silently with the working profile otherwise. A read that fails
// hands out no document.

#include <VLImageFileReader.h>

#include <VLCMSProfile.h>

#include <QReadWriteLock>

class VLImagePSDReadProcessor;

class VLImagePSDReader : public VLImageFileReader
{
    Q_OBJECT

public:
    static const QString UID;
    static QString Name();
    static QStringList Extensions();

    explicit VLImagePSDReader(QObject* parent = nullptr);
    ~VLImagePSDReader() override;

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
    void SetWorkingProfile(const VLCMSProfile& profile) override;

private:
    // Steps 1 to 3 of every read; true when the document was converted and
    // the status is 0.
    bool Read(VLImagePSDReadProcessor& job, bool prompt, QWidget* parent);
    void StoreStatus(const VLImagePSDReadProcessor& job);

    mutable QReadWriteLock m_lock;
    VLImagePSDReadProcessor* m_job = nullptr;
    int m_status = StatusOk;
    VLCMSProfile m_workingProfile;
};
