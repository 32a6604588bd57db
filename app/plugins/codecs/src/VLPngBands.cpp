#include "VLPngBands.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VLPngBands {

namespace {

constexpr int Window = 32768;
constexpr int BandBytes = 1 << 20;

enum Filter : uchar
{
    FilterNone = 0,
    FilterSub = 1,
    FilterUp = 2,
    FilterAverage = 3,
    FilterPaeth = 4,
};

inline uchar Paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc)
        return uchar(left);
    return pb <= pc ? uchar(up) : uchar(upLeft);
}

// The sum of the bytes taken as signed: what the reference library's
// adaptive choice minimises.
inline quint64 Cost(const uchar* bytes, int n)
{
    quint64 sum = 0;
    for (int i = 0; i < n; ++i)
        sum += quint64(std::abs(int(static_cast<signed char>(bytes[i]))));
    return sum;
}

enum class Filtering
{
    None,
    Sub,
    Adaptive,
};

// One row filtered into out (its filter byte first). prev is the row above,
// zeros for the first; candidates holds four rows of scratch.
void FilterRow(const uchar* cur, const uchar* prev, int n, int bpp, Filtering filtering, uchar* out,
               uchar* candidates)
{
    if (filtering == Filtering::None) {
        out[0] = FilterNone;
        std::memcpy(out + 1, cur, size_t(n));
        return;
    }
    if (filtering == Filtering::Sub) {
        out[0] = FilterSub;
        std::memcpy(out + 1, cur, size_t(bpp));
        for (int i = bpp; i < n; ++i)
            out[1 + i] = uchar(cur[i] - cur[i - bpp]);
        return;
    }
    uchar* sub = candidates;
    uchar* up = candidates + n;
    uchar* average = candidates + 2 * n;
    uchar* paeth = candidates + 3 * n;
    for (int i = 0; i < bpp; ++i) {
        sub[i] = cur[i];
        up[i] = uchar(cur[i] - prev[i]);
        average[i] = uchar(cur[i] - (prev[i] >> 1));
        paeth[i] = uchar(cur[i] - prev[i]); // Paeth of (0, up, 0) is up
    }
    for (int i = bpp; i < n; ++i) {
        const int left = cur[i - bpp];
        sub[i] = uchar(cur[i] - left);
        up[i] = uchar(cur[i] - prev[i]);
        average[i] = uchar(cur[i] - ((left + prev[i]) >> 1));
        paeth[i] = uchar(cur[i] - Paeth(left, prev[i], prev[i - bpp]));
    }
    const uchar* choices[] = {cur, sub, up, average, paeth};
    int best = 0;
    quint64 bestCost = Cost(cur, n);
    for (int f = 1; f < 5; ++f) {
        const quint64 cost = Cost(choices[f], n);
        if (cost < bestCost) {
            bestCost = cost;
            best = f;
        }
    }
    out[0] = uchar(best);
    std::memcpy(out + 1, choices[best], size_t(n));
}

void ToBytes(const KTRGBA32i* row, int width, bool alpha, uchar* out)
{
    if (alpha) {
        for (int x = 0; x < width; ++x, out += 4) {
            const quint32 p = row[x];
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
            out[3] = uchar(p >> 24);
        }
    } else {
        for (int x = 0; x < width; ++x, out += 3) {
            const quint32 p = row[x];
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
        }
    }
}

struct Band
{
    QByteArray compressed;
    uLong adler = 1;
    qint64 length = 0; // filtered bytes
};

class Encoder
{
public:
    Encoder(int width, int height, const RowSource& rows, const Options& options)
        : m_width(width), m_height(height), m_rows(rows), m_options(options),
          m_bpp(options.alpha ? 4 : 3), m_stride(width * m_bpp), m_bandRows(RowsPerBand(width, options.alpha)),
          m_filtering(options.level == 0                                     ? Filtering::None
                      : options.filters == Options::Filters::Sub ? Filtering::Sub
                                                                 : Filtering::Adaptive)
    {
    }

