#include "ConveyorTestSupport.h"
#include "VLTestSupport.h"
#include "KTPipeSession.h"
#include "VLRuntimeFolder.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

// A raw server of the test on a fresh name in the private runtime folder,
// with the sessions' one client socket.
class PipeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        m_name = VLRuntimeFolder::SocketPath(QStringLiteral("pipe-test-%1").arg(++counter));
        ASSERT_FALSE(m_name.isEmpty());
        ASSERT_TRUE(m_server.listen(m_name));
    }

    std::unique_ptr<KTPipeSession> Connect()
    {
        auto session = std::make_unique<KTPipeSession>(m_name);
        EXPECT_TRUE(session->WaitForConnected(10000));
        if (!m_server.hasPendingConnections())
            m_server.waitForNewConnection(10000);
        m_peer = m_server.nextPendingConnection();
        EXPECT_NE(m_peer, nullptr);
        return session;
    }

    // Everything the session wrote, once `count` bytes are there.
    QByteArray ReadAtLeast(int count)
    {
        QByteArray bytes;
        while (bytes.size() < count && m_peer->waitForReadyRead(VLTest::Scaled(10000)))
            bytes += m_peer->readAll();
        return bytes;
    }

    QString m_name;
    QLocalServer m_server;
    QLocalSocket* m_peer = nullptr;
};

TEST_F(PipeTest, FramesAreWrittenByteForByte)
{
    auto session = Connect();
    QSignalSpy sent(session.get(), &KTPipeSession::MessageSent);
    session->Send("21", QByteArray());
    EXPECT_EQ(ReadAtLeast(12).toHex(' '), QByteArray("00 00 00 04 00 32 00 31 ff ff ff ff"));
    session->Send("7", QByteArray(""));
    EXPECT_EQ(ReadAtLeast(10).toHex(' '), QByteArray("00 00 00 02 00 37 00 00 00 00"));
    EXPECT_TRUE(WaitFor(sent, 2));
}

TEST_F(PipeTest, WholeFramesArriveInOrderWhateverTheReads)
{
    auto session = Connect();
    QSignalSpy incoming(session.get(), &KTPipeSession::IncomingMessage);

    // Two frames in one write; a null and an empty payload.
    const QByteArray two = QByteArray::fromHex("00000002003600000000" "00000002003700000003616263");
    m_peer->write(two);
    ASSERT_TRUE(WaitFor(incoming, 2));
    EXPECT_EQ(incoming.at(0).at(0).toString(), "6");
    EXPECT_TRUE(incoming.at(0).at(1).toByteArray().isEmpty());
    EXPECT_FALSE(incoming.at(0).at(1).toByteArray().isNull());
    EXPECT_EQ(incoming.at(1).at(0).toString(), "7");
    EXPECT_EQ(incoming.at(1).at(1).toByteArray(), QByteArray("abc"));
    EXPECT_EQ(incoming.count(), 2);

    // A frame in two halves 50 ms apart arrives once, intact; so does a
    // null name.
    const QByteArray frame = QByteArray::fromHex("00000004003100300000000568656c6c6f");
    m_peer->write(frame.left(7));
    m_peer->flush();
    QTimer::singleShot(50, m_peer, [this, frame] { m_peer->write(frame.mid(7) + QByteArray::fromHex("ffffffffffffffff")); });
    ASSERT_TRUE(WaitFor(incoming, 4));
    EXPECT_EQ(incoming.at(2).at(0).toString(), "10");
    EXPECT_EQ(incoming.at(2).at(1).toByteArray(), QByteArray("hello"));
    EXPECT_TRUE(incoming.at(3).at(0).toString().isNull());
    EXPECT_TRUE(incoming.at(3).at(1).toByteArray().isNull());
}

