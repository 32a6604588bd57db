// A document with every kind of content saved as velx and read back: every
// property equal, every pixel equal, and a save that fails leaves the
// previous file as it was.

#include "VLCodecsTestSupport.h"

#include "VLInternalIOReader.h"
#include "VLInternalIOWriter.h"

#include <ChangeCommandHelper.h>
#include <ImageSizeCommand.h>
#include <ImageSizeCommandData.h>
#include <KestUndoStack.h>

#include <GradientFillLayerData.h>
#include <GuideItem.h>
#include <KTDocumentChannelLockerForRead.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentParamProxy.h>
#include <KTDocumentParamProxyObject.h>
#include <KTDocumentSelectionLockerForRead.h>
#include <KTColorSampleModel.h>
#include <KTImageHelper.h>
#include <KTPathsListModel.h>
#include <KTStyle.h>
#include <KTStyleProxy.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLCMSProfile.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QMap>
#include <QMetaObject>
#include <QVariant>
#include <QTemporaryDir>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>
#include "VLTestSupport.h"

using VLTest::FileBytes;

namespace {

// An adjustment whose sessions keep their blob, as a real adjustment does.
class KeepingAdjustment : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Keeping"); }
    QString GetPluginID() const override { return QStringLiteral("{22222222-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Keeping"); }
    QString GetID() const override { return QStringLiteral("{22222222-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer | MayBeEffect; }
    QString CreateSession() override
    {
        const QString id = QStringLiteral("session-%1").arg(++m_next);
        m_blobs.insert(id, QByteArray());
        return id;
    }
    bool ReleaseSession(const QString& session) override { return m_blobs.remove(session) > 0; }
    QByteArray GetSessionBlob(const QString& session) const override { return m_blobs.value(session); }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        m_blobs.insert(session, blob);
        return true;
    }

private:
    int m_next = 0;
    QMap<QString, QByteArray> m_blobs;
};

// Ends the test program when the scope it watches has not ended after two
// minutes: a save that hangs fails the run instead of stopping it.
class HangWatch
{
public:
    explicit HangWatch(const char* what)
        : m_watch([what, done = m_done.get_future()]() mutable {
            if (done.wait_for(std::chrono::minutes(2)) == std::future_status::timeout) {
                std::fprintf(stderr, "%s\n", what);
                std::_Exit(1);
            }
        })
    {
    }
    ~HangWatch()
    {
        m_done.set_value();
        m_watch.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_watch;
};

VLImageRGBA32 Pattern(int width, int height, quint32 seed)
{
    VLImageRGBA32 image(width, height, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const quint32 v = (quint32(x) * 2654435761u) ^ (quint32(y) * 40503u) ^ seed;
            image.SetPixel(x, y, KTRGBA32i(v | ((v & 1) ? 0xFF000000u : 0u)));
        }
    }
    return image;
}

void ExpectSamePixels(const VLImageRGBA32* a, const VLImageRGBA32* b, const char* what)
{
    ASSERT_TRUE(a && b) << what;
    ASSERT_EQ(a->Size(), b->Size()) << what;
    for (int y = 0; y < a->Height(); ++y) {
        for (int x = 0; x < a->Width(); ++x)
            ASSERT_EQ(quint32(a->GetPixel(x, y)), quint32(b->GetPixel(x, y))) << what << " at " << x << "," << y;
    }
}

} // namespace
// ---- field by field ---------------------------------------------------

namespace {

// Everything a document keeps that the user made, taken at one moment: what
// a velx save and reopen must give back unchanged.
struct Snapshot
{
    struct Layer
    {
        int kind = 0;
        QString name;
        QRect rect;
        VLImageRGBA32 image;
        bool hasMask = false;
        QRect maskRect;
        VLImageRGBA32 mask;
        bool maskLinked = false, maskEnabled = false, maskType = false;
        int blendMode = 0;
        double opacity = 0;
        bool visible = false;
        uint locks = 0;
        QColor label;
        bool clipping = false;
        uint group = 0;
        bool collapsed = false, passThrough = false;
        QString text, fontFamily;
        int pointSize = 0, weight = 0;
        bool italic = false, underline = false;
        double letterSpacing = 0;
        QRgb textColor = 0;
        int deformationStyle = 0;
        bool deformationOrientation = false;
        double bend = 0, hDistortion = 0, vDistortion = 0;
        int renderMode = 0, lineSpacing = 0, hStretch = 0, vStretch = 0;
        QList<TextParagraphParams> paragraphs;
        QRect textArea;
        QPoint textPosition;
        QMatrix4x4 transformation;
        QString adjustment;
        QByteArray session;
        int fillType = -1;
        QRgb fillColor = 0;
        GradientFillLayerData gradient;
    };
    struct Channel
    {
        QString name;
        QRect rect;
        VLImageRGBA32 image;
    };

    QSize size;
    int dpi = 0;
    QByteArray profile;
    QList<Layer> layers;
    QList<Channel> channels;
    bool hasSelection = false;
    QRect selectionGeometry;
    VLImageRGBA32 selection;
    QStringList pathNames;
    QList<KTPath> paths;
    QList<QList<int>> samples; // x, y, radius, format
    QList<QList<QVariant>> guides;
    QString styleName, styleUid, styleText;
    bool styleEnabled = false;

