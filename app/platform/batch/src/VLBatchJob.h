#pragma once

// One session of the batch program: it runs a batch document on a thread of
// its own, files in parallel on a pool of workers, and reports in input
// order. Pause holds the next file; cancel abandons the current file and
// its partial output. Where a policy says ask, the job sends the question
// and waits for the answer (or a cancel).

#include "VLBatchJobDocument.h"
#include "VLBatchTesting.h"
#include "VLCMSProfile.h"
#include "VLCMSTransform.h"
#include "VLOutputRendering.h"

#include <QByteArray>
#include <QColorSpace>
#include <QSet>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class VLBatchJob
{
public:
    // Hands one whole frame (or, for the split-frame behaviour, part of one)
    // to the connection; called from the job's threads.
    using Sender = std::function<void(const QByteArray& bytes)>;

    enum Kind { Input = 0, Output, Processing, Naming, WriteToFormat, KindCount };

    VLBatchJob(const QString& id, Sender sender, const VLBatchTesting& testing);
    ~VLBatchJob();

    // False when a run is already going.
    bool Start(const QString& text, const int policies[KindCount]);
    void Pause();
    void Resume();
    void Cancel();
    // The answer to the question of `message` (16 to 20).
    void Answer(int message, int value, bool apply);

    struct Work;

    // What every file of a run shares, made once before the first: the
    // crop and transformation as the renderer takes them, the backdrop
    // pictures and the output profile with its conversion from sRGB.
    struct Prepared
    {
        KTOutputCrop crop;
        KTOutputTransformation transformation;
        KTOutputBackdrop backdrop;
        VLCMSProfile profile; // empty: no conversion
        VLCMSProfile sRGB;
        VLCMSTransform fromSRGB;
        QColorSpace colorSpace; // invalid: not embedded
    };

private:
    enum class Action { Skip, Stop, Retry, Overwrite, Cancelled };
    enum class Outcome { Next, Stop, Cancelled };

    void Run(QString text);
    Outcome Settle(int index, Work& work);
    Action Decide(Kind kind, int code, const QString& input, const QString& output);
    bool HoldWhilePaused();
    bool IsCancelled();
    QString OutputPath(int index, const Work& work, QString* why) const;
    bool CheckSettings(QString* why) const;
    void Prepare();

    void Send(int message, const QByteArray& fields);
    void SendLog(const QString& text);
    void SendError(const QString& input, const QString& output, Action action, int code);

    const QString m_id;
    const Sender m_send;
    const VLBatchTesting m_testing;
    VLBatchJobDocument m_document;
    Prepared m_prepared;
    int m_policies[KindCount] = { 2, 2, 2, 3, 2 };
    int m_applied[KindCount] = { -1, -1, -1, -1, -1 };
    // The inputs of the run and the outputs it wrote (canonical paths; the
    // run's thread only): "overwrite" never replaces them.
    QSet<QString> m_kept;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_started = false;   // guarded by m_mutex
    bool m_paused = false;    // guarded by m_mutex
    bool m_cancelled = false; // guarded by m_mutex
    int m_waitingFor = -1;    // question message awaiting its answer
    bool m_answered = false;
    int m_answerValue = 0;
    bool m_answerApply = false;
};
