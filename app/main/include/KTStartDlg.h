#pragma once

// The splash the first instance shows while it starts, and the conductor of
// that start: once shown it makes the top-level window (hidden), has the
// main window build its docks and menus, asks the application object for
// the remaining managers and the plug-ins (naming each plug-in file on the
// splash), and after the plug-ins are in reads the stored styles, starts
// the single-instance server, makes the readers pool, reports missing
// components, restores the window, shows it and opens the files named on
// the command line. The main window's default layout, backup question and
// update check follow.
//
// Decision: when plug-in loading returns without announcing its end, the
// post-load steps run anyway, once, so the window always appears.

#include <QDialog>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KTMainWindow;
class QLabel;

// Component name -> (problem, details), ordered by name.
using ComponentErrors = QMap<QString, QPair<QString, QString>>;

class KTStartDlg : public QDialog
{
    Q_OBJECT
public:
    KTStartDlg(std::shared_ptr<KTMainWindow>* holder, QWidget* parent = nullptr);
    ~KTStartDlg() override;

    // The category a plug-in file stands for: its lower-case base name
    // looked up in the table, else the base name as it is.
    QString Category(const QString& fileName) const;
    QString PluginText() const;

    // What the start needs of the world, gathered from the application
    // object (or given by tests).
    struct ComponentFacts
    {
        QStringList errorPlugins;
        QMap<QString, QString> errorInfo;
        QMap<int, QStringList> pluginFiles;  // VLApplication::PluginsLoadType -> files
        QString resourcePath;
        bool png = true;
        bool jpg = true;
        bool ico = true;
    };
    static ComponentFacts GatherComponentFacts();
    ComponentErrors BuildComponentReport(const ComponentFacts& facts) const;

    // Builds the report, logs it, shows the system diagnostic dialog when it
    // is not empty; true when nothing is missing.
    bool CheckMissingComponents();

    // Shows the report (the system diagnostic dialog); tests replace it.
    using ReportPresenter = std::function<void(const ComponentErrors&)>;
    static void SetReportPresenter(ReportPresenter presenter);

signals:
    void InitializeApplication();

public slots:
    void OnLoadBegin(QString fileName);
    void OnStartInitialization();
    void OnPluginsLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::shared_ptr<KTMainWindow>* m_holder;
    QMap<QString, QString> m_categories;
    QLabel* m_pluginName = nullptr;
    bool m_started = false;
    bool m_postLoadDone = false;
};
