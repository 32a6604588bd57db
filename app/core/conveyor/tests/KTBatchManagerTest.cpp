#include "ConveyorTestSupport.h"
#include "VLTestSupport.h"
#include "KTBatchInputModel.h"
#include "KTBatchManager.h"
#include "KTBatchManagerTesting.h"
#include "KTBatchMessage.h"
#include "KTBatchSession.h"

#include <QAction>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

namespace {

using M = KTBatchManager;

TEST(KTBatchMessage, NamesAndErrorTexts)
{
    const std::pair<QString, int> names[] = {
        { "0", 0 }, { "5", 5 }, { "21", 21 }, { "22", 1000 }, { "-1", 1000 }, { "abc", 1000 }, { "", 1000 },
    };
    for (const auto& [name, number] : names)
        EXPECT_EQ(int(KTBatchMessage::FromName(name)), number) << name.toStdString();
    EXPECT_EQ(KTBatchMessage::Name(KTBatchMessage::Open), "0");
    EXPECT_EQ(KTBatchMessage::Name(KTBatchMessage::InputQuestion), "16");

    const std::pair<int, const char*> errors[] = {
        { 0, "No error." }, { 1, "Unsupported input format." }, { 4, "Error writing output format." },
        { 6, "Error reading output settings." }, { 10, "Image too large." }, { 11, "File name already exists." },
        { 12, "Unknown error." }, { -1, "Unknown error." },
    };
    for (const auto& [code, text] : errors)
        EXPECT_EQ(KTBatchMessage::ErrorDescription(KTBatchMessage::Error(code)), text) << code;
}

// A manager of its own per test, on a settings folder of its own.
class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        M::InitInstance(m_settings.path());
        ASSERT_NE(M::Instance(), nullptr);
    }
    void TearDown() override
    {
        M::ReleaseInstance();
        qunsetenv("VL_BATCH_TEST");
        KTBatchManagerTesting::SetExpectedPeer(0);
        KTBatchManagerTesting::SetConnectionDeadline(0);
    }
    QString PolicyFile() const { return m_settings.path() + "/BatchExceptionPolicy.ini"; }

    QTemporaryDir m_settings;
};

TEST_F(ManagerTest, PoliciesDefaultToAskAndPersist)
{
    M* manager = M::Instance();
    EXPECT_EQ(manager->GetInputPolicy(), M::InputAsk);
    EXPECT_EQ(manager->GetOutputPolicy(), M::OutputAsk);
    EXPECT_EQ(manager->GetProcessingPolicy(), M::ProcessingAsk);
    EXPECT_EQ(manager->GetNamingPolicy(), M::NamingAsk);
    EXPECT_EQ(manager->GetWriteToFormatPolicy(), M::WriteToFormatAsk);

    QSignalSpy naming(manager, &M::NamingPolicyChanged);
    QSignalSpy writeToFormat(manager, &M::WriteToFormatChanged);
    manager->SetNamingPolicy(M::NamingAsk);
    manager->SetNamingPolicy(M::NamingSkip);
    manager->SetWriteToFormatPolicy(M::WriteToFormatStop);
    EXPECT_EQ(naming.count(), 1);
    EXPECT_EQ(writeToFormat.count(), 1);

    // Written only when the manager goes; a second InitInstance keeps it.
    EXPECT_FALSE(QFile::exists(PolicyFile()));
    M::InitInstance("/elsewhere");
    EXPECT_EQ(M::Instance(), manager);
    M::ReleaseInstance();
    EXPECT_EQ(M::Instance(), nullptr);
    QSettings file(PolicyFile(), QSettings::IniFormat);
    EXPECT_EQ(file.allKeys().size(), 5);
    EXPECT_EQ(file.value("InputPolicy").toInt(), 2);
    EXPECT_EQ(file.value("NamingPolicy").toInt(), 1);
    EXPECT_EQ(file.value("WriteToFormatPolicy").toInt(), 1);

    M::InitInstance(m_settings.path());
    EXPECT_EQ(M::Instance()->GetNamingPolicy(), M::NamingSkip);
}

