/*
 * Draws the level histogram of a document or image and reports the level and count under the
 * pointer. A setter stores one source and asks for a rebuild; countColors copies the source under
 * the mutex and counts it on a worker thread, and ProcessComplete takes the tables over in the
 * widget's thread, where they are drawn into a pixmap that paintEvent shows. The idle and
 * rebuildPending flags keep one count running at a time and fold further requests into one more
 * run.
 */
#include "HistogramWidget.h"

#include "HistogramWidget_p.h"
#include "KTRenderTaskHook.h"

#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <VLDiagnostics.h>

#include <QCursor>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const Qt::GlobalColor kTableColors[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};

} // namespace

HistogramWidget::HistogramWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<HistogramWidgetPrivate>())
{
    setMouseTracking(true);
    d->watcher = new QFutureWatcher<ProcessResult>(this);
    connect(d->watcher, &QFutureWatcherBase::resultReadyAt, this, &HistogramWidget::ProcessComplete);
    connect(d->watcher, &QFutureWatcherBase::finished, this, &HistogramWidget::ProcessFinished);
}

HistogramWidget::~HistogramWidget()
{
    // The worker uses this object and d, so it has to end before either goes away.
    if (!d->idle) {
        d->rebuildPending = false;
        d->watcher->future().waitForFinished();
    }
}

void HistogramWidget::SetDocument(KTDocumentInterface* document)
{
    // Held while the source is switched, so the worker sees at most one source set. A task started
    // by Rebuild waits in countColors until this lock is released.
    QMutexLocker lock(&d->mutex);
    d->tiledImage = nullptr;
    d->flatImage = nullptr;
    d->document = document;
    Rebuild();
}

void HistogramWidget::SetImage(KTSharedImage<VLImage<KTRGBA32i, 128, 128>>* image)
{
    QMutexLocker lock(&d->mutex);
    d->document = nullptr;
    d->flatImage = nullptr;
    d->tiledImage = image;
    Rebuild();
}

void HistogramWidget::SetImage(KTSharedImage<QImage>* image)
{
    QMutexLocker lock(&d->mutex);
    d->document = nullptr;
    d->tiledImage = nullptr;
    d->flatImage = image;
    Rebuild();
}

void HistogramWidget::RebuildHistogramm()
{
    Rebuild();
}

// Starts a count only when none is running and the widget is visible. Otherwise the request is
// remembered: ProcessFinished picks it up after the running count, showEvent when the widget
// appears. Several requests in between lead to one count.
void HistogramWidget::Rebuild()
{
    if (d->idle && isVisible())
        MakeNewHistogram();
    else
        d->rebuildPending = true;
}

void HistogramWidget::MakeNewHistogram()
{
    // The watcher's signals come through the event loop, so ProcessFinished can't run before idle
    // is cleared below.
    d->watcher->setFuture(QtConcurrent::run(this, &HistogramWidget::countColors));
    d->idle = false;
    d->rebuildPending = false;
}

// Runs on a worker thread. The lock covers only taking the copy; counting works on locals and
// doesn't hold up the setters. With no source a null QImage is counted; if taking the copy throws,
// the empty tiled image is counted, so the widget still gets a result.
HistogramWidget::ProcessResult HistogramWidget::countColors()
{
    KTRenderTaskHook::TaskStarted(this);
    VLImage<KTRGBA32i, 128, 128> tiled;
    QImage flat;
    bool isFlat = false;
    {
        QMutexLocker lock(&d->mutex);
        try {
            if (d->document) {
                if (d->document->IsStyleEnabled()) {
                    tiled = d->document->GetStyledComposition();
                } else {
                    KTDocumentLayerLockerForRead locker(d->document, 0);
                    if (const VLImage<KTRGBA32i, 128, 128>* composite = d->document->GetLayerImage(0))
                        tiled = *composite;
                }
            } else if (d->tiledImage) {
                tiled = d->tiledImage->Copy();
            } else if (d->flatImage) {
                flat = d->flatImage->Clone(false);
                isFlat = true;
            } else {
                isFlat = true;
            }
        } catch (const std::exception& e) {
            VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(e.what())));
        }
    }
    return isFlat ? VLRGBHistogram::Count(flat) : VLRGBHistogram::Count(tiled);
}

