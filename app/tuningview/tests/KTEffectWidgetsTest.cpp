/*
 * Tests four effect widgets, for a sign, a watermark, a colour replacement and a colour fill,
 * through their parameter records and their controls. The templates EffectBytes and
 * EffectFromBytes serialize any of the records, and EffectDamaged derives broken versions, which
 * must read as the defaults and log a message. The widget tests share one rule: an edit through a
 * control emits ValueChanged, while SetValue updates the controls silently. Colour dialogs are
 * answered from inside the signal that reports their opening, so no user is needed.
 */
#include "TuningTestSupport.h"

#include <KTAngleSlider.h>
#include <KTCommonComboBox.h>
#include <KTReplaceColorWidget.h>
#include <KTSignWidget.h>
#include <KTWatermarkWidget.h>
#include <VLFillColorWidget.h>
#include <VLColorDialog.h>
#include <VLSlider.h>

#include <KTKernelTesting.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Works for any record with a stream operator, so the tests can compare exact sizes and leading
// text.
template <class Record>
QByteArray EffectBytes(const Record& record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << record;
    return bytes;
}

template <class Record>
Record EffectFromBytes(const QByteArray& bytes)
{
    // The record starts with its defaults and is returned whatever the state of the stream, so a
    // test for damage sees what the operator itself left in it.
    Record record;
    QDataStream stream(bytes);
    stream >> record;
    return record;
}

// The record with one byte of its text changed, and cut inside its text.
QList<QByteArray> EffectDamaged(const QByteArray& good)
{
    QByteArray changed = good;
    // Flips the case of one letter, such as the i of "VLSign", so the length stays right and the
    // text alone is wrong. The cut at 5 bytes is shorter than the text of any record here, and the
    // last entry is empty input.
    changed[3] = char(changed[3] ^ 0x20);
    return {changed, good.left(5), QByteArray()};
}

} // namespace

using TuningTest::LogCapture;

TEST(KTSignWidgetTest, DefaultsAndTheirRecord)
{
    KTSignWidget widget;
    const KTSignWidget::Params params = widget.GetValue();
    EXPECT_EQ(params.alignment, 0x21);
    EXPECT_TRUE(params.fileName.isNull());
    // The rectangle serves as four separate distances, not as an area: left, top, right and bottom
    // are all 5. Its width() would be 1 and means nothing here.
    EXPECT_EQ(params.margins, QRect(QPoint(5, 5), QPoint(5, 5)));
    EXPECT_EQ(params.blendMode, 0);
    EXPECT_EQ(params.opacity, 100);
    const QByteArray bytes = EffectBytes(params);
    // 14 bytes of text, 16 for the margins, 4 each for alignment, blend mode and opacity, and 4
    // for the file name give 46. A null QString is written as the length 0xFFFFFFFF with no
    // characters, which is what the check at offset 34 finds.
    ASSERT_EQ(bytes.size(), 46);
    EXPECT_EQ(bytes.left(14), QByteArray("VLSign 1.00000"));
    EXPECT_EQ(bytes.mid(34, 4), QByteArray("\xFF\xFF\xFF\xFF", 4));
}

// The image button is fixed at 22 x 22 px; in every theme it leaves its
// "..." the room the text needs.
TEST(KTSignWidgetTest, TheImageButtonHasRoomForItsTextInEveryTheme)
{
    // The style sheet belongs to the whole application, so it is kept and put back for the tests
    // that follow.
    const QString before = qApp->styleSheet();
    for (const char* theme : {"Dark", "Light", "Medium"}) {
        QFile sheet(QStringLiteral(":/%1/velmora.qss").arg(QLatin1String(theme)));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << theme;
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        KTSignWidget widget;
        auto* button = widget.findChild<QPushButton*>(QStringLiteral("m_pSelectAnImage"));
        ASSERT_NE(button, nullptr);
        // The widget is never shown, and a style sheet is normally applied on showing. Polishing
        // by hand makes the measured rectangle that of the theme.
        button->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(button);
        // initFrom copies the general widget state but not the button's text, so it is set
        // separately.
        option.text = button->text();
        const QRect text = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_GE(text.width(), button->fontMetrics().horizontalAdvance(button->text())) << theme;
        // Two pixels less than the font's height are accepted.
        EXPECT_GE(text.height(), button->fontMetrics().height() - 2) << theme;
    }
    qApp->setStyleSheet(before);
}

