#include "KTBlurFilters.h"

#include "KTApplyLast.h"

#include <KTBlurWidgets.h>
#include <VLMenuManager.h>
#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QSignalMapper>

#include <algorithm>
#include <cmath>

namespace {

template <class Job, class Image, class Value>
VLAdjustmentJob* MakeSeparableJob(Image* image, const QRect& rect, Value value)
{
    typename Job::Data data;
    data.image = image;
    data.rect = rect;
    data.value = value;
    return new KTImageFilterJob<Job>(data);
}

} // namespace

// ---- the common part ----------------------------------------------------------------------

KTSeparableFilter::KTSeparableFilter(const QString& name, const QString& id, const Placement& placement,
                                     QObject* parent)
    : KTFilter(name, id, parent), m_placement(placement)
{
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
    m_action->setEnabled(false);
    connect(m_action, &QAction::triggered, this, &KTFilter::OnActivateFilter);
    AddToLayersMenu(m_action, m_placement.separatorAfter);
    UpdateActionState();
}

void KTSeparableFilter::OnParamChangedFromUser(const QString& sessionID)
{
    const QByteArray record = WidgetRecord(GetSessionWidget(sessionID));
    if (!record.isEmpty())
        StoreRecord(sessionID, record);
}

void KTSeparableFilter::StoreRecord(const QString& session, const QByteArray& record)
{
    SetPendingParams(session, record, 0);
}

void KTSeparableFilter::AdoptWidget(const QString& session, KTFilterWidgetBase* widget)
{
    connect(widget, &KTFilterWidgetBase::ValueChanged, m_mapper, QOverload<>::of(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    SetSessionWidget(session, widget);
}

// ---- results with a position ------------------------------------------------------------------

void KTPositionedSeparableFilter::ShowResult()
{
    VLImageRGBA32 image;
    QPoint position;
    if (WidgetResult(sender() ? sender() : BaseWidget(), &image, &position))
        SetLayerImageAt(image, position);
}

void KTPositionedSeparableFilter::FinishAccept(int code)
{
    KTFilterWidgetBase* widget = BaseWidget();
    VLImageRGBA32 image;
    QPoint position;
    if (!widget || !WidgetResult(widget, &image, &position))
        return;
    disconnect(widget, &KTFilterWidgetBase::Finished, this, &KTFilter::OnAcceptFinished);
    const VLImageRGBA32 source = widget->SourceImage();
    const QPoint sourcePosition = widget->GetLayerPos();
    if (code != 0) {
        if (Filter::KTApplyLast* last = Filter::KTApplyLast::Instance()) {
            RememberParams(GetSessionBlob(BaseSession));
            last->SetLastFilter(this);
        }
        SetLayerImageAt(image, position);
        PushPositionedUndoCommand(source, sourcePosition);
    } else {
        SetLayerImageAt(source, sourcePosition);
    }
    widget->ClearData();
    EndRoad();
}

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
    : KTPositionedSeparableFilter(tr("Gaussian blur"), VLUID::FILTER_GAUSSIAN_BLUR,
                                  SeparablePlacement(3, -1, true, QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_G)),
                                  parent)
{
}

KTGaussianBlurProcessing::Params KTGaussianBlurFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTGaussianBlurProcessing::Params>(GetSessionData(session, 0).toByteArray());
}

QWidget* KTGaussianBlurFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTGaussianBlurWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                                   : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTGaussianBlurFilter::InitSession(const QString& session)
{
    SetSessionData(session, SeparableRecordBytes(KTGaussianBlurProcessing::Params()), 0);
}

void KTGaussianBlurFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<KTGaussianBlurWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTGaussianBlurFilter::WidgetRecord(QWidget* widget) const
{
    auto* blur = qobject_cast<KTGaussianBlurWidget*>(widget);
    return blur ? SeparableRecordBytes(blur->GetValue()) : QByteArray();
}

bool KTGaussianBlurFilter::WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const
{
    auto* blur = qobject_cast<KTGaussianBlurWidget*>(widget);
    if (!blur)
        return false;
    const KTGaussianBlurProcessing::ResultEx result = blur->GetProcessingResult();
    *image = result.image;
    *position = result.position;
    return true;
}

VLAdjustmentJob* KTGaussianBlurFilter::CreateJob(const QString& session, QImage* image, const QRect& rect,
                                                 const QSize& size)
{
    // Whole pixels at the reduction, at most 999; 0.1 where that rounds to 0.
    const double stored = SessionParams(session).radius;
    const double scale = KTFilterReductionFactor(image ? image->size() : QSize(), size);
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
    return MakeSeparableJob<KTGaussianBlurJob<RGBAImage>>(image, rect, SessionParams(session).radius);
}

// ---- Box blur ------------------------------------------------------------------------------------

KTBoxBlurFilter::KTBoxBlurFilter(QObject* parent)
    : KTPositionedSeparableFilter(tr("Box blur"), VLUID::FILTER_BOX_BLUR, SeparablePlacement(2, -1, false), parent)
{
}

KTBoxBlurProcessing::Params KTBoxBlurFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTBoxBlurProcessing::Params>(GetSessionData(session, 0).toByteArray());
}

int KTBoxBlurFilter::ScaledRadius(int radius, const QSize& image, const QSize& target)
{
    const double scaled = radius * KTFilterReductionFactor(image, target) + 0.5;
    return int(std::clamp(std::trunc(scaled), double(KTBoxBlurProcessing::MinRadius),
                          double(KTBoxBlurProcessing::MaxRadius)));
}

