#pragma once

// The handle of one batch run in the batch program. Every operation becomes
// one message carrying the session's id; every message of the program about
// that id comes back as one signal. Only the manager creates sessions; the
// caller deletes one when done, which releases it in the program.

#include "KTBatchManager.h"

#include <memory>

class KTBatchSessionPrivate;

class KTBatchManager::KTBatchSession : public QObject
{
    Q_OBJECT

public:
    ~KTBatchSession() override;

    // False when the run could not be handed to the program (no connection).
    bool Process(const QString& text);
    void Pause();
    void Resume();
    void Cancel();
    void InputRespond(KTBatchManager::InputPolicy answer, bool apply);
    void OutputRespond(KTBatchManager::OutputPolicy answer, bool apply);
    void ProcessingRespond(KTBatchManager::ProcessingPolicy answer, bool apply);
    void NamingRespond(KTBatchManager::NamingPolicy answer, bool apply);
    void WriteToFormatRespond(KTBatchManager::WriteToFormatPolicy answer, bool apply);

signals:
    void Paused();
    void Resumed();
    void Cancelled();
    void Aborted();
    void Finished();
    void Progress(int);
    void FileInProgress(QString inputFileName);
    void FileProcessed(QString inputFileName, QString outputFileName);
    void ProcessError(QString inputFileName, QString outputFileName, int action, int errorCode);
    void LogMessage(QString log);
    void ProgressRange(int, int);
    void InputQuestion();
    void OutputQuestion();
    void ProcessingQuestion();
    void NamingQuestion();
    void WriteToFormatQuestion();

private:
    friend class KTBatchManager;
    friend class KTBatchManagerPrivate;

    KTBatchSession(const QString& id, QObject* parent);

    void SessionPaused() { emit Paused(); }
    void SessionResumed() { emit Resumed(); }
    void SessionCancelled() { emit Cancelled(); }
    void SessionAborted() { emit Aborted(); }
    void SessionFinished() { emit Finished(); }
    void SessionProgress(int value) { emit Progress(value); }
    void SessionFileInProgress(const QString& input) { emit FileInProgress(input); }
    void SessionProgress(const QString& input, const QString& output) { emit FileProcessed(input, output); }
    void SessionLog(const QString& text) { emit LogMessage(text); }
    void SessionProgressRange(int minimum, int maximum) { emit ProgressRange(minimum, maximum); }
    void SessionError(const QString& input, const QString& output, int action, int code)
    {
        emit ProcessError(input, output, action, code);
    }
    void SessionInputQuestion() { emit InputQuestion(); }
    void SessionOutputQuestion() { emit OutputQuestion(); }
    void SessionProcessingQuestion() { emit ProcessingQuestion(); }
    void SessionNamingQuestion() { emit NamingQuestion(); }
    void SessionWriteToFormatQuestion() { emit WriteToFormatQuestion(); }

    std::unique_ptr<KTBatchSessionPrivate> d;
};
