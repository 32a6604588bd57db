// A batch view in front of the real main window, with the real filter and
// file plug-ins: a picture of its input chosen, a preset holding a vignette
// chosen on its style button, the output limited to 500 pixels, the effect
// dialog opened and cancelled; then photos opened through the File command
// while the batch view is in front, the batch view brought back each time.
// The previews, the image style dock and the opening all style pictures on
// the pool at once; nothing they share may go or change under a running
// effect.

#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "KTBatchManager.h"
#include "KTBatchOutput.h"
#include "KTBatchView.h"
#include "KTDialog.h"
#include "KTDocumentManager.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTFileIOManager.h"
#include "KTKernelTesting.h"
#include "KTLinkLabel.h"
#include "KTMainWindow.h"
#include "KTMessageBox.h"
#include "KTOutputImageSizeDialog.h"
#include "KTStyle.h"
#include "KTStyleItemModel.h"
#include "KTStyleManager.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLApplication.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentButton.h"
#include "VLRecentManager.h"
#include "VLUID.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QString PluginFile(const char* name)
{
    return QDir(QCoreApplication::applicationDirPath() + "/../plugins/general").absoluteFilePath(QLatin1String(name));
}

// A photo-like picture: a gradient, so a vignette changes every edge pixel.
QString SavePhoto(const QString& path, QSize size)
{
    QImage photo(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(x * 255 / size.width(), y * 255 / size.height(), 160);
    }
    EXPECT_TRUE(photo.save(path, "JPG")) << qPrintable(path);
    return path;
}

TreeNode<BatchNodeData>* FileNode(const QString& path)
{
    auto* node = new TreeNode<BatchNodeData>;
    node->data.inputText = QFileInfo(path).fileName();
    node->data.fileName = path;
    node->data.type = BatchNodeData::FileNode;
    node->data.filesCount = 1;
    return node;
}

// Every task on the pool and every notice it posted, round after round:
// each round's results may start further tasks (a finished preview starts
// the one that waited, a loaded picture restyles the buttons).
void Drain()
{
    for (int round = 0; round < 12; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class MainWindowBatchStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temporary.isValid());
        KTFileIOManager::SetTemporaryPath(temporary.path());
        VLRecentManager::InitInstance();
        VLImageFileManager::InitInstance();
        KTDocumentFactory::InitInstance();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        madeBatches = !KTBatchManager::Instance();
        if (madeBatches)
            KTBatchManager::InitInstance(temporary.filePath(QStringLiteral("batch")));
        KTStyleManager::InitInstance();
        KTStyleManager::Instance()->SetAppDataPath(temporary.filePath(QStringLiteral("store")));
        madeEffects = !VLAdjustmentManager::GetInstance();
        if (madeEffects)
            VLAdjustmentManager::InitInstance();
        VLMenuManager::ReleaseInstance();
        VLMenuManager::InitInstance();
        top = new KTMainWindow(nullptr, {});
        main = top->GetMainWindow();
        top->CreateDocks();
        VLApplication::LoadPlugins({PluginFile("codecs.so"), PluginFile("workshop.so"), PluginFile("filter.so")});
        // The readers the batch previews take, as the start of the program
        // makes them once the plug-ins are in.
        VLImageFileManager::InitReadersPool();
    }
    void TearDown() override
    {
        Drain();
        // Every window goes before the plug-ins: whatever is asked on the
        // way is answered "Don't save".
        for (int i = 0; i < 16; ++i)
            KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
        EXPECT_TRUE(main->CloseAllDocuments());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Drain();
        delete top;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Drain();
        KTStyleManager::ReleaseInstance();
        VLApplication::UnloadPlugins();
        if (madeEffects)
            VLAdjustmentManager::ReleaseInstance();
        if (madeBatches)
            KTBatchManager::ReleaseInstance();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        VLMenuManager::ReleaseInstance();
        for (const char* key : {"MainWindow/State", "MainWindow/PanelState"})
            VLApplication::SetUserValue(QString::fromLatin1(key), QVariant());
    }

    // The record of a vignette as the filter stores it in a style.
    static QByteArray VignetteRecord()
    {
        VLAdjustment* vignette = VLAdjustmentManager::GetInstance()->GetAdjustment(VLUID::FILTER_VIGNETTE);
        if (!vignette)
            return QByteArray();
        const QString session = vignette->CreateSession();
        const QByteArray record = vignette->GetSessionBlob(session);
        vignette->ReleaseSession(session);
        return record;
    }

    QTemporaryDir temporary;
    bool madeBatches = false;
    bool madeEffects = false;
    KTMainWindow* top = nullptr;
    MainWindow* main = nullptr;
};

