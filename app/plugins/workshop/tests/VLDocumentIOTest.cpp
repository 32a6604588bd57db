// The document I/O tool under the real main window: the open handler's
// answer to every reader status, batch files, the save questions and
// failures, and the picture Print hands the preview.
#include "VLWorkshopFixtures.h"

#include "KTBatchDocument.h"
#include "KTBatchOutput.h"
#include "KTBatchManager.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentManager.h"
#include "KTDialog.h"
#include "KTKernelTesting.h"
#include "KTMessageBox.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLApplication.h"
#include "VLCMSManager.h"
#include "VLCMSTransform.h"
#include "VLImage.h"
#include "VLDocumentIO.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLOldPluginWrapper.h"
#include "VLPlaceEmbeddedLayer.h"
#include "KestUndoStack.h"
#include "KTDocumentModel.h"
#include "TransformationTool.h"
#include "TransformationTool_p.h"
#include "VLFixtureFilePlugin.h"
#include "VLImageFileManager.h"
#include "VLMainToolBar.h"
#include "VLMenuManager.h"

#include <QAction>
#include <QCheckBox>

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>

#include <sys/stat.h>

namespace {

// A message as written: long names carry soft hyphens where a line may break.
QString Plain(QString text)
{
    // The argument is a copy, so the recorded call keeps its hyphens. Without this step a long
    // path in a message would differ from the same path held by the test.
    return text.remove(QChar::SoftHyphen);
}

// Reads report the status their file's base name carries ("s64.png": 64);
// a name without one reads as a 30 x 20 document.
class StatusReader : public VLFixtureReader
{
public:
    using VLFixtureReader::VLFixtureReader;
    KTDocumentInterface* ReadDocument(const QString& fileName, bool, QWidget*) override
    {
        // Noted before the status is worked out, so reads that fail are listed too, in the order
        // they were tried.
        reads.append(QFileInfo(fileName).fileName());
        const QString base = QFileInfo(fileName).completeBaseName();
        // The number must fill the rest of the base name: "s64.png" gives 64, while "sample.png"
        // gives 0 because "ample" is no number, and so reads as a document. Status 0 means success
        // here.
        m_status = base.startsWith('s') ? base.mid(1).toInt() : 0;
        if (m_status != 0)
            return nullptr;
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(30, 20));
        document->InsertLayer("Layer", 1);
        return document;
    }
    // A picture "pW x H" of the size in the name ("p4000x1000.png"); any other
    // name reports its status as ReadDocument does.
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString& fileName, bool, QWidget*) override
    {
        // For "p4000x1000.png" the base is "p4000x1000", which drops its first letter and splits
        // at 'x' into "4000" and "1000". "picture" splits into one part and yields an empty
        // picture. Unlike ReadDocument, this adds nothing to reads.
        const QString base = QFileInfo(fileName).completeBaseName();
        m_status = base.startsWith('s') ? base.mid(1).toInt() : 0;
        const QStringList size = base.mid(1).split('x');
        if (m_status != 0 || !base.startsWith('p') || size.size() != 2)
            return VLImage<KTRGBA32i, 128, 128>();
        VLImage<KTRGBA32i, 128, 128> picture(size[0].toInt(), size[1].toInt());
        picture.Fill(KTRGBA32i(0xFF4080C0u));
        return picture;
    }
    int GetStatus() const override { return m_status; }
    // Static because CreateReader makes a new reader for each request, and the tests hold no
    // pointer to them. The list outlives a test, so the fixture's SetUp clears it.
    static QStringList reads;

private:
    int m_status = 0;
};
QStringList StatusReader::reads;

// Writes nothing and reports the status the test chose.
class StatusWriter : public VLFixtureWriter
{
public:
    using VLFixtureWriter::VLFixtureWriter;
    // Records the attempt whatever the status, so a name in writes means that a write was tried,
    // not that it was reported as a success.
    void WriteDocument(KTDocumentInterface*, const QString& fileName, const QByteArray&, bool, QWidget*) override
    {
        writes.append(QFileInfo(fileName).fileName());
    }
    // Forwards to the other overload, so a write is recorded once whichever of the two is called.
    void WriteDocument(KTDocumentInterface* document, const QString& fileName, bool prompt, QWidget* parent) override
    {
        WriteDocument(document, fileName, QByteArray(), prompt, parent);
    }
    int GetStatus() const override { return status; }
    // As the real writers: the layered format keeps every layer.
    int GetFormatFlags(const QString& extension) const override
    {
        // This answer separates the flat formats from the layered one: with three layers, png and
        // jpg bring up the question about losing layers and velx does not.
        return extension == "velx" ? int(VLImageFileWriter::FormatKeepsLayers) : 0;
    }
    static QStringList writes;
    // Static for the same reason as writes: a test sets it before the command, and the writer made
    // during the command reports it.
    static int status;
};
QStringList StatusWriter::writes;
int StatusWriter::status = 0;

