/*
 * Turns the stored settings of five colour adjustments into transformations or jobs, and byte
 * arrays into stored settings. Widget edits and SetValue end in a session's record;
 * MakeTransformation or CreateJob reads that record back through StoredParams when pixels are to
 * be processed. The SetValue methods share one pattern: refuse an unknown session, start from a
 * default record, read the stream, limit the numbers, store. Tint makes its jobs itself, because
 * the type of its transformation depends on the record.
 */
#include "KTColorAdjustments.h"

#include <KTTintTransformation.h>
#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QKeySequence>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>

// ---- colour balance -------------------------------------------------------------

KTColorBalance::KTColorBalance(QObject* parent)
    : KTMenuAdjustment(tr("Color Balance"), VLUID::ADJ_COLOR_BALANCE, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTColorBalance::OnParamChangedFromUser);
}

QWidget* KTColorBalance::CreateWidget(const QString& session)
{
    KTColorBalanceWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTColorBalanceWidget::ValueChanged, session);
    return widget;
}

bool KTColorBalance::SetValue(const QString& session, const QByteArray& value)
{
    // False means an unknown session only; a short or empty array still stores a record and gives
    // true.
    if (!HasSession(session))
        return false;
    // What the array lacks keeps the defaults; the record's limits apply.
    QDataStream stream(value);
    KTColorBalanceWidget::Params params;
    // The record keeps one array per axis while the stream is grouped by tone range, hence the
    // swapped indices: the fourth number has range 1 and axis 0 and lands in cyanRed[1].
    qint32* axes[3] = {params.cyanRed, params.magentaGreen, params.yellowBlue};
    for (int range = 0; range < 3 && stream.status() == QDataStream::Ok; ++range)
        for (int axis = 0; axis < 3; ++axis) {
            // A failed QDataStream read sets its target to zero, so the number goes through a
            // local and the default survives. An array of 20 bytes fills the shadows and two
            // midtone axes; the other four values keep their defaults.
            qint32 shift = 0;
            stream >> shift;
            // This leaves only the axis loop; the status test in the outer loop's condition then
            // ends the reading.
            if (stream.status() != QDataStream::Ok)
                break;
            axes[axis][range] = shift;
        }
    params.Clamp();
    // The record is stored whole, so settings the session had before are replaced, not merged with
    // the new ones.
    StoreRecord(session, params);
    return true;
}

void KTColorBalance::CreateActions()
{
    m_action = CreateMenuAction(6, GetName(), QKeySequence(Qt::CTRL | Qt::Key_B));
}

KTColorBalanceTransformation KTColorBalance::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTColorBalanceWidget::Params params = StoredParams(roles);
    return KTColorBalanceTransformation(params.cyanRed, params.magentaGreen, params.yellowBlue);
}

// ---- colorize -------------------------------------------------------------------

KTColorize::KTColorize(QObject* parent)
    : KTMenuAdjustment(tr("Colorize"), VLUID::ADJ_COLORIZE, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTColorize::OnParamChangedFromUser);
}

QWidget* KTColorize::CreateWidget(const QString& session)
{
    KTColorizeWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTColorizeWidget::ValueChanged, session);
    return widget;
}

void KTColorize::CreateActions()
{
    // The last argument asks for a separator at position 10, just ahead of the entry at 11.
    m_action = CreateMenuAction(11, GetName(), QKeySequence(), 10);
}

KTColorizeTransformation KTColorize::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTColorizeWidget::Params params = StoredParams(roles);
    // The amount is limited here, at use, so a stored 150 is applied as 100 whatever wrote the
    // record.
    return KTColorizeTransformation(KTRGBA32i(params.color.rgba()), std::clamp<qint32>(params.amount, 0, 100));
}

// ---- photo filter ---------------------------------------------------------------

KTPhotoFilter::KTPhotoFilter(QObject* parent)
    : KTMenuAdjustment(tr("Photo filter"), VLUID::ADJ_PHOTO_FILTER, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTPhotoFilter::OnParamChangedFromUser);
}

QWidget* KTPhotoFilter::CreateWidget(const QString& session)
{
    KTPhotoFilterWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTPhotoFilterWidget::ValueChanged, session);
    return widget;
}

