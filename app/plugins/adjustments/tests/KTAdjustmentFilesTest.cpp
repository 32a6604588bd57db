// A user's road through files: a PSD file with adjustment layers opens with
// them composed by the plug-in's adjustments; a layer changed through its
// session survives a velx save and reopen with its blob and pixels.

#include "AdjustmentsTestSupport.h"
#include "VLPsdTestWriter.h"

#include <KTAdjustmentRecords.h>
#include <KTBrightnessContrastWidget.h>
#include <KTColorAdjustments.h>
#include <KTLevelsCurves.h>
#include <KTHueSaturation.h>
#include <KTHueSaturationWidget.h>
#include <VLImagePSDReader.h>
#include <VLInternalIOReader.h>
#include <VLInternalIOWriter.h>
#include <VLStandInAdjustment.h>
#include <VLUID.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

using namespace VLPsdTest;

namespace {

// Opaque test pixels whose channels wrap at 256: at (30, 10) red is 270 & 0xFF = 14, green 130 and
// blue 300 & 0xFF = 44. The PSD writer and the expected pictures both draw from this function, so
// a change here moves both sides together.
quint32 Gradient(int x, int y)
{
    return 0xFF000000u | quint32((x * 9) & 0xFF) << 16 | quint32((y * 13) & 0xFF) << 8 | quint32((x * y) & 0xFF);
}

// Builds a layer from a name and one keyed block. It gets no rectangle and no pixels, so what the
// reader makes of it rests on the key and the content bytes.
PsdLayer AdjustmentLayer(const QByteArray& name, const char* key, const QByteArray& content)
{
    PsdLayer layer;
    layer.name = name;
    layer.blocks = Block(key, content);
    return layer;
}

// Rebuilds the picture on demand and returns it flattened. The flag is not raised by anyone here,
// so the rebuild is not asked to stop halfway. A test calls this again after it changes a session,
// to see the new picture.
VLImageRGBA32 Composite(KTDocumentInterface* document)
{
    std::atomic<bool> cancelled{false};
    document->RebuildComposition(cancelled);
    return document->GetFlattenedImage();
}

} // namespace

