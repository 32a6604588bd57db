#pragma once

// Relays the progress of a read or write job to its reader or writer object
// (and through it to a progress dialog) and tells the job whether it was
// cancelled. Made on the stack of the job step that reports through it;
// repeated ranges and values are not sent again.

#include <QObject>
#include <QString>

class QReadWriteLock;

class VLProgressProxy : public QObject
{
    Q_OBJECT

public:
    VLProgressProxy(QReadWriteLock* lock, const bool* cancelled, QObject* parent = nullptr);
    ~VLProgressProxy() override;

    void ChangeRange(int minimum, int maximum);
    // Stage -1 is always announced; another number only when it changes.
    void ChangeStage(const QString& name, int stage);
    // The job's cancel flag, read under the job's lock.
    bool IsCanceled() const;
    // Sends nothing once the job is cancelled, checked and sent under the
    // job's lock: after a cancel returned, no signal of this proxy is on its
    // way (its receiver may be gone).
    void SetSilentOnceCancelled();

public slots:
    void ChangeValue(int value);

signals:
    void RangeChanged(int minimum, int maximum);
    void ValueChanged(int value);
    void StageChanged(QString stageName);

private:
    template <typename Send>
    void SendUnlessSilenced(Send send);

    QReadWriteLock* m_lock;
    const bool* m_cancelled;
    bool m_silentOnceCancelled = false;
    int m_minimum = -1;
    int m_maximum = -1;
    int m_value = -1;
    int m_stage = -1;
};
