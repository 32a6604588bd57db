#include "KTKernelTestHelpers.h"
#include "KTToolBar.h"
#include "KTToolBarContainer.h"

#include <QAction>
#include <QLayout>
#include <QLabel>
#include <QPointer>

namespace {

using KTTest::KernelTest;

// The order numbers the main tool bar uses, added out of order, with two
// items on one number to check that equal orders keep the order of adding.
const QList<QPair<QString, int>> kItems = {{"export", 400}, {"container", 1},  {"documents", 650},
                                           {"first250", 250}, {"settings", 300}, {"second250", 250},
                                           {"actions", 550},  {"shortcuts", 150}};
const QStringList kExpected = {"container", "shortcuts", "first250", "second250",
                               "settings",  "export",    "actions",  "documents"};

QStringList Names(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (QWidget* w : widgets)
        names << w->objectName();
    return names;
}

TEST_F(KernelTest, ToolBarKeepsItemsInAscendingOrder)
{
    KTToolBar bar("Main");
    for (const auto& item : kItems) {
        auto* label = new QLabel(item.first);
        label->setObjectName(item.first);
        bar.AddWidget(label, item.second);
    }
    QList<QWidget*> order;
    for (QAction* a : bar.actions())
        order << bar.widgetForAction(a);
    EXPECT_EQ(Names(order), kExpected);
    EXPECT_EQ(bar.allowedAreas(), Qt::TopToolBarArea);
}

TEST_F(KernelTest, SeparatorsAndSpacersTakeTheirPlace)
{
    KTToolBar bar;
    auto* a = new QLabel("a");
    auto* b = new QLabel("b");
    bar.AddWidget(b, 300);
    bar.AddWidget(a, 100);
    QAction* separator = bar.AddSeparator(200);
    QWidget* spacer = bar.AddSpacer(250);
    const QList<QAction*> actions = bar.actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(bar.widgetForAction(actions[0]), a);
    EXPECT_EQ(actions[1], separator);
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_EQ(bar.widgetForAction(actions[2]), spacer);
    EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(bar.widgetForAction(actions[3]), b);
    EXPECT_EQ(bar.OrderOf(separator), 200);
}

TEST_F(KernelTest, RemovedWidgetLeavesTheBarAlive)
{
    KTToolBar bar;
    auto* a = new QLabel("a");
    QPointer<QLabel> b = new QLabel("b");
    bar.AddWidget(a, 1);
    bar.AddWidget(b, 2);
    bar.RemoveWidget(b);
    EXPECT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(b->parentWidget(), nullptr);
    // Adding again after a removal still sorts.
    bar.AddWidget(b, 0);
    EXPECT_EQ(bar.widgetForAction(bar.actions().first()), b.data());
}

// The bar owns what it holds: its widgets go with it (once deferred
// deletions ran, as in the program's event loop); a widget handed back by
// RemoveWidget stays alive, owned by the caller.
TEST_F(KernelTest, TheBarDeletesItsWidgetsButNotOneHandedBack)
{
    QPointer<QLabel> kept = new QLabel("kept");
    QPointer<QLabel> handedBack = new QLabel("handed back");
    {
        KTToolBar bar;
        bar.AddWidget(kept, 1);
        bar.AddWidget(handedBack, 2);
        bar.RemoveWidget(handedBack);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
    ASSERT_FALSE(handedBack.isNull());
    EXPECT_EQ(handedBack->parent(), nullptr);
    delete handedBack;
}

TEST_F(KernelTest, ContainerKeepsActionsAndWidgetsInOrder)
{
    KTToolBarContainer container;
    QList<QAction*> actions;
    for (const auto& item : kItems) {
        if (item.second % 100 == 50) {
            auto* action = new QAction(item.first, &container);
            QWidget* button = container.AddAction(action, item.second);
            button->setObjectName(item.first);
        } else {
            auto* label = new QLabel(item.first);
            label->setObjectName(item.first);
            container.AddWidget(label, item.second);
        }
    }
    EXPECT_EQ(Names(container.Items()), kExpected);
    // The layout shows them in the same order.
    QStringList shown;
    for (int i = 0; i < container.layout()->count(); ++i) {
        if (QWidget* w = container.layout()->itemAt(i)->widget())
            shown << w->objectName();
    }
    EXPECT_EQ(shown, kExpected);
}

} // namespace
