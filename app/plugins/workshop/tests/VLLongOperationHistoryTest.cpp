// Every long operation of the workshop that records its step when its work
// ends, under an early undo and redo: each starts through its own road (the
// menu entry, the tool's press, the dialog), an undo, or a redo after an
// earlier undo, is sent while its work still goes on (from its progress
// dialog's run, or while its edit is open), and the history is waited for.
// The step before the operation stays, the rows say what the document holds,
// and undoing to the start gives the opened pixels back.

#include "VLWorkshopFixtures.h"

#include "VLHistoryWaits.h"
#include "VLTestStrokes.h"

#include "ClipboardTool.h"
#include "GradientTool.h"
#include "KTDialog.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTFillTool.h"
#include "KTKernelTesting.h"
#include "KTViewTool.h"
#include "KestUndoStack.h"
#include "LayerPaintCommand.h"
#include "LayerPaintCommandData.h"
#include "VLApplication.h"
#include "VLColorDialog.h"
#include "VLColorFill.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLFillCanTool.h"
#include "VLGradient.h"
#include "VLGradientPresetStore.h"
#include "VLMenuManager.h"
#include "VLOldPluginWrapper.h"
#include "VLQuickSelectionTool.h"
#include "VLToolGroupManager.h"
#include "VLWorkshop.h"

#include <KTRGBA32i.h>

#include <QAction>
#include <QFutureWatcher>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <vector>

