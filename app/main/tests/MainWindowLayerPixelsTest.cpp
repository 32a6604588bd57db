// The layers panel's pixel operations in the real main window: Ctrl+J
// copies the selected pixels into a new layer, Delete removes them, and the
// paths tab's button fills the current path, each one history row.

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTFileIOManager.h"
#include "KTKernelTesting.h"
#include "KTLayersListView.h"
#include "KTMainWindow.h"
#include "KTPathSelectionModel.h"
#include "KTPathsListModel.h"
#include "KestUndoStack.h"
#include "LayersWidget.h"
#include "MainWindow.h"
#include "PathListView.h"
#include "VLApplication.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"

#include <VLTestDocuments.h>

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Puts one small document with a half-selected, partly transparent layer into the real main window
// and works on it as a user would, with keys and a mouse click. Each step is checked twice: the
// undo text names the newest history row, and the layer's rectangle or pixels show what was really
// changed. The steps build on each other, since the copy made by Ctrl+J shifts the layer that
// Delete and the path fill then act on.
TEST(MainWindowLayerPixelsTest, KeysAndThePathButtonActOnTheDocumentInFront)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    KTFileIOManager::SetTemporaryPath(temporary.path());
    VLRecentManager::InitInstance();
    VLImageFileManager::InitInstance();
    KTDocumentFactory::InitInstance();
    KTKernelTesting::SetEnabled(true);
    VLMenuManager::ReleaseInstance();
    VLMenuManager::InitInstance();
    auto* top = new KTMainWindow(nullptr, {});
    MainWindow* main = top->GetMainWindow();
    top->CreateDocks();
    top->resize(1200, 800);
    top->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    VLTest::HoldBlendingThenResize(document, QSize(40, 30));
    VLImageRGBA32 pixels(40, 30, true);
    // The alpha is 0xC8, neither empty nor full, so an untouched pixel can be told from a deleted
    // one (0) and from a filled one (0xFF).
    pixels.Fill(KTRGBA32i(0xC8102030u));
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Photo"), pixels, QPoint(), 0, 1.0, 1));
    document->SetDocumentName(QStringLiteral("Pixels"));
    ASSERT_TRUE(main->AddDocument(document, QString(), QByteArray()));
    QCoreApplication::processEvents();
    LayersWidget* panel = LayersWidget::GetInstance();
    ASSERT_NE(panel, nullptr);
    VLDocumentView* view = panel->GetDocumentView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetModel()->GetDocument(), document);
    KestUndoStack* history = view->GetHistory();
    view->GetLayerSelection()->select(view->GetModel()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    VLImageRGBA32 selection(40, 30, true);
    // Selects columns 0 to 9 over the full height of 30. The checks below use x = 5 as a pixel
    // inside the selection and x = 20 as one outside it.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 10; ++x)
            selection.SetPixel(x, y, KTRGBA32i(0xFF000000u));
    document->SetSelectionMask(selection, QPoint());
    // Qt lets a window's shortcuts fire only while that window is active, so it is activated
    // before the first key.
    QApplication::setActiveWindow(top);
    QCoreApplication::processEvents();

    QTest::keyClick(view->viewport(), Qt::Key_J, Qt::ControlModifier);
    ASSERT_EQ(document->GetLayerCount(), 3u);
    EXPECT_EQ(history->undoText(), QStringLiteral("Past selection as new layer"));
    // The new layer is as large as the selected part, 10 by 30, and not as the 40 by 30 layer it
    // came from.
    EXPECT_EQ(document->GetLayerRect(1), QRect(0, 0, 10, 30));

    // The copy took row 0 and moved the photo to row 1. Layer indexes run one ahead of the rows
    // here, so the photo is layer 2 in the checks that follow.
    view->GetLayerSelection()->select(view->GetModel()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(panel->GetLayersList(), Qt::Key_Delete);
    EXPECT_EQ(history->undoText(), QStringLiteral("Delete selection"));
    EXPECT_EQ(document->GetLayerImageForRead(2)->GetPixel(5, 5).a(), 0);
    EXPECT_EQ(document->GetLayerImageForRead(2)->GetPixel(20, 5).a(), 0xC8);

    // The paths tab's fill button, on a path of the document.
    KTPathsListModel* paths = document->GetPathListModel();
    paths->PushBackPath(KTPath(), QStringLiteral("Path 1"));
    // A box from (20, 5) to (30, 15), closed by a last line back to its start. The pixel checked
    // after the fill, (25, 10), is its centre.
    const QList<KTPathElement> box{KTPathElement(QPointF(20, 5), KTPathElement::MoveToElement),
                                   KTPathElement(QPointF(30, 5), KTPathElement::LineToElement),
                                   KTPathElement(QPointF(30, 15), KTPathElement::LineToElement),
                                   KTPathElement(QPointF(20, 15), KTPathElement::LineToElement),
                                   KTPathElement(QPointF(20, 5), KTPathElement::LineToElement)};
    ASSERT_TRUE(paths->AddSubPath(0, box, KTPathsListModel::Replace, true));
    // A mask over columns 0 to 9 would not reach the box, which starts at column 20, so the
    // selection is dropped before the fill.
    document->ClearSelection();
    panel->GetTabs()->setCurrentIndex(2);
    // The button acts on the current path, so the path has to be made current in the list before
    // the button is expected to be enabled.
    panel->GetPathList()->selectionModel()->setCurrentIndex(paths->index(0, 0), QItemSelectionModel::ClearAndSelect);
    QCoreApplication::processEvents();
    VLApplication::SetForeground(QColor(Qt::red));
    auto* fill = panel->findChild<QToolButton*>(QStringLiteral("m_pFillWithForeground"));
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->isEnabled());
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(history->undoText(), QStringLiteral("Fill path"));
    // The photo is still the selected layer and takes the fill. Opaque red replaces the partly
    // transparent colour completely, alpha included.
    EXPECT_EQ(document->GetLayerImageForRead(2)->GetPixel(25, 10).value, 0xFFFF0000u);

    delete top;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VLApplication::UnloadPlugins();
    KTKernelTesting::SetEnabled(false);
    KTKernelTesting::Reset();
    VLMenuManager::ReleaseInstance();
    // Removes the stored window and panel layout, so that a later window in this process does not
    // start from this one's.
    for (const char* key : {"MainWindow/State", "MainWindow/PanelState"})
        VLApplication::SetUserValue(QString::fromLatin1(key), QVariant());
}

} // namespace