void HistogramWidget::ProcessComplete(int index)
{
    if (!d->watcher)
        return;
    const ProcessResult result = d->watcher->resultAt(index);
    // The tables are replaced before any signal goes out, so a listener that calls GetCount reads
    // the new data.
    std::copy(&result.counts[0][0], &result.counts[0][0] + 4 * 256, &d->counts[0][0]);
    std::copy(&result.ranges[0][0], &result.ranges[0][0] + 4 * 2, &d->ranges[0][0]);
    if (result.pixels != d->pixels) {
        d->pixels = result.pixels;
        emit CountChanged(d->pixels);
    }
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (rect().contains(cursor)) {
        const int level = CalcLevel(cursor.x());
        const int count = GetCount(level);
        if (level != d->currentLevel || count != d->currentCount) {
            d->currentLevel = level;
            d->currentCount = count;
            emit StatsChanged(level, count);
        }
    }
    UpdateRange();
    UpdateHistogram();
    update();
    emit HistogrammComplete();
}

void HistogramWidget::ProcessFinished()
{
    d->idle = true;
    if (d->rebuildPending && isVisible())
        MakeNewHistogram();
}

void HistogramWidget::UpdateRange()
{
    int min = 255, max = 0;
    GetRange(min, max);
    if (min != d->currentMin || max != d->currentMax) {
        d->currentMin = min;
        d->currentMax = max;
        emit CurrentLevelRangeChanged(min, max);
    }
}

void HistogramWidget::SetChannel(ColorChannel channel)
{
    if (channel == d->channel)
        return;
    // All four tables are already held, so a channel change needs a redraw but no new count.
    d->channel = channel;
    UpdateHistogram();
    update();
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (rect().contains(cursor)) {
        // The level under a still pointer stays, but its count is now the
        // new channels' one; the readout must not keep the old count.
        const int level = CalcLevel(cursor.x());
        const int count = GetCount(level);
        if (level != d->currentLevel || count != d->currentCount) {
            d->currentLevel = level;
            d->currentCount = count;
            emit StatsChanged(level, count);
        }
    }
    UpdateRange();
}

HistogramWidget::ColorChannel HistogramWidget::GetChannel() const
{
    return d->channel;
}

// Adds up the tables shown by the current channel: 5, 7 and 9 in three shown tables give 21.
// Levels outside 0 to 255, such as the -1 set by leaveEvent, give 0.
int HistogramWidget::GetCount(int level) const
{
    if (level < 0 || level > 255)
        return 0;
    int sum = 0;
    for (int table = 0; table < 4; ++table)
        if (HistogramWidgetPrivate::Shows(d->channel, table))
            sum += d->counts[table][level];
    return sum;
}

int HistogramWidget::CalcStats(int level) const
{
    return GetCount(level);
}

int HistogramWidget::GetCount(HistogrammChannel channel, int level) const
{
    return d->counts[channel][level];
}

void HistogramWidget::GetRange(int& min, int& max) const
{
    min = 255;
    max = 0;
    GetRange(d->channel, min, max);
}

void HistogramWidget::GetRange(ColorChannel channel, int& min, int& max) const
{
    // Above ShowRGB the caller's values are left as they were; the overload without a channel then
    // yields the 255 and 0 it set beforehand.
    if (channel > ShowRGB)
        return;
    min = 255;
    max = 0;
    for (int table = 0; table < 4; ++table) {
        if (HistogramWidgetPrivate::Shows(channel, table)) {
            min = std::min(min, d->ranges[table][0]);
            max = std::max(max, d->ranges[table][1]);
        }
    }
}

void HistogramWidget::GetRange(HistogrammChannel channel, int& min, int& max) const
{
    min = d->ranges[channel][0];
    max = d->ranges[channel][1];
}