TEST_F(ManagerTest, UnreadablePoliciesLoadAsTheirDefaults)
{
    M::ReleaseInstance();
    {
        QSettings file(PolicyFile(), QSettings::IniFormat);
        file.setValue("InputPolicy", "abc");
        file.setValue("OutputPolicy", 1);
        file.setValue("ProcessingPolicy", -1);
        file.setValue("NamingPolicy", 9);
        file.setValue("WriteToFormatPolicy", "");
    }
    LogCapture log;
    M::InitInstance(m_settings.path());
    M* manager = M::Instance();
    EXPECT_EQ(manager->GetInputPolicy(), M::InputAsk);
    EXPECT_EQ(manager->GetOutputPolicy(), M::OutputStop);
    EXPECT_EQ(manager->GetProcessingPolicy(), M::ProcessingAsk);
    EXPECT_EQ(manager->GetNamingPolicy(), M::NamingAsk);
    EXPECT_EQ(manager->GetWriteToFormatPolicy(), M::WriteToFormatAsk);
    EXPECT_TRUE(log.Has("InputPolicy in"));
    EXPECT_TRUE(log.Has("NamingPolicy in"));
}

TEST_F(ManagerTest, InputActionsKeepTheirOrderAndLeaveWhenDestroyed)
{
    M* manager = M::Instance();
    QSignalSpy registered(manager, &M::InputActionRegistered);
    QSignalSpy unregistered(manager, &M::InputActionUnregistered);
    QAction folder("folder");
    QAction file("file");
    auto* second = new QAction("second");
    manager->RegisterInputAction(&folder, 20);
    manager->RegisterInputAction(&file, 10);
    manager->RegisterInputAction(second, 10);
    manager->RegisterInputAction(&file, 30); // already there: stays
    EXPECT_EQ(manager->GetInputActions(), QList<QAction*>({ &file, second, &folder }));
    EXPECT_EQ(registered.count(), 3);

    delete second;
    EXPECT_EQ(manager->GetInputActions(), QList<QAction*>({ &file, &folder }));
    EXPECT_EQ(unregistered.count(), 0);
    manager->UnregisterInputAction(&file);
    manager->UnregisterInputAction(&file);
    EXPECT_EQ(unregistered.count(), 1);
    EXPECT_EQ(manager->GetInputActions(), QList<QAction*>({ &folder }));
}

class UpdateHook : public M::KTInputUpdateHandler
{
public:
    KTBatchInputModel* model = nullptr;
    QModelIndex index;
    bool ignore = false;
    int calls = 0;

protected:
    void DoUpdate(KTBatchInputModel* pModel, const QModelIndex& id, bool ignoreModificationTime) override
    {
        model = pModel;
        index = id;
        ignore = ignoreModificationTime;
        ++calls;
    }
};

class DropHook : public M::KTInputDnDHandler
{
public:
    int drops = 0;

protected:
    bool DoIsAccept(const QMimeData& data) const override { return data.hasUrls(); }
    void DoDropData(KTBatchInputModel*, const QMimeData&) override { ++drops; }
};

TEST_F(ManagerTest, HooksAreReachedAndForgottenWhenDestroyed)
{
    M* manager = M::Instance();
    KTBatchInputModel model;
    model.InsertBranch(new TreeNode<BatchNodeData>, QModelIndex());
    auto* first = new UpdateHook;
    UpdateHook second;
    manager->RegisterInputUpdateHandler(first);
    manager->RegisterInputUpdateHandler(&second);
    delete first;
    EXPECT_EQ(manager->InputUpdateHandler(), &second);

    const QModelIndex entry = model.index(0, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(manager->InputUpdateHandler(), "Update", Q_ARG(KTBatchInputModel*, &model),
                                          Q_ARG(QModelIndex, entry), Q_ARG(bool, true)));
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.model, &model);
    EXPECT_EQ(second.index, entry);
    EXPECT_TRUE(second.ignore);
    manager->UnregisterInputHandler();
    EXPECT_EQ(manager->InputUpdateHandler(), nullptr);

    {
        DropHook drop;
        manager->RegisterDragAndDropHandler(&drop);
        QMimeData text;
        text.setText("x");
        QMimeData urls;
        urls.setUrls({ QUrl::fromLocalFile("/in/a.jpg") });
        EXPECT_FALSE(manager->InputDragAndDropHandler()->IsAccept(text));
        EXPECT_TRUE(manager->InputDragAndDropHandler()->IsAccept(urls));
        manager->InputDragAndDropHandler()->DropData(&model, urls);
        EXPECT_EQ(drop.drops, 1);
    }
    EXPECT_EQ(manager->InputDragAndDropHandler(), nullptr);
}

