#pragma once

// Tool tables the workshop gallery windows share, and the main window that
// their shots start from.

#include "KTDocumentFactory.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "VLEssentials.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolTables.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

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
// as the program loads them); the caller adds its documents.
inline KTMainWindow* BuildWorkshopWindow(const std::vector<VLGeneralToolRow>& general,
                                         const std::vector<VLBasicToolRow>& basic, VLWorkshop** workshop)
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
    VLEssentials::SetTableForTesting(&basic);
    *workshop = new VLWorkshop;
    (*workshop)->Initialize();
    VLWorkshop::SetTableForTesting(nullptr);
    VLEssentials::SetTableForTesting(nullptr);
    return top;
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

// The tool properties dock in front of its dock's tabs.
inline void RaiseToolProperties(QWidget* window)
{
    if (auto* dock = window->findChild<QWidget*>(QStringLiteral("ToolPropertiesDock"))) {
        dock->show();
        dock->raise();
    }
}
