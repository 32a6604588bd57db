// Meta entries of layers and guides as the writer builds them from a document.

#include "VLCodecsTestSupport.h"

#include "VLInternalFormat.h"

#include <GradientFillLayerData.h>
#include <GuideItem.h>
#include <SolidColorFillLayerData.h>

#include <QFont>
#include <QJsonObject>

using namespace VLInternalFormat;

using VLInternalFormatMetaTest = VLCodecsDocumentTest;

namespace {

// The keys come back sorted by name, as QJsonObject keeps them, so the lists they are compared
// with have to be written in that order. A value that is no object gives an empty list.
QStringList Keys(const QJsonValue& entry)
{
    return entry.toObject().keys();
}

// Only a leading "Mask" counts: MaskX or MaskBlob match, while ClippingMask, which plain layer
// entries carry as well, does not.
bool HasMaskKey(const QJsonValue& entry)
{
    for (const QString& key : Keys(entry)) {
        if (key.startsWith(QStringLiteral("Mask")))
            return true;
    }
    return false;
}

} // namespace

TEST_F(VLInternalFormatMetaTest, LayerAndGroupEntriesCarryTheirKeys)
{
    KTDocumentInterface* document = NewDocument();
    ASSERT_TRUE(document->InsertLayerWithImage("Raster", Filled(10, 10, 0xFF102030), QPoint(1, 2), 0, 1.0, 1));
    ASSERT_TRUE(document->InsertLayerWithImage("Member", Filled(10, 10, 0xFF405060), QPoint(), 0, 1.0, 2));
    // The group takes index 2 and its member moves to 3. The entries below are therefore built for
    // 1, 2 and 3, and the member's GroupIndex is expected to be 2.
    ASSERT_TRUE(document->CreateGroupFromLayers("Group", 100, QColor(Qt::red), 0.5, {2}, 2));
    ASSERT_EQ(document->GetLayerType(2), int(KTDocumentInterface::GroupLayer));
    document->SetGroupCollapsed(2, true);

    MetaData meta;
    AddLayerEntry(meta, 1, document);
    // The empty PNG array is what marks the group as having no mask; the default header passed
    // with it must add no key.
    AddGroupLayerEntry(meta, 2, document, MaskHeader(), QByteArray());
    AddLayerEntry(meta, 3, document);
    ASSERT_EQ(meta.layers.size(), 3);

    // The whole key list is compared, so a key added to or dropped from a plain layer's entry
    // fails here even if the values are right.
    EXPECT_EQ(Keys(meta.layers[0]), (QStringList{"ClippingMask", "Color", "GroupIndex", "LayerIndex"}));
    EXPECT_EQ(meta.layers[0].toObject().value("LayerIndex").toInt(), 1);
    const QJsonObject group = meta.layers[1].toObject();
    EXPECT_EQ(group.value("Type").toInt(), 3);
    EXPECT_EQ(group.value("LayerIndex").toInt(), 2);
    EXPECT_EQ(group.value("Mode").toInt(), 100);
    EXPECT_DOUBLE_EQ(group.value("Opacity").toDouble(), 0.5);
    EXPECT_TRUE(group.value("Collapsed").toBool());
    EXPECT_EQ(group.value("Name").toString(), QStringLiteral("Group"));
    // Alpha comes first in the text: opaque red is ff followed by ff0000.
    EXPECT_EQ(group.value("Color").toString(), QStringLiteral("#ffff0000"));
    EXPECT_FALSE(HasMaskKey(group)) << "a group without a mask has no mask keys";
    EXPECT_EQ(meta.layers[2].toObject().value("GroupIndex").toInt(), 2);

    // A mask PNG adds the mask keys with their mixed JSON types.
    MaskHeader mask;
    mask.x = -4;
    mask.y = 6;
    mask.maskType = 1;
    mask.linked = 1;
    mask.enabled = 1;
    // Each call appends, so this second entry for layer 2 lands at position 3 and leaves the
    // unmasked one alone. The explicit length counts the four bytes 0x89, P, N and G, and comes
    // back as MaskDataSize, in text form.
    AddGroupLayerEntry(meta, 2, document, mask, QByteArray("\x89PNG", 4));
    const QJsonObject masked = meta.layers[3].toObject();
    EXPECT_EQ(masked.value("MaskX").toInt(), -4);
    // The JSON type matters to a reader: toInt() on a JSON bool gives its default 0, and toBool()
    // on a number gives false. One flag is a number, the other a bool, and they must not be made
    // alike.
    EXPECT_TRUE(masked.value("MaskLinked").isDouble());
    EXPECT_TRUE(masked.value("MaskEnabled").isBool());
    EXPECT_EQ(masked.value("MaskDataSize").toString(), QStringLiteral("4"));
    EXPECT_EQ(QByteArray::fromBase64(masked.value("MaskBlob").toString().toLatin1()), QByteArray("\x89PNG", 4));
}

