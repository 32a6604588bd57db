// Adding files and folders to a batch input: the level-by-level scan, the
// filter, the sorted tree with its file counts, refreshing an entry and
// cancelling, on folders made by the tests.

#include "KTAddToBatchDialog.h"
#include "KTAddToBatchManager.h"

#include "VLFixtureFilePlugin.h"

#include <KTBatchInputModel.h>
#include <KTKernelTesting.h>
#include <VLImageFileManager.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

namespace {

// Builds a fresh folder "pictures" for each test: a.JPG, b.txt, .hidden.jpg, sub/c.png, the empty
// folder zempty and the link loop. Of these a.JPG and sub/c.png count as pictures, so a scan of
// the untouched folder gives 2.
class AddToBatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        VLImageFileManager::InitInstance();
        plugin = std::make_unique<VLFixtureFilePlugin>();
        for (const char* format : {"jpg", "png", "velx", "psd"})
            plugin->AddFormat(QLatin1String(format), 3);
        plugin->AddWriter(QStringLiteral("{W1}"), {"jpg", "png", "velx", "psd"});
        // The manager gets a bare pointer and the fixture keeps ownership. TearDown releases the
        // manager while the plugin still lives, since members are destroyed after it.
        ASSERT_TRUE(VLImageFileManager::GetInstance()->Register(plugin.get()));
        ASSERT_TRUE(folder.isValid());
        root = folder.path() + "/pictures";
        Make("a.JPG");
        Make("b.txt");
        Make(".hidden.jpg");
        Make("sub/c.png");
        ASSERT_TRUE(QDir(root).mkpath("zempty"));
        // The link leads back to the folder it lies in. A scan that followed it would meet the
        // same pictures again at each depth.
        ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/loop").constData()), 0);
    }
    void TearDown() override
    {
        VLImageFileManager::ReleaseInstance();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    // Writes a one-byte file under root and makes the folders on its path. A failed ASSERT leaves
    // just this helper: the test is marked failed, but its caller runs on.
    void Make(const QString& relative)
    {
        const QString path = root + QLatin1Char('/') + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // The next run of a dialog lasts until the dialog ends by itself
    // (the scan done) or, with cancel, is cancelled at once.
    static void ScriptRun(bool cancel = false)
    {
        KTKernelTesting::AnswerDialog([cancel](KTDialog* dialog) {
            if (cancel) {
                dialog->Reject();
                return 0;
            }
            QEventLoop loop;
            QObject::connect(dialog, &KTDialog::Finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a hang becomes a failure
            // A dialog that has ended already will not emit Finished again, so waiting for it
            // would last the full 60 seconds. After a time-out it still runs, and the check below
            // reports that.
            if (dialog->IsRunning())
                loop.exec();
            EXPECT_FALSE(dialog->IsRunning());
            return dialog->Result();
        });
    }

    // "name(count)[children]" of a subtree, for one comparison.
    static QString Shape(const KTBatchInputModel& model, const QModelIndex& parent = QModelIndex())
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const BatchNodeData* data = model.getNodeData(index);
            QString text = data->inputText + QLatin1Char('(') + QString::number(data->filesCount) + QLatin1Char(')');
            // Folders get brackets even without children, so the empty folder zempty(0)[] cannot
            // be taken for a file such as a.JPG(1). Rows are joined in model order, so comparing
            // shapes checks the sorting too.
            if (data->type == BatchNodeData::FolderNode)
                text += QLatin1Char('[') + Shape(model, index) + QLatin1Char(']');
            rows << text;
        }
        return rows.join(QLatin1Char(' '));
    }

    std::unique_ptr<VLFixtureFilePlugin> plugin;
    QTemporaryDir folder;
    QString root;
};

// Folders come before files, and a folder's count is the sum of its children: 1 for sub, 0 for
// zempty and 1 for a.JPG make 2. The text file, the hidden file and the link do not appear.
TEST_F(AddToBatchTest, AFolderBecomesASortedTreeWithFileCounts)
{
    KTBatchInputModel model;
    KTAddToBatchDialog dialog(&model);
    ScriptRun();
    dialog.AddFolders({root});
    EXPECT_EQ(Shape(model), "pictures(2)[sub(1)[c.png(1)] zempty(0)[] a.JPG(1)]");
    const QModelIndex top = model.index(0, 0);
    EXPECT_EQ(model.getNodeData(top)->inputInfo, "Folder");
    EXPECT_EQ(model.getNodeData(top)->fileName, root);
    EXPECT_FALSE(model.getNodeData(top)->lastModification.isEmpty());
    // Row 2 is a.JPG, after the folders sub and zempty.
    const BatchNodeData* picture = model.getNodeData(model.index(2, 0, top));
    EXPECT_EQ(picture->inputInfo, "JPG");
    EXPECT_EQ(picture->type, int(BatchNodeData::FileNode));
    EXPECT_TRUE(picture->lastModification.isEmpty());
    EXPECT_EQ(model.GetFileNodesCount(), 2);
}

