/*
 * Draws a ruler with labelled ticks into an image on a pool thread and paints the finished
 * picture, with an optional position line on top. Changes to the tick layout go into m_data and
 * call Rerender, which marks the picture outdated; StartNewTask then takes a snapshot if the
 * widget is visible and no task runs. The worker sees only that snapshot. When it ends,
 * OnContentFinished starts another task if something changed meanwhile, so a burst of changes
 * costs few renderings.
 */
#include "ScaleSlider.h"

#include "KTRenderTaskHook.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QResizeEvent>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr double kTolerance = 1e-5;
// The shortest gap between ticks, in pixels, when zoomed out.
constexpr double kMinimumStep = 5.0;

double RoundHalfUp(double x)
{
    return std::trunc(x + 0.5);
}

double RoundHalfAway(double x)
{
    // Treats both signs alike: 2.5 gives 3 and -2.5 gives -3, so labels on either side of zero
    // round the same way.
    return x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

// Each gap must be positive and finite, because the loop in Ticks advances by these gaps and would
// not end on a zero.
bool ValidPattern(const QVector<double>& pattern)
{
    return !pattern.isEmpty() &&
           std::all_of(pattern.begin(), pattern.end(), [](double gap) { return std::isfinite(gap) && gap > 0; });
}

} // namespace

ScaleSlider::ScaleSlider(QWidget* parent) : QWidget(parent)
{
    m_watcher = new QFutureWatcher<QSharedPointer<QImage>>(this);
    connect(m_watcher, &QFutureWatcherBase::resultReadyAt, this, &ScaleSlider::OnContentReady);
    connect(m_watcher, &QFutureWatcherBase::finished, this, &ScaleSlider::OnContentFinished);
    // Nothing rendered yet: the first show renders.
    m_contentOutdated = true;
}

ScaleSlider::~ScaleSlider()
{
    // The task holds a pointer to this widget for the hook, so it has to finish before the widget
    // goes.
    m_watcher->waitForFinished();
    delete m_watcher;
    m_watcher = nullptr;
}

// ---- state ------------------------------------------------------------------

void ScaleSlider::setOrientation(Qt::Orientation orientation)
{
    m_data.orientation = orientation;
    m_data.length = orientation == Qt::Horizontal ? width() : height();
    // The picture follows with the next rendering change.
    m_contentOutdated = true;
    UpdateContent();
}

void ScaleSlider::setBase(double base)
{
    // Only stored: the labels show it after the next rendering, which another change has to start.
    // The same holds for setValuePerPixel.
    m_data.base = base;
}

void ScaleSlider::setSceneRatio(double ratio)
{
    // Taken at the next zoom, as the view announces one whenever it lays out.
    m_sceneRatio = std::isfinite(ratio) && ratio > 0 ? ratio : 0;
}

void ScaleSlider::setValuePerPixel(double value)
{
    m_data.valuePerPixel = value;
}

void ScaleSlider::setLabelPeriod(double period)
{
    if (!std::isfinite(period) || period <= 0)
        return;
    m_data.alignPeriod = period;
    m_data.labelPeriod = period;
    Rerender();
}

void ScaleSlider::setDashPattern(const QVector<double>& pattern)
{
    if (!ValidPattern(pattern))
        return;
    m_data.dashPattern = pattern;
    // The length of one full run through the gaps, which Ticks uses to choose its starting point.
    m_data.dashSum = std::accumulate(pattern.begin(), pattern.end(), 0.0);
    Rerender();
}

void ScaleSlider::move(double dx)
{
    // The stored offset is the position of the zero mark in the widget, the negative of what
    // setOffset receives. After setOffset(30) zero lies at -30, and move(5) takes it to -35.
    // Unlike setOffset, this emits no signal.
    m_data.offset -= dx;
    Rerender();
}

void ScaleSlider::move(int dx)
{
    move(double(dx));
}

void ScaleSlider::setOffset(double offset)
{
    m_data.offset = -offset;
    emit offsetChanged();
    Rerender();
}

void ScaleSlider::setOffset(int offset)
{
    setOffset(double(offset));
}