// Offers three formats, each in its own group, so that a file dialog filter can name one format
// alone. One reader and one writer serve all three.
class StatusFiles : public VLFixtureFilePlugin
{
public:
    StatusFiles()
    {
        AddFormat("png", 3);
        AddFormat("jpg", 3);
        AddFormat("velx", 3 | VLImageFileWriter::FormatKeepsLayers);
        AddGroup("{00000000-0000-0000-0000-000000000010}", "Layered", {"velx"});
        AddGroup("{00000000-0000-0000-0000-000000000011}", "PNG", {"png"});
        AddGroup("{00000000-0000-0000-0000-000000000012}", "JPEG", {"jpg"});
        // The identifier has to equal kReader, which CreateReaderByUID compares against. The
        // writer's entry is tied to kWriter in the same way.
        AddReader("{F2000000-0000-0000-0000-000000000001}", {"png", "jpg", "velx"});
        AddWriter("{F2000000-0000-0000-0000-000000000002}", {"png", "jpg", "velx"});
    }
    VLImageFileReader* CreateReader(const QString& extension) override
    {
        // The suffix is compared in lower case, so "JPG" finds the reader as well. A null return
        // for anything else leads to the "Unsupported file format" message that the Place Embedded
        // test expects for "picture.xyz".
        if (!QStringList{"png", "jpg", "velx"}.contains(extension.toLower()))
            return nullptr;
        return new StatusReader(kReader, {"png", "jpg", "velx"}, ReaderCounter());
    }
    VLImageFileReader* CreateReaderByUID(const QString& uid) override
    {
        // The reader is the same for all three suffixes; "png" is passed just because it gets
        // through the check in CreateReader.
        return uid == kReader ? CreateReader("png") : nullptr;
    }
    VLImageFileWriter* CreateWriter(const QString& extension) override
    {
        if (!QStringList{"png", "jpg", "velx"}.contains(extension.toLower()))
            return nullptr;
        // Each writer gets a counter of its own, starting at zero, so no count is shared between
        // two writers.
        return new StatusWriter(kWriter, {"png", "jpg", "velx"}, std::make_shared<QAtomicInt>(0));
    }
    VLImageFileWriter* CreateWriterByUID(const QString& uid) override
    {
        return uid == kWriter ? CreateWriter("png") : nullptr;
    }
    static constexpr const char* kReader = "{F2000000-0000-0000-0000-000000000001}";
    static constexpr const char* kWriter = "{F2000000-0000-0000-0000-000000000002}";
};

// Runs the document I/O tool in the main window with StatusFiles as a file plugin. SetUp resets
// what the reader and writer classes keep in static members, so one test's reads, writes and
// status don't reach the next.
class DocumentIOTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The manager is given the address of a member, so it has to be released before the
        // fixture object is destroyed. TearDown does that, since the members go after it has run.
        VLImageFileManager::GetInstance()->Register(&files);
        StatusReader::reads.clear();
        StatusWriter::writes.clear();
        StatusWriter::status = 0;
        // Loaded last, when the formats are already registered.
        Load({{"Document I/O", [] { return new VLDocumentIO; }}});
    }
    void TearDown() override
    {
        // The window and the tool come down first and the file manager they use goes after them.
        // The files member is still alive at that point.
        WorkshopTest::TearDown();
        VLImageFileManager::ReleaseInstance();
    }
    // Puts a real file into the temporary folder and returns its full path. The local QFile closes
    // on return, which flushes the content before a test opens it. One byte is enough for a
    // picture, as StatusReader goes by the name.
    QString File(const QString& name, const QByteArray& content = "x")
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // A document of three layers (the cache layer counted) in a window,
    // remembered as read from path.
    KTDocumentInterface* Layered(const QString& path)
    {
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(40, 30));
        document->InsertLayer("One", 1);
        document->InsertLayer("Two", 2);
        document->SetDocumentName(QFileInfo(path).fileName());
        // A state other than 0 marks unsaved changes. The save tests look for 0 to tell that a
        // save counted.
        document->SetDocumentState(2);
        // No file is created at path; it serves as the remembered target of a later Save.
        EXPECT_TRUE(main->AddDocument(document, path, QByteArray()));
        return document;
    }
    int Documents() const { return main->GetDocumentArea()->DocumentsCount(); }

    StatusFiles files;
    QTemporaryDir folder;
};

} // namespace

TEST_F(DocumentIOTest, EveryReaderStatusHasItsAnswer)
{
    struct Case
    {
        int status;
        QString text;  // empty: no message
    };
    // %1 takes the full path. Status 64 is left out because it has a message and a stop rule of
    // its own, tested next. 300 also has the bits 4, 8 and 32 of other rows set, yet the general
    // read error is expected for it.
    const Case cases[] = {
        {1, {}},
        {2, "File \"%1\" cannot be opened. File is not found."},
        {4, "File \"%1\" cannot be opened. File is not accessible."},
        {8, "Cannot open the image. Maximum dimentions exceeded."},
        {16, "File \"%1\" cannot be opened. Image is broken."},
        {32, "File \"%1\" cannot be opened. Image data is not supported."},
        {256, "File \"%1\" cannot be opened. Unexpected read error."},
        // Outside the table: a read error all the same, never silence.
        {300, "File \"%1\" cannot be opened. Unexpected read error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Forgets the calls of the previous case, so that the count of one message below holds for
        // this case alone.
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        // The file does exist, so even "File is not found" for "s2.png" comes from the status the
        // reader reports and not from the disk.
        const QString path = File(QStringLiteral("s%1.png").arg(c.status));
        EXPECT_FALSE(VLImageFileManager::GetInstance()->Open(QStringList{path}));
        EXPECT_EQ(Documents(), 0);
        // Status 1 is a silent refusal: Open still answers false and adds no document, but the
        // user sees nothing.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
            continue;
        }
        // An assertion rather than an expectation, because the next line takes element 0 and must
        // not run on an empty list.
        ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
        const KTKernelTesting::MessageBoxCall call = KTKernelTesting::MessageBoxCalls().at(0);
        EXPECT_EQ(call.title, "Warning");
        // The text for status 8 names no file. QString::arg on a string without a place marker
        // would log a warning, so that text is compared as it is.
        EXPECT_EQ(Plain(call.text), c.text.contains("%1") ? c.text.arg(path) : c.text);
        EXPECT_EQ(call.buttons, QList<int>{KTMessageBox::Close});
    }
}

