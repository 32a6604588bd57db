/*
 * Writes an image as a TIFF of separately coded strips and reads the declared sizes of an existing
 * one. Encode turns rows into associated-alpha RGBA, codes the strips in parallel through
 * VLRowBands::Run and keeps them in memory; libtiff then only stores the finished bytes and the
 * directory, in strip order on the calling thread. ReadDeclared opens bytes in memory through the
 * same device callbacks and looks at tags alone, without decoding pixels. The tags Encode sets
 * must match what the coders here produce, since libtiff doesn't check the raw strips.
 */
#include "VLTiffStrips.h"

#include <QBuffer>
#include <QIODevice>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace VLTiffStrips {

namespace {

constexpr int StripBytes = 256 * 1024;

// ---- LZW ---------------------------------------------------------------

constexpr int CodeClear = 256;
constexpr int CodeEnd = 257;
// Codes 0 to 255 stand for single bytes and 256 and 257 are the two control codes, so strings
// start at 258.
constexpr int CodeFirst = 258;
constexpr int CodeLimit = 4094; // the table is full when the next free code is this
constexpr int BitsMin = 9;

// Codes most significant bit first.
class BitWriter
{
public:
    explicit BitWriter(QByteArray& out) : m_out(out) {}

    void Put(int code, int bits)
    {
        // At most 7 bits are left over from the call before, so a 12-bit code makes 19 live bits
        // at most. Bits already written drift upwards in m_acc and are masked off on output.
        // Putting 256 in 9 bits writes 0x80 and keeps one zero bit.
        m_acc = (m_acc << bits) | quint64(code);
        m_bits += bits;
        while (m_bits >= 8) {
            m_bits -= 8;
            m_out.append(char((m_acc >> m_bits) & 0xff));
        }
    }

    void Finish()
    {
        // The last 1 to 7 bits go to the top of a final byte, with zeros below them.
        if (m_bits > 0)
            m_out.append(char((m_acc << (8 - m_bits)) & 0xff));
        m_bits = 0;
    }

private:
    QByteArray& m_out;
    quint64 m_acc = 0;
    int m_bits = 0;
};

// The string table as (prefix code, byte) -> code, open addressing; a new
// generation empties it at a clear without touching its memory.
class StringTable
{
public:
    StringTable() : m_slots(Size) {}

    void Clear() { ++m_generation; }

    int Find(quint32 key) const
    {
        // The probe ends because the table is never full: it is cleared long before its 16384
        // slots are used up. A slot of an older generation counts as empty, and as nothing is
        // removed singly, the first empty slot proves the key absent.
        for (quint32 i = Hash(key);; i = (i + 1) & (Size - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.generation != m_generation)
                return -1;
            if (slot.key == key)
                return slot.code;
        }
    }

    void Add(quint32 key, int code)
    {
        // Doesn't look for the key itself, so it must be called only after Find returned -1, as
        // LZW does.
        quint32 i = Hash(key);
        while (m_slots[i].generation == m_generation)
            i = (i + 1) & (Size - 1);
        m_slots[i] = {key, quint16(code), m_generation};
    }

private:
    static constexpr quint32 Size = 16384; // four times the codes, so probes stay short
    struct Slot
    {
        quint32 key = 0;
        quint16 code = 0;
        quint32 generation = 0;
    };
    // The product wraps at 32 bits and its top 14 bits give an index from 0 to 16383. The 14 must
    // change together with Size.
    static quint32 Hash(quint32 key) { return (key * 2654435761u) >> (32 - 14); }

    std::vector<Slot> m_slots;
    // Starts at 1 because fresh slots carry generation 0 and must read as empty.
    quint32 m_generation = 1;
};

// ---- PackBits --------------------------------------------------------------

void PackRow(const uchar* row, size_t n, QByteArray& out)
{
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            // A run of 2 to 128 gives -1 to -127, so the value -128, which PackBits reserves as a
            // no-op, is never written.
            out.append(char(1 - int(run)));
            out.append(char(row[i]));
            i += run;
            continue;
        }
        // Literals up to the next run of three or the 128-byte limit.
        const size_t start = i;
        // Takes at least one byte, since a run at this position was ruled out above; the count
        // byte below is therefore 0 to 127. A pair inside literals stays there, because a repeat
        // of two saves nothing once the literal has to be reopened.
        while (i < n && i - start < 128) {
            if (i + 2 < n && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            ++i;
        }
        out.append(char(int(i - start) - 1));
        out.append(reinterpret_cast<const char*>(row + start), int(i - start));
    }
}

// ---- the file ----------------------------------------------------------------

