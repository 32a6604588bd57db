/*
 * Holds one threshold level per session in the record of role 1. The panel's changes and the raw
 * bytes given to SetValue both end in that record, and MakeTransformation reads it back when a job
 * is created. The constructor also passes the attached-image and release signals to the histogram
 * handling of the base.
 */
#include "KTThreshold.h"

#include <VLUID.h>

#include <QAction>
#include <QKeySequence>
#include <QSignalMapper>

#include <algorithm>

KTThreshold::KTThreshold(QObject* parent)
    : KTMenuAdjustment(tr("Threshold"), VLUID::ADJ_THRESHOLD, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTThreshold::OnParamChangedFromUser);
    connect(this, &KTImageAdjustment::AttachedImageModified, this, &KTThreshold::OnAttachedImageChanged);
    connect(this, &KTImageAdjustment::SessionAboutRelease, this, &KTThreshold::OnSessionAboutRelease);
}

void KTThreshold::InitSession(const QString& session)
{
    InitRecordSession(session);
}

QWidget* KTThreshold::CreateWidget(const QString& session)
{
    KTThresholdWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTThresholdWidget::ValueChanged, session);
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
    // The stream is big-endian by default, so bytes 00 00 01 2C give 300, stored as 255. With
    // fewer than four bytes the read fails and the record keeps its default level.
    if (stream.status() == QDataStream::Ok)
        params.level = std::clamp<qint32>(level, 1, 255);
    StoreRecord(session, params);
    return true;
}

void KTThreshold::CreateActions()
{
    m_action = CreateMenuAction(22, GetName(), QKeySequence());
}

KTThresholdRGB32 KTThreshold::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    return KTThresholdRGB32(StoredParams(roles).level);
}