TEST_F(DocumentIOTest, AListStopsAtAFileThatNeedsMoreMemoryThanIsFree)
{
    // The middle name makes the reader report 64. The third file is sound, so its absence from the
    // reads shows that the list was abandoned and not that a read failed.
    const QStringList list{File("first.png"), File("s64.png"), File("third.png")};
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    // True although the second file failed: one document opened is enough for this answer.
    EXPECT_TRUE(VLImageFileManager::GetInstance()->Open(list));
    EXPECT_EQ(StatusReader::reads, (QStringList{"first.png", "s64.png"}));
    EXPECT_EQ(Documents(), 1);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(Plain(KTKernelTesting::MessageBoxCalls().at(0).text),
              QStringLiteral("File \"%1\" Not enough memory. Please close some files.").arg(list.at(1)));

    // Opening it again shows its window and adds nothing, also by a link.
    const QString link = folder.filePath("link.png");
    // The link has another path but leads to first.png, so a comparison of path strings alone
    // would take it for a new file.
    ASSERT_TRUE(QFile::link(list.at(0), link));
    for (const QString& again : {list.at(0), link})
        EXPECT_FALSE(VLImageFileManager::GetInstance()->Open(QStringList{again}));
    EXPECT_EQ(Documents(), 1);
    EXPECT_EQ(StatusReader::reads.size(), 2);
}

TEST_F(DocumentIOTest, OnlyRegularFilesReachAReader)
{
    const QString pipe = folder.filePath("a.png");
    // Opening a named pipe for reading blocks until someone writes to it, which would hang the
    // program. The name ends in a readable suffix, so the refusal has to come from the kind of
    // file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_FALSE(VLImageFileManager::GetInstance()->Open(QStringList{pipe}));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(Plain(KTKernelTesting::MessageBoxCalls().at(0).text),
              QStringLiteral("File \"%1\" cannot be opened. Unsupported file format.").arg(pipe));
    EXPECT_TRUE(StatusReader::reads.isEmpty());
}

// A batch file opens in a batch tab, keeping its format; a damaged one says
// why instead of passing for an empty batch.
TEST_F(DocumentIOTest, ABatchFileIsReadBeforeItOpensAndADamagedOneSaysWhy)
{
    KTBatchDocument sample;
    // The upper-case suffix checks that batch files are recognised whatever the case. The content
    // is a default batch document, so the format read back below should be the original-format
    // value.
    const QString good = File("X.BATCH", sample.Serialize(nullptr).toUtf8());
    EXPECT_TRUE(VLImageFileManager::GetInstance()->Open(QStringList{good}));
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(Documents(), 1);
    KTBatchDocument* opened = KTDocumentManager::Instance()->GetCurrentBatchDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocumentName(), "X.BATCH");
    // Reading the settings in must not count as an edit, or closing an untouched batch would look
    // like losing changes.
    EXPECT_EQ(opened->ModificationState(), 0);
    QString format;
    QByteArray options;
    opened->GetOutputSettings()->GetFormat(format, options);
    EXPECT_EQ(format, KTBatchOutputSettings::GetOriginalFormat());

    const QByteArray text = sample.Serialize(nullptr).toUtf8();
    // Half of the serialized text breaks off in the middle, so it can't be read back as a whole.
    // The expected message is the one image reads give for status 256.
    const QString cut = File("cut.batch", text.left(text.size() / 2));
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    EXPECT_FALSE(VLImageFileManager::GetInstance()->Open(QStringList{cut}));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(Plain(KTKernelTesting::MessageBoxCalls().at(0).text),
              QStringLiteral("File \"%1\" cannot be opened. Unexpected read error.").arg(cut));
    // Still the one tab from the good file: the damaged one left none behind.
    EXPECT_EQ(Documents(), 1);
}

