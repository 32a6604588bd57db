/*
 * Checks colour averaging over a layer and the sampler model that caches such averages for points
 * on a document. A sampler averages on its first read and then answers from its cache until a
 * move, a new radius or a composition change marks it stale. A stale sampler announces composition
 * changes only once, so the tests read colours between emissions to arm the next signal. Document
 * signals are emitted by hand, and which composition signal counts depends on whether styles are
 * enabled.
 */
#include "DocumentTestSupport.h"
#include "KTColorSampleModel.h"

#include "KTColorInfoHelper.h"
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"

#include <KTColorTransformBase.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Canvas 300 x 300. Layer 1 is a tiled image at (0, 0) whose pixels left of
// x = 128 are (10, 20, 30, 255) and from x = 128 on (50, 60, 70, 255), with
// a transparent column at x = 140.
class KTColorDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KTDocumentFactory::InitInstance();
        m_document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        ASSERT_NE(m_document, nullptr);
        // The samplers read the composite: no pass may change it meanwhile.
        ASSERT_TRUE(StopBlendingThenResize(m_document, QSize(300, 300)));
        VLImageRGBA32 layer(300, 300, true);
        // The colour change at x = 128 falls on a tile seam, so a square around it has to gather
        // pixels from two tiles.
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                layer.SetPixel(x, y, x == 140 ? KTRGBA32i(0u) : x < 128 ? KTRGBA32i(10, 20, 30) : KTRGBA32i(50, 60, 70));
        ASSERT_TRUE(m_document->InsertLayerWithImage("Layer", layer, QPoint(0, 0), 0, 1.0, 1));
    }
    void TearDown() override
    {
        // The document is released through the factory, so this has to come before the factory
        // instance itself goes.
        KTDocumentFactory::Instance()->Release(m_document);
        KTDocumentFactory::ReleaseInstance();
    }

    // Samplers average the composite, which this library does not compose
    // yet: a planted colour shows whether a read used the cache or
    // averaged again.
    static const QColor& Planted()
    {
        static const QColor planted(9, 8, 7, 6);
        return planted;
    }
    static void Plant(KTColorSampleModel& model, int row)
    {
        // Writes the stored colour directly, without marking the sampler as read. Call GetColor
        // first: a sampler not yet averaged would overwrite the planted colour on its next read.
        model.item(row)->setData(Planted(), KTColorSampleModel::ColorRole);
    }
    // This is itself a read: when it returns false the sampler has just averaged again and its
    // cache is fresh.
    static bool UsedCache(KTColorSampleModel& model, int row) { return model.GetColor(row) == Planted(); }

    KTDocumentInterface* m_document = nullptr;
};

// Flips the three colour bytes and keeps the alpha byte, so a transparent pixel stays transparent
// and is still left out of the average.
class Invert : public KTColorTransformBase
{
public:
    void Process(quint32* pixels, int count) const override
    {
        for (int i = 0; i < count; ++i)
            pixels[i] ^= 0x00FFFFFFu;
    }
};

} // namespace

// ---- colour information ----------------------------------------------------------

TEST_F(KTColorDocumentTest, AverageColorOverALayerAcrossATileSeam)
{
    // Without a document the result is an invalid QColor, unlike the valid but fully transparent
    // colour given when no pixel counts.
    EXPECT_FALSE(KTColorInfoHelper::AverageColor(nullptr, 1, QPoint(5, 5), 1).isValid());
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(5, 5), 0), QColor(10, 20, 30));
    // x 126..130: two columns of the first colour, three of the second.
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(128, 50), 2),
              QColor((2 * 10 + 3 * 50) / 5, (2 * 20 + 3 * 60) / 5, (2 * 30 + 3 * 70) / 5));
    // The transparent column does not count.
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(140, 50), 1), QColor(50, 60, 70));
    // Radius 0 reads just the transparent column, so no pixel is counted. With radius 1 above,
    // columns 139 and 141 still supply the colour.
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(140, 50), 0), QColor(0, 0, 0, 0));
    // Outside the layer nothing is read.
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(-50, -50), 3), QColor(0, 0, 0, 0));
    // Each channel becomes 255 minus its value: 10, 20, 30 turn into 245, 235, 225.
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(5, 5), 0, Invert()), QColor(245, 235, 225));
    // A radius that overflows the point's coordinates still averages the layer.
    EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 1, QPoint(0, 0), INT_MAX).alpha(), 255);
}