tmsize_t ReadProc(thandle_t handle, void* data, tmsize_t size)
{
    // Only the directory of a file is read (ReadDeclared); a new file is
    // only written, and its device is not open for reading.
    auto* device = static_cast<QIODevice*>(handle);
    if (!device->isReadable())
        return -1;
    return tmsize_t(device->read(static_cast<char*>(data), qint64(size)));
}

tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size)
{
    auto* device = static_cast<QIODevice*>(handle);
    return tmsize_t(device->write(static_cast<const char*>(data), qint64(size)));
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    // A negative relative offset arrives as a huge unsigned number and becomes negative again in
    // this cast.
    qint64 target = qint64(offset);
    if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    if (target < 0 || !device->seek(target))
        return toff_t(-1);
    return toff_t(target);
}

int CloseProc(thandle_t)
{
    // The device belongs to the caller, so TIFFClose leaves it open.
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}

int MapProc(thandle_t, void**, toff_t*)
{
    // Zero says that no mapping is available, which makes libtiff use ReadProc.
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

int OnMessage(TIFF*, void* user, const char*, const char* format, va_list arguments)
{
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    // Keeps the first message of a file only; later ones are dropped. The text is cut to fit the
    // buffer. ReadDeclared passes no string and so discards them all.
    auto* message = static_cast<QString*>(user);
    if (message && message->isEmpty())
        *message = QString::fromLocal8Bit(text);
    // A nonzero return marks the message as handled, so libtiff doesn't pass it on to its global
    // handler.
    return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

// Straight colour to associated, each channel exactly rounded.
void ToAssociated(const KTRGBA32i* row, int width, uchar* out)
{
    for (int x = 0; x < width; ++x, out += 4) {
        const quint32 p = row[x];
        const unsigned a = p >> 24;
        if (a == 255) {
            out[0] = uchar(p >> 16);
            out[1] = uchar(p >> 8);
            out[2] = uchar(p);
        } else {
            // Adding 127 before the division rounds to nearest: 200 at alpha 128 is 25600 / 255 =
            // 100.4 and gives 100. Alpha 255 would leave the value as it is, which is why opaque
            // pixels skip the arithmetic.
            out[0] = uchar((((p >> 16) & 0xff) * a + 127) / 255);
            out[1] = uchar((((p >> 8) & 0xff) * a + 127) / 255);
            out[2] = uchar(((p & 0xff) * a + 127) / 255);
        }
        out[3] = uchar(a);
    }
}

// The horizontal predictor: each sample less the same sample of the pixel
// to its left. LZW finds little to repeat in a photograph's samples, much
// in their differences.
void Difference(uchar* row, size_t bytes)
{
    // Runs from right to left so that row[i - 4] still holds the original sample. The first pixel
    // stays as it is. Differences wrap at 256: 10 less 20 is stored as 246, and the reader's
    // addition wraps back to 10.
    for (size_t i = bytes; i-- > 4;)
        row[i] = uchar(row[i] - row[i - 4]);
}

} // namespace

QByteArray PackBits(const uchar* data, size_t size, size_t rowBytes)
{
    QByteArray out;
    out.reserve(int(size + size / 128 + 16));
    // Each row is packed by itself, as TIFF requires, so no run crosses a row end. rowBytes is the
    // loop's step and must be above zero.
    for (size_t at = 0; at < size; at += rowBytes)
        PackRow(data + at, std::min(rowBytes, size - at), out);
    return out;
}

// Codes one strip as a complete TIFF LZW stream with its own clear and end codes, so strips don't
// depend on each other. Four bytes of 65 give 256, 65, 258, 65, 257: the pair becomes entry 258
// and is used at once for the next two bytes.
QByteArray LZW(const uchar* data, size_t size)
{
    QByteArray out;
    out.reserve(int(size / 2 + 64));
    BitWriter bits(out);
    int width = BitsMin;
    int maxCode = (1 << width) - 1;
    int next = CodeFirst;
    bits.Put(CodeClear, width);
    if (size == 0) {
        bits.Put(CodeEnd, width);
        bits.Finish();
        return out;
    }
    StringTable table;
    int current = data[0];
    // After every table entry the width grows once the next free code no
    // longer fits, or the table starts again with a clear code when full.
    const auto added = [&] {
        // The clear code still goes out in the old width, because the reader changes width only
        // after it has seen it. Below the limit, adding entry 511 makes next 512, which is above
        // 511, so codes from then on take 10 bits.
        if (next == CodeLimit) {
            bits.Put(CodeClear, width);
            table.Clear();
            next = CodeFirst;
            width = BitsMin;
            maxCode = (1 << width) - 1;
        } else if (next > maxCode) {
            ++width;
            maxCode = (1 << width) - 1;
        }
    };
    for (size_t i = 1; i < size; ++i) {
        const uchar c = data[i];
        // The code of the string so far and the next byte identify the longer string. Codes stay
        // below 4096, so the key fits in 20 bits.
        const quint32 key = (quint32(current) << 8) | c;
        const int found = table.Find(key);
        if (found >= 0) {
            current = found;
            continue;
        }
        // The code must go out before added() runs, as that may widen the codes or clear the
        // table. The unmatched byte then starts the next string.
        bits.Put(current, width);
        table.Add(key, next++);
        current = c;
        added();
    }
    // The last string, then the entry a reader adds for it, then the end.
    bits.Put(current, width);
    // No string is stored here; the count only moves on so that the end code gets the width the
    // reader expects. If next goes from 511 to 512, the end code takes 10 bits.
    ++next;
    if (next == CodeLimit) {
        bits.Put(CodeClear, width);
        width = BitsMin;
    } else if (next > maxCode) {
        ++width;
    }
    bits.Put(CodeEnd, width);
    bits.Finish();
    return out;
}

int RowsPerStrip(int width)
{
    // As many whole rows as fit in StripBytes, but at least one: a width of 1000 gives 262144 /
    // 4000 = 65 rows, and a row wider than the limit gets a strip of its own. The inner max avoids
    // a division by zero.
    return std::max(1, StripBytes / std::max(1, width * 4));
}

Result Encode(int width, int height, const RowSource& rows, const Options& options, QIODevice* device,
              const Callbacks& callbacks, QString* error)
{
    const auto fail = [error](Result result, const QString& text) {
        // Keeps a text the caller's string already holds.
        if (error && error->isEmpty())
            *error = text;
        return result;
    };
    if (width <= 0 || height <= 0 || !device)
        return fail(Result::Failed, QStringLiteral("empty image"));
    const int rowsPerStrip = RowsPerStrip(width);
    // Rounded up so that a short last strip counts: 100 rows at 65 per strip make 2 strips.
    const int strips = (height + rowsPerStrip - 1) / rowsPerStrip;
    const size_t rowBytes = size_t(width) * 4;
    // One slot per strip, sized beforehand, lets the parallel bands store their results without a
    // lock.
    std::vector<QByteArray> coded(static_cast<size_t>(strips));
    const Result run = VLRowBands::Run(strips, rowsPerStrip, height, callbacks, [&](int strip) {
        const int first = strip * rowsPerStrip;
        const int end = std::min(height, first + rowsPerStrip);
        // Each band has its own scratch row, since bands may run at the same time.
        std::vector<KTRGBA32i> scratch(static_cast<size_t>(width));
        QByteArray samples(int(rowBytes * size_t(end - first)), Qt::Uninitialized);
        auto* out = reinterpret_cast<uchar*>(samples.data());
        for (int y = first; y < end; ++y)
            ToAssociated(rows(y, scratch.data()), width, out + size_t(y - first) * rowBytes);
        switch (options.compression) {
        case Compression::None: coded[size_t(strip)] = samples; break;
        case Compression::PackBits: coded[size_t(strip)] = PackBits(out, size_t(samples.size()), rowBytes); break;
        case Compression::LZW:
            // The differences are taken row by row, as the predictor starts afresh in each row.
            // They replace the samples in place before LZW and need the PREDICTOR tag set below.
            for (int y = first; y < end; ++y)
                Difference(out + size_t(y - first) * rowBytes, rowBytes);
            coded[size_t(strip)] = LZW(out, size_t(samples.size()));
            break;
        }
        return true;
    });
    if (run == Result::Cancelled)
        return Result::Cancelled;
    // The work above always returns true, so a failure here can only be the std::bad_alloc that
    // Run caught.
    if (run == Result::Failed)
        return fail(Result::Failed, QStringLiteral("not enough memory"));

    // The device is first touched here, after all strips are coded, so a cancel or a lack of
    // memory leaves it unwritten.
    QString message;
    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, OnMessage, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, OnWarning, nullptr);
    TIFF* tiff = TIFFClientOpenExt("velmora", "w", device, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, openOptions);
    // libtiff has taken the handlers over when it opened the file, so the options can go, whether
    // or not that worked.
    TIFFOpenOptionsFree(openOptions);
    if (!tiff)
        return fail(Result::WriteError, message.isEmpty() ? QStringLiteral("cannot start the file") : message);
    const uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
    const uint16_t compression = options.compression == Compression::LZW ? COMPRESSION_LZW
        : options.compression == Compression::PackBits                    ? COMPRESSION_PACKBITS
                                                                          : COMPRESSION_NONE;
    // The chain stops at the first tag that fails. COMPRESSION must come before PREDICTOR, because
    // libtiff knows that tag only once the LZW codec is chosen.
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width)) &&
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height)) &&
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8)) &&
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4)) &&
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &associated) &&
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB)) &&
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG)) &&
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT)) &&
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) &&
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(rowsPerStrip)) &&
        (options.compression != Compression::LZW ||
         TIFFSetField(tiff, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL)));
    if (ok && options.dpi > 0) {
        ok = TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(options.dpi)) &&
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(options.dpi)) &&
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    }
    if (ok && !options.iccProfile.isEmpty()) {
        ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, uint32_t(options.iccProfile.size()),
                          options.iccProfile.constData());
    }
    for (int strip = 0; ok && strip < strips; ++strip) {
        QByteArray& bytes = coded[size_t(strip)];
        // The raw call stores the bytes without running libtiff's own codec over them. Anything
        // but the full count is an error.
        ok = TIFFWriteRawStrip(tiff, uint32_t(strip), bytes.data(), tmsize_t(bytes.size())) == tmsize_t(bytes.size());
        // Frees each strip once it is written, so memory shrinks as the file grows.
        bytes = QByteArray();
    }
    // Written after the strips, when their offsets and byte counts are known.
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    if (!ok)
        return fail(Result::WriteError, message.isEmpty() ? QStringLiteral("short write") : message);
    return Result::Ok;
}