bool KTPhotoFilter::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    // A short array keeps the default density; the density within 0..100.
    QDataStream stream(value);
    // Starting from a fresh record also puts the colour back to its default, even if the session
    // held another one.
    KTPhotoFilterWidget::Params params;
    qint32 density = 0;
    stream >> density;
    if (stream.status() == QDataStream::Ok)
        params.density = std::clamp<qint32>(density, 0, 100);
    StoreRecord(session, params);
    return true;
}

void KTPhotoFilter::CreateActions()
{
    m_action = CreateMenuAction(14, GetName(), QKeySequence());
}

KTPhotoFilterTransformation KTPhotoFilter::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTPhotoFilterWidget::Params params = StoredParams(roles);
    return KTPhotoFilterTransformation(KTRGBA32i(params.color.rgba()), params.density);
}

// ---- black and white ------------------------------------------------------------

KTBlackAndWhite::KTBlackAndWhite(QObject* parent)
    : KTMenuAdjustment(tr("Black and White"), VLUID::ADJ_BLACK_AND_WHITE, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTBlackAndWhite::OnParamChangedFromUser);
}

QWidget* KTBlackAndWhite::CreateWidget(const QString& session)
{
    KTBlackAndWhiteWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTBlackAndWhiteWidget::ValueChanged, session);
    return widget;
}

bool KTBlackAndWhite::SetValue(const QString& session, const QByteArray& value)
{
    if (!HasSession(session))
        return false;
    // Three whole weights make Custom; a short array keeps the defaults.
    // Each weight within the spin boxes' 0..1.
    QDataStream stream(value);
    // Doubles take eight bytes each in the stream, so a full value has 24 bytes; with 20 the third
    // read fails and none of the weights is used.
    double weights[3] = {};
    for (double& weight : weights)
        stream >> weight;
    KTBlackAndWhiteWidget::Params params;
    // One test covers all three weights, as a NaN or an infinity in any of them makes the sum
    // non-finite. It has to come before the clamping, because std::clamp lets a NaN through.
    if (stream.status() == QDataStream::Ok && std::isfinite(weights[0] + weights[1] + weights[2])) {
        // Each weight is limited by itself and the sum is not brought to 1: 0.3, 1.7 and -0.2
        // become 0.3, 1 and 0.
        params.r = float(std::clamp(weights[0], 0.0, 1.0));
        params.g = float(std::clamp(weights[1], 0.0, 1.0));
        params.b = float(std::clamp(weights[2], 0.0, 1.0));
        params.mode = KTBlackAndWhiteWidget::Custom;
    }
    StoreRecord(session, params);
    return true;
}

void KTBlackAndWhite::CreateActions()
{
    m_action = CreateMenuAction(17, GetName(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_B), 16);
}

KTBlackAndWhiteTransformation KTBlackAndWhite::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTBlackAndWhiteWidget::Params params = StoredParams(roles);
    // The CIE mode travels as a flag; the weights come from the record's getters and are passed in
    // either mode.
    return KTBlackAndWhiteTransformation(params.mode == KTBlackAndWhiteWidget::CIE, params.GetR(), params.GetG(),
                                        params.GetB());
}

// ---- tint -----------------------------------------------------------------------

KTTint::KTTint(QObject* parent)
    : KTMenuAdjustment(tr("Tint"), VLUID::ADJ_TINT, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTTint::OnParamChangedFromUser);
}

QWidget* KTTint::CreateWidget(const QString& session)
{
    KTTintWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTTintWidget::ValueChanged, session);
    return widget;
}

void KTTint::CreateActions()
{
    m_action = CreateMenuAction(12, GetName(), QKeySequence());
}

// One body serves both image kinds, which is why the two CreateJob overloads do nothing but
// forward to it.
template <class Image>
VLAdjustmentJob* KTTint::MakeJob(const QString& session, Image* image, const QRect& rect) const
{
    const KTTintWidget::Params params = StoredParams(GetSessionRoles(session));
    VLAdjustmentJob* job = nullptr;
    // Each tint type is a class of its own, so the visitor hands the chosen one to a generic
    // lambda, and the job is made inside it while the concrete type is known. If the lambda is not
    // called the job stays null, which Process takes as nothing to do and reports as success.
    KTVisitTint(params.blackTone.rgba(), params.whiteTone.rgba(), params.amount, params.type,
                [&](const auto& tint) { job = KTMakeAdjustmentJob(image, rect, tint); });
    return job;
}

VLAdjustmentJob* KTTint::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    return MakeJob(session, image, rect);
}

VLAdjustmentJob* KTTint::CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize&)
{
    return MakeJob(session, image, rect);
}