// The average of squares read row by row against the pixel-by-pixel reads,
// on a layer of noise placed off the origin (its edges, tile seams, squares
// partly and wholly off it, a huge one), with and without a transform.
TEST_F(KTColorDocumentTest, AverageColorReadsTheSquaresPixels)
{
    VLImageRGBA32 noise(300, 260, true);
    // A fixed seed with wrapping unsigned arithmetic gives the same noise on every run, so a
    // failing square can be reproduced.
    quint32 state = 7;
    for (int y = 0; y < noise.Height(); ++y)
        for (int x = 0; x < noise.Width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // Pixels on every fifth diagonal are fully transparent, so nearly any square holds
            // some that must be skipped. The others take their alpha from the noise as well.
            noise.SetPixel(x, y, KTRGBA32i((x + y) % 5 == 0 ? 0u : state));
        }
    ASSERT_TRUE(m_document->InsertLayerWithImage("Noise", noise, QPoint(37, -20), 0, 1.0, 2));
    // The reference result: it visits the whole square one pixel at a time and applies the same
    // counting rules, with no knowledge of rows or tiles.
    auto byPixels = [&](QPoint at, int radius, const KTColorTransformBase* transform) {
        qint64 sums[4] = {0, 0, 0, 0}, count = 0;
        for (int y = at.y() - radius; y <= at.y() + radius; ++y)
            for (int x = at.x() - radius; x <= at.x() + radius; ++x) {
                KTRGBA32i p;
                // Positions off the layer yield no pixel and must not enter the count, or squares
                // over an edge would come out too dark.
                if (!m_document->GetLayerPixel(2, QPoint(x, y), p))
                    continue;
                quint32 word = p.value;
                if (transform)
                    transform->Process(&word, 1);
                // Tested after the transform, so it is the transformed alpha that decides whether
                // a pixel counts.
                if ((word >> 24) == 0)
                    continue;
                // Byte 0 is blue, 1 green, 2 red and 3 alpha, hence the reversed indexes when the
                // QColor is built. The divisions drop the fraction, and the helper must round the
                // same way for the comparison to hold.
                for (int k = 0; k < 4; ++k)
                    sums[k] += (word >> (8 * k)) & 0xFF;
                ++count;
            }
        if (count == 0)
            return QColor(0, 0, 0, 0);
        return QColor(int(sums[2] / count), int(sums[1] / count), int(sums[0] / count), int(sums[3] / count));
    };
    const Invert invert;
    const struct
    {
        QPoint at;
        int radius;
    } cases[] = {{{100, 50}, 3},  {{37, -20}, 3}, {{36, 100}, 5},  {{165, 108}, 4}, {{336, 239}, 6},
                 {{340, 245}, 2}, {{20, 20}, 10}, {{400, 400}, 3}, {{180, 100}, 0}, {{200, 120}, 140}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y() << " radius " << c.radius);
        EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 2, c.at, c.radius), byPixels(c.at, c.radius, nullptr));
        EXPECT_EQ(KTColorInfoHelper::AverageColor(m_document, 2, c.at, c.radius, invert),
                  byPixels(c.at, c.radius, &invert));
    }
}

// ---- colour sample model -----------------------------------------------------------

