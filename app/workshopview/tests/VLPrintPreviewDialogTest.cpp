// The print preview: the settings record, the zoom mapping, the placement of
// the image and real printing into PDF files read back with the poppler
// tools.

#include "VLPrintPreviewDialog.h"
#include "VLTestSupport.h"

#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <TransformationCenterPointControl.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Drives the print preview dialog through its child widgets, looked up by object name, and checks
// the numbers, transforms, settings bytes and PDF files that result. Tests without printing set
// widgets on a dialog that is not executed and read the outcome straight back. Printing goes
// through RunPrinting, which queues a script with KTKernelTesting and then calls Exec; the script
// fills the fields, clicks Print and waits for the job. File dialogs and message boxes get queued
// answers too, so these have to be in place before Exec, and Reset has to clear the recorded calls
// before a test counts them again.
class PrintPreviewTest : public ::testing::Test
{
protected:
    // A failed assertion here makes gtest skip the test body, so no test writes into an invalid
    // temporary folder; TearDown still runs and switches the testing mode off again.
    void SetUp() override
    {
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        ASSERT_TRUE(folder.isValid());
    }
    // Reset comes before the mode is switched off, so answers a failed test left unused do not
    // reach the next one.
    void TearDown() override
    {
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
    }

    // The search goes by object name and type, so renaming a widget in the form or changing its
    // class makes the tests fail here with the name in the message.
    template <class T>
    static T* Child(QWidget* dialog, const char* name)
    {
        T* child = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Looks an entry up by its data, not by its text or position, so reordering or translating a
    // list does not disturb the tests. The assertion leaves this helper alone; the calling test
    // goes on after the failure.
    static void Select(QWidget* dialog, const char* list, int data)
    {
        auto* combo = Child<QComboBox>(dialog, list);
        const int index = combo->findData(data);
        ASSERT_GE(index, 0) << list << " " << data;
        combo->setCurrentIndex(index);
    }
    // The PDF entry, A3 portrait at 300 dpi, top-left anchor, 10 mm margins.
    static void PdfA3(VLPrintPreviewDialog* dialog)
    {
        // The PDF entry is expected as the last one, behind however many real printers the machine
        // has. The assertion on the name catches a list that ends differently, before any settings
        // go to a real printer.
        auto* printers = Child<QComboBox>(dialog, "m_pPrinter");
        printers->setCurrentIndex(printers->count() - 1);
        ASSERT_EQ(printers->currentText(), VLPrintPreviewDialog::PdfPrinterName());
        Select(dialog, "m_pPageSize", QPageSize::A3);
        Select(dialog, "m_pDPI", 300);
        Child<TransformationCenterPointControl>(dialog, "m_pAlignment")
            ->SetState(TransformationCenterPointControl::CP_LEFT_TOP);
        // The fields take the value in the unit the dialog currently shows. 10 means millimetres
        // as long as a test has not switched the unit before calling this.
        Child<QDoubleSpinBox>(dialog, "m_pLeftMargin")->setValue(10);
        Child<QDoubleSpinBox>(dialog, "m_pTopMargin")->setValue(10);
    }
    // click() runs the connected slots before it returns, so a refused or very quick job may be
    // over by the time this comes back.
    static void ClickPrint(QWidget* dialog)
    {
        Child<QDialogButtonBox>(dialog, "m_pButtonBox")->button(QDialogButtonBox::Ok)->click();
    }
    // Gives an empty string when the program is not on the search path, which is what the PDF test
    // uses to skip itself.
    static QString Tool(const char* name) { return QStandardPaths::findExecutable(QLatin1String(name)); }
    // Takes the number out of pdfinfo's "Pages:" line, so "Pages:   3" gives 3. Without such a
    // line the answer is -1, which matches no expected number of copies.
    static int PdfPages(const QString& path)
    {
        QProcess info;
        info.start(Tool("pdfinfo"), {path});
        EXPECT_TRUE(info.waitForFinished(VLTest::Scaled(60000)));
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    // With -singlefile pdftoppm writes the first page alone and adds no page number to the name,
    // so the file is exactly page.png. At 72 dpi one pixel is one PDF point. A later call
    // overwrites the file, but the image has been loaded by then.
    QImage RenderFirstPage(const QString& path)
    {
        QProcess render;
        const QString base = folder.path() + "/page";
        render.start(Tool("pdftoppm"), {"-r", "72", "-png", "-singlefile", path, base});
        EXPECT_TRUE(render.waitForFinished(VLTest::Scaled(60000)));
        return QImage(base + ".png");
    }
    // Runs the dialog: the script prepares it, presses Print and waits for
    // the job; the answer of Exec.
    static int RunPrinting(VLPrintPreviewDialog* dialog, std::function<void(VLPrintPreviewDialog*)> prepare,
                           bool* printed = nullptr)
    {
        // The script must be queued before Exec, since Exec does not return until the dialog has
        // its answer.
        KTKernelTesting::AnswerDialog([dialog, prepare, printed](KTDialog*) {
            prepare(dialog);
            // The spy has to exist before the click: a job that ends within the click would
            // otherwise send its signal unheard, and the wait below would run into its timeout.
            QSignalSpy finished(dialog, &VLPrintPreviewDialog::PrintFinished);
            ClickPrint(dialog);
            // A disabled dialog means that a job is under way. A refused job leaves it enabled and
            // sends nothing, so waiting then would cost the full minute and fail.
            if (finished.isEmpty() && !dialog->isEnabled()) {
                EXPECT_TRUE(finished.wait(VLTest::Scaled(60000)));
            }
            if (printed)
                *printed = !finished.isEmpty() && finished.first().first().toBool();
            // A dialog still running after the job has not closed itself. It has to be usable
            // again, and the script rejects it so that Exec can return; the tests of failed jobs
            // see this as 0.
            if (dialog->IsRunning()) {
                EXPECT_TRUE(dialog->isEnabled());
                dialog->Reject();
            }
            return dialog->Result();
        });
        return dialog->Exec(true);
    }

    QTemporaryDir folder;
};

TEST_F(PrintPreviewTest, TheZoomMapping)
{
    // The expected numbers lie on two straight lines that meet at 100 percent. Above zero a step
    // is worth 10 percent, so 250 gives (250 - 100) / 10 = 15; below zero it is worth about 2.5,
    // so 50 gives -20.
    EXPECT_NEAR(VLPrintPreviewDialog::ZoomPercent(-40), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(VLPrintPreviewDialog::ZoomPercent(0), 100);
    EXPECT_DOUBLE_EQ(VLPrintPreviewDialog::ZoomPercent(40), 500);
    EXPECT_EQ(VLPrintPreviewDialog::ZoomSliderValue(250), 15);
    EXPECT_EQ(VLPrintPreviewDialog::ZoomSliderValue(50), -20);
    EXPECT_EQ(VLPrintPreviewDialog::ZoomSliderValue(100), 0);

    VLPrintPreviewDialog dialog;
    // Field and slider drive each other. The second half needs a field with at least two decimals
    // and a minimum no higher than 0.01, or the lowest slider position would come back rounded or
    // clamped.
    Child<QDoubleSpinBox>(&dialog, "m_pViewportScale")->setValue(250);
    EXPECT_EQ(Child<QAbstractSlider>(&dialog, "m_pViewportScaleSlider")->value(), 15);
    Child<QAbstractSlider>(&dialog, "m_pViewportScaleSlider")->setValue(-40);
    EXPECT_NEAR(Child<QDoubleSpinBox>(&dialog, "m_pViewportScale")->value(), 0.01, 1e-9);
}

TEST_F(PrintPreviewTest, UnitsConvertTheLengths)
{
    EXPECT_DOUBLE_EQ(VLPrintPreviewDialog::ConvertLength(25.4, VLPrintPreviewDialog::Millimeter,
                                                         VLPrintPreviewDialog::Inch),
                     1);
    VLPrintPreviewDialog dialog;
    auto* margin = Child<QDoubleSpinBox>(&dialog, "m_pLeftMargin");
    margin->setValue(25.4);
    // Switching the unit converts the value together with its range and suffix. The limits of
    // 39.37 in are 1000 mm / 25.4; a range left at its old numbers would accept lengths 25.4 times
    // too large.
    Child<QComboBox>(&dialog, "m_pUnits")->setCurrentIndex(VLPrintPreviewDialog::Inch);
    EXPECT_DOUBLE_EQ(margin->value(), 1);
    EXPECT_NEAR(margin->maximum(), 39.37, 0.01);
    EXPECT_NEAR(margin->minimum(), -39.37, 0.01);
    EXPECT_EQ(margin->suffix(), " in");
    EXPECT_NEAR(Child<QDoubleSpinBox>(&dialog, "m_pXOffset")->maximum(), 39.37, 0.01);
    // A standard page: read-only fields with the page's own size.
    Select(&dialog, "m_pPageSize", QPageSize::A4);
    // The unit is still inches here, so the A4 width of 210 mm shows as 210 / 25.4 = 8.27.
    EXPECT_TRUE(Child<QDoubleSpinBox>(&dialog, "m_pPageWidth")->isReadOnly());
    EXPECT_NEAR(Child<QDoubleSpinBox>(&dialog, "m_pPageWidth")->value(), 8.27, 0.01);
}

TEST_F(PrintPreviewTest, PlacementScalesAndTurnsTheImage)
{
    VLPrintPreviewDialog dialog;
    PdfA3(&dialog);
    dialog.SetSource(QImage(3000, 1500, QImage::Format_RGB32));
    // "Don't scale" at 300 dpi: 3000 pixels are 3000 device pixels, 10 in.
    const QTransform placed = dialog.CalcAffineTransformation();
    const QRectF mapped = placed.mapRect(QRectF(0, 0, 3000, 1500));
    EXPECT_DOUBLE_EQ(mapped.width(), 3000);
    // The 10 mm margin is 10 / 25.4 * 300 = 118.1 device pixels; the tolerance of one pixel leaves
    // room for rounding to whole pixels.
    EXPECT_NEAR(mapped.left(), 10 / 25.4 * 300, 1);
    EXPECT_EQ(mapped.topLeft(), dialog.GetClipRect().topLeft());

    // "Auto" turns a square image only on a landscape page.
    dialog.SetSource(QImage(100, 100, QImage::Format_RGB32));
    Child<QComboBox>(&dialog, "m_pRotate")->setCurrentIndex(VLPrintPreviewDialog::Auto);
    EXPECT_TRUE(dialog.CalcAffineTransformation().isTranslating() || dialog.CalcAffineTransformation().isIdentity());
    EXPECT_DOUBLE_EQ(dialog.CalcAffineTransformation().m12(), 0);
    Child<QComboBox>(&dialog, "m_pOrientation")->setCurrentIndex(1);
    // m12 is how far y moves for one step in x. At scale 1 a value of 1 sends the image's
    // right-hand direction down the page, while 0, as checked on the portrait page, means no turn.
    EXPECT_DOUBLE_EQ(dialog.CalcAffineTransformation().m12(), 1);  // a quarter turn clockwise

    // "Fit to page" with the ratio kept fills the clip's width.
    Child<QComboBox>(&dialog, "m_pRotate")->setCurrentIndex(VLPrintPreviewDialog::None);
    Child<QRadioButton>(&dialog, "m_pFitToPage")->setChecked(true);
    EXPECT_TRUE(Child<QCheckBox>(&dialog, "m_pKeepRatio")->isEnabled());
    // The page is still landscape from the step above, so the clip is wider than high and the
    // square image is bounded by its height. The width merely has to stay inside.
    const QRectF clip = dialog.GetClipRect();
    const QRectF fitted = dialog.CalcAffineTransformation().mapRect(QRectF(0, 0, 100, 100));
    EXPECT_NEAR(fitted.height(), clip.height(), 1e-6);
    EXPECT_LE(fitted.width(), clip.width() + 1e-6);

    // "Custom" with the ratio kept: either percent sets both.
    Child<QRadioButton>(&dialog, "m_pCustom")->setChecked(true);
    Child<QDoubleSpinBox>(&dialog, "m_pCustomSY")->setValue(50);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dialog, "m_pCustomSX")->value(), 50);
}

TEST_F(PrintPreviewTest, TheSettingsRecord)
{
    VLPrintPreviewDialog dialog;
    PdfA3(&dialog);
    // The fields get values that differ from their neighbours where possible, so that two of them
    // swapped in the record would show up in the comparison.
    Child<QRadioButton>(&dialog, "m_pFitToPage")->setChecked(true);
    Child<QCheckBox>(&dialog, "m_pKeepRatio")->setChecked(false);
    Child<QComboBox>(&dialog, "m_pRotate")->setCurrentIndex(VLPrintPreviewDialog::CCW90);
    Child<QDoubleSpinBox>(&dialog, "m_pXOffset")->setValue(-3.5);
    const QByteArray record = dialog.SaveSettings();

    // The bytes: version, page, unit, resolution, orientation, four margins,
    // mode 1 with its ratio box, anchor, offsets, rotation.
    QByteArray expected;
    {
        QDataStream out(&expected, QIODevice::WriteOnly);
        // The margins go out as left, right, top, bottom. QDataStream writes big-endian, with four
        // bytes for a qint32, eight for a double and one for a bool, which makes 81 bytes here.
        out << qint32(1) << qint32(QPageSize::A3) << qint32(0) << qint32(300) << qint32(0) << 10.0 << 0.0 << 10.0
            << 0.0 << qint32(1) << false << qint32(1) << -3.5 << 0.0 << qint32(3);
    }
    EXPECT_EQ(record.toHex(), expected.toHex());

    VLPrintPreviewDialog restored;
    // The record holds no printer, so the second dialog is put on the PDF entry by hand to compare
    // like with like.
    auto* printers = Child<QComboBox>(&restored, "m_pPrinter");
    printers->setCurrentIndex(printers->count() - 1);
    restored.RestoreSettings(record);
    EXPECT_EQ(restored.SaveSettings().toHex(), record.toHex());
    EXPECT_TRUE(Child<QRadioButton>(&restored, "m_pFitToPage")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&restored, "m_pKeepRatio")->isEnabled());

