#pragma once

// Tool tables the workshop gallery windows share, the main window that
// their shots start from, its picture document and its tools.

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "VLConvertImage.h"
#include "VLEssentials.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolTables.h"
#include "VLToolWidgetManager.h"
#include "VLUserInteractionTool.h"
#include "VLWorkshop.h"

#include <QImage>
#include <QStringList>

#include <vector>

// The rows of the workshop's own table with these names, in its order.
inline std::vector<VLGeneralToolRow> WorkshopRowsNamed(const QStringList& names)
{
    std::vector<VLGeneralToolRow> kept;
    for (const VLGeneralToolRow& row : VLWorkshopGeneralTools())
        if (names.contains(QString::fromLatin1(row.name)))
            kept.push_back(row);
    return kept;
}

// No general tools: a window that shows basic tools alone.
inline const std::vector<VLGeneralToolRow>& NoGeneralRows()
{
    static const std::vector<VLGeneralToolRow> rows;
    return rows;
}

// The program's main window at 1100 x 700 in its default layout, with fresh
// managers and the workshop made from these tables (its containers loaded
// as the program loads them; no basic table: the program's own basic
// tools); the caller adds its documents.
inline KTMainWindow* BuildWorkshopWindow(const std::vector<VLGeneralToolRow>& general,
                                         const std::vector<VLBasicToolRow>* basic, VLWorkshop** workshop)
{
    VLToolWidgetManager::ReleaseInstance();
    VLToolBarManager::ReleaseInstance();
    VLToolGroupManager::ReleaseInstance();
    VLToolGroupManager::InitInstance();
    VLToolBarManager::InitInstance();
    VLToolWidgetManager::InitInstance();
    if (!VLRecentManager::GetInstance())
        VLRecentManager::InitInstance();
    if (!VLImageFileManager::GetInstance())
        VLImageFileManager::InitInstance();
    KTDocumentFactory::InitInstance();
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
    auto* top = new KTMainWindow(nullptr, {});
    top->resize(1100, 700);
    top->CreateDocks();
    top->GetMainWindow()->ApplyDefaultLayout();
    VLWorkshop::SetTableForTesting(&general);
    if (basic)
        VLEssentials::SetTableForTesting(basic);
    *workshop = new VLWorkshop;
    (*workshop)->Initialize();
    VLWorkshop::SetTableForTesting(nullptr);
    if (basic)
        VLEssentials::SetTableForTesting(nullptr);
    return top;
}

inline KTMainWindow* BuildWorkshopWindow(const std::vector<VLGeneralToolRow>& general,
                                         const std::vector<VLBasicToolRow>& basic, VLWorkshop** workshop)
{
    return BuildWorkshopWindow(general, &basic, workshop);
}

// A document of the size given with one layer "Picture" (the picture at the
// place given), named and shown in the main window.
inline void AddPictureDocument(MainWindow* main, QSize size, const QImage& picture, QPoint at, const QString& name)
{
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(size);
    document->InsertLayerWithImage(QStringLiteral("Picture"), ConvertImage(picture), at, 0, 1.0, 1);
    document->SetDocumentName(name);
    main->AddDocument(document, QString(), QByteArray());
}

// The workshop's tool of that class (null: none, or no workshop).
template <class Tool>
Tool* FindWorkshopTool(VLWorkshop* workshop)
{
    for (VLGeneralTool* tool : workshop ? workshop->GetTools() : QList<VLGeneralTool*>()) {
        if (auto* found = qobject_cast<Tool*>(tool))
            return found;
    }
    return nullptr;
}

// The workshop of BuildWorkshopWindow released, and the managers with it.
inline void ReleaseWorkshopWindow(VLWorkshop*& workshop)
{
    if (workshop) {
        workshop->Release();
        delete workshop;
    }
    workshop = nullptr;
    VLToolWidgetManager::ReleaseInstance();
    VLToolBarManager::ReleaseInstance();
    VLToolGroupManager::ReleaseInstance();
    VLGallery::Settle();
}

// The same for a window shot in the middle of a gesture: every tool's
// interaction cancelled first. Nothing without a workshop.
inline void CancelAndReleaseWorkshopWindow(VLWorkshop*& workshop)
{
    if (!workshop)
        return;
    for (VLGeneralTool* tool : workshop->GetTools()) {
        if (auto* interaction = qobject_cast<VLUserInteractionTool*>(tool))
            interaction->Cancel();
    }
    ReleaseWorkshopWindow(workshop);
}

// The tool properties dock in front of its dock's tabs.
inline void RaiseToolProperties(QWidget* window)
{
    if (auto* dock = window->findChild<QWidget*>(QStringLiteral("ToolPropertiesDock"))) {
        dock->show();
        dock->raise();
    }
}
