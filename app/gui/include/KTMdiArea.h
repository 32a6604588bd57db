#pragma once

// The facade of the document area that libraries and plug-ins reach without
// holding the main window: the main window itself, the parent of their
// dialogs and notices. The main window makes the one facade at start-up; a
// second one is refused (logged, then thrown).

#include <QObject>

class QMainWindow;

class KTMdiArea : public QObject
{
    Q_OBJECT

public:
    explicit KTMdiArea(QMainWindow* mainWindow);
    ~KTMdiArea() override;

    static KTMdiArea* instance();
    // Null without a facade.
    static QMainWindow* MainWindow();

private:
    static KTMdiArea* m_pInstance;
    QMainWindow* m_mainWindow;
};