    // Another version or an empty record changes nothing.
    QByteArray other = record;
    // The version is the first big-endian qint32, so byte 3 is its lowest byte and the record now
    // claims version 2. The empty record reads as version 0.
    other[3] = 2;
    for (const QByteArray& ignored : {other, QByteArray()}) {
        VLPrintPreviewDialog untouched;
        const QByteArray before = untouched.SaveSettings();
        untouched.RestoreSettings(ignored);
        EXPECT_EQ(untouched.SaveSettings().toHex(), before.toHex());
    }

    // A short record reads zeros for what is missing: here everything after
    // the margins, so "Don't scale", no anchor and no rotation.
    VLPrintPreviewDialog shortened;
    // These 36 bytes are the five integers and the first two margins, left and right. The cut
    // falls before the top margin, which therefore comes back as 0 although 10 was saved.
    shortened.RestoreSettings(record.left(4 + 4 + 4 + 4 + 4 + 8 * 2));
    EXPECT_TRUE(Child<QRadioButton>(&shortened, "m_pDontScale")->isChecked());
    EXPECT_EQ(Child<TransformationCenterPointControl>(&shortened, "m_pAlignment")->GetState(),
              TransformationCenterPointControl::CP_NONE);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&shortened, "m_pLeftMargin")->value(), 10);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&shortened, "m_pTopMargin")->value(), 0);
}

