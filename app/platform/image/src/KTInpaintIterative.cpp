#include "KTInpaintIterative.h"

#include "VLParallel.h"

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kRelaxation = 1.8f;
// A step that moves no channel of a marked pixel by this much ends a stage.
constexpr float kSettled = 0.01f;

// A level rounded half away from zero and kept to a byte (the sum in
// doubles is exact for every float of [0, 255]).
int RoundedLevel(float v)
{
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : int(double(v) + 0.5);
}

// Colour times alpha (c x a / 255, in levels), the form the fill works on:
// a transparent pixel, whose colour is black, lends no colour, and an opaque
// one's level is itself, exactly.
float WeighedLevel(quint32 p, int channel)
{
    const quint32 a = p >> 24;
    return float((p >> (8 * channel)) & 0xFF) * (a == 255 ? 1.0f : float(a) * (1.0f / 255.0f));
}

// The stored pixel of a filled one: alpha rounded, colour made straight by
// the filled alpha (an opaque one as it is); no alpha, the all-zero pixel.
quint32 StraightPixel(const float* v)
{
    const int alpha = RoundedLevel(v[3]);
    if (alpha == 0)
        return 0;
    quint32 p = quint32(alpha) << 24;
    for (int c = 0; c < 3; ++c)
        p |= quint32(RoundedLevel(v[3] == 255.0f ? v[c] : v[c] * 255.0f / v[3])) << (8 * c);
    return p;
}

} // namespace

KTInpaintIterative::KTInpaintIterative(VLImageRGBA32& image, const VLImageRGBA32& mask, const QRect& imageRect,
                                       const QRect& maskRect)
    : m_image(image)
{
    const QRect imageBounds = imageRect & QRect(QPoint(0, 0), image.Size());
    const QRect maskBounds = maskRect & QRect(QPoint(0, 0), mask.Size());
    // The mask's rectangle laid over the image's from their top-left corners.
    const QRect overlap =
        imageBounds & maskBounds.translated(imageRect.topLeft() - maskRect.topLeft());
    if (overlap.isEmpty())
        return;
    m_area = overlap;
    m_width = overlap.width();
    m_height = overlap.height();
    const QPoint toMask = maskRect.topLeft() - imageRect.topLeft();
    m_values.resize(std::size_t(m_width) * std::size_t(m_height) * 4);
    m_isMarked.assign(std::size_t(m_width) * std::size_t(m_height), 0);
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(m_width));
    std::vector<KTRGBA32i> maskRow(static_cast<std::size_t>(m_width));
    const int bytes = m_width * int(sizeof(KTRGBA32i));
    for (int y = 0; y < m_height; ++y) {
        image.ReadLine(overlap.top() + y, overlap.left(), row.data(), bytes);
        mask.ReadLine(overlap.top() + y + toMask.y(), overlap.left() + toMask.x(), maskRow.data(), bytes);
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
            const quint32 p = row[std::size_t(x)].value;
            for (int c = 0; c < 3; ++c)
                m_values[i * 4 + std::size_t(c)] = WeighedLevel(p, c);
            m_values[i * 4 + 3] = float(p >> 24);
            if (maskRow[std::size_t(x)].value >> 24) {
                m_isMarked[i] = 1;
                m_marked.push_back(int(i));
            }
        }
    }
    // Each marked pixel's neighbours inside the area, once.
    m_cells.reserve(m_marked.size());
    for (int i : m_marked) {
        const int y = i / m_width;
        const int x = i % m_width;
        Cell cell;
        cell.index = i;
        if (x > 0)
            cell.neighbours[cell.count++] = i - 1;
        if (x + 1 < m_width)
            cell.neighbours[cell.count++] = i + 1;
        if (y > 0)
            cell.neighbours[cell.count++] = i - m_width;
        if (y + 1 < m_height)
            cell.neighbours[cell.count++] = i + m_width;
        if (cell.count)
            m_cells.push_back(cell);
        if (m_markedRows.empty() || m_markedRows.back() != y)
            m_markedRows.push_back(y);
    }
}

KTInpaintIterative::~KTInpaintIterative()
{
    // A stage left before its end: its pixels so far (the image keeps the
    // last written ones if even that fails).
    if (m_unstored) {
        try {
            Store();
        } catch (...) {
        }
    }
}

