// The style preset model (rows, single-flight copy of the source, lazy
// re-styling, colour conversion, excluded effects) and the preset tile
// delegate on rendered pixels.

#include "KTStyleDelegate.h"
#include "VLTestSupport.h"
#include "KTStyleItemModel.h"
#include "StyleTestSupport.h"

#include <KTStyle.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLUID.h>

#include <QApplication>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

// Drives a KTStyleItemModel and a KTStyleDelegate from the test thread and judges them by pixels,
// signals and a log of effect runs. A picture given to SetSourceImage is copied in the background
// and its copy is announced by dataChanged; asking a row for its decoration role then gets it
// styled, and the result is announced by PreviewChanged. Results arrive through the event loop, so
// the tests wait on signal spies in loops instead of checking right after a call. Flat one-colour
// pictures let a single pixel tell which source or effect a row shows. The delegate tests use a
// plain item model instead.
const QString kRed = QStringLiteral("{A0000000-0000-0000-0000-000000000001}");
const QString kBlue = QStringLiteral("{A0000000-0000-0000-0000-000000000002}");

// Role 260 carries the row's proxy as a bare void pointer, so the cast is unchecked and holds only
// while the model stores a KTStyleProxy* there. An invalid variant comes out as null.
KTStyleProxy* ProxyOf(const KTStyleItemModel& model, int row)
{
    return static_cast<KTStyleProxy*>(model.data(model.index(row, 0), 260).value<void*>());
}

// The colours used are opaque, so premultiplied storage gives back exactly the value that was
// filled in and pixels can be compared with ==.
QSharedPointer<QImage> Picture(QRgb color, int w = 40, int h = 30)
{
    QSharedPointer<QImage> image(new QImage(w, h, QImage::Format_ARGB32_Premultiplied));
    image->fill(color);
    return image;
}

class StyleModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTStyleManager::InitInstance();
        effects.reset(new VLStyleTest::EffectSet);
        effects->Add(kRed, QStringLiteral("Red"), VLAdjustment::MayBeEffect, qRgb(255, 0, 0));
        effects->Add(kBlue, QStringLiteral("Blue"), VLAdjustment::MayBeEffect, qRgb(0, 0, 255));
        effects->Add(VLUID::ADJ_COLOR_REPLACEMENT, QStringLiteral("Replace"), VLAdjustment::MayBeEffect,
                     qRgb(0, 255, 0));
    }
    void TearDown() override
    {
        // The model goes first, while the manager and the effects its rows were built from still
        // exist.
        model.reset();
        KTStyleManager::ReleaseInstance();
        effects.reset();
    }

    // Effects are appended in the order of the list, with empty parameter data. The tests use the
    // returned pointer without ever deleting it.
    KTStyle* Preset(const QString& name, const QStringList& uids)
    {
        KTStyle* style = KTStyleManager::Instance()->CreateStyle(name, nullptr);
        for (const QString& uid : uids)
            style->AppendEffect(uid, QByteArray(), true);
        return style;
    }

    // Paints row's tile (asks for role 1) and waits until its converted
    // picture shows `expected` (earlier results of the row may come first).
    QRgb PaintAndWait(int row, QRgb expected)
    {
        // The spy has to exist before the request below, or a quick result could be missed.
        QSignalSpy changed(model.get(), &KTStyleItemModel::PreviewChanged);
        model->data(model->index(row, 0), Qt::DecorationRole);
        for (;;) {
            // The picture is checked before waiting, because the expected one may already be there
            // and then no further signal would come.
            const QImage shown = model->GetPreviewImage(model->index(row, 0));
            if (!shown.isNull() && shown.pixel(0, 0) == expected)
                return expected;
            // On a timeout the pixel actually shown is returned, or 0 without a picture, so the
            // caller's EXPECT_EQ prints the wrong colour. 0 is fully transparent and cannot equal
            // an opaque expected colour.
            if (!changed.wait(VLTest::Scaled(20000)))
                return shown.isNull() ? 0u : shown.pixel(0, 0);
        }
    }

    std::unique_ptr<VLStyleTest::EffectSet> effects;
    // Built with the fixture, hence before SetUp creates the manager: constructing the model must
    // not need one.
    std::unique_ptr<KTStyleItemModel> model { new KTStyleItemModel };
};

