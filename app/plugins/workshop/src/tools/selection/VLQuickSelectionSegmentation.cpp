/*
 * Grows a colour region from each brush dab, refines the labels around it and traces the labelled
 * foreground as a path. A layer and sized labels must be set first, since ProcessDab returns at
 * once when either is empty. The dab works in layer coordinates and reaches the labels, which are
 * in canvas coordinates, through m_offset. m_dabMap and m_region hold the same pixel set, one as
 * bytes to look up and one as a list to walk and to clear by. ProcessDab leaves the touched block
 * in m_changed, and BuildOutlinePath rescans the chunks under it before joining the cached runs of
 * every chunk.
 */
#include "VLQuickSelectionSegmentation.h"

#include "VLGuidedFilter.h"

#include <QPolygonF>
#include <QTransform>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace {

constexpr int kChunk = 256;
// Pixels kept around the grown region for the refiners to decide. The 41 x 41 ellipse in
// RefineWithGrabCut has the same reach of 20, so a change to one calls for a look at the other.
constexpr int kMargin = 20;
// Growth stops this many pixels from the dab's centre along either axis, which bounds the flood on
// a large plain area.
constexpr int kGrowthReach = 5000;
constexpr qint64 kGrabCutLimit = 1000000;

bool IsBackground(uchar label)
{
    return label == 0 || label == 2;
}

// The two foreground labels, 1 and 3, are the odd ones, so the low bit alone decides.
bool IsForeground(uchar label)
{
    return (label & 1) != 0;
}

struct ChunkTask
{
    int column;
    int row;
    int key;
};

} // namespace

// Entries of m_region are y * width + x of the old layer, so they can clear the map only while its
// size is unchanged. For another size the map is dropped and the next dab allocates a zeroed one.
void VLQuickSelectionSegmentation::SetLayer(const cv::Mat& layer, const QPoint& offset)
{
    m_layer = layer;
    m_offset = offset;
    // The last dab's marks are cleared through its region list; a new
    // layer starts from a clean map.
    if (m_dabMap.rows != layer.rows || m_dabMap.cols != layer.cols) {
        m_dabMap.release();
    } else {
        uchar* map = m_dabMap.data;
        for (int p : m_region)
            map[p] = 0;
    }
    m_region.clear();
}

void VLQuickSelectionSegmentation::ResetLabels(const QSize& canvas)
{
    m_labels = cv::Mat(std::max(0, canvas.height()), std::max(0, canvas.width()), CV_8U, cv::Scalar(0));
    // One row of 65 doubles is the only shape cv::grabCut accepts for a model that is not empty.
    m_backgroundModel = cv::Mat(1, 65, CV_64F, cv::Scalar(0));
    m_foregroundModel = cv::Mat(1, 65, CV_64F, cv::Scalar(0));
    m_chunks.clear();
    m_changed = QRect();
}

// Only raises labels to 1. It does not touch m_changed or the chunks, so the caller has to run
// UpdateChunkEdges over the mask's rectangle before the outline shows the import.
void VLQuickSelectionSegmentation::ImportSelection(const QImage& maskAlpha, const QPoint& offset)
{
    if (maskAlpha.isNull() || m_labels.empty())
        return;
    const QImage mask = maskAlpha.convertToFormat(QImage::Format_ARGB32);
    const QRect area = QRect(offset, mask.size()) & QRect(0, 0, m_labels.cols, m_labels.rows);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(y - offset.y()));
        uchar* labels = m_labels.ptr<uchar>(y);
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(row[x - offset.x()]) >= 128)
                labels[x] = 1;
    }
}

// The footprint offsets survive, as they depend on the tip alone and not on the layer or the
// canvas.
void VLQuickSelectionSegmentation::Release()
{
    m_layer.release();
    m_labels.release();
    m_dabMap.release();
    m_backgroundModel.release();
    m_foregroundModel.release();
    m_region.clear();
    m_seeds.clear();
    m_chunks.clear();
    m_changed = QRect();
}

