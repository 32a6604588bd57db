/*
 * Surrounds each test with a working filter plug-in and gives the steps a test takes through it. A
 * test calls OpenDocument, activates a filter, runs its preview with Drive or DrivePreview,
 * accepts or rejects the dialog, and calls Finish or DriveFinish before it reads the result with
 * LayerPixels. SetUp creates the registries before the plug-in root. TearDown ends the workers,
 * then removes the root and the windows before the documents and registries they use.
 */
#pragma once

// The filter plug-in under test: the registries of the core, a document
// area with a document manager that only registers, the plug-in's root
// initialised, and real documents shown in document windows with their
// views and undo stacks. Message boxes are answered by scripts; the
// engine's pause and the filter's final timer are fired through their
// signals, never waited for.

#include "KTAddNoiseFilter.h"
#include "VLTestSupport.h"
#include "KTApplyLast.h"
#include "KTImageFilter.h"

#include <KTAddNoiseWidget.h>
#include <KTDialog.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <VLNullDocumentManager.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTDocumentModel.h>
#include <VLAdjustmentJob.h>
#include <QSemaphore>
#include <KestUndoStack.h>
#include <MdiArea.h>
#include <VLAdjustmentManager.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>
#include <VLMenuManager.h>
#include <VLToolGroupManager.h>

#include <QAction>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QThreadPool>

#include <memory>

#include <gtest/gtest.h>

using FilterTestDocumentManager = VLNullDocumentManager;

// One call of the statistics sink as a value; equality takes all three members, so recorded events
// compare directly with expected ones.
struct FilterEvent
{
    QString name;
    int code;
    QString type;
    bool operator==(const FilterEvent& other) const
    {
        return name == other.name && code == other.code && type == other.type;
    }
};

// GoogleTest prints a mismatching event through this operator; {"a", 5, "b"} appears as a/5/b.
inline std::ostream& operator<<(std::ostream& out, const FilterEvent& event)
{
    return out << event.name.toStdString() << "/" << event.code << "/" << event.type.toStdString();
}

