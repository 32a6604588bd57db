/*
 * Turns the stored parameters of four filters into image jobs and brings the blur results from the
 * widget to the layer. A change in a widget goes through the signal mapper to
 * OnParamChangedFromUser, which takes the widget's record and hands it to StoreRecord; CreateJob
 * later reads it back through SessionParams. The two blurs deliver an image with a position, so
 * showing, accepting and rejecting are handled here for them. Sharpen and Smoothen differ in
 * storage: they spread a record over two roles and can still read a plain number.
 */
#include "KTBlurFilters.h"

#include "KTApplyLast.h"
#include "KTRecordFilter_p.h"

#include <KTBlurWidgets.h>
#include <VLMenuManager.h>
#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>

namespace {

// Job fixes the image type and the kind of filter, so each CreateJob only has to work out its
// value. The job is made with new and handed to the caller.
template <class Job, class Image, class Value>
VLAdjustmentJob* MakeSeparableJob(Image* image, const QRect& rect, Value value)
{
    typename Job::Data data;
    data.image = image;
    data.rect = rect;
    data.value = value;
    return new KTImageFilterJob<Job>(data);
}

// A blur widget's result and its layer position; false for any other
// widget.
template <class Widget>
bool PositionedResult(QObject* object, VLImageRGBA32* image, QPoint* position)
{
    // On a widget of another class both outputs stay untouched.
    auto* widget = qobject_cast<Widget*>(object);
    if (!widget)
        return false;
    // Asked for once, so that image and position belong to the same result.
    const auto result = widget->GetProcessingResult();
    *image = result.image;
    *position = result.position;
    return true;
}

} // namespace

// Explicit instantiation puts the template's members into this object file, where other files that
// use these four filters can link to them.
template class KTRecordFilter<KTPositionedSeparableFilter, KTGaussianBlurWidget, KTGaussianBlurProcessing::Params>;
template class KTRecordFilter<KTPositionedSeparableFilter, KTBoxBlurWidget, KTBoxBlurProcessing::Params>;
template class KTRecordFilter<KTTwoRoleSeparableFilter, KTSharpenWidget, KTSharpenProcessing::Params>;
template class KTRecordFilter<KTTwoRoleSeparableFilter, KTSmoothenWidget, KTSmoothenProcessing::Params>;

// ---- the common part ----------------------------------------------------------------------

KTSeparableFilter::KTSeparableFilter(const QString& name, const QString& id, const Placement& placement,
                                     QObject* parent)
    : KTFilter(name, id, parent), m_placement(placement)
{
    // Without a parent, the mapper belongs to this object and is deleted in the destructor.
    m_mapper = new QSignalMapper;
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTSeparableFilter::OnParamChangedFromUser);
}

KTSeparableFilter::~KTSeparableFilter()
{
    delete m_mapper;
    delete m_action;
}

void KTSeparableFilter::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

void KTSeparableFilter::CreateActions()
{
    // A negative position means no separator. Smoothen asks for one at 7 ahead of its action at 8;
    // the other three pass -1.
    if (m_placement.separatorBefore >= 0) {
        QAction* separator = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, m_placement.separatorBefore);
        if (!separator)
            return;
        separator->setSeparator(true);
    }
    m_action = VLMenuManager::CreateAction(VLMenuManager::FilterMenu, m_placement.order);
    if (!m_action)
        return;
    m_action->setText(GetName());
    if (!m_placement.shortcut.isEmpty())
        m_action->setShortcut(m_placement.shortcut);
    // Starts disabled; UpdateActionState at the end enables it if CanApply() agrees.
    m_action->setEnabled(false);
    connect(m_action, &QAction::triggered, this, &KTFilter::OnActivateFilter);
    AddToLayersMenu(m_action, m_placement.separatorAfter);
    UpdateActionState();
}

void KTSeparableFilter::OnParamChangedFromUser(const QString& sessionID)
{
    // An empty record holds no parameters to read back, so it does not replace the stored one.
    // StoreRecord decides the roles, which lets the two-role filters share this slot.
    const QByteArray record = WidgetRecord(GetSessionWidget(sessionID));
    if (!record.isEmpty())
        StoreRecord(sessionID, record);
}

void KTSeparableFilter::InitSession(const QString& session)
{
    SetSessionData(session, DefaultRecord(), 0);
}

QByteArray KTSeparableFilter::SessionRecord(const QString& session) const
{
    return GetSessionData(session, 0).toByteArray();
}

void KTSeparableFilter::StoreRecord(const QString& session, const QByteArray& record)
{
    SetPendingParams(session, record, 0);
}