TEST_F(MainWindowBatchStyleTest, PhotosOpenWhileTheBatchPreviewStylesAVignetteAtAReducedSize)
{
    ASSERT_NE(VLAdjustmentManager::GetInstance()->GetAdjustment(VLUID::FILTER_VIGNETTE), nullptr);
    const QByteArray record = VignetteRecord();
    ASSERT_FALSE(record.isEmpty());
    KTStyle* preset = KTStyleManager::Instance()->CreateStyle(QStringLiteral("Dark edges"), nullptr);
    ASSERT_NE(preset, nullptr);
    preset->AppendEffect(VLUID::FILTER_VIGNETTE, record, true);

    const QString in = temporary.filePath(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(in));
    const QString inputs[] = {SavePhoto(in + "/wide.jpg", QSize(1200, 675)), SavePhoto(in + "/tall.jpg", QSize(480, 900))};
    const QString photos[] = {SavePhoto(temporary.filePath("large.jpg"), QSize(6028, 3391)),
                              SavePhoto(temporary.filePath("small.jpg"), QSize(1200, 675))};

    top->resize(2400, 1500);
    top->show();
    QAction* newBatch = VLMenuManager::GetAction(VLMenuManager::FileMenu, 2);
    QAction* open = VLMenuManager::GetAction(VLMenuManager::FileMenu, 1);
    ASSERT_TRUE(newBatch && open);
    newBatch->trigger();
    KTBatchDocument* batch = KTDocumentManager::Instance()->GetCurrentBatchDocument();
    ASSERT_NE(batch, nullptr);
    auto* view = main->findChild<KTBatchView*>();
    ASSERT_NE(view, nullptr);

    // What Load Folder's scan ends in: the folder's pictures in the input.
    KTBatchInputModel* input = batch->GetInputModel();
    for (const QString& file : inputs)
        input->InsertBranch(FileNode(file), QModelIndex());
    emit input->ModelUpdated();
    Drain();

    // A click on the first picture of the shown form previews it.
    QAbstractItemView* cells = nullptr;
    for (QAbstractItemView* candidate : view->findChild<QWidget*>(QStringLiteral("BATCHINPUTVIEW"))
                                            ->findChildren<QAbstractItemView*>()) {
        if (candidate->isVisible() && candidate->model() && candidate->model()->rowCount() > 0)
            cells = candidate;
    }
    ASSERT_NE(cells, nullptr);
    const QModelIndex first = cells->model()->index(0, cells->model()->columnCount() > 1 ? 1 : 0);
    QTest::mouseClick(cells->viewport(), Qt::LeftButton, Qt::NoModifier, cells->visualRect(first).center());
    Drain();

    VLRecentButton* vignetteButton = nullptr;
    for (VLRecentButton* button : view->findChildren<VLRecentButton*>())
        if (button->GetFileName() == QStringLiteral("Dark edges"))
            vignetteButton = button;
    ASSERT_NE(vignetteButton, nullptr);
    vignetteButton->GetToolButton()->click();
    Drain();

    auto* imageSize = view->findChild<KTLinkLabel*>(QStringLiteral("m_pImageSize"));
    ASSERT_NE(imageSize, nullptr);
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        auto* sizes = dynamic_cast<KTOutputImageSizeDialog*>(dialog);
        if (!sizes)
            return 0;
        KTBatchOutputSettings::ImageSize limit = sizes->GetImageSize();
        limit.restriction = KTBatchOutputSettings::Maximum;
        limit.size = 500;
        sizes->SetImageSize(limit);
        return 1;
    });
    imageSize->click();
    EXPECT_EQ(batch->GetOutputSettings()->GetImageSizeSettings().restriction, KTBatchOutputSettings::Maximum);
    auto* addEffect = view->findChild<QAbstractButton*>(QStringLiteral("m_pAddEffect"));
    ASSERT_NE(addEffect, nullptr);
    ASSERT_TRUE(addEffect->isEnabled());
    KTKernelTesting::AnswerDialog(0);
    addEffect->click();

    // The photos open with the batch view in front, their previews and the
    // batch preview's styling on the pool together; each round opens copies
    // of its own, since a photo already open is only brought to the front.
    int opened = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString& photo : photos) {
            const QString copy = temporary.filePath(QStringLiteral("%1-%2").arg(round).arg(QFileInfo(photo).fileName()));
            ASSERT_TRUE(QFile::copy(photo, copy));
            main->GetDocumentArea()->ShowDocument(view);
            ASSERT_EQ(main->GetDocumentArea()->CurrentDocument(), view) << "the batch view in front";
            // A new window size restyles the preview: its task runs while
            // the photo opens.
            top->resize(opened % 2 ? QSize(2400, 1500) : QSize(1800, 1200));
            QCoreApplication::processEvents();
            KTKernelTesting::AnswerFileDialog({copy});
            open->trigger();
            ++opened;
            QCoreApplication::processEvents();
        }
        Drain();
    }
    EXPECT_EQ(main->GetDocumentArea()->DocumentsCount(), opened + 1) << "every photo and the batch";
    EXPECT_EQ(KTKernelTesting::PendingAnswers(), 0);
}