TEST_F(KTColorDocumentTest, TheDocumentsOwnModelIsBound)
{
    // Bind is not called here: the model has to arrive already connected to its document.
    KTColorSampleModel* model = m_document->GetColorSamples();
    ASSERT_NE(model, nullptr);
    model->InsertPoint(0, QPoint(10, 10), QColor(1, 2, 3));
    // The read also arms the sampler, without which the emission below could not be counted on to
    // signal.
    EXPECT_NE(model->GetColor(0), QColor(1, 2, 3));  // the first read averages
    QSignalSpy changed(model, &KTColorSampleModel::SampleColorChanged);
    if (m_document->IsStyleEnabled())
        emit m_document->StyledCompositionChanged(QRect());
    else
        emit m_document->CompositionChanged(QRect());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(KTColorDocumentTest, RowsKeepTheirStateAndAnnounceChanges)
{
    KTColorSampleModel model;
    QSignalSpy inserted(&model, &KTColorSampleModel::SampleInserted);
    QSignalSpy removed(&model, &KTColorSampleModel::SampleRemoved);
    QSignalSpy moved(&model, &KTColorSampleModel::SamplePosChanged);
    QSignalSpy changed(&model, &KTColorSampleModel::SampleColorChanged);

    model.InsertPoint(0, QPoint(150, 150), QColor(1, 2, 3));
    model.InsertPoint(1, QPoint(10, 10), QColor(4, 5, 6));
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(0).toInt(), 1);
    EXPECT_EQ(model.GetSampleRadius(1), 0);
    EXPECT_EQ(model.GetDisplayFormat(1), KTColorSampleModel::SampleRGB);
    EXPECT_TRUE(model.SetDisplayFormat(1, KTColorSampleModel::SampleCMYK));
    EXPECT_EQ(model.GetDisplayFormat(1), KTColorSampleModel::SampleCMYK);
    EXPECT_EQ(model.item(1)->data(Qt::DisplayRole).toInt(), 1);

    // No document yet: the colour cannot be had.
    QColor colour(7, 7, 7);
    // The getters come in two forms: with an output argument they return false and leave the
    // argument untouched, without one they throw std::out_of_range for a bad row.
    EXPECT_FALSE(model.GetColor(0, colour));
    EXPECT_EQ(colour, QColor(7, 7, 7));

    // Binding after the insertions keeps the rows, which can now be averaged.
    model.Bind(m_document);
    EXPECT_NE(model.GetColor(0), QColor(1, 2, 3));  // averaged, not the colour given
    Plant(model, 0);
    EXPECT_TRUE(UsedCache(model, 0));

    EXPECT_TRUE(model.SetPoint(0, QPoint(150, 150)));  // same place: cache kept, no signal
    EXPECT_EQ(moved.count(), 0);
    EXPECT_TRUE(UsedCache(model, 0));
    EXPECT_TRUE(model.SetPoint(0, QPoint(20, 20)));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(model.GetPoint(0), QPoint(20, 20));
    // Moving a sampler drops its cached colour but emits only SamplePosChanged, as the zero count
    // of colour signals at the end shows. Listeners must take the move as their cue to read again.
    EXPECT_FALSE(UsedCache(model, 0));

    EXPECT_FALSE(model.SetPoint(2, QPoint()));
    EXPECT_FALSE(model.SetSampleRadius(2, 1));
    EXPECT_FALSE(model.SetDisplayFormat(2, KTColorSampleModel::SampleRGB));
    QPoint point(3, 3);
    EXPECT_FALSE(model.GetPoint(2, point));
    EXPECT_EQ(point, QPoint(3, 3));
    EXPECT_THROW(model.GetPoint(2), std::out_of_range);
    EXPECT_FALSE(model.GetColor(3, colour));
    EXPECT_EQ(colour, QColor(7, 7, 7));
    struct Thrower
    {
        const char* text;
        std::function<void()> call;
    };
    // The exception text is compared exactly, so changing a message in the model means changing it
    // here too. Rows beyond the end and a negative row are both covered.
    for (const Thrower& t : {Thrower{"KTColorSampleModel::GetColor(int index)", [&] { model.GetColor(3); }},
                             Thrower{"KTColorSampleModel::GetPoint(int index)", [&] { model.GetPoint(-1); }},
                             Thrower{"KTColorSampleModel::GetSampleRadius(int index)", [&] { model.GetSampleRadius(9); }},
                             Thrower{"KTColorSampleModel::GetDisplayFormat(int index)",
                                     [&] { model.GetDisplayFormat(2); }}}) {
        try {
            t.call();
            // Reached only if the call returned normally.
            ADD_FAILURE() << "no exception: " << t.text;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), t.text);
        }
    }

    model.RemovePoint(0);
    model.RemovePoint(5);  // announced whether or not a row went
    ASSERT_EQ(removed.count(), 2);
    EXPECT_EQ(removed.at(1).at(0).toInt(), 5);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(KTColorDocumentTest, ARadiusChangeRecomputesTheColour)
{
    KTColorSampleModel model;
    model.Bind(m_document);
    model.InsertPoint(0, QPoint(150, 150), QColor());
    // Averages once, so that the planted colour replaces a cache already in use.
    model.GetColor(0);
    Plant(model, 0);

    QSignalSpy changed(&model, &KTColorSampleModel::SampleColorChanged);
    EXPECT_TRUE(model.SetSampleRadius(0, 5));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(model.GetSampleRadius(0), 5);
    EXPECT_FALSE(UsedCache(model, 0));  // averaged again, over the new radius

    Plant(model, 0);
    EXPECT_TRUE(model.SetSampleRadius(0, 5));  // the same radius: nothing to redo
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(UsedCache(model, 0));
}

