// Layer > New adjustment layer following the adjustment registry: entries
// sorted by text, a new adjustment layer as one step with its numbered
// name, a lock disabling every entry, an unregistration removing its entry;
// and the numbering of new layer names.

#include "VLWorkshopFixtures.h"

#include "KTDocumentInterface.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "VLAdjustment.h"
#include "VLAdjustmentLayerMenu.h"
#include "VLAdjustmentManager.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLLayerNames.h"

#include <QItemSelectionModel>

#include <memory>

namespace {

class MenuAdjustment : public VLAdjustment
{
public:
    MenuAdjustment(const QString& name, const QString& id, int flags) : m_name(name), m_id(id), m_flags(flags) {}
    QString GetPluginName() const override { return m_name; }
    // The suffix keeps the plugin ID distinct from the adjustment ID, which is the key used to
    // unregister.
    QString GetPluginID() const override { return m_id + QStringLiteral("-plugin"); }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return m_flags; }

private:
    QString m_name;
    QString m_id;
    int m_flags;
};

} // namespace

// Fixture that owns both the menu tool under test and the adjustments put in the registry. The
// registry is a process-wide instance, so whatever a test adds has to be taken out again before
// the next one runs.
class AdjustmentLayerMenuTest : public WorkshopTest
{
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The program makes the registry before it loads the tools.
        madeManager = !VLAdjustmentManager::GetInstance();
        // Only a registry created here is released in TearDown; one that already existed is left
        // in place.
        if (madeManager)
            VLAdjustmentManager::InitInstance();
        // The factory stores the tool in the fixture as it creates it, so a null menu afterwards
        // means that Load never ran it.
        Load({{"Adjustment layer menu", [this] { return menu = new VLAdjustmentLayerMenu; }}});
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->GetMenu(), nullptr);
    }
    void TearDown() override
    {
        // The registry was handed raw pointers, so each adjustment is unregistered before clear()
        // deletes it. The registry itself goes last, after the base class has torn down.
        for (const auto& adjustment : registered)
            VLAdjustmentManager::GetInstance()->Unregister(adjustment->GetID());
        registered.clear();
        WorkshopTest::TearDown();
        if (madeManager)
            VLAdjustmentManager::ReleaseInstance();
    }
    // The fixture keeps ownership; the returned pointer is valid until TearDown. With the default
    // flag the adjustment qualifies for a menu entry.
    MenuAdjustment* Register(const QString& name, const QString& id, int flags = VLAdjustment::MayBeLayer)
    {
        registered.emplace_back(new MenuAdjustment(name, id, flags));
        EXPECT_TRUE(VLAdjustmentManager::GetInstance()->Register(registered.back().get()));
        return registered.back().get();
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (QAction* action : menu->GetMenu()->actions())
            texts << action->text();
        return texts;
    }
    // Searches the menu's current actions on each call, so no action pointer is kept across
    // registry changes. Returns null if the text is missing, and callers here dereference the
    // result directly.
    QAction* Entry(const QString& text) const
    {
        for (QAction* action : menu->GetMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    VLAdjustmentLayerMenu* menu = nullptr;
    bool madeManager = false;
    std::vector<std::unique_ptr<MenuAdjustment>> registered;
};

TEST_F(AdjustmentLayerMenuTest, EntriesFollowTheRegistrySortedByText)
{
    Register(QStringLiteral("Tint"), QStringLiteral("{00000000-0000-0000-0000-000000000018}"));
    Register(QStringLiteral("Curves"), QStringLiteral("{60000000-0000-0000-0000-000000000000}"));
    Register(QStringLiteral("Levels"), QStringLiteral("{70000000-0000-0000-0000-000000000000}"));
    Register(QStringLiteral("blur"), QStringLiteral("{77777777-0000-0000-0000-000000000000}"));
    Register(QStringLiteral("Effect only"), QStringLiteral("{77777777-0000-0000-0000-000000000001}"),
             VLAdjustment::MayBeEffect);
    // The order is case-sensitive: "blur" comes last because lowercase letters sort after
    // uppercase ones. "Effect only" is absent since it lacks the layer flag.
    EXPECT_EQ(Texts(), (QStringList{"Curves", "Levels", "Tint", "blur"}));
    // The menu must follow without an UpdateState call. TearDown unregisters this ID a second
    // time.
    VLAdjustmentManager::GetInstance()->Unregister(QStringLiteral("{70000000-0000-0000-0000-000000000000}"));
    EXPECT_EQ(Texts(), (QStringList{"Curves", "Tint", "blur"}));
}

TEST_F(AdjustmentLayerMenuTest, AnEntryMakesANumberedAdjustmentLayerAsOneStep)
{
    Register(QStringLiteral("Levels"), QStringLiteral("{70000000-0000-0000-0000-000000000000}"));
    KTDocumentInterface* document = AddDocument(QStringLiteral("Photo"));
    menu->UpdateState();
    ASSERT_TRUE(Entry(QStringLiteral("Levels"))->isEnabled());
    KestUndoStack* stack = WindowOf(document)->GetView()->GetHistory();
    // The index counts the applied commands, so it is also the position the next command will
    // take: with 3 applied, the new one is command(3) and the index becomes 4.
    const int steps = stack->index();
    const uint layers = document->GetLayerCount();
    Entry(QStringLiteral("Levels"))->trigger();
    ASSERT_EQ(stack->index(), steps + 1);
    EXPECT_EQ(stack->command(steps)->text(), QStringLiteral("New adjustment layer"));
    ASSERT_EQ(document->GetLayerCount(), layers + 1);
    bool found = false;
    for (uint i = 1; i < document->GetLayerCount(); ++i) {
        // Two spaces are expected: the base is "Levels " with its own trailing space, and the
        // numbering adds another before the digit.
        if (document->GetLayerName(i) == QStringLiteral("Levels  1")) {
            found = true;
            EXPECT_EQ(document->GetLayerType(i), int(KTDocumentInterface::AdjustmentLayer));
        }
    }
    EXPECT_TRUE(found);
    Entry(QStringLiteral("Levels"))->trigger();
    // The second trigger took number 2, so the next free name is 3. This call only computes a
    // name; two undos, one per trigger, restore the layer count.
    EXPECT_EQ(MakeUniqueLayerName(document, QStringLiteral("Levels ")), QStringLiteral("Levels  3"));
    stack->undo();
    stack->undo();
    EXPECT_EQ(document->GetLayerCount(), layers);

    document->Lock();
    menu->UpdateState();
    EXPECT_FALSE(menu->GetMenu()->isEnabled());
    // Checked apart from the menu, because disabling a QMenu does not disable its actions.
    EXPECT_FALSE(Entry(QStringLiteral("Levels"))->isEnabled());
    document->Unlock();
    menu->UpdateState();
    EXPECT_TRUE(Entry(QStringLiteral("Levels"))->isEnabled());
}

// Before: the base went into the expression unescaped, so "(" or "." in it
// miscounted and layers got repeated numbers.
TEST_F(AdjustmentLayerMenuTest, NamesContinueTheNumberingOfTheirBase)
{
    // Without a document there is nothing to number. An empty string would pass too, as QString
    // compares null and empty as equal.
    EXPECT_EQ(MakeUniqueLayerName(nullptr, QStringLiteral("Color Fill")), QString());
    struct Case
    {
        QStringList names;
        QString base;
        QString want;
    };
    // The result is the highest number found for the base plus one, so 1 and 7 give 8. A bare name
    // counts as no number, and "Color Fillet 9" merely shares a prefix. In the last two cases,
    // reading the base as a pattern would match the second name and give 10 and 7 instead.
    const Case cases[] = {
        {{"Color Fill 1", "Color Fill 7"}, "Color Fill", "Color Fill 8"},
        {{"Color Fill"}, "Color Fill", "Color Fill 1"},
        {{"Color Fillet 9"}, "Color Fill", "Color Fill 1"},
        {{"Fill (a) 4", "Fill a 9"}, "Fill (a)", "Fill (a) 5"},
        {{"A.B 2", "AxB 6"}, "A.B", "A.B 3"},
    };
    int made = 0;
    for (const Case& c : cases) {
        // A fresh document per case keeps the names of earlier cases out of the count.
        KTDocumentInterface* document = AddDocument(QStringLiteral("Names %1").arg(++made));
        // Starting at the layer count appends each name after the existing layers.
        uint index = document->GetLayerCount();
        for (const QString& name : c.names) {
            ASSERT_TRUE(document->InsertLayer(name, index));
            ++index;
        }
        EXPECT_EQ(MakeUniqueLayerName(document, c.base), c.want) << c.base.toStdString();
    }
}