TEST_F(PrintPreviewTest, ACustomPageAndAbsurdNumbersComeBackInTheirFields)
{
    QByteArray record;
    {
        QDataStream out(&record, QIODevice::WriteOnly);
        // A custom page adds its width and height right after the page number, and mode 2 adds two
        // percents after the ratio box; the A3 record above has neither. Resolution 12345,
        // orientation 7, anchor 99 and rotation -4 match no choice.
        out << qint32(1) << qint32(QPageSize::Custom) << 8.5 << 11.0 << qint32(VLPrintPreviewDialog::Inch)
            << qint32(12345) << qint32(7) << std::numeric_limits<double>::quiet_NaN() << 1e308 << -1e308 << 0.5
            << qint32(2) << true << 1e308 << 50.0 << qint32(99) << 0.0 << 0.0 << qint32(-4);
    }
    VLPrintPreviewDialog dialog;
    auto* printers = Child<QComboBox>(&dialog, "m_pPrinter");
    printers->setCurrentIndex(printers->count() - 1);
    // Read after the printer is chosen, so that the comparison below measures RestoreSettings
    // alone. An unlisted resolution leaves the current one selected.
    const int dpiBefore = Child<QComboBox>(&dialog, "m_pDPI")->currentIndex();
    dialog.RestoreSettings(record);
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pPageSize")->currentData().toInt(), int(QPageSize::Custom));
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dialog, "m_pPageWidth")->value(), 8.5);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dialog, "m_pPageHeight")->value(), 11);
    EXPECT_FALSE(Child<QDoubleSpinBox>(&dialog, "m_pPageWidth")->isReadOnly());
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pDPI")->currentIndex(), dpiBefore);
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pOrientation")->currentIndex(), 0);
    auto* right = Child<QDoubleSpinBox>(&dialog, "m_pRightMargin");
    // A huge finite number is clamped to the field's limit, whereas the NaN stored for the left
    // margin becomes 0.
    EXPECT_DOUBLE_EQ(right->value(), right->maximum());
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dialog, "m_pLeftMargin")->value(), 0);
    EXPECT_DOUBLE_EQ(Child<QDoubleSpinBox>(&dialog, "m_pCustomSX")->value(), 50);  // kept ratio follows Y
    EXPECT_EQ(Child<QComboBox>(&dialog, "m_pRotate")->currentIndex(), 0);
    EXPECT_EQ(Child<TransformationCenterPointControl>(&dialog, "m_pAlignment")->GetState(),
              TransformationCenterPointControl::CP_CENTER_CENTER);
    // The printer count includes the PDF entry, as it equals the length of the whole list.
    EXPECT_EQ(VLPrintPreviewDialog::GetPrintersCount(), printers->count());
}