TEST_F(StyleModelTest, EmptyModelAndUnknownPresets)
{
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), 258).isValid());
    EXPECT_TRUE(model->GetPreviewImage(model->index(0, 0)).isNull());
    model->AppendStyle(QStringLiteral("{no such style}"));
    EXPECT_EQ(model->rowCount(), 0);
    KTStyle* style = Preset(QStringLiteral("P"), {});
    // The UID is copied out before the manager is released, so the append below does not depend on
    // the style pointer.
    const QString uid = style->GetUID();
    KTStyleManager::ReleaseInstance();
    model->AppendStyle(uid);
    EXPECT_EQ(model->rowCount(), 0);
    // Created again so that the release in TearDown has an instance to match.
    KTStyleManager::InitInstance();
}

TEST_F(StyleModelTest, RowsInsertRemoveAndRoles)
{
    model->AppendNormalStyle();
    model->AppendStyle(Preset(QStringLiteral("Red one"), {kRed})->GetUID());
    model->AppendStyle(Preset(QStringLiteral("Blue one"), {kBlue})->GetUID());
    ASSERT_EQ(model->rowCount(), 3);
    const QModelIndex normal = model->index(0, 0);
    EXPECT_EQ(model->data(normal, Qt::DisplayRole).toString(), KTStyleItemModel::GetNormalStyleName());
    // Role 258 and FindStyle share the fixed text "Normal" for this row, while the shown name is
    // compared with GetNormalStyleName().
    EXPECT_EQ(model->data(normal, 258).toString(), QStringLiteral("Normal"));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole).toString(), QStringLiteral("Red one"));
    EXPECT_EQ(model->FindStyle(QStringLiteral("Normal")).row(), 0);
    EXPECT_EQ(model->FindProxyIndex(ProxyOf(*model, 2)).row(), 2);

    KTStyleProxy* proxy = ProxyOf(*model, 1);
    // A null proxy is refused and the row keeps the one it had; a row is never left without a
    // proxy this way.
    EXPECT_FALSE(model->setData(model->index(1, 0), QVariant::fromValue<void*>(nullptr), 260));
    EXPECT_EQ(ProxyOf(*model, 1), proxy);
    EXPECT_TRUE(model->setData(model->index(1, 0), QStringLiteral("x"), 300));

    // Position 10 lies past the three rows, so it is clamped to the end and the new row becomes
    // row 3. It has no role 258 value yet, but already owns a proxy.
    EXPECT_TRUE(model->insertRows(10, 1));
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_FALSE(model->data(model->index(3, 0), 258).isValid()); // the new row is the last
    EXPECT_NE(ProxyOf(*model, 3), nullptr);

    // With rows 0 to 3, both ranges (4, and 9 to 11) start past the end: nothing is removed, yet
    // the call reports success.
    EXPECT_TRUE(model->removeRows(4, 1));
    EXPECT_TRUE(model->removeRows(9, 3));
    EXPECT_EQ(model->rowCount(), 4);
    // The range covers -2, -1 and 0, and only its last position exists.
    EXPECT_TRUE(model->removeRows(-2, 3)); // only row 0
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 0), 257).toString(), QStringLiteral("Red one"));
    EXPECT_TRUE(model->removeRows(1, 10)); // clamped to the last row
    EXPECT_EQ(model->rowCount(), 1);
    model->RemoveStyle(QStringLiteral("nothing"));
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(StyleModelTest, SourceCopiesAreSingleFlight)
{
    QSemaphore started, gate;
    QMutex mutex;
    QList<QRgb> copies;
    // The hook runs off the test thread, which is why the list is guarded by a mutex. It reports
    // that a copy has started and then holds it until the gate opens.
    model->SetCopyStartHook([&](QSharedPointer<QImage> source) {
        {
            QMutexLocker locker(&mutex);
            copies << (source ? source->pixel(0, 0) : 0u);
        }
        started.release();
        gate.acquire();
    });
    model->AppendNormalStyle();
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->SetSourceImage(Picture(qRgb(1, 1, 1)), KTRGBA32ColorProfileTransform(), QSize(400, 300));
    // Waits until the first copy has taken its source. Without this, the sources set below could
    // replace (1, 1, 1) before it was ever copied.
    ASSERT_TRUE(started.tryAcquire(1, VLTest::Scaled(20000)));
    for (QRgb c : {qRgb(2, 2, 2), qRgb(3, 3, 3), qRgb(4, 4, 4)})
        model->SetSourceImage(Picture(c), KTRGBA32ColorProfileTransform(), QSize(400, 300));
    // More permits than copies expected, so a surplus copy would run through and show up in the
    // list instead of hanging the test.
    gate.release(10);
    while (changed.count() < 2)
        ASSERT_TRUE(changed.wait(VLTest::Scaled(20000))); // the Normal row was never painted: only the copies' notices
    EXPECT_EQ(PaintAndWait(0, qRgb(4, 4, 4)), qRgb(4, 4, 4));
    // Exactly one more copy, made from the last source.
    QMutexLocker locker(&mutex);
    // Sources 2 and 3 were each replaced while the first copy was held, so only 4 was left waiting
    // when it ended.
    EXPECT_EQ(copies, QList<QRgb>({qRgb(1, 1, 1), qRgb(4, 4, 4)}));
}

