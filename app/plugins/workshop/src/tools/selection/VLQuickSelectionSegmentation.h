#pragma once

// The engine of quick selection: what one brush dab does to the working
// labels, and the outline of the labelled foreground.
//
// Labels, one byte per canvas pixel, as grab-cut's mask: 0 sure
// background, 1 sure foreground, 2 probable background, 3 probable
// foreground (foreground is 1 or 3). A dab grows a region of similar colour
// from the brush's footprint in the layer (8-connected from the colour-
// matching seeds, plus darker pixels at its edge whose colour matches the
// mean scaled to their brightness), labels it 1 (add) or 0 (subtract), and
// in add mode lets grab-cut (blocks up to 1,000,000 pixels) or the guided
// filter (larger ones) decide the pixels within 20 of it.
//
// The outline: the labels in 256 x 256 chunks, each chunk's unit edges
// between foreground and background merged into straight runs; after a dab
// only the chunks meeting the changed rectangle are scanned again (a
// blocking map on the global pool); the runs are joined into closed
// polygons of one odd-even path.
//
// The layer matrix is a view of pixels the caller keeps alive (BGRA).

#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

#include <opencv2/core.hpp>

#include <vector>

class VLQuickSelectionSegmentation
{
public:
    struct Segment
    {
        int x1, y1, x2, y2;
    };

    // The layer's pixels (CV_8UC4, blue green red alpha) at its canvas
    // offset; an empty matrix releases it (a dab then changes nothing).
    void SetLayer(const cv::Mat& layer, const QPoint& offset);
    bool HasLayer() const { return !m_layer.empty(); }
    // Every label 0 at the canvas size, the colour models zero, the chunks
    // emptied.
    void ResetLabels(const QSize& canvas);
    // Label 1 where the mask's alpha is at least 128 (mask placed at
    // offset on the canvas); other labels stay.
    void ImportSelection(const QImage& maskAlpha, const QPoint& offset);
    void Release();

    cv::Mat& Labels() { return m_labels; }
    const cv::Mat& Labels() const { return m_labels; }
    QRect GetChangedRect() const { return m_changed; }

    // One dab at a canvas position; tip pixels whose ARGB word exceeds
    // 0x00FFFFFF form the footprint.
    void ProcessDab(const QPointF& position, const QImage& tip, int tolerance, bool subtract);

    static std::vector<Segment> ScanChunkEdges(const cv::Mat& labels, int chunkColumn, int chunkRow);
    void UpdateChunkEdges(const QRect& rect);
    void ClearChunks() { m_chunks.clear(); }
    // The outline in canvas pixels times scale (1 / pixel ratio).
    QPainterPath BuildOutlinePath(double scale = 1.0);

    // Whether the last refinement used the guided filter (for tests).
    bool LastUsedGuidedFilter() const { return m_lastGuided; }

private:
    void UpdateFootprint(const QImage& tip);
    void RefineWithGrabCut(const QRect& layerBlock, const cv::Mat& before);
    void RefineWithGuidedFilter(const QRect& layerBlock);
    void KeepConnectedForeground(cv::Mat& work, const QRect& layerBlock);
    void FillHoles(cv::Mat& labels, const QRect& block);

    cv::Mat m_layer;
    QPoint m_offset;
    cv::Mat m_labels;
    cv::Mat m_dabMap;
    std::vector<int> m_region;
    std::vector<int> m_seeds;
    std::vector<int> m_dx, m_dy;
    qint64 m_footprintKey = 0;
    int m_footprintWidth = -1, m_footprintHeight = -1;
    cv::Mat m_backgroundModel, m_foregroundModel;
    QRect m_changed;
    QHash<int, std::vector<Segment>> m_chunks;
    std::vector<quint8> m_grid;
    std::vector<int> m_gridQueue;
    bool m_lastGuided = false;
};
