/*
 * Checks two option dialogs by calling their setters, then reading the result through their
 * getters and through child widgets looked up by object name, so renaming such a widget breaks the
 * tests. The selection dialog stands alone. The stroke dialog fills its list from the
 * VLBrushToolManager singleton, so its fixture creates the manager, registers small plugins before
 * the dialog is built, and afterwards unregisters them and releases the manager.
 */
#include "MakeSelectionOptDialog.h"
#include "StrokeOptionsDialog.h"

#include <KTCommonComboBox.h>
#include <VLBrushPlugin.h>
#include <VLBrushToolManager.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(MakeSelectionOptDialogTest, OptionsReadBackAndOnlyNewStaysOpenWithoutASelection)
{
    MakeSelectionOptDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Make selection");
    EXPECT_EQ(dialog.GetSelectionOption(), MakeSelectionOptDialog::New);
    dialog.DisableAllExceptNew();
    EXPECT_EQ(dialog.GetSelectionOption(), MakeSelectionOptDialog::New);
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("m_pNewSel")->isEnabled());
    for (const char* name : {"m_pAddSel", "m_pSubSel", "m_pIntSel"})
        EXPECT_FALSE(dialog.findChild<QRadioButton*>(name)->isEnabled()) << name;

    // The value is a plain int so that numbers outside the enumeration can be cast and passed in.
    // Both 9 and -1 read back as Intersect; the row for 9 follows New, so its result is not left
    // over from the row before.
    const struct
    {
        int set;
        MakeSelectionOptDialog::SelectionOption read;
    } cases[] = {{2, MakeSelectionOptDialog::Subtract},
                 {1, MakeSelectionOptDialog::Add},
                 {3, MakeSelectionOptDialog::Intersect},
                 {0, MakeSelectionOptDialog::New},
                 {9, MakeSelectionOptDialog::Intersect},
                 {-1, MakeSelectionOptDialog::Intersect}};
    for (const auto& c : cases) {
        dialog.SetSelectionOption(MakeSelectionOptDialog::SelectionOption(c.set));
        EXPECT_EQ(dialog.GetSelectionOption(), c.read) << c.set;
    }
}

TEST(MakeSelectionOptDialogTest, FeatherIsWholePixelsUpTo255AndTheRenderingGroupIsDisabled)
{
    MakeSelectionOptDialog dialog;
    EXPECT_FALSE(dialog.findChild<QGroupBox*>("groupBox")->isEnabled());
    EXPECT_EQ(dialog.GetFeather(), 0.0);
    EXPECT_FALSE(dialog.IsAntialiased());
    // The value is cut to whole pixels and held within 0 to 255: 7.9 gives 7, 300 gives 255, -3
    // gives 0. Since 1e30 does not fit an int, the limits have to be applied before any
    // conversion, which would otherwise be undefined.
    for (auto [set, read] : std::vector<std::pair<double, double>>{
             {7.9, 7.0}, {300.0, 255.0}, {-3.0, 0.0}, {255.0, 255.0}, {1e30, 255.0}, {-1e30, 0.0}}) {
        dialog.SetFeather(set);
        EXPECT_EQ(dialog.GetFeather(), read) << set;
    }
    dialog.SetAntialiased(true);
    EXPECT_TRUE(dialog.IsAntialiased());
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

// The smallest plugin the manager accepts here: an id to register under and one name, returned
// both as the plain and as the translatable name.
class StrokeTool : public VLBrushPlugin
{
public:
    StrokeTool(QString id, QString name) : m_id(std::move(id)), m_name(std::move(name)) {}
    QString GetPluginName() const override { return m_name; }
    QString GetPluginTranslatableName() const override { return m_name; }
    QString GetPluginID() const override { return m_id; }

private:
    QString m_id;
    QString m_name;
};

class StrokeOptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { VLBrushToolManager::InitInstance(); }
    // The manager was given raw pointers, so each tool is unregistered while the manager and the
    // tool both still exist; the vector frees the tools only later, with the fixture.
    void TearDown() override
    {
        for (const auto& tool : tools)
            VLBrushToolManager::GetInstance()->Unregister(tool->GetPluginID());
        VLBrushToolManager::ReleaseInstance();
    }
    // The tool is stored before it is registered, so it has an owner from the start. A failed
    // ASSERT_TRUE leaves only this helper; the calling test goes on.
    void Add(const char* id, const char* name)
    {
        tools.push_back(std::make_unique<StrokeTool>(QLatin1String(id), QLatin1String(name)));
        ASSERT_TRUE(VLBrushToolManager::GetInstance()->Register(tools.back().get()));
    }
    std::vector<std::unique_ptr<StrokeTool>> tools;
};

TEST_F(StrokeOptionsDialogTest, ListsTheStrokingToolsInRegistrationOrder)
{
    Add("{00000000-0000-0000-0000-000000000001}", "Brush");
    Add("{00000000-0000-0000-0000-000000000014}", "Healing brush");
    Add("{00000000-0000-0000-0000-000000000002}", "Pencil");
    Add("{00000000-0000-0000-0000-000000000111}", "Liquify");
    Add("{00000000-0000-0000-0000-000000000112}", "Quick selection");
    StrokeOptionsDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Stroke path");
    auto* list = dialog.findChild<KTCommonComboBox*>("m_pToolCombo");
    ASSERT_TRUE(list);
    // The expected order is read from the manager instead of being assumed from the Add calls.
    const QStringList registered = VLBrushToolManager::GetInstance()->GetRegistered();
    QStringList expected;
    QString firstId;
    for (const QString& id : registered) {
        // Only the ids ending in 01} and 02} pass. The one ending in 111} does not match, as its
        // last digits are 11.
        if (id.endsWith("01}") || id.endsWith("02}")) {
            expected << VLBrushToolManager::GetInstance()->GetPlugin(id)->GetPluginTranslatableName();
            if (firstId.isEmpty())
                firstId = id;
        }
    }
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(dialog.GetCurrentToolID(), firstId);
    // The row is looked up by its text because its position depends on the registration order.
    list->setCurrentIndex(shown.indexOf("Pencil"));
    EXPECT_EQ(dialog.GetCurrentToolID(), "{00000000-0000-0000-0000-000000000002}");
}

TEST_F(StrokeOptionsDialogTest, OnlyExcludedToolsLeaveAnEmptyList)
{
    Add("{00000000-0000-0000-0000-000000000014}", "Healing brush");
    Add("{00000000-0000-0000-0000-000000000112}", "Quick selection");
    StrokeOptionsDialog dialog;
    EXPECT_EQ(dialog.findChild<KTCommonComboBox*>("m_pToolCombo")->count(), 0);
    // With no row to be current, the dialog reports an empty id.
    EXPECT_TRUE(dialog.GetCurrentToolID().isEmpty());
}

} // namespace