namespace {

const QSize kCanvas(60, 40);

// A layer as the history leaves it: where it stands and its pixels.
struct LayerPicture
{
    QRect rect;
    std::vector<quint32> pixels;
    bool operator==(const LayerPicture& other) const { return rect == other.rect && pixels == other.pixels; }
};

LayerPicture PictureOf(const KTDocumentInterface* document, uint index)
{
    LayerPicture picture;
    picture.rect = document->GetLayerRect(index);
    if (const VLImageRGBA32* image = document->GetLayerImageForRead(index))
        for (int y = 0; y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                picture.pixels.push_back(image->GetPixel(x, y).value);
    return picture;
}

// Grey, with a half transparent band on the right for Clean up alpha.
VLImageRGBA32 OpenedPicture()
{
    VLImageRGBA32 image(kCanvas.width(), kCanvas.height());
    for (int y = 0; y < kCanvas.height(); ++y)
        for (int x = 0; x < kCanvas.width(); ++x)
            image.SetPixel(x, y, KTRGBA32i(x < 45 ? 0xFF808080u : 0x80808080u));
    return image;
}

VLGradient RedToBlue()
{
    VLGradient gradient = FromGradientStops({{0.0, QColor(255, 0, 0)}, {1.0, QColor(0, 0, 255)}});
    gradient.SetDefault(false);
    return gradient;
}

} // namespace

class LongOperationHistoryTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previousFolder = VLApplication::GetUserDataFolder();
        VLApplication::SetUserDataFolder(folder.path());
        VLGradientPresetStore::SetDefaultFilePathForTesting(folder.filePath(QStringLiteral("none.dat")));
        WorkshopTest::SetUp();
        KTKernelTesting::Reset();
        const char* bucketKeys[] = {"Active", "AllLayers", "Antialiasing", "Contiguous", "BlendMode", "FillMode",
                                    "IgnoreTransparency", "Opacity", "Tolerance", "Texture"};
        for (const char* key : bucketKeys)
            VLApplication::SetUserValue(QStringLiteral("FillCanTool/") + QLatin1String(key), QVariant());
        VLApplication::SetUserValue("QuickSelectionTool/Mode", 0);
        VLApplication::SetUserValue("QuickSelectionTool/Size", 9);
        VLApplication::SetUserValue("QuickSelectionTool/Tolerance", 15);
        VLApplication::SetUserValue("QuickSelectionTool/SoftEdges", false);
        previousForeground = VLApplication::GetForeground();
        VLApplication::SetForeground(QColor(0, 200, 40));
        VLGradientPresetStore::Instance()->Save({RedToBlue()});
        Load({{"Gradient tool", [this] { return gradient = new GradientTool; }},
              {"VLFillCanTool", [this] { return bucket = new VLFillCanTool; }},
              {"Color fill layer menu", [this] { return colourFill = new VLColorFill; }},
              {"VLQuickSelectionTool", [this] { return quick = new VLQuickSelectionTool; }}},
             {{"Fill tool",
               [this] {
                   fill = new KTFillTool;
                   return new KTViewTool(fill, QStringLiteral("Fill tool"),
                                         QStringLiteral("{B0000000-0000-0000-0000-000000000030}"));
               }},
              {"Clipboard", [this] {
                   clip = new ClipboardTool;
                   return new VLOldPluginWrapper(clip, QStringLiteral("Clipboard"), QStringLiteral("{clipboard}"));
               }}});
        ASSERT_NE(gradient, nullptr);
        ASSERT_NE(bucket, nullptr);
        ASSERT_NE(colourFill, nullptr);
        ASSERT_NE(quick, nullptr);
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(clip, nullptr);
    }
    void TearDown() override
    {
        WorkshopTest::TearDown();
        KTKernelTesting::Reset();
        VLApplication::SetForeground(previousForeground);
        VLGradientPresetStore::SetDefaultFilePathForTesting(QString());
        VLApplication::SetUserDataFolder(previousFolder);
    }

    KTDocumentInterface* OpenPicture()
    {
        KTDocumentInterface* document = AddDocument(QStringLiteral("Photo"));
        document->SetDocumentSize(kCanvas);
        document->SetLayerImage(1, OpenedPicture());
        document->SetLayerPosition(1, QPoint(0, 0));
        std::atomic<bool> cancelled{false};
        document->RebuildComposition(cancelled);
        VLDocumentView* view = WindowOf(document)->GetView();
        view->resize(200, 200);
        view->SetFactor(1.0, QPointF(0, 0));
        view->GetLayerSelection()->select(view->GetModel()->index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        colourFill->UpdateState();
        return document;
    }
    KestUndoStack* History(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }
    QAction* FillEntry(const QString& text) const
    {
        for (QAction* action : fill->GetFillMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The progress dialog of the next fill sends the step from its run.
    static void StepFromTheProgress(const std::function<void()>& step)
    {
        KTKernelTesting::AnswerDialog([step](KTDialog*) {
            step();
            return 1;
        });
    }
    void AwaitColourFillPreview()
    {
        while (colourFill->IsRenderRunning()) {
            QSignalSpy finished(colourFill->GetRenderWatcher(), &QFutureWatcherBase::finished);
            ASSERT_TRUE(finished.wait(VLTest::Scaled(30000)));
        }
    }

    QTemporaryDir folder;
    QString previousFolder;
    QColor previousForeground;
    GradientTool* gradient = nullptr;
    VLFillCanTool* bucket = nullptr;
    VLColorFill* colourFill = nullptr;
    VLQuickSelectionTool* quick = nullptr;
    KTFillTool* fill = nullptr;
    ClipboardTool* clip = nullptr;
};

// An undo or redo that comes while the operation's work goes on waits for
// the operation's step and then moves; one that comes while an edit or a
// dialog the user ends is open is refused at once. Sent early, it would move the
// history under the work, whose push then drops the undone step (the
// stroke's row gone, its pixels kept in the operation's step) or records
// over a step redone meanwhile (the redone stroke's row stays, its pixels
// are gone).
TEST_F(LongOperationHistoryTest, EveryLongOperationUnderAnEarlyUndoAndRedo)
{
    using Step = std::function<void()>;
    struct Case
    {
        const char* name;
        const char* row;
        // Whether the step changes the layer's pixels, or the selection.
        bool pixels;
        // An open edit or dialog: the step is refused rather than waiting.
        bool session;
        // Starts the operation on the document, sends the step before its
        // work has ended and brings the work to its end as the user would.
        std::function<void(KTDocumentInterface*, const Step&)> run;
    };
    const Case cases[] = {
        {"Edit > Fill", "Fill with red", true, false,
         [this](KTDocumentInterface*, const Step& step) {
             QAction* red = FillEntry(QStringLiteral("Red"));
             ASSERT_TRUE(red && red->isEnabled());
             StepFromTheProgress(step);
             red->trigger();
         }},
        {"Clean up alpha", "Clean up alpha", true, false,
         [this](KTDocumentInterface*, const Step& step) {
             ASSERT_TRUE(fill->GetCleanupAlphaAction()->isEnabled());
             StepFromTheProgress(step);
             fill->GetCleanupAlphaAction()->trigger();
         }},
        {"paint bucket", "Fill can tool", true, false,
         [this](KTDocumentInterface*, const Step& step) {
             ASSERT_TRUE(Activate(bucket));
             StepFromTheProgress(step);
             bucket->OnMousePress(QPointF(30.5, 30.5), Qt::LeftButton, Qt::LeftButton, {});
             bucket->OnMouseRelease(QPointF(30.5, 30.5), Qt::LeftButton, Qt::NoButton);
         }},
        {"gradient, the step sent while the edit is open", "Linear gradient", true, true,
         [this](KTDocumentInterface*, const Step& step) {
             ASSERT_TRUE(VLToolGroupManager::Activate(gradient->GetTypeActions().at(0).action));
             gradient->OnMousePress(QPointF(0, 20), Qt::LeftButton, Qt::LeftButton, {});
             gradient->OnMouseMove(QPointF(60, 20), QPointF(0, 20), Qt::LeftButton, {});
             gradient->OnMouseRelease(QPointF(60, 20), Qt::LeftButton, Qt::NoButton);
             ASSERT_TRUE(gradient->IsEditing());
             step();
             gradient->OnKeyPressed(Qt::Key_Return);
             ASSERT_FALSE(gradient->IsEditing());
         }},
        {"Cut, the step sent within its delay", "Cut", true, false,
         [this](KTDocumentInterface* document, const Step& step) {
             VLImageRGBA32 selection(20, 20);
             selection.Fill(KTRGBA32i(0xFF000000u));
             document->SetSelectionMask(selection, QPoint(30, 15));
             QAction* cut = clip->GetAction(ClipboardTool::CutAction);
             ASSERT_TRUE(cut->isEnabled());
             cut->trigger();
             ASSERT_TRUE(clip->IsPending());
             step();
             // As the delay's timer does.
             clip->FinishDelay();
         }},
        {"new colour fill layer, the step sent while its dialog is open", "New Color Fill Layer", true, true,
         [this](KTDocumentInterface*, const Step& step) {
             ASSERT_TRUE(colourFill->GetSolidColorEntry()->isEnabled());
             colourFill->GetSolidColorEntry()->trigger();
             ASSERT_TRUE(colourFill->IsEditing());
             colourFill->GetColorDialog()->SetColor(QColor(200, 0, 100));
             AwaitColourFillPreview();
             step();
             colourFill->GetColorDialog()->Accept();
             ASSERT_FALSE(colourFill->IsEditing());
         }},
        {"quick selection, the step sent during the stroke", "Quick selection", false, false,
         [this](KTDocumentInterface* document, const Step& step) {
             ASSERT_TRUE(Activate(quick));
             VLDocumentView* view = WindowOf(document)->GetView();
             QWidget* viewport = view->viewport();
             const QPoint from = view->mapFromScene(QPointF(30, 30));
             const QPoint to = view->mapFromScene(QPointF(36, 30));
             QTest::mousePress(viewport, Qt::LeftButton, {}, from);
             QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
             QCoreApplication::sendEvent(viewport, &move);
             ASSERT_EQ(quick->GetGestureState(), 2);
             step();
             QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
             ASSERT_EQ(quick->GetGestureState(), 0);
         }},
    };
    for (const Case& c : cases) {
        for (const bool redo : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (redo ? ", an early redo" : ", an early undo"));
            KTDocumentInterface* document = OpenPicture();
            KestUndoStack* history = History(document);
            const QString first = history->GetItemMeta(0, 0).toString();
            const LayerPicture opened = PictureOf(document, 1);
            VLTest::PushStroke(document, history, QRect(2, 2, 8, 8), 1, KTRGBA32i(0xFFFA1414u));
            const LayerPicture stroked = PictureOf(document, 1);
            if (redo) {
                // A second stroke undone: the redo has a step to take.
                VLTest::PushStroke(document, history, QRect(12, 2, 8, 8), 1, KTRGBA32i(0xFFFA1414u));
                history->undo();
                ASSERT_TRUE(PictureOf(document, 1) == stroked);
            }
            bool waited = false;
            QSignalSpy refused(history, &KestUndoStack::stepRefused);
            c.run(document, [history, redo, &waited] {
                redo ? history->redo() : history->undo();
                waited = history->IsBusy();
            });
            if (HasFatalFailure())
                return;
            EXPECT_EQ(waited, !c.session) << "the step waits for the operation";
            EXPECT_EQ(refused.size(), c.session ? 1 : 0) << "refused while the edit is open";
            ASSERT_TRUE(VLTest::WaitUntilHistoryIdle(history));

            EXPECT_EQ(history->GetItemMeta(0, 0).toString(), first);
            EXPECT_EQ(VLTest::HistoryRows(history, 1).join(" | "), QStringList({"Brush tool", c.row}).join(" | "));
            // The undo took the operation back; the redo found nothing left
            // to redo once the operation's step had dropped the second
            // stroke; a refused step moved nothing.
            EXPECT_EQ(history->index(), (redo || c.session) ? 2 : 1);
            EXPECT_FALSE(history->canRedo() && redo);
            history->setIndex(1);
            EXPECT_TRUE(PictureOf(document, 1) == stroked);
            history->setIndex(0);
            EXPECT_TRUE(PictureOf(document, 1) == opened);
            EXPECT_EQ(document->GetDocumentSize(), kCanvas);
            history->setIndex(2);
            if (c.pixels)
                EXPECT_FALSE(PictureOf(document, 1) == stroked) << "the operation's step redone";
            else
                EXPECT_TRUE(document->HasSelection()) << "the operation's step redone";
            history->setIndex(0);
        }
    }
}
