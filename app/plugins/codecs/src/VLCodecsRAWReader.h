#pragma once

// The camera RAW reader: every extension the camera RAW layer lists, into
// flat images, new documents or an existing document. Each call makes a RAW
// read job and drives it behind progress dialogs when the call is
// interactive and made on the GUI thread. The development settings of the
// last read without given options are kept as the reader's options, so a
// caller can repeat the same development later.
//
// The developed image carries the working profile: no colour-profile
// questions are asked and nothing is converted.

#include <VLImageFileReader.h>

#include <VLCMSProfile.h>

#include <QReadWriteLock>

class VLCodecsRAWReadProcessor;
class VLRAWProcessor;

class VLCodecsRAWReader : public VLImageFileReader
{
    Q_OBJECT

public:
    static const QString UID;
    static QString Name();

    explicit VLCodecsRAWReader(QObject* parent = nullptr);
    ~VLCodecsRAWReader() override;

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

    // A seam for tests: shows the converter dialog over the job and answers
    // 1 (accepted) or 0; waits for the dialog's last preview before it
    // returns. Null restores the real dialog (VLRAWConverterDialog).
    using ConverterDialog = int (*)(VLRAWProcessor& job, QWidget* parent);
    static void SetConverterDialog(ConverterDialog dialog);

private:
    void Begin(VLCodecsRAWReadProcessor& job, bool document);
    void End(VLCodecsRAWReadProcessor& job);
    // The job's run behind a prompt (or directly when no prompt may be
    // shown), or with the install offer of the basic decoder build.
    void RunWithoutDialog(VLCodecsRAWReadProcessor& job, bool prompt, QWidget* parent);
    void RunWithDialog(VLCodecsRAWReadProcessor& job, QWidget* parent);

    mutable QReadWriteLock m_lock;
    VLCodecsRAWReadProcessor* m_job = nullptr;
    int m_status = StatusOk;
    QByteArray m_options;
    VLCMSProfile m_workingProfile;
};