// Caches the tip as offsets from its centre, so a dab visits covered pixels only. The image's
// cache key is part of the test because two tips of equal size can differ in shape.
void VLQuickSelectionSegmentation::UpdateFootprint(const QImage& tip)
{
    const qint64 key = (qint64(tip.width()) << 32) ^ qint64(tip.height()) ^ tip.cacheKey();
    if (key == m_footprintKey && tip.width() == m_footprintWidth && tip.height() == m_footprintHeight)
        return;
    m_footprintKey = key;
    m_footprintWidth = tip.width();
    m_footprintHeight = tip.height();
    m_dx.clear();
    m_dy.clear();
    m_dx.reserve(std::size_t(tip.width()) * tip.height() / 2);
    m_dy.reserve(std::size_t(tip.width()) * tip.height() / 2);
    const QImage argb = tip.convertToFormat(QImage::Format_ARGB32);
    // An even width puts the centre between two pixels: width 10 gives cx 4.5 and offsets -5 to 4,
    // width 11 gives cx 5 and offsets -5 to 5. ProcessDab rounds the pointer position to match.
    const double cx = (tip.width() - 1) / 2.0, cy = (tip.height() - 1) / 2.0;
    for (int row = 0; row < argb.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(row));
        for (int column = 0; column < argb.width(); ++column) {
            // Alpha is the top byte of the word, so this passes every pixel whose alpha is at
            // least 1, whatever its colour.
            if (line[column] > 0x00FFFFFFu) {
                m_dx.push_back(int(std::floor(column - cx)));
                m_dy.push_back(int(std::floor(row - cy)));
            }
        }
    }
}