QWidget* KTBoxBlurFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTBoxBlurWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                              : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTBoxBlurFilter::InitSession(const QString& session)
{
    SetSessionData(session, SeparableRecordBytes(KTBoxBlurProcessing::Params()), 0);
}

void KTBoxBlurFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 0)
        return;
    if (auto* widget = qobject_cast<KTBoxBlurWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTBoxBlurFilter::WidgetRecord(QWidget* widget) const
{
    auto* blur = qobject_cast<KTBoxBlurWidget*>(widget);
    return blur ? SeparableRecordBytes(blur->GetValue()) : QByteArray();
}

bool KTBoxBlurFilter::WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const
{
    auto* blur = qobject_cast<KTBoxBlurWidget*>(widget);
    if (!blur)
        return false;
    const KTBoxBlurProcessing::ResultEx result = blur->GetProcessingResult();
    *image = result.image;
    *position = result.position;
    return true;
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
    const int radius = ScaledRadius(SessionParams(session).radius, image ? image->Size() : QSize(), size);
    return MakeSeparableJob<KTBoxBlurJob<RGBAImage>>(image, rect, radius);
}

// ---- the two-role format -----------------------------------------------------------------------

void KTTwoRoleSeparableFilter::InitSession(const QString& session)
{
    SetSessionData(session, DefaultRecord(), 1);
    SetSessionData(session, 2, 0);
}

void KTTwoRoleSeparableFilter::StoreRecord(const QString& session, const QByteArray& record)
{
    SetPendingParams(session, {qMakePair(1, QVariant(record)), qMakePair(0, QVariant(2))});
}

QByteArray KTTwoRoleSeparableFilter::SessionRecord(const QString& session) const
{
    if (GetSessionData(session, 0).toInt() == 1)
        return RecordWithValue(GetSessionData(session, 1).toInt());
    return GetSessionData(session, 1).toByteArray();
}

// ---- Sharpen ------------------------------------------------------------------------------------

KTSharpenFilter::KTSharpenFilter(QObject* parent)
    : KTTwoRoleSeparableFilter(tr("Sharpen"), VLUID::FILTER_SHARPEN, SeparablePlacement(9, -1, true), parent)
{
}

KTSharpenProcessing::Params KTSharpenFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTSharpenProcessing::Params>(SessionRecord(session));
}

QByteArray KTSharpenFilter::DefaultRecord() const
{
    return SeparableRecordBytes(KTSharpenProcessing::Params());
}

QByteArray KTSharpenFilter::RecordWithValue(int value) const
{
    KTSharpenProcessing::Params params;
    params.strength = value;
    return SeparableRecordBytes(params);
}

QWidget* KTSharpenFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTSharpenWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                              : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTSharpenFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = qobject_cast<KTSharpenWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTSharpenFilter::WidgetRecord(QWidget* widget) const
{
    auto* sharpen = qobject_cast<KTSharpenWidget*>(widget);
    return sharpen ? SeparableRecordBytes(sharpen->GetValue()) : QByteArray();
}

VLAdjustmentJob* KTSharpenFilter::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    return MakeSeparableJob<KTSharpenJob<QImage>>(image, rect, int(SessionParams(session).strength));
}

VLAdjustmentJob* KTSharpenFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                            const QSize&)
{
    return MakeSeparableJob<KTSharpenJob<RGBAImage>>(image, rect, int(SessionParams(session).strength));
}

// ---- Smoothen -----------------------------------------------------------------------------------

KTSmoothenFilter::KTSmoothenFilter(QObject* parent)
    : KTTwoRoleSeparableFilter(tr("Smoothen"), VLUID::FILTER_SMOOTHEN, SeparablePlacement(8, 7, false), parent)
{
}

KTSmoothenProcessing::Params KTSmoothenFilter::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<KTSmoothenProcessing::Params>(SessionRecord(session));
}

QByteArray KTSmoothenFilter::DefaultRecord() const
{
    return SeparableRecordBytes(KTSmoothenProcessing::Params());
}

QByteArray KTSmoothenFilter::RecordWithValue(int value) const
{
    KTSmoothenProcessing::Params params;
    params.value = value;
    return SeparableRecordBytes(params);
}

QWidget* KTSmoothenFilter::CreateWidget(const QString& session)
{
    auto* widget = new KTSmoothenWidget(session == BaseSession ? KTFilterWidgetBase::DialogForm
                                                               : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    AdoptWidget(session, widget);
    return widget;
}

void KTSmoothenFilter::UpdateWidgetFromSession(const QString& session, int role)
{
    if (role != 1)
        return;
    if (auto* widget = qobject_cast<KTSmoothenWidget*>(GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

QByteArray KTSmoothenFilter::WidgetRecord(QWidget* widget) const
{
    auto* smoothen = qobject_cast<KTSmoothenWidget*>(widget);
    return smoothen ? SeparableRecordBytes(smoothen->GetValue()) : QByteArray();
}

VLAdjustmentJob* KTSmoothenFilter::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    return MakeSeparableJob<KTSmoothenJob<QImage>>(image, rect, int(SessionParams(session).value));
}

VLAdjustmentJob* KTSmoothenFilter::CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                             const QSize&)
{
    return MakeSeparableJob<KTSmoothenJob<RGBAImage>>(image, rect, int(SessionParams(session).value));
}
