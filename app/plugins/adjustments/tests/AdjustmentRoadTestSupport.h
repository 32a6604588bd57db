#pragma once

// The roads of the Adjust menu under test: real documents shown in document
// windows with their views and undo stacks, message boxes and progress
// windows answered by scripts, the preview engine's pause fired through its
// timer's signal and its runs held on a gate when a test says so.

#include "AdjustmentsTestSupport.h"
#include "VLTestSupport.h"
#include "VLTestStrokes.h"
#include "KTApplyLastAdjustment.h"
#include "KTHueSaturation.h"
#include "KTOneShotAdjustments.h"

#include <KTDialog.h>
#include <KTDocumentModel.h>
#include <KTHueSaturationWidget.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KestAppKeyHook.h>
#include <KestUndoStack.h>
#include <VLDocumentView.h>
#include <VLDocumentWidget.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>

#include <vector>

// A colour with distinct channels, for layers of one colour.
constexpr KTRGBA32i kRed(200, 40, 30, 255);

struct AdjustmentEvent
{
    QString name;
    int code;
    QString type;
    bool operator==(const AdjustmentEvent& other) const
    {
        return name == other.name && code == other.code && type == other.type;
    }
};

inline std::ostream& operator<<(std::ostream& out, const AdjustmentEvent& event)
{
    return out << event.name.toStdString() << "/" << event.code << "/" << event.type.toStdString();
}

class AdjustmentRoadFixture : public AdjustmentsFixture
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        KTImageAdjustment::SetStatisticsSink(
            [this](const QString& name, int code, const QString& type) { events.push_back({name, code, type}); });
        AdjustmentsFixture::SetUp();
        hue = Find<KTHueSaturation>();
        invert = Find<KTInvert>();
        desaturate = Find<KTDesaturate>();
        last = Find<Adjustment::KTApplyLast>();
        ASSERT_TRUE(hue && invert && desaturate && last);
    }

    void TearDown() override
    {
        KTPreviewEngine::SetRunHook({});
        KTOneShotAdjustmentBase::SetProgressHook({});
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        Activate(nullptr);
        windows.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AdjustmentsFixture::TearDown();
        KTImageAdjustment::SetStatisticsSink({});
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    static VLImageRGBA32 Field(int width, int height, KTRGBA32i pixel)
    {
        VLImageRGBA32 image(width, height);
        image.Fill(pixel.value);
        return image;
    }

    // Stripes of colours that cross tile seams, so every road sees
    // different pixels in different tiles.
    static VLImageRGBA32 Pattern(int width, int height)
    {
        VLImageRGBA32 image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetPixel(x, y, KTRGBA32i(uchar(x * 7), uchar(y * 5), uchar((x + y) * 3), 255));
        return image;
    }

    // A document with one raster layer (or an empty one), shown in a window
    // whose view has the layer's row selected; the adjustments follow it.
    KTDocumentInterface* OpenDocument(const VLImageRGBA32& layer, QSize size = QSize())
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->StopBlending();
        document->SetDocumentSize(size.isEmpty() ? layer.Size() : size);
        if (!layer.IsEmpty())
            EXPECT_TRUE(document->InsertLayerWithImage(QStringLiteral("Layer"), layer, QPoint(0, 0), 0, 1.0, 1));
        else
            EXPECT_TRUE(document->InsertLayer(QStringLiteral("Layer"), 1));
        auto window = std::make_unique<VLDocumentWidget>();
        window->resize(400, 300);
        window->GetView()->SetDocument(document);
        window->show();
        SelectRows(window.get(), {0});
        Activate(window.get());
        windows.push_back(std::move(window));
        return document;
    }

    void Activate(VLDocumentWidget* window)
    {
        for (VLPlugin* plugin : root->GetPlugins())
            if (auto* adjustment = qobject_cast<KTImageAdjustment*>(plugin))
                adjustment->OnDocumentActivated(window);
    }

    static void SelectRows(VLDocumentWidget* window, std::initializer_list<int> rows)
    {
        QItemSelectionModel* selection = window->GetView()->GetLayerSelection();
        selection->clearSelection();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    static void Select(KTDocumentInterface* document, const QRect& rect)
    {
        VLImageRGBA32 mask(rect.width(), rect.height());
        mask.Fill(0xFFFFFFFFu);
        document->SetSelectionMask(mask, rect.topLeft());
    }

    VLDocumentWidget* Window(int i = 0) const { return windows[std::size_t(i)].get(); }
    KestUndoStack* History(int i = 0) const { return Window(i)->GetView()->GetHistory(); }
    KTDocumentModel* Model(int i = 0) const { return Window(i)->GetView()->GetModel(); }

    KTHueSaturationWidget* HueWidget() const
    {
        return qobject_cast<KTHueSaturationWidget*>(hue->GetSessionWidget(KTImageAdjustment::BaseSession));
    }

    // Starts the pending preview now and waits for its result.
    void DrivePreview()
    {
        KTPreviewEngine* engine = HueWidget()->GetEngine();
        QSignalSpy ready(HueWidget(), &KTAdjustmentWidget::ImageReady);
        if (engine->RestartTimer()->isActive())
            QMetaObject::invokeMethod(engine->RestartTimer(), "timeout");
        ASSERT_TRUE(ready.count() > 0 || ready.wait(VLTest::Scaled(10000)));
    }

    // Waits for the end of a road in a finishing state.
    void DriveFinish()
    {
        if (hue->GetRoadState() != KTImageAdjustment::FinishingApply &&
            hue->GetRoadState() != KTImageAdjustment::FinishingCancel)
            return;
        QSignalSpy finished(HueWidget(), &KTAdjustmentWidget::Finished);
        ASSERT_TRUE(finished.wait(VLTest::Scaled(10000)));
    }

    // Opens Hue Saturation, moves the hue and lets the preview arrive.
    void OpenHueWithPreview(int hueValue = 120)
    {
        hue->GetAction()->trigger();
        ASSERT_EQ(hue->GetRoadState(), KTImageAdjustment::Open);
        HueWidget()->OnHueChanged(hueValue);
        DrivePreview();
    }

    // The rows' texts from the initial row on, joined for a readable failure.
    static std::string Rows(const KestUndoStack* history)
    {
        return VLTest::HistoryRows(history).join(QStringLiteral(" | ")).toStdString();
    }

    static VLImageRGBA32 LayerPixels(KTDocumentInterface* document, uint layer = 1)
    {
        const VLImageRGBA32* image = document->GetLayerImageForRead(layer);
        return image ? image->Clone(false) : VLImageRGBA32();
    }

    static VLImageRGBA32 MaskPixels(KTDocumentInterface* document, uint layer = 1)
    {
        const VLImageRGBA32* image = document->GetLayerMask(layer);
        return image ? image->Clone(false) : VLImageRGBA32();
    }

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

    KTHueSaturation* hue = nullptr;
    KTInvert* invert = nullptr;
    KTDesaturate* desaturate = nullptr;
    Adjustment::KTApplyLast* last = nullptr;
    std::vector<std::unique_ptr<VLDocumentWidget>> windows;
    std::vector<AdjustmentEvent> events;
};
