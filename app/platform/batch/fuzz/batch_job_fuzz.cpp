// Feeds arbitrary bytes to the batch program's readers. The first byte
// chooses: the batch text form (the rest as UTF-8), or a stream of protocol
// frames, each taken from the front of the buffer, written again with the
// program's own writer (it must give back the bytes it came from) and its
// payload read as a run of fields.

#include "VLBatchCodec.h"
#include "VLBatchJobDocument.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void ReadJob(const QByteArray& bytes)
{
    VLBatchJobDocument job;
    QString why;
    if (!job.Read(QString::fromUtf8(bytes), &why)) {
        if (why.isEmpty())
            Fail("A refused batch text gave no reason");
        return;
    }
    // Whatever the text held, the crop and transformation the program runs
    // lie within the ranges of their dialogs.
    const VLBatchJobSettings& s = job.settings;
    const VLBatchJobSettings::Transformation& t = s.transformation;
    const auto in = [](int v, int low, int high) { return v >= low && v <= high; };
    const auto fraction = [](double v) { return v >= 0.0 && v <= 1.0; };
    if (!in(s.cropType, 0, 5) || !in(s.cropSize.width(), 1, 10000) || !in(s.cropSize.height(), 1, 10000)
        || !in(t.angle, -179, 180) || !in(t.margins.left(), 0, 999) || !in(t.margins.top(), 0, 999)
        || !in(t.margins.right(), 0, 999) || !in(t.margins.bottom(), 0, 999) || !in(t.shadowAngle, -179, 180)
        || !in(t.shadowDistance, 0, 9999) || !in(t.shadowSize, 0, 250) || !in(t.backgroundType, 0, 2)
        || !in(t.customSize.width(), 1, 10000) || !in(t.customSize.height(), 1, 10000) || !fraction(t.opacity)
        || !fraction(t.shadowOpacity) || !fraction(t.backgroundOpacity))
        Fail("A crop or transformation outside its ranges");
    // An effect is named, and refused data carries no bytes.
    for (const VLBatchEffect& effect : s.effects) {
        if (effect.uid.isEmpty() || (!effect.dataValid && !effect.data.isEmpty()))
            Fail("An effect without identifier, or refused data kept");
    }
}

// The payload as fields in the order its bytes pick (two bits a field), as
// the program's messages are read.
void ReadFields(const QByteArray& payload, quint8 order)
{
    VLBatchCodec::Reader reader(payload);
    for (int i = 0; i < 64 && !reader.IsShort(); ++i) {
        switch ((order >> ((i % 4) * 2)) & 3) {
        case 0: reader.String(); break;
        case 1: reader.Bytes(); break;
        case 2: reader.Int(); break;
        default: reader.Bool(); break;
        }
        if (reader.Position() < 0 || reader.Position() > payload.size())
            Fail("The field reader left its buffer");
    }
}

void ReadFrames(QByteArray buffer)
{
    while (!buffer.isEmpty()) {
        QString name;
        QByteArray payload;
        int length = 0;
        const VLBatchCodec::FrameStatus status = VLBatchCodec::TakeFrame(buffer, &name, &payload, &length);
        if (status != VLBatchCodec::FrameStatus::Complete)
            return;
        if (length <= 0 || length > buffer.size())
            Fail("A frame's length lies outside its buffer");
        if (VLBatchCodec::Frame(name, payload) != buffer.left(length))
            Fail("A frame written again differs from the bytes it was read from");
        ReadFields(payload, payload.isEmpty() ? 0 : quint8(payload.at(0)));
        buffer.remove(0, length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (qInstallMessageHandler(Quiet), true);
    Q_UNUSED(quiet);
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (data[0] % 2 == 0)
        ReadJob(rest);
    else
        ReadFrames(rest);
    return 0;
}
