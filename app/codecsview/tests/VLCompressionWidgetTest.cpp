// The option widgets and dialogs: what a fresh widget reads back, what
// showing a record checks (hidden buttons included), the linked slider and
// spin box, and the dialog's footer with its one notice.

#include "VLJPEGCompressionDialog.h"
#include "VLJPEGCompressionWidget.h"
#include "VLPNGCompressionDialog.h"
#include "VLPNGCompressionWidget.h"
#include "VLTIFFCompressionDialog.h"
#include "VLTIFFCompressionWidget.h"

#include <KTKernelTesting.h>
#include <KTPopupInfo.h>
#include <VLTestSupport.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <cstdlib>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>

namespace {

using VLTest::NamedChild;

bool Checked(QObject* parent, const char* name)
{
    auto* button = NamedChild<QAbstractButton>(parent, name);
    return button && button->isChecked();
}

int Notices()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* popup = qobject_cast<KTPopupInfo*>(widget);
        if (popup && popup->GetText() == QStringLiteral("This can be changed back in Preferences."))
            ++count;
    }
    return count;
}

void CloseNotices()
{
    QList<KTPopupInfo*> popups;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* popup = qobject_cast<KTPopupInfo*>(widget))
            popups.append(popup);
    }
    qDeleteAll(popups);
}

} // namespace

TEST(VLCompressionWidgetTest, FreshWidgetsReadBackTheirFormsStartValues)
{
    VLJPEGCompressionWidget jpeg;
    const VLJPEGCompressionSettings j = jpeg.GetSettings();
    EXPECT_EQ(j.m_quality, 75);
    EXPECT_FALSE(j.m_progressive);
    EXPECT_FALSE(j.m_optimizeHuffman);
    EXPECT_EQ(j.m_dctMethod, 3);
    EXPECT_TRUE(Checked(&jpeg, "m_pFastDCTRadioButton"));
    EXPECT_EQ(jpeg.SerializeSettings(), VLJPEGCompressionSettings().Serialize());

    VLPNGCompressionWidget png;
    EXPECT_EQ(png.SerializeSettings(), VLPNGCompressionSettings().Serialize());

    // The TIFF form starts uncompressed and without the profile, unlike the
    // record's defaults.
    VLTIFFCompressionWidget tiff;
    const VLTIFFCompressionSettings t = tiff.GetSettings();
    EXPECT_EQ(t.m_compression, 0);
    EXPECT_EQ(t.m_colorSpace, 1);
    EXPECT_FALSE(t.m_embedICCProfile);

    // Restoring an empty block shows the record's defaults.
    tiff.RestoreSettings(QByteArray());
    EXPECT_TRUE(Checked(&tiff, "m_pPackBits"));
    EXPECT_TRUE(Checked(&tiff, "m_pICCProfile"));
    EXPECT_EQ(tiff.SerializeSettings(), VLTIFFCompressionSettings().Serialize());
}

TEST(VLCompressionWidgetTest, JPEGRecordsShowAndReadBack)
{
    VLJPEGCompressionWidget widget;
    auto* slider = NamedChild<QSlider>(&widget, "m_pQualitySlider");
    auto* spin = NamedChild<QSpinBox>(&widget, "m_pQualitySpinBox");
    spin->setValue(40);
    EXPECT_EQ(slider->value(), 40);
    slider->setValue(55);
    EXPECT_EQ(spin->value(), 55);

    VLJPEGCompressionSettings settings;
    settings.m_quality = 91;
    settings.m_progressive = true;
    settings.m_optimizeHuffman = true;
    const char* buttons[] = {"m_pIntDCTRadioButton", "m_pFastDCTRadioButton", "m_pFloatDCTRadioButton"};
    for (int method = 0; method < 3; ++method) {
        settings.m_dctMethod = method;
        widget.SetSettings(settings);
        EXPECT_TRUE(Checked(&widget, buttons[method]));
        EXPECT_EQ(spin->value(), 91);
        const VLJPEGCompressionSettings back = widget.GetSettings();
        EXPECT_EQ(back.m_dctMethod, method);
        EXPECT_TRUE(back.m_progressive && back.m_optimizeHuffman);
        EXPECT_EQ(back.m_quality, 91);
    }
    // A record without a method (3, the default, or one unknown) shows the
    // method it is written with, the fastest: the fast integer one. It reads
    // back as it was until the user picks a method, whichever.
    for (int none : {3, 8}) {
        for (const char* picked : {"m_pFloatDCTRadioButton", "m_pFastDCTRadioButton"}) {
            SCOPED_TRACE(picked);
            NamedChild<QRadioButton>(&widget, "m_pIntDCTRadioButton")->click();
            settings.m_dctMethod = none;
            widget.SetSettings(settings);
            EXPECT_TRUE(Checked(&widget, "m_pFastDCTRadioButton"));
            EXPECT_FALSE(Checked(&widget, "m_pIntDCTRadioButton") || Checked(&widget, "m_pFloatDCTRadioButton"));
            EXPECT_EQ(widget.GetSettings().m_dctMethod, 3);
            NamedChild<QRadioButton>(&widget, picked)->click();
            EXPECT_EQ(widget.GetSettings().m_dctMethod, std::string(picked) == "m_pFastDCTRadioButton" ? 1 : 2);
        }
    }
    widget.RestoreSettings(QByteArray("foreign"));
    EXPECT_EQ(widget.GetSettings().m_quality, 75);
}

