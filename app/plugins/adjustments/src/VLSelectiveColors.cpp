/*
 * Keeps a session's colour corrections as one list written into role 1. InitSession stores a
 * default list, the panel loads it and writes back the whole list on a user change, and
 * MakeTransformation reads it again for each new job.
 */
#include "VLSelectiveColors.h"

#include "KTAdjustmentRecords.h"

#include <VLSelectiveColorsWidget.h>
#include <VLUID.h>

#include <QAction>
#include <QKeySequence>
#include <QSignalMapper>

VLSelectiveColors::VLSelectiveColors(QObject* parent)
    : KTMenuAdjustment(tr("Selective Color"), VLUID::ADJ_SELECTIVE_COLORS, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &VLSelectiveColors::OnParamChangedFromUser);
}

void VLSelectiveColors::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
    SetSessionData(session, KTAdjustmentRecords::Write(SelectiveParamsList()), 1);
}

QWidget* VLSelectiveColors::CreateWidget(const QString& session)
{
    auto* widget = new VLSelectiveColorsWidget(session == BaseSession);
    // Loaded before the signal is mapped, so showing the stored list is not taken for a user
    // change.
    widget->SetValue(KTAdjustmentRecords::Read<SelectiveParamsList>(GetSessionRoles(session).value(1)));
    MapToSession(widget, &VLSelectiveColorsWidget::ValueChanged, session);
    SetSessionWidget(session, widget);
    return widget;
}

void VLSelectiveColors::OnParamChangedFromUser(QString sessionID)
{
    auto* widget = qobject_cast<VLSelectiveColorsWidget*>(GetSessionWidget(sessionID));
    // Reached when the session has no widget or one of another class.
    if (!widget)
        AssertFailed(__FILE__, __LINE__);
    SetSessionDataQuiet(sessionID, KTAdjustmentRecords::Write(widget->GetValue()), 1);
}

void VLSelectiveColors::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = KTAdjustmentRecords::ReloadableWidget<VLSelectiveColorsWidget>(this, session, __FILE__, __LINE__, &AssertFailed))
        widget->SetValue(KTAdjustmentRecords::Read<SelectiveParamsList>(GetSessionData(session, 1)));
}

void VLSelectiveColors::CreateActions()
{
    // Created without a key, so the context set below matters once a shortcut is assigned: it then
    // works from any window of the application. The check covers a null action.
    m_action = CreateMenuAction(24, GetName(), QKeySequence());
    if (m_action)
        m_action->setShortcutContext(Qt::ApplicationShortcut);
}

VLSelectiveColorsTransformation VLSelectiveColors::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    return VLSelectiveColorsTransformation(KTAdjustmentRecords::Read<SelectiveParamsList>(roles.value(1)));
}
