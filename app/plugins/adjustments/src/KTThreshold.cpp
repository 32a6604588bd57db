#include "KTThreshold.h"

#include "KTAdjustmentRecords.h"

#include <KTThresholdWidget.h>
#include <VLUID.h>

#include <QAction>
#include <QKeySequence>
#include <QSignalMapper>

#include <algorithm>

namespace {

using ThresholdParams = KTThresholdWidget::Params;

} // namespace

KTThreshold::KTThreshold(QObject* parent)
    : KTTransformingAdjustment(tr("Threshold"), VLUID::ADJ_THRESHOLD, parent), m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTThreshold::OnParamChangedFromUser);
    connect(this, &KTImageAdjustment::AttachedImageModified, this, &KTThreshold::OnAttachedImageChanged);
    connect(this, &KTImageAdjustment::SessionAboutRelease, this, &KTThreshold::OnSessionAboutRelease);
}

KTThreshold::~KTThreshold()
{
    delete m_action;
}

void KTThreshold::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
    SetSessionData(session, KTAdjustmentRecords::Write(ThresholdParams()), 1);
}

void KTThreshold::HandToWidget(const QString& session, const Attached& attached)
{
    auto* widget = qobject_cast<KTThresholdWidget*>(GetSessionWidget(session));
    if (!widget)
        return;
    if (attached.kind == 1)
        widget->AttachQImage(static_cast<KTSharedImage<QImage>*>(attached.image));
    else
        widget->AttachRGB32iImage(static_cast<KTSharedImage<VLImageRGBA32>*>(attached.image));
}

QWidget* KTThreshold::CreateWidget(const QString& session)
{
    auto* widget = new KTThresholdWidget(session == BaseSession);
    widget->SetValue(KTAdjustmentRecords::Read<ThresholdParams>(GetSessionRoles(session).value(1)));
    connect(widget, &KTThresholdWidget::ValueChanged, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    Attached attached;
    bool has = false;
    {
        QMutexLocker locker(&m_attachedLock);
        has = m_attached.contains(session);
        attached = m_attached.value(session);
    }
    if (has)
        HandToWidget(session, attached);
    return widget;
}

void KTThreshold::AttachImage(const QString& session, KTSharedImage<QImage>* image)
{
    const Attached attached{1, image};
    {
        QMutexLocker locker(&m_attachedLock);
        m_attached.insert(session, attached);
    }
    HandToWidget(session, attached);
}

void KTThreshold::AttachImage(const QString& session, KTSharedImage<RGBAImage>* image, KTSharedImage<RGBAImage>*,
                              const QPoint*, bool)
{
    const Attached attached{0, image};
    {
        QMutexLocker locker(&m_attachedLock);
        m_attached.insert(session, attached);
    }
    HandToWidget(session, attached);
}

void KTThreshold::DetachImage(const QString& session)
{
    Attached attached;
    {
        QMutexLocker locker(&m_attachedLock);
        if (!m_attached.contains(session))
            return;
        attached = m_attached.take(session);
    }
    attached.image = nullptr;
    HandToWidget(session, attached);
}

void KTThreshold::OnSessionAboutRelease(QString sessionID)
{
    DetachImage(sessionID);
}

void KTThreshold::OnAttachedImageChanged(QString sessionID, QRect)
{
    auto* widget = qobject_cast<KTThresholdWidget*>(GetSessionWidget(sessionID));
    QMutexLocker locker(&m_attachedLock);
    if (widget && m_attached.contains(sessionID))
        widget->UpdateHistogramm();
}

void KTThreshold::OnParamChangedFromUser(QString sessionID)
{
    auto* widget = qobject_cast<KTThresholdWidget*>(GetSessionWidget(sessionID));
    if (!widget)
        AssertFailed(__FILE__, __LINE__);
    SetSessionDataQuiet(sessionID, KTAdjustmentRecords::Write(widget->GetValue()), 1);
}

void KTThreshold::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = KTAdjustmentRecords::ReloadableWidget<KTThresholdWidget>(this, session))
        widget->SetValue(KTAdjustmentRecords::Read<ThresholdParams>(GetSessionData(session, 1)));
}

bool KTThreshold::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    QDataStream stream(value);
    ThresholdParams params;
    qint32 level = 0;
    stream >> level;
    if (stream.status() == QDataStream::Ok)
        params.level = std::clamp<qint32>(level, 1, 255);
    SetSessionDataQuiet(session, KTAdjustmentRecords::Write(params), 1);
    return true;
}

void KTThreshold::CreateActions()
{
    m_action = CreateMenuAction(22, GetName(), QKeySequence());
}

void KTThreshold::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

KTThresholdRGB32 KTThreshold::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    return KTThresholdRGB32(KTAdjustmentRecords::Read<ThresholdParams>(roles.value(1)).level);
}