// Runs in fixed order: average the footprint's colour, mark the footprint, flood outwards from its
// matching pixels, write the labels, then refine the block around them. Subtracting forces the
// tolerance to 0, which skips averaging, flood and refinement, so it clears exactly the footprint.
void VLQuickSelectionSegmentation::ProcessDab(const QPointF& position, const QImage& tip, int tolerance,
                                              bool subtract)
{
    if (m_layer.empty() || tip.isNull() || m_labels.empty())
        return;
    const double px = position.x() - m_offset.x(), py = position.y() - m_offset.y();
    const int width = m_layer.cols, height = m_layer.rows;
    // Written as a negated conjunction so that a NaN coordinate, for which every comparison is
    // false, also ends the dab here.
    if (!(px >= 0 && px < width && py >= 0 && py < height))
        return;
    if (subtract)
        tolerance = 0;
    UpdateFootprint(tip);
    if (m_dx.empty())
        return;
    const bool odd = (tip.width() % 2) != 0;
    // An odd tip centres on the pixel under the pointer, an even one on the nearest pixel corner.
    // At px 20.7 a tip of 11 covers 15 to 25 and a tip of 10, centred on 21, covers 16 to 25.
    const int cx = odd ? int(std::floor(px)) : int(px + 0.5);
    const int cy = odd ? int(std::floor(py)) : int(py + 0.5);

    if (m_dabMap.empty() || m_dabMap.rows != height || m_dabMap.cols != width) {
        m_dabMap = cv::Mat(height, width, CV_8U, cv::Scalar(0));
    } else {
        // Zeroing just the listed pixels costs the size of the last region instead of the size of
        // the layer.
        uchar* map = m_dabMap.data;
        for (int p : m_region)
            map[p] = 0;
    }
    m_region.clear();
    m_seeds.clear();
    m_region.reserve(m_dx.size() * 4);
    m_seeds.reserve(m_dx.size() * 2);

    const auto pixel = [&](int x, int y) { return m_layer.ptr<uchar>(y) + 4 * x; };
    // Translates a layer pixel to its label, or gives null where the layer reaches beyond the
    // canvas; callers must test for that.
    const auto labelAt = [&](int x, int y) -> uchar* {
        const int lx = x + m_offset.x(), ly = y + m_offset.y();
        if (lx < 0 || ly < 0 || lx >= m_labels.cols || ly >= m_labels.rows)
            return nullptr;
        return m_labels.ptr<uchar>(ly) + lx;
    };

    int mean[4] = {0, 0, 0, 0};
    if (tolerance > 0) {
        qint64 sums[4] = {0, 0, 0, 0};
        qint64 n = 0;
        for (std::size_t i = 0; i < m_dx.size(); ++i) {
            const int x = cx + m_dx[i], y = cy + m_dy[i];
            if (x < 0 || y < 0 || x >= width || y >= height)
                continue;
            const uchar* p = pixel(x, y);
            const uchar* label = labelAt(x, y);
            // The average is taken over visible pixels not yet selected, so colours already in the
            // selection do not pull it.
            if (p[3] == 0 || !label || !IsBackground(*label))
                continue;
            for (int c = 0; c < 4; ++c)
                sums[c] += p[c];
            ++n;
        }
        // With a tolerance, a dab lying wholly on selected or transparent pixels ends here and
        // changes no label.
        if (n == 0)
            return;
        for (int c = 0; c < 4; ++c)
            mean[c] = int(sums[c] / n);
    }
    const auto distance = [&](const uchar* p) {
        return std::abs(p[0] - mean[0]) + std::abs(p[1] - mean[1]) + std::abs(p[2] - mean[2]) +
               std::abs(p[3] - mean[3]);
    };

    int minX = width, minY = height, maxX = -1, maxY = -1;
    const auto take = [&](int x, int y) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    uchar* map = m_dabMap.data;
    for (std::size_t i = 0; i < m_dx.size(); ++i) {
        const int x = cx + m_dx[i], y = cy + m_dy[i];
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        const uchar* p = pixel(x, y);
        // Adding passes over transparent pixels, while subtracting clears their labels too.
        if (!subtract && p[3] == 0)
            continue;
        const int position = y * width + x;
        if (map[position] == 0) {
            map[position] = 1;
            m_region.push_back(position);
            take(x, y);
        }
        // Every footprint pixel joins the region, but only unselected ones close to the mean may
        // spread it further.
        if (tolerance > 0) {
            const uchar* label = labelAt(x, y);
            if (label && IsBackground(*label) && distance(p) <= tolerance)
                m_seeds.push_back(position);
        }
    }

    if (tolerance > 0 && !m_seeds.empty()) {
        static const int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        const int meanBrightness = mean[0] + mean[1] + mean[2];
        // The list grows while it is walked, so it serves as the flood's queue. It has to be
        // indexed, as push_back may move the storage.
        for (std::size_t i = 0; i < m_seeds.size(); ++i) {
            const int x0 = m_seeds[i] % width, y0 = m_seeds[i] / width;
            for (const auto& step : kSteps) {
                const int x = x0 + step[0], y = y0 + step[1];
                if (x < 0 || y < 0 || x >= width || y >= height)
                    continue;
                if (std::abs(x - cx) > kGrowthReach || std::abs(y - cy) > kGrowthReach)
                    continue;
                const int position = y * width + x;
                if (map[position] == 1)
                    continue;
                const uchar* p = pixel(x, y);
                if (p[3] == 0)
                    continue;
                const uchar* label = labelAt(x, y);
                if (!label || !IsBackground(*label))
                    continue;
                if (distance(p) <= tolerance) {
                    map[position] = 1;
                    m_region.push_back(position);
                    m_seeds.push_back(position);
                    take(x, y);
                    continue;
                }
                // Second chance for a shaded pixel, between 60% and 100% of the mean's brightness.
                // Mean (100, 120, 80) gives M 300. A pixel (70, 84, 56) has S 210 and a plain
                // distance of 90, yet the mean scaled by 210 / 300 equals it exactly, so shadow is
                // 0. Such a pixel joins the region but is no seed, so shade does not spread. The M
                // <= 0 test also guards the divisions.
                const int M = meanBrightness, S = p[0] + p[1] + p[2];
                if (M <= 0 || S < M * 60 / 100 || S > M)
                    continue;
                const int shadow = std::abs(p[0] - mean[0] * S / M) + std::abs(p[1] - mean[1] * S / M) +
                                   std::abs(p[2] - mean[2] * S / M) + std::abs(p[3] - mean[3]);
                if (shadow <= tolerance) {
                    map[position] = 1;
                    m_region.push_back(position);
                    take(x, y);
                }
            }
        }
    }

    if (maxX < 0)
        return;
    for (int position : m_region) {
        if (uchar* label = labelAt(position % width, position / width))
            *label = subtract ? 0 : 1;
    }

    // A region from x 100 to 109 gives a block from 80 to 129, 50 wide, before clipping to the
    // layer.
    QRect layerBlock = QRect(minX - kMargin, minY - kMargin, maxX - minX + 2 * kMargin + 1,
                             maxY - minY + 2 * kMargin + 1) &
                       QRect(0, 0, width, height);
    if (layerBlock.width() <= 4 || layerBlock.height() <= 4)
        return;
    const QRect canvasBlock = layerBlock.translated(m_offset) & QRect(0, 0, m_labels.cols, m_labels.rows);
    if (qint64(canvasBlock.width()) * canvasBlock.height() <= 4)
        return;
    // Clipped to the canvas and moved back, the layer block now matches the canvas block pixel for
    // pixel. The refiners cut both matrices with it, and a rectangle reaching outside either would
    // make OpenCV throw.
    layerBlock = canvasBlock.translated(-m_offset);
    m_changed = canvasBlock;
    if (tolerance <= 0)
        return;
    const cv::Rect block(canvasBlock.x(), canvasBlock.y(), canvasBlock.width(), canvasBlock.height());
    // Copied after the region was written, so the dab counts as foreground here. wasBackground
    // below therefore means background outside the dab.
    const cv::Mat before = m_labels(block).clone();
    m_lastGuided = qint64(canvasBlock.width()) * canvasBlock.height() > kGrabCutLimit;
    if (m_lastGuided)
        RefineWithGuidedFilter(layerBlock);
    else
        RefineWithGrabCut(layerBlock, before);
    // Transparent background stays background, whatever the segmentation said.
    cv::Mat alpha;
    cv::extractChannel(m_layer(cv::Rect(layerBlock.x(), layerBlock.y(), layerBlock.width(), layerBlock.height())),
                       alpha, 3);
    const cv::Mat wasBackground = (before == 0) | (before == 2);
    m_labels(block).setTo(0, (alpha == 0) & wasBackground);
}