void KTInpaintIterative::Seed()
{
    m_seeded = true;
    // Fast marching fills the marked pixels from the known ones: colour and
    // alpha separately (the method takes one or three channels of bytes).
    cv::Mat colour(m_height, m_width, CV_8UC3);
    cv::Mat alpha(m_height, m_width, CV_8UC1);
    cv::Mat marks(m_height, m_width, CV_8UC1);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
            cv::Vec3b& c = colour.at<cv::Vec3b>(y, x);
            for (int k = 0; k < 3; ++k)
                c[k] = uchar(RoundedLevel(m_values[i * 4 + std::size_t(k)]));
            alpha.at<uchar>(y, x) = uchar(m_values[i * 4 + 3]);
            marks.at<uchar>(y, x) = m_isMarked[i] ? 255 : 0;
        }
    cv::Mat filledColour;
    cv::Mat filledAlpha;
    // Where every known pixel is opaque the alpha's marching gives 255 back
    // everywhere (its weighted mean of 255s is rounded and kept to a byte),
    // so it is left out.
    bool opaque = true;
    for (std::size_t i = 0; i < m_isMarked.size() && opaque; ++i)
        opaque = m_isMarked[i] || m_values[i * 4 + 3] == 255.0f;
    if (opaque) {
        cv::inpaint(colour, marks, filledColour, 3.0, cv::INPAINT_TELEA);
        filledAlpha = cv::Mat(m_height, m_width, CV_8UC1, cv::Scalar(255));
    } else {
        // The two fillings side by side on the global pool (each is one
        // sequential march).
        VLParallelFor(2, [&](int i) {
            if (i == 0)
                cv::inpaint(colour, marks, filledColour, 3.0, cv::INPAINT_TELEA);
            else
                cv::inpaint(alpha, marks, filledAlpha, 3.0, cv::INPAINT_TELEA);
        });
    }
    for (int i : m_marked) {
        const int y = i / m_width;
        const int x = i % m_width;
        const cv::Vec3b& c = filledColour.at<cv::Vec3b>(y, x);
        for (int k = 0; k < 3; ++k)
            m_values[std::size_t(i) * 4 + std::size_t(k)] = float(c[k]);
        m_values[std::size_t(i) * 4 + 3] = float(filledAlpha.at<uchar>(y, x));
    }
}

bool KTInpaintIterative::operator()()
{
    if (m_marked.empty())
        return false;
    // Every marked pixel seen by a known or marked neighbour has something
    // to take from; with no known pixel at all there is nothing to fill from.
    if (m_marked.size() == m_isMarked.size())
        return false;
    if (!m_seeded) {
        Seed();
        Store();
        return true;
    }
    // A pixel's four channels in one vector (the compiler's vectors, the
    // same operations on each lane as on one float); the neighbours in the
    // order left, right, above, below.
    using Levels = float __attribute__((vector_size(16)));
    const Levels zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Levels top = {255.0f, 255.0f, 255.0f, 255.0f};
    Levels moved = zero;
    float* values = m_values.data();
    for (const Cell& cell : m_cells) {
        float* at = values + std::size_t(cell.index) * 4;
        Levels sum = zero;
        for (int k = 0; k < cell.count; ++k) {
            Levels n;
            std::memcpy(&n, values + std::size_t(cell.neighbours[k]) * 4, sizeof n);
            sum += n;
        }
        Levels v;
        std::memcpy(&v, at, sizeof v);
        // The mean: a multiplication where the count is a power of two
        // (the same float as the division), a division by three otherwise.
        const Levels mean =
            cell.count == 3 ? sum / 3.0f : sum * (cell.count == 4 ? 0.25f : cell.count == 2 ? 0.5f : 1.0f);
        const Levels change = mean - v;
        const Levels size = change < zero ? -change : change;
        moved = moved < size ? size : moved;
        // Over-relaxed in place (successive over-relaxation): the same fixed
        // point as the plain mean, reached in far fewer steps.
        Levels next = v + kRelaxation * change;
        next = next < zero ? zero : (top < next ? top : next);
        std::memcpy(at, &next, sizeof next);
    }
    const float largest = std::max({moved[0], moved[1], moved[2], moved[3]});
    ++m_steps;
    m_unstored = true;
    if (largest >= kSettled && m_steps < MaxSteps)
        return true;
    Store();
    return false;
}

void KTInpaintIterative::NextIteration()
{
    if (m_unstored)
        Store();
    m_steps = 0;
}

void KTInpaintIterative::Store()
{
    m_unstored = false;
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(m_width));
    const int bytes = m_width * int(sizeof(KTRGBA32i));
    for (int y : m_markedRows) {
        m_image.ReadLine(m_area.top() + y, m_area.left(), row.data(), bytes);
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
            if (!m_isMarked[i])
                continue;
            row[std::size_t(x)].value = StraightPixel(m_values.data() + i * 4);
        }
        m_image.WriteLine(m_area.top() + y, m_area.left(), row.data(), bytes);
    }
}
