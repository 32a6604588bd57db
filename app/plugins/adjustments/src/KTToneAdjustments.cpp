/*
 * Connects four panels and their pixel transformations through the session's roles. A user change
 * travels from the widget through a signal mapper, which turns it into the session's name, to a
 * slot that stores the widget's value quietly. When a job is created, MakeTransformation reads the
 * roles again, so widgets and jobs meet only in the stored data. Gamma, exposure and posterize
 * values are clamped on reading, so a panel and a job agree even on a stored value that is out of
 * range.
 */
#include "KTToneAdjustments.h"

#include "KTAdjustmentRecords.h"

#include <KTBrightnessContrastWidget.h>
#include <KTExposureWidget.h>
#include <KTGammaCorrectionWidget.h>
#include <KTPosterizeWidget.h>
#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QKeySequence>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGammaMinimum = 0.01;
constexpr double kGammaMaximum = 5.0;
constexpr double kExposureLimit = 20.0;
constexpr double kOffsetLimit = 0.5;
constexpr int kPosterizeMinimum = 2;
constexpr int kPosterizeMaximum = 255;

// A stored real within the widget's range; a missing, unreadable or
// non-finite one gives the fallback.
double StoredReal(const QMap<int, QVariant>& roles, int role, double fallback, double minimum, double maximum)
{
    bool ok = false;
    const double value = roles.value(role).toDouble(&ok);
    // The finite test must come before the clamp: comparisons with NaN are false, so std::clamp
    // would return NaN unchanged. For gamma, a stored 9.0 gives 5.0, while infinity gives the
    // fallback 1.0 and not the maximum.
    if (!roles.contains(role) || !ok || !std::isfinite(value))
        return fallback;
    return std::clamp(value, minimum, maximum);
}

// Reads the levels from role 1: a stored 300 gives 255 and a stored 1 gives 2. A missing role, or
// one that does not convert to an integer, gives the minimum.
int StoredLevels(const QMap<int, QVariant>& roles)
{
    bool ok = false;
    const int value = roles.value(1).toInt(&ok);
    if (!roles.contains(1) || !ok)
        return kPosterizeMinimum;
    return std::clamp(value, kPosterizeMinimum, kPosterizeMaximum);
}

// The session's widget of the class; the assertion when there is none.
template <class Widget>
Widget* SessionWidget(const KTImageAdjustment* adjustment, const QString& session, const char* file, int line,
                      void (*fail)(const char*, int))
{
    // The cast gives null both for a missing widget and for one of another class, so either case
    // reaches fail. The file and line come from the caller, so the report points to the slot and
    // not to this helper.
    auto* widget = qobject_cast<Widget*>(adjustment->GetSessionWidget(session));
    if (!widget)
        fail(file, line);
    return widget;
}

} // namespace

// ---- brightness and contrast --------------------------------------------------

KTBrightnessContrast::KTBrightnessContrast(QObject* parent)
    : KTMenuAdjustment(tr("Brightness Contrast"), VLUID::ADJ_BRIGHTNESS_CONTRAST, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTBrightnessContrast::OnValueChangedFromUser);
}

QWidget* KTBrightnessContrast::CreateWidget(const QString& session)
{
    KTBrightnessContrastWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTBrightnessContrastWidget::ValueChanged, session);
    return widget;
}

bool KTBrightnessContrast::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    // Values the array lacks keep the defaults; the record's writer clamps.
    QDataStream stream(value);
    KTBrightnessContrastWidget::Params params;
    // Reads go through this variable because a failed read sets its target to zero, which would
    // overwrite a default in params. An array of four bytes therefore sets the brightness and
    // leaves the default contrast.
    qint32 field = 0;
    stream >> field;
    if (stream.status() == QDataStream::Ok) {
        params.brightness = field;
        stream >> field;
        if (stream.status() == QDataStream::Ok)
            params.contrast = field;
    }
    // The range is symmetric: 200 becomes 127 and -128 becomes -127.
    params.brightness = std::clamp<qint32>(params.brightness, -127, 127);
    params.contrast = std::clamp<qint32>(params.contrast, -127, 127);
    StoreRecord(session, params);
    return true;
}

void KTBrightnessContrast::CreateActions()
{
    m_action = CreateMenuAction(7, QStringLiteral("%1  ").arg(GetName()), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus));
}

KTBrightnessContrastTransformation KTBrightnessContrast::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTBrightnessContrastWidget::Params params = StoredParams(roles);
    return KTBrightnessContrastTransformation(params.brightness, params.contrast);
}

