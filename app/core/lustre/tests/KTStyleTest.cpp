/*
 * Checks a style without the store: its text form, the edits of its effect list and the signals
 * they send, and its link to a group. The text and copy tests build a style, pass it through
 * Serialize and Deserialize or through Copy, and compare the outcome with EffectsOf and
 * ExpectEffects, which read it back through the public getters. The group tests depend on
 * lifetimes, since style and group point at each other and either may be deleted first.
 */
#include "KTStyle.h"
#include "KTStyleGroup.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

struct Effect
{
    QString uid;
    QByteArray data;
    bool enabled;
};

// Staying below GetEffectCount matters here, because EffectAt and DataAt throw for an index
// outside the list.
std::vector<Effect> EffectsOf(const KTStyle& style)
{
    std::vector<Effect> effects;
    for (int i = 0; i < style.GetEffectCount(); ++i)
        effects.push_back({ style.EffectAt(i), style.DataAt(i), style.IsEnabled(i) });
    return effects;
}

void ExpectEffects(const KTStyle& style, const std::vector<Effect>& expected)
{
    const std::vector<Effect> actual = EffectsOf(style);
    // A size mismatch returns from this helper before the loop could index past the end of actual;
    // the calling test still goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].uid, expected[i].uid) << i;
        EXPECT_EQ(actual[i].data, expected[i].data) << i;
        EXPECT_EQ(actual[i].enabled, expected[i].enabled) << i;
    }
}

} // namespace

TEST(KTStyleText, WritesThreeLinesPerEffectAndReadsThemBack)
{
    KTStyle style;
    style.AppendEffect("A", QByteArray::fromHex("01ab"), true);
    style.AppendEffect("B", QByteArray::fromHex("ff"), false);
    EXPECT_EQ(style.Serialize(), QString("2\n1\nA\n01ab\n0\nB\nff\n"));

    KTStyle read;
    read.Deserialize(style.Serialize());
    ExpectEffects(read, { { "A", QByteArray::fromHex("01ab"), true }, { "B", QByteArray::fromHex("ff"), false } });

    EXPECT_EQ(KTStyle().Serialize(), QString("0\n"));
    // Two effects are still held from the read above, so a zero count has to empty the list, not
    // just add nothing.
    read.Deserialize("0\n");
    EXPECT_EQ(read.GetEffectCount(), 0);
    read.Deserialize(QString());
    EXPECT_EQ(read.GetEffectCount(), 0);
}

TEST(KTStyleText, EverythingWrittenReadsBackUnchanged)
{
    // Empty data blocks are empty lines; they must not shift later records.
    const std::vector<Effect> effects = {
        { "{00000000-0000-0000-0000-0000000000a1}", QByteArray(), true },
        { "{00000000-0000-0000-0000-0000000000b2}", QByteArray::fromHex("00ff10"), false },
        { "{00000000-0000-0000-0000-0000000000c3}", QByteArray(), false },
        { "{00000000-0000-0000-0000-0000000000d4}", QByteArray(), true },
        { "{00000000-0000-0000-0000-0000000000e5}", QByteArray::fromHex("01"), true },
    };
    KTStyle style;
    for (const Effect& effect : effects)
        style.AppendEffect(effect.uid, effect.data, effect.enabled);

    KTStyle read;
    // Must be gone after the read: Deserialize replaces the effects instead of appending to them.
    read.AppendEffect("stale", "x", true);
    read.Deserialize(style.Serialize());
    ExpectEffects(read, effects);
}