    int Bands() const { return (m_height + m_bandRows - 1) / m_bandRows; }
    int BandRows() const { return m_bandRows; }

    // Filters and compresses one band; false when the compressor fails.
    bool Run(int index, Band& band) const
    {
        const int first = index * m_bandRows;
        const int end = std::min(m_height, first + m_bandRows);
        const bool last = end == m_height;
        // The dictionary is the filtered tail of the band before: its last
        // rows are filtered again here (the same rows give the same bytes).
        const int filteredRow = m_stride + 1;
        const int tailRows = index == 0 || m_options.independentBands
            ? 0
            : std::min(first, (Window + filteredRow - 1) / filteredRow);
        const int from = first - tailRows;
        const int count = end - from;

        std::vector<KTRGBA32i> scratch(static_cast<size_t>(m_width));
        std::vector<uchar> raw[2] = {std::vector<uchar>(size_t(m_stride)), std::vector<uchar>(size_t(m_stride))};
        std::vector<uchar> candidates(m_filtering == Filtering::Adaptive ? size_t(m_stride) * 4 : 0);
        std::vector<uchar> filtered(size_t(count) * size_t(filteredRow));
        // The row above the first: none for the picture's first row.
        if (from > 0)
            ToBytes(m_rows(from - 1, scratch.data()), m_width, m_options.alpha, raw[1].data());
        else
            std::fill(raw[1].begin(), raw[1].end(), uchar(0));
        for (int y = from; y < end; ++y) {
            std::vector<uchar>& cur = raw[(y - from) & 1];
            const std::vector<uchar>& prev = raw[((y - from) & 1) ^ 1];
            ToBytes(m_rows(y, scratch.data()), m_width, m_options.alpha, cur.data());
            FilterRow(cur.data(), prev.data(), m_stride, m_bpp, m_filtering,
                      filtered.data() + size_t(y - from) * size_t(filteredRow), candidates.data());
        }

        const size_t dictionaryEnd = size_t(tailRows) * size_t(filteredRow);
        const uchar* input = filtered.data() + dictionaryEnd;
        const size_t inputLength = filtered.size() - dictionaryEnd;
        z_stream stream{};
        const int strategy = m_filtering != Filtering::None ? Z_FILTERED : Z_DEFAULT_STRATEGY;
        if (deflateInit2(&stream, m_options.level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
            return false;
        struct End
        {
            z_stream* stream;
            ~End() { deflateEnd(stream); }
        } end_{&stream};
        if (dictionaryEnd > 0) {
            const size_t size = std::min<size_t>(Window, dictionaryEnd);
            if (deflateSetDictionary(&stream, filtered.data() + dictionaryEnd - size, uInt(size)) != Z_OK)
                return false;
        }
        // Room for the worst case plus the flush's empty block; grown should
        // the compressor still hold output back.
        band.compressed.resize(int(deflateBound(&stream, uLong(inputLength)) + 64));
        stream.next_in = const_cast<Bytef*>(input);
        stream.avail_in = uInt(inputLength);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef*>(band.compressed.data()) + stream.total_out;
            stream.avail_out = uInt(band.compressed.size() - int(stream.total_out));
            const int status = deflate(&stream, flush);
            if (status == Z_STREAM_END || (!last && status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0))
                break;
            if (status != Z_OK && status != Z_BUF_ERROR)
                return false;
            band.compressed.resize(band.compressed.size() * 2);
        }
        band.compressed.resize(int(stream.total_out));
        band.adler = adler32(1, input, uInt(inputLength));
        band.length = qint64(inputLength);
        return true;
    }

private:
    const int m_width;
    const int m_height;
    const RowSource& m_rows;
    const Options& m_options;
    const int m_bpp;
    const int m_stride;
    const int m_bandRows;
    const Filtering m_filtering;
};

class ChunkWriter
{
public:
    explicit ChunkWriter(QIODevice* device) : m_device(device) {}