// ---- gamma correction -----------------------------------------------------------

KTGammaCorrection::KTGammaCorrection(QObject* parent)
    : KTMenuAdjustment(tr("Gamma Correction"), VLUID::ADJ_GAMMA_CORRECTION, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTGammaCorrection::OnGammaChangedFromUser);
}

void KTGammaCorrection::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
    // The same 1.0 is StoredReal's fallback for gamma, so a new session and one with an unreadable
    // role behave alike.
    SetSessionData(session, 1.0, 1);
}

QWidget* KTGammaCorrection::CreateWidget(const QString& session)
{
    auto* widget = new KTGammaCorrectionWidget(session == BaseSession);
    // The value is set before the signal is mapped, so filling the panel cannot come back as a
    // user change and rewrite the role.
    widget->SetGamma(StoredReal(GetSessionRoles(session), 1, 1.0, kGammaMinimum, kGammaMaximum));
    MapToSession(widget, &KTGammaCorrectionWidget::GammaChanged, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KTGammaCorrection::OnGammaChangedFromUser(QString sessionID)
{
    auto* widget = SessionWidget<KTGammaCorrectionWidget>(this, sessionID, __FILE__, __LINE__, &AssertFailed);
    // Stored quietly because the widget already shows this value and needs no reload.
    SetSessionDataQuiet(sessionID, widget->GetGamma(), 1);
}

void KTGammaCorrection::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = KTAdjustmentRecords::ReloadableWidget<KTGammaCorrectionWidget>(this, session, __FILE__, __LINE__, &AssertFailed))
        widget->SetGamma(StoredReal(GetSessionRoles(session), 1, 1.0, kGammaMinimum, kGammaMaximum));
}

void KTGammaCorrection::CreateActions()
{
    m_action = CreateMenuAction(8, GetName(), QKeySequence());
}

KTGammaCorrectionTransformation KTGammaCorrection::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    // Uses the same fallback and limits as the panel: a stored 7.0 is shown as 5.0 and applied as
    // 5.0.
    return KTGammaCorrectionTransformation(StoredReal(roles, 1, 1.0, kGammaMinimum, kGammaMaximum));
}

// ---- exposure -------------------------------------------------------------------

KTExposure::KTExposure(QObject* parent)
    : KTMenuAdjustment(tr("Exposure"), VLUID::ADJ_EXPOSURE, parent),
      m_offsetMapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTExposure::OnExposureChangedFromUser);
    // A mapped signal carries only the session's name, not which control moved. The second mapper
    // lets the offset have its own slot and so its own role.
    connect(m_offsetMapper, &QSignalMapper::mappedString, this, &KTExposure::OnOffsetChangedFromUser);
}

void KTExposure::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
    SetSessionData(session, 0.0, 1);
    SetSessionData(session, 0.0, 2);
}

QWidget* KTExposure::CreateWidget(const QString& session)
{
    auto* widget = new KTExposureWidget(session == BaseSession);
    const QMap<int, QVariant> roles = GetSessionRoles(session);
    widget->SetExposure(StoredReal(roles, 1, 0.0, -kExposureLimit, kExposureLimit));
    widget->SetOffset(StoredReal(roles, 2, 0.0, -kOffsetLimit, kOffsetLimit));
    MapToSession(widget, &KTExposureWidget::ExposureChanged, session);
    // The offset is connected by hand to its own mapper. qOverload<>() picks the map() without
    // arguments, which finds the session by the sending object, so the mapping below must be set
    // for this same widget.
    connect(widget, &KTExposureWidget::OffsetChanged, m_offsetMapper, qOverload<>(&QSignalMapper::map));
    m_offsetMapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KTExposure::OnExposureChangedFromUser(QString sessionID)
{
    auto* widget = SessionWidget<KTExposureWidget>(this, sessionID, __FILE__, __LINE__, &AssertFailed);
    SetSessionDataQuiet(sessionID, widget->GetExposure(), 1);
}

void KTExposure::OnOffsetChangedFromUser(QString sessionID)
{
    auto* widget = SessionWidget<KTExposureWidget>(this, sessionID, __FILE__, __LINE__, &AssertFailed);
    // Writes role 2 alone; the exposure in role 1 stays as stored.
    SetSessionDataQuiet(sessionID, widget->GetOffset(), 2);
}

void KTExposure::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1 && role != 2)
        return;
    auto* widget = KTAdjustmentRecords::ReloadableWidget<KTExposureWidget>(this, session, __FILE__, __LINE__, &AssertFailed);
    if (!widget)
        return;
    const QMap<int, QVariant> roles = GetSessionRoles(session);
    // Sets just the control whose role changed, so the other one keeps what it shows.
    if (role == 1)
        widget->SetExposure(StoredReal(roles, 1, 0.0, -kExposureLimit, kExposureLimit));
    else
        widget->SetOffset(StoredReal(roles, 2, 0.0, -kOffsetLimit, kOffsetLimit));
}