// "Don't save" in the incomplete-document dialog is no save: nothing is
// written and the command answers false. "Save" writes the flat file and
// leaves the document changed; File > Save says saved only after a write.
TEST_F(DocumentIOTest, DontSaveWritesNothingAndAFlatSaveLeavesTheDocumentChanged)
{
    // Layers plus a .jpg target is the combination that raises the question; the state of 2 set by
    // Layered gives the save something to do.
    KTDocumentInterface* document = Layered(folder.filePath("three.jpg"));
    QSignalSpy saved(KTDocumentManager::Instance(), &KTDocumentManager::CurrentDocumentSaved);
    QAction* save = VLMenuManager::GetAction(VLMenuManager::FileMenu, 6);
    ASSERT_TRUE(save && save->isEnabled());
    // The question appears only while this setting is on, and another test here turns it off by
    // way of the dialog.
    VLApplication::SetWarnAboutLayerInfo(true);
    // The dialog's results, as these tests use them, are 0 for "Don't save", 1 for "Save" and 2
    // for "Save as".
    KTKernelTesting::AnswerDialog(0);
    // Called directly for its return value, which a menu action can't give. The trigger below
    // covers the signal, so the dialog runs twice in all.
    EXPECT_FALSE(VLImageFileManager::GetInstance()->Save(document));
    KTKernelTesting::AnswerDialog(0);
    save->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 2);
    EXPECT_TRUE(StatusWriter::writes.isEmpty());
    EXPECT_NE(document->GetDocumentState(), 0);
    EXPECT_EQ(saved.count(), 0);

    KTKernelTesting::AnswerDialog(1);
    save->trigger();
    EXPECT_EQ(StatusWriter::writes, QStringList{"three.jpg"});
    EXPECT_NE(document->GetDocumentState(), 0);
    // The signal follows the write and not the state: it is sent once although the document still
    // counts as changed, since the flat file lacks its layers.
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(DocumentIOTest, AFailedWriteSaysWhyAndIsNoSave)
{
    struct Case
    {
        int status;
        QString text;
    };
    // Status 4 is the silent one for writers: no message, but the document stays changed and no
    // saved signal is sent.
    const Case cases[] = {
        {1, "File \"%1\" cannot be saved. File is locked."},
        {2, "File \"%1\" cannot be saved. Unexpected write error."},
        {4, {}},
    };
    const QString path = folder.filePath("one.png");
    KTDocumentInterface* document = AddDocument("one.png");
    // Gives the document a file to save to, and this is the path the messages must name.
    KTDocumentManager::Instance()->SetDocumentFilePath(document, path, QByteArray());
    QSignalSpy saved(KTDocumentManager::Instance(), &KTDocumentManager::CurrentDocumentSaved);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        KTKernelTesting::Reset();
        KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
        // Set anew in each round, so that the check for 2 after the trigger speaks about this
        // write and not an earlier one.
        document->SetDocumentState(2);
        StatusWriter::status = c.status;
        VLMenuManager::GetAction(VLMenuManager::FileMenu, 6)->trigger();
        EXPECT_EQ(document->GetDocumentState(), 2);
        // The spy lives through all three cases, so 0 here covers the failures so far, and the 1
        // at the end belongs to the successful save alone.
        EXPECT_EQ(saved.count(), 0);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
        } else {
            ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
            EXPECT_EQ(Plain(KTKernelTesting::MessageBoxCalls().at(0).text), c.text.arg(path));
        }
    }
    // One layer saves unasked, and counts as saved.
    StatusWriter::status = 0;
    // Sets the count of dialog runs back, so that 0 below means this save asked nothing.
    KTKernelTesting::Reset();
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 6)->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 0);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(DocumentIOTest, PrintConvertsTheCompositionToTheWorkingProfile)
{
    KTDocumentInterface* document = AddDocument("print.png");
    VLImageRGBA32 green(200, 150, true);
    // Fully opaque, so the composed pixel keeps exactly these values and can be compared with the
    // printed one.
    green.Fill(KTRGBA32i(qRgba(40, 200, 60, 255)));
    ASSERT_TRUE(document->SetLayerImage(1, green));
    std::atomic<bool> cancelled{false};
    // Printing takes the composed picture, so it has to be rebuilt after the layer's image was
    // replaced. The flag stays false, which lets the work run to its end.
    document->RebuildComposition(cancelled);
    VLCMSManager::InitInstance(VLApplication::GetResourcePath() + QStringLiteral("/colormanagement"));
    struct Release
    {
        // A failed ASSERT returns from the test early, and this destructor releases the manager on
        // that path too. The profiles are declared after it and are therefore destroyed before the
        // manager goes.
        ~Release() { VLCMSManager::ReleaseInstance(); }
    } release;
    VLCMSManager* cms = VLCMSManager::GetInstance();
    ASSERT_NE(cms, nullptr);
    VLCMSProfile other;
    ASSERT_TRUE(other.Load(VLApplication::GetResourcePath() + "/colormanagement/compatibleWithAdobeRGB1998.icc"));
    // There is no break, so the lowest suitable index wins: if 2 and 0 both qualify, 2 is set
    // first and then replaced by 0. A working profile equal to the document's would leave nothing
    // to convert.
    for (int i = cms->GetRGBProfileCount() - 1; i >= 0; --i) {
        if (cms->GetRGBProfile(i) != other && !cms->GetRGBProfile(i).IsEmpty())
            cms->SetWorkingRGBIndex(i);
    }
    const VLCMSProfile working = cms->GetRGBProfile(cms->GetWorkingRGBIndex());
    ASSERT_NE(other, working) << cms->GetRGBProfileCount();
    ASSERT_FALSE(working.IsEmpty());
    // An empty transform would convert nothing. Its own error text goes into the failure, as the
    // cause may lie in either profile.
    ASSERT_FALSE(VLCMSTransform(other, working).IsEmpty()) << VLCMSTransform(other, working).GetError().toStdString();
    // In the working profile the picture prints as composed.
    document->SetICCProfile(working);
    const QImage same = VLDocumentIO::PrintImage(document);
    ASSERT_EQ(same.size(), QSize(200, 150));
    EXPECT_EQ(QColor(same.pixel(100, 70)), QColor(40, 200, 60));
    // In another it is converted, pixel for pixel as the transform does.
    document->SetICCProfile(other);
    const QImage converted = VLDocumentIO::PrintImage(document);
    // Starts from the unconverted print, so the same transform applied by hand gives the picture
    // that PrintImage should have made.
    QImage expected = same;
    VLCMSTransform(other, working)(expected);
    // Without this check the comparison below would also pass if neither picture had been changed.
    EXPECT_NE(converted.pixel(100, 70), same.pixel(100, 70));
    // QImage compares formats as well as pixels, so both sides are brought to one format first.
    EXPECT_EQ(converted.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

// File > Print runs the real preview over the document; only a printed job
// keeps the dialog's settings.
TEST_F(DocumentIOTest, PrintShowsThePreviewAndKeepsSettingsOnlyWhenPrinted)
{
    // The setting lives in the application's user values and not in the fixture, so it is emptied
    // before the test and again at its end.
    VLApplication::SetUserValue("DocumentIO/Printer", QVariant());
    KTDocumentInterface* document = AddDocument("print.png");
    QAction* print = VLMenuManager::GetAction(VLMenuManager::FileMenu, 111);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->text(), "Print");
    EXPECT_EQ(print->shortcut(), QKeySequence(QKeySequence::Print));
    ASSERT_TRUE(print->isEnabled());
    QString title;
    // Runs in place of the user while the preview is open, the one moment at which the lock can be
    // seen. Returning 0 closes the dialog without printing.
    KTKernelTesting::AnswerDialog([&title, document](KTDialog* dialog) {
        title = dialog->windowTitle();
        EXPECT_TRUE(document->GetLockState());
        return 0;
    });
    print->trigger();
    EXPECT_EQ(title, "print.png");
    EXPECT_FALSE(VLApplication::GetUserValue("DocumentIO/Printer").isValid());
    // The lock has to end with the dialog, also when nothing was printed, or the document would
    // stay closed to editing.
    EXPECT_FALSE(document->GetLockState());

    // A result of 1 stands for a printed job, and only then does the printer setting become a
    // non-empty byte array.
    KTKernelTesting::AnswerDialog(1);
    print->trigger();
    EXPECT_FALSE(VLApplication::GetUserValue("DocumentIO/Printer").toByteArray().isEmpty());
    VLApplication::SetUserValue("DocumentIO/Printer", QVariant());
}

// A name typed without a suffix takes the selected filter's; an existing
// file of that name is replaced only after one question, and No shows the
// dialog again. A typed writable suffix stands as it is.
TEST_F(DocumentIOTest, SaveAsCompletesATypedNameAndAsksOnceBeforeReplacing)
{
    KTDocumentInterface* document = AddDocument("Untitled-1");
    // Exists under the completed name. The user types "holiday", the filter adds .jpg, and it is
    // "holiday.jpg" that must be checked for replacing, not the typed text.
    const QString existing = File("holiday.jpg");
    KTKernelTesting::AnswerFileDialog({folder.filePath("holiday")}, "JPEG (*.jpg)");
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    // The second pair of answers is for the dialog that returns after No. In all the file dialog
    // and the question each come up twice, and the one write follows the Yes.
    KTKernelTesting::AnswerFileDialog({folder.filePath("holiday")}, "JPEG (*.jpg)");
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 7)->trigger();
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().size(), 2);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 2);
    for (const KTKernelTesting::MessageBoxCall& call : KTKernelTesting::MessageBoxCalls())
        EXPECT_EQ(call.text, "holiday.jpg already exists.\nDo you want to replace it?");
    EXPECT_EQ(StatusWriter::writes, QStringList{"holiday.jpg"});
    EXPECT_EQ(document->GetDocumentName(), "holiday.jpg");
    EXPECT_EQ(document->GetDocumentState(), 0);

    KTKernelTesting::Reset();
    // The typed .png goes against the selected JPEG filter and wins. No such file exists yet, so
    // no question is due either.
    KTKernelTesting::AnswerFileDialog({folder.filePath("again.png")}, "JPEG (*.jpg)");
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 7)->trigger();
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(StatusWriter::writes.last(), "again.png");
}

