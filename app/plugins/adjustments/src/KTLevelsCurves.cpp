/*
 * Levels and Curves as menu adjustments, each joining a widget, a session's stored parameters and
 * a pixel transformation. Edits arrive through the signal mapper, whose string output is connected
 * to the slot for user changes. For composition, the parameters are read back from the session's
 * roles and built into a transformation. Levels can also be set without its widget, from a packed
 * byte array.
 */
#include "KTLevelsCurves.h"

#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QKeySequence>
#include <QSignalMapper>

// ---- levels ---------------------------------------------------------------------

KTLevels::KTLevels(QObject* parent)
    : KTMenuAdjustment(tr("Levels"), VLUID::ADJ_LEVELS, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTLevels::OnParamChangedFromUser);
    connect(this, &KTImageAdjustment::AttachedImageModified, this, &KTLevels::OnAttachedImageChanged);
    connect(this, &KTImageAdjustment::SessionAboutRelease, this, &KTLevels::OnSessionAboutRelease);
}

QWidget* KTLevels::CreateWidget(const QString& session)
{
    KTLevelsWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTLevelsWidget::ValueChanged, session);
    return widget;
}

// An unknown session answers false and stores nothing. A short or empty array still answers true,
// and the missing channels go back to the defaults, not to the session's current values.
bool KTLevels::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    // A channel the array does not hold whole keeps its defaults; the
    // record's limits apply to every value.
    QDataStream stream(value);
    KTLevelsWidget::Params params;
    for (int channel = 0; channel < 4; ++channel) {
        qint32 fields[5] = {};
        for (qint32& field : fields)
            stream >> field;
        // Tested only after all five fields, so a half-read channel is dropped whole. At 20 bytes
        // a channel, an array of 45 bytes sets channels 0 and 1 and leaves 2 and 3 at their
        // defaults.
        if (stream.status() != QDataStream::Ok)
            break;
        // Gamma travels as an integer in hundredths: 150 becomes 1.5.
        params.gammas[channel] = fields[0] * 0.01;
        params.inputs[channel][0] = fields[1];
        params.inputs[channel][1] = fields[2];
        params.outputs[channel][0] = fields[3];
        params.outputs[channel][1] = fields[4];
    }
    params.Clamp();
    StoreRecord(session, params);
    return true;
}

void KTLevels::CreateActions()
{
    // Null when order 2 is already taken or there is no menu manager.
    m_action = CreateMenuAction(2, GetName(), QKeySequence(Qt::CTRL | Qt::Key_L));
}

KTLevelsTransformation KTLevels::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTLevelsWidget::Params params = StoredParams(roles);
    return KTLevelsTransformation(params.inputs, params.outputs, params.gammas, 100);
}

// ---- curves ---------------------------------------------------------------------

KTCurves::KTCurves(QObject* parent)
    : KTMenuAdjustment(tr("Curves"), VLUID::ADJ_CURVES, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTCurves::OnParamChangedFromUser);
    connect(this, &KTImageAdjustment::AttachedImageModified, this, &KTCurves::OnAttachedImageChanged);
    connect(this, &KTImageAdjustment::SessionAboutRelease, this, &KTCurves::OnSessionAboutRelease);
}

QWidget* KTCurves::CreateWidget(const QString& session)
{
    KTCurvesWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTCurvesWidget::ValueChanged, session);
    return widget;
}

void KTCurves::CreateActions()
{
    m_action = CreateMenuAction(3, GetName(), QKeySequence(Qt::CTRL | Qt::Key_M));
}

// Works from the given roles alone, not from the widget.
KTCurvesTransformation KTCurves::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTCurvesWidget::Params params = StoredParams(roles);
    return KTCurvesTransformation(params.curves, 100);
}