TEST(VLCompressionWidgetTest, HiddenColourButtonsAreCheckedButNeverReadBack)
{
    VLPNGCompressionWidget png;
    EXPECT_TRUE(NamedChild<QRadioButton>(&png, "m_pGrayscale")->isHidden());
    VLPNGCompressionSettings p;
    p.m_compression = 7;
    p.m_colorType = 2;
    p.m_embedICCProfile = false;
    png.SetSettings(p);
    EXPECT_EQ(NamedChild<QSlider>(&png, "m_pCompressionSlider")->value(), 7);
    EXPECT_EQ(png.SerializeSettings(), p.Serialize());
    p.m_colorType = 0;
    png.SetSettings(p);
    EXPECT_TRUE(Checked(&png, "m_pGrayscale"));
    EXPECT_FALSE(Checked(&png, "m_pRGB8bit"));
    EXPECT_FALSE(Checked(&png, "m_pRGBA8bit"));
    EXPECT_EQ(png.GetSettings().m_colorType, 3);

    VLTIFFCompressionWidget tiff;
    EXPECT_TRUE(NamedChild<QRadioButton>(&tiff, "m_pGrayScale")->isHidden());
    EXPECT_TRUE(NamedChild<QRadioButton>(&tiff, "m_pCMYK")->isHidden());
    EXPECT_TRUE(tiff.GetStateButton()->isHidden());
    VLTIFFCompressionSettings t;
    t.m_colorSpace = 2;
    t.m_compression = 2;
    tiff.SetSettings(t);
    EXPECT_TRUE(Checked(&tiff, "m_pCMYK"));
    EXPECT_TRUE(Checked(&tiff, "m_pLZW"));
    const VLTIFFCompressionSettings back = tiff.GetSettings();
    EXPECT_EQ(back.m_colorSpace, 1);
    EXPECT_EQ(back.m_compression, 2);
    EXPECT_TRUE(back.m_embedICCProfile);
}

// The one colour choice the TIFF settings show names what the file holds:
// colour and alpha, four samples with associated alpha (the strip
// encoder's test reads them back), as PNG's choice of the same words does.
TEST(VLCompressionWidgetTest, TheTIFFColourChoiceSaysTheFileKeepsAlpha)
{
    VLTIFFCompressionWidget tiff;
    QStringList shown;
    for (QRadioButton* choice : {NamedChild<QRadioButton>(&tiff, "m_pGrayScale"),
                                 NamedChild<QRadioButton>(&tiff, "m_pRGB8Bit"), NamedChild<QRadioButton>(&tiff, "m_pCMYK")})
        if (!choice->isHidden())
            shown.append(choice->text());
    EXPECT_EQ(shown, QStringList{"RGB 8-bit+Alpha"});
    EXPECT_EQ(tiff.GetSettings().m_colorSpace, VLTIFFCompressionSettings::RGBSpace);
}