TEST_F(StyleModelTest, ColorTransformMakesRowsStaleAndOnlyPaintedRowsRestyle)
{
    model->SetSourceImage(Picture(qRgb(9, 9, 9)), KTRGBA32ColorProfileTransform(), QSize(40, 30));
    model->AppendStyle(Preset(QStringLiteral("Red one"), {kRed}));
    model->AppendNormalStyle();
    EXPECT_EQ(PaintAndWait(0, qRgb(255, 0, 0)), qRgb(255, 0, 0));
    EXPECT_EQ(PaintAndWait(1, qRgb(9, 9, 9)), qRgb(9, 9, 9));
    EXPECT_EQ(model->data(model->index(1, 0), 259).value<QSharedPointer<QImage>>()->pixel(0, 0), qRgb(9, 9, 9));

    // A new source (of another size) and a transform: the copy makes every
    // row stale, and only the row painted again is re-styled.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    model->SetSourceImage(Picture(qRgb(7, 7, 7), 20, 10), KTRGBA32ColorProfileTransform(), QSize(20, 10));
    // The copy's notice spans every row (a row's new picture spans one).
    const auto copied = [&] {
        for (const QList<QVariant>& args : changed)
            if (args.at(1).toModelIndex().row() != args.at(0).toModelIndex().row())
                return true;
        return false;
    };
    while (!copied())
        ASSERT_TRUE(changed.wait(VLTest::Scaled(20000)));
    EXPECT_EQ(PaintAndWait(1, qRgb(7, 7, 7)), qRgb(7, 7, 7));
    // Row 0 was not asked for again and keeps its old picture. The colour alone proves little, as
    // a re-styled row would be red too; the size log below decides.
    EXPECT_EQ(model->GetPreviewImage(model->index(0, 0)).pixel(0, 0), qRgb(255, 0, 0));
    QMutexLocker locker(&effects->log.mutex);
    // Re-styling row 0 would have run Red on the 20 x 10 source and logged that size. The Normal
    // row has no effects, so painting it logs nothing. This is why the second source differs in
    // size.
    EXPECT_FALSE(effects->log.pictureSizes.contains(QSize(20, 10)));
}

TEST_F(StyleModelTest, PicturesOfRemovedRowsAndNullPictures)
{
    model->AppendNormalStyle();
    model->AppendNormalStyle();
    model->AppendNormalStyle();
    KTStyleProxy* gone = ProxyOf(*model, 0);
    KTStyleProxy* kept = ProxyOf(*model, 2);
    QSignalSpy previews(model.get(), &KTStyleItemModel::PreviewChanged);
    // The signal is emitted by hand and no source is set, so the two pictures sent here are the
    // only ones to convert.
    emit gone->ImageReady(Picture(qRgb(1, 2, 3)));
    model->removeRow(0);
    emit kept->ImageReady(QSharedPointer<QImage>());
    // Conversions run in order: once the kept row's result is in, the other
    // one was converted and dropped.
    while (previews.isEmpty())
        ASSERT_TRUE(previews.wait(VLTest::Scaled(20000)));
    ASSERT_EQ(previews.count(), 1);
    // The kept proxy was in row 2 and moved up when row 0 went; the result must follow the proxy,
    // not the row number it had when the picture was sent.
    EXPECT_EQ(previews.at(0).at(0).toModelIndex().row(), 1);
    const QModelIndex row = model->index(1, 0);
    // A null picture still raises PreviewChanged, but leaves the row without a preview.
    EXPECT_TRUE(model->GetPreviewImage(row).isNull());
    EXPECT_TRUE(model->data(row, 259).value<QSharedPointer<QImage>>().isNull());
    EXPECT_TRUE(model->data(model->index(0, 0), 259).isNull() || !model->data(model->index(0, 0), 259).isValid());
}

