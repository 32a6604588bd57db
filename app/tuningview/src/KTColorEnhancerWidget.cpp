/*
 * Enhances colours by two percentages, using four threshold lists measured from the source image.
 * The lists are kept in a ThresholdCache under the generation number of the source, so a changed
 * percentage reuses them and a new source calls for a new measurement. The spin boxes write to
 * m_params, of which MakeJob takes a copy. The job and ConvertImage share the cache through
 * CachedThresholds, and its lock is taken for each access to its contents.
 */
#include "KTColorEnhancerWidget.h"

#include "private/KTSliderRows.h"
#include "private/KTTuningRecords.h"

#include <KTAutoCorrections.h>
#include <VLDiagnostics.h>

#include <QMutexLocker>
#include <QSpacerItem>

#include <algorithm>

namespace {

constexpr const char* kEnhancerTag = "VLColorEnhancer 1.00000";
constexpr const char* kEnhancerContext = "ColorEnhancer";

// The cache's thresholds for the generation, measured from source when the
// cache holds another.
void CachedThresholds(KTColorEnhancerWidget::ThresholdCache& cache, int generation, const VLImageRGBA32& source,
                      QList<int> thresholds[4])
{
    {
        // Held just for the lookup and released before the measurement, so that other users of the
        // cache are not blocked meanwhile. Two callers that miss at the same time both measure and
        // store, which costs time but gives the same lists for the same source.
        QMutexLocker locker(&cache.lock);
        if (cache.generation == generation) {
            std::copy(cache.thresholds, cache.thresholds + 4, thresholds);
            return;
        }
    }
    KTColorEnhancerWidget::MeasureThresholds(source, thresholds);
    QMutexLocker locker(&cache.lock);
    ++cache.measured;
    // A late caller may replace newer lists with older ones; since lookups compare the generation,
    // that leads to another measurement and not to lists of the wrong source.
    cache.generation = generation;
    std::copy(thresholds, thresholds + 4, cache.thresholds);
}

} // namespace

KTColorEnhancerWidget::Params KTColorEnhancerWidget::Params::Clamped() const
{
    // Starts from a default Params and copies just these two, so a further field would need its
    // own line here.
    Params p;
    p.amount = std::clamp<qint32>(amount, 0, 100);
    p.affected = std::clamp<qint32>(affected, 0, 100);
    return p;
}

bool KTColorEnhancerWidget::Params::Write(QDataStream& stream) const
{
    if (!KTTuningRecords::WriteTag(stream, kEnhancerTag))
        return false;
    stream << affected << amount;
    return stream.status() == QDataStream::Ok;
}

bool KTColorEnhancerWidget::Params::Read(QDataStream& stream)
{
    if (!KTTuningRecords::ReadTag(stream, kEnhancerTag))
        return false;
    // Decoded aside and clamped to 0 to 100 before the assignment, so a failed read changes
    // nothing.
    Params read;
    stream >> read.affected >> read.amount;
    if (stream.status() != QDataStream::Ok)
        return false;
    *this = read.Clamped();
    return true;
}

QDataStream& operator<<(QDataStream& stream, const KTColorEnhancerWidget::Params& params)
{
    if (!params.Write(stream))
        VL_LOG(QStringLiteral("Write color enhancer data error."));
    return stream;
}

QDataStream& operator>>(QDataStream& stream, KTColorEnhancerWidget::Params& params)
{
    if (!params.Read(stream)) {
        VL_LOG(QStringLiteral("Read color enhancer data error."));
        params = KTColorEnhancerWidget::Params();
    }
    return stream;
}

void KTColorEnhancerWidget::MeasureThresholds(const VLImageRGBA32& image, QList<int> thresholds[4])
{
    // One zeroed histogram of 256 counts per output. SetOutput names the arrays before AddImage
    // takes the image, and each array then yields one threshold list.
    quint32 histograms[4][256] = {};
    KTHistogrammCalculator calculator;
    calculator.SetOutput(histograms[0], histograms[1], histograms[2], histograms[3]);
    calculator.AddImage(image);
    for (int i = 0; i < 4; ++i)
        thresholds[i] = KTHistogrammCalculator::Threshold(histograms[i]);
}

