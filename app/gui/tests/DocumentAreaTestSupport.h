#pragma once

// Support of the document area tests: the log lines written meanwhile, the
// area's mode-switch timer fired on demand (never waited for), the mode
// objects of an area, and a document manager that only registers.

#include "KTDocumentManager.h"
#include "MdiArea.h"
#include "MdiAreaTabbedView.h"
#include "MdiAreaWindowedView.h"
#include "MdiTabBar.h"

#include <KTMdiSubWindow.h>
#include <VLLogCapture.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTimerEvent>

using VLTest::LogCapture;

struct MdiAreaTesting
{
    static bool SwitchPending(const MdiArea& area) { return area.m_switchTimer != -1; }
    // Delivers the 20 ms timer's event now.
    static void FinishSwitch(MdiArea& area)
    {
        if (area.m_switchTimer == -1)
            return;
        QTimerEvent event(area.m_switchTimer);
        QCoreApplication::sendEvent(&area, &event);
    }
    static MdiAreaTabbedView* Tabbed(const MdiArea& area) { return area.findChild<MdiAreaTabbedView*>(); }
    static MdiAreaWindowedView* Windowed(const MdiArea& area) { return area.findChild<MdiAreaWindowedView*>(); }
    static MdiTabBar* TabBar(const MdiArea& area)
    {
        MdiAreaTabbedView* tabbed = Tabbed(area);
        return tabbed ? tabbed->TabBar() : nullptr;
    }
};

// A document manager whose ten operations do nothing.
class TestDocumentManager : public KTDocumentManager
{
public:
    explicit TestDocumentManager(MdiArea* area) : KTDocumentManager(area, nullptr) {}
    ~TestDocumentManager() override = default;

    bool AddBatchDocument(KTBatchDocument*, const QString&) override { return false; }
    bool AddDocument(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool SetBatchFilePath(KTBatchDocument*, const QString&) override { return false; }
    bool SetDocumentFilePath(KTDocumentInterface*, const QString&, const QByteArray&) override { return false; }
    bool GetBatchFilePath(KTBatchDocument*, QString&) override { return false; }
    bool GetDocumentFilePath(KTDocumentInterface*, QString&, QByteArray&) override { return false; }
    KTDocumentInterface* GetCurrentDocument() override { return nullptr; }
    KTBatchDocument* GetCurrentBatchDocument() override { return nullptr; }
    QString GetNewDocumentName() override { return QString(); }
    void ShowDocument(KTDocumentInterface*) override {}
};
