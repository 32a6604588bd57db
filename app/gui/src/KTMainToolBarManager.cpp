/*
 * Builds the main toolbar and keeps one shared instance of it. Both constructors run Fill, which
 * creates the main container, the export settings and the export actions and places them by the
 * numbers in Order. Later calls add actions and widgets to those containers or read the export
 * choices back. Instance gives null until InitInstance has run, and the document list comes in
 * separately through SetDocumentList.
 */
#include "KTMainToolBarManager.h"

#include "KTDocumentsComboBox.h"
#include "KTExportActionContainer.h"
#include "KTExportSettings.h"
#include "KTToolBarContainer.h"
#include "VLDiagnostics.h"

namespace {
// The gaps leave room for a new item without renumbering: 175, for example, lies between the first
// separator at 150 and the main container at 200.
enum Order {
    DocumentListOrder = 1,
    FirstSeparatorOrder = 150,
    MainContainerOrder = 200,
    SecondSeparatorOrder = 250,
    ExportSettingsOrder = 300,
    ExportActionsOrder = 400,
    LastSeparatorOrder = 550,
    SpacerOrder = 650
};
} // namespace

KTMainToolBarManager* KTMainToolBarManager::m_pInstance = nullptr;

void KTMainToolBarManager::InitInstance(const QString& title, QWidget* parent)
{
    // While an instance exists, a further call is ignored along with its title and parent.
    if (m_pInstance)
        return;
    m_pInstance = new KTMainToolBarManager(title, parent);
    m_pInstance->setObjectName(QStringLiteral("KTMAINTOOLBARMANAGERBAR"));
}

KTMainToolBarManager* KTMainToolBarManager::Instance()
{
    return m_pInstance;
}

void KTMainToolBarManager::ReleaseInstance()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

KTMainToolBarManager::KTMainToolBarManager(const QString& title, QWidget* parent) : KTToolBar(title, parent)
{
    Fill();
}

KTMainToolBarManager::KTMainToolBarManager(QWidget* parent) : KTToolBar(parent)
{
    Fill();
    AddSpacer(SpacerOrder);
}

KTMainToolBarManager::~KTMainToolBarManager()
{
    VL_LOG(QStringLiteral("Destroy"));
    // A parent widget can destroy the toolbar without ReleaseInstance. Clearing the pointer here
    // keeps Instance from returning a dead object and lets InitInstance build a new one.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    // Deleting a QObject takes it out of its parent, so the base destructor won't delete these
    // three again.
    delete m_pMainContainer;
    delete m_pExportActionContainer;
    delete m_pExportSettings;
    VL_LOG(QStringLiteral("Destroyed"));
}

void KTMainToolBarManager::Fill()
{
    setStyleSheet(QString());
    setAllowedAreas(Qt::TopToolBarArea);
    m_pMainContainer = new KTToolBarContainer(nullptr);
    m_pExportActionContainer = new KTExportActionContainer(nullptr);
    m_pExportSettings = new KTExportSettings(nullptr);
    AddSeparator(FirstSeparatorOrder);
    AddWidget(m_pMainContainer, MainContainerOrder);
    AddSeparator(SecondSeparatorOrder);
    AddWidget(m_pExportSettings, ExportSettingsOrder);
    AddWidget(m_pExportActionContainer, ExportActionsOrder);
    AddSeparator(LastSeparatorOrder);
}

void KTMainToolBarManager::AddToMainContainer(QAction* action, int order)
{
    m_pMainContainer->AddAction(action, order);
}

void KTMainToolBarManager::AddToMainContainer(QWidget* widget, int order)
{
    m_pMainContainer->AddWidget(widget, order);
}

void KTMainToolBarManager::AddToExportContainer(QAction* action, int order)
{
    m_pExportActionContainer->GetExportContainer()->AddAction(action, order);
}

void KTMainToolBarManager::AddToExportContainer(QWidget* widget, int order)
{
    m_pExportActionContainer->GetExportContainer()->AddWidget(widget, order);
}

QSize KTMainToolBarManager::GetExportSize() const { return m_pExportSettings->GetExportSize(); }
int KTMainToolBarManager::GetExportFileLimit() const { return m_pExportSettings->GetExportFileLimit(); }
QString KTMainToolBarManager::GetExportFileFormat() const { return m_pExportSettings->GetExportFileFormat(); }
QString KTMainToolBarManager::GetDefaultExportFileFormat() const
{
    return m_pExportSettings->GetDefaultExportFileFormat();
}

KTDocumentsComboBox* KTMainToolBarManager::GetDocumentList() const
{
    return m_pDocumentList;
}

void KTMainToolBarManager::SetDocumentList(KTDocumentsComboBox* list)
{
    // Without this check the same list would be scheduled for deletion and then added back.
    if (list == m_pDocumentList)
        return;
    // The toolbar disposes of the list it replaces, so callers must not use it afterwards.
    // deleteLater waits for the event loop, so a handler of the old list that led here can still
    // finish; a null list just empties the place.
    if (m_pDocumentList) {
        RemoveWidget(m_pDocumentList);
        m_pDocumentList->hide();
        m_pDocumentList->deleteLater();
    }
    m_pDocumentList = list;
    if (list)
        AddWidget(list, DocumentListOrder);
}

QIcon KTMainToolBarManager::ApplicationIcon() const
{
    return QIcon();
}

void KTMainToolBarManager::SetApplicationIcon(const QIcon&)
{
}