// Words separated by any whitespace, as written or by hand; an empty line
// where the data stands is empty data; records missing at the end are
// disabled empty effects; an absurd count is refused.
TEST(KTStyleText, ReadsWordsAndStandsInForMissingRecords)
{
    struct Case
    {
        const char* text;
        std::vector<Effect> expected;
    };
    const Effect missing = { QString(), QByteArray(), false };
    const Effect a = { "A", QByteArray::fromHex("01ab"), true };
    const Effect b = { "B", QByteArray::fromHex("ff"), false };
    const Case cases[] = {
        { "2 1 A 01ab 0 B ff", { a, b } },
        { "2\n1\tA  01AB\n\n0 B\nff\n", { a, b } },
        { "2\r\n1\r\nA\r\n01AB\r\n\r\n0\r\nB\r\nff\r\n", { a, b } },
        { "2\n1\nA\n\n0\nB\nff\n", { { "A", QByteArray(), true }, b } },
        { "3\n1\nA\n01ab\n0\nB\n", { a, { "B", QByteArray(), false }, missing } },
        { "3\n1\nA\n01ab\n7\n", { a, missing, missing } },
        { "2\nyes\nA\n01\n", { missing, missing } },
        { "4096\n", std::vector<Effect>(4096, missing) },
        { "4097\n1\nA\n01ab\n", {} },
        { "2147483647\n1\nA\n01ab\n", {} },
        { "-4\n1\nA\n01\n", {} },
        { "abc\n", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        KTStyle style;
        style.Deserialize(QString::fromLatin1(c.text));
        ExpectEffects(style, c.expected);
    }
}

TEST(KTStyleEffects, EditsClampIndexesAndSignalOnlyRealChanges)
{
    KTStyle style;
    QSignalSpy inserted(&style, &KTStyle::EffectInserted);
    QSignalSpy updated(&style, &KTStyle::EffectUpdated);
    QSignalSpy removed(&style, &KTStyle::EffectRemoved);

    style.AppendEffect("A", "1", true);
    style.AppendEffect("B", "2", true);
    // Index -5 becomes 0 and 99 becomes 3, the size at that moment, so the list grows from A, B to
    // C, A, B and then C, A, B, A.
    style.InsertEffect(-5, "C", "3", true);
    style.InsertEffect(99, "A", "4", false);
    ASSERT_EQ(inserted.size(), 4);
    EXPECT_EQ(inserted.at(2).at(0).toInt(), 0);
    EXPECT_EQ(inserted.at(3).at(0).toInt(), 3);
    EXPECT_EQ(style.EffectAt(0), QString("C"));

    // Neither call may signal: index 1 already holds "1", and index 7 is outside the list of four.
    style.UpdateEffect(1, "1");
    style.UpdateEffect(7, "x");
    EXPECT_EQ(updated.size(), 0);
    style.UpdateEffect(1, "new");
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(style.DataAt(1), QByteArray("new"));

    // C, A, B, A: both A go, C and B stay in order, without signals.
    EXPECT_EQ(style.RemoveEffects("A"), 2);
    EXPECT_EQ(removed.size(), 0);
    EXPECT_EQ(style.EffectAt(0), QString("C"));
    EXPECT_EQ(style.EffectAt(1), QString("B"));

    // Two effects are left, so 2 is just past the end. RemoveEffect and IsEnabled answer false for
    // a bad index, whereas the two getters below throw.
    EXPECT_FALSE(style.RemoveEffect(2));
    EXPECT_FALSE(style.IsEnabled(-1));
    // Caught by hand because the message is checked too; FAIL ends the test if nothing is thrown.
    try {
        style.EffectAt(2);
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "KTStyle::EffectAt");
    }
    try {
        style.DataAt(-1);
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "KTStyle::DataAt");
    }

    style.Clear();
    // Unlike RemoveEffects, Clear signals each removal. Both report index 0, as when removing from
    // the front: once C is gone, B has moved up to 0.
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(removed.at(1).at(0).toInt(), 0);
}

TEST(KTStyleGroups, StylesMoveBetweenGroupsAndOutliveThem)
{
    // Held by pointer so that it can be deleted midway. The group h is declared before the style
    // and therefore outlives it at the end of the test.
    auto g = std::make_unique<KTStyleGroup>("G", "g");
    KTStyleGroup h("H", "h");
    KTStyle style("S", "s", g.get());
    EXPECT_EQ(style.GetGroup(), g.get());
    EXPECT_EQ(g->GetStyles(), QList<KTStyle*>({ &style }));

    QSignalSpy groupChanged(&style, &KTStyle::GroupChanged);
    QSignalSpy gRemoved(g.get(), &KTStyleGroup::StyleRemoved);
    QSignalSpy hInserted(&h, &KTStyleGroup::StyleInserted);
    style.SetGroup(&h);
    EXPECT_EQ(gRemoved.size(), 1);
    EXPECT_EQ(hInserted.size(), 1);
    ASSERT_EQ(groupChanged.size(), 1);
    EXPECT_EQ(groupChanged.at(0).at(0).value<KTStyleGroup*>(), &h);
    EXPECT_TRUE(g->GetStyles().isEmpty());

    // Setting the group it already has is not a change, so the count stays at one.
    style.SetGroup(&h);
    EXPECT_EQ(groupChanged.size(), 1);
    style.SetGroup(nullptr);
    EXPECT_EQ(style.GetGroup(), nullptr);
    EXPECT_TRUE(h.GetStyles().isEmpty());
    ASSERT_EQ(groupChanged.size(), 2);
    EXPECT_EQ(groupChanged.at(1).at(0).value<KTStyleGroup*>(), nullptr);

    // A deleted group leaves its styles alive and ungrouped.
    style.SetGroup(g.get());
    g.reset();
    EXPECT_EQ(style.GetGroup(), nullptr);

    // A deleted style leaves its group.
    auto other = std::make_unique<KTStyle>("O", "o", &h);
    // The constructor had joined this style to h; if its destructor did not leave the group, h
    // would keep a dangling pointer.
    other.reset();
    EXPECT_TRUE(h.GetStyles().isEmpty());
}

TEST(KTStyleGroups, CopyTakesTheEffectsOnly)
{
    KTStyleGroup g("G", "g");
    KTStyle style("S", "s", &g);
    style.AppendEffect("A", "1", true);
    style.AppendEffect("B", QByteArray(), false);

    // The copy has no parent to delete it, so the caller owns it.
    std::unique_ptr<KTStyle> copy(style.Copy());
    EXPECT_TRUE(copy->GetName().isEmpty());
    EXPECT_TRUE(copy->GetUID().isEmpty());
    EXPECT_EQ(copy->GetGroup(), nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    ExpectEffects(*copy, EffectsOf(style));

    // Copying appends, even from the style itself: A, B becomes A, B, A, B. The loop must not
    // chase the growing count, or it would never end.
    style.CopyEffects(style);
    EXPECT_EQ(style.GetEffectCount(), 4);
    EXPECT_EQ(style.EffectAt(3), QString("B"));
}