void KTSeparableFilter::AdoptWidget(const QString& session, KTFilterWidgetBase* widget)
{
    // map() looks up the sending widget in the mapper, so the connection works only together with
    // the mapping to the session name below.
    connect(widget, &KTFilterWidgetBase::ValueChanged, m_mapper, QOverload<>::of(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
}

// ---- results with a position ------------------------------------------------------------------

void KTPositionedSeparableFilter::ShowResult()
{
    VLImageRGBA32 image;
    QPoint position;
    // As a slot this uses the widget that sent the signal; on a direct call sender() is null and
    // the base widget is taken.
    if (WidgetResult(sender() ? sender() : BaseWidget(), &image, &position))
        SetLayerImageAt(image, position);
}

// Ends the dialog once the widget has its final result. A nonzero code keeps that result and
// pushes an undo command; zero puts the source image back at its old position.
void KTPositionedSeparableFilter::FinishAccept(int code)
{
    KTFilterWidgetBase* widget = BaseWidget();
    VLImageRGBA32 image;
    QPoint position;
    // Returns with Finished still connected and the layer unchanged.
    if (!widget || !WidgetResult(widget, &image, &position))
        return;
    // One Finished signal ends one accept; left connected, a later run of the widget would enter
    // the accept path again.
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnAcceptFinished);
    // The source and its position are fetched while the widget still has its data, before
    // ClearData() below.
    const VLImageRGBA32 source = widget->SourceImage();
    const QPoint sourcePosition = widget->GetLayerPos();
    if (code != 0) {
        if (Filter::KTApplyLast* last = Filter::KTApplyLast::Instance()) {
            // The accepted parameters are remembered together with the choice of the last filter,
            // since that menu entry applies the filter again without its dialog.
            RememberParams(GetSessionBlob(BaseSession));
            last->SetLastFilter(this);
        }
        SetLayerImageAt(image, position);
        // The undo command gets the old position as well as the old image, because the result may
        // lie at another place than the source.
        PushPositionedUndoCommand(source, sourcePosition);
    } else {
        SetLayerImageAt(source, sourcePosition);
    }
    widget->ClearData();
    EndRoad();
}

// The result is fetched only to make sure that the widget is of the right kind; what goes to the
// layer is the source. The code is ignored and no undo command is pushed.
void KTPositionedSeparableFilter::FinishReject(int)
{
    KTFilterWidgetBase* widget = BaseWidget();
    VLImageRGBA32 image;
    QPoint position;
    if (!widget || !WidgetResult(widget, &image, &position))
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnRejectFinished);
    SetLayerImageAt(widget->SourceImage(), widget->GetLayerPos());
    widget->ClearData();
    EndRoad();
}

// ---- Gaussian blur --------------------------------------------------------------------------------

KTGaussianBlurFilter::KTGaussianBlurFilter(QObject* parent)
    : KTRecordFilter(tr("Gaussian blur"), VLUID::FILTER_GAUSSIAN_BLUR,
                     SeparablePlacement(3, -1, true, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G)), parent)
{
}

bool KTGaussianBlurFilter::WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const
{
    return PositionedResult<KTGaussianBlurWidget>(widget, image, position);
}

VLAdjustmentJob* KTGaussianBlurFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                                 const QSize& size)
{
    // Whole pixels at the reduction, at most 999; 0.1 where that rounds to 0.
    const double stored = SessionParams(session).radius;
    // A null image counts as an empty size here; the job is still made with the null pointer.
    const double scale = KTFilterReductionFactor(image ? image->size() : QSize(), size);
    // Adding 0.5 and cutting the fraction rounds to the nearest whole number: radius 10 at a
    // factor of 0.25 gives 2.5, then 3. Radius 1 gives 0.75, which is cut to 0 and raised to the
    // minimum below. NaN would pass through std::min, so a value that is not finite becomes 0 and
    // also ends at the minimum.
    const double scaled = std::isfinite(stored) ? std::min(stored * scale + 0.5, 1e9) : 0.0;
    double radius = std::trunc(std::max(scaled, 0.0));
    radius = std::min(radius, KTGaussianBlurProcessing::MaxRadius);
    if (radius <= KTGaussianBlurProcessing::MinRadius)
        radius = KTGaussianBlurProcessing::MinRadius;
    return MakeSeparableJob<KTGaussianBlurJob<QImage>>(image, rect, radius);
}

VLAdjustmentJob* KTGaussianBlurFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                                 const QSize&)
{
    // Here the stored radius is used as it is, without scaling or rounding: 2.5 stays 2.5, while
    // the QImage version at a factor of 1 makes it 3.
    return MakeSeparableJob<KTGaussianBlurJob<RGBAImage>>(image, rect, SessionParams(session).radius);
}

// ---- Box blur ------------------------------------------------------------------------------------

KTBoxBlurFilter::KTBoxBlurFilter(QObject* parent)
    : KTRecordFilter(tr("Box blur"), VLUID::FILTER_BOX_BLUR, SeparablePlacement(2, -1, false), parent)
{
}