TEST(KTSignWidgetTest, RecordRoundTripsAndDamageGivesTheDefaults)
{
    KTSignWidget::Params params;
    params.alignment = 0x84;
    params.fileName = QStringLiteral("/pictures/sign.png");
    params.margins = QRect(QPoint(1, 2), QPoint(3, 4));
    params.blendMode = 15;
    params.opacity = 40;
    const QByteArray bytes = EffectBytes(params);
    // Each character takes two bytes in the stream. The 18 characters of this name add 36, which
    // gives 82 bytes.
    EXPECT_EQ(bytes.size(), 46 + 2 * params.fileName.size());
    EXPECT_EQ(EffectFromBytes<KTSignWidget::Params>(bytes), params);
    for (const QByteArray& damaged : EffectDamaged(bytes)) {
        LogCapture log;
        EXPECT_EQ(EffectFromBytes<KTSignWidget::Params>(damaged), KTSignWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read sign data error.")));
    }
}

TEST(KTSignWidgetTest, AlignmentEditsKeepOtherBitsAndFallbacksKeepTheRecord)
{
    KTSignWidget widget;
    QSignalSpy changed(&widget, &KTSignWidget::ValueChanged);
    // The combo replaces the horizontal bits alone: 0x21 becomes 0x24 with 0x20 kept. The vertical
    // one then turns 0x20 into 0x40 and keeps the 0x4.
    widget.HorizontalCombo()->setCurrentIndex(1);
    EXPECT_EQ(widget.GetValue().alignment, 0x24);
    widget.VerticalCombo()->setCurrentIndex(2);
    EXPECT_EQ(widget.GetValue().alignment, 0x44);
    EXPECT_EQ(changed.count(), 2);

    KTSignWidget::Params odd;
    // No entry of the combos matches these values. They show their first entry, but the record
    // must not be changed to fit, or loading and saving would lose what was stored.
    odd.alignment = 0x1000;
    odd.blendMode = 99;
    widget.SetValue(odd);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(widget.HorizontalCombo()->currentIndex(), 0);
    EXPECT_EQ(widget.VerticalCombo()->currentIndex(), 0);
    EXPECT_EQ(widget.BlendCombo()->currentIndex(), 0);
    EXPECT_EQ(widget.GetValue().alignment, 0x1000);
    EXPECT_EQ(widget.GetValue().blendMode, 99);
    // A later edit adds its bit and leaves the unknown one in place: 0x1000 becomes 0x1002.
    widget.HorizontalCombo()->setCurrentIndex(2);
    EXPECT_EQ(widget.GetValue().alignment, 0x1002);
}

// The image field takes a typed name: its letters stay in the field, never
// reaching the program's one-letter keys; Enter takes it and stays there.
// A name of no file is refused with a word and the field shows the image
// kept; an emptied field leaves the sign without an image.
TEST(KTSignWidgetTest, TheImageFieldTakesATypedNameAndRefusesOneOfNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name contains the letter I, the key of the shortcut set up below. If the field let its
    // keys through, typing the name would trigger the action.
    const QString image = folder.filePath(QStringLiteral("insignia.png"));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(image));
    KTKernelTesting::SetEnabled(true);
    // Recorded message boxes are cleared before and after, so the count of one further down
    // belongs to this test alone.
    KTKernelTesting::Reset();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* widget = new KTSignWidget(&window);
    layout->addWidget(widget);
    auto* toolKey = new QAction(&window);
    toolKey->setShortcut(QKeySequence(Qt::Key_I));
    // With the application-wide context the shortcut competes with the field wherever the focus
    // is.
    toolKey->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(toolKey);
    QSignalSpy switched(toolKey, &QAction::triggered);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    QSignalSpy changed(widget, &KTSignWidget::ValueChanged);
    auto* field = widget->findChild<QLineEdit*>(QStringLiteral("m_pImageFileName"));
    ASSERT_NE(field, nullptr);
    // The click gives the field the focus as a user would, and the selection makes the new text
    // replace the old.
    const auto type = [field](const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
    };

    type(image);
    EXPECT_EQ(field->text(), image);
    EXPECT_EQ(switched.count(), 0) << "the letters stay in the field";
    // Built by hand and sent directly, so that its accepted state can be read afterwards; keyClick
    // would keep the event to itself.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "Enter ends the field's edit and goes no further";
    EXPECT_EQ(widget->GetValue().fileName, image);
    EXPECT_EQ(changed.count(), 1);

    type(folder.filePath(QStringLiteral("missing.png")));
    QTest::keyClick(field, Qt::Key_Return);
    // One message that names the file, then the field returns to the last good image. The value
    // was never changed, so nothing is announced.
    ASSERT_EQ(KTKernelTesting::MessageBoxCalls().size(), 1);
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().first().text.contains(QStringLiteral("missing.png")));
    EXPECT_EQ(widget->GetValue().fileName, image);
    EXPECT_EQ(field->text(), image);
    EXPECT_EQ(changed.count(), 1);

    // Typing an empty string sends no key and leaves the whole text selected, so the single
    // Backspace clears it.
    type(QString());
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(widget->GetValue().fileName.isEmpty());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(switched.count(), 0);
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
}

