#include "KTKernelTestHelpers.h"
#include "KTMessageBox.h"
#include "VLFileDialog.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using KTTest::KernelTest;

class FileDialogTest : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        KTKernelTesting::SetEnabled(true);
        ASSERT_TRUE(dir.isValid());
        existing = dir.filePath("photo.jpg");
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }

    QTemporaryDir dir;
    QString existing;
};

TEST_F(FileDialogTest, OpenChoosersAnswerTheScriptAndRecordTheQuestion)
{
    KTKernelTesting::AnswerFileDialog({"/a.png", "/b.png"});
    KTKernelTesting::AnswerFileDialog({"/c.velx"});
    KTKernelTesting::AnswerFileDialog({dir.path()});
    EXPECT_EQ(VLFileDialog::GetOpenFileNames("Open", "/pictures", "Images (*.png *.jpg)"),
              QStringList({"/a.png", "/b.png"}));
    EXPECT_EQ(VLFileDialog::GetOpenFileName("Open", "/docs", "Velmora (*.velx)"), "/c.velx");
    EXPECT_EQ(VLFileDialog::GetExistingDirectory("Select a folder", "/start"), dir.path());
    const auto calls = KTKernelTesting::FileDialogCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].kind, KTKernelTesting::OpenFileNames);
    EXPECT_EQ(calls[0].caption, "Open");
    EXPECT_EQ(calls[0].dir, "/pictures");
    EXPECT_EQ(calls[0].filter, "Images (*.png *.jpg)");
    EXPECT_EQ(calls[1].kind, KTKernelTesting::OpenFileName);
    EXPECT_EQ(calls[2].kind, KTKernelTesting::ExistingDirectory);
}

TEST_F(FileDialogTest, CancelGivesEmptyResults)
{
    KTKernelTesting::AnswerFileDialog({});
    KTKernelTesting::AnswerFileDialog({});
    EXPECT_TRUE(VLFileDialog::GetOpenFileNames("Open").isEmpty());
    EXPECT_TRUE(VLFileDialog::GetOpenFileName("Open").isEmpty());
    EXPECT_TRUE(VLFileDialog::GetSaveFileName("Save").isEmpty()); // unanswered: cancelled
    EXPECT_EQ(KTKernelTesting::UnansweredRuns(), 1);
}

TEST_F(FileDialogTest, SaveToANewFileAsksNothingAndReportsTheFilter)
{
    const QString fresh = dir.filePath("new.png");
    KTKernelTesting::AnswerFileDialog({fresh}, "PNG (*.png)");
    QString filter = "JPEG (*.jpg)";
    EXPECT_EQ(VLFileDialog::GetSaveFileName("Save As", dir.path(), "JPEG (*.jpg);;PNG (*.png)", "Untitled-1",
                                           &filter),
              fresh);
    EXPECT_EQ(filter, "PNG (*.png)");
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    const auto call = KTKernelTesting::FileDialogCalls().at(0);
    EXPECT_EQ(call.kind, KTKernelTesting::SaveFileName);
    EXPECT_EQ(call.proposedName, "Untitled-1");
    EXPECT_EQ(call.selectedFilter, "JPEG (*.jpg)");
}

TEST_F(FileDialogTest, SaveOverAnExistingFileIsConfirmed)
{
    KTKernelTesting::AnswerFileDialog({existing});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    EXPECT_EQ(VLFileDialog::GetSaveFileName("Save As", dir.path(), "JPEG (*.jpg)"), existing);
    const auto boxes = KTKernelTesting::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].text.contains("photo.jpg"));
    EXPECT_EQ(boxes[0].buttons, QList<int>({KTMessageBox::Yes, KTMessageBox::No}));
    EXPECT_EQ(boxes[0].defaultButton, KTMessageBox::No);
}

TEST_F(FileDialogTest, RefusedOverwriteBringsTheChooserBack)
{
    const QString other = dir.filePath("other.jpg");
    KTKernelTesting::AnswerFileDialog({existing});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    KTKernelTesting::AnswerFileDialog({other});
    EXPECT_EQ(VLFileDialog::GetSaveFileName("Save As", dir.path(), "JPEG (*.jpg)"), other);
    const auto calls = KTKernelTesting::FileDialogCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].proposedName, "photo.jpg");

    // Closing the question without an answer does not overwrite either.
    KTKernelTesting::AnswerFileDialog({existing});
    KTKernelTesting::AnswerMessageBox(0);
    KTKernelTesting::AnswerFileDialog({});
    EXPECT_TRUE(VLFileDialog::GetSaveFileName("Save As", dir.path()).isEmpty());
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

} // namespace
