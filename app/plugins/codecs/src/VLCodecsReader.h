#pragma once

// The general reader: the common bitmap formats into flat 32-bit images,
// new documents or an existing document, behind progress dialogs and with
// the colour-profile questions when the call is interactive and made on the
// GUI thread; silently with the working profile otherwise.

#include <VLImageFileReader.h>

#include <VLCMSProfile.h>

#include <QReadWriteLock>

class VLCodecsReadProcessor;

class VLCodecsReader : public VLImageFileReader
{
    Q_OBJECT

public:
    static const QString UID;

    explicit VLCodecsReader(QObject* parent = nullptr);
    ~VLCodecsReader() override;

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
    void SetStatusFrom(const VLCodecsReadProcessor& job);
    // The colour-profile decision; false when a question was declined.
    // unreadable: the file embeds a profile that is left out.
    bool DecideProfile(const VLCMSProfile& embedded, bool unreadable, bool ask, const QString& fileName,
                       QWidget* parent, VLCMSProfile& target, bool& convert) const;

    mutable QReadWriteLock m_lock;
    VLCodecsReadProcessor* m_job = nullptr;
    int m_status = StatusOk;
    VLCMSProfile m_workingProfile;
    QByteArray m_options;
};