TEST_F(StyleModelTest, ExcludedEffectsNeverRunAndApplyToLaterLoads)
{
    model->SetSourceImage(Picture(qRgb(9, 9, 9)), KTRGBA32ColorProfileTransform(), QSize(40, 30));
    KTStyle* early = Preset(QStringLiteral("Early"), {VLUID::ADJ_COLOR_REPLACEMENT, kBlue});
    model->AppendStyle(early);
    model->AddExcludedEffect(VLUID::ADJ_COLOR_REPLACEMENT);
    model->AppendStyle(Preset(QStringLiteral("Late"), {kBlue, VLUID::ADJ_COLOR_REPLACEMENT}));
    EXPECT_EQ(ProxyOf(*model, 0)->rowCount(), 2); // loaded before the exclusion
    EXPECT_EQ(ProxyOf(*model, 1)->rowCount(), 1);
    EXPECT_EQ(early->GetEffectCount(), 2); // the stored preset is never changed
    // Loads the row again from the stored preset, this time with the exclusion in force: two
    // effects become one.
    model->UpdateStyle(early->GetUID());
    EXPECT_EQ(ProxyOf(*model, 0)->rowCount(), 1);
    effects->log.Clear();
    EXPECT_EQ(PaintAndWait(0, qRgb(0, 0, 255)), qRgb(0, 0, 255));
    EXPECT_EQ(PaintAndWait(1, qRgb(0, 0, 255)), qRgb(0, 0, 255));
    // The pixel cannot prove this for row 0, since Blue comes after the excluded effect and covers
    // its result either way. In row 1 the excluded effect comes last and would have turned the
    // picture green.
    EXPECT_FALSE(effects->log.Order().contains(VLUID::ADJ_COLOR_REPLACEMENT));
}

TEST_F(StyleModelTest, DamagedPresetsStillPreview)
{
    model->SetSourceImage(Picture(qRgb(9, 9, 9)), KTRGBA32ColorProfileTransform(), QSize(40, 30));
    KTStyle* style = KTStyleManager::Instance()->CreateStyle(QStringLiteral("Damaged"), nullptr);
    style->AppendEffect(QStringLiteral("{not registered}"), QByteArray(), true);
    // Red is registered, but this parameter data keeps it from running; otherwise the tile would
    // turn red.
    style->AppendEffect(kRed, QByteArray("refuse"), true);
    model->AppendStyle(style);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(PaintAndWait(0, qRgb(9, 9, 9)), qRgb(9, 9, 9)); // neither effect ran
}

// ---- the delegate ------------------------------------------------------------