// The image style panel's pictures while a photo opens: the panel follows
// the new document at once, before its thumbnail is made, and until then
// styles an empty picture (with no size to scale the effects to). A preset
// holding a vignette then walked rows and columns that the empty picture
// does not have, from a pool thread. The empty picture gives an empty
// preview; the photo's thumbnail, when it comes, its styled one.
TEST_F(MainWindowBatchStyleTest, APresetPreviewOfAPhotoWhoseThumbnailIsNotMadeYetStaysEmpty)
{
    const QByteArray record = VignetteRecord();
    ASSERT_FALSE(record.isEmpty());
    KTStyle* preset = KTStyleManager::Instance()->CreateStyle(QStringLiteral("Dark edges"), nullptr);
    ASSERT_NE(preset, nullptr);
    preset->AppendEffect(VLUID::FILTER_VIGNETTE, record, true);

    KTStyleItemModel panel;
    panel.AppendStyle(preset);
    ASSERT_EQ(panel.rowCount(), 1);
    const QModelIndex row = panel.index(0, 0);
    // What the panel sets when the document it follows has no thumbnail.
    panel.SetSourceImage(QSharedPointer<QImage>::create(), KTRGBA32ColorProfileTransform(), QSize());
    panel.UpdatePreviews();
    Drain();
    EXPECT_TRUE(panel.GetPreviewImage(row).isNull());

    // The thumbnail: grey, its corners darkened by the preset.
    QImage thumbnail(96, 72, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(qRgb(200, 200, 200));
    panel.SetSourceImage(QSharedPointer<QImage>::create(thumbnail), KTRGBA32ColorProfileTransform(), QSize(960, 720));
    panel.UpdatePreviews();
    Drain();
    const QImage styled = panel.GetPreviewImage(row);
    ASSERT_EQ(styled.size(), thumbnail.size());
    EXPECT_LT(qRed(styled.pixel(0, 0)), 200);
    EXPECT_EQ(styled.pixel(48, 36), thumbnail.pixel(48, 36));
}

} // namespace