void ScaleSlider::scale(double zoom)
{
    // Guards the division below and keeps a bad zoom from spoiling the current layout.
    if (!std::isfinite(zoom) || zoom <= 0)
        return;
    // Single precision, as the ticks have always been laid out.
    const float ratio = float(m_sceneRatio > 0 ? m_sceneRatio : devicePixelRatio());
    const double perPixel = double(ratio / float(zoom));
    m_data.valuePerPixel = perPixel;
    double step;
    if (perPixel > 1) {
        // Zoomed out, a gap stands for 10 units, then 50, 100, 150 and so on until it is at least
        // 5 pixels wide. At 4 units per pixel 10 units are 2.5 pixels, too few, so 50 units are
        // taken: 12.5 pixels.
        step = 10 / perPixel;
        for (int k = 5; step < kMinimumStep; k += 5)
            step = k * 10 / perPixel;
    } else {
        // Zoomed in, a gap is one unit, or ten where one is too narrow. At 0.125 units per pixel a
        // unit takes 8 pixels and stays; at 0.5 it takes 2, so the gap becomes 20.
        step = 1 / perPixel;
        if (step <= kMinimumStep)
            step *= 10;
    }
    m_data.dashPattern = {step};
    m_data.dashSum = step;
    // Every tenth tick gets a label.
    m_data.alignPeriod = 10 * step;
    m_data.labelPeriod = 10 * step;
    Rerender();
}

void ScaleSlider::scale(int zoom)
{
    scale(double(zoom));
}

void ScaleSlider::showRuler(bool show)
{
    m_showRuler = show;
    // The position line is painted over the finished picture, so a repaint is enough and no task
    // is needed.
    UpdateContent();
}

void ScaleSlider::setRulerPos(double position)
{
    m_rulerPos = position;
    UpdateContent();
}

void ScaleSlider::UpdateContent()
{
    update();
}

// ---- rendering ----------------------------------------------------------------

QVector<ScaleSlider::Tick> ScaleSlider::Ticks(const TaskData& data)
{
    QVector<Tick> ticks;
    const double period = data.labelPeriod;
    const double m = std::max(data.alignPeriod, data.dashSum);
    if (!ValidPattern(data.dashPattern) || !(period > 0) || !(m > 0) || !std::isfinite(m) ||
        !std::isfinite(data.offset) || !std::isfinite(data.length))
        return ticks;

    // Steps back from the zero mark by whole multiples of m to a start at or before 0. With m =
    // 100, an offset of 30 gives n = 1 and start -70; an offset of -230 gives n = -2 and start
    // -30.
    double n = std::trunc(data.offset / m);
    if (data.offset > 0)
        n += 1;
    const double start = data.offset - n * m;
    // As start is never positive, the loop's limit amounts to t <= length, the end of the ruler.
    const double reach = std::fabs(start) + data.length;
    const QLocale locale;
    int gap = 0;
    for (double t = start; t - start <= reach; t += data.dashPattern.at(gap), gap = (gap + 1) % data.dashPattern.size()) {
        const double u = t - data.offset;
        // The distance from the zero mark, reduced to one label period: with period 100, u = -230
        // leaves 30.
        double a = std::fabs(u);
        if (a > period)
            a -= std::trunc(a / period) * period;
        Tick tick;
        tick.position = t;
        // Adding up gaps gathers small errors, so a labelled tick can come out just under a full
        // period instead of at 0. The rounded quotient is 0 or 1, and comparing with that multiple
        // catches both ends.
        if (std::fabs(a - RoundHalfUp(a / period) * period) < kTolerance || a < kTolerance) {
            tick.length = data.tickLength;
            tick.labelled = true;
            // From pixels to ruler units: 125 pixels from zero at 4 units per pixel, with base 0,
            // is labelled 500.
            tick.label = locale.toString(qlonglong(RoundHalfAway(u * data.valuePerPixel + data.base)));
        } else if (std::fabs(a - period / 2) < kTolerance) {
            tick.length = data.tickLength * 0.5;
        } else {
            tick.length = data.tickLength * (1.0 / 3.0);
        }
        ticks << tick;
    }
    return ticks;
}