void HistogramWidget::GetCurrentStats(int& level, int& count) const
{
    level = d->currentLevel;
    count = d->currentCount;
}

int HistogramWidget::GetPixelsCount() const
{
    return d->pixels;
}

int HistogramWidget::CalcLevel(int x) const
{
    const int width = d->pixmap.width();
    if (width <= 0)
        return 0;
    // The ratio the bars were made at, which may be fractional (the whole
    // part of 1.5 put the right edge at level 170).
    const double ratio = d->pixmap.devicePixelRatioF();
    // Pointer positions are in logical pixels, the pixmap's width in device pixels. At ratio 1.5
    // and width 384, x = 100 gives 256 * 150 / 384 = 100; x = 256 gives 256, clamped to 255.
    return std::clamp(qRound(256.0 * x * ratio / width), 0, 255);
}

void HistogramWidget::UpdateStatsAt(int level)
{
    // Only the level is compared; a changed count at the same level is reported by ProcessComplete
    // and SetChannel.
    if (level == d->currentLevel)
        return;
    d->currentLevel = level;
    d->currentCount = GetCount(level);
    emit StatsChanged(level, d->currentCount);
}

void HistogramWidget::mouseMoveEvent(QMouseEvent* event)
{
    UpdateStatsAt(CalcLevel(event->pos().x()));
    QWidget::mouseMoveEvent(event);
}

void HistogramWidget::enterEvent(QEvent* event)
{
    UpdateStatsAt(CalcLevel(mapFromGlobal(QCursor::pos()).x()));
    QWidget::enterEvent(event);
}

void HistogramWidget::leaveEvent(QEvent* event)
{
    // CalcLevel doesn't return -1, so the next enter event reports again even at the same level.
    d->currentLevel = -1;
    d->currentCount = -1;
    emit StatsNoInfo();
    QWidget::leaveEvent(event);
}

void HistogramWidget::UpdateHistogram()
{
    if (d->pixmap.isNull())
        return;
    // Plus mode adds each bar's colour to what is there, so the ground has to be black: red over
    // green shows yellow, all three primaries show white.
    d->pixmap.fill(Qt::black);
    if (d->pixels == 0)
        return;
    QPainter painter(&d->pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const double ratio = d->pixmap.devicePixelRatioF();
    const double w = d->pixmap.width() / ratio;
    const double h = d->pixmap.height() / ratio;
    for (int table = 0; table < 4; ++table) {
        if (!HistogramWidgetPrivate::Shows(d->channel, table))
            continue;
        // Each table is scaled by its own peak, so bar heights can't be compared between tables.
        const int largest = std::max(0, *std::max_element(d->counts[table], d->counts[table] + 256));
        if (largest == 0)
            continue;
        painter.setPen(QPen(QBrush(kTableColors[table]), 2, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        for (int level = 0; level < 256; ++level) {
            const double x = std::trunc(level * w / 255.0);
            // Height 100, count 50 and largest 200 give 100 - 25 = 75, a bar from 100 up to 75.
            const double top = std::trunc(h - double(d->counts[table][level]) / largest * h);
            painter.drawLine(QLineF(x, std::trunc(h), x, top));
        }
    }
}

void HistogramWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, d->pixmap);
}

void HistogramWidget::resizeEvent(QResizeEvent* event)
{
    const double ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels: 160 wide at ratio 1.5 gives 240. Its ratio must be set
    // before UpdateHistogram, which reads it to get logical sizes.
    d->pixmap = QPixmap(qRound(width() * ratio), qRound(height() * ratio));
    d->pixmap.fill(Qt::transparent);
    d->pixmap.setDevicePixelRatio(ratio);
    UpdateHistogram();
    QWidget::resizeEvent(event);
}

void HistogramWidget::showEvent(QShowEvent* event)
{
    if (d->rebuildPending && d->idle)
        MakeNewHistogram();
    QWidget::showEvent(event);
}
