// The tool bar and tool widget managers: one shown widget at a time.

#include "VLToolBarManager.h"
#include "VLToolWidgetManager.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs each typed test once per manager, with a new instance every time so that no registered
// widget or identifier carries over. The tests use only what both managers offer under the same
// names.
template <class Manager>
class VLToolContentTest : public ::testing::Test
{
protected:
    void SetUp() override { Manager::InitInstance(); }
    void TearDown() override { Manager::ReleaseInstance(); }
};

using Managers = ::testing::Types<VLToolBarManager, VLToolWidgetManager>;
TYPED_TEST_SUITE(VLToolContentTest, Managers);

TYPED_TEST(VLToolContentTest, ShowsOneRegisteredWidgetAtATime)
{
    QSignalSpy changed(TypeParam::GetInstance(), &TypeParam::ContentChanged);
    auto* a = new QWidget;
    auto* b = new QWidget;
    a->setWindowTitle(QStringLiteral("Bar A"));
    b->setWindowTitle(QStringLiteral("Bar B"));
    EXPECT_TRUE(TypeParam::Add(a, QStringLiteral("{A}")));
    // A widget already registered is refused under a second identifier and keeps its first, as the
    // check for "{A}" after activation confirms.
    EXPECT_FALSE(TypeParam::Add(a, QStringLiteral("{other}")));
    EXPECT_TRUE(TypeParam::Add(b, QStringLiteral("{B}")));
    // Registering moves the widget into the content but doesn't show it, so the content still
    // counts as empty.
    EXPECT_EQ(a->parentWidget(), TypeParam::GeneralContent());
    EXPECT_TRUE(TypeParam::IsGeneralContentEmpty());

    QWidget stranger;
    // An unregistered widget is ignored, and so is null while nothing is shown; neither emits the
    // signal.
    TypeParam::Activate(&stranger);
    TypeParam::Activate(nullptr);
    EXPECT_EQ(changed.count(), 0);

    TypeParam::Activate(a);
    EXPECT_EQ(TypeParam::CurrentUID(), QStringLiteral("{A}"));
    TypeParam::Activate(a);
    TypeParam::Activate(b);
    // Two signals for three calls: one for A, none for A again, one for B.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(TypeParam::GeneralContent()->windowTitle(), QStringLiteral("Bar B"));

    TypeParam::Activate(nullptr);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(TypeParam::IsGeneralContentEmpty());
    EXPECT_EQ(TypeParam::CurrentUID(), QString());

    // Deleting the shown widget empties the content; a hidden one is only forgotten.
    TypeParam::Activate(a);
    // Resets the spy so that the counts below come from the deletions alone.
    changed.clear();
    delete b;
    EXPECT_EQ(changed.count(), 0);
    delete a;
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(TypeParam::IsGeneralContentEmpty());
    EXPECT_EQ(TypeParam::GeneralContent()->windowTitle(), QString());
}

TYPED_TEST(VLToolContentTest, RemovedWidgetStaysAlive)
{
    auto* a = new QWidget;
    TypeParam::Add(a, QStringLiteral("{A}"));
    TypeParam::Activate(a);
    // Created after the activation, so the single signal counted is the one from Remove.
    QSignalSpy changed(TypeParam::GetInstance(), &TypeParam::ContentChanged);
    TypeParam::Remove(a);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(TypeParam::IsGeneralContentEmpty());
    EXPECT_TRUE(TypeParam::Add(a, QStringLiteral("{A2}")));
    // Still a child of the content: released with the manager.
}

// Before: a registration after the window had deleted the content wrote
// into the layout that went with it. Now the registration goes into a
// fresh content.
TYPED_TEST(VLToolContentTest, AContentItsWindowDeletedIsMadeAnewForTheNextWidget)
{
    auto* a = new QWidget;
    ASSERT_TRUE(TypeParam::Add(a, QStringLiteral("{A}")));
    delete TypeParam::GeneralContent(); // a window that had it in a dock goes, and a with it
    auto b = std::make_unique<QWidget>();
    EXPECT_TRUE(TypeParam::Add(b.get(), QStringLiteral("{B}")));
    // Add has to build the new content itself, because nothing asked for one between the deletion
    // and this registration.
    EXPECT_EQ(b->parent(), TypeParam::GeneralContent());
    TypeParam::Activate(b.get());
    EXPECT_EQ(TypeParam::CurrentUID(), QStringLiteral("{B}"));
    TypeParam::Remove(b.get());
    // Detached from the content, the widget has the unique_ptr as its only owner.
    b->setParent(nullptr);
}

TEST(VLToolContentFocus, OnlyTheToolBarManagerTakesFocusFromAHiddenBar)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    VLToolBarManager::InitInstance();
    VLToolWidgetManager::InitInstance();
    // Both contents become children of one shown window, so focus can be followed inside it.
    layout->addWidget(VLToolBarManager::GeneralContent());
    layout->addWidget(VLToolWidgetManager::GeneralContent());
    window.show();

    // Takes the static functions of either manager, so both go through the same steps. The result
    // holds whether the edit had the focus before the switch and whether its bar still remembers
    // it afterwards.
    auto run = [](auto add, auto activate) {
        auto* first = new QWidget;
        auto* edit = new QLineEdit(first);
        auto* second = new QWidget;
        add(first, QStringLiteral("{1}"));
        add(second, QStringLiteral("{2}"));
        activate(first);
        // Set only once the bar is active, as the edit must be visible to take the focus.
        edit->setFocus();
        // hasFocus needs an active window, which a test run may not get; focusWidget also answers
        // without one.
        const bool focusedBefore = edit->hasFocus() || first->focusWidget() == edit;
        activate(second);
        return std::make_pair(focusedBefore, first->focusWidget() == edit);
    };
    const auto bar = run(&VLToolBarManager::Add, &VLToolBarManager::Activate);
    EXPECT_TRUE(bar.first);
    EXPECT_FALSE(bar.second);
    const auto widget = run(&VLToolWidgetManager::Add, &VLToolWidgetManager::Activate);
    EXPECT_TRUE(widget.first);
    EXPECT_TRUE(widget.second);

    window.hide();
    layout->removeWidget(VLToolBarManager::GeneralContent());
    layout->removeWidget(VLToolWidgetManager::GeneralContent());
    // removeWidget takes a content out of the layout but leaves the window as its parent. Clearing
    // the parent separates it from the window before the managers are released.
    VLToolBarManager::GeneralContent()->setParent(nullptr);
    VLToolWidgetManager::GeneralContent()->setParent(nullptr);
    VLToolBarManager::ReleaseInstance();
    VLToolWidgetManager::ReleaseInstance();
}

TEST(VLToolContentInstance, NothingWithoutInstance)
{
    // Relies on the earlier tests having released their instances. Without one, the static
    // functions answer with false, empty or null instead of creating a manager.
    QWidget w;
    EXPECT_FALSE(VLToolBarManager::Add(&w, QStringLiteral("{A}")));
    EXPECT_TRUE(VLToolWidgetManager::IsGeneralContentEmpty());
    EXPECT_EQ(VLToolBarManager::GeneralContent(), nullptr);
    EXPECT_EQ(VLToolWidgetManager::CurrentUID(), QString());
}

} // namespace
