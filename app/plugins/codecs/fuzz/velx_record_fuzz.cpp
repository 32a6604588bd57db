// Feeds arbitrary bytes to the readers of the velx records, the CBOR frame
// and the meta text. The first byte chooses the reader. A record that reads
// must write back stably (see ReadRecord). Run with
// VL_FUZZ_WRITE_SEEDS=DIR once to write one valid input per reader.

#include "VLInternalFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace VLInternalFormat;

namespace {

// Drops Qt's log messages, which malformed input would otherwise print in large numbers; Fail
// writes to stderr directly and is still heard.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Aborting is how a broken rule becomes a finding: libFuzzer reports the abort as a crash and
// keeps the input that led to it.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Reads one record from a buffer of its own. The extra arguments go on to Read after the device,
// for a record whose Read needs more than the bytes.
template <class Record, class... Extra>
bool ReadFrom(Record& record, const QByteArray& bytes, Extra... extra)
{
    // QBuffer takes a pointer to a byte array it may change, so it gets a copy, which must outlive
    // the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return record.Read(&buffer, extra...);
}

template <class Record>
QByteArray WrittenForm(const Record& record)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Input may be refused while reading, but a record that was accepted has to be writable, so a
    // failed write ends the run.
    if (!record.Write(&buffer))
        Fail("A record that was read cannot be written");
    return buffer.data();
}

// A record the reader takes must write bytes that it takes again and that
// write the same once more: a file opened and saved keeps what it held.
template <class Record, class... Extra>
void ReadRecord(const QByteArray& bytes, Extra... extra)
{
    // A refused input is a normal result and ends here. After that the two written forms are
    // compared with each other and not with the input, so a reader may accept bytes that the
    // writer would lay out differently, such as extra bytes after the record.
    Record record;
    if (!ReadFrom(record, bytes, extra...))
        return;
    const QByteArray written = WrittenForm(record);
    Record again;
    if (!ReadFrom(again, written, extra...))
        Fail("A written record does not read again");
    if (WrittenForm(again) != written)
        Fail("A record read and written again changed");
}

// The first input byte, modulo ReaderCount, picks the value: with twelve readers, byte 14 gives 14
// % 12 = 2, ReadMask. ReaderCount must stay last, and a new reader put in the middle, or even at
// the end, changes which reader some stored inputs reach.
enum Reader : quint8
{
    ReadLayer,
    ReadRaster,
    ReadMask,
    ReadAdjustment,
    ReadText,
    ReadSelection,
    ReadChannel,
    ReadPath,
    ReadSamples,
    ReadFileHeader,
    ReadTrailer,
    ReadMeta,
    ReaderCount
};

void Run(quint8 reader, const QByteArray& bytes)
{
    switch (reader % ReaderCount) {
    case ReadLayer: ReadRecord<LayerHeader>(bytes); break;
    case ReadRaster: ReadRecord<RasterHeader>(bytes); break;
    case ReadMask: ReadRecord<MaskHeader>(bytes); break;
    case ReadAdjustment: ReadRecord<AdjustmentHeader>(bytes); break;
    case ReadText: ReadRecord<TextHeader>(bytes); break;
    case ReadSelection: ReadRecord<SelectionHeader>(bytes); break;
    case ReadChannel: ReadRecord<ChannelHeader>(bytes); break;
    case ReadPath: ReadRecord<PathHeader>(bytes); break;
    case ReadSamples: ReadRecord<SamplesHeader>(bytes); break;
    // This Read takes a quint64 besides the device; the cast settles the type that Extra is
    // deduced as.
    case ReadFileHeader: ReadRecord<FileHeader>(bytes, quint64(FileHeaderSize)); break;
    case ReadTrailer: ReadRecord<Trailer>(bytes); break;
    case ReadMeta: {
        QByteArray json;
        MetaData meta;
        // The text is parsed only if the frame was unwrapped, so json is filled by then. Failure
        // of either step is a normal refusal.
        if (!UnwrapMetaCbor(bytes, &json) || !ParseMetaJson(meta, json))
            break;
        // The same for the meta text and its frame.
        const QByteArray built = BuildMetaJson(meta, meta.formatVersion, QJsonDocument::Compact);
        // Tests the frame alone: wrapping and unwrapping must return the text byte for byte,
        // before the text itself is parsed again.
        QByteArray unwrapped;
        if (!UnwrapMetaCbor(WrapMetaCbor(built), &unwrapped) || unwrapped != built)
            Fail("The meta frame does not give back its text");
        MetaData again;
        if (!ParseMetaJson(again, built))
            Fail("A written meta text does not read again");
        // Each text is built with the version from its own parse, and the second must equal the
        // first.
        if (BuildMetaJson(again, again.formatVersion, QJsonDocument::Compact) != built)
            Fail("A meta text read and written again changed");
        break;
    }
    }
}

