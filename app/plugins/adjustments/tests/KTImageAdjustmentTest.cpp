// The container, the session store and its blob.

#include "AdjustmentsTestSupport.h"
#include "VLTestSupport.h"

#include <KTBrightnessContrastWidget.h>
#include <HistogramWidget.h>
#include <KTAdjustmentRecords.h>
#include <KTPosterizeWidget.h>
#include <KTHueSaturation.h>
#include <KTHueSaturationWidget.h>
#include <KTThreshold.h>
#include <KTThresholdWidget.h>
#include <VLUID.h>

#include <QAction>
#include <QDataStream>
#include <QJsonObject>
#include <QPluginLoader>
#include <QPointer>
#include <QSignalSpy>

#include <chrono>

namespace {

// Gives the stored form of the settings: a 28-byte text header followed by two 4-byte integers, 36
// bytes in all. Both stored values and expected values in the tests below are built with it.
QByteArray BrightnessContrastRecord(qint32 brightness, qint32 contrast)
{
    KTBrightnessContrastWidget::Params params;
    params.brightness = brightness;
    params.contrast = contrast;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

} // namespace

using AdjustmentContainer = AdjustmentsFixture;

// Initialize registers the objects in order with the adjustment manager,
// makes their disabled Adjust-menu entries and the dialog sessions; Release
// takes them all back.
TEST_F(AdjustmentContainer, InitializeRegistersActionsAndBaseSessions)
{
    // The adjustments expected to have a dialog session right after Initialize. They are looked up
    // one by one, so the order in this list does not matter, unlike in the next one.
    const QStringList dialogs{VLUID::ADJ_BLACK_AND_WHITE,  VLUID::ADJ_BRIGHTNESS_CONTRAST, VLUID::ADJ_COLOR_BALANCE,
                              VLUID::ADJ_COLORIZE,         VLUID::ADJ_CURVES,              VLUID::ADJ_EXPOSURE,
                              VLUID::ADJ_GAMMA_CORRECTION, VLUID::ADJ_HUE_SATURATION,      VLUID::ADJ_LEVELS,
                              VLUID::ADJ_PHOTO_FILTER,     VLUID::ADJ_POSTERIZE,           VLUID::ADJ_THRESHOLD,
                              VLUID::ADJ_TINT,             VLUID::ADJ_SELECTIVE_COLORS, VLUID::ADJ_COLOR_TEMPERATURE};
    // Compared as a whole list, so both the set and the order of registration count. The order is
    // not strictly alphabetical: the selective colours come after White Balance, just before the
    // last-adjustment entry. An adjustment added to the container needs its place here and a new
    // count in the plug-in file test.
    const QStringList ids{VLUID::ADJ_BLACK_AND_WHITE,   VLUID::ADJ_BRIGHTNESS_CONTRAST, VLUID::ADJ_COLOR_BALANCE,
                          VLUID::ADJ_COLOR_ENHANCER,    VLUID::ADJ_COLORIZE,            VLUID::ADJ_CURVES,
                          VLUID::ADJ_DESATURATE,        VLUID::ADJ_EXPOSURE,            VLUID::ADJ_GAMMA_CORRECTION,
                          VLUID::ADJ_HUE_SATURATION,    VLUID::ADJ_INVERT,              VLUID::ADJ_LEVELS,
                          VLUID::ADJ_PHOTO_FILTER,      VLUID::ADJ_POSTERIZE,           VLUID::ADJ_COLOR_REPLACEMENT,
                          VLUID::ADJ_SIGN,              VLUID::ADJ_COLOR_TEMPERATURE,
                          VLUID::ADJ_THRESHOLD,         VLUID::ADJ_TINT,                VLUID::ADJ_WATERMARK,
                          VLUID::ADJ_WHITE_BALANCE,
                          VLUID::ADJ_SELECTIVE_COLORS,  QStringLiteral("KTApplyLastAdjustment")};
    QStringList registered;
    // The cast result is used directly, so every plug-in of the container has to be a
    // VLAdjustment.
    for (VLPlugin* plugin : root->GetPlugins())
        registered << qobject_cast<VLAdjustment*>(plugin)->GetID();
    EXPECT_EQ(registered, ids);
    // One expected menu entry. The order is the key under which the action is looked up, not its
    // position in the table.
    struct Entry
    {
        int order;
        QString text;
        QKeySequence shortcut;
    };
    // An empty key sequence means that the action must have no shortcut. Texts are compared
    // exactly, including the two blanks at the end of the brightness entry.
    const Entry entries[] = {{0, QStringLiteral("Last adjustment"), QKeySequence(QStringLiteral("Ctrl+Shift+F"))},
                             {2, QStringLiteral("Levels"), QKeySequence(QStringLiteral("Ctrl+L"))},
                             {3, QStringLiteral("Curves"), QKeySequence(QStringLiteral("Ctrl+M"))},
                             {5, QStringLiteral("Hue Saturation"), QKeySequence(QStringLiteral("Ctrl+U"))},
                             {6, QStringLiteral("Color Balance"), QKeySequence(QStringLiteral("Ctrl+B"))},
                             {11, QStringLiteral("Colorize"), QKeySequence()},
                             {12, QStringLiteral("Tint"), QKeySequence()},
                             {13, QStringLiteral("Color enhancer"), QKeySequence()},
                             {15, QStringLiteral("Color temperature"), QKeySequence()},
                             {23, QStringLiteral("White Balance"), QKeySequence()},
                             {14, QStringLiteral("Photo filter"), QKeySequence()},
                             {17, QStringLiteral("Black and White"), QKeySequence(QStringLiteral("Ctrl+Alt+Shift+B"))},
                             {7, QStringLiteral("Brightness Contrast  "), QKeySequence(QStringLiteral("Ctrl+Alt+-"))},
                             {8, QStringLiteral("Gamma Correction"), QKeySequence()},
                             {9, QStringLiteral("Exposure"), QKeySequence()},
                             {21, QStringLiteral("Posterize"), QKeySequence()},
                             {18, QStringLiteral("Desaturate"), QKeySequence(QStringLiteral("Ctrl+Shift+U"))},
                             {20, QStringLiteral("Invert"), QKeySequence(QStringLiteral("Ctrl+I"))},
                             {22, QStringLiteral("Threshold"), QKeySequence()},
                             {24, QStringLiteral("Selective Color"), QKeySequence()}};
    for (const Entry& entry : entries) {
        QAction* action = VLMenuManager::GetAction(VLMenuManager::AdjustMenu, entry.order);
        // Has to stop the test on null, because the action is dereferenced right after.
        ASSERT_NE(action, nullptr) << entry.order;
        EXPECT_EQ(action->text(), entry.text);
        EXPECT_EQ(action->shortcut(), entry.shortcut) << entry.order;
        // Disabled without a document.
        EXPECT_FALSE(action->isEnabled()) << entry.order;
    }
    // Separators take numbers from the same range as the actions. Together the two loops look up
    // every order from -1 to 24 except 1.
    for (int order : {-1, 4, 10, 16, 19}) {
        QAction* separator = VLMenuManager::GetAction(VLMenuManager::AdjustMenu, order);
        ASSERT_NE(separator, nullptr) << order;
        EXPECT_TRUE(separator->isSeparator()) << order;
    }
    for (const QString& id : dialogs) {
        auto* adjustment = qobject_cast<KTImageAdjustment*>(VLAdjustmentManager::GetInstance()->GetAdjustment(id));
        ASSERT_NE(adjustment, nullptr);
        // The value 7 has the bits 1, 2 and 4 set. The colour enhancer's 5 below lacks bit 2, and
        // White Balance has bit 1 alone.
        EXPECT_EQ(adjustment->GetFlags(), 7);
        EXPECT_NE(adjustment->GetSessionWidget(KTImageAdjustment::BaseSession), nullptr) << id.toStdString();
        // The dialog session was already made by Initialize, so a second request must return an
        // empty name and leave the first session as it is.
        EXPECT_EQ(adjustment->CreateBaseSession(), QString()) << "once only";
    }
    // The colour enhancer is a dialog and an effect, White Balance a dialog
    // only.
    for (const auto& [id, flags] : {std::make_pair(VLUID::ADJ_COLOR_ENHANCER, 5), std::make_pair(VLUID::ADJ_WHITE_BALANCE, 1)}) {
        auto* adjustment = qobject_cast<KTImageAdjustment*>(VLAdjustmentManager::GetInstance()->GetAdjustment(id));
        ASSERT_NE(adjustment, nullptr);
        EXPECT_EQ(adjustment->GetFlags(), flags);
        EXPECT_NE(adjustment->GetSessionWidget(KTImageAdjustment::BaseSession), nullptr) << id.toStdString();
    }
    // Release comes before the container is destroyed, as it is the step that takes the
    // adjustments out of the manager. The manager itself lives on and can still be asked for its
    // list.
    root->Release();
    root.reset();
    EXPECT_TRUE(VLAdjustmentManager::GetInstance()->GetRegistered().isEmpty());
}

// Occupies order 8 of the Adjust menu before the container is initialised. That is the number
// Gamma Correction asks for, so its own action cannot be made.
class AdjustmentContainerWithTakenOrder : public AdjustmentsFixture
{
protected:
    void BeforeInitialize() override { taken = VLMenuManager::CreateAction(VLMenuManager::AdjustMenu, 8); }
    QAction* taken = nullptr;
};

// A taken order costs only that action: gamma still serves layers.
TEST_F(AdjustmentContainerWithTakenOrder, TakenOrderCostsOnlyThatAction)
{
    auto* gamma = Find<KTGammaCorrection>();
    ASSERT_NE(gamma, nullptr);
    // The adjustment keeps a null action and must neither replace the existing entry nor give up
    // its registration.
    EXPECT_EQ(gamma->GetAction(), nullptr);
    EXPECT_EQ(VLMenuManager::GetAction(VLMenuManager::AdjustMenu, 8), taken);
    // Nothing is checked after this call: the point is that updating the state copes with a null
    // action.
    gamma->UpdateActionState();
    // Posterize uses another order, 21, and is initialised after gamma, so the failure must not
    // stop the objects that follow.
    EXPECT_NE(Find<KTPosterize>()->GetAction(), nullptr);
    const QString session = gamma->CreateSession();
    // The default gamma is 1.0, which shows that a new session is filled even when there is no
    // menu entry.
    EXPECT_EQ(gamma->GetSessionData(session, 1), QVariant(1.0));
    EXPECT_TRUE(gamma->ReleaseSession(session));
}

class AdjustmentContainerWithoutMenus : public AdjustmentsFixture
{
protected:
    void SetUp() override
    {
        // Must be set before the base set-up runs, since that is where the flag takes effect.
        withMenus = false;
        AdjustmentsFixture::SetUp();
    }
};

// Without a menu manager: no actions, no dialog sessions, sessions served.
TEST_F(AdjustmentContainerWithoutMenus, NoMenuManagerStillServesSessions)
{
    auto* posterize = Find<KTPosterize>();
    ASSERT_NE(posterize, nullptr);
    EXPECT_EQ(posterize->GetAction(), nullptr);
    // Without menus no dialog session is made. Asking for its roles gives an empty map, the same
    // answer as for a session that was released.
    EXPECT_EQ(posterize->GetSessionRoles(KTImageAdjustment::BaseSession), (QMap<int, QVariant>{}));
    const QString session = posterize->CreateSession();
    EXPECT_EQ(posterize->GetSessionData(session, 1), QVariant(4));
    // Registration does not depend on the menu, so documents can still find the adjustment by its
    // ID.
    EXPECT_EQ(VLAdjustmentManager::GetInstance()->GetAdjustment(VLUID::ADJ_POSTERIZE), posterize);
    EXPECT_TRUE(posterize->ReleaseSession(session));
}

using AdjustmentSessions = AdjustmentsFixture;

// The blob of a fresh session byte for byte; an unknown session's is a zero
// count; a blob carried to another session gives equal roles.
TEST_F(AdjustmentSessions, BlobIsExactAndCarriesToAnotherSession)
{
    auto* bc = Find<KTBrightnessContrast>();
    const QString session = bc->CreateSession();
    const QByteArray record = BrightnessContrastRecord(0, 0);
    // The header text has 28 characters and the two integers take 8 bytes. This length returns as
    // 0x24 in the expected blob.
    ASSERT_EQ(record.size(), 36);
    ASSERT_TRUE(record.startsWith("VLBrightnessContrast 1.00000"));
    // Big-endian QDataStream layout: a count of 2, then per entry the role, the variant's type, a
    // null flag and the value. Role 0 is type 2, an int, with the value 1. Role 1 is type 0x0c, a
    // byte array, with its length 0x24 = 36 before the bytes. Any change here makes blobs written
    // earlier unreadable.
    const QByteArray expected = QByteArray::fromHex("00000002"
                                                    "00000000" "00000002" "00" "00000001"
                                                    "00000001" "0000000c" "00" "00000024") +
                                record;
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(bc->GetSessionBlob(session).toHex(), expected.toHex());
    // The four zero bytes are a count of 0, so even this answer has the form of a blob.
    EXPECT_EQ(bc->GetSessionBlob(QStringLiteral("nobody")), QByteArray(4, '\0'));

    bc->SetSessionData(session, BrightnessContrastRecord(40, -20), 1);
    const QString other = bc->CreateSession();
    // The target still holds its defaults while the source holds 40 and -20, so equal roles
    // afterwards can come only from the blob.
    EXPECT_TRUE(bc->SetSessionBlob(other, bc->GetSessionBlob(session)));
    EXPECT_EQ(bc->GetSessionRoles(other), bc->GetSessionRoles(session));
    // An empty blob changes nothing and is no error.
    EXPECT_TRUE(bc->SetSessionBlob(other, QByteArray()));
    EXPECT_EQ(bc->GetSessionRoles(other), bc->GetSessionRoles(session));
    // The blob itself is valid; the call fails only because there is no such session.
    EXPECT_FALSE(bc->SetSessionBlob(QStringLiteral("nobody"), bc->GetSessionBlob(session)));

    // Hue/saturation: 69 bytes, the record 23 bytes of text and 16 zero bytes.
    auto* hs = Find<KTHueSaturation>();
    const QString hsSession = hs->CreateSession();
    // The total is 4 bytes for the count, 13 for role 0, and 13 plus 39 for role 1, which makes
    // 69. The length 0x27 is 39, that is 23 + 16.
    EXPECT_EQ(hs->GetSessionBlob(hsSession).toHex(),
              (QByteArray::fromHex("00000002" "00000000" "00000002" "00" "00000001"
                                   "00000001" "0000000c" "00" "00000027") +
               QByteArray("VLHueSaturation 1.00000") + QByteArray(16, '\0'))
                  .toHex());
}

// A changed value fires about-change, then the signal, then change, once
// each; an equal one fires nothing; a trigger added twice is kept once.
TEST_F(AdjustmentSessions, ChangesFireInOrderAndEqualValuesFireNothing)
{
    auto* posterize = Find<KTPosterize>();
    const QString session = posterize->CreateSession();
    QStringList log;
    // Each trigger writes its name into the shared log when it fires, and the signal handler
    // writes there too. The order of the entries is therefore the order of the notifications.
    LoggingTrigger about(&log, QStringLiteral("about"));
    LoggingTrigger change(&log, QStringLiteral("change"));
    LoggingTrigger release(&log, QStringLiteral("release"));
    EXPECT_TRUE(posterize->AddAboutChangeTrigger(session, &about));
    // The repeated call also reports success. That the trigger is kept once shows only later, when
    // "about" is logged a single time.
    EXPECT_TRUE(posterize->AddAboutChangeTrigger(session, &about));
    EXPECT_TRUE(posterize->AddChangeTrigger(session, &change));
    EXPECT_TRUE(posterize->AddReleaseTrigger(session, &release));
    EXPECT_FALSE(posterize->AddChangeTrigger(QStringLiteral("nobody"), &change));
    // Connected without a receiver object, so the lambda is called directly during the emit and
    // its entry lands between those of the two triggers.
    QObject::connect(posterize, &KTImageAdjustment::SessionDataChanged,
                     [&log](QString, int role) { log << QStringLiteral("signal %1").arg(role); });

    // 4 is the default of a fresh posterize session, so this stores an equal value.
    posterize->SetSessionData(session, 4, 1);
    EXPECT_TRUE(log.isEmpty());
    posterize->SetSessionData(session, 9, 1);
    EXPECT_EQ(log, (QStringList{"about", "signal 1", "change"}));
    log.clear();
    EXPECT_TRUE(posterize->RemoveChangeTrigger(session, &change));
    // The trigger is already gone, so removing it again reports false.
    EXPECT_FALSE(posterize->RemoveChangeTrigger(session, &change));
    posterize->SetSessionData(session, 3, 1);
    // Only the change trigger was removed. The about trigger and the signal do not depend on it
    // and still fire.
    EXPECT_EQ(log, (QStringList{"about", "signal 1"}));
    log.clear();
    EXPECT_TRUE(posterize->ReleaseSession(session));
    // Releasing is not a change of value: neither the remaining about trigger nor the signal may
    // appear here.
    EXPECT_EQ(log, QStringList{"release"});
    EXPECT_FALSE(posterize->ReleaseSession(session));
}

// Damaged and hostile blobs are refused whole: false, the roles as they
// were, and no long loop over a count the bytes cannot hold.
TEST_F(AdjustmentSessions, DamagedBlobsAreRefusedWhole)
{
    auto* bc = Find<KTBrightnessContrast>();
    const QString session = bc->CreateSession();
    bc->SetSessionData(session, BrightnessContrastRecord(12, 34), 1);
    const QByteArray good = bc->GetSessionBlob(session);
    const QString other = bc->CreateSession();
    // The damaged blobs are cut from a session with other values than the target. If even part of
    // one were applied, the roles would differ from before.
    bc->SetSessionData(other, BrightnessContrastRecord(-5, 5), 1);
    const QByteArray changed = bc->GetSessionBlob(other);
    const QMap<int, QVariant> before = bc->GetSessionRoles(session);
    struct Case
    {
        const char* name;
        QByteArray blob;
    };
    // The counts are the first four bytes, so mid(4) keeps the intact entries behind a forged
    // count. Cutting 3 bytes leaves 33 of the 36 that role 1 announces. A count of 3 lets both
    // real entries be read before the third fails, so nothing may be stored until the whole blob
    // is read. Two bytes are an error, although a blob of none is accepted.
    const Case cases[] = {
        {"huge count", QByteArray::fromHex("7fffffff")},
        {"negative count", QByteArray::fromHex("ffffffff") + changed.mid(4)},
        {"cut value", changed.left(changed.size() - 3)},
        {"cut count", QByteArray::fromHex("0000")},
        {"count past the entries", QByteArray::fromHex("00000003") + changed.mid(4)},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(bc->SetSessionBlob(session, c.blob)) << c.name;
        // The first case announces 2147483647 entries with no bytes behind them. The generous
        // limit catches a loop that runs through the count instead of stopping at the first failed
        // read.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
        EXPECT_EQ(bc->GetSessionRoles(session), before) << c.name;
    }
    // The serialised form is checked as well as the roles, since it is what would be written out
    // again.
    EXPECT_EQ(bc->GetSessionBlob(session), good);
}

// The dialog session's widget follows the session; releasing the session
// deletes it. A blob reloads an open widget, the widget's own change is
// stored without reloading it.
TEST_F(AdjustmentSessions, WidgetFollowsTheSession)
{
    auto* bc = Find<KTBrightnessContrast>();
    const QString session = bc->CreateSession();
    // The guarded pointer turns null when the widget is deleted, which is how the end of the test
    // sees the deletion without touching freed memory.
    QPointer<KTBrightnessContrastWidget> widget = qobject_cast<KTBrightnessContrastWidget*>(bc->CreateWidget(session));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(bc->GetSessionWidget(session), widget.data());

    const QString source = bc->CreateSession();
    bc->SetSessionData(source, BrightnessContrastRecord(30, -40), 1);
    // A loaded blob goes through to the open widget, so its controls show 30 and -40 right away.
    EXPECT_TRUE(bc->SetSessionBlob(session, bc->GetSessionBlob(source)));
    EXPECT_EQ(widget->GetValue().brightness, 30);
    EXPECT_EQ(widget->GetValue().contrast, -40);

    // Raw values from an import are stored quietly: the open widget stays.
    EXPECT_TRUE(bc->SetValue(session, QByteArray::fromHex("0000000afffffff6")));
    EXPECT_EQ(bc->GetSessionData(session, 1).toByteArray(), BrightnessContrastRecord(10, -10));
    // The session now holds 10 while the widget still shows 30. After SetValue the two differ
    // until something reloads the widget.
    EXPECT_EQ(widget->GetValue().brightness, 30);

    QPointer<QWidget> base = bc->GetSessionWidget(KTImageAdjustment::BaseSession);
    ASSERT_FALSE(base.isNull());
    EXPECT_TRUE(bc->ReleaseSession(KTImageAdjustment::BaseSession));
    // Checked straight after the release with no event loop in between, so the widget has to be
    // deleted at once and not by a deferred delete.
    EXPECT_TRUE(base.isNull());
    EXPECT_TRUE(bc->ReleaseSession(session));
    EXPECT_TRUE(widget.isNull());
}

// Raw import values: what a short array lacks keeps the defaults, every
// value is clamped to the widget's range.
TEST_F(AdjustmentSessions, RawValuesKeepDefaultsAndAreClamped)
{
    auto* bc = Find<KTBrightnessContrast>();
    auto* posterize = Find<KTPosterize>();
    auto* exposure = Find<KTExposure>();
    const QString b = bc->CreateSession();
    const QString p = posterize->CreateSession();
    const QString e = exposure->CreateSession();
    EXPECT_FALSE(bc->SetValue(QStringLiteral("nobody"), QByteArray::fromHex("00000190")));
    // 0x190 is 400 and is clamped to 127. The array ends after the first integer, so the contrast
    // keeps its default 0.
    EXPECT_TRUE(bc->SetValue(b, QByteArray::fromHex("00000190")));
    EXPECT_EQ(bc->GetSessionData(b, 1).toByteArray(), BrightnessContrastRecord(127, 0));
    // One byte is no complete integer, so the default 4 stays. Four zero bytes, in the next call,
    // are a real 0 and are raised to the minimum 2.
    EXPECT_TRUE(posterize->SetValue(p, QByteArray::fromHex("00")));
    EXPECT_EQ(posterize->GetSessionData(p, 1), QVariant(4));
    EXPECT_TRUE(posterize->SetValue(p, QByteArray::fromHex("00000000")));
    EXPECT_EQ(posterize->GetSessionData(p, 1), QVariant(2));
    QByteArray raw;
    QDataStream stream(&raw, QIODevice::WriteOnly);
    // A double takes 8 bytes in the stream. It fills role 1 only, so role 2 keeps its default 0.0.
    stream << 1.5;
    EXPECT_TRUE(exposure->SetValue(e, raw));
    EXPECT_EQ(exposure->GetSessionData(e, 1), QVariant(1.5));
    EXPECT_EQ(exposure->GetSessionData(e, 2), QVariant(0.0));

    // Hue/saturation: colorize only for a flag of 1, values clamped, what a
    // short array lacks kept at the defaults.
    auto* hs = Find<KTHueSaturation>();
    // One session serves all the cases, so each starts with the values the case before it left
    // behind.
    const QString h = hs->CreateSession();
    struct Case
    {
        const char* name;
        QByteArray raw;
        KTHueSaturationWidget::Params expected;
    };
    // In the third case 400 becomes 359, 0x96 = 150 becomes 100 and 0xffffff00 = -256 becomes
    // -100. The short array holds 80 and half an integer. Its other values come out as 0 and not
    // as the 100 and -100 stored just before, so the gaps are filled from the defaults and not
    // from the session.
    const Case cases[] = {
        {"colorize 2 is off", QByteArray::fromHex("0000001e" "0000000a" "fffffff6" "00000002"), {30, 10, -10, false}},
        {"colorize 1 is on", QByteArray::fromHex("0000001e" "0000000a" "fffffff6" "00000001"), {30, 10, -10, true}},
        {"hue 400 clamped", QByteArray::fromHex("00000190" "00000096" "ffffff00" "00000000"), {359, 100, -100, false}},
        {"short array", QByteArray::fromHex("00000050" "0000"), {80, 0, 0, false}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(hs->SetValue(h, c.raw)) << c.name;
        EXPECT_EQ(hs->GetSessionData(h, 1).toByteArray(), KTAdjustmentRecords::Write(c.expected)) << c.name;
    }
}

// Threshold keeps the attached image per session and hands it to the
// session's widget, now or when the widget comes; detaching and releasing
// take it back from the widget.
TEST_F(AdjustmentSessions, ThresholdHandsTheAttachedImageToItsWidget)
{
    auto* threshold = Find<KTThreshold>();
    const QString session = threshold->CreateSession();
    VLImageRGBA32 pixels(10, 10);
    pixels.Fill(0xFF808080u);
    // Attached by address below, so it is declared before the attach calls and lives until the
    // test ends.
    KTSharedImage<VLImageRGBA32> image(pixels);
    // Attached while the session has no widget yet. The widget made next has to receive the image
    // on creation.
    threshold->AttachImage(session, &image, nullptr, nullptr, false);
    auto* widget = qobject_cast<KTThresholdWidget*>(threshold->CreateWidget(session));
    ASSERT_NE(widget, nullptr);
    // Needed for the counts below, because the histogram counts while it is shown.
    widget->show();
    HistogramWidget* histogram = widget->GetHistogram();
    // The count of the image the widget was handed: the histogram counts on
    // the pool while shown, a pass asked for meanwhile follows the running one.
    const auto counted = [histogram](int expected) {
        // A finished pass may still belong to the image handed over before, so up to four passes
        // are asked for until the count fits. The real count is returned in the end, and a
        // mismatch is reported with its number.
        for (int pass = 0; pass < 4 && histogram->GetPixelsCount() != expected; ++pass) {
            // Made before the rebuild is asked for, so that a quick pass cannot finish unnoticed.
            QSignalSpy complete(histogram, &HistogramWidget::HistogrammComplete);
            histogram->RebuildHistogramm();
            complete.wait(VLTest::Scaled(10000));
        }
        return histogram->GetPixelsCount();
    };
    // All 10 by 10 pixels are counted.
    EXPECT_EQ(counted(100), 100);
    threshold->DetachImage(session);
    EXPECT_EQ(counted(0), 0);
    // This time the widget already exists, so the image has to reach it during the attach itself.
    threshold->AttachImage(session, &image, nullptr, nullptr, false);
    EXPECT_EQ(counted(100), 100);
    QPointer<KTThresholdWidget> kept = widget;
    // Releases the session while the image is still attached and the widget is shown. The widget
    // must be gone when the call returns.
    EXPECT_TRUE(threshold->ReleaseSession(session));
    EXPECT_TRUE(kept.isNull());

    // Raw values: one qint32 level, clamped; a short array keeps 128.
    const QString other = threshold->CreateSession();
    // 0x40 is 64 and lies within the range, so it is stored unchanged.
    EXPECT_TRUE(threshold->SetValue(other, QByteArray::fromHex("00000040")));
    EXPECT_EQ(threshold->GetSessionData(other, 1).toByteArray(),
              KTAdjustmentRecords::Write(KTThresholdWidget::Params{64}));
    EXPECT_TRUE(threshold->SetValue(other, QByteArray::fromHex("0000")));
    EXPECT_EQ(threshold->GetSessionData(other, 1).toByteArray(), KTAdjustmentRecords::Write(KTThresholdWidget::Params()));
}

// Does not build on the common adjustments fixture, because the container must come from the
// plug-in file and not from code linked into the test. It sets up only the managers and the
// document area that the container needs around it.
class AdjustmentPluginFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VLAdjustmentManager::InitInstance();
        VLToolGroupManager::InitInstance();
        area = std::make_unique<MdiArea>(nullptr, MdiArea::Tabbed);
        manager = std::make_unique<AdjustmentsTestDocumentManager>(area.get());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp. The document manager goes before the area,
        // whose raw pointer it was given.
        manager.reset();
        area.reset();
        VLToolGroupManager::ReleaseInstance();
        VLAdjustmentManager::ReleaseInstance();
    }
    // Declared before the manager, so that the area also outlives it when the members are
    // destroyed without TearDown.
    std::unique_ptr<MdiArea> area;
    std::unique_ptr<AdjustmentsTestDocumentManager> manager;
};