    static Snapshot Take(KTDocumentInterface* d, VLAdjustment* adjustment);
    // Every field in which the two differ, one line each.
    QStringList Differences(const Snapshot& o) const;
};

// Opacity reaches a layer through the document's own worker thread: waits
// until every value asked for so far is applied.
void SettleOpacity(KTDocumentInterface* d)
{
    auto* proxy = d->findChild<KTDocumentParamProxy*>(QString(), Qt::FindDirectChildrenOnly);
    if (!proxy || !proxy->GetWorker())
        return;
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(proxy->GetWorker(), [] {}, Qt::BlockingQueuedConnection);
}

Snapshot Snapshot::Take(KTDocumentInterface* d, VLAdjustment* adjustment)
{
    SettleOpacity(d);
    Snapshot s;
    s.size = d->GetDocumentSize();
    s.dpi = d->GetDPI();
    s.profile = d->GetICCProfile().ToByteArray();
    for (uint i = 1; i < d->GetLayerCount(); ++i) {
        Layer l;
        l.kind = d->GetLayerType(int(i));
        l.name = d->GetLayerName(i);
        l.rect = d->GetLayerRect(i);
        l.hasMask = d->HasLayerMask(i);
        if (l.hasMask) {
            l.maskRect = d->GetMaskRect(i);
            l.maskLinked = d->IsMaskLinked(i);
            l.maskEnabled = d->IsMaskEnabled(i);
            d->GetMaskType(i, l.maskType);
        }
        l.blendMode = d->GetLayerBlendMode(i);
        l.opacity = d->GetLayerOpacity(i);
        l.visible = d->IsLayerVisible(i);
        l.locks = d->GetLayerLocks(i);
        l.label = d->GetLayerColor(i);
        l.clipping = d->IsClippingMask(i);
        l.group = d->GetLayerGroup(i);
        if (l.kind == KTDocumentInterface::GroupLayer) {
            l.collapsed = d->IsGroupCollapsed(i);
            l.passThrough = d->IsPassThroughGroup(i);
        } else if (l.kind == KTDocumentInterface::TextLayer) {
            const QFont font = d->GetLayerFont(i);
            l.text = d->GetLayerText(i);
            l.fontFamily = font.family();
            l.pointSize = font.pointSize();
            l.weight = font.weight();
            l.italic = font.italic();
            l.underline = font.underline();
            l.letterSpacing = font.letterSpacing();
            l.textColor = d->GetLayerTextBrush(i).color().rgba();
            l.deformationStyle = d->GetDeformationStyle(i);
            l.deformationOrientation = d->GetDeformationOrientation(i);
            l.bend = d->GetDeformationBend(i);
            l.hDistortion = d->GetDeformationHDistortion(i);
            l.vDistortion = d->GetDeformationVDistortion(i);
            l.renderMode = d->GetTextRenderMode(i);
            l.lineSpacing = d->GetLineSpacing(i);
            l.hStretch = d->GetHorizontalStretch(i);
            l.vStretch = d->GetVerticalStretch(i);
            l.paragraphs = d->GetParagraphParams(i);
            l.textArea = d->GetTextArea(i);
            l.textPosition = d->GetTextPosition(i);
            l.transformation = d->GetTextTransformation(i);
        } else if (l.kind == KTDocumentInterface::AdjustmentLayer) {
            VLAdjustment* object = nullptr;
            QString session;
            if (d->GetAdjustmentForRead(i, object) && object == adjustment && d->GetAdjustmentID(i, session)) {
                l.adjustment = object->GetID();
                l.session = adjustment->GetSessionBlob(session);
            }
        } else if (l.kind == KTDocumentInterface::ColorFillLayer) {
            d->GetFillType(i, l.fillType);
            QColor color;
            if (d->GetFillColor(i, color))
                l.fillColor = color.rgba();
            FillLayerDataBase* data = nullptr;
            if (d->GetFillData(i, data))
                if (auto* gradient = dynamic_cast<GradientFillLayerData*>(data))
                    l.gradient = *gradient;
        }
        KTDocumentLayerLockerForRead locker(d, i);
        if (l.kind == KTDocumentInterface::RasterLayer || l.kind == KTDocumentInterface::TextLayer ||
            l.kind == KTDocumentInterface::ColorFillLayer)
            if (const VLImageRGBA32* image = d->GetLayerImageForRead(i))
                l.image = *image;
        if (l.hasMask)
            if (const VLImageRGBA32* mask = d->GetLayerMaskForRead(i))
                l.mask = *mask;
        s.layers.append(l);
    }
    for (uint c = 0; c < d->GetChannelCount(); ++c) {
        Channel channel{d->GetChannelName(c), d->GetChannelRect(c), VLImageRGBA32()};
        KTDocumentChannelLockerForRead locker(d, c);
        if (const VLImageRGBA32* image = d->GetChannelImageForRead(c))
            channel.image = *image;
        s.channels.append(channel);
    }
    s.hasSelection = d->HasSelection();
    s.selectionGeometry = d->GetSelectionGeometry();
    {
        KTDocumentSelectionLockerForRead locker(d);
        s.selection = d->GetSelectionMask();
    }
    s.pathNames = d->GetPathListModel()->GetPathsNames();
    s.paths = d->GetPathListModel()->GetPaths();
    KTColorSampleModel* samples = d->GetColorSamples();
    for (int row = 0; row < samples->rowCount(); ++row) {
        const QPoint p = samples->GetPoint(row);
        s.samples.append({p.x(), p.y(), samples->GetSampleRadius(row), int(samples->GetDisplayFormat(row))});
    }
    for (const GuideItem* guide : d->GetGuides())
        s.guides.append({guide->GetLine(), guide->GetColor().rgba(), int(guide->GetOrientation())});
    KTStyle style;
    d->GetStyleProxy()->SaveToStyle(style);
    s.styleName = d->GetStyleProxy()->GetStyleName();
    s.styleUid = d->GetStyleProxy()->GetStyleUID();
    s.styleText = style.Serialize();
    s.styleEnabled = d->IsStyleEnabled();
    return s;
}

QStringList Snapshot::Differences(const Snapshot& o) const
{
    QStringList out;
    const auto differ = [&out](bool same, const QString& what) {
        if (!same)
            out.append(what);
    };
    differ(size == o.size, "canvas size");
    differ(dpi == o.dpi, "resolution");
    differ(profile == o.profile, "colour profile");
    differ(layers.size() == o.layers.size(), "layer count");
    for (int i = 0; i < qMin(layers.size(), o.layers.size()); ++i) {
        const Layer& a = layers[i];
        const Layer& b = o.layers[i];
        const QString at = QStringLiteral("layer %1 (%2): ").arg(i + 1).arg(a.name);
        differ(a.kind == b.kind, at + "kind");
        differ(a.name == b.name, at + "name " + b.name);
        differ(a.rect == b.rect, at + "rectangle");
        differ(a.image == b.image, at + "pixels");
        differ(a.hasMask == b.hasMask && a.maskRect == b.maskRect, at + "mask rectangle");
        differ(a.mask == b.mask, at + "mask pixels");
        differ(a.maskLinked == b.maskLinked, at + "mask link");
        differ(a.maskEnabled == b.maskEnabled, at + "mask state");
        differ(a.maskType == b.maskType, at + "mask type");
        differ(a.blendMode == b.blendMode, at + QStringLiteral("blend mode %1").arg(b.blendMode));
        differ(a.opacity == b.opacity, at + QStringLiteral("opacity %1").arg(b.opacity));
        differ(a.visible == b.visible, at + "visibility");
        differ(a.locks == b.locks, at + QStringLiteral("locks %1").arg(b.locks));
        // An invalid colour and a transparent one both mean "no label".
        const auto label = [](const QColor& c) { return c.isValid() ? c.rgba() : QRgb(0); };
        differ(label(a.label) == label(b.label), at + "colour label " + b.label.name(QColor::HexArgb));
        differ(a.clipping == b.clipping, at + "clipping");
        differ(a.group == b.group, at + QStringLiteral("group %1").arg(b.group));
        differ(a.collapsed == b.collapsed, at + "collapsed");
        differ(a.passThrough == b.passThrough, at + "pass-through");
        differ(a.text == b.text, at + "text");
        differ(a.fontFamily == b.fontFamily && a.pointSize == b.pointSize && a.weight == b.weight &&
                   a.italic == b.italic && a.underline == b.underline && a.letterSpacing == b.letterSpacing,
               at + "font");
        differ(a.textColor == b.textColor, at + "text colour");
        differ(a.deformationStyle == b.deformationStyle && a.deformationOrientation == b.deformationOrientation &&
                   a.bend == b.bend && a.hDistortion == b.hDistortion && a.vDistortion == b.vDistortion,
               at + "deformation");
        differ(a.renderMode == b.renderMode, at + "render mode");
        differ(a.lineSpacing == b.lineSpacing && a.hStretch == b.hStretch && a.vStretch == b.vStretch,
               at + "spacing or stretch");
        differ(a.paragraphs == b.paragraphs, at + "paragraphs");
        differ(a.textArea == b.textArea, at + "text area");
        differ(a.textPosition == b.textPosition, at + "text position");
        differ(a.transformation == b.transformation, at + "text transformation");
        differ(a.adjustment == b.adjustment && a.session == b.session, at + "adjustment session");
        differ(a.fillType == b.fillType && a.fillColor == b.fillColor && a.gradient == b.gradient, at + "fill");
    }
    differ(channels.size() == o.channels.size(), "channel count");
    for (int c = 0; c < qMin(channels.size(), o.channels.size()); ++c) {
        differ(channels[c].name == o.channels[c].name, QStringLiteral("channel %1 name").arg(c));
        differ(channels[c].rect == o.channels[c].rect, QStringLiteral("channel %1 rectangle").arg(c));
        differ(channels[c].image == o.channels[c].image, QStringLiteral("channel %1 pixels").arg(c));
    }
    differ(hasSelection == o.hasSelection && selectionGeometry == o.selectionGeometry && selection == o.selection,
           "selection");
    differ(pathNames == o.pathNames && paths == o.paths, "paths");
    differ(samples == o.samples, "colour samples");
    differ(guides == o.guides, "guides");
    differ(styleName == o.styleName && styleUid == o.styleUid && styleText == o.styleText, "style");
    differ(styleEnabled == o.styleEnabled, "style switch");
    return out;
}

uint IndexOf(KTDocumentInterface* d, const QString& name)
{
    for (uint i = 1; i < d->GetLayerCount(); ++i)
        if (d->GetLayerName(i) == name)
            return i;
    ADD_FAILURE() << "no layer " << qPrintable(name);
    return 0;
}

// A selection with soft edges: alpha from 0 to 255 over the mask.
VLImageRGBA32 SoftMask(int width, int height)
{
    VLImageRGBA32 image(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixel(x, y, KTRGBA32i(quint32((x * 255 / width) ^ (y & 0x3F)) << 24 | 0xFFFFFFu));
    return image;
}

} // namespace

class VLInternalRoundTripTest : public VLCodecsDocumentTest
{
protected:
    void SetUp() override
    {
        VLCodecsDocumentTest::SetUp();
        VLAdjustmentManager::InitInstance();
        VLAdjustmentManager::GetInstance()->Register(&m_adjustment);
        ASSERT_TRUE(m_folder.isValid());
    }
    void TearDown() override
    {
        VLCodecsDocumentTest::TearDown();
        VLAdjustmentManager::GetInstance()->Unregister(m_adjustment.GetID());
        VLAdjustmentManager::ReleaseInstance();
    }