// Of eight paths four remain. The velx and psd files are dropped although the plugin registers
// both formats, z.heic passes although it does not, and b.txt and the missing file are left out.
// a.JPG was given twice and is listed twice.
TEST_F(AddToBatchTest, FilesPassTheFilterAndRepeatsStay)
{
    for (const char* name : {"x.velx", "y.psd", "z.heic", "w.Png"})
        Make(name);
    KTBatchInputModel model;
    KTAddToBatchDialog dialog(&model);
    ScriptRun();
    dialog.AddFiles({root + "/a.JPG", root + "/x.velx", root + "/y.psd", root + "/z.heic", root + "/b.txt",
                     root + "/a.JPG", root + "/missing.jpg", root + "/w.Png"});
    EXPECT_EQ(Shape(model), "a.JPG(1) a.JPG(1) w.Png(1) z.heic(1)");
    EXPECT_EQ(dialog.Result(), 1);

    // Without the manager of image files nothing is accepted.
    VLImageFileManager::ReleaseInstance();
    EXPECT_TRUE(KTAddToBatchManager::BuildFilter().isEmpty());
    // An instance is made again so that TearDown has one to release.
    VLImageFileManager::InitInstance();
}

TEST_F(AddToBatchTest, NamesWithAnyCharactersAreKept)
{
    // The name mixes a backslash, quotes, wildcards and %1, so any step that treats it as a
    // pattern, an escaped text or a QString::arg template would change it.
    const QString odd = QString::fromUtf8("ä b\\c;'\"%1*?.jpg");
    Make(odd);
    KTBatchInputModel model;
    KTAddToBatchDialog dialog(&model);
    ScriptRun();
    dialog.AddFiles({root + "/" + odd});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.getNodeData(model.index(0, 0))->inputText, odd);
    // The file label names the last entry read: "File:" and its path.
    EXPECT_EQ(dialog.findChild<QLabel*>("m_pFile")->text(), "File:" + root + "/" + odd);
}

TEST_F(AddToBatchTest, CancelAddsNothing)
{
    KTBatchInputModel model;
    KTAddToBatchDialog dialog(&model);
    ScriptRun(true);
    dialog.AddFolders({root});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(dialog.Result(), 0);
    // Nothing may be left in the manager either, or a later take would still deliver the cancelled
    // scan.
    EXPECT_TRUE(dialog.Manager()->TakeResults().isEmpty());
    EXPECT_EQ(dialog.findChild<QLabel*>("m_pFile")->text().isEmpty(), false);
}

TEST_F(AddToBatchTest, UpdateRefreshesOneEntry)
{
    KTBatchInputModel model;
    {
        KTAddToBatchDialog dialog(&model);
        ScriptRun();
        dialog.AddFolders({root});
    }
    // This index is used across the updates below, so an update has to refresh the node in place
    // and not replace it.
    const QModelIndex top = model.index(0, 0);
    ASSERT_EQ(model.rowCount(top), 3);

    // An unchanged folder without force: no dialog; with force it is read again.
    KTKernelTesting::Reset();
    {
        KTAddToBatchDialog dialog(&model);
        dialog.Update(top, false);
    }
    // Reset set the count of runs back, so 0 speaks for this update alone. There is no further
    // reset before the forced update, which then makes it 1.
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    Make("d.png");
    {
        KTAddToBatchDialog dialog(&model);
        ScriptRun();
        dialog.Update(top, true);
    }
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_EQ(Shape(model), "pictures(3)[sub(1)[c.png(1)] zempty(0)[] a.JPG(1) d.png(1)]");

    // A folder that is gone: disabled, its tool tip says so, its children go.
    const QModelIndex sub = model.index(0, 0, top);
    ASSERT_EQ(model.getNodeData(sub)->inputText, "sub");
    ASSERT_TRUE(QDir(root + "/sub").removeRecursively());
    KTKernelTesting::Reset();
    {
        KTAddToBatchDialog dialog(&model);
        dialog.Update(sub, false);
    }
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    EXPECT_FALSE(model.getNodeData(sub)->enabled);
    EXPECT_EQ(model.getNodeData(sub)->toolTip, root + "/sub (not exists)");
    EXPECT_EQ(model.rowCount(sub), 0);
    // The parent's count follows without a new scan: 3 less the one picture in sub leaves a.JPG
    // and d.png.
    EXPECT_EQ(model.getNodeData(top)->filesCount, 2);
}

} // namespace
