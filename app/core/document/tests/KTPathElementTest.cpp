/*
 * Checks the binary form of vector paths: single elements, whole paths and Qt lists of both are
 * written into a byte array, inspected at fixed offsets and read back. The form is chosen in two
 * ways: Write, WritePath and ReadPath take it as an argument, while the stream operators follow a
 * per-thread setting that a scope object switches and restores. Tests of the operators therefore
 * compare against bytes made with an explicit form. Damaged input is covered too: a failed read
 * has to leave a bad stream status and an empty result.
 */
#include "KTPathElement.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

namespace {

// The two other points are offset from the first by different amounts, so a swapped point or
// coordinate shows up. Every offset is an exact binary fraction.
KTPathElement Element(double x, double y, KTPathElement::ElementType type, bool broken = false, bool active = false)
{
    KTPathElement e(QPointF(x, y), QPointF(x - 1.5, y + 0.25), QPointF(x + 2.75, y - 3), type, broken);
    e.SetActive(active);
    return e;
}

// Three sub-paths with 3, 0 and 1 elements and operations 0, 2 and 4: the empty one in the middle
// shows that a zero count is still followed by its operation. Broken and active flags are mixed,
// so a reader that drops or swaps them is noticed.
KTPath SamplePath()
{
    KTPath path;
    path.append(KTSubPath({Element(1, 2, KTPathElement::MoveToElement, false, true),
                           Element(10, 20, KTPathElement::CurveToElement, true, false),
                           Element(-5.5, 1e6, KTPathElement::LineToElement, true, true)},
                          0));
    path.append(KTSubPath({}, 2));
    path.append(KTSubPath({Element(0.125, -7, KTPathElement::CurveStartElement)}, 4));
    return path;
}

QByteArray WritePathBytes(const KTPath& path, KTPathElement::StreamForm form)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    WritePath(out, path, form);
    return bytes;
}

// QDataStream writes big-endian by default, hence the conversion. The offset is not checked: four
// bytes must exist from there on.
qint32 Int32At(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<qint32>(reinterpret_cast<const uchar*>(bytes.constData() + offset));
}

// A device that cannot seek nor tell its length, as a pipe or socket.
class SequentialBuffer : public QIODevice
{
public:
    explicit SequentialBuffer(const QByteArray* data) : m_data(*data) {}
    bool isSequential() const override { return true; }

protected:
    // Keeps its own offset because QIODevice does not track a position for sequential devices. At
    // the end of the data it returns 0, which QDataStream meets as a short read.
    qint64 readData(char* data, qint64 size) override
    {
        const qint64 n = std::min<qint64>(size, m_data.size() - m_offset);
        std::memcpy(data, m_data.constData() + m_offset, size_t(n));
        m_offset += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_offset = 0;
};

} // namespace

TEST(KTPathElementStream, ElementLayoutInBothForms)
{
    const KTPathElement e = Element(3, 4, KTPathElement::CurveToElement, true, true);
    struct Case
    {
        KTPathElement::StreamForm form;
        int size;
    };
    // Three points of two doubles take 48 bytes, type and broken flag 4 each, which makes 56; the
    // full form adds 4 for the active flag and reaches 60.
    for (const Case& c : {Case{KTPathElement::FullForm, 60}, Case{KTPathElement::VelxForm, 56}}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        e.Write(out, c.form);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(qFromBigEndian<double>(reinterpret_cast<const uchar*>(bytes.constData())), 3.0);
        // Offset 40 is the sixth double, the y of the third point: 4 - 3 = 1.
        EXPECT_EQ(qFromBigEndian<double>(reinterpret_cast<const uchar*>(bytes.constData() + 40)), 4.0 - 3);
        EXPECT_EQ(Int32At(bytes, 48), 3);  // type
        EXPECT_EQ(Int32At(bytes, 52), 1);  // broken, a 32-bit integer in both forms
        if (c.form == KTPathElement::FullForm) {
            EXPECT_EQ(Int32At(bytes, 56), 1);  // active
        }
    }
}

