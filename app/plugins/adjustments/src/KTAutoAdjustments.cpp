/*
 * Builds three corrections for the Adjust menu, each turning the record a session stores into
 * something that can change pixels. A session's widget has its change signal mapped to the session
 * id, and the adjustment's slot receives that id as a string. Temperature only makes a
 * transformation from the stored roles; white balance and the enhancer make their own jobs,
 * because their correction is drawn from the image itself. The enhancer's job counts histograms
 * over its area first, then derives thresholds and applies the levels, one progress count running
 * through both passes.
 */
#include "KTAutoAdjustments.h"

#include "KTImageAdjustmentJob.h"

#include <VLUID.h>

#include <QAction>
#include <QSignalMapper>

// ---- colour temperature ---------------------------------------------------------

KTTemperature::KTTemperature(QObject* parent)
    : KTMenuAdjustment(tr("Color temperature"), VLUID::ADJ_COLOR_TEMPERATURE, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTTemperature::OnValueChangedFromUser);
}

QWidget* KTTemperature::CreateWidget(const QString& session)
{
    KTTemperatureWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTTemperatureWidget::ValueChanged, session);
    return widget;
}

void KTTemperature::CreateActions()
{
    m_action = CreateMenuAction(15, GetName(), QKeySequence());
}

KTTemperatureCorrection KTTemperature::MakeTransformation(const QMap<int, QVariant>& roles) const
{
    const KTTemperatureWidget::Params params = StoredParams(roles);
    return KTTemperatureCorrection(params.temperature, params.strength, params.tint);
}

// ---- white balance -----------------------------------------------------------------

VLWhiteBalance::VLWhiteBalance(QObject* parent)
    : KTMenuAdjustment(tr("White Balance"), VLUID::ADJ_WHITE_BALANCE, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &VLWhiteBalance::OnParamChangedFromUser);
}

QWidget* VLWhiteBalance::CreateWidget(const QString& session)
{
    KTWBWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTWBWidget::ValueChanged, session);
    return widget;
}

void VLWhiteBalance::CreateActions()
{
    m_action = CreateMenuAction(23, GetName(), QKeySequence());
}

// The correction is made from the whole image, while rect only reaches the job, so two jobs over
// different parts of the same unchanged image get the same balance.
VLAdjustmentJob* VLWhiteBalance::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    const KTWBWidget::Params params = StoredParams(GetSessionRoles(session));
    // A null image must not be dereferenced, so an empty QImage stands in; the null pointer itself
    // still goes on to the job.
    const VLWBTransformation balance = image ? VLWBTransformation(*image, params.mode, params.Power())
                                             : VLWBTransformation(QImage(), params.mode, params.Power());
    return KTMakeAdjustmentJob(image, rect, balance);
}

VLAdjustmentJob* VLWhiteBalance::CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize&)
{
    const KTWBWidget::Params params = StoredParams(GetSessionRoles(session));
    const VLWBTransformation balance = image ? VLWBTransformation(*image, params.mode, params.Power())
                                             : VLWBTransformation(VLImageRGBA32(), params.mode, params.Power());
    return KTMakeAdjustmentJob(image, rect, balance);
}

// ---- colour enhancer ---------------------------------------------------------------

KTColorEnhancer::KTColorEnhancer(QObject* parent)
    : KTMenuAdjustment(tr("Color enhancer"), VLUID::ADJ_COLOR_ENHANCER, parent)
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTColorEnhancer::OnParamChangedFromUser);
}

QWidget* KTColorEnhancer::CreateWidget(const QString& session)
{
    KTColorEnhancerWidget* widget = MakeWidget(session);
    MapToSession(widget, &KTColorEnhancerWidget::ValueChanged, session);
    return widget;
}

void KTColorEnhancer::CreateActions()
{
    m_action = CreateMenuAction(13, GetName(), QKeySequence());
}

