#include "KTInpaintIterative.h"

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRelaxation = 1.8f;
// A step that moves no channel of a marked pixel by this much ends a stage.
constexpr float kSettled = 0.01f;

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
            for (int c = 0; c < 4; ++c)
                m_values[i * 4 + std::size_t(c)] = float((p >> (8 * c)) & 0xFF);
            if (maskRow[std::size_t(x)].value >> 24) {
                m_isMarked[i] = 1;
                m_marked.push_back(int(i));
            }
        }
    }
}

KTInpaintIterative::~KTInpaintIterative() = default;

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
                c[k] = uchar(m_values[i * 4 + std::size_t(k)]);
            alpha.at<uchar>(y, x) = uchar(m_values[i * 4 + 3]);
            marks.at<uchar>(y, x) = m_isMarked[i] ? 255 : 0;
        }
    cv::Mat filledColour;
    cv::Mat filledAlpha;
    cv::inpaint(colour, marks, filledColour, 3.0, cv::INPAINT_TELEA);
    cv::inpaint(alpha, marks, filledAlpha, 3.0, cv::INPAINT_TELEA);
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
    float moved = 0.0f;
    for (int i : m_marked) {
        const int y = i / m_width;
        const int x = i % m_width;
        float sum[4] = {0, 0, 0, 0};
        int count = 0;
        const auto take = [&](int j) {
            for (int c = 0; c < 4; ++c)
                sum[c] += m_values[std::size_t(j) * 4 + std::size_t(c)];
            ++count;
        };
        if (x > 0)
            take(i - 1);
        if (x + 1 < m_width)
            take(i + 1);
        if (y > 0)
            take(i - m_width);
        if (y + 1 < m_height)
            take(i + m_width);
        if (!count)
            continue;
        // Over-relaxed in place (successive over-relaxation): the same fixed
        // point as the plain mean, reached in far fewer steps.
        for (int c = 0; c < 4; ++c) {
            float& v = m_values[std::size_t(i) * 4 + std::size_t(c)];
            const float change = sum[c] / float(count) - v;
            moved = std::max(moved, std::abs(change));
            v = std::clamp(v + kRelaxation * change, 0.0f, 255.0f);
        }
    }
    ++m_steps;
    Store();
    return moved >= kSettled && m_steps < MaxSteps;
}

void KTInpaintIterative::NextIteration()
{
    m_steps = 0;
}

void KTInpaintIterative::Store()
{
    std::vector<KTRGBA32i> row(static_cast<std::size_t>(m_width));
    const int bytes = m_width * int(sizeof(KTRGBA32i));
    for (int y = 0; y < m_height; ++y) {
        bool any = false;
        for (int x = 0; x < m_width && !any; ++x)
            any = m_isMarked[std::size_t(y) * std::size_t(m_width) + std::size_t(x)];
        if (!any)
            continue;
        m_image.ReadLine(m_area.top() + y, m_area.left(), row.data(), bytes);
        for (int x = 0; x < m_width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(m_width) + std::size_t(x);
            if (!m_isMarked[i])
                continue;
            quint32 p = 0;
            for (int c = 0; c < 4; ++c)
                p |= quint32(std::clamp(std::lround(m_values[i * 4 + std::size_t(c)]), 0L, 255L)) << (8 * c);
            row[std::size_t(x)].value = p;
        }
        m_image.WriteLine(m_area.top() + y, m_area.left(), row.data(), bytes);
    }
}