// Export writes a copy in the quick-export format's group (never the
// layered one's); the document keeps its name, path and state.
TEST_F(DocumentIOTest, ExportWritesACopyAndLeavesTheDocumentAsItWas)
{
    VLMainToolBar* bar = VLMainToolBar::Instance();
    ASSERT_NE(bar, nullptr);
    const QString format = bar->GetExportFileFormat().toLower();
    // The quick-export format is a setting of the toolbar, and the formats registered here have a
    // flat group for png and jpg only. With another setting there would be nothing to compare, so
    // the test is skipped.
    if (format != "png" && format != "jpg")
        GTEST_SKIP() << "quick-export format " << format.toStdString();
    KTDocumentInterface* document = AddDocument("copy.velx");
    document->SetDocumentState(2);
    QSignalSpy saved(KTDocumentManager::Instance(), &KTDocumentManager::CurrentDocumentSaved);
    KTKernelTesting::AnswerFileDialog({folder.filePath("out")});
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 8)->trigger();
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1);
    // With png as the export format the whole filter is "PNG (*.png)". Comparing the full string
    // shows that no second group, the layered one included, is on offer.
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(0).filter,
              QStringLiteral("%1 (*.%2)").arg(format == "png" ? "PNG" : "JPEG", format));
    EXPECT_EQ(StatusWriter::writes, QStringList{"out." + format});
    EXPECT_EQ(document->GetDocumentName(), "copy.velx");
    EXPECT_EQ(document->GetDocumentState(), 2);
    // The saved signal is sent for an export too, although the state stays at 2. Code that listens
    // to it can't take it as a sign that the document is unchanged.
    EXPECT_EQ(saved.count(), 1);
}

// A name typed with another writable format's suffix is exported in that
// format, as typed; a name without a suffix gets the export format's. The
// writer's export properties go with the suffix it writes.
TEST_F(DocumentIOTest, ExportWritesTheFormatTheTypedSuffixNames)
{
    VLMainToolBar* bar = VLMainToolBar::Instance();
    ASSERT_NE(bar, nullptr);
    const QString format = bar->GetExportFileFormat().toLower();
    if (format != "png" && format != "jpg")
        GTEST_SKIP() << "quick-export format " << format.toStdString();
    // The one of the two that is not the export format, so the typed suffix is certain to disagree
    // with the filter.
    const QString other = format == "png" ? "jpg" : "png";
    AddDocument("copy.velx");
    KTKernelTesting::AnswerFileDialog({folder.filePath("inv." + other)});
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 8)->trigger();
    KTKernelTesting::AnswerFileDialog({folder.filePath("plain")});
    VLMenuManager::GetAction(VLMenuManager::FileMenu, 8)->trigger();
    // With png as the export format this is "inv.jpg" and "plain.png": the first keeps what was
    // typed, the second is completed.
    EXPECT_EQ(StatusWriter::writes, (QStringList{"inv." + other, "plain." + format}));
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
}