// Builds a mask for cv::grabCut in which only label 2 is open: the dab and all earlier foreground
// become 1, which grab-cut may not change, so refining never loses what was selected before.
void VLQuickSelectionSegmentation::RefineWithGrabCut(const QRect& layerBlock, const cv::Mat& before)
{
    const cv::Rect inLayer(layerBlock.x(), layerBlock.y(), layerBlock.width(), layerBlock.height());
    const cv::Rect inCanvas = inLayer + cv::Point(m_offset.x(), m_offset.y());
    cv::Mat image;
    cv::cvtColor(m_layer(inLayer), image, cv::COLOR_BGRA2BGR);
    cv::Mat work = before.clone();
    const cv::Mat dab = m_dabMap(inLayer);
    for (int y = 0; y < work.rows; ++y) {
        uchar* w = work.ptr<uchar>(y);
        const uchar* d = dab.ptr<uchar>(y);
        for (int x = 0; x < work.cols; ++x) {
            if (d[x] == 1 || w[x] == 3)
                w[x] = 1;
            else if (w[x] == 0)
                w[x] = 2;
        }
    }
    cv::Mat foreground = (work == 1) | (work == 3);
    cv::Mat dilated;
    cv::dilate(foreground, dilated, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(41, 41)), cv::Point(-1, -1),
               1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    // Background more than about 20 pixels from any foreground is fixed as sure background, which
    // keeps the result near the selection.
    work.setTo(0, (work == 2) & (dilated == 0));
    const auto edge = [&](uchar& label) {
        if (label == 2)
            label = 0;
    };
    // The block's border is fixed too, so new foreground cannot run up to the block's edge and be
    // cut off there in a straight line.
    for (int x = 0; x < work.cols; ++x) {
        edge(work.at<uchar>(0, x));
        edge(work.at<uchar>(work.rows - 1, x));
    }
    for (int y = 0; y < work.rows; ++y) {
        edge(work.at<uchar>(y, 0));
        edge(work.at<uchar>(y, work.cols - 1));
    }
    int fore = 0, back = 0;
    // Sampling every fourth pixel both ways is enough to show that both classes occur. cv::grabCut
    // needs samples of each for its colour models and raises an error if one has none.
    for (int y = 0; y < work.rows; y += 4)
        for (int x = 0; x < work.cols; x += 4)
            (IsForeground(work.at<uchar>(y, x)) ? fore : back)++;
    if (fore < 2 || back < 2) {
        work.copyTo(m_labels(inCanvas));
        return;
    }
    try {
        cv::grabCut(image, work, cv::Rect(), m_backgroundModel, m_foregroundModel, 1, cv::GC_INIT_WITH_MASK);
        // Must come before the copy into m_labels, because it reads the labels from before this
        // refinement there.
        KeepConnectedForeground(work, layerBlock);
        FillHoles(work, QRect(0, 0, work.cols, work.rows));
        work.copyTo(m_labels(inCanvas));
    } catch (...) {
        // The block keeps the labels it had before the refinement.
    }
}

