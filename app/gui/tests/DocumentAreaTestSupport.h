#pragma once

// Support of the document area tests: the log lines written meanwhile, the
// area's mode-switch timer fired on demand (never waited for), the mode
// objects of an area, and a document manager that only registers.

#include "KTDocumentManager.h"
#include <VLNullDocumentManager.h>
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
using TestDocumentManager = VLNullDocumentManager;
