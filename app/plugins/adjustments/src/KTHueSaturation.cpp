#include "KTHueSaturation.h"

#include "KTAdjustmentRecords.h"

#include <KTHueSaturationWidget.h>
#include <VLUID.h>

#include <QAction>
#include <QKeySequence>
#include <QSignalMapper>

#include <algorithm>

namespace {

using HueSaturationParams = KTHueSaturationWidget::Params;

} // namespace

KTHueSaturation::KTHueSaturation(QObject* parent)
    : KTTransformingAdjustment(tr("Hue Saturation"), VLUID::ADJ_HUE_SATURATION, parent),
      m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTHueSaturation::OnParamChangedFromUser);
}

KTHueSaturation::~KTHueSaturation()
{
    delete m_action;
}

void KTHueSaturation::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
    SetSessionData(session, KTAdjustmentRecords::Write(HueSaturationParams()), 1);
}

QWidget* KTHueSaturation::CreateWidget(const QString& session)
{
    auto* widget = new KTHueSaturationWidget(session == BaseSession);
    widget->SetValue(KTAdjustmentRecords::Read<HueSaturationParams>(GetSessionRoles(session).value(1)));
    connect(widget, &KTHueSaturationWidget::ValueChanged, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KTHueSaturation::OnParamChangedFromUser(QString sessionUID)
{
    auto* widget = qobject_cast<KTHueSaturationWidget*>(GetSessionWidget(sessionUID));
    if (!widget)
        AssertFailed(__FILE__, __LINE__);
    SetSessionDataQuiet(sessionUID, KTAdjustmentRecords::Write(widget->GetValue()), 1);
}

void KTHueSaturation::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = KTAdjustmentRecords::ReloadableWidget<KTHueSaturationWidget>(this, session, __FILE__, __LINE__, &AssertFailed))
        widget->SetValue(KTAdjustmentRecords::Read<HueSaturationParams>(GetSessionData(session, 1)));
}

bool KTHueSaturation::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    // What the array lacks keeps the defaults; each value is clamped to its
    // control's range.
    QDataStream stream(value);
    HueSaturationParams params;
    qint32* fields[] = {&params.hue, &params.saturation, &params.lightness};
    for (qint32* field : fields) {
        qint32 read = 0;
        stream >> read;
        if (stream.status() != QDataStream::Ok)
            break;
        *field = read;
    }
    qint32 flag = 0;
    stream >> flag;
    params.colorize = stream.status() == QDataStream::Ok && flag == 1;
    params.hue = std::clamp<qint32>(params.hue, 0, 359);
    params.saturation = std::clamp<qint32>(params.saturation, -100, 100);
    params.lightness = std::clamp<qint32>(params.lightness, -100, 100);
    SetSessionDataQuiet(session, KTAdjustmentRecords::Write(params), 1);
    return true;
}

void KTHueSaturation::CreateActions()
{
    m_action = CreateMenuAction(5, GetName(), QKeySequence(Qt::CTRL | Qt::Key_U), 4);
}

void KTHueSaturation::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

KTHueSaturationTransformation KTHueSaturation::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const HueSaturationParams params = KTAdjustmentRecords::Read<HueSaturationParams>(roles.value(1));
    return KTHueSaturationTransformation(params.hue, params.saturation, params.lightness, params.colorize);
}