TEST(KTSignWidgetTest, BlendTableBothWays)
{
    // The list position is the combo index and the number is the stored mode. The modes are not in
    // rising order, index 4 being 22 and index 6 being 17, so neither can be calculated from the
    // other.
    const int modes[] = {0, 13, 14, 15, 22, 23, 17, 16, 21, 20, 18, 19, 12};
    for (int index = 0; index < 13; ++index) {
        EXPECT_EQ(KTSignWidget::BlendingIndexToMode(index), modes[index]);
        EXPECT_EQ(KTSignWidget::BlendingModeToIndex(modes[index]), index);
    }
    // An index outside 0 to 12 gives mode 0, and a mode missing from the table, such as 3, gives
    // index 0.
    EXPECT_EQ(KTSignWidget::BlendingIndexToMode(13), 0);
    EXPECT_EQ(KTSignWidget::BlendingIndexToMode(-1), 0);
    EXPECT_EQ(KTSignWidget::BlendingModeToIndex(3), 0);
}

TEST(KTSignWidgetTest, ResetAnnouncesOnceAndNoFormatOpensNoDialog)
{
    KTSignWidget widget;
    QSignalSpy changed(&widget, &KTSignWidget::ValueChanged);
    widget.OnReset();
    // Reset announces even though the widget already held the defaults.
    EXPECT_EQ(changed.count(), 1);
    // No picture format is registered here: no dialog, nothing changes.
    EXPECT_TRUE(widget.GetOpenFileNames().isEmpty());
    widget.OnSelectFileName();
    EXPECT_TRUE(widget.GetValue().fileName.isNull());
    EXPECT_EQ(changed.count(), 1);
}

