#include "FeatheredMaskBuilder.h"

#include "KTAlphaBlurAccumulator.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

// One direction of the blur over the alpha plane: rows (step 1 along a
// line, lines a width apart) or columns (a width along a line, lines 1
// apart).
struct FeatheredMaskBuilder::BlurPass
{
    BlurPass(int radius, int length, int lines, std::ptrdiff_t along, std::ptrdiff_t across)
        : accumulator(radius), radius(radius), length(length), lines(lines), along(along), across(across),
          samples(std::size_t(length) + 2 * std::size_t(radius) + 2, 0)
    {
    }

    void Restart() { line = 0; }

    // Blurs the next line in place: the line is read into the sample buffer
    // (padded with transparent pixels) before anything is written.
    void BlurLine(quint8* plane)
    {
        if (line >= lines)
            return;
        quint8* first = plane + std::ptrdiff_t(line) * across;
        // samples[k] holds position k - r - 1.
        const int pad = radius + 1;
        for (int x = 0; x < length; ++x)
            samples[std::size_t(x + pad)] = first[std::ptrdiff_t(x) * along];
        accumulator.Reset();
        // The window centred on -1: positions -r-1 ... r-1.
        for (int k = 0; k < 2 * radius + 1; ++k)
            accumulator.AddAlpha(samples[std::size_t(k)]);
        for (int x = 0; x < length; ++x) {
            accumulator.RemoveAlpha(samples[std::size_t(x)]);
            accumulator.AddAlpha(samples[std::size_t(x + 2 * radius + 1)]);
            first[std::ptrdiff_t(x) * along] = quint8(accumulator.Alpha());
        }
        ++line;
    }

    KTAlphaBlurAccumulator accumulator;
    int radius;
    int length;
    int lines;
    std::ptrdiff_t along;
    std::ptrdiff_t across;
    // Transparent beyond both ends: length + 2 r + 2 positions.
    std::vector<int> samples;
    int line = 0;
};

FeatheredMaskBuilder::FeatheredMaskBuilder(VLImageRGBA32* target, const QPainterPath& path, int radius)
    : m_target(target), m_path(path), m_radius(std::max(0, radius)), m_width(target ? target->Width() : 0),
      m_height(target ? target->Height() : 0)
{
    InitFirstBlurPass();
    InitSecondBlurPass();
}

FeatheredMaskBuilder::~FeatheredMaskBuilder() = default;

void FeatheredMaskBuilder::InitFirstBlurPass()
{
    m_first.reset(new BlurPass(m_radius, m_width, m_height, 1, m_width));
}

void FeatheredMaskBuilder::InitSecondBlurPass()
{
    m_second.reset(new BlurPass(m_radius, m_height, m_width, m_width, 1));
}

int FeatheredMaskBuilder::GetStepCount() const
{
    return m_radius != 0 ? 3 * m_height + 3 * m_width + 1 : 1;
}

void FeatheredMaskBuilder::Fill()
{
    if (!m_target || m_target->IsEmpty() || m_target->IsTiled())
        return;
    // The mask's own buffer, wrapped without a copy.
    QImage canvas(reinterpret_cast<uchar*>(m_target->Bits()), m_width, m_height, m_width * 4,
                  QImage::Format_ARGB32);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 255));
        painter.drawPath(m_path);
    }
    if (m_radius == 0)
        return;
    m_alpha.resize(std::size_t(m_width) * m_height);
    const KTRGBA32i* bits = m_target->ConstBits();
    for (std::size_t i = 0; i < m_alpha.size(); ++i)
        m_alpha[i] = quint8(bits[i].value >> 24);
}

void FeatheredMaskBuilder::WriteBack()
{
    KTRGBA32i* bits = m_target ? m_target->Bits() : nullptr;
    if (!bits)
        return;
    for (std::size_t i = 0; i < m_alpha.size(); ++i)
        bits[i] = quint32(m_alpha[i]) << 24;
}

void FeatheredMaskBuilder::Step()
{
    if (m_round == 0) {
        Fill();
        m_round = 1;
        m_stepInRound = 0;
        m_stepsDone = 1;
        m_first->Restart();
        m_second->Restart();
        return;
    }
    if (m_radius == 0 || m_round > 3 || m_alpha.empty())
        return;
    int n = m_stepInRound;
    if (n >= m_height + m_width) {
        m_stepInRound = 0;
        ++m_round;
        if (m_round > 3)
            return;
        m_first->Restart();
        n = 0;
    }
    m_stepInRound = n + 1;
    if (n < m_height) {
        m_first->BlurLine(m_alpha.data());
        if (m_stepInRound == m_height)
            m_second->Restart();
    } else {
        m_second->BlurLine(m_alpha.data());
    }
    if (++m_stepsDone == GetStepCount())
        WriteBack();
}