namespace {

template <class Image>
VLAdjustmentJob* MakeEnhancerJob(const KTColorEnhancerWidget::Params& params, Image* image, const QRect& rect)
{
    typename KTColorEnhancerJob<Image>::Data data;
    data.image = image;
    data.rect = rect;
    data.amount = params.amount;
    data.affected = params.affected;
    return new KTColorEnhancerJob<Image>(data);
}

// AddRow reads a scan line as four-byte KTRGBA32i pixels, so other depths, like a null image, give
// an empty rectangle and the histogram loop never touches the image.
QRect ImageRect(const QImage* image)
{
    return image && image->depth() == 32 ? image->rect() : QRect();
}

QRect ImageRect(const VLImageRGBA32* image)
{
    return image ? image->GetImageRect() : QRect();
}

// Feeds the row y of the area to the calculator.
void AddRow(const KTHistogrammCalculator& calculator, const QImage& image, const QRect& area, int y)
{
    calculator.AddRow(reinterpret_cast<const KTRGBA32i*>(image.constScanLine(y)) + area.left(), area.width());
}

// Walks the row in contiguous runs. For an area from 10 to 99 and a first run of 54 pixels, x
// moves to 64; a next run of 64 is cut to 99 - 64 + 1 = 36, and x reaches 100, which ends the
// loop. ConstRow must report a positive run even where it returns no pixels, since x moves by the
// run alone.
void AddRow(const KTHistogrammCalculator& calculator, const VLImageRGBA32& image, const QRect& area, int y)
{
    int x = area.left();
    while (x <= area.right()) {
        int run = 0;
        const KTRGBA32i* pixels = image.ConstRow(x, y, &run);
        run = std::min(run, area.right() - x + 1);
        // A run without pixels is stepped over and adds nothing to the counts.
        if (pixels)
            calculator.AddRow(pixels, run);
        x += run;
    }
}

} // namespace

template <class Image>
bool KTColorEnhancerJob<Image>::Run()
{
    quint32 histograms[4][256] = {};
    KTHistogrammCalculator calculator;
    calculator.SetOutput(histograms[0], histograms[1], histograms[2], histograms[3]);
    const QRect imageRect = ImageRect(m_data.image);
    // An invalid rectangle processes, and so measures, the whole image.
    const QRect area = m_data.rect.isValid() ? m_data.rect.intersected(imageRect) : imageRect;
    // The second pass is counted with the height asked for, not the clipped one: in a 100-row
    // image, a rectangle at row 80 of height 40 gives 20 histogram rows and 40 job rows, a range
    // of 0 to 60.
    const int jobRows = m_data.rect.isValid() ? m_data.rect.height() : imageRect.height();
    SetRange(0, area.height() + jobRows);
    int progress = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        if (m_cancelled.load(std::memory_order_acquire))
            return false;
        AddRow(calculator, *m_data.image, area, y);
        SetProgressValue(++progress);
    }
    if (m_cancelled.load())
        return false;
    QList<int> thresholds[4];
    for (int i = 0; i < 4; ++i)
        thresholds[i] = KTHistogrammCalculator::Threshold(histograms[i]);
    const KTColorEnhancerTransformation enhancer = KTMakeColorEnhancer(thresholds, m_data.affected, m_data.amount);
    // The rows already counted are passed in, so the progress goes on from the histogram pass and
    // does not start again at zero.
    const bool done = KTRunAdjustmentRows(this, m_data.image, m_data.rect, enhancer, m_cancelled, progress);
    // A cancel that comes after the runner's last look at the flag still makes the result false.
    return done && !m_cancelled.load();
}

// Run is defined in this source file, so these two instantiations are what lets other sources link
// against the job.
template class KTColorEnhancerJob<QImage>;
template class KTColorEnhancerJob<VLImageRGBA32>;

VLAdjustmentJob* KTColorEnhancer::CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize&)
{
    return MakeEnhancerJob(StoredParams(GetSessionRoles(session)), image, rect);
}

VLAdjustmentJob* KTColorEnhancer::CreateJob(const QString& session, RGBAImage* image, const QRect& rect, const QSize&)
{
    return MakeEnhancerJob(StoredParams(GetSessionRoles(session)), image, rect);
}