TEST_F(PipeTest, OversizedLengthsCloseTheSession)
{
    struct Case { const char* what; QByteArray bytes; };
    const Case cases[] = {
        { "name", QByteArray::fromHex("7fffffff0031") },
        { "odd name", QByteArray::fromHex("00000003003100") },
        { "payload", QByteArray::fromHex("000000020031" "01000001") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto session = Connect();
        QSignalSpy down(session.get(), &KTPipeSession::SessionDown);
        QSignalSpy incoming(session.get(), &KTPipeSession::IncomingMessage);
        m_peer->write(c.bytes);
        EXPECT_TRUE(WaitFor(down));
        EXPECT_FALSE(session->IsConnected());
        EXPECT_EQ(incoming.count(), 0);
        EXPECT_TRUE(log.Has("the session is closed"));
    }
}

// A peer that closes after a whole exchange ends the session quietly, and
// the frames it wrote just before are still delivered; a close in the
// middle of a frame is an error.
TEST_F(PipeTest, APeerThatClosesAfterWholeFramesIsNoError)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int frames;
        bool logged;
    };
    const QByteArray frame = QByteArray::fromHex("000000020036" "00000003616263");
    const Case cases[] = {
        {"nothing sent", QByteArray(), 0, false},
        {"a whole frame, then the close", frame, 1, false},
        {"a frame and half of another", frame + frame.left(5), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto session = Connect();
        QSignalSpy down(session.get(), &KTPipeSession::SessionDown);
        QSignalSpy incoming(session.get(), &KTPipeSession::IncomingMessage);
        m_peer->write(c.bytes);
        m_peer->flush();
        m_peer->disconnectFromServer();
        ASSERT_TRUE(WaitFor(down));
        EXPECT_EQ(incoming.count(), c.frames);
        EXPECT_FALSE(session->IsConnected());
        session.reset();
        EXPECT_EQ(log.Has("Socket error: 1"), c.logged);
        if (!c.logged) {
            EXPECT_FALSE(log.Has("Socket error")) << log.Lines().join('\n').toStdString();
        }
        delete m_peer;
        m_peer = nullptr;
    }
}

TEST_F(PipeTest, UnconnectedSendsAreLoggedAndLost)
{
    LogCapture log;
    auto session = std::make_unique<KTPipeSession>(m_name + "-nobody");
    EXPECT_FALSE(session->WaitForConnected(2000));
    QSignalSpy sent(session.get(), &KTPipeSession::MessageSent);
    session->Send("0", QByteArray("x"));
    session.reset(); // the send has been handled when the session is gone
    EXPECT_TRUE(log.Has("Socket error: 19"));
    EXPECT_EQ(sent.count(), 0);
}

TEST_F(PipeTest, ServerSideSessionsAdmitThisUserAndNeverReportSends)
{
    QLocalSocket client;
    client.connectToServer(m_name);
    ASSERT_TRUE(client.waitForConnected(10000));
    ASSERT_TRUE(m_server.waitForNewConnection(10000) || m_server.hasPendingConnections());
    KTPipeSession server(m_server.nextPendingConnection());
    EXPECT_TRUE(server.IsConnected());
    QSignalSpy incoming(&server, &KTPipeSession::IncomingMessage);
    QSignalSpy sent(&server, &KTPipeSession::MessageSent);
    server.RunReadCycle();

    client.write(QByteArray::fromHex("00000002003000000001" "2a"));
    ASSERT_TRUE(WaitFor(incoming));
    EXPECT_EQ(incoming.at(0).at(1).toByteArray(), QByteArray("*"));
    server.Send("1", QByteArray());
    QByteArray echoed;
    while (echoed.size() < 10 && client.waitForReadyRead(VLTest::Scaled(10000)))
        echoed += client.readAll();
    EXPECT_EQ(echoed, QByteArray::fromHex("000000020031ffffffff"));
    EXPECT_EQ(sent.count(), 0);

    QSignalSpy down(&server, &KTPipeSession::SessionDown);
    client.disconnectFromServer();
    EXPECT_TRUE(WaitFor(down));
    EXPECT_FALSE(server.IsConnected());
}

TEST_F(PipeTest, OnlyTheExpectedProcessIsAdmitted)
{
    LogCapture log;
    KTPipeSession wrong(m_name, nullptr, qint64(::getpid()) + 100000);
    EXPECT_FALSE(wrong.WaitForConnected(10000));
    EXPECT_TRUE(log.Has("refused"));
    KTPipeSession right(m_name, nullptr, ::getpid());
    EXPECT_TRUE(right.WaitForConnected(10000));
}

} // namespace
