#pragma once
// Support of the panel tests: real documents and views through the factory,
// a step that changes nothing for the undo stacks, usage events recorded
// with their properties, and the event loop run until posted work is done.
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KestCommand.h>
#include <KestUndoStack.h>
#include <VLDocumentView.h>
#include <VLStatisticsService.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace VLWorkshopTest {

// Runs the posted events (queued calls, deferred deletes) until none is left
// for a few rounds.
inline void SettleEvents()
{
    for (int round = 0; round < 6; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A step without data: its undo and redo change nothing but the index.
class NoteCommand : public KestCommand
{
public:
    explicit NoteCommand(const QString& text) { setText(text); }
    void RedoExecute(KestCommandData*) override {}
    void UndoExecute(KestCommandData*) override {}
};

// Usage events whose names start with the prefix, as "name:steps".
class UsageEvents : public VLStatisticsService
{
public:
    explicit UsageEvents(const QString& prefix) : m_prefix(prefix) {}
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        const QString name = event.value(QStringLiteral("event")).toString();
        if (!name.startsWith(m_prefix))
            return;
        const QString steps =
            event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("steps")).toString();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << (steps.isEmpty() ? name : name + QLatin1Char(':') + steps);
        m_arrived.notify_all();
    }
    // Waits for a count; the worker delivers on its own thread.
    bool WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_events.size() >= count; });
    }
    QStringList Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    const QString m_prefix;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QStringList m_events;
};

// Documents made through the factory and released at the end.
class DocumentFixture : public ::testing::Test
{
public:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override
    {
        views.clear();
        SettleEvents();
        QThreadPool::globalInstance()->waitForDone();
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    static KTDocumentInterface* NewDocument(QSize size)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(size);
        return document;
    }

    // A view of a new document whose history starts with "Open".
    VLDocumentView* NewView(QSize size = QSize(64, 48))
    {
        auto view = std::make_unique<VLDocumentView>();
        KTDocumentInterface* document = NewDocument(size);
        view->SetDocument(document);
        documents[view.get()] = document;
        view->GetHistory()->SetInitialMeta(QStringLiteral("Open"), QStringLiteral("default"));
        views.push_back(std::move(view));
        return views.back().get();
    }

    static void Push(VLDocumentView* view, int steps)
    {
        for (int i = 0; i < steps; ++i)
            view->GetHistory()->push(new NoteCommand(QStringLiteral("Step %1").arg(view->GetHistory()->count())));
    }

    KTDocumentInterface* DocumentOf(VLDocumentView* view) const { return documents.at(view); }

    std::vector<std::unique_ptr<VLDocumentView>> views;
    std::map<VLDocumentView*, KTDocumentInterface*> documents;
};

} // namespace VLWorkshopTest