// Rounds like the Gaussian preview: radius 7 at a factor of 0.5 gives 3.5, then 4. The clamp works
// on the double, so the value is within the radius limits before it becomes an int.
int KTBoxBlurFilter::ScaledRadius(int radius, const QSize& image, const QSize& target)
{
    const double scaled = radius * KTFilterReductionFactor(image, target) + 0.5;
    return int(std::clamp(std::trunc(scaled), double(KTBoxBlurProcessing::MinRadius),
                          double(KTBoxBlurProcessing::MaxRadius)));
}

bool KTBoxBlurFilter::WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const
{
    return PositionedResult<KTBoxBlurWidget>(widget, image, position);
}

VLAdjustmentJob* KTBoxBlurFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                            const QSize& size)
{
    const int radius = ScaledRadius(SessionParams(session).radius, image ? image->size() : QSize(), size);
    return MakeSeparableJob<KTBoxBlurJob<QImage>>(image, rect, radius);
}

VLAdjustmentJob* KTBoxBlurFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                            const QSize& size)
{
    // Unlike Gaussian blur, box blur scales the radius for this image type too, so both versions
    // follow the target size.
    const int radius = ScaledRadius(SessionParams(session).radius, image ? image->Size() : QSize(), size);
    return MakeSeparableJob<KTBoxBlurJob<RGBAImage>>(image, rect, radius);
}

// ---- the two-role format -----------------------------------------------------------------------

void KTTwoRoleSeparableFilter::InitSession(const QString& session)
{
    // Role 1 holds the data and role 0 tells its form: 2 for a byte record, 1 for a plain number.
    // SessionRecord depends on the two agreeing.
    SetSessionData(session, DefaultRecord(), 1);
    SetSessionData(session, 2, 0);
}

void KTTwoRoleSeparableFilter::StoreRecord(const QString& session, const QByteArray& record)
{
    // Both roles go in one call, so a record never becomes pending without its form. This also
    // moves a session that held a plain number to the record form.
    SetPendingParams(session, {qMakePair(1, QVariant(record)), qMakePair(0, QVariant(2))});
}

QByteArray KTTwoRoleSeparableFilter::SessionRecord(const QString& session) const
{
    // A plain number is turned into a full record, so callers get the same kind of bytes in both
    // cases. With 1 in role 0 and 40 in role 1, Sharpen yields a record of strength 40. Any other
    // value in role 0 means that role 1 is read as bytes.
    if (GetSessionData(session, 0).toInt() == 1)
        return RecordWithValue(GetSessionData(session, 1).toInt());
    return GetSessionData(session, 1).toByteArray();
}

// ---- Sharpen ------------------------------------------------------------------------------------

KTSharpenFilter::KTSharpenFilter(QObject* parent)
    : KTRecordFilter(tr("Sharpen"), VLUID::FILTER_SHARPEN, SeparablePlacement(9, -1, true), parent)
{
}

QByteArray KTSharpenFilter::RecordWithValue(int value) const
{
    // Starts from default parameters, so fields other than the strength keep their defaults.
    KTSharpenProcessing::Params params;
    params.strength = value;
    return SeparableRecordBytes(params);
}

VLAdjustmentJob* KTSharpenFilter::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    // The strength is not a length in pixels, so it is not scaled for a reduced image, and the
    // size goes unused.
    return MakeSeparableJob<KTSharpenJob<QImage>>(image, rect, int(SessionParams(session).strength));
}

VLAdjustmentJob* KTSharpenFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                            const QSize&)
{
    return MakeSeparableJob<KTSharpenJob<RGBAImage>>(image, rect, int(SessionParams(session).strength));
}

// ---- Smoothen -----------------------------------------------------------------------------------

KTSmoothenFilter::KTSmoothenFilter(QObject* parent)
    : KTRecordFilter(tr("Smoothen"), VLUID::FILTER_SMOOTHEN, SeparablePlacement(8, 7, false), parent)
{
}

QByteArray KTSmoothenFilter::RecordWithValue(int value) const
{
    // The plain number replaces only the value; the rest of the record stays at its defaults.
    KTSmoothenProcessing::Params params;
    params.value = value;
    return SeparableRecordBytes(params);
}

VLAdjustmentJob* KTSmoothenFilter::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    return MakeSeparableJob<KTSmoothenJob<QImage>>(image, rect, int(SessionParams(session).value));
}

VLAdjustmentJob* KTSmoothenFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                             const QSize&)
{
    // Same value as in the QImage version, so a reduced picture and the full image are smoothed
    // with equal settings.
    return MakeSeparableJob<KTSmoothenJob<RGBAImage>>(image, rect, int(SessionParams(session).value));
}