TEST(KTPathElementStream, OperatorsFollowTheThreadSettingAndShortFormKeepsActive)
{
    const KTPathElement e = Element(3, 4, KTPathElement::LineToElement, false, true);
    QByteArray full, velx;
    {
        QDataStream out(&full, QIODevice::WriteOnly);
        out << e;
    }
    {
        KTPathElement::VelxModeScope scope;
        QDataStream out(&velx, QIODevice::WriteOnly);
        out << e;
    }
    EXPECT_FALSE(KTPathElement::READ_WRITE_VELX_MODE);  // the scope restored it
    EXPECT_EQ(full.size(), 60);
    EXPECT_EQ(velx.size(), 56);

    KTPathElement target;
    // Cleared first, so that the true value expected below can only have come from the stream.
    target.SetActive(false);
    QDataStream inFull(full);
    inFull >> target;
    EXPECT_TRUE(target == e);
    EXPECT_TRUE(target.IsActive());

    KTPathElement kept = Element(0, 0, KTPathElement::MoveToElement, false, true);
    {
        KTPathElement::VelxModeScope scope;
        QDataStream in(velx);
        in >> kept;
    }
    EXPECT_TRUE(kept == e);
    EXPECT_TRUE(kept.IsActive());  // left as it was, not read
    // Repeated with the opposite value: the first read alone would also pass if the short form
    // simply set the flag to true.
    kept.SetActive(false);
    {
        KTPathElement::VelxModeScope scope;
        QDataStream in(velx);
        in >> kept;
    }
    EXPECT_FALSE(kept.IsActive());
}

TEST(KTPathElementStream, PathsRoundTripByteForByteInBothForms)
{
    const KTPath path = SamplePath();
    for (KTPathElement::StreamForm form : {KTPathElement::FullForm, KTPathElement::VelxForm}) {
        const QByteArray bytes = WritePathBytes(path, form);
        // Four elements over all sub-paths: 4 + 24 + 240 = 268 bytes in the full form, 4 + 24 +
        // 224 = 252 in the short one.
        const int elementSize = KTPathElement::StreamSize(form);
        // N, then per sub-path M, the elements and the operation.
        EXPECT_EQ(bytes.size(), 4 + 3 * 8 + 4 * elementSize);
        EXPECT_EQ(Int32At(bytes, 0), 3);
        EXPECT_EQ(Int32At(bytes, 4), 3);
        // The first sub-path's elements start at byte 8, after both counts, so its operation
        // follows three elements later: byte 188 in the full form, 176 in the short one.
        EXPECT_EQ(Int32At(bytes, 8 + 3 * elementSize), 0);

        KTPath read;
        QDataStream in(bytes);
        ASSERT_TRUE(ReadPath(in, read, form));
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(read.size(), path.size());
        for (int i = 0; i < path.size(); ++i) {
            EXPECT_EQ(read.at(i).second, path.at(i).second);
            EXPECT_EQ(read.at(i).first, path.at(i).first);
            for (int j = 0; j < path.at(i).first.size(); ++j) {
                EXPECT_EQ(read.at(i).first.at(j).GetBrokenFlag(), path.at(i).first.at(j).GetBrokenFlag());
                // The short form does not carry the active flag. The sample mixes both values, so
                // the list comparison above can hold in that form only if equality ignores the
                // flag; it needs this check of its own.
                if (form == KTPathElement::FullForm) {
                    EXPECT_EQ(read.at(i).first.at(j).IsActive(), path.at(i).first.at(j).IsActive());
                }
            }
        }
        EXPECT_EQ(WritePathBytes(read, form), bytes);
    }
}

TEST(KTPathElementStream, QtContainerStreamingUsesTheCheckedForms)
{
    // The undo store streams lists of paths and element lists with the
    // ordinary operators; they must meet the same form.
    const QList<KTPath> paths{SamplePath(), KTPath(), SamplePath()};
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << paths << paths.first().first().first;
    }
    QList<KTPath> readPaths;
    QList<KTPathElement> readElements;
    QDataStream in(bytes);
    in >> readPaths >> readElements;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(readPaths, paths);
    EXPECT_EQ(readElements, paths.first().first().first);
    EXPECT_TRUE(in.atEnd());
}