    bool Put(const char type[4], const QByteArray& data)
    {
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        return Raw(BigEndian(quint32(data.size()))) && Raw(QByteArray(type, 4)) && Raw(data) &&
            Raw(BigEndian(quint32(crc)));
    }

    static QByteArray BigEndian(quint32 value)
    {
        const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    }

    bool Raw(const QByteArray& bytes) { return m_device->write(bytes) == bytes.size(); }

private:
    QIODevice* m_device;
};

// The profile as the iCCP chunk carries it: a name, a zero, the compression
// method (0) and the zlib-compressed profile.
QByteArray ProfileChunk(const QByteArray& profile)
{
    uLongf size = compressBound(uLong(profile.size()));
    QByteArray packed(int(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(profile.constData()), uLong(profile.size()), 9) != Z_OK)
        return QByteArray();
    packed.resize(int(size));
    return QByteArray("ICC Profile", 11) + QByteArray(2, '\0') + packed;
}

} // namespace

int RowsPerBand(int width, bool alpha)
{
    const qint64 stride = qint64(width) * (alpha ? 4 : 3) + 1;
    return int(std::max<qint64>(1, BandBytes / stride));
}

Result Encode(int width, int height, const RowSource& rows, const Options& options, QIODevice* device,
              const Callbacks& callbacks, QString* error)
{
    const auto fail = [error](Result result, const char* text) {
        if (error)
            *error = QString::fromLatin1(text);
        return result;
    };
    if (width <= 0 || height <= 0 || !device)
        return fail(Result::Failed, "empty image");
    const Encoder encoder(width, height, rows, options);
    std::vector<Band> bands(size_t(encoder.Bands()));
    const Result run = VLRowBands::Run(int(bands.size()), encoder.BandRows(), height, callbacks,
                                       [&](int index) { return encoder.Run(index, bands[size_t(index)]); });
    if (run == Result::Cancelled)
        return Result::Cancelled;
    if (run == Result::Failed)
        return fail(Result::Failed, "the compressor failed");

    ChunkWriter out(device);
    QByteArray header = ChunkWriter::BigEndian(quint32(width)) + ChunkWriter::BigEndian(quint32(height));
    header.append(char(8));                         // bits per sample
    header.append(char(options.alpha ? 6 : 2));     // colour type
    header.append(QByteArray(3, '\0'));             // deflate, adaptive filters, not interlaced
    bool ok = out.Raw(QByteArray("\x89PNG\r\n\x1a\n", 8)) && out.Put("IHDR", header);
    if (ok && options.dpi > 0) {
        // The format holds at most 2^31 - 1 pixels a metre (some 54.5
        // million an inch); a larger resolution is written as that.
        const quint32 perMetre = quint32(std::min(options.dpi / 0.0254 + 0.5, 2147483647.0));
        ok = out.Put("pHYs", ChunkWriter::BigEndian(perMetre) + ChunkWriter::BigEndian(perMetre) + QByteArray(1, '\1'));
    }
    if (ok && !options.iccProfile.isEmpty()) {
        const QByteArray chunk = ProfileChunk(options.iccProfile);
        ok = chunk.isEmpty() || out.Put("iCCP", chunk);
    }
    // The zlib stream: its header, the bands in order (each its own IDAT
    // chunk), the checksum of everything the bands compressed.
    const int levelFlag = options.level < 2 ? 0 : options.level < 6 ? 1 : options.level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = levelFlag << 6;
    flg += 31 - ((cmf << 8) + flg) % 31;
    uLong adler = 1;
    for (size_t i = 0; ok && i < bands.size(); ++i) {
        QByteArray data = std::move(bands[i].compressed);
        if (i == 0)
            data.prepend(QByteArray(1, char(flg))).prepend(QByteArray(1, char(cmf)));
        adler = adler32_combine(adler, bands[i].adler, z_off_t(bands[i].length));
        if (i + 1 == bands.size())
            data.append(ChunkWriter::BigEndian(quint32(adler)));
        ok = out.Put("IDAT", data);
    }
    ok = ok && out.Put("IEND", QByteArray());
    if (!ok)
        return fail(Result::WriteError, "short write");
    return Result::Ok;
}