void VLQuickSelectionSegmentation::RefineWithGuidedFilter(const QRect& layerBlock)
{
    const cv::Rect inLayer(layerBlock.x(), layerBlock.y(), layerBlock.width(), layerBlock.height());
    const cv::Rect inCanvas = inLayer + cv::Point(m_offset.x(), m_offset.y());
    cv::Mat guide, source, filtered;
    cv::cvtColor(m_layer(inLayer), guide, cv::COLOR_BGRA2BGR);
    m_dabMap(inLayer).convertTo(source, CV_32F);
    // Without its module the block keeps its labels but for the dab itself.
    const bool filteredBlock = VLGuidedFilter::Run(guide, source, filtered, 8, 200.0);
    // Shares its pixels with m_labels, so the loop writes the labels in place.
    cv::Mat labels = m_labels(inCanvas);
    const cv::Mat dab = m_dabMap(inLayer);
    for (int y = 0; y < labels.rows; ++y) {
        uchar* l = labels.ptr<uchar>(y);
        const uchar* d = dab.ptr<uchar>(y);
        const float* f = filteredBlock ? filtered.ptr<float>(y) : nullptr;
        for (int x = 0; x < labels.cols; ++x) {
            // The dab is fixed as 1, earlier foreground is left alone, and the remaining
            // background follows the smoothed dab map: above 0.5 it becomes probable foreground.
            if (d[x] == 1)
                l[x] = 1;
            else if (filteredBlock && IsBackground(l[x]))
                l[x] = f[x] > 0.5f ? 3 : 2;
        }
    }
    FillHoles(m_labels, QRect(inCanvas.x, inCanvas.y, inCanvas.width, inCanvas.height));
}

// Drops islands of similar colour that grab-cut found away from the brush. The flood starts from
// the dab and from earlier foreground and steps over work's foreground in four directions; what it
// never reaches becomes 0.
void VLQuickSelectionSegmentation::KeepConnectedForeground(cv::Mat& work, const QRect& layerBlock)
{
    const cv::Rect inLayer(layerBlock.x(), layerBlock.y(), layerBlock.width(), layerBlock.height());
    const cv::Mat previous = m_labels(inLayer + cv::Point(m_offset.x(), m_offset.y()));
    const cv::Mat dab = m_dabMap(inLayer);
    cv::Mat reached(work.size(), CV_8U, cv::Scalar(0));
    std::vector<int> queue;
    const int w = work.cols, h = work.rows;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dab.at<uchar>(y, x) == 1 && IsForeground(work.at<uchar>(y, x))) {
                reached.at<uchar>(y, x) = 1;
                queue.push_back(y * w + x);
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!reached.at<uchar>(y, x) && IsForeground(previous.at<uchar>(y, x)) &&
                IsForeground(work.at<uchar>(y, x))) {
                reached.at<uchar>(y, x) = 1;
                queue.push_back(y * w + x);
            }
    static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        const int x0 = queue[i] % w, y0 = queue[i] / w;
        for (const auto& step : kSteps) {
            const int x = x0 + step[0], y = y0 + step[1];
            if (x < 0 || y < 0 || x >= w || y >= h || reached.at<uchar>(y, x) || !IsForeground(work.at<uchar>(y, x)))
                continue;
            reached.at<uchar>(y, x) = 1;
            queue.push_back(y * w + x);
        }
    }
    work.setTo(0, ((work == 1) | (work == 3)) & (reached == 0));
}