    // Every kind of content the format keeps.
    KTDocumentInterface* FullDocument()
    {
        KTDocumentInterface* d = NewDocument(QSize(300, 200));
        d->SetDPI(240);
        EXPECT_TRUE(d->InsertLayerWithImage("Photo", Pattern(260, 150, 7), QPoint(-10, 20), 0, 0.75, 1));
        EXPECT_TRUE(d->CreateLayerMask(1, Pattern(130, 140, 99), true));
        d->SetMaskPosition(1, QPoint(5, -6));
        d->SetMaskLinked(1, false);
        d->SetLayerLocks(1, 5);
        EXPECT_TRUE(d->InsertLayerWithImage("Clipped", Pattern(40, 30, 3), QPoint(7, 8), 2, 1.0, 1));
        EXPECT_TRUE(d->CreateClippingMasks({1}));
        EXPECT_TRUE(d->InsertTextLayer("Title", 1));
        QFont font(QStringLiteral("DejaVu Sans"), 31, QFont::Bold, false);
        font.setItalic(true);
        font.setUnderline(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2.5);
        d->SetLayerFont(1, font);
        d->SetLayerText(1, QStringLiteral("Velmora\nzwei Zeilen"));
        d->SetLayerTextBrush(1, QBrush(QColor(200, 10, 20, 128)));
        d->SetLineSpacing(1, 4);
        d->SetHorizontalStretch(1, 110);
        d->SetVerticalStretch(1, 90);
        TextParagraphParams paragraph;
        paragraph.alignment = 2;
        paragraph.leftIndent = 3;
        paragraph.spaceAfter = 6;
        d->SetParagraphParams(1, {paragraph, TextParagraphParams()});
        d->SetTextArea(1, QRect(4, 5, 120, 60));
        d->SetTextPosition(1, QPoint(11, 12));
        d->SetDeformationStyle(1, 3);
        d->SetDeformationBend(1, 0.5);
        QMatrix4x4 matrix;
        matrix.rotate(15, 0, 0, 1);
        d->SetTextTransformation(1, matrix);
        KTImageHelper helper;
        helper.InitHelper(d, 1);
        helper.SetRenderMode(d->GetTextRenderMode(1));
        QTransform applied;
        helper.drawImage(d, 1, QTransform(), applied, false, false, false);
        EXPECT_TRUE(d->InsertAdjustmentLayer("Tone", 1, &m_adjustment));
        QString session;
        EXPECT_TRUE(d->GetAdjustmentID(1, session));
        m_adjustment.SetSessionBlob(session, QByteArray("\x00\x00\x00\x01\x00\x00\x00\x07", 8));
        EXPECT_TRUE(d->InsertFillLayer("Solid", 1, 0, new SolidColorFillLayerData(QColor(1, 2, 3, 200))));
        auto* gradient = new GradientFillLayerData;
        gradient->baseLine = QLineF(0.5, 1, 200, 150.25);
        gradient->gradientStops = {{0.0, QColor(0, 0, 0, 0)}, {0.3, Qt::red}, {1.0, Qt::white}};
        gradient->gradientStyle = 1;
        gradient->gradientDrawOutside = true;
        EXPECT_TRUE(d->InsertFillLayer("Gradient", 1, 1, gradient));
        EXPECT_TRUE(d->CreateLayerMask(1, Pattern(50, 60, 5), false));
        // A pass-through group holding the text and the solid fill, and a
        // normal group around the photo.
        EXPECT_TRUE(d->CreateGroupFromLayers("Pass", 100, QColor(Qt::green), 0.5, {3, 4}, 3));
        d->SetGroupCollapsed(3, true);
        const uint photo = d->GetLayerCount() - 1;
        EXPECT_TRUE(d->CreateGroupFromLayers("Normal", 0, QColor(Qt::blue), 1.0, {photo}, photo));
        EXPECT_TRUE(d->CreateLayerMask(photo, Pattern(20, 20, 11), false));
        d->SetLayerVisible(2, false);

        VLImageRGBA32 selection(90, 70, true);
        selection.Fill(KTRGBA32i(0xFFFFFFFF));
        d->SetSelectionMask(selection, QPoint(30, 40));
        EXPECT_TRUE(d->AddChannel("Alpha 1", Pattern(300, 200, 17)));
        d->SetChannelPosition(0, QPoint(0, 0));

        KTPath path;
        QList<KTPathElement> elements;
        elements.append(KTPathElement(QPointF(1.5, 2), QPointF(0, 0), QPointF(3, 4), KTPathElement::LineToElement, false));
        elements.append(KTPathElement(QPointF(10, 20.25), QPointF(9, 19), QPointF(11, 21), KTPathElement::CurveStartElement, true));
        path.append(qMakePair(elements, int(KTPathsListModel::Unite)));
        d->GetPathListModel()->InsertPath(0, path, QStringLiteral("Outline"));
        d->GetColorSamples()->InsertPoint(0, QPoint(10, 11), QColor());
        d->GetColorSamples()->SetSampleRadius(0, 3);
        d->GetColorSamples()->SetDisplayFormat(0, KTColorSampleModel::SampleCMYK);

        d->CreateGuide(QColor(Qt::cyan), QLineF(0, 0, 300, 0), Qt::Horizontal);
        d->CreateGuide(QColor(Qt::magenta), QLineF(120.5, 0, 120.5, 200), Qt::Vertical);

        KTStyle style(QStringLiteral("Warm"), QStringLiteral("{style-uid}"));
        style.AppendEffect(m_adjustment.GetID(), QByteArray("effect data"), true);
        d->GetStyleProxy()->LoadFromStyle(&style);
        d->GetStyleProxy()->SetStyleName(QStringLiteral("Warm"));
        d->GetStyleProxy()->SetStyleUID(QStringLiteral("{style-uid}"));
        return d;
    }

    KTDocumentInterface* RichDocument();

    // The document saved under name and read back (null when either
    // failed), once the opacity it was given has reached its layers.
    // Without questions the reader gives the document the working profile:
    // the document's own, so nothing is converted.
    KTDocumentInterface* SavedAndRead(KTDocumentInterface* d, const QString& name)
    {
        SettleOpacity(d);
        VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
        VLInternalIOWriter writer;
        writer.WriteDocument(d, Path(name), false, nullptr);
        EXPECT_EQ(writer.GetStatus(), 0);
        VLInternalIOReader reader;
        reader.SetWorkingProfile(d->GetICCProfile());
        KTDocumentInterface* read = reader.ReadDocument(Path(name), false, nullptr);
        EXPECT_EQ(reader.GetStatus(), 0);
        return writer.GetStatus() == 0 && reader.GetStatus() == 0 ? read : nullptr;
    }

    QString Path(const QString& name) const { return m_folder.filePath(name); }

