#pragma once

// What the tests of the shell's dialogs share: the kernel's scripted answers
// in place of a person, a desktop that records the links it is handed (and
// can fail as a desktop without a mail program does), and a recording
// usage-event service.

#include "KTKernelTesting.h"
#include "VLStatisticsService.h"
#include "VLUrlOpener.h"

#include <QJsonObject>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace VLDialogTest {

// The names of the usage events that begin with a prefix, as the service
// receives them, in order. The worker delivers them on its own thread;
// WaitFor waits for a count with a generous bound.
class RecordingService : public VLStatisticsService
{
public:
    explicit RecordingService(const QString& prefix) : m_prefix(prefix) {}
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        const QString name = event.value(QStringLiteral("event")).toString();
        if (!name.startsWith(m_prefix))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << name;
        m_arrived.notify_all();
    }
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

// Scripted kernel windows and a recording desktop for each test.
class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        VLUrlOpener::SetHandler([this](const QUrl& url) {
            opened << url;
            return desktopWorks;
        });
    }
    void TearDown() override
    {
        VLUrlOpener::SetHandler({});
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    QList<QUrl> opened;
    bool desktopWorks = true;
};

// The font size of the text where a text first stands in a document, in
// pixels; 0 when it is given in points or the text is not there. Qt writes
// a document back with its default size in points, so the page's own sizes
// are read from its formats.
inline int PixelSizeAt(const QTextDocument* document, const QString& text)
{
    const QTextCursor found = document->find(text);
    if (found.isNull())
        return 0;
    return found.charFormat().font().pixelSize() > 0 ? found.charFormat().font().pixelSize() : 0;
}

} // namespace VLDialogTest
