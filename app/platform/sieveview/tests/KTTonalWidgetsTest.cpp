#include "KTShadowWidgets.h"
#include "KTTonalFilterWidgets.h"
#include "VLRefineSelectionWidget.h"

#include <QComboBox>
#include <QSignalSpy>

#include <gtest/gtest.h>

// The mode lists: the same codes in the same order for the tiled image and
// QPainter; the shadows keep composition codes and show the document's modes.
TEST(TonalWidgetsTest, ModeListsMapToTheirCodes)
{
    const int codes[] = {0, 15, 21, 20, 13, 14};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(KTHighPassWidget::IndexHPToCompositionMode(i), codes[i]);
        EXPECT_EQ(int(KTHighPassWidget::IndexHPToQPainterMode(i)), codes[i]);
    }
    EXPECT_EQ(KTHighPassWidget::IndexHPToCompositionMode(-1), 15);
    EXPECT_EQ(KTShadowWidgetBase::BlendModeOfCode(13), 1);
    EXPECT_EQ(KTShadowWidgetBase::CodeOfBlendMode(1), 13);
    EXPECT_EQ(KTShadowWidgetBase::BlendModeOfCode(999), 0);
    KTDropShadowWidget drop;
    EXPECT_EQ(drop.findChild<QComboBox*>(QStringLiteral("BlendMode"))->currentIndex(), 1);
    EXPECT_EQ(drop.GetValue().blendMode, 13);
}

// Values the controls cannot show stay in the record until the user picks
// another: a falloff of 7, a Behind of -1.
TEST(TonalWidgetsTest, StoredValuesOutsideTheListsAreKept)
{
    KTVignetteWidget vignette(KTFilterWidgetBase::DialogForm);
    KTVignetteProcessing::Params v;
    v.falloff = 7;
    vignette.SetValue(v);
    EXPECT_EQ(vignette.GetValue().falloff, 7);
    KTDiffuseGlowWidget glow(KTFilterWidgetBase::DialogForm);
    KTDiffuseGlowProcessing::Params g;
    g.behind = -1;
    glow.SetValue(g);
    EXPECT_EQ(glow.GetValue().behind, -1);
    QSignalSpy changed(&vignette, &KTFilterWidgetBase::ValueChanged);
    vignette.findChild<QComboBox*>(QStringLiteral("Falloff"))->setCurrentIndex(1);
    EXPECT_EQ(vignette.GetValue().falloff, 1);
}

TEST(TonalWidgetsTest, RefineSelectionModesAndShieldColour)
{
    VLRefineSelectionWidget widget(KTFilterWidgetBase::DialogForm);
    EXPECT_EQ(widget.SelectionMode(), 0);
    EXPECT_EQ(widget.GetCustomColor(), QColor(Qt::red));
    QSignalSpy mode(&widget, &VLRefineSelectionWidget::ModeChanged);
    QSignalSpy shield(&widget, &VLRefineSelectionWidget::ShieldColorChanged);
    widget.SetSelectionMode(3);
    widget.SetCustomColor(Qt::blue);
    widget.SetCustomColor(Qt::blue);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(shield.count(), 1);
    EXPECT_EQ(widget.SelectionMode(), 3);
}