TEST(VLCompressionWidgetTest, DialogsCarryTheirWidgetAndFooter)
{
    KTKernelTesting::SetEnabled(true);
    KTKernelTesting::Reset();

    VLPNGCompressionDialog dialog;
    auto* box = NamedChild<QCheckBox>(&dialog, "m_pDontShow");
    auto* buttons = NamedChild<QDialogButtonBox>(&dialog, "m_pButtonBox");
    ASSERT_TRUE(box && buttons);
    EXPECT_FALSE(dialog.DontShowSettings());
    VLPNGCompressionSettings settings;
    settings.m_compression = 4;
    settings.m_colorType = 2;
    dialog.SetSettings(settings);
    EXPECT_EQ(dialog.GetSettings().Serialize(), settings.Serialize());

    // OK accepts, Cancel rejects.
    KTKernelTesting::AnswerDialog([&](KTDialog*) {
        buttons->button(QDialogButtonBox::Ok)->click();
        return -1;
    });
    EXPECT_EQ(dialog.Exec(true), 1);
    KTKernelTesting::AnswerDialog([&](KTDialog*) {
        buttons->button(QDialogButtonBox::Cancel)->click();
        return -1;
    });
    EXPECT_EQ(dialog.Exec(true), 0);

    // The notice comes with the first toggle, in either direction, only.
    EXPECT_EQ(Notices(), 0);
    box->click();
    EXPECT_TRUE(dialog.DontShowSettings());
    EXPECT_EQ(Notices(), 1);
    box->click();
    box->click();
    EXPECT_EQ(Notices(), 1);
    CloseNotices();

    VLTIFFCompressionDialog tiff;
    NamedChild<QCheckBox>(&tiff, "m_pDontShow")->setChecked(true);
    NamedChild<QCheckBox>(&tiff, "m_pDontShow")->setChecked(false);
    EXPECT_FALSE(tiff.DontShowSettings());
    EXPECT_EQ(Notices(), 1) << "each dialog has its own notice";
    CloseNotices();
    VLJPEGCompressionDialog jpeg;
    EXPECT_EQ(jpeg.GetSettings().Serialize(), VLJPEGCompressionSettings().Serialize());
    EXPECT_TRUE(NamedChild<QCheckBox>(&jpeg, "m_pDontShow")->isVisibleTo(&jpeg)) << "the footer area is shown";

    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(false);
}

// At its narrowest (as a dialog that takes its layout's least size shows
// it), the JPEG and PNG widgets keep their two ends of the scale apart by
// at least a space: "small file" and "large file" never run together.
TEST(VLCompressionWidgetTest, TheScaleEndsStayApartAtTheNarrowestWidth)
{
    for (int kind = 0; kind < 2; ++kind) {
        std::unique_ptr<QWidget> widget(kind == 0 ? static_cast<QWidget*>(new VLJPEGCompressionWidget)
                                                  : static_cast<QWidget*>(new VLPNGCompressionWidget));
        widget->show();
        widget->resize(widget->minimumSizeHint());
        QCoreApplication::processEvents();
        QLabel* left = widget->findChild<QLabel*>(QStringLiteral("label_2"));
        QLabel* right = widget->findChild<QLabel*>(QStringLiteral("label_3"));
        ASSERT_TRUE(left && right) << kind;
        const int leftEnd = left->mapTo(widget.get(), QPoint(left->width(), 0)).x();
        const int rightStart = right->mapTo(widget.get(), QPoint(0, 0)).x();
        EXPECT_GE(left->width(), left->fontMetrics().horizontalAdvance(left->text())) << kind;
        EXPECT_GE(right->width(), right->fontMetrics().horizontalAdvance(right->text())) << kind;
        EXPECT_GE(rightStart - leftEnd, left->fontMetrics().horizontalAdvance(QLatin1Char(' ')))
            << kind << ": " << leftEnd << " / " << rightStart;
    }
}

// However wide the widget (the batch's format dialog shows it at its
// narrowest), each end of the scale stands under its end of the slider,
// with a gap between them as wide as the wider one: never the two side by
// side in the middle.
TEST(VLCompressionWidgetTest, TheScaleEndsStandUnderTheSlidersEnds)
{
    for (int kind = 0; kind < 2; ++kind) {
        for (int width : {0, 420, 640}) {
            std::unique_ptr<QWidget> widget(kind == 0 ? static_cast<QWidget*>(new VLJPEGCompressionWidget)
                                                      : static_cast<QWidget*>(new VLPNGCompressionWidget));
            widget->show();
            widget->resize(qMax(width, widget->minimumSizeHint().width()), widget->sizeHint().height());
            QCoreApplication::processEvents();
            auto* slider = widget->findChild<QSlider*>();
            QLabel* left = widget->findChild<QLabel*>(QStringLiteral("label_2"));
            QLabel* right = widget->findChild<QLabel*>(QStringLiteral("label_3"));
            ASSERT_TRUE(slider && left && right) << kind;
            const QRect scale(slider->mapTo(widget.get(), QPoint(0, 0)), slider->size());
            const QRect low(left->mapTo(widget.get(), left->contentsRect().topLeft()),
                            QSize(left->fontMetrics().horizontalAdvance(left->text()), left->height()));
            const int highRight = right->mapTo(widget.get(), QPoint(right->width(), 0)).x();
            EXPECT_LE(std::abs(low.left() - scale.left()), 8) << kind << " at " << width;
            EXPECT_LE(std::abs(highRight - (scale.right() + 1)), 8) << kind << " at " << width;
            const int highLeft = right->mapTo(widget.get(), QPoint(right->width(), 0)).x() -
                                 right->fontMetrics().horizontalAdvance(right->text());
            EXPECT_GE(highLeft - (low.left() + low.width()),
                      qMax(low.width(), right->fontMetrics().horizontalAdvance(right->text())))
                << kind << " at " << width;
        }
    }
}