// The built plug-in file is a container of ours that registers its
// adjustments when initialised and takes them back when released.
TEST_F(AdjustmentPluginFile, LoadsAsTheApplicationCoreLoadsIt)
{
    // The path is a string literal supplied by the build.
    QPluginLoader loader(QStringLiteral(VL_ADJUSTMENTS_PLUGIN_FILE));
    // Loads the library and creates its root object, or returns null. The loader's error text then
    // says why, and it is printed with the failed check.
    QObject* instance = loader.instance();
    ASSERT_NE(instance, nullptr) << loader.errorString().toStdString();
    // Read from the metadata embedded in the library. It has to match the identifier declared with
    // the plug-in, so changing one means changing the other.
    EXPECT_EQ(loader.metaData().value(QStringLiteral("IID")).toString(), QStringLiteral("adjustments/1.0"));
    EXPECT_STREQ(instance->metaObject()->className(), "ImageAdjustmentPlugin");
    // Works across the library border through Qt's interface cast, without the test knowing the
    // concrete class.
    auto* container = qobject_cast<VLIPluginContainer*>(instance);
    ASSERT_NE(container, nullptr);
    container->Initialize();
    // The same 23 objects that the container test lists by ID.
    EXPECT_EQ(container->GetPlugins().size(), 23);
    auto* bc = VLAdjustmentManager::GetInstance()->GetAdjustment(VLUID::ADJ_BRIGHTNESS_CONTRAST);
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->GetFlags(), 7);
    // Initialize and Release form a pair: the managers are taken down in TearDown, so the
    // adjustments have to be out of them before that.
    container->Release();
    EXPECT_TRUE(VLAdjustmentManager::GetInstance()->GetRegistered().isEmpty());
}
