/*
 * Stores hue, saturation, lightness and the colorize flag per session, from the widget or from an
 * imported byte array, and builds the transformation from that record when a job needs it.
 */
#include "KTHueSaturation.h"

#include <VLUID.h>

#include <QDataStream>
#include <QKeySequence>

#include <algorithm>

KTHueSaturation::KTHueSaturation(QObject* parent)
    : KTMenuAdjustment(tr("Hue Saturation"), VLUID::ADJ_HUE_SATURATION, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTHueSaturation::OnParamChangedFromUser);
}

QWidget* KTHueSaturation::CreateWidget(const QString& session)
{
    KTHueSaturationWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTHueSaturationWidget::ValueChanged, session);
    return widget;
}

bool KTHueSaturation::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    // What the array lacks keeps the defaults; each value is clamped to its
    // control's range.
    QDataStream stream(value);
    Params params;
    qint32* fields[] = {&params.hue, &params.saturation, &params.lightness};
    // Each number is read into a local, as a failed read would zero the field: six bytes set the
    // hue and leave saturation and lightness at their defaults.
    for (qint32* field : fields) {
        qint32 read = 0;
        stream >> read;
        if (stream.status() != QDataStream::Ok)
            break;
        *field = read;
    }
    qint32 flag = 0;
    stream >> flag;
    // The stream's status stays bad after a short read, so a cut array also leaves colorize off.
    params.colorize = stream.status() == QDataStream::Ok && flag == 1;
    // The hue is clamped, not wrapped round the circle: 360 becomes 359 and -10 becomes 0.
    params.hue = std::clamp<qint32>(params.hue, 0, 359);
    params.saturation = std::clamp<qint32>(params.saturation, -100, 100);
    params.lightness = std::clamp<qint32>(params.lightness, -100, 100);
    StoreRecord(session, params);
    return true;
}

void KTHueSaturation::CreateActions()
{
    m_action = CreateMenuAction(5, GetName(), QKeySequence(Qt::CTRL | Qt::Key_U), 4);
}

KTHueSaturationTransformation KTHueSaturation::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const Params params = StoredParams(roles);
    return KTHueSaturationTransformation(params.hue, params.saturation, params.lightness, params.colorize);
}