// Save As of a layered document into a flat format asks first, as Save
// does: "Don't save" writes nothing, "Save as" goes on to the layered
// format, "Save" writes the flat file. A single layer is not asked about.
TEST_F(DocumentIOTest, SaveAsOfALayeredDocumentToAFlatFormatAsksFirst)
{
    VLApplication::SetWarnAboutLayerInfo(true);
    KTDocumentInterface* document = Layered(folder.filePath("three.velx"));
    QAction* saveAs = VLMenuManager::GetAction(VLMenuManager::FileMenu, 7);
    ASSERT_NE(saveAs, nullptr);
    // The file dialog comes before the question, because it is the chosen name that tells whether
    // the target is a flat format.
    KTKernelTesting::AnswerFileDialog({folder.filePath("flat.png")});
    KTKernelTesting::AnswerDialog(0);
    saveAs->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_TRUE(StatusWriter::writes.isEmpty());
    // The refused save must not have renamed the document to flat.png.
    EXPECT_EQ(document->GetDocumentName(), "three.velx");

    KTKernelTesting::AnswerFileDialog({folder.filePath("flat.png")});
    KTKernelTesting::AnswerDialog(2);
    // The second name is for the dialog that "Save as" opens. With the one from the first round
    // that makes three file dialogs, and the one at index 2 has to come up with the layered filter
    // selected.
    KTKernelTesting::AnswerFileDialog({folder.filePath("kept.velx")});
    saveAs->trigger();
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 3);
    EXPECT_TRUE(KTKernelTesting::FileDialogCalls().at(2).selectedFilter.contains("velx"));
    EXPECT_EQ(StatusWriter::writes, QStringList{"kept.velx"});

    // flat.png was chosen before but never written, and StatusWriter creates no files, so there is
    // no question about replacing it.
    KTKernelTesting::AnswerFileDialog({folder.filePath("flat.png")});
    KTKernelTesting::AnswerDialog(1);
    saveAs->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 3);
    EXPECT_EQ(StatusWriter::writes, (QStringList{"kept.velx", "flat.png"}));

    // Leaves one layer besides the cache layer. The count of dialog runs then stays at 3 while the
    // file is still written.
    document->DeleteLayer(2);
    KTKernelTesting::AnswerFileDialog({folder.filePath("single.png")});
    saveAs->trigger();
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 3) << "one layer loses nothing";
    EXPECT_EQ(StatusWriter::writes.last(), "single.png");
}

// The batch view's hooks: the first local URL decides a drop, the file
// dialog leaves out the formats a batch never reads, and a chosen folder's
// parent is where the next choice starts.
TEST_F(DocumentIOTest, BatchInputTakesLocalFilesOfReadableFormatsAndFolders)
{
    // SetUp loaded the tool before this batch manager existed. It is loaded again after
    // InitInstance so that its handlers and input actions are found on this manager.
    Unload();
    QTemporaryDir settings;
    KTBatchManager::InitInstance(settings.path());
    struct Release
    {
        ~Release() { KTBatchManager::ReleaseInstance(); }
    } release;
    Load({{"Document I/O", [] { return new VLDocumentIO; }}});
    KTBatchManager* batch = KTBatchManager::Instance();
    ASSERT_NE(batch->InputDragAndDropHandler(), nullptr);
    ASSERT_NE(batch->InputUpdateHandler(), nullptr);
    const QList<QAction*> actions = batch->GetInputActions();
    ASSERT_EQ(actions.size(), 2);
    // The actions have the tool as their parent, which leads back to the object that the loading
    // function created.
    auto* tool = qobject_cast<VLDocumentIO*>(actions.at(0)->parent());
    ASSERT_NE(tool, nullptr);

    // A real folder, because a folder has no suffix to be judged by. The files in the table are
    // not created: "a.JPG" is accepted for its suffix, in any case.
    QDir(folder.path()).mkdir("photos");
    // In the second row the web address is passed over and a.JPG decides. In the third a.txt is
    // the first local entry and refuses the drop, although a folder follows it.
    const struct
    {
        QList<QUrl> urls;
        bool accepted;
    } drops[] = {
        {{QUrl::fromLocalFile(folder.filePath("photos"))}, true},
        {{QUrl("https://example.org/a.jpg"), QUrl::fromLocalFile(folder.filePath("a.JPG"))}, true},
        {{QUrl::fromLocalFile(folder.filePath("a.txt")), QUrl::fromLocalFile(folder.filePath("photos"))}, false},
        {{QUrl("https://example.org/a.jpg")}, false},
        {{}, false},
    };
    for (const auto& drop : drops) {
        QMimeData data;
        // The last row leaves the mime data without any URL list, and the handler has to refuse
        // that as well.
        if (!drop.urls.isEmpty())
            data.setUrls(drop.urls);
        EXPECT_EQ(batch->InputDragAndDropHandler()->IsAccept(data), drop.accepted)
            << (drop.urls.isEmpty() ? std::string() : drop.urls.first().toString().toStdString());
    }

    KTKernelTesting::AnswerFileDialog({folder.filePath("a.jpg")});
    EXPECT_EQ(tool->AskBatchFileNames(), QStringList{folder.filePath("a.jpg")});
    const QString filter = KTKernelTesting::FileDialogCalls().at(0).filter;
    EXPECT_FALSE(filter.contains("velx")) << filter.toStdString();
    EXPECT_TRUE(filter.contains("*.jpg")) << filter.toStdString();
    EXPECT_EQ(VLApplication::GetBatchPathInput(), folder.path());

    // Starts the next choice inside photos. After photos itself is chosen the stored path moves up
    // to its parent, so a neighbouring folder can be picked next time.
    VLApplication::SetBatchPathInput(folder.filePath("photos"));
    KTKernelTesting::AnswerFileDialog({folder.filePath("photos")});
    EXPECT_EQ(tool->AskBatchFolder(), QStringList{folder.filePath("photos")});
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().at(1).dir, folder.filePath("photos"));
    EXPECT_EQ(VLApplication::GetBatchPathInput(), folder.path());
    VLApplication::SetBatchPathInput(QString());
}