KTColorEnhancerWidget::KTColorEnhancerWidget(bool dialog, QWidget* parent, Qt::WindowFlags flags)
    : KTAdjustmentWidget(dialog, parent, flags), m_cache(std::make_shared<ThresholdCache>())
{
    QWidget* content = GetUIContent();
    KTTuningForms::PrepareContent(content, kEnhancerContext, 390, 109, "Color enhancer");
    auto* grid = new QGridLayout(content);
    grid->setObjectName(QStringLiteral("gridLayout"));
    using KTTuningForms::AddSliderRow;
    m_amount = AddSliderRow(grid, content, 0, kEnhancerContext, "label", "Amount:", "horizontalSlider", "m_pAmount",
                            0, 100, "%");
    m_affected = AddSliderRow(grid, content, 1, kEnhancerContext, "label_2", "Affected:", "horizontalSlider_2",
                              "m_pAffected", 0, 100, "%");
    grid->addItem(new QSpacerItem(20, 36, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 3);
    // Not recorded in m_connections, so Disconnect leaves this link to the source in place.
    connect(this, &KTAdjustmentWidget::SourceChanged, this, &KTColorEnhancerWidget::OnSourceChanged);
    // Makes the first connections too: SetValue ends in Connect, and its Disconnect finds an empty
    // list.
    SetValue(Params());
    Announce();
}

KTColorEnhancerWidget::~KTColorEnhancerWidget() = default;

void KTColorEnhancerWidget::Connect()
{
    m_connections << connect(m_amount, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTColorEnhancerWidget::OnAmountChanged);
    m_connections << connect(m_affected, QOverload<int>::of(&QSpinBox::valueChanged), this,
                             &KTColorEnhancerWidget::OnAffectedChanged);
}

void KTColorEnhancerWidget::Disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
}

KTColorEnhancerWidget::Params KTColorEnhancerWidget::GetValue() const
{
    return m_params;
}

// Loads both boxes with the slots disconnected, so nothing is announced; Reset follows it with
// Announce for that reason.
void KTColorEnhancerWidget::SetValue(const Params& params)
{
    Disconnect();
    m_params = params.Clamped();
    m_affected->setValue(m_params.affected);
    m_amount->setValue(m_params.amount);
    Connect();
}

// Locked because a job may be raising the count through its own reference to the cache.
int KTColorEnhancerWidget::MeasureCount() const
{
    QMutexLocker locker(&m_cache->lock);
    return m_cache->measured;
}

void KTColorEnhancerWidget::Announce()
{
    emit AboutUserParamsChanged();
    emit ValueChanged();
    emit DataChanged();
}

void KTColorEnhancerWidget::OnAmountChanged(int value)
{
    m_params.amount = value;
    Announce();
}

void KTColorEnhancerWidget::OnAffectedChanged(int value)
{
    m_params.affected = value;
    Announce();
}

void KTColorEnhancerWidget::OnSourceChanged()
{
    // The generation has moved already; emptying frees the old lists.
    QMutexLocker locker(&m_cache->lock);
    // Lists already stored for the new generation stay. Otherwise -1 marks the cache as empty,
    // which requires that no real generation is -1.
    if (m_cache->generation != SourceGeneration()) {
        m_cache->generation = -1;
        for (QList<int>& list : m_cache->thresholds)
            list.clear();
    }
}

void KTColorEnhancerWidget::Reset()
{
    SetValue(Params());
    Announce();
}

KTPreviewEngine::Kernel KTColorEnhancerWidget::MakeJob() const
{
    // The job holds its own shared pointer, so the cache lives at least as long as the job. The
    // generation and params are captured by value as well, so later edits in the widget do not
    // affect a job already made.
    const std::shared_ptr<ThresholdCache> cache = m_cache;
    const int generation = SourceGeneration();
    const VLImageRGBA32 source = SourceImage();
    const VLImageRGBA32 selection = GetSelection();
    const QRect rect = GetSelectionBoundingRect();
    const QPoint offset = GetSelectionOffset();
    const Params params = m_params;
    const KTColorEnhancerWidget* self = this;
    return [=](VLImageRGBA32& image, const QRect&, const std::atomic<int>* cancel) {
        QList<int> thresholds[4];
        // The thresholds come from the captured source, not from the image handed in.
        CachedThresholds(*cache, generation, source, thresholds);
        KTAdjustmentProcessingTemplate<KTIterativeAdjustmentTransformation<KTColorEnhancerTransformation>> processing(
            cancel, KTMakeColorEnhancer(thresholds, params.affected, params.amount));
        self->BindProgress(&processing);
        KTAdjustmentProcessing::JobData data;
        data.image = image;
        data.selection = selection;
        data.rect = rect;
        data.offset = offset;
        image = processing.Run(data);
        // False once cancel has become nonzero; image has been replaced by the result of Run all
        // the same. The pointer must not be null.
        return cancel->load() == 0;
    };
}

void KTColorEnhancerWidget::ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                                         const QRect& rect)
{
    // The source's cached thresholds; an image without a source is measured
    // itself (as the job measures the image it processes).
    QList<int> thresholds[4];
    if (SourceImage().IsEmpty())
        MeasureThresholds(image, thresholds);
    else
        CachedThresholds(*m_cache, SourceGeneration(), SourceImage(), thresholds);
    // Makes the same KTMakeColorEnhancer call as the job, so a change to its arguments belongs in
    // both places.
    ApplyTransformation(KTMakeColorEnhancer(thresholds, m_params.affected, m_params.amount), image, selection, offset,
                        rect);
}