// Turns background enclosed by foreground into label 3. Grid cells are 0 for background not
// reached, 1 for foreground and 2 for background joined to the outside; cells still 0 after the
// flood are holes.
void VLQuickSelectionSegmentation::FillHoles(cv::Mat& labels, const QRect& block)
{
    const int w = block.width(), h = block.height();
    if (w < 3 || h < 3)
        return;
    // The extra ring of empty cells links all background on the block's edge to the start in the
    // corner, so a bay that is open at the edge is not taken for a hole.
    const int gw = w + 2, gh = h + 2;
    m_grid.assign(std::size_t(gw) * gh, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* row = labels.ptr<uchar>(block.y() + y) + block.x();
        for (int x = 0; x < w; ++x)
            if (IsForeground(row[x]))
                m_grid[std::size_t(y + 1) * gw + x + 1] = 1;
    }
    m_gridQueue.clear();
    m_grid[0] = 2;
    m_gridQueue.push_back(0);
    static const int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (std::size_t i = 0; i < m_gridQueue.size(); ++i) {
        const int x0 = m_gridQueue[i] % gw, y0 = m_gridQueue[i] / gw;
        for (const auto& step : kSteps) {
            const int x = x0 + step[0], y = y0 + step[1];
            if (x < 0 || y < 0 || x >= gw || y >= gh)
                continue;
            quint8& cell = m_grid[std::size_t(y) * gw + x];
            if (cell != 0)
                continue;
            cell = 2;
            m_gridQueue.push_back(y * gw + x);
        }
    }
    for (int y = 0; y < h; ++y) {
        uchar* row = labels.ptr<uchar>(block.y() + y) + block.x();
        for (int x = 0; x < w; ++x)
            if (m_grid[std::size_t(y + 1) * gw + x + 1] == 0)
                row[x] = 3;
    }
}

// ---- outline ----------------------------------------------------------------

std::vector<VLQuickSelectionSegmentation::Segment>
VLQuickSelectionSegmentation::ScanChunkEdges(const cv::Mat& labels, int chunkColumn, int chunkRow)
{
    // Reads one pixel beyond the chunk's left and top border, as an edge lies between two pixels.
    // It uses only its arguments, so several chunks can be scanned at once.
    std::vector<Segment> segments;
    segments.reserve(500);
    const int W = labels.cols, H = labels.rows;
    const int x0 = kChunk * chunkColumn, x1 = std::min(x0 + kChunk, W);
    const int y0 = kChunk * chunkRow, y1 = std::min(y0 + kChunk, H);
    const auto fg = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < W && y < H && IsForeground(labels.at<uchar>(y, x));
    };
    const int lastY = y1 == H ? y1 : y1 - 1;
    for (int y = y0; y <= lastY; ++y) {
        int x = x0;
        while (x < x1) {
            const bool up = fg(x, y - 1), down = fg(x, y);
            if (up == down) {
                ++x;
                continue;
            }
            const int start = x;
            // A run ends where either side changes, which is also where a vertical run can begin,
            // so runs meet only at their end points. BuildOutlinePath relies on this to join them.
            while (x < x1 && fg(x, y - 1) == up && fg(x, y) == down)
                ++x;
            segments.push_back({start, y, x, y});
        }
    }
    const int lastX = x1 == W ? x1 : x1 - 1;
    for (int x = x0; x <= lastX; ++x) {
        int y = y0;
        while (y < y1) {
            const bool left = fg(x - 1, y), right = fg(x, y);
            if (left == right) {
                ++y;
                continue;
            }
            const int start = y;
            while (y < y1 && fg(x - 1, y) == left && fg(x, y) == right)
                ++y;
            segments.push_back({x, start, x, y});
        }
    }
    return segments;
}