// "Don't ask again" with "Save as" remembers the answer and turns the
// question off: the next flat save of a layered document goes to Save As
// with the layered format, unasked.
TEST_F(DocumentIOTest, DontAskAgainRemembersTheAnswerAndTurnsTheQuestionOff)
{
    VLApplication::SetWarnAboutLayerInfo(true);
    // A remembered answer from an earlier run would decide the save without the dialog, so both
    // the switch and the answer are set before the document is saved.
    VLApplication::SetUserValue("DocumentIO/IncompleteInfo", QVariant());
    KTDocumentInterface* document = Layered(folder.filePath("three.png"));
    // Ticks the box before answering "Save as". The plain check for null is needed because EXPECT
    // does not stop the function, and ASSERT can't be used in a lambda that returns a value.
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        auto* box = dialog->findChild<QCheckBox*>();
        EXPECT_NE(box, nullptr);
        if (box)
            box->setChecked(true);
        return 2;
    });
    // An empty answer stands for a cancelled file dialog. Save then answers false and nothing is
    // written, which keeps the document layered and changed for the second round.
    KTKernelTesting::AnswerFileDialog({});
    EXPECT_FALSE(VLImageFileManager::GetInstance()->Save(document));
    ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::FileDialogCalls().at(0).selectedFilter.contains("velx"));
    EXPECT_FALSE(VLApplication::WarnAboutLayerInfo());
    EXPECT_EQ(VLApplication::GetUserValue("DocumentIO/IncompleteInfo").toInt(), 2);

    KTKernelTesting::AnswerFileDialog({});
    EXPECT_FALSE(VLImageFileManager::GetInstance()->Save(document));
    // Still the one run from the first save, while the file dialogs went up to 2: the stored
    // answer took the question's place.
    EXPECT_EQ(KTKernelTesting::DialogRuns(), 1);
    EXPECT_EQ(KTKernelTesting::FileDialogCalls().size(), 2);
    EXPECT_TRUE(StatusWriter::writes.isEmpty());
    // Both values belong to the application and outlive this fixture, so they are put back for
    // whatever runs next.
    VLApplication::SetWarnAboutLayerInfo(true);
    VLApplication::SetUserValue("DocumentIO/IncompleteInfo", QVariant());
}

namespace {

// Place Embedded with the real transform tool, both basic tools of the
// essentials container.
class PlaceEmbeddedTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        VLImageFileManager::GetInstance()->Register(&files);
        Load({}, {{"Transform tool",
                   [] {
                       return new VLOldPluginWrapper(TransformationTool::Instance(), QStringLiteral("Transform tool"),
                                                     QStringLiteral("{B0000000-0000-0000-0000-000000000017}"));
                   }},
                  {"Place Embedded", [this] {
                       // The pointer is kept when the loading function runs, as the tests need the
                       // tool's own action and not the wrapper around it.
                       place = new VLPlaceEmbeddedLayer;
                       return new VLOldPluginWrapper(place, QStringLiteral("Place Embedded"),
                                                     QStringLiteral("{B0000000-0000-0000-0000-000000000031}"));
                   }}});
        // Gives the tests the state behind the free transform: whether it is active, its first
        // frame and target, and the handlers for apply and reset.
        transform = TransformationTool::Instance()->GetPrivate();
        // Drops what loading the tools may have recorded. Dialog answers are switched on after the
        // reset, in the same order as in the failure test below.
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
    }
    void TearDown() override
    {
        // The tools go first, then the window, then the file manager; the files member outlives
        // all three.
        Unload();
        WorkshopTest::TearDown();
        VLImageFileManager::ReleaseInstance();
    }
    KTDocumentInterface* Canvas(const QSize& size)
    {
        KTDocumentInterface* document = AddDocument(QStringLiteral("Canvas"));
        // The size is set after the document was added, so each case can choose a canvas that the
        // fixture's own document does not have.
        document->SetDocumentSize(size);
        return document;
    }
    // File > Place Embedded choosing the file.
    void Place(const QString& name)
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        // Closed by hand because the object is still in scope when the action runs, and its byte
        // might otherwise not be on disk yet.
        file.close();
        KTKernelTesting::AnswerFileDialog({file.fileName()});
        place->GetAction()->trigger();
    }
    KestUndoStack* StackOf(KTDocumentInterface* document) const { return WindowOf(document)->GetView()->GetHistory(); }

    StatusFiles files;
    QTemporaryDir folder;
    VLPlaceEmbeddedLayer* place = nullptr;
    TransformationToolPrivate* transform = nullptr;
};

} // namespace