TEST_F(ManagerTest, LifeCycleWithoutAProgram)
{
    LogCapture log;
    M* manager = M::Instance();
    EXPECT_FALSE(manager->IsStarted());
    manager->Stop();
    EXPECT_TRUE(log.Has("Batch process does not exist."));
    EXPECT_EQ(manager->CreateBatchSession(), nullptr);
    EXPECT_TRUE(manager->IsAllowToCreateSession());

    // Nothing listens: the probe gives up quickly and sends nothing.
    M::KillExistingBatchProcess(false);
    EXPECT_FALSE(log.Has("Socket error: 19"));
}

// The manager talking to a server of the test in place of the program (the
// program itself started but kept from listening), so every frame is seen
// byte for byte.
class WireTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        qputenv("VL_BATCH_TEST", "listen-late=600000");
        KTBatchManagerTesting::SetExpectedPeer(::getpid());
        QLocalServer::removeServer(M::PipeName());
        ASSERT_TRUE(m_server.listen(M::PipeName()));
        QSignalSpy established(M::Instance(), &M::ConnectionEstablished);
        M::Instance()->Start();
        ASSERT_TRUE(WaitFor(established));
        ASSERT_TRUE(m_server.hasPendingConnections() || m_server.waitForNewConnection(10000));
        m_peer = m_server.nextPendingConnection();
    }
    void TearDown() override
    {
        M::Instance()->Stop(); // the program that never listened
        ManagerTest::TearDown();
    }

    QByteArray ReadFrame(int size)
    {
        while (m_buffer.size() < size && m_peer->waitForReadyRead(VLTest::Scaled(10000)))
            m_buffer += m_peer->readAll();
        const QByteArray frame = m_buffer.left(size);
        m_buffer.remove(0, size);
        return frame;
    }

    static QString IdOf(const QByteArray& payload)
    {
        QDataStream in(payload);
        QString id;
        in >> id;
        return id;
    }

    // The manager's frames as a stream would read them.
    static void Split(const QByteArray& frame, QString* name, QByteArray* payload)
    {
        QDataStream in(frame);
        in >> *name >> *payload;
    }

    void Write(const QString& name, const std::function<void(QDataStream&)>& fields)
    {
        QByteArray payload;
        QDataStream out(&payload, QIODevice::WriteOnly);
        fields(out);
        QByteArray frame;
        QDataStream f(&frame, QIODevice::WriteOnly);
        f << name << payload;
        m_peer->write(frame);
        m_peer->flush();
    }

    QLocalServer m_server;
    QLocalSocket* m_peer = nullptr;
    QByteArray m_buffer;
};