TEST_F(KTColorDocumentTest, CompositionChangesFlagEachSamplerOnce)
{
    KTColorSampleModel model;
    model.Bind(m_document);
    const bool styled = m_document->IsStyleEnabled();
    const auto compositionChanged = [&](const QRect& rect) {
        if (styled)
            emit m_document->StyledCompositionChanged(rect);
        else
            emit m_document->CompositionChanged(rect);
    };
    model.InsertPoint(0, QPoint(150, 150), QColor());
    model.InsertPoint(1, QPoint(10, 10), QColor());
    model.GetColor(0);
    model.GetColor(1);
    Plant(model, 0);
    Plant(model, 1);

    QSignalSpy changed(&model, &KTColorSampleModel::SampleColorChanged);
    compositionChanged(QRect(0, 0, 5, 5));
    // Two emissions with no read between them give two signals, one for each row, rather than
    // four.
    compositionChanged(QRect());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(changed.at(1).at(0).toInt(), 1);
    // Reading row 1 arms it again while row 0 stays stale, so the next emission adds one signal: 2
    // + 1 = 3.
    EXPECT_FALSE(UsedCache(model, 1));
    compositionChanged(QRect());
    EXPECT_EQ(changed.count(), 3);  // only row 1 was read again
}

TEST_F(KTColorDocumentTest, StyleSwitchKeepsExactlyOneCompositionConnection)
{
    KTColorSampleModel model;
    const bool initial = m_document->IsStyleEnabled();
    // Emits the composition signal that belongs to the given style state, whatever state the
    // document is in.
    const auto emitFor = [&](bool styled) {
        if (styled)
            emit m_document->StyledCompositionChanged(QRect());
        else
            emit m_document->CompositionChanged(QRect());
    };
    model.Bind(m_document);
    model.InsertPoint(0, QPoint(10, 10), QColor());
    model.GetColor(0);
    QSignalSpy changed(&model, &KTColorSampleModel::SampleColorChanged);

    emitFor(!initial);
    EXPECT_EQ(changed.count(), 0);  // not the composition that applies
    emit m_document->StyleStateChanged(initial);  // no change of state
    EXPECT_EQ(changed.count(), 0);

    for (int round = 0; round < 2; ++round) {
        const bool now = round == 0 ? !initial : initial;
        // Only the signal is sent; the document is not asked to switch, so the model has to follow
        // the signal's argument.
        emit m_document->StyleStateChanged(now);
        // Each round adds two signals, one from the switch and one from the composition that now
        // applies: 1 then 2 in the first round, 3 then 4 in the second.
        EXPECT_EQ(changed.count(), 2 * round + 1);  // every sampler flagged by the switch
        // Without this read the sampler would still be stale, and the silence expected next would
        // prove nothing about the old connection.
        model.GetColor(0);
        emitFor(!now);
        EXPECT_EQ(changed.count(), 2 * round + 1);
        emitFor(now);
        EXPECT_EQ(changed.count(), 2 * round + 2);
        model.GetColor(0);
    }
}

TEST_F(KTColorDocumentTest, RebindingLeavesNoConnectionToTheFirstDocument)
{
    KTDocumentInterface* other = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    ASSERT_NE(other, nullptr);
    // Background blending in the second document is stopped as well, so that its own composition
    // signals cannot disturb the counts.
    StopBlendingThenResize(other, QSize());
    KTColorSampleModel model;
    model.Bind(m_document);
    model.InsertPoint(0, QPoint(10, 10), QColor());
    model.Bind(other);
    // Read after the second Bind, so the sampler is armed and a leftover connection to the first
    // document would show up as a signal.
    model.GetColor(0);
    QSignalSpy changed(&model, &KTColorSampleModel::SampleColorChanged);
    emit m_document->CompositionChanged(QRect());
    emit m_document->StyledCompositionChanged(QRect());
    emit m_document->StyleStateChanged(!m_document->IsStyleEnabled());
    EXPECT_EQ(changed.count(), 0);
    emit other->CompositionChanged(QRect());
    emit other->StyledCompositionChanged(QRect());
    // Both composition signals are sent so that the style state does not matter; together they
    // give one signal.
    EXPECT_EQ(changed.count(), 1);

    // A document that goes away leaves the model unbound, not dangling.
    KTDocumentFactory::Instance()->Release(other);
    QColor colour;
    EXPECT_FALSE(model.GetColor(0, colour));
    // The row survives the loss of its document and can be averaged again once a new one is bound.
    model.Bind(m_document);
    EXPECT_TRUE(model.GetColor(0, colour));
}