    KeepingAdjustment m_adjustment;
    QTemporaryDir m_folder;
};

TEST_F(VLInternalRoundTripTest, EveryPropertyAndPixelComesBack)
{
    KTDocumentInterface* source = FullDocument();
    VLInternalIOWriter writer;
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    writer.WriteDocument(source, Path("full.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);

    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(Path("full.velx"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_TRUE(read);

    EXPECT_EQ(read->GetDocumentSize(), source->GetDocumentSize());
    EXPECT_EQ(read->GetDPI(), 240);
    ASSERT_EQ(read->GetLayerCount(), source->GetLayerCount());
    for (uint i = 1; i < source->GetLayerCount(); ++i) {
        SCOPED_TRACE(qPrintable(source->GetLayerName(i)));
        EXPECT_EQ(read->GetLayerType(int(i)), source->GetLayerType(int(i)));
        EXPECT_EQ(read->GetLayerName(i), source->GetLayerName(i));
        EXPECT_DOUBLE_EQ(read->GetLayerOpacity(i), source->GetLayerOpacity(i));
        EXPECT_EQ(read->GetLayerBlendMode(i), source->GetLayerBlendMode(i));
        EXPECT_EQ(read->GetLayerLocks(i), source->GetLayerLocks(i));
        EXPECT_EQ(read->IsLayerVisible(i), source->IsLayerVisible(i));
        EXPECT_EQ(read->IsClippingMask(i), source->IsClippingMask(i));
        EXPECT_EQ(read->GetLayerGroup(i), source->GetLayerGroup(i));
        EXPECT_EQ(read->GetLayerColor(i).rgba(), source->GetLayerColor(i).rgba());
        EXPECT_EQ(read->HasLayerMask(i), source->HasLayerMask(i));
        if (source->HasLayerMask(i)) {
            EXPECT_EQ(read->GetMaskRect(i), source->GetMaskRect(i));
            EXPECT_EQ(read->IsMaskLinked(i), source->IsMaskLinked(i));
            EXPECT_EQ(read->IsMaskEnabled(i), source->IsMaskEnabled(i));
            bool a = false, b = false;
            read->GetMaskType(i, a);
            source->GetMaskType(i, b);
            EXPECT_EQ(a, b);
            ExpectSamePixels(read->GetLayerMaskForRead(i), source->GetLayerMaskForRead(i), "mask");
        }
        switch (source->GetLayerType(int(i))) {
        case KTDocumentInterface::RasterLayer:
            EXPECT_EQ(read->GetLayerRect(i), source->GetLayerRect(i));
            ExpectSamePixels(read->GetLayerImageForRead(i), source->GetLayerImageForRead(i), "layer");
            break;
        case KTDocumentInterface::TextLayer: {
            const QFont a = read->GetLayerFont(i), b = source->GetLayerFont(i);
            EXPECT_EQ(a.family(), b.family());
            EXPECT_EQ(a.pointSize(), b.pointSize());
            EXPECT_EQ(a.weight(), b.weight());
            EXPECT_EQ(a.italic(), b.italic());
            EXPECT_EQ(a.underline(), b.underline());
            EXPECT_DOUBLE_EQ(a.letterSpacing(), 2.5);
            EXPECT_EQ(read->GetLayerText(i), source->GetLayerText(i));
            EXPECT_EQ(read->GetLayerTextBrush(i).color().rgba(), source->GetLayerTextBrush(i).color().rgba());
            EXPECT_EQ(read->GetLineSpacing(i), 4);
            EXPECT_EQ(read->GetHorizontalStretch(i), 110);
            EXPECT_EQ(read->GetVerticalStretch(i), 90);
            EXPECT_EQ(read->GetParagraphParams(i), source->GetParagraphParams(i));
            EXPECT_EQ(read->GetTextArea(i), source->GetTextArea(i));
            EXPECT_EQ(read->GetTextPosition(i), source->GetTextPosition(i));
            EXPECT_EQ(read->GetDeformationStyle(i), 3);
            EXPECT_DOUBLE_EQ(read->GetDeformationBend(i), 0.5);
            EXPECT_EQ(read->GetTextTransformation(i), source->GetTextTransformation(i));
            EXPECT_EQ(read->GetTextRenderMode(i), source->GetTextRenderMode(i));
            // Text pixels come back as they were saved.
            EXPECT_EQ(read->GetLayerRect(i), source->GetLayerRect(i));
            ExpectSamePixels(read->GetLayerImageForRead(i), source->GetLayerImageForRead(i), "text");
            break;
        }
        case KTDocumentInterface::AdjustmentLayer: {
            QString a, b;
            ASSERT_TRUE(read->GetAdjustmentID(i, a));
            ASSERT_TRUE(source->GetAdjustmentID(i, b));
            EXPECT_EQ(m_adjustment.GetSessionBlob(a), m_adjustment.GetSessionBlob(b));
            break;
        }
        case KTDocumentInterface::GroupLayer:
            EXPECT_EQ(read->IsGroupCollapsed(i), source->IsGroupCollapsed(i));
            EXPECT_EQ(read->IsPassThroughGroup(i), source->IsPassThroughGroup(i));
            break;
        case KTDocumentInterface::ColorFillLayer: {
            int a = -1, b = -1;
            read->GetFillType(i, a);
            source->GetFillType(i, b);
            EXPECT_EQ(a, b);
            FillLayerDataBase* da = nullptr;
            FillLayerDataBase* db = nullptr;
            read->GetFillData(i, da);
            source->GetFillData(i, db);
            if (b == 1) {
                EXPECT_TRUE(*dynamic_cast<GradientFillLayerData*>(da) == *dynamic_cast<GradientFillLayerData*>(db));
            } else {
                QColor ca, cb;
                read->GetFillColor(i, ca);
                source->GetFillColor(i, cb);
                EXPECT_EQ(ca.rgba(), cb.rgba());
            }
            break;
        }
        }
    }

    EXPECT_EQ(read->GetSelectionGeometry(), source->GetSelectionGeometry());
    ExpectSamePixels(&read->GetSelectionMask(), &source->GetSelectionMask(), "selection");
    ASSERT_EQ(read->GetChannelCount(), 1u);
    EXPECT_EQ(read->GetChannelName(0), QStringLiteral("Alpha 1"));
    ExpectSamePixels(read->GetChannelImageForRead(0), source->GetChannelImageForRead(0), "channel");
    ASSERT_EQ(read->GetPathListModel()->rowCount(), 1);
    EXPECT_EQ(read->GetPathListModel()->GetPathName(0), QStringLiteral("Outline"));
    EXPECT_EQ(read->GetPathListModel()->GetPath(0), source->GetPathListModel()->GetPath(0));
    ASSERT_EQ(read->GetColorSamples()->rowCount(), 1);
    EXPECT_EQ(read->GetColorSamples()->GetPoint(0), QPoint(10, 11));
    EXPECT_EQ(read->GetColorSamples()->GetSampleRadius(0), 3);
    EXPECT_EQ(read->GetColorSamples()->GetDisplayFormat(0), KTColorSampleModel::SampleCMYK);

    // Both guides, the one at 0 included.
    const QList<GuideItem*> guides = read->GetGuides();
    ASSERT_EQ(guides.size(), 2);
    EXPECT_EQ(guides[0]->GetLine(), QLineF(0, 0, 300, 0));
    EXPECT_EQ(guides[0]->GetColor(), QColor(Qt::cyan));
    EXPECT_EQ(guides[1]->GetOrientation(), Qt::Vertical);

    KTStyle style, sourceStyle;
    read->GetStyleProxy()->SaveToStyle(style);
    source->GetStyleProxy()->SaveToStyle(sourceStyle);
    EXPECT_EQ(read->GetStyleProxy()->GetStyleName(), QStringLiteral("Warm"));
    EXPECT_EQ(read->GetStyleProxy()->GetStyleUID(), QStringLiteral("{style-uid}"));
    ASSERT_EQ(style.GetEffectCount(), 1);
    EXPECT_EQ(style.Serialize(), sourceStyle.Serialize());

    // The stored EXIF survives, with the file's own elements added.
    EXPECT_FALSE(read->GetExif().isEmpty());
}

// Saving takes each layer's read lock while another thread may be waiting
// for its write lock (an edit, the opacity worker). Reading the layer's
// properties under that lock asked for the lock a second time, which waits
// behind the waiting writer, which waits for the save: the program hung.
// A thread here waits for the write lock of the masked layer over and over
// while the document is saved; the saves must end (a watchdog ends the test
// program instead of letting it hang).
TEST_F(VLInternalRoundTripTest, SavingEndsWhileAnotherThreadWaitsToWriteTheLayer)
{
    KTDocumentInterface* d = NewDocument(QSize(64, 48));
    ASSERT_TRUE(d->InsertLayerWithImage("Photo", Pattern(64, 48, 5), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->CreateLayerMask(1, Pattern(64, 48, 6), true));
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });

    std::atomic<bool> saving{true};
    std::thread editor([&] {
        while (saving.load()) {
            d->LockLayerForWrite(1);
            d->UnlockLayer(1);
        }
    });
    {
        const HangWatch watch("Saving hung while another thread waited to write the layer");
        for (int round = 0; round < 20; ++round) {
            VLInternalIOWriter writer;
            writer.WriteDocument(d, Path("locked.velx"), false, nullptr);
            EXPECT_EQ(writer.GetStatus(), 0) << round;
        }
    }
    saving = false;
    editor.join();
}

// The backup round saves a document on a thread of its own while the user
// adds, copies, groups, reorders and deletes layers. The save holds each
// layer's locker and asks the document for the layer's pixels; an edit that
// waited for that layer with the layer table held froze both, and an edit
// that moved the layers under the locker sent the save to another layer's
// pixels and unlocked a lock it never took. Every save must end; a save that
// reports success must hold one state of the layers (each layer's name
// belongs to its size), and the last one, after the edits, the document's.
TEST_F(VLInternalRoundTripTest, SavingEndsWhileTheLayerTableIsEdited)
{
    KTDocumentInterface* d = NewDocument(QSize(64, 48));
    ASSERT_TRUE(d->InsertLayerWithImage("Photo", Pattern(64, 48, 5), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->CreateLayerMask(1, Pattern(64, 48, 6), true));
    ASSERT_TRUE(d->InsertLayerWithImage("Top", Pattern(32, 24, 7), QPoint(4, 4), 0, 0.5, 1));
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });

    // Writers are made on this thread, as the backup manager makes them.
    std::vector<std::unique_ptr<VLInternalIOWriter>> writers;
    for (int i = 0; i < 300; ++i)
        writers.push_back(std::make_unique<VLInternalIOWriter>());
    std::atomic<bool> editing{true};
    std::vector<QString> written;
    // Each round leaves the cache layer and two layers.
    int round = 0;
    bool edited = true;
    {
        const HangWatch watch("Saving hung while the layer table was edited");
        std::thread saver([&] {
            for (size_t i = 0; i < writers.size() && (editing.load() || written.empty()); ++i) {
                const QString file = Path(QStringLiteral("edited-%1.velx").arg(i));
                writers[i]->WriteDocument(d, file, false, nullptr);
                if (writers[i]->GetStatus() == 0)
                    written.push_back(file);
            }
        });
        for (; round < 150 && edited; ++round) {
            edited = d->InsertLayerWithImage("New", Pattern(16, 16, uint(round)), QPoint(), 0, 1.0, 2) &&
                     d->DuplicateLayer(1, "Copy") &&
                     d->CreateGroupFromLayers("Group", 0, Qt::red, 1.0, {2, 3}, 0) &&
                     d->SetLayersSequence({0, 5, 2, 3, 4, 1});
            d->Ungroup(2);
            edited = edited && d->GetLayerCount() == 5u && d->DeleteLayer(3) && d->DeleteLayer(2);
        }
        editing = false;
        saver.join();
    }
    ASSERT_TRUE(edited) << "round " << round;

    const QMap<QString, QSize> sizes{{"Photo", QSize(64, 48)}, {"Top", QSize(32, 24)}, {"New", QSize(16, 16)}};
    for (const QString& file : written) {
        SCOPED_TRACE(qPrintable(file));
        VLInternalIOReader reader;
        KTDocumentInterface* read = reader.ReadDocument(file, false, nullptr);
        ASSERT_NE(read, nullptr);
        for (uint i = 1; i < read->GetLayerCount(); ++i) {
            const QString name = read->GetLayerName(i);
            if (sizes.contains(name)) {
                EXPECT_EQ(read->GetLayerRect(i).size(), sizes.value(name)) << qPrintable(name);
            }
        }
        KTDocumentFactory::Instance()->Release(read);
    }
    VLInternalIOWriter last;
    last.WriteDocument(d, Path("edited.velx"), false, nullptr);
    ASSERT_EQ(last.GetStatus(), 0);
    VLInternalIOReader reader;
    KTDocumentInterface* read = reader.ReadDocument(Path("edited.velx"), false, nullptr);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetLayerCount(), d->GetLayerCount());
}

// Every kind of layer and every setting the user can give it, with the
// document-wide content, in a canvas that is no multiple of the tile size.
KTDocumentInterface* VLInternalRoundTripTest::RichDocument()
{
    KTDocumentInterface* d = NewDocument(QSize(301, 203));
    d->SetDPI(300);
    d->SetICCProfile(VLCMSProfile::CreateSRGB());
    // Built from the bottom up, each new layer on top.
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Fond"), Pattern(301, 203, 1), QPoint(), 0, 1.0, 1));
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Base"), Pattern(80, 60, 2), QPoint(20, 30), 7, 0.9, 1));
    d->SetLayerColor(1, QColor(Qt::yellow));
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Clip A"), Pattern(33, 44, 3), QPoint(25, 35), 3, 0.6, 1));
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Clip B"), Pattern(20, 20, 4), QPoint(-5, 40), 0, 1.0, 1));
    d->SetLayerVisible(1, false);
    EXPECT_TRUE(d->CreateClippingMasks({1, 2}));
    EXPECT_TRUE(d->InsertLayer(QStringLiteral("Vide"), 1));

    EXPECT_TRUE(d->InsertTextLayer(QStringLiteral("Titre \u2014 \u898b\u51fa\u3057"), 1));
    QFont font(QStringLiteral("DejaVu Sans"), 19, QFont::Normal, false);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.25);
    d->SetLayerFont(1, font);
    d->SetLayerText(1, QStringLiteral("\u00c9t\u00e9 \u2603\n\u6c49\u5b57"));
    d->SetLayerTextBrush(1, QBrush(QColor(10, 200, 30, 250)));
    d->SetDeformationStyle(1, 2);
    d->SetDeformationOrientation(1, true);
    d->SetDeformationBend(1, -0.25);
    d->SetDeformationHDistortion(1, 0.125);
    d->SetDeformationVDistortion(1, -0.5);
    d->SetTextRenderMode(1, 1);
    d->SetTextPosition(1, QPoint(40, 50));
    d->SetTextArea(1, QRect(2, 3, 150, 90));
    d->SetLineSpacing(1, 3);
    KTImageHelper helper;
    helper.InitHelper(d, 1);
    helper.SetRenderMode(d->GetTextRenderMode(1));
    QTransform applied;
    helper.drawImage(d, 1, QTransform(), applied, false, false, false);
    EXPECT_TRUE(d->CreateLayerMask(1, SoftMask(70, 30), false));
    d->SetMaskEnabled(1, false);
    d->SetMaskLinked(1, false);
    d->SetMaskPosition(1, QPoint(-3, 7));
    d->SetLayerOpacity(1, 0.5);
    d->SetLayerBlendMode(1, 2);
    d->SetLayerLocks(1, KTDocumentInterface::FlagLockTransparentPixels);
    d->SetLayerColor(1, QColor(Qt::red));
    // A raster clipped to the text.
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Sur le texte"), Pattern(30, 30, 6), QPoint(45, 50), 0, 1.0,
                                        1));
    EXPECT_TRUE(d->CreateClippingMasks({1}));

    EXPECT_TRUE(d->InsertAdjustmentLayer(QStringLiteral("R\u00e9glage"), 1, &m_adjustment));
    QString session;
    EXPECT_TRUE(d->GetAdjustmentID(1, session));
    m_adjustment.SetSessionBlob(session, QByteArray("\x01\x00\xff tone", 8));
    EXPECT_TRUE(d->CreateLayerMask(1, SoftMask(301, 203), true));
    d->SetLayerOpacity(1, 0.25);
    d->SetLayerBlendMode(1, 4);
    d->SetLayerVisible(1, false);

    // The first layer block of the file, named as a background layer is.
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Background layer"), Pattern(64, 64, 5), QPoint(200, 100), 6,
                                        0.3, 1));
    EXPECT_TRUE(d->CreateLayerMask(1, SoftMask(64, 64), false));
    d->SetLayerLocks(1, KTDocumentInterface::FlagLockAll);
    auto* gradient = new GradientFillLayerData;
    gradient->baseLine = QLineF(3.5, 4.25, 250, 199.75);
    gradient->additionalValue = 17;
    gradient->gradientStops = {
        {0.0, QColor(0, 0, 255, 10)}, {0.45, QColor(Qt::green)}, {1.0, QColor(255, 255, 255, 128)}};
    gradient->gradientStyle = 2;
    gradient->gradientAngle = 33;
    gradient->gradientScale = 150;
    gradient->gradientReverse = true;
    gradient->gradientDrawOutside = true;
    EXPECT_TRUE(d->InsertFillLayer(QStringLiteral("D\u00e9grad\u00e9"), 1, 1, gradient));
    d->SetLayerOpacity(1, 0.75);
    EXPECT_TRUE(d->InsertFillLayer(QStringLiteral("Aplat"), 1, 0, new SolidColorFillLayerData(QColor(9, 8, 7, 60))));
    EXPECT_TRUE(d->CreateLayerMask(1, SoftMask(40, 50), false));
    d->SetMaskEnabled(1, false);
    d->SetMaskLinked(1, false);
    d->SetLayerOpacity(1, 0.4);
    d->SetLayerLocks(1, KTDocumentInterface::FlagLockImagePixels);
    d->SetLayerBlendMode(1, 5);

    // A pass-through group inside a normal group with a mask.
    EXPECT_TRUE(d->CreateGroupFromLayers(QStringLiteral("Groupe int\u00e9rieur \u2713"), 100, QColor(Qt::green), 0.5,
                                         {IndexOf(d, QStringLiteral("D\u00e9grad\u00e9")),
                                          IndexOf(d, QStringLiteral("Background layer"))},
                                         IndexOf(d, QStringLiteral("D\u00e9grad\u00e9"))));
    const uint inner = IndexOf(d, QStringLiteral("Groupe int\u00e9rieur \u2713"));
    d->SetGroupCollapsed(inner, true);
    EXPECT_TRUE(d->CreateGroupFromLayers(QStringLiteral("Groupe ext\u00e9rieur"), 0, QColor(Qt::blue), 0.8,
                                         {IndexOf(d, QStringLiteral("Aplat")), inner}, 1));
    const uint outer = IndexOf(d, QStringLiteral("Groupe ext\u00e9rieur"));
    EXPECT_TRUE(d->CreateLayerMask(outer, SoftMask(100, 80), false));
    d->SetMaskLinked(outer, false);
    d->SetMaskPosition(outer, QPoint(11, -4));
    d->SetLayerLocks(outer, KTDocumentInterface::FlagLockPosition);
    // A hidden group without a colour label (an invalid colour), holding a
    // raster clipped to a fill.
    EXPECT_TRUE(d->InsertFillLayer(QStringLiteral("Base aplat"), 1, 0, new SolidColorFillLayerData(Qt::gray)));
    EXPECT_TRUE(d->InsertLayerWithImage(QStringLiteral("Sur l'aplat"), Pattern(12, 12, 8), QPoint(1, 2), 0, 1.0, 1));
    EXPECT_TRUE(d->CreateClippingMasks({1}));
    EXPECT_TRUE(d->CreateGroupFromLayers(QStringLiteral("Cach\u00e9"), 0, QColor(), 1.0, {1, 2}, 1));
    d->SetLayerVisible(1, false);

    d->SetSelectionMask(SoftMask(120, 90), QPoint(-7, 15));
    EXPECT_TRUE(d->AddChannel(QStringLiteral("Alpha 1"), Pattern(301, 203, 17)));
    EXPECT_TRUE(d->AddChannel(QStringLiteral("\u041a\u0430\u043d\u0430\u043b 2"), Pattern(50, 40, 18)));
    d->SetChannelPosition(1, QPoint(10, 12));

    KTPath outline;
    outline.append(qMakePair(QList<KTPathElement>{
                                 KTPathElement(QPointF(1.5, 2), QPointF(0, 0), QPointF(3, 4),
                                               KTPathElement::CurveStartElement, false),
                                 KTPathElement(QPointF(10, 20.25), QPointF(9, 19), QPointF(11, 21),
                                               KTPathElement::CurveToElement, true),
                                 KTPathElement(QPointF(-4, 300.125), KTPathElement::LineToElement)},
                             int(KTPathsListModel::Unite)));
    outline.append(qMakePair(QList<KTPathElement>{KTPathElement(QPointF(50, 50), KTPathElement::MoveToElement),
                                                  KTPathElement(QPointF(60, 55), KTPathElement::LineToElement)},
                             int(KTPathsListModel::Subtract)));
    d->GetPathListModel()->InsertPath(0, outline, QStringLiteral("Contour \u00e0 main lev\u00e9e"));
    d->GetPathListModel()->InsertPath(1, KTPath(), QStringLiteral("Empty"));
    const int formats[] = {KTColorSampleModel::SampleRGB, KTColorSampleModel::SampleCMYK,
                           KTColorSampleModel::SampleRGB};
    for (int row = 0; row < 3; ++row) {
        d->GetColorSamples()->InsertPoint(row, QPoint(10 + 90 * row, 200 - 60 * row), QColor());
        d->GetColorSamples()->SetSampleRadius(row, 1 + 5 * row);
        d->GetColorSamples()->SetDisplayFormat(row, KTColorSampleModel::SampleFormat(formats[row]));
    }
    d->CreateGuide(QColor(Qt::cyan), QLineF(0, 0, 301, 0), Qt::Horizontal);
    d->CreateGuide(QColor(10, 20, 30, 40), QLineF(120.5, 0, 120.5, 203), Qt::Vertical);
    d->CreateGuide(QColor(Qt::magenta), QLineF(0, 202.75, 301, 202.75), Qt::Horizontal);

    KTStyle style(QStringLiteral("Chaud \u2600"), QStringLiteral("{style-2}"));
    style.AppendEffect(m_adjustment.GetID(), QByteArray("\x00\x01\x02", 3), true);
    style.AppendEffect(m_adjustment.GetID(), QByteArray("off"), false);
    d->GetStyleProxy()->LoadFromStyle(&style);
    d->GetStyleProxy()->SetStyleName(style.GetName());
    d->GetStyleProxy()->SetStyleUID(style.GetUID());
    d->SetStyleEnabled(true);
    return d;
}