class AdjustmentFiles : public AdjustmentsFixture
{
protected:
    // The local QFile closes when the function returns, so the caller gets a path whose bytes are
    // all on disk. The open is checked with EXPECT because gtest's ASSERT needs a function that
    // returns void.
    QString Save(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Google Test makes a new fixture object for each test, so tests do not see one another's
    // files; the directory is removed with the object.
    QTemporaryDir dir;
};

TEST_F(AdjustmentFiles, PsdAdjustmentLayersOpenComposedAndSurviveVelx)
{
    File file;
    file.width = 140;
    file.height = 30;
    // The list runs from the bottom of the stack up, while document numbers run from the top down.
    // The last entry, Brightness, becomes layer 1, Hue layer 2 and Posterize layer 3.
    file.layers = {PixelLayer("Photo", QRect(0, 0, 140, 30), PackBits, Gradient, false),
                   AdjustmentLayer("Posterize", "post", BE().U16(6).U16(0).Bytes()),
                   AdjustmentLayer("Hue", "hue2", BE().U16(2).U8(0).U8(0).U16(0).U16(0).U16(0).U16(-30).U16(15)
                                                      .U16(-5).Bytes()),
                   AdjustmentLayer("Brightness", "brit", BE().U16(30).U16(-20).U16(0).U8(0).U8(0).Bytes())};
    VLImagePSDReader reader;
    KTDocumentInterface* document = reader.ReadDocument(Save("adjusted.psd", Write(file)), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_NE(document, nullptr);
    // The pictures compared below come from explicit rebuilds in Composite.
    document->StopBlending();
    // Brightness, hue, posterize, the photo and the document's bottom layer.
    const uint layers = document->GetLayerCount();
    ASSERT_EQ(layers, 5u);
    for (uint layer : {1u, 2u, 3u})
        EXPECT_EQ(document->GetLayerType(layer), int(KTDocumentInterface::AdjustmentLayer)) << layer;

    auto* bc = Find<KTBrightnessContrast>();
    auto* posterize = Find<KTPosterize>();
    QString bcSession;
    QString posterizeSession;
    // Sessions are looked up by layer number, so these calls rely on the order checked above. A
    // failed lookup would leave the id empty and make the later comparisons meaningless, hence
    // ASSERT.
    ASSERT_TRUE(document->GetAdjustmentID(1, bcSession));
    ASSERT_TRUE(document->GetAdjustmentID(3, posterizeSession));
    auto* hs = Find<KTHueSaturation>();
    QString hsSession;
    ASSERT_TRUE(document->GetAdjustmentID(2, hsSession));
    // The file's hue of -30 is kept as the same angle in a full turn, -30 + 360 = 330; the 15 and
    // -5 come over unchanged.
    const KTHueSaturationWidget::Params hueParams{330, 15, -5, false};
    // Both sides are serialised records, so one byte comparison covers all the fields the record's
    // operator writes. Write must use the same stream defaults as the session data; a different
    // stream version could make equal values differ.
    EXPECT_EQ(hs->GetSessionData(hsSession, 1).toByteArray(), KTAdjustmentRecords::Write(hueParams));
    KTBrightnessContrastWidget::Params fileParams;
    fileParams.brightness = 30;
    fileParams.contrast = -20;
    EXPECT_EQ(bc->GetSessionData(bcSession, 1).toByteArray(), KTAdjustmentRecords::Write(fileParams));
    // Posterize keeps a plain number in this role, not a serialised record, so it is compared as a
    // variant.
    EXPECT_EQ(posterize->GetSessionData(posterizeSession, 1), QVariant(6));

    // The picture: the photo through posterize, hue, then brightness/contrast.
    VLImageRGBA32 expected(140, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 140; ++x)
            expected.SetPixel(x, y, KTRGBA32i(Gradient(x, y)));
    // The expected picture uses sessions of its own, filled with the values the test wrote into
    // the file. Using the document's sessions here would let a misread value appear on both sides
    // and go unnoticed.
    const QString probe = bc->CreateSession();
    bc->SetSessionData(probe, KTAdjustmentRecords::Write(fileParams), 1);
    const QString levels = posterize->CreateSession();
    posterize->SetSessionData(levels, 6, 1);
    // Process changes the picture in place, so the calls must follow the stack from the bottom up:
    // posterize, hue, then brightness/contrast. These steps do not commute; rounding to six levels
    // last would give other pixels.
    ASSERT_TRUE(posterize->Process(levels, &expected, QRect(), QSize()));
    const QString turn = hs->CreateSession();
    hs->SetSessionData(turn, KTAdjustmentRecords::Write(hueParams), 1);
    ASSERT_TRUE(hs->Process(turn, &expected, QRect(), QSize()));
    ASSERT_TRUE(bc->Process(probe, &expected, QRect(), QSize()));
    EXPECT_TRUE(Composite(document) == expected);

    // Changed through its session, the layer recomposes and is saved.
    KTBrightnessContrastWidget::Params changed;
    changed.brightness = -40;
    changed.contrast = 60;
    // The new values go to the session the layer refers to; the document itself gets no call
    // before the next Composite.
    bc->SetSessionData(bcSession, KTAdjustmentRecords::Write(changed), 1);
    const VLImageRGBA32 recomposed = Composite(document);
    // Without a visible change here, the comparison after reopening could pass even if the old
    // settings had been saved.
    EXPECT_FALSE(recomposed == expected);
    // Taken before the save, so the reopened layer is measured against what was in memory and not
    // against anything the writer left behind.
    const QByteArray blob = bc->GetSessionBlob(bcSession);

    VLInternalIOWriter writer;
    const QString velx = dir.filePath("adjusted.velx");
    writer.WriteDocument(document, velx, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    VLInternalIOReader velxReader;
    KTDocumentInterface* reopened = velxReader.ReadDocument(velx, false, nullptr);
    ASSERT_NE(reopened, nullptr);
    reopened->StopBlending();
    ASSERT_EQ(reopened->GetLayerCount(), layers);
    EXPECT_EQ(reopened->GetDocumentState(), 0) << "whole settings open unmodified";
    QString reopenedSession;
    ASSERT_TRUE(reopened->GetAdjustmentID(1, reopenedSession));
    // Both documents are open at once, so the reopened layer needs a session of its own. With a
    // shared id the blob comparison below would compare a session with itself, and editing one
    // document would change the other.
    EXPECT_NE(reopenedSession, bcSession);
    EXPECT_EQ(bc->GetSessionBlob(reopenedSession), blob);
    EXPECT_TRUE(Composite(reopened) == recomposed);
}

// Levels and colour balance layers of a PSD file come in as adjustment
// layers with the file's values, composed over the photo.
TEST_F(AdjustmentFiles, PsdLevelsAndColourBalanceLayersOpenComposed)
{
    File file;
    file.width = 120;
    file.height = 24;
    BE levels;
    levels.U16(2);
    // Composite: input 20..230, output 0..255, gamma 1.40; the others whole.
    levels.U16(20).U16(230).U16(0).U16(255).U16(140);
    // The three separate channels map 0..255 onto 0..255 with gamma 100, meaning 1.00. They change
    // nothing, which leaves the composite record as the one cause of the altered picture.
    for (int channel = 1; channel < 4; ++channel)
        levels.U16(0).U16(255).U16(0).U16(255).U16(100);
    BE balance;
    // Shadows, midtones, highlights; each cyan-red, magenta-green, yellow-blue.
    for (int value : {10, -20, 0, 35, 0, -15, 0, 25, 40})
        balance.U16(value);
    balance.U8(1);
    file.layers = {PixelLayer("Photo", QRect(0, 0, 120, 24), PackBits, Gradient, false),
                   AdjustmentLayer("Levels", "levl", levels.Bytes()),
                   AdjustmentLayer("Balance", "blnc", balance.Bytes())};
    VLImagePSDReader reader;
    KTDocumentInterface* document = reader.ReadDocument(Save("levels.psd", Write(file)), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_NE(document, nullptr);
    document->StopBlending();
    ASSERT_EQ(document->GetLayerCount(), 4u);
    // Balance was listed last in the file and is layer 1; Levels, beneath it, is layer 2.
    for (uint layer : {1u, 2u})
        EXPECT_EQ(document->GetLayerType(layer), int(KTDocumentInterface::AdjustmentLayer)) << layer;
    auto* balanceAdjustment = Find<KTColorBalance>();
    auto* levelsAdjustment = Find<KTLevels>();
    QString balanceSession, levelsSession;
    ASSERT_TRUE(document->GetAdjustmentID(1, balanceSession));
    ASSERT_TRUE(document->GetAdjustmentID(2, levelsSession));
    const KTLevelsWidget::Params levelsParams = levelsAdjustment->StoredParams(levelsAdjustment->GetSessionRoles(levelsSession));
    EXPECT_EQ(levelsParams.inputs[0][0], 20);
    EXPECT_EQ(levelsParams.inputs[0][1], 230);
    // The file holds gamma in hundredths: 140 / 100 = 1.4.
    EXPECT_DOUBLE_EQ(levelsParams.gammas[0], 1.4);
    const KTColorBalanceWidget::Params balanceParams =
        balanceAdjustment->StoredParams(balanceAdjustment->GetSessionRoles(balanceSession));
    // The file groups its nine numbers by tonal range, the record by colour axis. Cyan-red
    // therefore takes entries 0, 3 and 6 (10, 35, 0), magenta-green entries 1, 4 and 7, and
    // yellow-blue entries 2, 5 and 8. Most values differ, so a swap of rows and columns shows up.
    EXPECT_EQ(std::vector<qint32>(balanceParams.cyanRed, balanceParams.cyanRed + 3), (std::vector<qint32>{10, 35, 0}));
    EXPECT_EQ(std::vector<qint32>(balanceParams.magentaGreen, balanceParams.magentaGreen + 3),
              (std::vector<qint32>{-20, 0, 25}));
    EXPECT_EQ(std::vector<qint32>(balanceParams.yellowBlue, balanceParams.yellowBlue + 3),
              (std::vector<qint32>{0, -15, 40}));

    VLImageRGBA32 expected(120, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            expected.SetPixel(x, y, KTRGBA32i(Gradient(x, y)));
    // Process works in place, so the untouched photo has to be copied before the first call.
    const VLImageRGBA32 photo = expected.Clone();
    // The document's own sessions are used here, since their values were checked above; what
    // remains to prove is the order. Levels lies beneath Balance and runs first.
    ASSERT_TRUE(levelsAdjustment->Process(levelsSession, &expected, QRect(), QSize()));
    ASSERT_TRUE(balanceAdjustment->Process(balanceSession, &expected, QRect(), QSize()));
    // Rules out a match in which neither adjustment did anything to the photo.
    EXPECT_FALSE(expected == photo);
    EXPECT_TRUE(Composite(document) == expected);
}

// Black and white and photo filter layers of a PSD file come in as
// adjustment layers with the file's values (Custom weights (value + 200) x
// 0.002; the density with the default colour), composed over the photo.
TEST_F(AdjustmentFiles, PsdBlackAndWhiteAndPhotoFilterLayersOpenComposed)
{
    File file;
    file.width = 90;
    file.height = 20;
    BE bw;
    // The final 3 is the number of items in the descriptor and must agree with the three weights
    // written next; another weight needs a higher count.
    bw.U32(16).Unicode(QString()).DKey("null").U32(3);
    // Descriptor keys are four characters long, so the short ones are padded with spaces. Each is
    // followed by its type and a 32-bit value.
    bw.DKey("Rd  ").Key("long").U32(40).DKey("Grn ").Key("long").U32(-10).DKey("Bl  ").Key("long").U32(0);
    BE filter;
    filter.U16(2).U16(0).U16(0xEBEB).U16(0xB1B1).U16(0x1313).U16(0).U32(30).U8(1);
    file.layers = {PixelLayer("Photo", QRect(0, 0, 90, 20), PackBits, Gradient, false),
                   AdjustmentLayer("Filter", "phfl", filter.Bytes()), AdjustmentLayer("B&W", "blwh", bw.Bytes())};
    VLImagePSDReader reader;
    KTDocumentInterface* document = reader.ReadDocument(Save("grey.psd", Write(file)), false, nullptr);
    ASSERT_EQ(reader.GetStatus(), 0);
    ASSERT_NE(document, nullptr);
    document->StopBlending();
    ASSERT_EQ(document->GetLayerCount(), 4u);
    for (uint layer : {1u, 2u})
        EXPECT_EQ(document->GetLayerType(layer), int(KTDocumentInterface::AdjustmentLayer)) << layer;
    auto* bwAdjustment = Find<KTBlackAndWhite>();
    auto* filterAdjustment = Find<KTPhotoFilter>();
    QString bwSession, filterSession;
    ASSERT_TRUE(document->GetAdjustmentID(1, bwSession));
    ASSERT_TRUE(document->GetAdjustmentID(2, filterSession));
    const KTBlackAndWhiteWidget::Params bwParams = bwAdjustment->StoredParams(bwAdjustment->GetSessionRoles(bwSession));
    EXPECT_EQ(bwParams.mode, int(KTBlackAndWhiteWidget::Custom));
    // Worked through: (40 + 200) x 0.002 = 0.48, (-10 + 200) x 0.002 = 0.38 and (0 + 200) x 0.002
    // = 0.4. The float comparison allows for rounding in the last digits.
    EXPECT_FLOAT_EQ(bwParams.r, 0.48f);
    EXPECT_FLOAT_EQ(bwParams.g, 0.38f);
    EXPECT_FLOAT_EQ(bwParams.b, 0.4f);
    const KTPhotoFilterWidget::Params filterParams =
        filterAdjustment->StoredParams(filterAdjustment->GetSessionRoles(filterSession));
    EXPECT_EQ(filterParams.density, 30);
    // The file's 16-bit channels repeat their byte, 0xEBEB for 0xEB, so the colour in the file and
    // the default are the same one.
    EXPECT_EQ(filterParams.color, QColor(QStringLiteral("#EBB113")));

    VLImageRGBA32 expected(90, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
            expected.SetPixel(x, y, KTRGBA32i(Gradient(x, y)));
    // The filter is layer 2 and runs first. The other way round it would tint a picture that is
    // already grey, and colour would remain in the result.
    ASSERT_TRUE(filterAdjustment->Process(filterSession, &expected, QRect(), QSize()));
    ASSERT_TRUE(bwAdjustment->Process(bwSession, &expected, QRect(), QSize()));
    EXPECT_TRUE(Composite(document) == expected);
}

// A velx file whose adjustment settings are damaged opens with the layer at
// its defaults and the document modified, so a save is asked for before the
// file's bytes are replaced.
TEST_F(AdjustmentFiles, DamagedVelxSettingsOpenModifiedWithTheDefaults)
{
    // Written while the adjustment is not installed: its stand-in keeps the
    // bytes as they are.
    root->Release();
    // From here until root is made again, Find must not be called, since it walks root's plug-ins.
    // Adjustment pointers found earlier would no longer be valid either.
    root.reset();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    ASSERT_TRUE(document->SetDocumentSize(QSize(20, 10)));
    VLImageRGBA32 photo(20, 10);
    photo.Fill(0xFF406080u);
    ASSERT_TRUE(document->InsertLayerWithImage(QStringLiteral("Photo"), photo, QPoint(), 0, 1.0, 1));
    VLAdjustment* standIn = VLStandInAdjustment::For(VLUID::ADJ_BRIGHTNESS_CONTRAST);
    ASSERT_TRUE(document->InsertAdjustmentLayer(QStringLiteral("Brightness"), 1, standIn));
    QString session;
    ASSERT_TRUE(document->GetAdjustmentID(1, session));
    ASSERT_TRUE(standIn->SetSessionBlob(session, QByteArray::fromHex("7fffffff00")));
    VLInternalIOWriter writer;
    const QString velx = dir.filePath("damaged.velx");
    writer.WriteDocument(document, velx, false, nullptr);
    ASSERT_EQ(writer.GetStatus(), 0);
    KTDocumentFactory::Instance()->Release(document);

    // Repeats the end of SetUp. TearDown releases whichever root is held by then, so this one
    // needs no cleanup here.
    root = std::make_unique<ImageAdjustmentPlugin>();
    root->Initialize();
    VLInternalIOReader reader;
    KTDocumentInterface* reopened = reader.ReadDocument(velx, false, nullptr);
    ASSERT_NE(reopened, nullptr);
    reopened->StopBlending();
    // State 1 is the counterpart of the 0 that whole settings give in the round trip test above.
    EXPECT_EQ(reopened->GetDocumentState(), 1);
    auto* bc = Find<KTBrightnessContrast>();
    VLAdjustment* adjustment = nullptr;
    ASSERT_TRUE(reopened->GetAdjustment(1, adjustment));
    EXPECT_EQ(adjustment, bc);
    QString reopenedSession;
    ASSERT_TRUE(reopened->GetAdjustmentID(1, reopenedSession));
    // The expected bytes come from a default-constructed record, so the test keeps up if the
    // defaults change.
    EXPECT_EQ(bc->GetSessionData(reopenedSession, 1).toByteArray(),
              KTAdjustmentRecords::Write(KTBrightnessContrastWidget::Params()));
}
