#pragma once

// The second main tool bar, on the kernel's ordered tool bar: the
// open-documents list (order 1), a main container of actions and widgets
// (200), the quick-export settings widget (300) and the export action
// container (400), with separators at 150, 250 and 550. A singleton; the
// main window releases it at exit.
//
// Decision recorded here: its object name is "KTMAINTOOLBARMANAGERBAR";
// "KTMAINTOOLBARMANAGER" belongs to VLMainToolBar, on which the main
// window's saved layout keys.

#include "KTToolBar.h"

#include <QIcon>

class KTDocumentsComboBox;
class KTExportActionContainer;
class KTExportSettings;
class KTToolBarContainer;

class KTMainToolBarManager : public KTToolBar
{
    Q_OBJECT

public:
    static void InitInstance(const QString& title, QWidget* parent);
    static KTMainToolBarManager* Instance();
    static void ReleaseInstance();

    void AddToMainContainer(QAction* action, int order);
    void AddToMainContainer(QWidget* widget, int order);
    void AddToExportContainer(QAction* action, int order);
    void AddToExportContainer(QWidget* widget, int order);

    // Read from the export settings widget at the moment of the call.
    QSize GetExportSize() const;
    int GetExportFileLimit() const;
    QString GetExportFileFormat() const;
    QString GetDefaultExportFileFormat() const;

    KTDocumentsComboBox* GetDocumentList() const;
    void SetDocumentList(KTDocumentsComboBox* list);

    QIcon ApplicationIcon() const;
    void SetApplicationIcon(const QIcon& icon);

private:
    KTMainToolBarManager(const QString& title, QWidget* parent);
    explicit KTMainToolBarManager(QWidget* parent);
    ~KTMainToolBarManager() override;
    void Fill();

    static KTMainToolBarManager* m_pInstance;

    KTDocumentsComboBox* m_pDocumentList = nullptr;
    KTToolBarContainer* m_pMainContainer = nullptr;
    KTExportSettings* m_pExportSettings = nullptr;
    KTExportActionContainer* m_pExportActionContainer = nullptr;
};