// What a velx save and reopen must keep: every field of every layer, mask,
// channel, path, sampler, guide and the style, compared one by one.
TEST_F(VLInternalRoundTripTest, ARichDocumentComesBackFieldByField)
{
    KTDocumentInterface* source = RichDocument();
    KTDocumentInterface* read = SavedAndRead(source, QStringLiteral("rich.velx"));
    ASSERT_TRUE(read);
    const QStringList differences =
        Snapshot::Take(source, &m_adjustment).Differences(Snapshot::Take(read, &m_adjustment));
    EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join('\n'));
}

namespace {

// The bytes of a save made once the document has settled: the thumbnail
// comes from the composite (and the styled one from the style pass), which
// the program has made by the time the user saves.
QByteArray SettledSave(KTDocumentInterface* d, const QString& path)
{
    // Opacity first: applying it asks for a composition of its own.
    SettleOpacity(d);
    std::atomic<bool> cancelled{false};
    d->RebuildComposition(cancelled);
    for (int quiet = 0; quiet < 3;) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        quiet = d->IsInBlending() || d->IsStylizing() ? 0 : quiet + 1;
    }
    VLInternalIOWriter writer;
    writer.WriteDocument(d, path, false, nullptr);
    EXPECT_EQ(writer.GetStatus(), 0);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A file opened and saved again is the same file, byte for byte.
TEST_F(VLInternalRoundTripTest, ReopenedAndSavedAgainGivesTheSameBytes)
{
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    KTDocumentInterface* source = RichDocument();
    // The first reading adds the file's own EXIF elements (its times and
    // format) that a document never read does not hold; from then on
    // nothing changes.
    SettledSave(source, Path("first.velx"));
    QByteArray previous;
    for (const char* name : {"second.velx", "third.velx"}) {
        VLInternalIOReader reader;
        reader.SetWorkingProfile(source->GetICCProfile());
        KTDocumentInterface* read = reader.ReadDocument(Path(previous.isEmpty() ? "first.velx" : "second.velx"), false,
                                                        nullptr);
        ASSERT_EQ(reader.GetStatus(), 0);
        const QByteArray bytes = SettledSave(read, Path(name));
        if (!previous.isEmpty()) {
            int at = 0;
            while (at < bytes.size() && at < previous.size() && bytes[at] == previous[at])
                ++at;
            EXPECT_TRUE(bytes == previous) << previous.size() << " and " << bytes.size() << " bytes, first difference at "
                                           << at;
        }
        previous = bytes;
    }
}

// A file read as one image (the batch program, placing a file) is flattened
// as soon as it is read. The opacity of text, adjustment and fill layers
// reaches them through the document's worker thread after the read set it:
// the image showed those layers at full opacity.
TEST_F(VLInternalRoundTripTest, AFileReadAsOneImageShowsTheOpacityOfEveryLayer)
{
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    KTDocumentInterface* d = NewDocument(QSize(8, 8));
    ASSERT_TRUE(d->InsertLayerWithImage("Red", Filled(8, 8, 0xFFFF0000), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->InsertFillLayer("White", 1, 0, new SolidColorFillLayerData(Qt::white)));
    ASSERT_TRUE(d->InsertFillLayer("Blue", 1, 0, new SolidColorFillLayerData(Qt::blue)));
    d->SetLayerOpacity(1, 0.0);
    d->SetLayerOpacity(2, 0.0);
    SettleOpacity(d);
    VLInternalIOWriter writer;
    writer.WriteDocument(d, Path("fills.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    for (int round = 0; round < 10; ++round) {
        VLInternalIOReader reader;
        const VLImageRGBA32 flat = reader.ReadImage(Path("fills.velx"), false, nullptr);
        ASSERT_EQ(reader.GetStatus(), 0);
        ASSERT_EQ(quint32(flat.GetPixel(3, 3)), 0xFFFF0000u) << "round " << round;
    }
}

// The reader refuses names longer than the format allows (their UTF-8
// bytes). The writer wrote them whole and reported success: the saved file,
// or the backup, then never opened again. A long name is kept up to the
// limit, cut between characters, and the file opens.
TEST_F(VLInternalRoundTripTest, NamesLongerThanTheFormatAllowsLeaveAFileThatOpens)
{
    // 4 UTF-8 bytes a character: the limit of 1023 bytes falls inside one.
    const auto wide = [](int count) {
        return QString::fromUcs4(std::vector<uint>(size_t(count), 0x1F600u).data(), count);
    };
    KTDocumentInterface* d = NewDocument(QSize(8, 8));
    ASSERT_TRUE(d->AddChannel(wide(400), Filled(8, 8, 0xFF808080)));
    d->GetPathListModel()->InsertPath(0, KTPath(), wide(400));
    KTDocumentInterface* read = SavedAndRead(d, QStringLiteral("long.velx"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->GetChannelName(0) == wide(255));
    EXPECT_TRUE(read->GetPathListModel()->GetPathName(0) == wide(255));
}

// A picture with no layer above the bottom one: a new picture saved at once,
// or one whose layers were all deleted (with its channel, selection and
// path left). Its meta text lists no entry; the reader took that list for a
// damaged meta block, told the user part of the file was damaged and
// marked the document changed. A file the program wrote opens as it was.
TEST_F(VLInternalRoundTripTest, APictureWithoutLayersOpensAsItWasSaved)
{
    const struct
    {
        const char* what;
        bool (*edit)(KTDocumentInterface*);
    } cases[] = {
        {"a new picture saved at once", [](KTDocumentInterface*) { return true; }},
        {"every layer deleted",
         [](KTDocumentInterface* d) {
             bool made = d->InsertLayerWithImage("Photo", Pattern(40, 30, 1), QPoint(2, 3), 0, 1.0, 1) &&
                         d->InsertLayerWithImage("Top", Pattern(10, 10, 2), QPoint(), 0, 1.0, 1) &&
                         d->CreateGroupFromLayers("Group", 0, QColor(Qt::red), 1.0, {1}, 1) &&
                         d->AddChannel("Alpha 1", Pattern(40, 30, 3));
             d->SetSelectionMask(SoftMask(20, 10), QPoint(5, 6));
             d->GetPathListModel()->InsertPath(0, KTPath(), QStringLiteral("Outline"));
             while (made && d->GetLayerCount() > 1)
                 made = d->DeleteLayer(d->GetLayerCount() - 1);
             return made;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KTDocumentInterface* d = NewDocument(QSize(40, 30));
        ASSERT_TRUE(c.edit(d));
        ASSERT_EQ(d->GetLayerCount(), 1u);
        VLTest::LogCapture log;
        KTDocumentInterface* read = SavedAndRead(d, QStringLiteral("empty.velx"));
        ASSERT_TRUE(read);
        EXPECT_FALSE(log.Has(QStringLiteral("Meta data error."))) << qPrintable(log.Lines().join('\n'));
        EXPECT_EQ(read->GetDocumentState(), 0) << "opened as changed";
        const QStringList differences = Snapshot::Take(d, &m_adjustment).Differences(Snapshot::Take(read, &m_adjustment));
        EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join('\n'));
    }
}

namespace {

// A picture with what crop and resize leave as they were beside what they
// change: masked layers, a layer near the corner, a masked group, a masked
// fill, two alpha channels, guides and colour samplers near the edges.
bool BuildEdgeDocument(KTDocumentInterface* d)
{
    d->SetDocumentSize(QSize(120, 80));
    const bool made =
        d->InsertLayerWithImage("Photo", Pattern(100, 60, 1), QPoint(10, 10), 0, 1.0, 1) &&
        d->CreateLayerMask(1, Pattern(100, 60, 2), true) &&
        d->InsertLayerWithImage("Corner", Pattern(10, 6, 3), QPoint(105, 70), 0, 1.0, 1) &&
        d->InsertLayerWithImage("Inside", Pattern(30, 20, 4), QPoint(40, 30), 0, 1.0, 1) &&
        d->CreateGroupFromLayers("Group", 0, QColor(Qt::red), 1.0, {1}, 1) &&
        d->CreateLayerMask(1, Pattern(60, 40, 5), false) &&
        d->InsertFillLayer("Fill", 1, 0, new SolidColorFillLayerData(QColor(1, 2, 3, 100))) &&
        d->CreateLayerMask(1, Pattern(50, 50, 6), true) &&
        d->AddChannel("Alpha 1", Pattern(120, 80, 7)) && d->AddChannel("Alpha 2", Pattern(30, 20, 8));
    d->SetChannelPosition(1, QPoint(80, 50));
    d->CreateGuide(QColor(Qt::cyan), QLineF(0, 70.5, 120, 70.5), Qt::Horizontal);
    d->CreateGuide(QColor(Qt::magenta), QLineF(100, 0, 100, 80), Qt::Vertical);
    KTColorSampleModel* samples = d->GetColorSamples();
    samples->InsertPoint(0, QPoint(110, 75), QColor());
    samples->SetSampleRadius(0, 3);
    samples->InsertPoint(1, QPoint(5, 5), QColor());
    return made;
}

bool Crop(KTDocumentInterface* d, const QTransform& transform, const QSize& size, bool keep)
{
    // Without a history the change is made at once.
    return ChangeCommandHelper::MakeCropCommand(d, QStringLiteral("Crop"), transform, size, keep, false, nullptr,
                                                QString());
}

bool ImageSize(KTDocumentInterface* d, const QSize& size)
{
    ImageSizeCommand command(d);
    ImageSizeCommandData data;
    data.Init(d, d->GetDocumentSize(), d->GetDPI(), size, d->GetDPI(), true, ImageSizeCommandData::Bilinear);
    command.RedoExecute(&data);
    return d->GetDocumentSize() == size;
}

} // namespace

// Documents of unusual shape, as the user's edits leave them before a save:
// each opens again as it was saved, not reported damaged.
TEST_F(VLInternalRoundTripTest, DocumentsOfUnusualShapeOpenAsTheyWereSaved)
{
    const struct
    {
        const char* what;
        bool (*make)(KTDocumentInterface*);
    } cases[] = {
        {"only an empty group",
         [](KTDocumentInterface* d) {
             return d->CreateGroupFromLayers("Empty", 0, QColor(Qt::green), 0.5, {}, 1);
         }},
        {"only hidden layers",
         [](KTDocumentInterface* d) {
             const bool made = d->InsertLayerWithImage("A", Pattern(20, 10, 1), QPoint(1, 2), 0, 1.0, 1) &&
                               d->InsertFillLayer("B", 1, 0, new SolidColorFillLayerData(QColor(Qt::blue)));
             d->SetLayerVisible(1, false);
             d->SetLayerVisible(2, false);
             return made;
         }},
        {"a 1 x 1 canvas",
         [](KTDocumentInterface* d) {
             d->SetDocumentSize(QSize(1, 1));
             const bool made = d->InsertLayerWithImage("Dot", Pattern(1, 1, 1), QPoint(), 0, 1.0, 1) &&
                               d->CreateLayerMask(1, Pattern(1, 1, 2), true) &&
                               d->AddChannel("Alpha 1", Pattern(1, 1, 3));
             d->GetColorSamples()->InsertPoint(0, QPoint(0, 0), QColor());
             d->CreateGuide(QColor(Qt::cyan), QLineF(0, 0.5, 1, 0.5), Qt::Horizontal);
             return made;
         }},
        {"layers far outside the canvas",
         [](KTDocumentInterface* d) {
             const bool made =
                 d->InsertLayerWithImage("Far", Pattern(12, 8, 1), QPoint(-29000, 29500), 0, 1.0, 1) &&
                 d->CreateLayerMask(1, Pattern(6, 6, 2), false) &&
                 d->InsertFillLayer("Fill", 1, 0, new SolidColorFillLayerData(QColor(Qt::red))) &&
                 d->CreateLayerMask(1, Pattern(5, 5, 3), true);
             d->SetMaskPosition(1, QPoint(25000, -25000));
             d->SetMaskPosition(2, QPoint(-20000, -3));
             return made;
         }},
        {"after Crop",
         [](KTDocumentInterface* d) {
             return BuildEdgeDocument(d) && Crop(d, QTransform::fromTranslate(-30, -20), QSize(50, 40), false);
         }},
        {"after Crop, masks of a group and a fill outside it",
         [](KTDocumentInterface* d) {
             const bool made = BuildEdgeDocument(d);
             d->SetMaskPosition(IndexOf(d, "Photo"), QPoint(100, 70));
             d->SetMaskPosition(IndexOf(d, "Group"), QPoint(100, 70));
             d->SetMaskPosition(IndexOf(d, "Fill"), QPoint(100, 70));
             // The crop leaves those masks without pixels.
             return made && Crop(d, QTransform(), QSize(50, 40), false) &&
                    d->GetMaskRect(IndexOf(d, "Fill")).isEmpty() && d->GetMaskRect(IndexOf(d, "Group")).isEmpty() &&
                    d->GetMaskRect(IndexOf(d, "Photo")).isEmpty();
         }},
        {"after Crop keeping the pixels outside",
         [](KTDocumentInterface* d) {
             return BuildEdgeDocument(d) && Crop(d, QTransform::fromTranslate(-30, -20), QSize(50, 40), true);
         }},
        {"after Canvas size, larger",
         [](KTDocumentInterface* d) {
             return BuildEdgeDocument(d) && Crop(d, QTransform::fromTranslate(20, 10), QSize(160, 100), true);
         }},
        {"after Image size, smaller",
         [](KTDocumentInterface* d) { return BuildEdgeDocument(d) && ImageSize(d, QSize(60, 40)); }},
        {"after Image size, larger",
         [](KTDocumentInterface* d) { return BuildEdgeDocument(d) && ImageSize(d, QSize(241, 161)); }},
        {"after Image size, a layer and a mask wider than a canvas may be",
         [](KTDocumentInterface* d) {
             d->SetDocumentSize(QSize(20000, 2));
             return d->InsertLayerWithImage("Panorama", Pattern(25000, 2, 1), QPoint(-2500, 0), 0, 1.0, 1) &&
                    d->CreateLayerMask(1, Pattern(24000, 2, 2), true) && ImageSize(d, QSize(30000, 3)) &&
                    d->GetLayerRect(1).width() > int(KTDocumentInterface::MAX_DOC_DIMENSION);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KTDocumentInterface* d = NewDocument(QSize(40, 30));
        ASSERT_TRUE(c.make(d));
        VLTest::LogCapture log;
        KTDocumentInterface* read = SavedAndRead(d, QStringLiteral("shape.velx"));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetDocumentState(), 0) << "opened as damaged: " << qPrintable(log.Lines().join('\n'));
        const QStringList differences = Snapshot::Take(d, &m_adjustment).Differences(Snapshot::Take(read, &m_adjustment));
        EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join('\n'));
    }
}

// A plane wider than any reader takes is not written as if it were: the
// save fails and the file saved before stays as it was.
TEST_F(VLInternalRoundTripTest, APlaneNoReaderTakesFailsTheSaveAndKeepsThePreviousFile)
{
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    KTDocumentInterface* d = NewDocument(QSize(8, 8));
    ASSERT_TRUE(d->InsertLayerWithImage("Dot", Pattern(8, 8, 1), QPoint(), 0, 1.0, 1));
    VLInternalIOWriter first;
    first.WriteDocument(d, Path("kept.velx"), false, nullptr);
    ASSERT_EQ(first.GetStatus(), 0);
    QFile file(Path("kept.velx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    ASSERT_TRUE(d->InsertLayerWithImage("Strip", Filled(1000001, 1, 0xFF102030), QPoint(), 0, 1.0, 2));
    VLInternalIOWriter second;
    second.WriteDocument(d, Path("kept.velx"), false, nullptr);
    EXPECT_EQ(second.GetStatus(), 2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
}

namespace {

// The document's composite, composed afresh.
VLImageRGBA32 Composite(KTDocumentInterface* d)
{
    SettleOpacity(d);
    std::atomic<bool> cancelled{false};
    d->RebuildComposition(cancelled);
    return d->GetFlattenedImage();
}

} // namespace

// An adjustment layer whose adjustment is not installed opens as a layer
// with its records and mask, shows no effect, and the next save writes it
// back as it was stored: once the adjustment is there again, the file holds
// the layer of the first save. (Left out, the layer was dropped by that
// save without a word.)
TEST_F(VLInternalRoundTripTest, AnAdjustmentLayerWhoseAdjustmentIsMissingIsKeptThroughASave)
{
    KTDocumentInterface* d = NewDocument(QSize(40, 30));
    d->StopBlending();
    ASSERT_TRUE(d->InsertLayerWithImage("Photo", Pattern(40, 30, 3), QPoint(), 0, 1.0, 1));
    ASSERT_TRUE(d->InsertAdjustmentLayer("Tone", 1, &m_adjustment));
    QString session;
    ASSERT_TRUE(d->GetAdjustmentID(1, session));
    m_adjustment.SetSessionBlob(session, QByteArray("\x00\x00\x00\x02tone\xff", 9));
    ASSERT_TRUE(d->CreateLayerMask(1, Pattern(20, 10, 5), false));
    d->SetMaskPosition(1, QPoint(4, 6));
    d->SetLayerBlendMode(1, 1);
    d->SetLayerOpacity(1, 0.6);
    d->SetLayerLocks(1, 3);
    d->SetLayerColor(1, QColor(Qt::yellow));
    ASSERT_TRUE(d->InsertLayerWithImage("Top", Pattern(10, 10, 8), QPoint(2, 2), 0, 1.0, 1));
    // A pass-through group: the adjustment inside acts on what lies below.
    ASSERT_TRUE(d->CreateGroupFromLayers("Group", 100, QColor(Qt::red), 1.0, {2}, 1));
    // 1 Top, 2 Group, 3 Tone in the group, 4 Photo.
    const uint tone = IndexOf(d, "Tone");
    ASSERT_EQ(d->GetLayerGroup(tone), IndexOf(d, "Group"));
    const Snapshot original = Snapshot::Take(d, &m_adjustment);
    {
        // The adjustment itself changes the picture here: what the stand-in
        // leaves out below is an effect.
        const VLImageRGBA32 shown = Composite(d);
        d->SetLayerVisible(tone, false);
        EXPECT_FALSE(shown == Composite(d));
        d->SetLayerVisible(tone, true);
    }
    KTDocumentInterface* first = SavedAndRead(d, QStringLiteral("first.velx"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(Snapshot::Take(first, &m_adjustment).Differences(original).isEmpty());

    VLAdjustmentManager::GetInstance()->Unregister(m_adjustment.GetID());
    VLTest::LogCapture log;
    KTDocumentInterface* opened = SavedAndRead(first, QStringLiteral("second.velx"));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(log.Has(QStringLiteral("Adjustment is not exists UID")));
    EXPECT_EQ(opened->GetDocumentState(), 0);
    ASSERT_EQ(opened->GetLayerCount(), d->GetLayerCount());
    EXPECT_EQ(opened->GetLayerType(tone), int(KTDocumentInterface::AdjustmentLayer));
    EXPECT_EQ(opened->GetLayerName(tone), QStringLiteral("Tone"));
    EXPECT_TRUE(opened->HasLayerMask(tone));
    EXPECT_EQ(opened->GetLayerGroup(tone), IndexOf(opened, "Group"));
    opened->StopBlending();
    const VLImageRGBA32 shown = Composite(opened);
    opened->SetLayerVisible(tone, false);
    EXPECT_TRUE(shown == Composite(opened)) << "the layer shows no effect";
    opened->SetLayerVisible(tone, true);

    // Saved without the adjustment, read with it: the first save's layer.
    VLInternalIOWriter writer;
    writer.WriteDocument(opened, Path("third.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    VLAdjustmentManager::GetInstance()->Register(&m_adjustment);
    VLInternalIOReader reader;
    KTDocumentInterface* again = reader.ReadDocument(Path("third.velx"), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    const QStringList differences = original.Differences(Snapshot::Take(again, &m_adjustment));
    EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join('\n'));
}

namespace {

// Where a document file's meta block begins (its block type), found from
// the position its trailer gives of the meta text.
int MetaBlockAt(const QByteArray& bytes)
{
    constexpr int trailer = 23, metaHeader = 2 + 36;
    return int(qFromLittleEndian<quint64>(bytes.constData() + bytes.size() - trailer + 8)) - metaHeader;
}

} // namespace

// A velx file that lost its last bytes, or whose end was changed, never
// opens as if it were whole with part of it gone (the groups, fills, text
// settings and guides of the meta block at its end): it is refused, opens
// the same as the whole file, or opens with what its blocks hold, reported
// damaged and marked changed, so that quitting asks before anything is
// lost for good.
TEST_F(VLInternalRoundTripTest, AFileCutShortOrChangedAtItsEndNeverOpensSilentlyDifferent)
{
    VLInternalIOWriter::SetSpaceQuery([](const QString&) { return quint64(1) << 40; });
    VLInternalIOWriter writer;
    writer.WriteDocument(FullDocument(), Path("full.velx"), false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    const QByteArray seed = FileBytes(QStringLiteral(VL_VELX_SEEDS "/document.velx"));
    const QByteArray full = FileBytes(Path("full.velx"));
    ASSERT_TRUE(seed.endsWith("Velmora") && full.endsWith("Velmora"));

    struct Source
    {
        const char* what;
        QByteArray bytes;
        int cuts;       // lengths spread over the file; 0: every length
        int metaHeader; // where the meta block's header is, -1 for none
        int tail;       // the last bytes: each changed, and cut off one by one
    };
    const Source sources[] = {
        // A group, a fill, a text and a masked raster layer, a channel and
        // a guide.
        {"the document seed", seed, 0, MetaBlockAt(seed), 160},
        {"the single-image seed", FileBytes(QStringLiteral(VL_VELX_SEEDS "/image.velx")), 0, -1, 40},
        {"a document with every kind of content", full, 120, MetaBlockAt(full), 80},
    };
    enum Opened { Refused, Damaged, Whole };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.what);
        const int size = source.bytes.size();
        ASSERT_GT(size, source.tail);
        const QString path = Path("variant.velx");
        // How the bytes open; the snapshot of a document opened as whole
        // (or of any, with `always`).
        const auto open = [&](const QByteArray& bytes, Snapshot* taken, bool always = false) {
            // A new file each time: one truncated and written again is
            // flushed to the disk when closed, which made the table slow.
            QFile::remove(path);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            VLInternalIOReader reader;
            KTDocumentInterface* read = reader.ReadDocument(path, false, nullptr);
            Opened opened = Refused;
            if (reader.GetStatus() == 0 && read) {
                opened = read->GetDocumentState() != 0 ? Damaged : Whole;
                if (opened == Whole || always)
                    *taken = Snapshot::Take(read, &m_adjustment);
            }
            if (read)
                KTDocumentFactory::Instance()->Release(read);
            return opened;
        };
        Snapshot whole;
        ASSERT_EQ(open(source.bytes, &whole), Whole);

        QMap<int, int> outcomes;
        const auto check = [&](const QByteArray& bytes, const QString& how) {
            Snapshot taken;
            const Opened opened = open(bytes, &taken);
            ++outcomes[opened];
            if (opened != Whole)
                return;
            const QStringList differences = whole.Differences(taken);
            EXPECT_TRUE(differences.isEmpty()) << "opened silently different, " << qPrintable(how) << ": "
                                               << qPrintable(differences.join(", "));
        };
        QVector<int> lengths;
        for (int i = 0; i < (source.cuts ? source.cuts : size - 1); ++i)
            lengths.append(source.cuts ? 1 + int(qint64(i) * (size - 1) / source.cuts) : 1 + i);
        for (int cut = 1; source.cuts && cut <= source.tail; ++cut)
            lengths.append(size - cut);
        for (int length : lengths)
            check(source.bytes.left(length), QStringLiteral("cut to %1 of %2 bytes").arg(length).arg(size));
        // The meta block's type and header, the end of its text, its
        // trailer with the end marker.
        QVector<int> changes;
        for (int at = source.metaHeader; source.metaHeader >= 0 && at < source.metaHeader + 2 + 36; ++at)
            changes.append(at);
        for (int at = size - source.tail; at < size; ++at)
            changes.append(at);
        for (int at : changes) {
            QByteArray changed = source.bytes;
            changed[at] = char(changed.at(at) ^ 0x20);
            check(changed, QStringLiteral("byte %1 of %2 changed").arg(at).arg(size));
        }
        EXPECT_GT(outcomes.value(Refused), 0);
        if (!source.bytes.endsWith("Velmora"))
            continue;
        // Each of the last bytes cut off or changed: the document's blocks
        // are there, what only the meta block holds is not claimed.
        EXPECT_GE(outcomes.value(Damaged), 2 * 23) << "the trailer cut or changed";
        Snapshot cut;
        ASSERT_EQ(open(source.bytes.left(size - 1), &cut, true), Damaged);
        QStringList kept, blocks;
        for (const Snapshot::Layer& layer : whole.layers)
            if (layer.kind == KTDocumentInterface::RasterLayer || layer.kind == KTDocumentInterface::TextLayer ||
                layer.kind == KTDocumentInterface::AdjustmentLayer)
                blocks << layer.name;
        for (const Snapshot::Layer& layer : cut.layers)
            kept << layer.name;
        EXPECT_EQ(kept, blocks);
        EXPECT_EQ(cut.channels.size(), whole.channels.size());
    }
}

// A crop moves every layer by its shift, a text layer too: the text keeps its
// place on the picture (drawn again, as an edit draws it), undo puts every
// layer back, and the file written after the crop opens as it was.
TEST_F(VLInternalRoundTripTest, ACropShiftsEveryKindOfLayerAndTheFileKeepsTheirPlaces)
{
    KTDocumentInterface* d = NewDocument(QSize(300, 200));
    ASSERT_TRUE(d->InsertLayerWithImage("Photo", Pattern(120, 90, 1), QPoint(70, 60), 0, 1.0, 1));
    ASSERT_TRUE(d->InsertFillLayer("Fill", 2, 0, new SolidColorFillLayerData(QColor(1, 2, 3, 100))));
    ASSERT_TRUE(d->CreateLayerMask(2, Pattern(40, 30, 2), true));
    d->SetMaskPosition(2, QPoint(90, 80));
    ASSERT_TRUE(d->InsertTextLayer("Title", 3));
    d->SetLayerFont(3, QFont(QStringLiteral("DejaVu Sans"), 24));
    d->SetLayerText(3, QStringLiteral("Velmora"));
    d->SetTextPosition(3, QPoint(120, 110));
    // A text the transform tool turned: its transformation places it.
    ASSERT_TRUE(d->InsertTextLayer("Turned", 4));
    d->SetLayerFont(4, QFont(QStringLiteral("DejaVu Sans"), 18));
    d->SetLayerText(4, QStringLiteral("Turned"));
    d->SetTextTransformation(4, QMatrix4x4(QTransform().translate(160, 40).rotate(20)));
    // As an edit of the text draws it.
    const auto draw = [d] {
        for (const char* name : {"Title", "Turned"}) {
            const uint text = IndexOf(d, name);
            KTImageHelper helper;
            helper.InitHelper(d, text);
            helper.SetRenderMode(d->GetTextRenderMode(text));
            QTransform applied;
            helper.drawImage(d, text, QTransform(), applied, false, false, false);
        }
    };
    draw();
    ASSERT_TRUE(d->CreateGroupFromLayers("Group", 0, QColor(Qt::green), 1.0, {1}, 1));
    const auto index = [d](const QString& name) { return IndexOf(d, name); };
    const auto place = [&](const QString& name) {
        const uint i = index(name);
        return d->GetLayerType(i) == KTDocumentInterface::ColorFillLayer ? d->GetMaskRect(i) : d->GetLayerRect(i);
    };
    // A group has no place of its own: it shows where its layers are.
    const QStringList names{"Photo", "Fill", "Title", "Turned"};
    QMap<QString, QRect> before;
    for (const QString& name : names)
        before.insert(name, place(name));
    ASSERT_FALSE(before.value("Title").isEmpty());
    const Snapshot original = Snapshot::Take(d, &m_adjustment);

    KestUndoStack stack;
    ASSERT_TRUE(ChangeCommandHelper::MakeCropCommand(d, QStringLiteral("Crop"), QTransform::fromTranslate(-50, -50),
                                                     QSize(220, 140), true, false, &stack, QString()));
    ASSERT_EQ(d->GetDocumentSize(), QSize(220, 140));
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_EQ(place(name), before.value(name).translated(-50, -50));
    }
    EXPECT_EQ(d->GetLayerGroup(IndexOf(d, "Photo")), IndexOf(d, "Group"));
    const QRect cropped = place("Title"), turned = place("Turned");
    draw();
    EXPECT_EQ(place("Title"), cropped) << "drawn again, the text stays where the crop put it";
    EXPECT_EQ(place("Turned"), turned) << "drawn again, the turned text stays where the crop put it";

    KTDocumentInterface* read = SavedAndRead(d, QStringLiteral("cropped.velx"));
    ASSERT_TRUE(read);
    const QStringList differences = Snapshot::Take(d, &m_adjustment).Differences(Snapshot::Take(read, &m_adjustment));
    EXPECT_TRUE(differences.isEmpty()) << qPrintable(differences.join('\n'));
    {
        const uint again = IndexOf(read, "Title");
        KTImageHelper helper;
        helper.InitHelper(read, again);
        helper.SetRenderMode(read->GetTextRenderMode(again));
        QTransform applied;
        helper.drawImage(read, again, QTransform(), applied, false, false, false);
        EXPECT_EQ(read->GetLayerRect(again), cropped) << "the reopened text is drawn where it was saved";
    }

    stack.undo();
    EXPECT_EQ(d->GetDocumentSize(), QSize(300, 200));
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        EXPECT_EQ(place(name), before.value(name));
    }
    draw();
    EXPECT_EQ(place("Title"), before.value("Title"));
    EXPECT_EQ(place("Turned"), before.value("Turned"));
    const QStringList undone = original.Differences(Snapshot::Take(d, &m_adjustment));
    EXPECT_TRUE(undone.isEmpty()) << qPrintable(undone.join('\n'));
}