// Takes the record by value because StoreCRC changes it. The checksum has to be stored after the
// last field is set and before Write, or the seed would carry one that does not match its fields.
template <class Record>
QByteArray Seed(Record record)
{
    record.StoreCRC();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    record.Write(&buffer);
    return buffer.data();
}

void WriteSeeds(const QString& folder)
{
    QDir().mkpath(folder);
    // Puts the reader's number in front of the bytes, the layout LLVMFuzzerTestOneInput takes
    // apart: the "mask" file starts with byte 2, then the record.
    auto put = [&](quint8 reader, const char* name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(1, char(reader)) + bytes);
    };
    LayerHeader layer;
    layer.SetName(QStringLiteral("Background layer"));
    layer.opacity = 1.0;
    layer.visible = 1;
    layer.contentHeaderSize = 28;
    layer.payloadSize = 1028;
    put(ReadLayer, "layer", Seed(layer));
    RasterHeader raster;
    raster.dataSize = 1000;
    put(ReadRaster, "raster", Seed(raster));
    MaskHeader mask;
    mask.enabled = 1;
    mask.dataSize = 200;
    put(ReadMask, "mask", Seed(mask));
    AdjustmentHeader adjustment;
    adjustment.SetID(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"));
    // The length is given because the literal starts with a zero byte; without it the array would
    // end there and be empty.
    adjustment.blob = QByteArray("\0\0\0\1\0\0\0\1", 8);
    put(ReadAdjustment, "adjustment", Seed(adjustment));
    TextHeader text;
    text.SetFontFamily(QStringLiteral("Sans"));
    text.SetText(QStringLiteral("Text"));
    // Entries 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix.
    text.matrix[0] = text.matrix[5] = text.matrix[10] = text.matrix[15] = 1.0;
    put(ReadText, "text", Seed(text));
    SelectionHeader selection;
    selection.dataSize = selection.bytesFollowing = 64;
    put(ReadSelection, "selection", Seed(selection));
    ChannelHeader channel;
    channel.SetName(QStringLiteral("Alpha 1"));
    put(ReadChannel, "channel", Seed(channel));
    PathHeader path;
    path.data = QByteArray(8, '\0');
    path.SetName(QStringLiteral("Path 1"));
    put(ReadPath, "path", Seed(path));
    SamplesHeader samples;
    samples.data = QByteArray(13, '\1');
    put(ReadSamples, "samples", Seed(samples));
    FileHeader header;
    header.width = header.height = 64;
    header.resolution = 72;
    header.SetBlobSizes(100, 0, 0, 0, 0);
    // Comes after SetBlobSizes, so that the checksum covers the final fields.
    header.StoreCRC();
    QBuffer headerBuffer;
    headerBuffer.open(QIODevice::WriteOnly);
    header.Write(&headerBuffer);
    put(ReadFileHeader, "fileheader", headerBuffer.data());
    Trailer trailer;
    QBuffer trailerBuffer;
    trailerBuffer.open(QIODevice::WriteOnly);
    trailer.Write(&trailerBuffer);
    put(ReadTrailer, "trailer", trailerBuffer.data());
    MetaData meta;
    meta.layers.append(QJsonObject{{"LayerIndex", 1}, {"Type", 3}, {"Name", "Group"}, {"Mode", 100}});
    put(ReadMeta, "meta", WrapMetaCbor(BuildMetaJson(meta, 2, QJsonDocument::Compact)));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(Quiet);
    const QByteArray seeds = qgetenv("VL_FUZZ_WRITE_SEEDS");
    if (!seeds.isEmpty()) {
        // Writing seeds replaces fuzzing: the process exits before the first input is run.
        WriteSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Without a first byte there is no reader to choose. A single byte is enough: it selects a
    // reader, which then gets an empty array.
    if (size == 0)
        return 0;
    Run(data[0], QByteArray(reinterpret_cast<const char*>(data) + 1, int(size - 1)));
    return 0;
}