class FilterFixture : public ::testing::Test
{
protected:
    // withMenus is read here, so a fixture without menus must clear it earlier, for example in its
    // constructor.
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        KTDocumentFactory::InitInstance();
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        if (withMenus) {
            VLMenuManager::InitInstance();
            filterMenu = VLMenuManager::CreateMenu(VLMenuManager::FilterMenu, QStringLiteral("Filter"));
        }
        area = std::make_unique<MdiArea>(nullptr, MdiArea::Tabbed);
        manager = std::make_unique<FilterTestDocumentManager>(area.get());
        // The sink captures this fixture, so TearDown clears it before anything is destroyed.
        KTFilter::SetStatisticsSink(
            [this](const QString& name, int code, const QString& type) { events.push_back({name, code, type}); });
        BeforeInitialize();
        root = std::make_unique<KTImageFilter>();
        root->Initialize();
        // The plug-ins are found by type; a type that is absent leaves its pointer null.
        for (VLPlugin* plugin : root->GetPlugins()) {
            if (auto* n = qobject_cast<KTAddNoiseFilter*>(plugin))
                noise = n;
            if (auto* l = qobject_cast<Filter::KTApplyLast*>(plugin))
                last = l;
        }
    }

    void TearDown() override
    {
        KTFilter::SetStatisticsSink({});
        KTFilter::SetUndoPushHook({});
        KTPreviewEngine::SetRunHook({});
        // Jobs still in the thread pool end first; events they posted to this thread are then
        // delivered while the filters and windows still exist.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        root->Release();
        root.reset();
        windows.clear();
        // deleteLater leaves the deletion to an event, and no event loop runs here, so deferred
        // deletes are sent by hand before the documents go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (KTDocumentInterface* document : KTDocumentFactory::Instance()->CreatedDocuments())
            KTDocumentFactory::Instance()->Release(document);
        KTDocumentFactory::ReleaseInstance();
        manager.reset();
        area.reset();
        if (withMenus) {
            VLMenuManager::ReleaseInstance(); // and the menu with it
        }
        VLToolGroupManager::ReleaseInstance();
        VLAdjustmentManager::ReleaseInstance();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    // Runs once the registries, the area and the sink exist but before the plug-in root does;
    // noise and last are still null here.
    virtual void BeforeInitialize() {}

    static VLImageRGBA32 Field(int width, int height, KTRGBA32i pixel)
    {
        VLImageRGBA32 image(width, height);
        image.Fill(pixel.value);
        return image;
    }

    // A document with one raster layer, shown in a window whose view has
    // the layer's row selected; the filters follow that window.
    KTDocumentInterface* OpenDocument(const VLImageRGBA32& layer, QSize size = QSize())
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        // A default QSize is invalid and counts as empty, so the document takes the layer's size.
        // An empty layer therefore needs an explicit size.
        document->SetDocumentSize(size.isEmpty() ? layer.Size() : size);
        // Either way the layer gets the id 1, which LayerPixels takes by default.
        if (!layer.IsEmpty())
            EXPECT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), layer, QPoint(0, 0), 0, 1.0, 1));
        else
            EXPECT_TRUE(document->InsertLayer(QStringLiteral("Layer"), 1));
        auto window = std::make_unique<VLDocumentWidget>();
        window->resize(400, 300);
        window->GetView()->SetDocument(document);
        window->show();
        // The row is selected before the filters hear of the window, so they find a selected layer
        // when they look at it.
        SelectRows(window.get(), {0});
        Activate(window.get());
        windows.push_back(std::move(window));
        return document;
    }

    void Activate(VLDocumentWidget* window)
    {
        for (VLPlugin* plugin : root->GetPlugins())
            if (auto* filter = qobject_cast<KTFilter*>(plugin))
                filter->OnDocumentActivated(window);
    }

    static void SelectRows(VLDocumentWidget* window, std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = window->GetView()->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Windows are numbered from 0 in the order of the OpenDocument calls; i must be below their
    // number.
    VLDocumentWidget* Window(int i = 0) const { return windows[std::size_t(i)].get(); }
    KestUndoStack* History(int i = 0) const { return Window(i)->GetView()->GetHistory(); }

    // Null when the base session has no widget or one of another type.
    KTAddNoiseWidget* NoiseWidget() const
    {
        return qobject_cast<KTAddNoiseWidget*>(noise->GetSessionWidget(KTFilter::BaseSession));
    }

    // Starts the pending run now and waits for its result.
    void DrivePreview()
    {
        KTPreviewEngine* engine = NoiseWidget()->GetEngine();
        // The spy exists before the run starts, so a result that arrives at once is counted.
        // wait() sees only later signals, hence the check of count() before it.
        QSignalSpy ready(engine, &KTPreviewEngine::ImageReady);
        if (engine->RestartTimer()->isActive())
            QMetaObject::invokeMethod(engine->RestartTimer(), "timeout");
        ASSERT_TRUE(ready.count() > 0 || ready.wait(VLTest::Scaled(10000)));
    }

    // Starts the pending run of a filter's dialog widget now and waits for
    // its result.
    static void Drive(KTFilter* filter)
    {
        auto* widget = qobject_cast<KTFilterWidgetBase*>(filter->GetSessionWidget(KTFilter::BaseSession));
        ASSERT_NE(widget, nullptr);
        KTPreviewEngine* engine = widget->GetEngine();
        QSignalSpy ready(engine, &KTPreviewEngine::ImageReady);
        if (engine->RestartTimer()->isActive())
            QMetaObject::invokeMethod(engine->RestartTimer(), "timeout");
        ASSERT_TRUE(ready.count() > 0 || ready.wait(VLTest::Scaled(10000)));
    }

    // Waits for the end of a filter's road in its finishing state.
    static void Finish(KTFilter* filter)
    {
        // A road that has already ended would emit no further Finished, and the wait would run to
        // its limit and fail.
        if (filter->GetRoadState() != KTFilter::Finishing)
            return;
        auto* widget = qobject_cast<KTFilterWidgetBase*>(filter->GetSessionWidget(KTFilter::BaseSession));
        QSignalSpy finished(widget, &KTFilterWidgetBase::Finished);
        ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    }

    // Waits for the end of a road in its finishing state.
    void DriveFinish()
    {
        if (noise->GetRoadState() != KTFilter::Finishing)
            return;
        QSignalSpy finished(NoiseWidget(), &KTFilterWidgetBase::Finished);
        ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    }

    static VLImageRGBA32 LayerPixels(KTDocumentInterface* document, uint layer = 1)
    {
        // A layer without an image gives an empty image, which then differs in size from the
        // expected picture.
        const VLImageRGBA32* image = document->GetLayerImageForRead(layer);
        return image ? image->Clone(false) : VLImageRGBA32();
    }

    // Compares raw pixel values, so colour under zero alpha counts too.
    static bool SamePixels(const VLImageRGBA32& a, const VLImageRGBA32& b)
    {
        if (a.Size() != b.Size())
            return false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.GetPixel(x, y).value != b.GetPixel(x, y).value)
                    return false;
        return true;
    }

    bool withMenus = true;
    QMenu* filterMenu = nullptr;
    std::unique_ptr<MdiArea> area;
    std::unique_ptr<FilterTestDocumentManager> manager;
    std::unique_ptr<KTImageFilter> root;
    // Set by SetUp from the root's plug-ins; not deleted here.
    KTAddNoiseFilter* noise = nullptr;
    Filter::KTApplyLast* last = nullptr;
    std::vector<std::unique_ptr<VLDocumentWidget>> windows;
    // Filled by the statistics sink in the order of its calls.
    std::vector<FilterEvent> events;
};
