// The colour balance, colorize, photo filter, black and white and tint
// settings widgets: records, controls and
// the live colour dialog.

#include "TuningTestSupport.h"

#include <KTBlackAndWhiteWidget.h>
#include <KTColorBalanceTransformation.h>
#include <KTColorBalanceWidget.h>
#include <KTColorizeWidget.h>
#include <KTCommonComboBox.h>
#include <KTPhotoFilterWidget.h>
#include <KTTintWidget.h>
#include <VLColorDialog.h>
#include <VLDoubleSpinBox.h>
#include <VLSlider.h>
#include <VLSpinBox.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>
using TuningTest::BytesOf;
using TuningTest::From;
using TuningTest::LogCapture;

// A new record: nine zeros, midtones, preserve luminosity, 66 bytes with 1
// and 2 after the text; a round trip keeps range 0 and false; another text,
// a cut record or a short stream give the defaults and the log line; a
// stored range of 7 reads as 3.
TEST(KTColorBalanceWidget, RecordsReadBackOrGiveTheDefaults)
{
    KTColorBalanceWidget widget(false);
    const KTColorBalanceWidget::Params fresh = widget.GetValue();
    EXPECT_EQ(fresh, KTColorBalanceWidget::Params());
    EXPECT_EQ(fresh.toneRange, 2);
    EXPECT_TRUE(fresh.preserveLuminosity);
    const QByteArray good = BytesOf(fresh);
    ASSERT_EQ(good.size(), 66);
    EXPECT_EQ(good.left(22), QByteArray("VLColorBalance 1.00000"));
    // The luminosity switch as a four-byte 1, then the tone range 2. The nine shifts follow from
    // byte 30: 22 + 8 + 36 = 66.
    EXPECT_EQ(good.mid(22, 8), QByteArray::fromHex("0000000100000002"));
    EXPECT_EQ(good.mid(30), QByteArray(36, '\0'));

    KTColorBalanceWidget::Params other;
    other.toneRange = 0;
    other.preserveLuminosity = false;
    other.cyanRed[0] = -100;
    other.magentaGreen[2] = 55;
    other.yellowBlue[1] = 7;
    EXPECT_EQ(From(BytesOf(other), KTColorBalanceWidget::Params()), other);
    // Axis by axis, shadows first.
    EXPECT_EQ(BytesOf(other).mid(30, 4), QByteArray::fromHex("ffffff9c"));
    // The third magenta-green shift is the sixth of the nine, at 30 + 5 * 4 = 50, and 55 is 0x37.
    EXPECT_EQ(BytesOf(other).mid(50, 4), QByteArray::fromHex("00000037"));

    // The first record is a copy with one letter of the text changed, since replace works in place
    // and good is still needed. The cut at 40 falls inside the third shift, the cut at 10 inside
    // the text.
    for (const QByteArray& bad : {QByteArray(good).replace(5, 1, "x"), good.left(40), good.left(10), QByteArray()}) {
        LogCapture log;
        EXPECT_EQ(From(bad, other), KTColorBalanceWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read color balance data error.")));
    }
    QByteArray far = good;
    far.replace(26, 4, QByteArray::fromHex("00000007"));
    // A switch stored as 5 reads as true and is written back as 1, so a record is brought to its
    // normal form by reading and writing it.
    far.replace(22, 4, QByteArray::fromHex("00000005"));
    const KTColorBalanceWidget::Params read = From(far, KTColorBalanceWidget::Params());
    EXPECT_EQ(read.toneRange, 3);
    EXPECT_TRUE(read.preserveLuminosity);
    EXPECT_EQ(BytesOf(read).mid(22, 4), QByteArray::fromHex("00000001"));
}

// Midtones magenta-green 40 is stored in midtones; shadows show zeros and
// midtones 40 again, neither switch asking for a new preview; range 0
// disables the spin boxes and stores nothing; the luminosity box is hidden;
// the grooves run between the axis' colours.
TEST(KTColorBalanceWidget, RangesSwitchWithoutAPreview)
{
    KTColorBalanceWidget widget(false);
    widget.SetValue(KTColorBalanceWidget::Params());
    EXPECT_TRUE(widget.LuminosityBox()->isHidden());
    EXPECT_TRUE(widget.RangeButton(1)->isChecked());
    // ValueChanged tells that some setting has changed, DataChanged that the pixels need a new
    // preview. Two spies are needed because a switch of the range causes only the first.
    QSignalSpy values(&widget, &KTColorBalanceWidget::ValueChanged);
    QSignalSpy previews(&widget, &KTAdjustmentWidget::DataChanged);
    widget.Slider(1)->setValue(40);
    EXPECT_EQ(widget.SpinBox(1)->value(), 40);
    const KTColorBalanceWidget::Params moved = widget.GetValue();
    EXPECT_EQ(std::vector<qint32>(moved.magentaGreen, moved.magentaGreen + 3), (std::vector<qint32>{0, 40, 0}));
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(previews.count(), 1);
    // Buttons count from 0 while toneRange counts from 1, because 0 there means no range: button 0
    // is the shadows and gives toneRange 1.
    widget.RangeButton(0)->setChecked(true);
    EXPECT_EQ(widget.GetValue().toneRange, 1);
    // Showing the other range's stored shift moves the spin box too. That move must not be taken
    // for an edit, or the 0 would be stored and a preview asked for.
    EXPECT_EQ(widget.SpinBox(1)->value(), 0);
    widget.RangeButton(1)->setChecked(true);
    EXPECT_EQ(widget.SpinBox(1)->value(), 40);
    EXPECT_EQ(previews.count(), 1) << "switching the range changes no pixel";
    // One for the slider and one for each of the two range switches.
    EXPECT_EQ(values.count(), 3);

    KTColorBalanceWidget::Params none;
    none.toneRange = 0;
    // A shift that is set but belongs to no chosen range. The boxes must show 0 and yet leave the
    // 30 in the value, which the comparison with none checks further down.
    none.cyanRed[1] = 30;
    widget.SetValue(none);
    EXPECT_EQ(values.count(), 3) << "SetValue announces nothing";
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FALSE(widget.SpinBox(axis)->isEnabled());
        EXPECT_EQ(widget.SpinBox(axis)->value(), 0);
    }
    EXPECT_FALSE(widget.LuminosityBox()->isEnabled());
    for (int range = 0; range < 3; ++range)
        EXPECT_FALSE(widget.RangeButton(range)->isChecked());
    // The slider can still be moved from code although its spin box is disabled. The move is
    // announced, the fourth time in all, but the value stays as it was.
    widget.Slider(0)->setValue(25);
    EXPECT_EQ(widget.GetValue(), none) << "range 0 stores nothing";
    EXPECT_EQ(values.count(), 4);
    EXPECT_TRUE(KTAdjustmentWidget::GrooveGradientSheet(QLinearGradient()).size() > 0);
    // A style sheet can spell cyan as a hex name or as decimal channels, and either form is
    // accepted.
    EXPECT_TRUE(widget.Slider(0)->styleSheet().contains(QColor(Qt::cyan).name(), Qt::CaseInsensitive) ||
                widget.Slider(0)->styleSheet().contains(QStringLiteral("0, 255, 255")));
}