class StyleDelegateTest : public ::testing::Test
{
protected:
    // Paints row 0 of the model in a tile of height 30 at (0, 0) of a
    // transparent 80 x 40 picture.
    QImage Render(bool selected)
    {
        // Larger than the 43 x 30 tile, so paint that spills over the right edge can be detected.
        QImage target(80, 40, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.decorationSize = QSize(30, 30);
        option.rect = QRect(QPoint(0, 0), delegate.sizeHint(option, QModelIndex()));
        option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        option.palette = QApplication::palette();
        // A fixed highlight makes the selection differ from the blue preview whatever palette the
        // platform supplies.
        option.palette.setColor(QPalette::Highlight, QColor(0, 200, 0));
        option.font = QApplication::font();
        // The option's metrics do not follow its font by themselves and must be set to match.
        option.fontMetrics = QFontMetrics(option.font);
        QPainter painter(&target);
        delegate.paint(&painter, option, items.index(0, 0));
        return target;
    }
    void Set(const QImage& picture, const QString& name, bool filter)
    {
        items.clear();
        auto* item = new QStandardItem;
        item->setData(picture, Qt::DecorationRole);
        item->setData(name, Qt::DisplayRole);
        // Role 261 is the filter flag that decides whether the badge is painted.
        item->setData(filter, 261);
        items.appendRow(item);
    }
    // The bounds are inclusive because QRect::right() is left + width - 1: QRect(43, 0, 37, 40)
    // covers columns 43 to 79. The area must lie within the image.
    static bool Blank(const QImage& image, const QRect& area)
    {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return false;
        return true;
    }

    VLStyleTest::StyleTheme theme;
    KTStyleDelegate delegate;
    QStandardItemModel items;
};

TEST_F(StyleDelegateTest, TileShapeAndCroppingFromTheMiddle)
{
    QStyleOptionViewItem option;
    option.decorationSize = QSize(30, 30);
    EXPECT_EQ(delegate.sizeHint(option, QModelIndex()), QSize(43, 30));

    // The tile's own shape: nothing is lost, the red left column stays.
    QImage same(86, 60, QImage::Format_ARGB32);
    same.fill(Qt::green);
    for (int y = 0; y < 60; ++y)
        same.setPixel(0, y, qRgb(255, 0, 0));
    const QImage kept = KTStyleDelegate::ScalePreviewToTile(QSize(43, 30), same);
    ASSERT_EQ(kept.size(), QSize(43, 30));
    // Halving 86 columns to 43 blends the red column with a green neighbour, giving a red of about
    // 127. Had the left edge been cropped, it would be 0.
    EXPECT_GT(qRed(kept.pixel(0, 15)), 100);

    // A wider one loses equal parts left and right: red outside the
    // middle 43 columns, green inside.
    QImage wide(120, 30, QImage::Format_ARGB32);
    wide.fill(Qt::green);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (x < 38 || x >= 81)
                wide.setPixel(x, y, qRgb(255, 0, 0));
    const QImage cropped = KTStyleDelegate::ScalePreviewToTile(QSize(43, 30), wide);
    ASSERT_EQ(cropped.size(), QSize(43, 30));
    // The height already fits, so nothing is scaled and 77 columns are cut, 38 on the left and 39
    // on the right. A shift of one column would bring red into column 0 or 42.
    for (int x : {0, 21, 42})
        EXPECT_EQ(cropped.pixel(x, 15), qRgb(0, 255, 0)) << x;
    EXPECT_TRUE(KTStyleDelegate::ScalePreviewToTile(QSize(43, 30), QImage()).isNull());
}

TEST_F(StyleDelegateTest, SelectionFrameNameAndBadge)
{
    // Exactly the tile's size, so the corners can be compared without any scaling or cropping.
    QImage blue(43, 30, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    Set(blue, QString(), false);
    QImage plain = Render(false);
    EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(plain.pixel(42, 29), qRgb(0, 0, 255));
    EXPECT_TRUE(Blank(plain, QRect(43, 0, 37, 40)));

    const QImage selected = Render(true);
    // A frame of 3 pixels of the selection background around the preview.
    for (const QPoint p : {QPoint(1, 15), QPoint(41, 15), QPoint(20, 1)})
        EXPECT_NE(selected.pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
    // Just inside the frame, which takes columns and rows 0 to 2: the preview is still drawn
    // there.
    EXPECT_EQ(selected.pixel(4, 4), qRgb(0, 0, 255));

    // An empty name paints no text; a long name stays inside the tile.
    Set(QImage(), QString(), false);
    EXPECT_TRUE(Blank(Render(false), QRect(0, 0, 80, 40)));
    Set(QImage(), QStringLiteral("A very long preset name that cannot fit"), false);
    const QImage named = Render(false);
    EXPECT_FALSE(Blank(named, QRect(0, 0, 45, 30)));
    // The tile ends at column 42; columns 43 to 45 are left as a small tolerance for the text's
    // edge.
    EXPECT_TRUE(Blank(named, QRect(46, 0, 34, 40)));

    // The badge only for filter presets, also without a picture.
    Set(QImage(), QString(), true);
    EXPECT_FALSE(Blank(Render(false), QRect(3, 3, 12, 12)));
}

} // namespace

// Pictures of one row that come while a conversion runs wait as one: only
// the newest is converted next, so an older one, finishing later in the
// same run, cannot replace it.
TEST_F(StyleModelTest, OnlyTheNewestWaitingPictureOfARowIsConverted)
{
    model->AppendNormalStyle();
    auto* proxy = static_cast<KTStyleProxy*>(model->data(model->index(0, 0), 260).value<void*>());
    ASSERT_NE(proxy, nullptr);
    // Lets work left from the append finish and delivers its results, so the spy below counts only
    // this test's pictures.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QSignalSpy changed(model.get(), &KTStyleItemModel::PreviewChanged);
    // The three are sent without returning to the event loop. The first starts converting, 20
    // waits, and 30 takes its place.
    for (int width : {10, 20, 30})
        emit proxy->ImageReady(Picture(qRgb(9, 9, 9), width, 5));
    // The pictures share one colour, so the width tells them apart.
    const auto shownWidth = [this] { return model->GetPreviewImage(model->index(0, 0)).width(); };
    while (shownWidth() != 30)
        ASSERT_TRUE(changed.wait(20000)) << "shown " << shownWidth();
    // Drains the pool and the event queue once more, so a late result of an older picture would
    // have arrived before the width and the count are checked.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownWidth(), 30);
    EXPECT_EQ(changed.count(), 2) << "the first, then the newest; the one between is dropped";
}
