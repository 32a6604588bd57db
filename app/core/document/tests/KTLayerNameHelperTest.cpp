/*
 * Pins down the names that KTLayerNameHelper proposes for new layers, new groups and copies. A
 * case builds a document from a list of names, asks for one name and compares it. New names depend
 * on the highest number among the default names present, copy names on the name at the given index
 * and on the names already taken.
 */
#include "KTLayerNameHelper.h"

#include "DocumentTestSupport.h"

namespace {

class KTLayerNameHelperTest : public DocumentTest
{
protected:
    // Inserts the names at 1, 2, 3 and so on, so a case's index counts its list from 1. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    KTDocumentInterface* WithLayers(const QStringList& names)
    {
        KTDocumentInterface* document = NewDocument();
        for (int i = 0; i < names.size(); ++i)
            EXPECT_TRUE(document->InsertLayer(names[i], uint(i + 1)));
        return document;
    }
};

TEST_F(KTLayerNameHelperTest, NewNamesCountPastTheHighestNumberedDefaultName)
{
    struct Case
    {
        QStringList names;
        QString expected;
    };
    // A bare "Layer" counts as number 0, so the next is "Layer 1"; with "Layer 7" present it is
    // "Layer 8". A tab separates the number as well as a space does, but "Layers 3" and
    // "Layer\t2x" do not count, which leaves "Layer" free.
    for (const Case& c : {Case{{}, "Layer"}, Case{{"Background layer", "Layer 1"}, "Layer 2"},
                          Case{{"Layer", "Layer 7"}, "Layer 8"}, Case{{"Layer"}, "Layer 1"},
                          Case{{"Layers 3", "Layer\t2x"}, "Layer"}, Case{{"Layer\t4"}, "Layer 5"}}) {
        KTDocumentInterface* document = WithLayers(c.names);
        EXPECT_EQ(KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::NewLayerName, 0xFFFFFFFFu),
                  c.expected)
            << c.names.join(',').toStdString();
    }
    // The group takes index 1, and asking with that index counts among the group names: "Group 2"
    // leads to "Group 3".
    KTDocumentInterface* document = WithLayers({"A", "B"});
    ASSERT_TRUE(document->CreateGroupFromLayers("Group 2", 0, Qt::red, 1.0, {1}, 1));
    EXPECT_EQ(KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::NewLayerName, 1), "Group 3");
}

TEST_F(KTLayerNameHelperTest, CopyNamesAreUniqueAndContinueTheCopyCounter)
{
    struct Case
    {
        QStringList names;
        unsigned index;
        QString expected;
    };
    // The first copy has no number and the second gets 1. A name that already ends in a counter
    // continues it: "Layer 1 copy 3" gives 4, or 5 when "Layer 1 copy 4" is taken too.
    for (const Case& c : {Case{{"Background layer"}, 1, "Background layer copy"},
                          Case{{"Background layer", "Background layer copy"}, 1, "Background layer copy 1"},
                          Case{{"Layer 1 copy"}, 1, "Layer 1 copy 1"},
                          Case{{"Layer 1 copy 3"}, 1, "Layer 1 copy 4"},
                          Case{{"Layer 1 copy 3", "Layer 1 copy 4"}, 1, "Layer 1 copy 5"},
                          Case{{" copy"}, 1, " copy copy 1"},
                          // Only a suffix at the very end is a copy counter.
                          Case{{"a copy 2 of sky"}, 1, "a copy 2 of sky copy"},
                          Case{{"Sky copy 2 final"}, 1, "Sky copy 2 final copy"},
                          // Past the table the base "Layer copy" already ends in
                          // the copy suffix, so the counter starts at 1.
                          Case{{"A"}, 7, "Layer copy 1"},
                          Case{{"Layer copy 1"}, 7, "Layer copy 2"}}) {
        KTDocumentInterface* document = WithLayers(c.names);
        EXPECT_EQ(KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::CopyLayerName, c.index), c.expected)
            << c.names.join(',').toStdString();
    }
}

TEST_F(KTLayerNameHelperTest, UnknownModesAndNoDocumentGiveNoName)
{
    KTDocumentInterface* document = WithLayers({"Layer"});
    // Mode 2 is neither the new-layer nor the copy mode. The answer is an empty name, the same as
    // for a null document.
    EXPECT_EQ(KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::MakeMode(2), 1), QString());
    EXPECT_EQ(KTLayerNameHelper::MakeDefaultName(nullptr, KTLayerNameHelper::NewLayerName, 1), QString());
}

} // namespace
