#pragma once

// Shared pieces of the codecs tests: documents made through the factory
// (their blending thread stopped before they are sized) and released after
// each test, little-endian byte builders that state record
// layouts independently of the code under test, and captured debug lines.

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLNullDocumentManager.h>
#include <VLMemInfo.h>
#include <VLImage.h>
#include <VLLogCapture.h>
#include <VLTestDocuments.h>

#include <QBuffer>
#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

class VLCodecsDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override
    {
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    // A document of the size with no layers, whose composite changes only
    // through the test's own rebuilds and the program's own writes.
    static KTDocumentInterface* NewDocument(QSize size = QSize(64, 48))
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        VLTest::StopBlendingThenResize(document, size);
        return document;
    }

    static VLImageRGBA32 Filled(int width, int height, quint32 pixel)
    {
        VLImageRGBA32 image(width, height, true);
        image.Fill(KTRGBA32i(pixel));
        return image;
    }
};

// Questions and dialogs answered by the kernel's test scripts, and the velx
// writer told of ample room, for tests that open and save with prompts.
class VLCodecsPromptedTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};

// Little-endian bytes, field by field, for expected record layouts.
class LEBytes
{
public:
    template <class T>
    LEBytes& operator<<(T value)
    {
        char b[sizeof(T)];
        qToLittleEndian(value, b);
        m_bytes.append(b, int(sizeof(T)));
        return *this;
    }
    LEBytes& F64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return *this << bits;
    }
    LEBytes& Text(const QByteArray& text)
    {
        *this << quint32(text.size());
        m_bytes.append(text);
        return *this;
    }
    LEBytes& Raw(const QByteArray& bytes)
    {
        m_bytes.append(bytes);
        return *this;
    }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Starts the save child (tests/child) on target in its "kill" mode, waits
// until it has paused in the middle of its write and kills it; false when it
// never paused.
bool KillSaveChildWhilePaused(const QString& target);

// Bytes a record writes into a fresh buffer.
template <class Record>
QByteArray Written(const Record& record)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(record.Write(&buffer));
    return buffer.data();
}

// Reads a record from bytes; *consumed receives the bytes it took.
template <class Record>
bool ReadBack(const QByteArray& bytes, Record& record, qint64* consumed = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = record.Read(&buffer);
    if (consumed)
        *consumed = buffer.pos();
    return ok;
}

// A document manager that only answers memory checks (with the figures of
// SetMemoryInfoProvider); installed while it lives.
using TinyMemoryManager = VLNullDocumentManager;

// Memory figures of a machine with 1 MiB, half of it free.
VLMemInfo OneMebibyte();
