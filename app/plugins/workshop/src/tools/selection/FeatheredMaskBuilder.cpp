#include "FeatheredMaskBuilder.h"

#include "KTAlphaBlurAccumulator.h"
#include "VLCoverageRaster.h"

#include <algorithm>
#include <array>
#include <cstring>

// One direction of the blur over the alpha plane: rows (step 1 along a
// line, lines a width apart) or columns (a width along a line, lines 1
// apart).
//
// A line is read whole into the sample buffer (padded with transparent
// pixels) before anything is written, so the pass works in place. Only the
// positions whose window holds two different values are computed: where
// the window is uniform its average is that value, which the line already
// holds. Selection masks are uniform but near their edges, so a pass costs
// little more than reading its lines.
struct FeatheredMaskBuilder::BlurPass
{
    BlurPass(int radius, int length, int lines, std::ptrdiff_t along, std::ptrdiff_t across)
        : accumulator(radius), radius(radius), length(length), lines(lines), along(along), across(across),
          samples(std::size_t(length) + 2 * std::size_t(radius) + 2 + 8, 0)
    {
    }

    void Restart() { line = 0; }

    void BlurLine(quint8* plane)
    {
        if (line >= lines)
            return;
        if (along == 1) {
            BlurStrided(plane + std::ptrdiff_t(line) * across, 1);
        } else {
            // Columns go a block of kBlock neighbours at a time, at the
            // step of the block's first column: the block is copied out row
            // by row and its windows slide down all its columns at once (a
            // column read by itself touches a new cache line and page at
            // every pixel). The other steps of the block only count.
            if (line % kBlock == 0)
                BlurBlock(plane);
        }
        ++line;
    }

    void BlurBlock(quint8* plane)
    {
        const int width = std::min(kBlock, lines - line);
        const int height = length;
        block.assign(std::size_t(kBlock) * std::size_t(height), 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(block.data() + std::size_t(y) * kBlock, plane + std::ptrdiff_t(y) * along + line,
                        std::size_t(width));
        const int count = 2 * radius + 1;
        const quint64 reciprocal = KTAlphaBlurAccumulator::Reciprocal(count);
        const float inverse = KTAlphaBlurAccumulator::ReciprocalF(count);
        const int half = count / 2;
        std::array<int, kBlock> sums{};
        static const std::array<quint8, kBlock> transparent{};
        const auto rowAt = [&](int y) {
            return y < 0 || y >= height ? transparent.data() : block.data() + std::size_t(y) * kBlock;
        };
        for (int k = -radius - 1; k <= radius - 1; ++k) {
            const quint8* row = rowAt(k);
            for (int c = 0; c < kBlock; ++c)
                sums[std::size_t(c)] += row[c];
        }
        std::array<quint8, kBlock> out{};
        bool known = false;
        for (int y = 0; y < height; ++y) {
            const quint8* leaving = rowAt(y - radius - 1);
            const quint8* entering = rowAt(y + radius);
            // The same row leaving and entering leaves every window as it
            // was: the output row repeats (the inside and outside of a mask).
            if (!known || std::memcmp(leaving, entering, kBlock) != 0) {
                for (int c = 0; c < kBlock; ++c)
                    sums[std::size_t(c)] += int(entering[c]) - int(leaving[c]);
                if (reciprocal != 0) {
                    for (int c = 0; c < kBlock; ++c)
                        out[std::size_t(c)] =
                            quint8(KTAlphaBlurAccumulator::DivideF(sums[std::size_t(c)] + half, inverse));
                } else {
                    for (int c = 0; c < kBlock; ++c)
                        out[std::size_t(c)] = quint8(KTAlphaBlurAccumulator::Average(sums[std::size_t(c)], count));
                }
                known = true;
            }
            std::memcpy(plane + std::ptrdiff_t(y) * along + line, out.data(), std::size_t(width));
        }
    }

    // One line of pixels step pixels apart, blurred in place.
    void BlurStrided(quint8* first, std::ptrdiff_t step)
    {
        // samples[k] holds position k - pad.
        const int pad = radius + 1;
        quint8* s = samples.data();
        if (step == 1) {
            std::memcpy(s + pad, first, std::size_t(length));
        } else {
            for (int x = 0; x < length; ++x)
                s[x + pad] = first[std::ptrdiff_t(x) * step];
        }
        // Boundaries between positions q and q + 1 (sample indices q + pad
        // and q + pad + 1) change the windows of x in [q - r + 1, q + r].
        const int last = length + pad - 1;  // the sample index of position length - 1
        int runStart = 0;
        int runEnd = -1;
        bool open = false;
        for (int i = pad - 1; i <= last; ++i) {
            // Eight equal neighbours at a time.
            if (i + 9 <= last + 1) {
                quint64 a, b;
                std::memcpy(&a, s + i, 8);
                std::memcpy(&b, s + i + 1, 8);
                if (a == b) {
                    i += 7;
                    continue;
                }
            }
            if (s[i] == s[i + 1])
                continue;
            const int q = i - pad;
            const int from = q - radius + 1;
            const int to = q + radius;
            if (open && from <= runEnd + 1) {
                runEnd = to;
            } else {
                if (open)
                    Blur(first, step, runStart, runEnd);
                runStart = from;
                runEnd = to;
                open = true;
            }
        }
        if (open)
            Blur(first, step, runStart, runEnd);
    }

    // The running window over positions from ... to of the line.
    void Blur(quint8* first, std::ptrdiff_t step, int from, int to)
    {
        from = std::max(from, 0);
        to = std::min(to, length - 1);
        if (from > to)
            return;
        const int pad = radius + 1;
        const quint8* s = samples.data();
        accumulator.Reset();
        // The window centred on from - 1, then slid to from.
        for (int k = from - radius - 1; k <= from + radius - 1; ++k)
            accumulator.AddAlpha(s[k + pad]);
        for (int x = from; x <= to; ++x) {
            accumulator.RemoveAlpha(s[x - radius - 1 + pad]);
            accumulator.AddAlpha(s[x + radius + pad]);
            first[std::ptrdiff_t(x) * step] = quint8(accumulator.Alpha());
        }
    }

    KTAlphaBlurAccumulator accumulator;
    int radius;
    int length;
    int lines;
    std::ptrdiff_t along;
    std::ptrdiff_t across;
    // Transparent beyond both ends: length + 2 r + 2 positions (and room
    // for the last eight-byte comparison).
    std::vector<quint8> samples;
    int line = 0;
    // Columns: the block being blurred, kBlock bytes a row.
    static constexpr int kBlock = 64;
    std::vector<quint8> block;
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
    // The coverage goes straight into the mask's own buffer (opaque black
    // at that coverage) and, for the feather, into the plane it blurs.
    if (m_radius != 0)
        m_alpha.assign(std::size_t(m_width) * m_height, 0);
    const VLCoverageRaster raster(m_path, m_width, m_height);
    raster.Fill(m_radius != 0 ? m_alpha.data() : nullptr, reinterpret_cast<quint32*>(m_target->Bits()));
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