TEST_F(VLInternalFormatMetaTest, FillEntriesDescribeSolidAndGradientFills)
{
    KTDocumentInterface* document = NewDocument();
    ASSERT_TRUE(document->InsertFillLayer("Solid", 1, 0, new SolidColorFillLayerData(QColor(10, 20, 30, 40))));
    auto* gradient = new GradientFillLayerData;
    gradient->baseLine = QLineF(1.5, 2, 30, 40.25);
    // Three stops give GradientSize 3 and numbered keys from 0 to 2, so GradientPoint2 exists and
    // GradientPoint3 does not.
    gradient->gradientStops = {{0.0, Qt::black}, {0.5, QColor(1, 2, 3, 4)}, {1.0, Qt::white}};
    gradient->gradientStyle = 2;
    gradient->gradientReverse = true;
    ASSERT_TRUE(document->InsertFillLayer("Gradient", 2, 1, gradient));

    MetaData meta;
    AddFillLayerEntry(meta, 1, document, MaskHeader(), QByteArray());
    AddFillLayerEntry(meta, 2, document, MaskHeader(), QByteArray());
    const QJsonObject solid = meta.layers[0].toObject();
    EXPECT_EQ(solid.value("Type").toInt(), 4);
    EXPECT_EQ(solid.value("FillLayerType").toInt(), 0);
    // Alpha leads here too: 40 is 0x28, then 10, 20 and 30 are 0a, 14 and 1e.
    EXPECT_EQ(solid.value("SolidColorFillLayerColor").toString(), QStringLiteral("#280a141e"));
    EXPECT_FALSE(solid.contains("Collapsed"));

    const QJsonObject g = meta.layers[1].toObject();
    EXPECT_EQ(g.value("FillLayerType").toInt(), 1);
    EXPECT_EQ(g.value("GradientSize").toInt(), 3);
    EXPECT_TRUE(g.contains("GradientPoint2"));
    EXPECT_TRUE(g.contains("GradientColor2"));
    EXPECT_FALSE(g.contains("GradientPoint3"));
    EXPECT_DOUBLE_EQ(g.value("GradientPoint1").toDouble(), 0.5);
    EXPECT_EQ(g.value("GradientColor1").toString(), QStringLiteral("#04010203"));
    EXPECT_DOUBLE_EQ(g.value("GradientBaseLineY2").toDouble(), 40.25);
    EXPECT_EQ(g.value("GradientReverse").toInt(), 1);
    // The test sets no angle, so -90 is what the entry holds for a gradient whose angle was left
    // alone.
    EXPECT_EQ(g.value("GradientAngle").toInt(), -90);
}

TEST_F(VLInternalFormatMetaTest, TextAndGuideEntries)
{
    KTDocumentInterface* document = NewDocument();
    ASSERT_TRUE(document->InsertTextLayer("Text", 1));
    QFont font = document->GetLayerFont(1);
    // The font is a copy, so the spacing reaches the layer only through SetLayerFont.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    document->SetLayerFont(1, font);
    document->SetLineSpacing(1, 3);
    document->SetTextArea(1, QRect(1, 2, 30, 40));
    document->SetParagraphParams(1, {});

    MetaData meta;
    AddTextLayerEntry(meta, 1, document);
    const QJsonObject text = meta.layers[0].toObject();
    EXPECT_EQ(text.value("Type").toInt(), 1);
    EXPECT_DOUBLE_EQ(text.value("LetterSpacing").toDouble(), 1.5);
    EXPECT_EQ(text.value("LineSpacing").toInt(), 3);
    EXPECT_TRUE(text.value("Paragraph").toArray().isEmpty());
    EXPECT_EQ(text.value("TextAreaHeight").toInt(), 40);

    GuideItem guide(GuideItem::MakeGuidePen(Qt::cyan), Qt::cyan, QLineF(0, 12.5, 64, 12.5), Qt::Horizontal);
    // Guides go into the same array as layers, after the text entry at position 0. A guide's entry
    // has no LayerIndex; the exact key list below pins that.
    AddGuideEntry(meta, guide);
    const QJsonObject g = meta.layers[1].toObject();
    EXPECT_EQ(g.keys(), (QStringList{"ColorGuide", "Orientation", "X1", "X2", "Y1", "Y2"}));
    EXPECT_EQ(g.value("ColorGuide").toString(), QStringLiteral("#ff00ffff"));
    EXPECT_EQ(g.value("Orientation").toInt(), int(Qt::Horizontal));

    // Sorted keys and compact form, as the whole text is written.
    const QByteArray json = BuildMetaJson(meta, 2, QJsonDocument::Compact);
    // Only the beginning is compared: the top-level keys in sorted order without spaces, then the
    // first key of the text layer's entry.
    EXPECT_TRUE(json.startsWith(R"({"AppVersion":"3.8.1","FmtVersion":2,"Layers":[{"ClippingMask":false,)"));
}
