#include "KTThreshold.h"

#include <VLUID.h>

#include <QAction>
#include <QKeySequence>
#include <QSignalMapper>

#include <algorithm>

KTThreshold::KTThreshold(QObject* parent)
    : KTHistogramAdjustment(tr("Threshold"), VLUID::ADJ_THRESHOLD, parent), m_mapper(new QSignalMapper(this))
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
    InitRecordSession(session);
}

QWidget* KTThreshold::CreateWidget(const QString& session)
{
    KTThresholdWidget* widget = MakeWidget(session);
    connect(widget, &KTThresholdWidget::ValueChanged, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    return widget;
}

bool KTThreshold::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    QDataStream stream(value);
    KTThresholdWidget::Params params;
    qint32 level = 0;
    stream >> level;
    if (stream.status() == QDataStream::Ok)
        params.level = std::clamp<qint32>(level, 1, 255);
    StoreRecord(session, params);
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
    return KTThresholdRGB32(StoredParams(roles).level);
}