bool KTExposure::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    QDataStream stream(value);
    // Fixes each value at eight bytes, so a full array has sixteen.
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    double exposure = 0.0;
    double offset = 0.0;
    stream >> exposure;
    const bool hasExposure = stream.status() == QDataStream::Ok && std::isfinite(exposure);
    // The stream keeps its error status, so if the exposure could not be read the offset counts as
    // missing too. An exposure that was read but is NaN does not affect the offset, which is still
    // taken.
    stream >> offset;
    const bool hasOffset = stream.status() == QDataStream::Ok && std::isfinite(offset);
    // A missing or non-finite value is stored as 0.0 and does not keep the session's earlier
    // value. For example, 30.0 and -0.75 are stored as 20.0 and -0.5, and an array of eight bytes
    // resets the offset to 0.0.
    SetSessionDataQuiet(session, hasExposure ? std::clamp(exposure, -kExposureLimit, kExposureLimit) : 0.0, 1);
    SetSessionDataQuiet(session, hasOffset ? std::clamp(offset, -kOffsetLimit, kOffsetLimit) : 0.0, 2);
    return true;
}

void KTExposure::CreateActions()
{
    m_action = CreateMenuAction(9, GetName(), QKeySequence());
}

KTExposureTransformation KTExposure::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    return KTExposureTransformation(StoredReal(roles, 1, 0.0, -kExposureLimit, kExposureLimit),
                                    StoredReal(roles, 2, 0.0, -kOffsetLimit, kOffsetLimit));
}

// ---- posterize ------------------------------------------------------------------

KTPosterize::KTPosterize(QObject* parent)
    : KTMenuAdjustment(tr("Posterize"), VLUID::ADJ_POSTERIZE, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTPosterize::OnPosterizeChangedFromUser);
}

void KTPosterize::InitSession(const QString& session)
{
    SetSessionData(session, 1, 0);
    // New sessions start at four levels, the number SetValue also uses for input it cannot read.
    SetSessionData(session, 4, 1);
}

QWidget* KTPosterize::CreateWidget(const QString& session)
{
    auto* widget = new KTPosterizeWidget(session == BaseSession);
    // Set before the mapping below, so loading the stored levels does not trigger the slot that
    // stores them.
    widget->SetPosterize(StoredLevels(GetSessionRoles(session)));
    MapToSession(widget, &KTPosterizeWidget::PosterizeChanged, session);
    SetSessionWidget(session, widget);
    return widget;
}

void KTPosterize::OnPosterizeChangedFromUser(QString sessionID)
{
    auto* widget = SessionWidget<KTPosterizeWidget>(this, sessionID, __FILE__, __LINE__, &AssertFailed);
    SetSessionDataQuiet(sessionID, widget->GetPosterize(), 1);
}

void KTPosterize::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = KTAdjustmentRecords::ReloadableWidget<KTPosterizeWidget>(this, session, __FILE__, __LINE__, &AssertFailed))
        widget->SetPosterize(StoredLevels(GetSessionRoles(session)));
}

bool KTPosterize::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    QDataStream stream(value);
    qint32 levels = 4;
    stream >> levels;
    // The default must be restored here because a failed read has set levels to zero, which the
    // clamp below would turn into 2 instead of 4.
    if (stream.status() != QDataStream::Ok)
        levels = 4;
    SetSessionDataQuiet(session, std::clamp<int>(levels, kPosterizeMinimum, kPosterizeMaximum), 1);
    return true;
}

void KTPosterize::CreateActions()
{
    m_action = CreateMenuAction(21, GetName(), QKeySequence());
}

KTPosterizeTransformation KTPosterize::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    // StoredLevels has already clamped the number, so the transformation receives 2 to 255
    // whatever the role holds.
    return KTPosterizeTransformation(StoredLevels(roles));
}
