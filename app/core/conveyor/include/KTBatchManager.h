#pragma once

// The application-wide batch manager. It starts the batch program, keeps a
// pipe session to it (in the user's private runtime folder, admitting only
// the program it started), opens batch sessions and routes the program's
// messages to them by id, and ends the program when the application ends.
// It also keeps the five exception policies (BatchExceptionPolicy.ini), the
// input actions of the batch view and the two input hooks.

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

class QAction;
class QMimeData;
class QModelIndex;
class KTBatchInputModel;
class KTBatchManagerPrivate;

class KTBatchManager : public QObject
{
    Q_OBJECT

public:
    class KTBatchSession;
    class KTInputUpdateHandler;
    class KTInputDnDHandler;

    // Values of stored policies; in answers the ask value means retry. Each
    // is an int underneath, so that a number that is no policy (the pages
    // show such a one as ask) can be held and compared without harm.
    enum InputPolicy : int { InputSkip = 0, InputStop = 1, InputAsk = 2 };
    enum OutputPolicy : int { OutputSkip = 0, OutputStop = 1, OutputAsk = 2 };
    enum ProcessingPolicy : int { ProcessingSkip = 0, ProcessingStop = 1, ProcessingAsk = 2 };
    enum NamingPolicy : int { NamingOverwrite = 0, NamingSkip = 1, NamingStop = 2, NamingAsk = 3 };
    enum WriteToFormatPolicy : int { WriteToFormatSkip = 0, WriteToFormatStop = 1, WriteToFormatAsk = 2 };
    Q_ENUM(InputPolicy)
    Q_ENUM(OutputPolicy)
    Q_ENUM(ProcessingPolicy)
    Q_ENUM(NamingPolicy)
    Q_ENUM(WriteToFormatPolicy)

    static void InitInstance(const QString& settingsFolder);
    static KTBatchManager* Instance();
    static void ReleaseInstance();

    // The socket path of the batch program's pipe ("VelmoraBatchProcessing"
    // in the private runtime folder); empty when there is no private folder.
    static QString PipeName();

    void Start();
    void Stop();
    bool IsStarted() const;
    // Tells a batch program of this user listening on the pipe to quit; with
    // `wait`, also waits for the manager's own program to end.
    static void KillExistingBatchProcess(bool wait);

    KTBatchSession* CreateBatchSession();
    bool IsAllowToCreateSession() const;

    InputPolicy GetInputPolicy() const;
    OutputPolicy GetOutputPolicy() const;
    ProcessingPolicy GetProcessingPolicy() const;
    NamingPolicy GetNamingPolicy() const;
    WriteToFormatPolicy GetWriteToFormatPolicy() const;
    void SetInputPolicy(InputPolicy policy);
    void SetOutputPolicy(OutputPolicy policy);
    void SetProcessingPolicy(ProcessingPolicy policy);
    void SetNamingPolicy(NamingPolicy policy);
    void SetWriteToFormatPolicy(WriteToFormatPolicy policy);

    void RegisterInputAction(QAction* action, int index);
    void UnregisterInputAction(QAction* action);
    QList<QAction*> GetInputActions() const;

    void RegisterInputUpdateHandler(KTInputUpdateHandler* handler);
    void UnregisterInputHandler();
    KTInputUpdateHandler* InputUpdateHandler() const;
    void RegisterDragAndDropHandler(KTInputDnDHandler* handler);
    void UnregisterDragAndDropHandler();
    KTInputDnDHandler* InputDragAndDropHandler() const;

signals:
    void ConnectionEstablished();
    void ConnectionFailed();
    void InputActionRegistered(QAction* action, int index);
    void InputActionUnregistered(QAction* action);
    void InputPolicyChanged(KTBatchManager::InputPolicy policy);
    void OutputPolicyChanged(KTBatchManager::OutputPolicy policy);
    void ProcessingPolicyChanged(KTBatchManager::ProcessingPolicy policy);
    void NamingPolicyChanged(KTBatchManager::NamingPolicy policy);
    void WriteToFormatChanged(KTBatchManager::WriteToFormatPolicy policy);

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnInputActionDestroyed(QObject* object);
    void OnBatchSessionDestroyed(QObject* object);
    void OnIncomingMessage(QString msgName, QByteArray data);
    void OnServerError(QProcess::ProcessError error);
    void OnServerFinished(int exitCode);
    void OnPipeDown();
    void OnInputUpdateHandlerDestroyed(QObject* object);
    void OnDnDHandlerDestroyed(QObject* object);

private:
    friend class KTBatchSession;
    friend class KTBatchManagerPrivate;
    friend class KTBatchManagerTesting;

    KTBatchManager(const QString& settingsFolder, QObject* parent = nullptr);
    ~KTBatchManager() override;

    bool Process(const QString& id, const QString& text);
    void Pause(const QString& id);
    void Resume(const QString& id);
    void Cancel(const QString& id);
    void InputRespond(const QString& id, InputPolicy answer, bool apply);
    void OutputRespond(const QString& id, OutputPolicy answer, bool apply);
    void ProcessingRespond(const QString& id, ProcessingPolicy answer, bool apply);
    void NamingRespond(const QString& id, NamingPolicy answer, bool apply);
    void WriteToFormatRespond(const QString& id, WriteToFormatPolicy answer, bool apply);

    KTBatchManagerPrivate* d;
};

// Refreshes an input entry from the file system (a plug-in implements it).
class KTBatchManager::KTInputUpdateHandler : public QObject
{
    Q_OBJECT

public:
    explicit KTInputUpdateHandler(QObject* parent = nullptr);
    ~KTInputUpdateHandler() override;

public slots:
    void Update(KTBatchInputModel* pModel, const QModelIndex& id, bool ignoreModificationTime);

protected:
    virtual void DoUpdate(KTBatchInputModel* pModel, const QModelIndex& id, bool ignoreModificationTime) = 0;
};

// Decides whether dropped data can become batch input, and adds it.
class KTBatchManager::KTInputDnDHandler : public QObject
{
    Q_OBJECT

public:
    explicit KTInputDnDHandler(QObject* parent = nullptr);
    ~KTInputDnDHandler() override;

    bool IsAccept(const QMimeData& data) const;
    void DropData(KTBatchInputModel* pModel, const QMimeData& data);

protected:
    virtual bool DoIsAccept(const QMimeData& data) const = 0;
    virtual void DoDropData(KTBatchInputModel* pModel, const QMimeData& data) = 0;
};