// Runs on the pool thread, so it paints into a QImage and reads no widget. An empty size gives a
// null pointer, which OnContentReady turns into an empty pixmap.
QSharedPointer<QImage> ScaleSlider::CreateContent(const TaskData& data)
{
    if (data.size.isEmpty())
        return {};
    const double r = data.ratio;
    auto image = QSharedPointer<QImage>::create(qRound(data.size.width() * r), qRound(data.size.height() * r),
                                                QImage::Format_ARGB32_Premultiplied);
    // Lets the painter below work in logical pixels: a 200 by 20 ruler at ratio 1.5 is stored as
    // 300 by 30.
    image->setDevicePixelRatio(r);
    image->fill(data.palette.color(QPalette::Window));

    QPainter painter(image.data());
    painter.setFont(data.font);
    painter.setPen(QPen(data.palette.brush(QPalette::Text), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    const bool horizontal = data.orientation == Qt::Horizontal;
    // Lines are laid out as on a horizontal ruler (along, across); a vertical
    // ruler draws them through a transform that swaps x and y.
    const double across = horizontal ? data.size.height() : data.size.width();
    const double along = horizontal ? data.size.width() : data.size.height();
    const QFontMetricsF metrics(painter.font());
    QVector<QLineF> lines;
    for (const Tick& tick : Ticks(data)) {
        const double t = tick.position, length = tick.length;
        if (tick.labelled) {
            if (horizontal) {
                painter.drawText(QPointF(t + 3, across - length / 2 - 1), tick.label);
            } else {
                // Reading upward, ending at t + 3, its baseline on the column
                // across - length / 2.
                const double textWidth = metrics.horizontalAdvance(tick.label);
                painter.save();
                painter.translate(across - length / 2, t + 3 + textWidth);
                painter.rotate(-90);
                painter.drawText(QPointF(0, 0), tick.label);
                painter.restore();
            }
        }
        lines << QLineF(t + 1, across - 2, t + 1, across - length - 2);
    }
    lines << QLineF(0, across - 1, along, across - 1);
    // Set only after the labels are drawn, because swapping x and y would mirror the text.
    if (!horizontal)
        painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));
    painter.drawLines(lines);
    return image;
}

ScaleSlider::TaskData ScaleSlider::Snapshot() const
{
    // Size, font, palette and ratio are read here on the GUI thread, since the worker must not ask
    // the widget for them.
    TaskData snapshot = m_data;
    snapshot.size = size();
    snapshot.font = font();
    snapshot.palette = palette();
    snapshot.ratio = devicePixelRatioF();
    return snapshot;
}

void ScaleSlider::Rerender()
{
    m_contentOutdated = true;
    StartNewTask();
}

void ScaleSlider::StartNewTask()
{
    if (m_taskRunning || !m_contentOutdated || !isVisible())
        return;
    const TaskData snapshot = Snapshot();
    // Cleared as the snapshot is taken: a later change sets it again and is picked up when this
    // task finishes.
    m_contentOutdated = false;
    m_taskRunning = true;
    const QWidget* owner = this;
    m_watcher->setFuture(QtConcurrent::run([snapshot, owner] {
        KTRenderTaskHook::TaskStarted(owner);
        return CreateContent(snapshot);
    }));
}

void ScaleSlider::OnContentReady(int index)
{
    const QSharedPointer<QImage> result = m_watcher->resultAt(index);
    m_content = result ? QPixmap::fromImage(*result) : QPixmap();
    UpdateContent();
}

void ScaleSlider::OnContentFinished()
{
    m_taskRunning = false;
    // Returns at once if nothing changed while the task ran.
    StartNewTask();
}

// ---- events ---------------------------------------------------------------------

void ScaleSlider::paintEvent(QPaintEvent*)
{
    // Until a first picture has arrived nothing is drawn, not even the position line.
    if (m_content.isNull())
        return;
    QPainter painter(this);
    // Drawn into the whole rectangle, so after a resize the old picture is stretched until the new
    // one arrives.
    painter.drawPixmap(rect(), m_content);
    if (!m_showRuler)
        return;
    painter.setPen(QPen(palette().brush(QPalette::HighlightedText), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    if (orientation() == Qt::Horizontal)
        painter.drawLine(QLineF(m_rulerPos, 0, m_rulerPos, height()));
    else
        painter.drawLine(QLineF(0, m_rulerPos, width(), m_rulerPos));
}

void ScaleSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Ticks are laid out along this length, so it must be set before the snapshot that Rerender
    // may take.
    m_data.length = orientation() == Qt::Horizontal ? width() : height();
    Rerender();
}

void ScaleSlider::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changes made while hidden were only noted.
    StartNewTask();
}