TEST_F(WireTest, RequestsAndReportsOnTheWire)
{
    M* manager = M::Instance();
    manager->SetInputPolicy(M::InputSkip);
    manager->SetOutputPolicy(M::OutputStop);
    manager->SetNamingPolicy(M::NamingOverwrite);
    manager->SetWriteToFormatPolicy(M::WriteToFormatStop);
    M::KTBatchSession* session = manager->CreateBatchSession();
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(manager->IsAllowToCreateSession());

    QString name;
    QByteArray payload;
    Split(ReadFrame(90), &name, &payload);
    EXPECT_EQ(name, "0");
    QString id = IdOf(payload);
    EXPECT_EQ(id.size(), 38);
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\}$").match(id).hasMatch());

    session->InputRespond(M::InputAsk, true); // ask stands for retry in an answer
    const QByteArray answer = ReadFrame(97);
    EXPECT_EQ(answer.toHex().right(10), QByteArray("0000000201"));
    Split(answer, &name, &payload);
    EXPECT_EQ(name, "16");

    EXPECT_TRUE(session->Process("<doc/>"));
    const int processSize = 4 + 2 + 4 + (4 + 76) + (4 + 12) + 5 * 4;
    Split(ReadFrame(processSize), &name, &payload);
    EXPECT_EQ(name, "5");
    QDataStream in(payload);
    QString text;
    qint32 policies[5];
    in >> id >> text;
    for (qint32& policy : policies)
        in >> policy;
    EXPECT_EQ(text, "<doc/>");
    EXPECT_EQ(QList<int>({ policies[0], policies[1], policies[2], policies[3], policies[4] }),
              QList<int>({ 0, 1, 2, 0, 1 }));

    // Reports come back as the session's signals; short ones and strangers
    // change nothing.
    LogCapture log;
    QSignalSpy progress(session, &M::KTBatchSession::Progress);
    QSignalSpy error(session, &M::KTBatchSession::ProcessError);
    QSignalSpy processed(session, &M::KTBatchSession::FileProcessed);
    QSignalSpy finished(session, &M::KTBatchSession::Finished);
    Write("7", [&](QDataStream& out) { out << id; });                                    // short
    Write("9", [&](QDataStream& out) { out << QString("{someone-else}") << QString("a") << QString("b"); });
    Write("abc", [&](QDataStream& out) { out << id; });
    Write("5", [&](QDataStream& out) { out << id << QString("t"); });                    // not a report
    Write("7", [&](QDataStream& out) { out << id << qint32(3); });
    Write("15", [&](QDataStream& out) { out << id << QString("in") << QString("out") << qint32(1) << qint32(10); });
    Write("6", [&](QDataStream& out) { out << id; });
    ASSERT_TRUE(WaitFor(finished));
    ASSERT_EQ(progress.count(), 1);
    EXPECT_EQ(progress.at(0).at(0).toInt(), 3);
    ASSERT_EQ(error.count(), 1);
    EXPECT_EQ(error.at(0), QList<QVariant>({ "in", "out", 1, 10 }));
    EXPECT_EQ(processed.count(), 0);
    EXPECT_TRUE(log.Has("Message 7 is shorter than its fields: dropped"));

    // Cancel is confirmed only by the program.
    QSignalSpy cancelled(session, &M::KTBatchSession::Cancelled);
    session->Cancel();
    EXPECT_EQ(cancelled.count(), 0);
    Split(ReadFrame(90), &name, &payload);
    EXPECT_EQ(name, "4");

    // Its end releases the session in the program.
    delete session;
    Split(ReadFrame(90), &name, &payload);
    EXPECT_EQ(name, "1");
    EXPECT_TRUE(manager->IsAllowToCreateSession());
}

TEST_F(WireTest, SecondSessionHearsOnlyItsOwnMessages)
{
    M* manager = M::Instance();
    std::unique_ptr<M::KTBatchSession> first(manager->CreateBatchSession());
    std::unique_ptr<M::KTBatchSession> second(manager->CreateBatchSession());
    QString name;
    QByteArray payload;
    Split(ReadFrame(90), &name, &payload);
    const QString firstId = IdOf(payload);
    Split(ReadFrame(90), &name, &payload);
    const QString secondId = IdOf(payload);
    ASSERT_NE(firstId, secondId);

    QSignalSpy firstLog(first.get(), &M::KTBatchSession::LogMessage);
    QSignalSpy secondLog(second.get(), &M::KTBatchSession::LogMessage);
    Write("10", [&](QDataStream& out) { out << secondId << QString("second"); });
    Write("10", [&](QDataStream& out) { out << firstId << QString("first"); });
    ASSERT_TRUE(WaitFor(firstLog));
    ASSERT_EQ(secondLog.count(), 1);
    EXPECT_EQ(secondLog.at(0).at(0).toString(), "second");
    EXPECT_EQ(firstLog.count(), 1);

    // After its end, messages for the first one's id change nothing.
    first.reset();
    Write("10", [&](QDataStream& out) { out << firstId << QString("late"); });
    Write("10", [&](QDataStream& out) { out << secondId << QString("again"); });
    ASSERT_TRUE(WaitFor(secondLog, 2));
    EXPECT_EQ(secondLog.at(1).at(0).toString(), "again");
}

} // namespace