TEST_F(PrintPreviewTest, PrintsToAPdfFile)
{
    if (Tool("pdfinfo").isEmpty() || Tool("pdftoppm").isEmpty())
        GTEST_SKIP() << "the poppler tools are not installed";
    QImage pattern(3000, 1500, QImage::Format_RGB32);
    pattern.fill(qRgb(230, 20, 20));
    const struct
    {
        int copies;
        bool color;
    } cases[] = {{1, true}, {3, false}};
    // One copy in colour and three in grey cover both options in two runs. Reset clears the calls
    // of the previous run, without which the count of file dialogs would be 2 in the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copies);
        KTKernelTesting::Reset();
        // The name is given without an extension; the checks below expect the file with ".pdf"
        // added.
        const QString path = folder.path() + QStringLiteral("/print-%1").arg(c.copies);
        KTKernelTesting::AnswerFileDialog({path});
        VLPrintPreviewDialog dialog;
        dialog.SetSource(pattern);
        dialog.setWindowTitle("harbour.velx");
        bool printed = false;
        const int answer = RunPrinting(&dialog,
                                       [&c](VLPrintPreviewDialog* d) {
                                           PdfA3(d);
                                           Child<QSpinBox>(d, "m_pCopiesNumber")->setValue(c.copies);
                                           Child<QCheckBox>(d, "m_pColor")->setChecked(c.color);
                                       },
                                       &printed);
        EXPECT_TRUE(printed);
        // A successful job closes the dialog itself with 1, so the script's Reject is not reached.
        // The proposed file name comes from the window title with its extension replaced.
        EXPECT_EQ(answer, 1);
        ASSERT_EQ(KTKernelTesting::FileDialogCalls().size(), 1);
        EXPECT_EQ(KTKernelTesting::FileDialogCalls()[0].proposedName, "harbour.pdf");
        ASSERT_TRUE(QFileInfo::exists(path + ".pdf"));
        EXPECT_EQ(PdfPages(path + ".pdf"), c.copies);
        const QImage page = RenderFirstPage(path + ".pdf");
        ASSERT_FALSE(page.isNull());
        EXPECT_NEAR(page.width(), 842, 1);  // A3 at 72 dpi
        // The pattern starts at the 10 mm margins and is 10 in wide.
        const int y = 28 + 150;
        int first = -1;
        int last = -1;
        for (int x = 0; x < page.width(); ++x) {
            // White has lightness 255 and the pattern's red (230 + 20) / 2 = 125, so the limit of
            // 200 tells them apart. The row lies 150 pixels below the margin, inside an image 5 in
            // or 360 pixels high.
            const QColor pixel = page.pixelColor(x, y);
            const bool inked = pixel.lightness() < 200;
            if (inked && first < 0)
                first = x;
            if (inked)
                last = x;
        }
        // 10 mm is 10 / 25.4 * 72 = 28.3 pixels, and 3000 pixels at 300 dpi are 10 in or 720
        // pixels. The tolerances allow for blended edge pixels.
        EXPECT_NEAR(first, 28, 1);
        EXPECT_NEAR(last - first + 1, 720, 2);
        EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
        const QColor inside = page.pixelColor(300, y);
        if (c.color) {
            EXPECT_GT(inside.red(), 200);
            EXPECT_LT(inside.green(), 60);
        } else {
            EXPECT_NEAR(inside.red(), inside.green(), 2);
            EXPECT_NEAR(inside.green(), inside.blue(), 2);
        }
    }
}

