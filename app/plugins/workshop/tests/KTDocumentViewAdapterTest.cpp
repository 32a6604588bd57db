// The adapter of a document window: the busy flag, the mappings, the items
// around a point, and nothing but empty answers once the window is gone.
#include "VLWorkshopFixtures.h"

#include "KTDocumentInterface.h"
#include "KTDocumentViewAdapter.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QSignalSpy>

// Builds one adapter on a real window and compares its getters, lock and mappings with the view
// itself, then deletes the window and asks the same adapter again. The adapter is created without
// a parent and outlives the window, so the test deletes it at the end.
TEST_F(WorkshopTest, TheAdapterHoldsOneBusyFlagMapsItsViewAndAnswersEmptyOnceTheWindowGoes)
{
    KTDocumentInterface* document = AddDocument("Adapted");
    VLDocumentWidget* window = WindowOf(document);
    VLDocumentView* view = window->GetView();
    view->resize(300, 200);
    view->SetFactor(2.0, QPointF(0, 0));
    auto* adapter = new KTDocumentViewAdapter(window);
    EXPECT_EQ(adapter->GetView(), view);
    EXPECT_EQ(adapter->GetDocument(), document);
    EXPECT_EQ(adapter->GetScene(), view->scene());
    EXPECT_EQ(adapter->GetHistory(), view->GetHistory());

    QSignalSpy locked(adapter, &IDocumentView::Locked);
    QSignalSpy unlocked(adapter, &IDocumentView::Unlocked);
    EXPECT_TRUE(adapter->Lock());
    EXPECT_FALSE(adapter->Lock());
    EXPECT_TRUE(adapter->IsLocked());
    EXPECT_TRUE(adapter->Unlock());
    // Unlocking a free adapter still returns true, unlike a second Lock. Signals follow changes of
    // the flag, not calls: two Unlock calls give one Unlocked.
    EXPECT_TRUE(adapter->Unlock());
    EXPECT_FALSE(adapter->IsLocked());
    EXPECT_EQ(locked.count(), 1);
    EXPECT_EQ(unlocked.count(), 1);

    const QPoint at(40, 30);
    EXPECT_EQ(adapter->MapToScene(at), view->mapToScene(at));
    EXPECT_EQ(adapter->MapFromScene(adapter->MapToScene(at)), at);
    EXPECT_EQ(adapter->MapFromGlobal(adapter->MapToGlobal(at)), at);

    // Items meeting the ellipse around a view point, not those beside it.
    const QPointF centre = view->mapToScene(QPoint(100, 100));
    auto* near = view->scene()->addEllipse(QRectF(centre - QPointF(2, 2), QSizeF(4, 4)));
    // Starts 60 scene units right of and below the centre, well outside the radius of 10.
    auto* far = view->scene()->addEllipse(QRectF(centre + QPointF(60, 60), QSizeF(4, 4)));
    const QList<QGraphicsItem*> found = adapter->ItemsAt(QPointF(100, 100), 10, 10);
    EXPECT_TRUE(found.contains(near));
    EXPECT_FALSE(found.contains(far));
    // A scene deletes the items it still holds, so both go while the window is alive.
    delete near;
    delete far;

    delete window;
    // No event loop runs here, so objects waiting on deleteLater are destroyed by this call before
    // the queries below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(adapter->GetView(), nullptr);
    EXPECT_EQ(adapter->GetDocument(), nullptr);
    EXPECT_EQ(adapter->GetScene(), nullptr);
    EXPECT_EQ(adapter->GetDocumentWidget(), nullptr);
    EXPECT_TRUE(adapter->ItemsAt(QPointF(1, 1), 5, 5).isEmpty());
    EXPECT_EQ(adapter->MapToScene(at), QPointF());
    delete adapter;
}
