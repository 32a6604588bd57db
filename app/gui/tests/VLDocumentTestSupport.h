#pragma once

// Documents and document views for the gui tests: documents made through
// the real factory, views sized exactly (no frame, no scroll bars taking
// room), wheel and key events delivered as the window system delivers them
// (so the application's modifier state follows), and a wait for the
// viewport's screen that ends when a condition on it holds.

#include "VLDocumentView.h"
#include "VLTestSupport.h"
#include "VLDocumentWidget.h"
#include "VLGuiTestHelpers.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTViewport.h>
#include <VLTestDocuments.h>

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QThreadPool>

#include <functional>
#include <ostream>
#include <memory>

#include <gtest/gtest.h>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace VLGuiTest {

constexpr int kTimeout = 10000;

class DocumentFixture : public ::testing::Test
{
protected:
    void SetUp() override { KTDocumentFactory::InitInstance(); }
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
    }

    // A document of the size with no layers; its blending thread is stopped
    // unless the test wants the real composition, and is held back while
    // the size changes when it does.
    static KTDocumentInterface* NewDocument(QSize size, bool composing = false)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        if (composing)
            VLTest::HoldBlendingThenResize(document, size);
        else
            VLTest::StopBlendingThenResize(document, size);
        return document;
    }

    // A view whose viewport widget is exactly the size, shown.
    static std::unique_ptr<VLDocumentView> NewView(QSize viewportSize)
    {
        auto view = std::make_unique<VLDocumentView>();
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(viewportSize);
        view->show();
        return view;
    }
};

// A shown document window with rulers, 620 x 420, and a 1000 x 800
// document not yet bound to it.
class WindowFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        window = std::make_unique<VLDocumentWidget>();
        window->resize(620, 420);
        window->SetRulersVisibility(true);
        window->show();
        document = NewDocument(QSize(1000, 800));
    }
    void TearDown() override
    {
        window.reset();
        DocumentFixture::TearDown();
    }

    VLDocumentView* View() const { return window->GetView(); }

    std::unique_ptr<VLDocumentWidget> window;
    KTDocumentInterface* document = nullptr;
};

// Delivers an event the way the window system does (spontaneous), so that
// QGuiApplication's modifier and button state follows it.
inline void Spontaneous(QWidget* target, QEvent* event)
{
    QSpontaneKeyEvent::setSpontaneous(event);
    qApp->notify(target, event);
}

inline void Wheel(QWidget* target, const QPoint& local, const QPoint& angle, Qt::KeyboardModifiers modifiers)
{
    // The modifiers of the last key event are the application's.
    QKeyEvent keys(QEvent::KeyRelease, 0, modifiers);
    Spontaneous(target, &keys);
    QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    Spontaneous(target, &wheel);
}

// Waits for new screens until the condition holds on the view's grabbed
// viewport; false when a screen does not come in time.
inline bool WaitForScreen(VLDocumentView* view, const std::function<bool(const QImage&)>& holds)
{
    // Screens arrive on this thread only while it runs events, so a count
    // that did not move since the grab means the next one is still to come.
    QSignalSpy screens(view->GetViewport(), &KTViewport::ScreenChanged);
    int seen = 0;
    for (;;) {
        QCoreApplication::processEvents();
        const QImage grabbed = view->viewport()->grab().toImage();
        if (holds(grabbed))
            return true;
        if (screens.count() == seen && !screens.wait(VLTest::Scaled(kTimeout)))
            return false;
        seen = screens.count();
    }
}

// Runs events until the view is quiet: the document composes and stylizes
// no more, no task of the pool runs, and `settled` holds over a round of
// events and once more after it (a repaint or a window's new size may come
// with any round). Each round waits for the pool's tasks and delivers what
// they posted, so the screens' renders and merges move on with it; the
// blending thread finishes in its own time and says so with a queued
// signal, which is waited for as such. False when its word does not come in
// time or the rounds never settle (a render that keeps starting anew).
inline bool WaitUntilQuiet(KTDocumentInterface* document, const std::function<bool()>& settled)
{
    QSignalSpy blending(document, &KTDocumentInterface::InBlending);
    QSignalSpy stylizing(document, &KTDocumentInterface::Stylizing);
    auto round = [] {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    auto quiet = [&] {
        return !document->IsInBlending() && !document->IsStylizing() &&
               QThreadPool::globalInstance()->activeThreadCount() == 0 && settled();
    };
    for (int rounds = 0; rounds < 1000; ++rounds) {
        round();
        // The busy states change only on this thread, while it runs events:
        // a busy document's end is still to come.
        if (document->IsInBlending() && !blending.wait(VLTest::Scaled(kTimeout)))
            return false;
        if (document->IsStylizing() && !stylizing.wait(VLTest::Scaled(kTimeout)))
            return false;
        if (!quiet())
            continue;
        round();
        if (quiet())
            return true;
    }
    return false;
}

} // namespace VLGuiTest