// ---- reading ---------------------------------------------------------------

namespace {

quint32 ReadBigEndian(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

struct Chunk
{
    const uchar* type = nullptr; // the type, then the data, then the CRC
    quint32 length = 0;
    bool CrcMatches() const
    {
        return crc32(crc32(0, nullptr, 0), type, uInt(length) + 4) == ReadBigEndian(type + 4 + length);
    }
    bool Is(const char* name) const { return std::memcmp(type, name, 4) == 0; }
    const uchar* Data() const { return type + 4; }
};

// The chunks of the file in order; empty when they do not tile it exactly.
std::vector<Chunk> SplitChunks(const QByteArray& file)
{
    std::vector<Chunk> chunks;
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    const qint64 size = file.size();
    if (size < 8 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0)
        return {};
    qint64 at = 8;
    while (at < size) {
        if (size - at < 12)
            return {};
        Chunk chunk;
        chunk.length = ReadBigEndian(bytes + at);
        if (chunk.length > 0x7fffffffu || qint64(chunk.length) > size - at - 12)
            return {};
        chunk.type = bytes + at + 4;
        chunks.push_back(chunk);
        at += 12 + qint64(chunk.length);
    }
    return chunks;
}

// One band's deflate data into exactly outSize bytes at out. A band ends
// where a block ends, on a byte boundary (the sync flush), the last one at
// the stream's end; a band that refers back into the one before fails here
// (its distance reaches past what it decoded).
bool InflateBand(const uchar* in, size_t inSize, uchar* out, size_t outSize, bool last)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = uInt(inSize);
    stream.next_out = out;
    stream.avail_out = uInt(outSize);
    bool ended = false;
    for (;;) {
        const int status = inflate(&stream, Z_BLOCK);
        if (status == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (status != Z_OK || stream.avail_in == 0)
            break;
    }
    // Stopped at a block's end, the last band has still to pass the end of
    // its final block, which takes no more input.
    if (last && !ended && stream.avail_in == 0)
        ended = inflate(&stream, Z_BLOCK) == Z_STREAM_END;
    const bool filled = stream.avail_out == 0 && stream.total_out == uLong(outSize) && stream.avail_in == 0;
    // At a block's end (128), not in the final block (64), no bits left over.
    const int where = stream.data_type;
    const bool atBlockEnd = (where & 128) != 0 && (where & 64) == 0 && (where & 7) == 0;
    inflateEnd(&stream);
    return filled && (last ? ended : !ended && atBlockEnd);
}

// Undoes a row's Sub filter in place (a row without filter stays).
void UnfilterSub(uchar* row, int n)
{
    constexpr int bpp = 4;
    if (row[0] != FilterSub)
        return;
    uchar* cur = row + 1;
    for (int i = bpp; i < n; ++i)
        cur[i] = uchar(cur[i] + cur[i - bpp]);
}

void ToWords(const uchar* rgba, int width, KTRGBA32i* out)
{
    for (int x = 0; x < width; ++x, rgba += 4)
        out[x] = KTRGBA32i((quint32(rgba[3]) << 24) | (quint32(rgba[0]) << 16) | (quint32(rgba[1]) << 8) | rgba[2]);
}

} // namespace

DecodeResult Decode(const QByteArray& file, int maxDimension, const std::function<bool(int, int)>& prepare,
                    const RowSink& rows, const Callbacks& callbacks)
{
    const std::vector<Chunk> chunks = SplitChunks(file);
    if (chunks.size() < 3 || !chunks.front().Is("IHDR") || chunks.front().length != 13 || !chunks.back().Is("IEND") ||
        chunks.back().length != 0 || !chunks.front().CrcMatches() || !chunks.back().CrcMatches())
        return DecodeResult::NotBands;
    const uchar* header = chunks.front().Data();
    const quint32 w = ReadBigEndian(header), h = ReadBigEndian(header + 4);
    // 8 bits, RGBA, deflate, adaptive filters, not interlaced.
    if (w == 0 || h == 0 || w > quint32(maxDimension) || h > quint32(maxDimension) ||
        std::memcmp(header + 8, "\x08\x06\x00\x00\x00", 5) != 0)
        return DecodeResult::NotBands;
    const int width = int(w), height = int(h);
    const int stride = width * 4;
    const size_t rowBytes = size_t(stride) + 1;
    const int bandRows = RowsPerBand(width, true);
    const int bands = (height + bandRows - 1) / bandRows;
    if (int(chunks.size()) != bands + 2)
        return DecodeResult::NotBands;
    for (int i = 1; i <= bands; ++i) {
        if (!chunks[size_t(i)].Is("IDAT"))
            return DecodeResult::NotBands;
    }
    // The zlib stream: a header without a preset dictionary before the
    // first band, the checksum after the last.
    const Chunk& first = chunks[1];
    const Chunk& final = chunks[size_t(bands)];
    if (first.length < 2 || final.length < (bands == 1 ? 6u : 4u))
        return DecodeResult::NotBands;
    const uchar cmf = first.Data()[0], flg = first.Data()[1];
    if ((cmf & 0x0f) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0 || ((cmf << 8) | flg) % 31 != 0)
        return DecodeResult::NotBands;
    const quint32 checksum = ReadBigEndian(final.Data() + final.length - 4);

    if (!prepare(width, height))
        return DecodeResult::NotBands;

    // Each band is inflated into a buffer of its thread, checked, undone
    // and handed on. The program writes rows filtered without the row above
    // (none or Sub); a band with other filters is left to the ordinary
    // decoder, which undoes them in order.
    std::vector<uLong> adlers(size_t(bands), 1);
    std::atomic<bool> failed{false};
    const auto bandWork = [&](int band) {
        if (failed.load(std::memory_order_relaxed))
            return false;
        const Chunk& chunk = chunks[size_t(band) + 1];
        const int y0 = band * bandRows;
        const int y1 = std::min(height, y0 + bandRows);
        const size_t skip = band == 0 ? 2 : 0;
        const size_t trim = band + 1 == bands ? 4 : 0;
        const size_t outSize = rowBytes * size_t(y1 - y0);
        thread_local std::vector<uchar> inflated;
        if (inflated.size() < outSize)
            inflated.resize(outSize);
        uchar* out = inflated.data();
        bool ok = chunk.CrcMatches() &&
            InflateBand(chunk.Data() + skip, size_t(chunk.length) - skip - trim, out, outSize, band + 1 == bands);
        for (int y = y0; ok && y < y1; ++y) {
            const uchar filter = out[rowBytes * size_t(y - y0)];
            ok = filter == FilterNone || filter == FilterSub;
        }
        if (!ok) {
            failed.store(true, std::memory_order_relaxed);
            return false;
        }
        adlers[size_t(band)] = adler32(1, out, uInt(outSize));
        std::vector<KTRGBA32i> words(static_cast<size_t>(width));
        for (int y = y0; y < y1; ++y) {
            uchar* row = out + rowBytes * size_t(y - y0);
            UnfilterSub(row, stride);
            ToWords(row + 1, width, words.data());
            rows(y, words.data());
        }
        return true;
    };
    const Result run = VLRowBands::Run(bands, bandRows, height, callbacks, bandWork);
    if (run == Result::Cancelled)
        return DecodeResult::Cancelled;
    if (run != Result::Ok)
        return DecodeResult::NotBands;
    uLong adler = 1;
    for (int band = 0; band < bands; ++band) {
        const int y0 = band * bandRows;
        const int y1 = std::min(height, y0 + bandRows);
        adler = adler32_combine(adler, adlers[size_t(band)], z_off_t(rowBytes * size_t(y1 - y0)));
    }
    if (adler != checksum)
        return DecodeResult::NotBands;
    return DecodeResult::Decoded;
}

} // namespace VLPngBands