TEST_F(PrintPreviewTest, AJobThatCannotPrintLeavesTheDialogOpen)
{
    VLPrintPreviewDialog dialog;
    dialog.SetSource(QImage(100, 100, QImage::Format_RGB32));
    // Margins that leave no room: refused before anything starts.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    EXPECT_EQ(RunPrinting(&dialog,
                          [](VLPrintPreviewDialog* d) {
                              PdfA3(d);
                              // 200 + 200 mm is more than the 297 mm width of A3, so nothing is
                              // left between the margins.
                              Child<QDoubleSpinBox>(d, "m_pLeftMargin")->setValue(200);
                              Child<QDoubleSpinBox>(d, "m_pRightMargin")->setValue(200);
                          }),
              0);
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, "The margins leave no room on the page.");
    // The margins are checked before a file name is asked for, so the user does not choose a file
    // for a job that cannot start.
    EXPECT_TRUE(KTKernelTesting::FileDialogCalls().isEmpty());

    // A file that cannot be written: the painter cannot begin.
    KTKernelTesting::Reset();
    const QString path = folder.path() + "/missing/folder/out.pdf";
    KTKernelTesting::AnswerFileDialog({path});
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    // Starts as true, so the false expected below proves that the script ran and found no
    // successful job.
    bool printed = true;
    EXPECT_EQ(RunPrinting(&dialog,
                          [](VLPrintPreviewDialog* d) {
                              // The same dialog is used again and still has the PDF entry and A3
                              // from the first run; putting the margins right is enough to get as
                              // far as the file.
                              Child<QDoubleSpinBox>(d, "m_pLeftMargin")->setValue(10);
                              Child<QDoubleSpinBox>(d, "m_pRightMargin")->setValue(10);
                          },
                          &printed),
              0);
    EXPECT_FALSE(printed);
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls()[0].text, "The page could not be printed.");
}

} // namespace
