#pragma once

// The program's application object: core's application class with what only
// the program needs: the order in which the process-wide managers are made
// and released, the start-up task that writes the installation's file set
// to the log, the stored layer styles, the usage events of a session with
// the time the program was really active, and a last-resort handler for
// exceptions that escape event handlers, and both ends of the
// single-instance hand-over: a second process hands the files named on its
// command line to the first one over a local socket and ends.

#include "VLApplication.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringList>

class KTApplicationPrivate;

class KTApplication : public VLApplication
{
    Q_OBJECT
public:
    // light: the form main makes first (application font, theme, theme
    // constants); the managers follow with InitManagers.
    KTApplication(int& argc, char** argv, bool light);
    ~KTApplication() override;

    static KTApplication* GetInstance();

    void InitManagers();
    bool StartInitialization();
    void LoadStyleData();
    void LoadUserLanguage();
    void SendOpenStatistic();
    void InitLog();

    // The single-instance hand-over. The payload of "Open file" is the
    // count and the names, in the data stream's form of a string list.
    static QByteArray SerializeFileNames(const QStringList& fileNames);
    // Reads that payload as one transaction; refuses (false) a count above
    // kMaxHandedOverFiles or above what the remaining bytes can hold, and a
    // payload cut short. Empty names are dropped.
    static bool ReadFileNames(const QByteArray& payload, QStringList* fileNames);
    static constexpr int kMaxHandedOverFiles = 1000;
    // The socket path of the single-instance channel in the private runtime
    // folder; empty without one.
    static QString IPCServerName();
    // Client: connects (up to 1000 ms) and sends; false when no instance
    // answered. With quitAfter the event loop ends once the first instance
    // has read the message and closed its end.
    bool SendIPCMessage(const QString& message, const QByteArray& data, bool quitAfter);
    // Server: listens for second processes until the application quits.
    void StartIPCServer();
    bool IsIPCServerListening() const;

    void SetColorPickerPanel(KTWidget* panel);
    void SetColorWidget(VLColorWidget* widget);

    bool notify(QObject* receiver, QEvent* event) override;

    // Writes "Application file set:" and the folders with their files,
    // breadth first and sorted by name, as one information line.
    static void LogInstallStructure(const QString& folder, bool recursive);

    // The usage event sent at quit: "app_closed" with the active minutes.
    QJsonDocument FinishStatisticEvent() const;
    // Seconds counted as active so far (the current period not included).
    quint64 ActiveSeconds() const;

signals:
    // A second process handed over these file names.
    void IncomingFileNames(QStringList fileNames);
    // A client session has sent its message.
    void FinishIPCMessageSession(QObject* session);

protected:
    bool event(QEvent* event) override;

private slots:
    void OnSessionMessage(QString message, QByteArray data);
    void OnReleaseIPCServer();
    void OnIPCMessageSent();
    void OnIPCSessionDown();
    void OnFinishIPCMessageSession(QObject* session);
    void OnInstallStructureFinished();
    void SendFinishStatistic();

private:
    friend class KTApplicationPrivate;
    KTApplicationPrivate* d;
};
