#pragma once

// The program's application object: core's application class with what only
// the program needs: the order in which the process-wide managers are made
// and released, the start-up task that writes the installation's file set
// to the log, the stored layer styles, the usage events of a session with
// the time the program was really active, and a last-resort handler for
// exceptions that escape event handlers.

#include "VLApplication.h"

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

protected:
    bool event(QEvent* event) override;

private slots:
    void OnInstallStructureFinished();
    void SendFinishStatistic();

private:
    friend class KTApplicationPrivate;
    KTApplicationPrivate* d;
};
