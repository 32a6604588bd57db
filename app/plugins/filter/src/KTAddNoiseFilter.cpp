/*
 * Keeps the noise parameters of each session as a byte record under role 0 and holds the session
 * and its widget in step. InitSession stores the default record and CreateWidget shows it. A
 * change by the user travels through the signal mapper, which turns the widget into its session
 * name, to OnParamChangedFromUser and becomes the pending record. UpdateWidgetFromSession carries
 * a record the other way.
 */
#include "KTAddNoiseFilter.h"

#include <KTAddNoiseProcessing.h>
#include <KTAddNoiseWidget.h>
#include <VLMenuManager.h>
#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QSignalMapper>

namespace {

QByteArray NoiseRecordBytes(const KTAddNoiseProcessing::Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

// Must read exactly what NoiseRecordBytes writes; both use the stream's default settings.
KTAddNoiseProcessing::Params NoiseRecordFrom(const QVariant& value)
{
    KTAddNoiseProcessing::Params params;
    const QByteArray bytes = value.toByteArray();
    QDataStream stream(bytes);
    stream >> params;
    return params;
}

} // namespace

KTAddNoiseFilter::KTAddNoiseFilter(QObject* parent) : KTFilter(tr("Add noise"), VLUID::FILTER_ADD_NOISE, parent)
{
    // One mapper serves the widgets of all sessions. It has no parent, so the destructor deletes
    // it.
    m_mapper = new QSignalMapper;
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTAddNoiseFilter::OnParamChangedFromUser);
}

KTAddNoiseFilter::~KTAddNoiseFilter()
{
    delete m_mapper;
    delete m_action;
}

QWidget* KTAddNoiseFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTAddNoiseWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                               : KTFilterWidgetBase::PanelForm);
    // Filled before ValueChanged is connected, so that showing the stored value does not come back
    // as a change by the user.
    widget->SetValue(NoiseRecordFrom(GetSessionData(session, 0)));
    connect(widget, &KTFilterWidgetBase::ValueChanged, m_mapper, QOverload<>::of(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KTAddNoiseFilter::InitSession(const QString& session)
{
    SetSessionData(session, NoiseRecordBytes(KTAddNoiseProcessing::Params()), 0);
}

void KTAddNoiseFilter::OnParamChangedFromUser(const QString& sessionID)
{
    // The cast gives null when the session has no widget of this kind, and the stored record then
    // stays.
    if (auto* widget = qobject_cast<KTAddNoiseWidget*>(GetSessionWidget(sessionID)))
        SetPendingParams(sessionID, NoiseRecordBytes(widget->GetValue()), 0);
}

void KTAddNoiseFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<KTAddNoiseWidget*>(GetSessionWidget(session)))
        widget->SetValue(NoiseRecordFrom(GetSessionData(session, 0)));
}

void KTAddNoiseFilter::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

void KTAddNoiseFilter::CreateActions()
{
    // Position 14 holds the separator and 15 the action. If either cannot be made, m_action stays
    // null, which UpdateActionState allows for.
    QAction* separator = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, 14);
    if (!separator)
        return;
    separator->setSeparator(true);
    m_action = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, 15);
    if (!m_action)
        return;
    m_action->setText(GetName());
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Z));
    m_action->setEnabled(false);
    connect(m_action, &QAction::triggered, this, &KTFilter::OnActivateFilter);
    AddToLayersMenu(m_action, false);
    UpdateActionState();
}