TEST(KTPathElementStream, EveryTruncationFailsCleanly)
{
    for (KTPathElement::StreamForm form : {KTPathElement::FullForm, KTPathElement::VelxForm}) {
        const QByteArray bytes = WritePathBytes(SamplePath(), form);
        for (int length = 0; length < bytes.size(); ++length) {
            // Starts out filled, so the emptiness expected below proves that a failed read clears
            // its target, even when the cut falls after complete sub-paths.
            KTPath read = SamplePath();
            QDataStream in(bytes.left(length));
            EXPECT_FALSE(ReadPath(in, read, form)) << length;
            EXPECT_NE(in.status(), QDataStream::Ok) << length;
            EXPECT_TRUE(read.isEmpty()) << length;
        }
    }
}

TEST(KTPathElementStream, HugeCountsFailBeforeAllocating)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    QByteArray hugePaths;
    {
        QDataStream out(&hugePaths, QIODevice::WriteOnly);
        out << quint32(0xFFFFFFFF) << quint32(1) << quint32(0) << qint32(0);
    }
    QByteArray hugeElements;
    {
        QDataStream out(&hugeElements, QIODevice::WriteOnly);
        // At 60 bytes per element this count would ask for about 129 GB, while only one element
        // follows.
        out << quint32(1) << quint32(0x7FFFFFFF);
        Element(1, 1, KTPathElement::MoveToElement).Write(out, KTPathElement::FullForm);
        out << qint32(0);
    }
    // The closest miss: two full elements need 120 bytes, but 64 remain after the counts, one
    // element and the operation.
    QByteArray oneTooMany;  // two elements announced, one present
    {
        QDataStream out(&oneTooMany, QIODevice::WriteOnly);
        out << quint32(1) << quint32(2);
        Element(1, 1, KTPathElement::MoveToElement).Write(out, KTPathElement::FullForm);
        out << qint32(0);
    }
    for (const Case& c : {Case{"sub-path count", hugePaths}, Case{"element count", hugeElements},
                          Case{"one element short", oneTooMany}}) {
        KTPath read = SamplePath();
        QByteArray data = c.bytes;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        in >> read;
        // Running out of data would give ReadPastEnd. ReadCorruptData shows that the count was
        // refused against the remaining length instead.
        EXPECT_EQ(in.status(), QDataStream::ReadCorruptData) << c.name;
        EXPECT_TRUE(read.isEmpty()) << c.name;

        // A device that cannot tell its length reads until the data ends.
        SequentialBuffer sequential(&data);
        sequential.open(QIODevice::ReadOnly);
        QDataStream inSequential(&sequential);
        KTPath readSequential = SamplePath();
        inSequential >> readSequential;
        EXPECT_NE(inSequential.status(), QDataStream::Ok) << c.name;
        EXPECT_TRUE(readSequential.isEmpty()) << c.name;
    }

    QByteArray hugeList;
    {
        QDataStream out(&hugeList, QIODevice::WriteOnly);
        out << quint32(0xFFFFFFF0);
    }
    // The outer list has a count of its own, ahead of any path, and it must be refused and the old
    // content dropped in the same way.
    QList<KTPath> paths{SamplePath()};
    QDataStream in(hugeList);
    in >> paths;
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(paths.isEmpty());
}

TEST(KTPathElementStream, EachThreadStreamsInItsOwnForm)
{
    // The file writer holds the short form on its thread while the undo
    // store writes on another: neither may see the other's setting.
    const KTPath path = SamplePath();
    // The two promises force the overlap: the file thread enters its scope, the undo thread then
    // writes completely, and only afterwards does the file thread write, still inside the scope.
    // With one setting shared by all threads, the undo bytes would come out in the short form, 252
    // instead of 268.
    std::promise<void> velxSet;
    std::promise<void> otherDone;
    QByteArray fileBytes;
    QByteArray undoBytes;
    std::thread file([&]() {
        KTPathElement::VelxModeScope scope;
        velxSet.set_value();
        otherDone.get_future().wait();
        QDataStream out(&fileBytes, QIODevice::WriteOnly);
        out << path;
    });
    std::thread undo([&, ready = velxSet.get_future()]() mutable {
        ready.wait();
        QDataStream out(&undoBytes, QIODevice::WriteOnly);
        out << path;
        otherDone.set_value();
    });
    // Both arrays are filled by the threads, so they may be read only after the joins.
    file.join();
    undo.join();
    EXPECT_EQ(fileBytes, WritePathBytes(path, KTPathElement::VelxForm));
    EXPECT_EQ(undoBytes, WritePathBytes(path, KTPathElement::FullForm));
}