void VLQuickSelectionSegmentation::UpdateChunkEdges(const QRect& rect)
{
    const QRect r = rect & QRect(0, 0, m_labels.cols, m_labels.rows);
    if (r.isEmpty())
        return;
    QList<ChunkTask> tasks;
    // Row 2, column 3 gets the key 20003. Keys stay distinct as long as a row has fewer than 10000
    // chunks.
    for (int row = r.top() / kChunk; row <= r.bottom() / kChunk; ++row)
        for (int column = r.left() / kChunk; column <= r.right() / kChunk; ++column)
            tasks.append({column, row, row * 10000 + column});
    const cv::Mat labels = m_labels;
    // One future per chunk, each waited for before its segments are read: the
    // wait is what hands a chunk's segments over from the pool thread that
    // scanned it (a blocking map ends on a barrier of its own instead). A
    // chunk the pool has not started yet runs on this thread in the wait.
    QVector<QFuture<std::vector<Segment>>> scans;
    scans.reserve(tasks.size());
    for (const ChunkTask& task : qAsConst(tasks))
        scans.append(QtConcurrent::run(QThreadPool::globalInstance(), &VLQuickSelectionSegmentation::ScanChunkEdges,
                                       labels, task.column, task.row));
    for (int i = 0; i < tasks.size(); ++i) {
        scans[i].waitForFinished();
        // Replaces the chunk's old runs, also with an empty list, so edges that vanished leave the
        // outline.
        m_chunks[tasks.at(i).key] = scans[i].result();
    }
}

QPainterPath VLQuickSelectionSegmentation::BuildOutlinePath(double scale)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    if (m_labels.empty() || m_labels.type() != CV_8U)
        return path;
    if (!m_changed.isEmpty())
        UpdateChunkEdges(m_changed);
    // Packs a corner into one integer, x in the upper and y in the lower 32 bits; the walk below
    // unpacks its start the same way.
    const auto key = [](const QPoint& p) { return (qint64(p.x()) << 32) | quint32(p.y()); };
    QHash<qint64, QVector<QPoint>> graph;
    for (auto it = m_chunks.cbegin(); it != m_chunks.cend(); ++it) {
        for (const Segment& s : it.value()) {
            // Runs carry no direction, so each is entered at both ends and the walk can pass
            // through it either way.
            graph[key(QPoint(s.x1, s.y1))].append(QPoint(s.x2, s.y2));
            graph[key(QPoint(s.x2, s.y2))].append(QPoint(s.x1, s.y1));
        }
    }
    while (!graph.isEmpty()) {
        const qint64 first = graph.constBegin().key();
        const QPoint start(int(first >> 32), int(qint32(quint32(first & 0xFFFFFFFF))));
        QPolygonF polygon;
        polygon << start;
        QPoint current = start;
        for (;;) {
            auto here = graph.find(key(current));
            if (here == graph.end() || here->isEmpty())
                break;
            // The run is removed from both of its ends once used, so none is drawn twice and the
            // outer loop runs out. Where two areas touch at a corner four runs meet and either way
            // on will do, as the odd-even fill covers the same area.
            const QPoint next = here->takeLast();
            if (here->isEmpty())
                graph.erase(here);
            auto there = graph.find(key(next));
            if (there == graph.end())
                break;
            const int back = there->indexOf(current);
            if (back >= 0)
                there->remove(back);
            if (there->isEmpty())
                graph.erase(there);
            polygon << next;
            if (next == start)
                break;
            current = next;
        }
        if (polygon.size() > 2)
            path.addPolygon(polygon);
    }
    if (scale != 1.0)
        path = QTransform::fromScale(scale, scale).map(path);
    return path;
}