TEST(KTWatermarkWidgetTest, DefaultsRoundTripAndDamage)
{
    KTWatermarkWidget widget;
    const KTWatermarkWidget::Params params = widget.GetValue();
    EXPECT_EQ(params.angle, 0);
    EXPECT_EQ(params.font, QFont());
    EXPECT_EQ(params.text, QStringLiteral("Watermark"));
    EXPECT_EQ(params.margins, QRect(QPoint(5, 5), QPoint(5, 5)));
    EXPECT_EQ(params.color, QColor(Qt::white));
    EXPECT_EQ(params.opacity, 100);
    EXPECT_EQ(params.horizontalCount, 1);
    EXPECT_EQ(params.verticalCount, 1);

    KTWatermarkWidget::Params other;
    // The values differ from the defaults, so a field left out of the stream would show up as a
    // difference after the round trip.
    other.angle = -45;
    other.font = QFont(QStringLiteral("Serif"), 31, QFont::Bold, true);
    other.text = QStringLiteral("Proof");
    other.color = QColor(10, 20, 30, 40);
    other.blendMode = 13;
    other.horizontalCount = 3;
    other.verticalCount = 9;
    const QByteArray bytes = EffectBytes(other);
    EXPECT_EQ(bytes.left(19), QByteArray("VLWatermark 1.00000"));
    EXPECT_EQ(EffectFromBytes<KTWatermarkWidget::Params>(bytes), other);
    for (const QByteArray& damaged : EffectDamaged(bytes)) {
        LogCapture log;
        EXPECT_EQ(EffectFromBytes<KTWatermarkWidget::Params>(damaged), KTWatermarkWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read watermark data error.")));
    }
}

TEST(KTWatermarkWidgetTest, StoredCountsAndOpacityAreKeptInRange)
{
    struct Case
    {
        qint32 stored;
        qint32 count;
        // The same stored number goes into three fields with two ranges: the counts end at 9 and
        // the opacity at 100. A billion therefore reads as 9 and 100, -5 as 0, and 4 is kept by
        // both.
        qint32 opacity;
    } cases[] = {{1000000000, 9, 100}, {-5, 0, 0}, {0, 0, 0}, {4, 4, 4}};
    for (const Case& c : cases) {
        KTWatermarkWidget::Params params;
        params.horizontalCount = params.verticalCount = params.opacity = c.stored;
        const KTWatermarkWidget::Params read = EffectFromBytes<KTWatermarkWidget::Params>(EffectBytes(params));
        EXPECT_EQ(read.horizontalCount, c.count) << c.stored;
        EXPECT_EQ(read.verticalCount, c.count) << c.stored;
        EXPECT_EQ(read.opacity, c.opacity) << c.stored;
    }
}

TEST(KTWatermarkWidgetTest, TypingAnnouncesSetValueDoesNotAndTheAngleStops)
{
    KTWatermarkWidget widget;
    QSignalSpy changed(&widget, &KTWatermarkWidget::ValueChanged);
    // Each change of the text is announced by itself, without waiting for the edit to end.
    widget.TextEdit()->setText(QStringLiteral("A"));
    widget.TextEdit()->setText(QStringLiteral("AB"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(widget.GetValue().text, QStringLiteral("AB"));
    KTWatermarkWidget::Params params;
    params.text = QStringLiteral("Other");
    widget.SetValue(params);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(widget.TextEdit()->text(), QStringLiteral("Other"));

    // The range is -179 to 180. An angle of -180 would be the same direction as 180, so each
    // direction has one number.
    widget.AngleBox()->setValue(-500);
    EXPECT_EQ(widget.GetValue().angle, -179);
    widget.AngleBox()->setValue(500);
    EXPECT_EQ(widget.GetValue().angle, 180);
    // The slider and the box show the same angle, so moving one must carry the other along.
    widget.AngleSlider()->setValue(30);
    EXPECT_EQ(widget.AngleBox()->value(), 30);
    EXPECT_EQ(widget.GetValue().angle, 30);
}

TEST(KTWatermarkWidgetTest, ColourDialogAnswers)
{
    KTWatermarkWidget widget;
    QSignalSpy changed(&widget, &KTWatermarkWidget::ValueChanged);
    struct Answer
    {
        bool accept;
        QColor colour;
    };
    // The second answer equals the default white, which shows that accepting an unchanged colour
    // still counts as a change.
    for (const Answer& answer : {Answer{false, Qt::red}, Answer{true, Qt::white}, Answer{true, Qt::blue}}) {
        QMetaObject::Connection connection =
            QObject::connect(&widget, &KTWatermarkWidget::DialogOpened, [&](QWidget* dialog) {
                auto* colours = qobject_cast<VLColorDialog*>(dialog);
                ASSERT_NE(colours, nullptr);
                EXPECT_EQ(colours->windowTitle(), QStringLiteral("Select text color"));
                EXPECT_TRUE(colours->windowFlags() & Qt::Tool);
                colours->SetColor(answer.colour);
                const bool accept = answer.accept;
                // The zero timer puts the answer off until the event loop runs again, after this
                // handler has returned. accept is copied because the timer fires outside the
                // handler, where its locals are gone.
                QTimer::singleShot(0, colours, [colours, accept] { accept ? colours->Accept() : colours->Reject(); });
            });
        widget.OnSelectColor();
        // Otherwise the handler of this round would also answer the next dialog, with the old
        // colour.
        QObject::disconnect(connection);
    }
    // The cancel changed nothing; the equal colour still announced.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(widget.GetValue().color, QColor(Qt::blue));
}

TEST(KTReplaceColorWidgetTest, RecordPixelsAndPositions)
{
    KTReplaceColorWidget widget(false);
    const QByteArray bytes = EffectBytes(widget.GetValue());
    // 22 bytes of text, 11 for a streamed QColor (one for its kind and five 2-byte parts) and
    // three 4-byte numbers make 45.
    ASSERT_EQ(bytes.size(), 45);
    EXPECT_EQ(bytes.left(22), QByteArray("VLReplaceColor 1.00000"));
    EXPECT_EQ(widget.GetValue(), KTReplaceColorWidget::Params());

    KTReplaceColorWidget::Params params;
    params.color = QColor(1, 2, 3, 4);
    // Each point is a pair of percent and expected alpha. 50 percent is 127.5 and is cut to 127.
    // The colour's own alpha of 4 plays no part in the pixel.
    for (const QPoint opacity : {QPoint(0, 0), QPoint(50, 127), QPoint(100, 255)}) {
        params.opacity = opacity.x();
        EXPECT_EQ(quint32(KTReplaceColorWidget::FillPixel(params)), (quint32(opacity.y()) << 24) | 0x010203u);
    }
    // The tolerance is repeated in all four bytes, 16 being 0x10, after it is limited to 0 to 255.
    EXPECT_EQ(quint32(KTReplaceColorWidget::TolerancePixel(16)), 0x10101010u);
    EXPECT_EQ(quint32(KTReplaceColorWidget::TolerancePixel(300)), 0xFFFFFFFFu);
    EXPECT_EQ(quint32(KTReplaceColorWidget::TolerancePixel(-4)), 0u);
    // Positions 0 to 3 are the corners, and the far ones are the last pixel, one less than the
    // size: 639 and 479. An unknown position such as 9 falls back to the top left.
    EXPECT_EQ(KTReplaceColorWidget::SeedPoint(3, QSize(640, 480)), QPoint(639, 479));
    EXPECT_EQ(KTReplaceColorWidget::SeedPoint(1, QSize(640, 480)), QPoint(639, 0));
    EXPECT_EQ(KTReplaceColorWidget::SeedPoint(2, QSize(640, 480)), QPoint(0, 479));
    EXPECT_EQ(KTReplaceColorWidget::SeedPoint(9, QSize(640, 480)), QPoint(0, 0));
    EXPECT_EQ(widget.GetPositionType(-1), 0);
    EXPECT_EQ(widget.GetPositionType(4), 0);
    EXPECT_EQ(widget.GetPositionType(3), 3);
    EXPECT_EQ(widget.GetPositionIndex(7), -1);

    params.tolerance = 300;
    // Tolerance is limited by the round trip but an unknown position is kept. The combo then
    // selects nothing, index -1, instead of showing a corner that is not stored.
    params.positionType = 7;
    params.opacity = 100;
    const KTReplaceColorWidget::Params read = EffectFromBytes<KTReplaceColorWidget::Params>(EffectBytes(params));
    EXPECT_EQ(read.tolerance, 255);
    EXPECT_EQ(read.positionType, 7);
    widget.SetValue(read);
    EXPECT_EQ(widget.PositionCombo()->currentIndex(), -1);
    for (const QByteArray& damaged : EffectDamaged(bytes)) {
        LogCapture log;
        EXPECT_EQ(EffectFromBytes<KTReplaceColorWidget::Params>(damaged), KTReplaceColorWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read replace color data error.")));
    }
}

TEST(KTReplaceColorWidgetTest, CancelledLiveColourComesBack)
{
    KTReplaceColorWidget widget(false);
    QSignalSpy changed(&widget, &KTReplaceColorWidget::ValueChanged);
    QObject::connect(&widget, &KTReplaceColorWidget::ColorDialogOpened, [&](VLColorDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Select replacement color"));
        // Stands in for the live choice of a colour while the dialog is open: the value changes at
        // once, before anything is accepted.
        widget.OnCurrentColorChanged(Qt::green);
        EXPECT_EQ(widget.GetValue().color, QColor(Qt::green));
        QTimer::singleShot(0, dialog, [dialog] { dialog->Reject(); });
    });
    widget.OnDestinationColor();
    // Rejecting brings back the white from before the dialog. The live change and its undoing are
    // announced separately, hence the count of two.
    EXPECT_EQ(widget.GetValue().color, QColor(255, 255, 255, 255));
    EXPECT_EQ(changed.count(), 2);
    widget.ToleranceSlider()->setValue(40);
    EXPECT_EQ(widget.GetValue().tolerance, 40);
}

TEST(VLFillColorWidgetTest, RecordAndThePreviewThroughTheEngine)
{
    VLFillColorWidget widget(true);
    const QByteArray bytes = EffectBytes(widget.GetValue());
    // 19 bytes of text, 11 for the colour and 4 for the opacity.
    ASSERT_EQ(bytes.size(), 34);
    EXPECT_EQ(bytes.left(19), QByteArray("VLFillColor 1.00000"));
    EXPECT_EQ(widget.GetValue().color, QColor(Qt::black));
    EXPECT_EQ(widget.GetValue().opacity, 100);
    VLFillColorWidget::Params params;
    params.color = QColor(10, 20, 30);
    params.opacity = 40;
    EXPECT_EQ(EffectFromBytes<VLFillColorWidget::Params>(EffectBytes(params)), params);
    for (const QByteArray& damaged : EffectDamaged(bytes)) {
        LogCapture log;
        EXPECT_EQ(EffectFromBytes<VLFillColorWidget::Params>(damaged), VLFillColorWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read fill color data error.")));
    }
    widget.SetValue(params);
    VLImageRGBA32 image = TuningTest::Picture(40, 30, true);
    // Read before the conversion, which overwrites the image in place.
    const quint32 alpha = quint32(image.GetPixel(3, 4)) & 0xFF000000u;
    widget.ConvertImage(image, VLImageRGBA32(), QPoint(), QRect());
    // The pixel keeps its alpha and takes the colour 10, 20, 30 in full, although the opacity is
    // 40. The opacity shows up in FillPixel instead, as the alpha 40 * 255 / 100 = 102.
    EXPECT_EQ(quint32(image.GetPixel(3, 4)), alpha | 0x0A141Eu);
    EXPECT_EQ(quint32(VLFillColorWidget::FillPixel(params)) >> 24, 102u);
}