Declared ReadDeclared(const uchar* data, size_t size)
{
    Declared declared;
    // Every early return hands back the default Declared. The size limit is there because the byte
    // array below takes an int.
    if (!data || size == 0 || size > size_t(std::numeric_limits<int>::max()))
        return declared;
    // Wraps the caller's bytes without copying; they only have to last until this function
    // returns.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly))
        return declared;
    TIFFOpenOptions* openOptions = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(openOptions, OnMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(openOptions, OnWarning, nullptr);
    // "m": the bytes are not mapped (they are in memory already).
    TIFF* tiff = TIFFClientOpenExt("velmora", "rm", &device, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                   MapProc, UnmapProc, openOptions);
    TIFFOpenOptionsFree(openOptions);
    if (!tiff)
        return declared;
    uint32_t width = 0, height = 0;
    // These values stand when a tag is absent. Photometric has no default in libtiff, so it is
    // read with the plain call and stays 0.
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = 0, planes = PLANARCONFIG_CONTIG;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height)) {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planes);
        TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
        const bool tiled = TIFFIsTiled(tiff);
        const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
        uint64_t* counts = nullptr;
        uint64_t* offsets = nullptr;
        if (TIFFGetField(tiff, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
            quint64 stored = 0;
            // Each count is capped at the file size, so a false one can't make the sum overflow:
            // fewer than 2^32 pieces of less than 2^31 bytes stay below 2^63.
            for (uint32_t i = 0; i < pieces; ++i)
                stored += std::min<quint64>(counts[i], size);
            declared.valid = true;
            declared.rows = height;
            declared.pixels = quint64(width) * height;
            // Rows are rounded up to whole bytes: 10 pixels of one 1-bit sample take (10 + 7) / 8
            // = 2 bytes.
            declared.decodedBytes = quint64(height) * ((quint64(width) * bits * samples + 7) / 8);
            // Colour stored as luma and subsampled chroma (other than in JPEG
            // streams, which the decoder unpacks) takes a block of h x v luma
            // samples and two chroma samples for h x v pixels.
            uint16_t h = 2, v = 2;
            if (photometric == PHOTOMETRIC_YCBCR && samples == 3 && planes == PLANARCONFIG_CONTIG &&
                compression != COMPRESSION_JPEG && compression != COMPRESSION_OJPEG &&
                TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &h, &v) && h >= 1 && h <= 4 && v >= 1 &&
                v <= 4) {
                // Partial blocks at the right and bottom count as whole ones. For 5 x 3 pixels at
                // 8 bits with h = v = 2, there are 3 blocks across and 2 down, each of 6 samples,
                // so 2 * 18 = 36 bytes.
                const quint64 blocks = (quint64(width) + h - 1) / h;
                declared.decodedBytes = (quint64(height) + v - 1) / v * ((blocks * (h * v + 2) * bits + 7) / 8);
            }
            // Capped once more, as pieces that overlap could add up to more than the file holds.
            declared.storedBytes = std::min<quint64>(stored, size);
            declared.compression = compression;
            if (pieces > 0 && TIFFGetField(tiff, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) &&
                offsets) {
                // The first offset and count are taken as the file states them, without the cap
                // used for the sum.
                declared.firstOffset = offsets[0];
                declared.firstCount = counts[0];
            }
        }
    }
    TIFFClose(tiff);
    return declared;
}

} // namespace VLTiffStrips