// The widget's conversion is the transformation of its nine shifts; the
// tone range and the luminosity switch change no pixel.
TEST(KTColorBalanceWidget, ConversionIgnoresRangeAndLuminosity)
{
    KTColorBalanceWidget::Params a;
    a.cyanRed[0] = 60;
    a.yellowBlue[2] = -45;
    // The same shifts with only the two switches changed. Range 0 makes the boxes show zeros, but
    // the conversion must still use the stored shifts.
    KTColorBalanceWidget::Params b = a;
    b.toneRange = 0;
    b.preserveLuminosity = false;
    const VLImageRGBA32 source = TuningTest::Picture(70, 40, true);
    KTColorBalanceWidget widget(false);
    widget.SetValue(a);
    // ConvertImage writes into the image it is given, so each run gets its own copy of the source.
    VLImageRGBA32 first = source.Clone();
    widget.ConvertImage(first, VLImageRGBA32(), QPoint(), QRect());
    widget.SetValue(b);
    VLImageRGBA32 second = source.Clone();
    widget.ConvertImage(second, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_TRUE(first == second);
    const KTColorBalanceTransformation t(a.cyanRed, a.magentaGreen, a.yellowBlue);
    KTRGBA32i pixel = source.GetPixel(9, 13);
    t.Apply(pixel);
    EXPECT_EQ(first.GetPixel(9, 13).value, pixel.value);
    // Guards against a conversion that does nothing, for which both results would be equal as
    // well.
    EXPECT_FALSE(first == source);
}

// Defaults and the 39 bytes; a round trip of any colour spec; another text
// or a short stream give the defaults and the log line; the amount pair.
TEST(KTColorizeWidget, RecordsAndAmount)
{
    KTColorizeWidget widget(false);
    EXPECT_EQ(widget.GetValue().color, QColor(255, 210, 255));
    EXPECT_EQ(widget.GetValue().color.alpha(), 255);
    EXPECT_EQ(widget.GetValue().amount, 25);
    EXPECT_EQ(widget.AmountBox()->value(), 25);
    const QByteArray good = BytesOf(widget.GetValue());
    ASSERT_EQ(good.size(), 39);
    EXPECT_EQ(good.left(24), QByteArray("VLColorizeFilter 1.00000"));
    // QColor streams a byte for its spec and five 16-bit numbers: alpha, three channels and
    // padding. An 8-bit channel is repeated in both bytes, so 210 is d2d2. The amount 25 ends the
    // record: 24 + 11 + 4 = 39.
    EXPECT_EQ(good.mid(24), QByteArray::fromHex("01" "ffff" "ffff" "d2d2" "ffff" "0000" "00000019"));
    // QColor's equality also compares the spec, so an HSV, CMYK or HSL colour that came back as
    // RGB would fail even if it looked the same.
    for (const QColor& colour : {QColor::fromRgb(10, 20, 30, 100), QColor::fromHsv(200, 100, 50),
                                 QColor::fromCmyk(10, 200, 30, 40), QColor::fromHsl(300, 20, 220, 7)}) {
        const KTColorizeWidget::Params params{colour, 83};
        EXPECT_EQ(BytesOf(params).size(), 39);
        EXPECT_EQ(From(BytesOf(params), KTColorizeWidget::Params()), params) << colour.spec();
    }
    // The first record keeps the full 39 bytes and differs only in its text, so its length cannot
    // give it away. The cut at 20 lies in the text, the cut at 30 in the colour.
    for (const QByteArray& bad : {QByteArray("VLColorBalance 1.00000").append(good.mid(22)), good.left(20),
                                  good.left(30)}) {
        LogCapture log;
        EXPECT_EQ(From(bad, KTColorizeWidget::Params{Qt::black, 3}), KTColorizeWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read colorize data error.")));
    }
    QSignalSpy values(&widget, &KTColorizeWidget::ValueChanged);
    QSignalSpy previews(&widget, &KTAdjustmentWidget::DataChanged);
    widget.AmountSlider()->setValue(70);
    EXPECT_EQ(widget.AmountBox()->value(), 70);
    EXPECT_EQ(widget.GetValue().amount, 70);
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(previews.count(), 1);
    // A foreign amount is shown within 0..100 and used as 100.
    widget.SetValue(KTColorizeWidget::Params{QColor(0, 128, 255), 400});
    EXPECT_EQ(widget.AmountBox()->value(), 100);
    // Two pictures made with the same arguments, one converted with the stored 400 and one with
    // 100. Equal results show that the conversion limits the amount itself and not just the box
    // that displays it.
    VLImageRGBA32 over = TuningTest::Picture(20, 20, false);
    widget.ConvertImage(over, VLImageRGBA32(), QPoint(), QRect());
    VLImageRGBA32 full = TuningTest::Picture(20, 20, false);
    widget.SetValue(KTColorizeWidget::Params{QColor(0, 128, 255), 100});
    widget.ConvertImage(full, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_TRUE(over == full);
}

// Three colours tried in the dialog, then cancel: the earlier colour comes
// back with one more announcement; accepting the last tried colour adds
// none; cancelling without trying announces nothing.
TEST(KTColorizeWidget, TheDialogsColoursAreLiveAndCancelRestores)
{
    KTColorizeWidget widget(false);
    QSignalSpy values(&widget, &KTColorizeWidget::ValueChanged);
    // Plays one visit to the dialog. The script is queued from ColorDialogOpened because click()
    // returns only after the dialog has closed, so it has to run from the dialog's own event loop.
    // With accept, tries must not be empty, since its last colour is the one accepted.
    const auto run = [&](const QList<QColor>& tries, bool accept) {
        QObject::connect(&widget, &KTColorizeWidget::ColorDialogOpened, &widget, [&, tries, accept](VLColorDialog* d) {
            QTimer::singleShot(0, d, [d, tries, accept] {
                for (const QColor& c : tries)
                    emit d->ColorChanged(c);
                if (accept) {
                    // Emitting ColorChanged only imitates a try and leaves the dialog's own colour
                    // alone, so the accepted colour has to be set before Accept.
                    d->SetColor(tries.last());
                    d->Accept();
                } else {
                    d->Reject();
                }
            });
        });
        widget.ColorButton()->click();
        // Removes this visit's script; otherwise the next visit would play the old tries as well
        // and the counts would be too high.
        QObject::disconnect(&widget, &KTColorizeWidget::ColorDialogOpened, nullptr, nullptr);
    };
    run({Qt::red, Qt::green, Qt::blue}, false);
    EXPECT_EQ(widget.GetValue().color, QColor(255, 210, 255));
    // Three tries and one restore.
    EXPECT_EQ(values.count(), 4);
    EXPECT_EQ(widget.OpenDialog(), nullptr);
    values.clear();
    run({}, false);
    EXPECT_EQ(values.count(), 0);
    run({QColor(10, 20, 30), QColor(40, 50, 60)}, true);
    EXPECT_EQ(widget.GetValue().color, QColor(40, 50, 60));
    // One for each try. The accepted colour is already in the widget, so accepting it announces
    // nothing more.
    EXPECT_EQ(values.count(), 2);
}

// A fresh widget: "#EBB113", 50, "Warming Filter (81)", the 36-byte record;
// "Custom" changes nothing; a dialog colour picks its preset or "Custom";
// cancel restores; a density of 150 loads as 100 (in the record too).
TEST(KTPhotoFilterWidget, PresetsFollowTheColour)
{
    KTPhotoFilterWidget widget(false);
    EXPECT_EQ(widget.GetValue().color, QColor(QStringLiteral("#EBB113")));
    EXPECT_EQ(widget.GetValue().density, 50);
    EXPECT_EQ(widget.PresetList()->currentText(), QStringLiteral("Warming Filter (81)"));
    EXPECT_EQ(widget.PresetList()->count(), 21);
    const QByteArray good = BytesOf(widget.GetValue());
    // The same colour layout as in the colorize record, here after 21 characters of text: 21 + 11
    // + 4 = 36, with the density 50 as 0x32 at the end.
    EXPECT_EQ(good, QByteArray("VLPhotoFilter 1.00000") +
                        QByteArray::fromHex("01" "ffff" "ebeb" "b1b1" "1313" "0000" "00000032"));
    // Only the last digit of the version differs in the first record, so the whole text has to
    // match. The second ends inside the colour.
    for (const QByteArray& bad : {QByteArray("VLPhotoFilter 1.00001") + good.mid(21), good.left(30)}) {
        LogCapture log;
        EXPECT_EQ(From(bad, KTPhotoFilterWidget::Params{Qt::black, 3}), KTPhotoFilterWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read photo filter data error.")));
    }

    QSignalSpy values(&widget, &KTPhotoFilterWidget::ValueChanged);
    // Entry 0 is "Custom". It stands for no colour of its own, so choosing it keeps the current
    // one and announces nothing.
    widget.PresetList()->setCurrentIndex(0);
    EXPECT_EQ(widget.GetValue().color, QColor(QStringLiteral("#EBB113")));
    EXPECT_EQ(values.count(), 0);
    widget.PresetList()->setCurrentIndex(widget.PresetList()->findText(QStringLiteral("Underwater")));
    EXPECT_EQ(widget.GetValue().color, QColor(QStringLiteral("#00C1B1")));
    EXPECT_EQ(values.count(), 1);

    const auto run = [&](const QList<QColor>& tries, bool accept) {
        QObject::connect(&widget, &KTPhotoFilterWidget::ColorDialogOpened, &widget, [tries, accept](VLColorDialog* d) {
            QTimer::singleShot(0, d, [d, tries, accept] {
                for (const QColor& c : tries)
                    emit d->ColorChanged(c);
                if (accept) {
                    d->SetColor(tries.last());
                    d->Accept();
                } else {
                    d->Reject();
                }
            });
        });
        widget.ColorButton()->click();
        QObject::disconnect(&widget, &KTPhotoFilterWidget::ColorDialogOpened, nullptr, nullptr);
    };
    values.clear();
    // The list follows the colour in this direction too: a colour picked in the dialog that equals
    // a preset's selects that preset. Selecting it must not announce a second time, hence the
    // count of 1.
    run({QColor(QStringLiteral("#1D35EA"))}, true);
    EXPECT_EQ(widget.PresetList()->currentText(), QStringLiteral("Blue"));
    EXPECT_EQ(values.count(), 1);
    run({QColor(1, 2, 3)}, true);
    EXPECT_EQ(widget.PresetList()->currentText(), QStringLiteral("Custom"));
    values.clear();
    run({Qt::red, QColor(5, 6, 7)}, false);
    EXPECT_EQ(widget.GetValue().color, QColor(1, 2, 3));
    // Two tries and the restore of the colour accepted before, which has no preset.
    EXPECT_EQ(values.count(), 3);
    values.clear();
    run({}, false);
    EXPECT_EQ(values.count(), 0);

    widget.SetValue(KTPhotoFilterWidget::Params{QColor(QStringLiteral("#1D35EA")), 150});
    EXPECT_EQ(widget.GetValue().density, 100);
    EXPECT_EQ(widget.DensityBox()->value(), 100);
    EXPECT_EQ(widget.PresetList()->currentText(), QStringLiteral("Blue"));
    QByteArray far = BytesOf(KTPhotoFilterWidget::Params());
    // The density starts after text and colour, at 21 + 11 = 32, and 0x96 is 150.
    far.replace(32, 4, QByteArray::fromHex("00000096"));
    EXPECT_EQ(From(far, KTPhotoFilterWidget::Params()).density, 100);
}

// The modes' weights, the custom weights kept across modes and editable only
// in Custom, the 51-byte record and the older text the reader takes.
TEST(KTBlackAndWhiteWidget, ModesWeightsAndRecords)
{
    KTBlackAndWhiteWidget widget(false);
    const QByteArray good = BytesOf(widget.GetValue());
    // The mode takes four bytes and each weight eight, although the weights are floats in memory:
    // 23 + 4 + 3 * 8 = 51.
    EXPECT_EQ(good, QByteArray("VLBlackAndWhite 1.00000") + QByteArray::fromHex("00000000") +
                        QByteArray::fromHex("3fd54fdf40000000").repeated(3));
    KTBlackAndWhiteWidget::Params custom;
    custom.mode = KTBlackAndWhiteWidget::Custom;
    custom.r = 0.5f;
    custom.g = 0.4f;
    custom.b = 0.1f;
    widget.SetValue(custom);
    EXPECT_TRUE(widget.WeightBox(0)->isEnabled());
    QSignalSpy values(&widget, &KTBlackAndWhiteWidget::ValueChanged);
    // A fixed mode shows its own weights in the boxes and locks them. The custom 0.5, 0.4 and 0.1
    // stay in the value behind them.
    widget.ModeButton(KTBlackAndWhiteWidget::D65)->setChecked(true);
    EXPECT_DOUBLE_EQ(widget.WeightBox(0)->value(), 0.213);
    EXPECT_DOUBLE_EQ(widget.WeightBox(1)->value(), 0.715);
    EXPECT_DOUBLE_EQ(widget.WeightBox(2)->value(), 0.072);
    EXPECT_FALSE(widget.WeightBox(0)->isEnabled());
    widget.WeightBox(0)->setValue(0.9);
    EXPECT_EQ(widget.GetValue().r, 0.5f) << "typed weights count only in Custom";
    // Only the change of mode is counted; the 0.9 put into a locked box is neither stored nor
    // announced.
    EXPECT_EQ(values.count(), 1);
    widget.ModeButton(KTBlackAndWhiteWidget::Custom)->setChecked(true);
    // The box goes back to the stored 0.5 and drops the 0.9.
    EXPECT_DOUBLE_EQ(widget.WeightBox(0)->value(), 0.5);
    EXPECT_DOUBLE_EQ(widget.WeightBox(1)->value(), 0.4);
    widget.WeightBox(2)->setValue(0.25);
    EXPECT_EQ(widget.GetValue().b, 0.25f);
    // The return to Custom is the second announcement and the new third weight the third.
    EXPECT_EQ(values.count(), 3);

    KTBlackAndWhiteWidget::Params ntsc = custom;
    ntsc.mode = KTBlackAndWhiteWidget::NTSC;
    // GetR, GetG and GetB give the weights the mode calls for, whereas the fields r, g and b keep
    // the custom ones.
    EXPECT_EQ(ntsc.GetR(), 0.3f);
    EXPECT_EQ(ntsc.GetG(), 0.59f);
    EXPECT_EQ(ntsc.GetB(), 0.11f);
    KTBlackAndWhiteWidget::Params odd = custom;
    odd.mode = 7;
    widget.SetValue(odd);
    EXPECT_TRUE(widget.ModeButton(KTBlackAndWhiteWidget::Custom)->isChecked()) << "mode 7 leaves the buttons";
    // The unknown mode is kept as it is, so loading and saving such a record does not change it.
    EXPECT_EQ(widget.GetValue().mode, 7);
    EXPECT_DOUBLE_EQ(widget.WeightBox(0)->value(), 0.5);

    KTBlackAndWhiteWidget::Params luminance = custom;
    luminance.mode = KTBlackAndWhiteWidget::Luminance;
    QByteArray older = BytesOf(luminance);
    // The older text is three characters shorter and the rest of the record moves up, so the
    // reader cannot count on a fixed offset for the mode.
    older.replace(0, 23, "VLDesaturate 1.00000");
    EXPECT_EQ(From(older, KTBlackAndWhiteWidget::Params()), luminance);
    // The cut at 40 falls inside the second weight, which runs from byte 35 to 42.
    for (const QByteArray& bad : {QByteArray("VLBlackAndWhite 1.00001") + good.mid(23), good.left(40)}) {
        LogCapture log;
        EXPECT_EQ(From(bad, custom), KTBlackAndWhiteWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read BlackAndWhite data error.")));
    }
}

// The new widget's values and 44 bytes; the slider announces once; a tone
// tried then cancelled restores with one more announcement, a cancel
// without trying announces nothing; type 7 loads and keeps 7 and tints
// nothing; amount 150 loads as 100.
TEST(KTTintWidget, TonesAmountAndTypes)
{
    KTTintWidget widget(false);
    const KTTintWidget::Params fresh = widget.GetValue();
    EXPECT_EQ(fresh.blackTone, QColor(5, 6, 8));
    EXPECT_EQ(fresh.whiteTone, QColor(170, 209, 255));
    EXPECT_EQ(fresh.amount, 75);
    EXPECT_EQ(fresh.type, 0);
    EXPECT_EQ(widget.AmountBox()->value(), 75);
    EXPECT_EQ(widget.AmountSlider()->value(), 75);
    EXPECT_EQ(widget.TypeList()->currentText(), QStringLiteral("Average"));
    // Both tones come first, black before white, then the amount 75 as 0x4b and the type: 14 + 11
    // + 11 + 4 + 4 = 44.
    EXPECT_EQ(BytesOf(fresh), QByteArray("VLTint 1.00000") +
                                  QByteArray::fromHex("01" "ffff" "0505" "0606" "0808" "0000"
                                                      "01" "ffff" "aaaa" "d1d1" "ffff" "0000" "0000004b" "00000000"));
    for (const QByteArray& bad : {QByteArray("VLTint 1.00001") + BytesOf(fresh).mid(14), BytesOf(fresh).left(30)}) {
        LogCapture log;
        EXPECT_EQ(From(bad, KTTintWidget::Params{Qt::red, Qt::blue, 3, 2}), KTTintWidget::Params());
        EXPECT_TRUE(log.Has(QStringLiteral("Read tint data error.")));
    }

    QSignalSpy values(&widget, &KTTintWidget::ValueChanged);
    widget.AmountSlider()->setValue(40);
    EXPECT_EQ(widget.GetValue().amount, 40);
    EXPECT_EQ(values.count(), 1);
    // White selects which of the two tone buttons is clicked. As with the other dialogs, the
    // script runs while click() is waiting and is disconnected afterwards.
    const auto run = [&](bool white, const QList<QColor>& tries, bool accept) {
        QObject::connect(&widget, &KTTintWidget::ColorDialogOpened, &widget, [tries, accept](VLColorDialog* d) {
            QTimer::singleShot(0, d, [d, tries, accept] {
                for (const QColor& c : tries)
                    emit d->ColorChanged(c);
                if (accept) {
                    d->SetColor(tries.last());
                    d->Accept();
                } else {
                    d->Reject();
                }
            });
        });
        widget.ToneButton(white)->click();
        QObject::disconnect(&widget, &KTTintWidget::ColorDialogOpened, nullptr, nullptr);
    };
    values.clear();
    run(true, {Qt::red, Qt::green}, false);
    EXPECT_EQ(widget.GetValue().whiteTone, QColor(170, 209, 255));
    // Two tries and one restore.
    EXPECT_EQ(values.count(), 3);
    values.clear();
    run(false, {}, false);
    EXPECT_EQ(values.count(), 0);
    run(false, {QColor(20, 10, 0)}, true);
    EXPECT_EQ(widget.GetValue().blackTone, QColor(20, 10, 0));
    // The visit before announced nothing, so the count still started from 0 and the single try
    // makes 1.
    EXPECT_EQ(values.count(), 1);

    // The amount is limited to 100 on loading, but the type is not corrected to a known one.
    widget.SetValue(KTTintWidget::Params{Qt::black, Qt::white, 150, 7});
    EXPECT_EQ(widget.GetValue().type, 7);
    EXPECT_EQ(widget.GetValue().amount, 100);
    EXPECT_EQ(widget.AmountBox()->value(), 100);
    const VLImageRGBA32 source = TuningTest::Picture(30, 20, false);
    VLImageRGBA32 converted = source.Clone();
    widget.ConvertImage(converted, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_TRUE(converted == source) << "type 7 tints nothing";
    widget.SetValue(KTTintWidget::Params{Qt::black, Qt::white, 100, KTTintWidget::RGB});
    // The type 7 run left converted equal to source, so it can be used again as the input. Black
    // to white at full amount maps each channel level to itself, 0 to 0 and 255 to 255.
    widget.ConvertImage(converted, VLImageRGBA32(), QPoint(), QRect());
    EXPECT_TRUE(converted == source) << "black to white at 100 % is the identity";
}