TEST_F(PlaceEmbeddedTest, APictureIsFittedCentredAndFramedAndApplyKeepsItAsOneRow)
{
    EXPECT_FALSE(place->GetAction()->isEnabled()) << "no document";
    struct Case
    {
        const char* file;
        QSize canvas;
        QRect placed;
    };
    // A larger picture is scaled to fit: 4000 x 1000 on 1000 x 1000 shrinks by 4 to 1000 x 250,
    // with its top at (1000 - 250) / 2 = 375. A smaller one keeps its size: 300 x 200 on 1001 x
    // 1001 is centred at 350.5 and 400.5, rounded down to 350 and 400.
    const Case cases[] = {
        {"p4000x1000.png", QSize(1000, 1000), QRect(0, 375, 1000, 250)},
        {"p1000x4000.png", QSize(1000, 1000), QRect(375, 0, 250, 1000)},
        {"p300x200.png", QSize(1001, 1001), QRect(350, 400, 300, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        KTDocumentInterface* document = Canvas(c.canvas);
        ASSERT_TRUE(place->GetAction()->isEnabled());
        KestUndoStack* stack = StackOf(document);
        // The position before placing. One new row must end up at exactly this index, which is why
        // its text is read at rows and not at rows + 1.
        const int rows = stack->index();
        const uint layers = document->GetLayerCount();
        Place(QString::fromLatin1(c.file));
        ASSERT_EQ(document->GetLayerCount(), layers + 1);
        EXPECT_EQ(document->GetLayerRect(1), c.placed);
        EXPECT_EQ(document->GetLayerName(1), QFileInfo(QString::fromLatin1(c.file)).completeBaseName());
        ASSERT_TRUE(transform->IsActive()) << "the free transform starts on the placed picture";
        EXPECT_FALSE(place->GetAction()->isEnabled()) << "the transformation locks the document";
        EXPECT_EQ(transform->GetInitialRect(), c.placed);
        transform->ApplyClicked();
        EXPECT_FALSE(transform->IsActive());
        EXPECT_TRUE(place->GetAction()->isEnabled()) << "unlocked again";
        // The placing and the transformation share one macro that stays open while the frame is
        // shown. Applying has to close it, or later edits would be swallowed by the same row.
        EXPECT_FALSE(stack->isMacroInProgress());
        ASSERT_EQ(stack->index(), rows + 1);
        EXPECT_EQ(stack->text(rows), QStringLiteral("Place Embedded"));
        EXPECT_EQ(document->GetLayerCount(), layers + 1);
        // A single undo takes away the layer and its transformation together.
        stack->undo();
        EXPECT_EQ(document->GetLayerCount(), layers);
    }
}

TEST_F(PlaceEmbeddedTest, CancellingTakesThePlacingBackWithTheSelection)
{
    KTDocumentInterface* document = Canvas(QSize(200, 100));
    // 30 x 20 at (10, 10), the rectangle that must come back after the cancel.
    VLImageRGBA32 mask(30, 20, false);
    mask.Fill(KTRGBA32i(0xFFFFFFFFu));
    document->SetSelectionMask(mask, QPoint(10, 10));
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    const uint layers = document->GetLayerCount();
    Place(QStringLiteral("p50x40.png"));
    ASSERT_TRUE(transform->IsActive());
    EXPECT_FALSE(document->HasSelection()) << "the placing clears the selection";
    // With the selection still there the frame might act on the selected area; the target has to
    // be the placed layer.
    EXPECT_EQ(transform->GetTarget(), TransformTarget::Layer);
    // Cancels the transformation. That must take back the open macro as a whole, the cleared
    // selection included, and not just the last change of the frame.
    transform->ResetClicked();
    EXPECT_FALSE(stack->isMacroInProgress());
    EXPECT_EQ(stack->index(), rows);
    EXPECT_EQ(document->GetLayerCount(), layers);
    EXPECT_EQ(document->GetSelectionGeometry(), QRect(10, 10, 30, 20));
}

TEST_F(PlaceEmbeddedTest, AFailedReadOrPushAddsNothingAndLeavesNoMacro)
{
    KTDocumentInterface* document = Canvas(QSize(200, 100));
    KestUndoStack* stack = StackOf(document);
    const int rows = stack->index();
    const uint layers = document->GetLayerCount();

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    // The reader reports 8 along with an empty picture. This message carries no path, so it is
    // compared without removing soft hyphens.
    Place(QStringLiteral("s8.png"));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, QStringLiteral("Cannot open the image. Maximum dimentions exceeded."));
    EXPECT_EQ(document->GetLayerCount(), layers);

    // A suffix without a reader is said so, not asserted.
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Close);
    // StatusFiles has no reader for .xyz, so the refusal comes before any picture is read.
    Place(QStringLiteral("picture.xyz"));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(Plain(KTKernelTesting::MessageBoxCalls()[0].text).endsWith("cannot be opened. Unsupported file format."));

    // The picture itself is readable, so the failure can come only from the push. The
    // transformation must not start then, and the macro must not stay open with nothing in it.
    VLPlaceEmbeddedLayer::FailNextPushForTesting();
    Place(QStringLiteral("p20x20.png"));
    EXPECT_FALSE(transform->IsActive());
    EXPECT_FALSE(stack->isMacroInProgress());
    EXPECT_EQ(stack->index(), rows);
    EXPECT_EQ(document->GetLayerCount(), layers);

    // The dialog cancelled: nothing.
    KTKernelTesting::AnswerFileDialog({});
    place->GetAction()->trigger();
    EXPECT_EQ(document->GetLayerCount(), layers);
    EXPECT_EQ(stack->index(), rows);
}
