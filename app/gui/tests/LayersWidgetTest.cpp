// The layers panel over real documents, views and undo stacks: binding,
// the selection states, runs of opacity, blend mode and adjustment edits,
// the locks, the blend keys, the image style and the paths tab.

#include "KTLayerDelegate.h"
#include "KTLayersListView.h"
#include "VLTestSupport.h"
#include "KTPathSelectionModel.h"
#include "KTShortcut.h"
#include "KestAppKeyHook.h"
#include "LayersWidget.h"
#include "MakeSelectionOptDialog.h"
#include "PathListView.h"
#include "VLDocumentTestSupport.h"
#include "VLOpacityThreadGate.h"

#include <KTCommonComboBox.h>
#include <KTDocumentModel.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTPathsListModel.h>
#include <KTStyleProxy.h>
#include <KestUndoStack.h>
#include <SelectionCommandData.h>
#include <VLAdjustment.h>
#include <VLAdjustmentWidget.h>
#include <VLSpinBoxWithSlider.h>
#include <VLStatisticsService.h>

#include <QAction>
#include <QCheckBox>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include <condition_variable>
#include <mutex>

namespace {

using VLGuiTest::DocumentFixture;

VLImageRGBA32 PanelLayerImage(quint32 pixel)
{
    VLImageRGBA32 image(20, 20, true);
    image.Fill(pixel);
    return image;
}

// An adjustment whose settings widget changes one parameter: each Edit()
// announces the change and then stores the new level in the session.
class PanelAdjustment : public VLAdjustment
{
public:
    QString GetPluginName() const override { return QStringLiteral("Panel adjustment"); }
    QString GetPluginID() const override { return QStringLiteral("{44444444-0000-0000-0000-000000000001}"); }
    QString GetName() const override { return QStringLiteral("Panel adjustment"); }
    QString GetID() const override { return QStringLiteral("{44444444-0000-0000-0000-000000000002}"); }
    int GetFlags() const override { return MayBeLayer; }
    QString CreateSession() override { return QStringLiteral("panel-%1").arg(++m_next); }
    bool ReleaseSession(const QString& session) override
    {
        delete m_widgets.take(session);
        return m_blobs.remove(session) > 0;
    }
    QByteArray GetSessionBlob(const QString& session) const override { return m_blobs.value(session); }
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        m_blobs[session] = blob;
        return true;
    }
    QWidget* GetSessionWidget(const QString& session) const override { return m_widgets.value(session); }
    QWidget* CreateWidget(const QString& session) override
    {
        if (withoutWidget)
            return nullptr;
        auto* widget = new VLAdjustmentWidget;
        widget->setWindowTitle(QStringLiteral("Levels"));
        m_widgets.insert(session, widget);
        return widget;
    }
    void Edit(const QString& session, int level)
    {
        if (QWidget* widget = m_widgets.value(session))
            emit static_cast<VLAdjustmentWidget*>(widget)->AboutUserParamsChanged();
        m_blobs[session] = QByteArray::number(level);
    }
    ~PanelAdjustment() override { qDeleteAll(m_widgets); }
    bool withoutWidget = false;

private:
    int m_next = 0;
    QMap<QString, QByteArray> m_blobs;
    QMap<QString, QWidget*> m_widgets;
};

// The name and "type" of every lock event, as the worker delivers them.
class LockEvents : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        const QString name = event.value(QStringLiteral("event")).toString();
        if (!name.startsWith(QStringLiteral("layer_lock")) && !name.startsWith(QStringLiteral("layer_unlock")))
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events << name + QLatin1Char(' ')
                        + event.value(QStringLiteral("properties")).toObject().value(QStringLiteral("type")).toString();
        m_arrived.notify_all();
    }
    QStringList WaitFor(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QStringList m_events;
};

// An option bar with a blend key of its own, claimed while its shortcuts
// exist.
class FixtureOptionBar
{
public:
    explicit FixtureOptionBar(QWidget* owner) : m_owner(owner) {}
    void CreateShortcuts()
    {
        m_key = std::make_unique<KTShortcut>(m_owner, QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M));
        QObject::connect(m_key.get(), &KTShortcut::Activated, [this] { mode = 1; });
        LayersWidget::ClaimBlendKeys();
    }
    void ReleaseShortcuts()
    {
        m_key.reset();
        LayersWidget::ReleaseBlendKeys();
    }
    int mode = 0;

private:
    QWidget* m_owner;
    std::unique_ptr<KTShortcut> m_key;
};

// Counts the shows and hides of a widget.
class VisibilityChanges : public QObject
{
public:
    explicit VisibilityChanges(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            ++count;
        return false;
    }
    int count = 0;
};

class LayersPanelTest : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        KTKernelTesting::SetEnabled(true);
        KTKernelTesting::Reset();
        LayersWidget::InitInstance(nullptr);
        panel = LayersWidget::GetInstance();
        panel->resize(360, 600);
        panel->show();
    }
    void TearDown() override
    {
        LayersWidget::ReleaseInstance();
        views.clear();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(false);
        DocumentFixture::TearDown();
    }

    // Raster layers L1 (top) to Ln.
    KTDocumentInterface* Make(int layers)
    {
        KTDocumentInterface* made = NewDocument(QSize(100, 100), true);
        for (int i = 1; i <= layers; ++i)
            EXPECT_TRUE(made->InsertLayerWithImage(QStringLiteral("L%1").arg(i), PanelLayerImage(0xFF000000u | quint32(i * 40)),
                                                   QPoint(), 0, 1.0, uint(i)));
        return made;
    }

    VLDocumentView* ViewOf(KTDocumentInterface* shown)
    {
        views.push_back(NewView(QSize(200, 200)));
        views.back()->SetDocument(shown);
        return views.back().get();
    }

    // Whether the document's style comes to be on or off: the blending
    // thread reports the style state it took, queued to this thread.
    static bool StyleIs(KTDocumentInterface* shown, bool on)
    {
        QSignalSpy reported(shown, &KTDocumentInterface::StyleStateChanged);
        while (shown->IsStyleEnabled() != on) {
            if (!reported.wait(VLTest::Scaled(VLGuiTest::kTimeout)))
                return false;
        }
        return VLGuiTest::WaitUntilQuiet(shown, [&] { return shown->IsStyleEnabled() == on; });
    }

    void Bind(KTDocumentInterface* shown)
    {
        document = shown;
        view = ViewOf(shown);
        view->GetHistory()->SetInitialMeta(QStringLiteral("New"), QString());
        panel->setDocumentView(view);
        Settle();
    }

    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }

    void Select(const QList<int>& rows)
    {
        QItemSelectionModel* selection = panel->GetLayersList()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(panel->GetLayersList()->model()->index(row, 0), QItemSelectionModel::Select);
        Settle();
    }

    template <class T = QToolButton>
    T* W(const char* name) const
    {
        T* found = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    VLSpinBoxWithSlider* Opacity() const { return W<VLSpinBoxWithSlider>("m_pOpacitySpin"); }
    KTCommonComboBox* Blend() const { return W<KTCommonComboBox>("m_pBlendCombo"); }
    KestUndoStack* History() const { return view->GetHistory(); }
    void Key(const QKeySequence& key) { KestAppKeyHook::instance()->TriggerShortcut(key); }
    // The blending thread applies opacities.
    void WaitOpacity(double value, uint layer = 1)
    {
        ASSERT_TRUE(VLGuiTest::WaitUntilQuiet(document, [&] { return qAbs(document->GetLayerOpacity(layer) - value) < 1e-9; }))
            << document->GetLayerOpacity(layer) << " for " << value;
    }
    // The panel shows a value once the document's word of it has come,
    // queued from its opacity thread, which no round of events waits for:
    // waited for as signals (an earlier value's word may come first). Made
    // before the events that may deliver the word are run.
    bool WaitPanelOpacity(KTDocumentInterface* shown, int percent)
    {
        QSignalSpy told(shown, &KTDocumentInterface::OpacityChanged);
        int seen = 0;
        while (Opacity()->value() != percent) {
            if (told.count() == seen && !told.wait(VLTest::Scaled(VLGuiTest::kTimeout)))
                return false;
            seen = told.count();
        }
        return true;
    }
    // One tick of the warning's timer, as the event loop delivers it.
    void Tick()
    {
        ASSERT_NE(panel->GetBlendingTimerId(), -1);
        QTimerEvent tick(panel->GetBlendingTimerId());
        QCoreApplication::sendEvent(panel, &tick);
    }

    // Outlives the documents whose layers use it.
    PanelAdjustment adjustment;
    LayersWidget* panel = nullptr;
    KTDocumentInterface* document = nullptr;
    VLDocumentView* view = nullptr;
    std::vector<std::unique_ptr<VLDocumentView>> views;
};

TEST_F(LayersPanelTest, BindingFollowsOneViewAtATime)
{
    // Unbound: nothing to act on.
    LayersWidget::InitInstance(nullptr);
    EXPECT_EQ(LayersWidget::GetInstance(), panel) << "a second InitInstance keeps the first panel";
    panel->setDocumentView(nullptr);
    EXPECT_EQ(Opacity()->value(), 100);
    EXPECT_FALSE(Opacity()->isEnabled());
    EXPECT_EQ(Blend()->currentIndex(), 0);
    for (const char* name : {"m_pNewLayer", "m_pNewAdjustmentLayer", "m_pNewGroup", "m_pLockAll"})
        EXPECT_FALSE(W(name)->isEnabled()) << name;
    EXPECT_TRUE(W<QCheckBox>("m_pStyleEnable")->isHidden());
    QAction* del = panel->findChild<QAction*>(QStringLiteral("LayersPanelDelete"));
    ASSERT_NE(del, nullptr);
    EXPECT_FALSE(del->isEnabled());
    ASSERT_EQ(panel->GetTabs()->count(), 4);
    EXPECT_EQ(panel->GetTabs()->tabText(2), "Paths");
    EXPECT_EQ(panel->GetTabs()->tabText(3), "Clipboard");

    KTDocumentInterface* a = Make(2);
    Bind(a);
    VLDocumentView* viewA = view;
    EXPECT_TRUE(W("m_pNewAdjustmentLayer")->isEnabled());
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(viewA->actions().contains(del));
    Select({0});
    Opacity()->setValue(40);
    const KestCommand* pending = History()->delayedCommand();
    EXPECT_NE(pending, nullptr);
    // The same view again keeps the run going: no second row.
    panel->setDocumentView(viewA);
    Opacity()->setValue(30);
    EXPECT_EQ(History()->delayedCommand(), pending);

    KTDocumentInterface* b = Make(1);
    Bind(b);
    EXPECT_FALSE(viewA->actions().contains(del));
    EXPECT_TRUE(view->actions().contains(del));
    Select({0});
    EXPECT_EQ(Opacity()->value(), 100);
    QSignalSpy aChanged(a, &KTDocumentInterface::OpacityChanged);
    a->SetLayerOpacity(1, 0.2);
    ASSERT_TRUE(aChanged.count() > 0 || aChanged.wait(VLTest::Scaled(VLGuiTest::kTimeout)));
    EXPECT_EQ(Opacity()->value(), 100) << "the old document no longer reaches the panel";
    b->SetLayerOpacity(1, 0.6);
    EXPECT_TRUE(WaitPanelOpacity(b, 60)) << Opacity()->value();

    // The slash key toggles the transparency lock.
    QToolButton* transparent = W("m_pLockTransparent");
    EXPECT_EQ(transparent->shortcut(), QKeySequence(Qt::Key_Slash));
    transparent->animateClick(0);
    Settle();
    EXPECT_EQ(b->GetLayerLocks(1), 1u);

    // Tab on the tab widget is swallowed.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(static_cast<QObject*>(panel)->eventFilter(panel->GetTabs(), &tab));
    EXPECT_EQ(panel->GetTabs()->currentIndex(), 0);

    // The clipboard list moves one step a wheel event, whatever the delta.
    QStandardItemModel items;
    for (int i = 0; i < 100; ++i)
        items.appendRow(new QStandardItem(QStringLiteral("Item %1").arg(i)));
    panel->SetClipboardModel(&items, nullptr, {});
    auto* clipboard = W<QListView>("m_pClipboardList");
    panel->GetTabs()->setCurrentIndex(3);
    Settle();
    QScrollBar* bar = clipboard->verticalScrollBar();
    bar->setValue(5);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -720), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    EXPECT_TRUE(static_cast<QObject*>(panel)->eventFilter(clipboard->viewport(), &down));
    EXPECT_EQ(bar->value(), 6);
    panel->SetClipboardModel(nullptr, nullptr, {});

    // Unbinding changes no layer.
    const double before = b->GetLayerOpacity(1);
    panel->setDocumentView(nullptr);
    EXPECT_EQ(b->GetLayerOpacity(1), before);
    EXPECT_EQ(Opacity()->value(), 100);
}

// Local files dropped on the layers list reach the panel's DropLayerFiles
// after the drop has returned; a drag with anything else is not taken.
// The colour panel follows the edit target through the panel's word of it:
// a click on the mask thumbnail, a click on the layer, another document in
// front whose target is its layer, no document at all, each told once.
TEST_F(LayersPanelTest, TheMaskEditTargetIsToldAsItChangesAlsoAcrossDocuments)
{
    KTDocumentInterface* a = Make(1);
    ASSERT_TRUE(a->CreateLayerMask(1, PanelLayerImage(0xFF000000u), true));
    Bind(a);
    VLDocumentView* viewA = view;
    QSignalSpy told(panel, &LayersWidget::MaskEditTargetChanged);
    KTLayersListView* list = panel->GetLayersList();
    auto* delegate = qobject_cast<KTLayerDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex first = list->model()->index(0, 0);
    const QRect row = list->visualRect(first);
    // A point of the part of the first row, found as the list finds it.
    const auto clickOn = [&](KTLayerDelegate::ClickArea area) {
        for (int x = row.left(); x < row.right(); ++x) {
            const QPoint at(x, row.center().y());
            if (delegate->MouseClick(first, at - row.topLeft(), row) == area) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                Settle();
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(clickOn(KTLayerDelegate::MaskThumbnailArea));
    EXPECT_TRUE(panel->IsMaskEditTarget());
    ASSERT_TRUE(clickOn(KTLayerDelegate::LayerThumbnailArea));
    EXPECT_FALSE(panel->IsMaskEditTarget());
    ASSERT_TRUE(clickOn(KTLayerDelegate::MaskThumbnailArea));

    Bind(Make(1));
    EXPECT_FALSE(panel->IsMaskEditTarget());
    // Binding a view makes the selected row's layer its target again.
    panel->setDocumentView(viewA);
    EXPECT_FALSE(panel->IsMaskEditTarget());
    ASSERT_TRUE(clickOn(KTLayerDelegate::MaskThumbnailArea));
    panel->setDocumentView(nullptr);
    EXPECT_FALSE(panel->IsMaskEditTarget());
    QList<bool> values;
    for (const QList<QVariant>& signal : told)
        values.append(signal.at(0).toBool());
    EXPECT_EQ(values, (QList<bool>{true, false, true, false, true, false}));
}

TEST_F(LayersPanelTest, FilesDroppedOnTheListAreHandedOnQueued)
{
    Bind(Make(1));
    QSignalSpy dropped(panel, &LayersWidget::DropLayerFiles);
    QWidget* target = panel->GetLayersList()->viewport();
    const auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
        return enter.isAccepted();
    };
    EXPECT_TRUE(drop({QUrl::fromLocalFile("/photos/a.png"), QUrl::fromLocalFile("/photos/b.png")}));
    EXPECT_EQ(dropped.count(), 0) << "queued: after the drop event";
    QCoreApplication::processEvents();
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), QStringList({"/photos/a.png", "/photos/b.png"}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile("/photos/a.png"), QUrl("https://example.com/c.png")}));
    QCoreApplication::processEvents();
    EXPECT_EQ(dropped.count(), 1);
}

TEST_F(LayersPanelTest, ARunOfEditsIsOneHistoryRow)
{
    Bind(Make(2));
    Select({0});
    Opacity()->setValue(50);
    History()->commit();
    WaitOpacity(0.5);
    const int afterSetup = History()->count();
    for (int value = 51; value <= 80; ++value)
        Opacity()->setValue(value);
    WaitOpacity(0.8);
    History()->commit();
    ASSERT_EQ(History()->count(), afterSetup + 1);
    EXPECT_EQ(History()->undoText(), "Change opacity");
    // The undo puts back the value the layer had before the run, maybe
    // before the run's last value reached the layer: the panel follows all
    // the same.
    History()->undo();
    EXPECT_TRUE(WaitPanelOpacity(document, 50)) << Opacity()->value();
    WaitOpacity(0.5);
    History()->redo();
    WaitOpacity(0.8);

    // Two blend changes, one row; a change after an undo, a new one.
    const int rows = History()->count();
    Blend()->setCurrentIndex(1);
    Blend()->setCurrentIndex(2);
    History()->commit();
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), "Change blend mode");
    EXPECT_EQ(document->GetLayerBlendMode(1), 2u);
    History()->undo();
    EXPECT_EQ(document->GetLayerBlendMode(1), 0u);
    Blend()->setCurrentIndex(3);
    History()->commit();
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(document->GetLayerBlendMode(1), 3u);

    // Opacity then blend mode: two rows.
    const int mixed = History()->count();
    Opacity()->setValue(20);
    Blend()->setCurrentIndex(4);
    History()->commit();
    EXPECT_EQ(History()->count(), mixed + 2);
}

// The opacity thread applies the values the field hands on; its word back
// (which the layer model's copy follows) comes queued. Held, the first run's
// value is on its way when the next run starts: that run's undo puts back
// the value the field showed, not the one before the first run.
TEST_F(LayersPanelTest, AnOpacityRunRecordsTheValueShownBeforeItWhileTheThreadIsHeld)
{
    Bind(Make(2));
    Select({0});
    {
        VLTest::OpacityThreadGate gate(document);
        ASSERT_TRUE(gate.IsHolding());
        Opacity()->setValue(50);
        History()->commit();
        for (int value = 51; value <= 60; ++value)
            Opacity()->setValue(value);
        History()->commit();
        EXPECT_EQ(History()->undoText(), "Change opacity");
        History()->undo();
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 0.5);
        History()->redo();
        EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 0.6);
        History()->undo();
    }
    WaitOpacity(0.5);
    EXPECT_TRUE(WaitPanelOpacity(document, 50)) << Opacity()->value();
}

TEST_F(LayersPanelTest, StatesFollowTheSelection)
{
    KTDocumentInterface* made = Make(1);
    ASSERT_TRUE(made->InsertAdjustmentLayer(QStringLiteral("Levels"), 1, &adjustment));
    Bind(made);
    QToolButton* remove = W("m_pDeleteLayer");
    EXPECT_EQ(panel->NotAdjustmentCount(), 1);
    // Rows: the adjustment, L1.
    Select({0});
    EXPECT_TRUE(remove->isEnabled()) << "an adjustment layer goes";
    EXPECT_FALSE(W("m_pLockImage")->isEnabled());
    EXPECT_FALSE(W("m_pLockTransparent")->isEnabled());
    Select({1});
    EXPECT_FALSE(remove->isEnabled()) << "the last raster layer stays";
    made->SetLayerLocks(1, LayersWidget::LockAllBit);
    Select({});
    Select({0});
    EXPECT_FALSE(remove->isEnabled()) << "an all-locked adjustment stays";
    made->SetLayerLocks(1, 0);

    // Two layers, one all-locked.
    ASSERT_TRUE(made->InsertLayerWithImage(QStringLiteral("Top"), PanelLayerImage(0xFF00FF00u), QPoint(), 0, 1.0, 1));
    Settle();
    Select({0, 1});
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(remove->toolTip(), "Delete Layers");
    EXPECT_FALSE(Opacity()->isEnabled());
    made->SetLayerLocks(1, LayersWidget::LockAllBit);
    Select({0, 1});
    EXPECT_FALSE(remove->isEnabled());
}

// At the dock's starting width (the panel's minimum: the main window's
// column starts at least that wide) the top row fits: the opacity field
// takes no focus, so its arrows are the keyboard-free way to change it and
// must lie inside the panel whole, whatever the style row beside them
// holds.
TEST_F(LayersPanelTest, TheTopRowFitsTheDocksStartingWidth)
{
    KTDocumentInterface* made = Make(1);
    made->GetStyleProxy()->SetStyleName(QStringLiteral("A style whose name runs far wider than the panel"));
    for (KTDocumentInterface* bound : {static_cast<KTDocumentInterface*>(nullptr), made}) {
        if (bound)
            Bind(bound);
        panel->resize(panel->minimumSizeHint().width(), 600);
        Settle();
        VLSpinBoxWithSlider* spin = Opacity();
        QWidget* page = W<QWidget>("m_pLayersWidget");
        EXPECT_LE(page->minimumSizeHint().width(), page->width()) << (bound ? "bound" : "unbound");
        EXPECT_GE(spin->width(), spin->minimumSizeHint().width()) << "room for the text and the arrows";
        EXPECT_EQ(spin->visibleRegion().boundingRect(), spin->rect()) << "nothing of the field is cut";
        const QRect inPanel(spin->mapTo(panel, QPoint(0, 0)), spin->size());
        EXPECT_TRUE(panel->rect().contains(inPanel)) << inPanel.x() << "+" << inPanel.width();
        EXPECT_EQ(Blend()->visibleRegion().boundingRect(), Blend()->rect());
    }
}

TEST_F(LayersPanelTest, AGroupOffersPassThroughFirst)
{
    KTDocumentInterface* made = Make(2);
    ASSERT_TRUE(made->CreateGroupFromLayers(QStringLiteral("G"), 100, Qt::red, 1.0, {2}, 2));
    Bind(made);
    // Rows: L1, G, L2.
    Select({1});
    ASSERT_GT(Blend()->count(), 13);
    EXPECT_EQ(Blend()->itemData(0).toInt(), 100);
    EXPECT_EQ(Blend()->itemText(0), "Pass-Through");
    Select({0});
    EXPECT_EQ(Blend()->count(), 13);
    EXPECT_EQ(Blend()->itemText(6), "Lighten colours");
    EXPECT_EQ(Blend()->findData(100), -1);
    Select({1});
    made->SetLayerBlendMode(2, 0);
    Key(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_N));
    EXPECT_EQ(made->GetLayerBlendMode(2), 100u) << "the keys select positions";
    Key(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M));
    EXPECT_EQ(made->GetLayerBlendMode(2), 0u);
    Key(QKeySequence(Qt::SHIFT + Qt::Key_Minus));
    EXPECT_EQ(Blend()->currentIndex(), 0);
    Key(QKeySequence(Qt::SHIFT + Qt::Key_Minus));
    EXPECT_EQ(Blend()->currentIndex(), Blend()->count() - 1) << "cycling wraps";
}

TEST_F(LayersPanelTest, AnOptionBarsBlendKeysWinWhileItsShortcutsExist)
{
    Bind(Make(1));
    Select({0});
    FixtureOptionBar bar(view);
    bar.CreateShortcuts();
    Key(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M));
    EXPECT_EQ(bar.mode, 1);
    EXPECT_EQ(document->GetLayerBlendMode(1), 0u);
    bar.ReleaseShortcuts();
    Key(QKeySequence(Qt::SHIFT + Qt::ALT + Qt::Key_M));
    EXPECT_EQ(document->GetLayerBlendMode(1), 1u);
}

TEST_F(LayersPanelTest, LocksSetTheBitsAndReportThem)
{
    auto events = std::make_shared<LockEvents>();
    VLStatisticsService::Install(events);
    KTDocumentInterface* made = Make(2);
    made->SetLayerLocks(1, LayersWidget::LockImageBit);
    made->SetLayerOpacity(1, 0.4);
    made->SetLayerBlendMode(1, 2);
    Bind(made);
    Select({0});
    W("m_pLockAll")->click();
    EXPECT_EQ(made->GetLayerLocks(1), 10u);
    EXPECT_EQ(Opacity()->value(), 100);
    EXPECT_EQ(Blend()->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(made->GetLayerOpacity(1), 0.4);
    EXPECT_EQ(made->GetLayerBlendMode(1), 2u);
    EXPECT_FALSE(Opacity()->isEnabled());
    for (const char* name : {"m_pLockTransparent", "m_pLockImage", "m_pLockPosition"})
        EXPECT_FALSE(W(name)->isEnabled()) << name;
    W("m_pLockAll")->click();
    EXPECT_EQ(made->GetLayerLocks(1), 2u);
    EXPECT_FALSE(W("m_pLockTransparent")->isEnabled()) << "the image lock keeps transparency off";
    EXPECT_EQ(Opacity()->value(), 40);
    W("m_pLockImage")->click();
    W("m_pLockTransparent")->click();
    W("m_pLockTransparent")->click();
    EXPECT_EQ(made->GetLayerLocks(1), 0u);
    EXPECT_EQ(events->WaitFor(5), QStringList({"layer_lock All", "layer_unlock All", "layer_unlock Pixels",
                                               "layer_lock Transparency", "layer_unlock Transparency"}));

    // Two layers: nothing changes, nothing is sent.
    Select({0, 1});
    W("m_pLockAll")->setEnabled(true);
    W("m_pLockAll")->click();
    EXPECT_EQ(made->GetLayerLocks(1), 0u);
    EXPECT_EQ(made->GetLayerLocks(2), 0u);
    VLStatisticsService::Install(nullptr);
    EXPECT_EQ(events->WaitFor(5).size(), 5);
}

// The lock buttons, a path's name given in the Paths tab and the image style
// switch change what the file keeps without an undo step: each leaves the
// document changed until it is saved, also when an undo and a redo of an
// earlier step bring the history's count back to the saved point.
TEST_F(LayersPanelTest, TheLocksAPathsNameAndTheStyleSwitchLeaveTheDocumentUnsaved)
{
    KTDocumentInterface* made = Make(2);
    KTPathsListModel* paths = made->GetPathListModel();
    paths->PushBackPath(KTPath(), QStringLiteral("Path 1"));
    Bind(made);
    panel->setPathsModel(paths, view->GetPathSelection());
    Select({0});
    QCheckBox* style = W<QCheckBox>("m_pStyleEnable");
    const auto click = [this](const char* name) { return [this, name] { W(name)->click(); }; };
    const auto locks = [made] { return QVariant(made->GetLayerLocks(1)); };
    const auto renamePath = [this, paths] {
        PathListView* list = panel->GetPathList();
        list->edit(paths->index(0, 0));
        auto* editor = list->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(paths->GetPathName(0) == QStringLiteral("Path 1") ? QStringLiteral("Outline")
                                                                          : QStringLiteral("Path 1"));
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    };
    // The blending thread takes the switch and reports it, queued.
    const auto switchStyle = [this, made, style] {
        const bool on = !style->isChecked();
        style->setChecked(on);
        QSignalSpy reported(made, &KTDocumentInterface::StyleStateChanged);
        while (made->IsStyleEnabled() != on)
            ASSERT_TRUE(reported.wait(VLTest::Scaled(VLGuiTest::kTimeout)));
        ASSERT_TRUE(VLGuiTest::WaitUntilQuiet(made, [&] { return made->IsStyleEnabled() == on; }));
    };
    struct Case
    {
        const char* what;
        std::function<void()> change;
        std::function<QVariant()> value;
    };
    const Case cases[] = {
        {"lock transparent pixels", click("m_pLockTransparent"), locks},
        {"lock image pixels", click("m_pLockImage"), locks},
        {"lock the position", click("m_pLockPosition"), locks},
        {"lock all", click("m_pLockAll"), locks},
        {"rename a path", renamePath, [paths] { return QVariant(paths->GetPathName(0)); }},
        {"switch the image style", switchStyle, [made] { return QVariant(made->IsStyleEnabled()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier step, then a save.
        panel->GetLayersList()->GetDelegate()->SetLayerName(2, made, QStringLiteral("L2 ") + QLatin1String(c.what));
        made->SetDocumentSaved();
        const int steps = History()->count();
        const QVariant before = c.value();
        c.change();
        ASSERT_NE(c.value(), before);
        EXPECT_EQ(History()->count(), steps) << "no step of its own";
        EXPECT_TRUE(made->IsDocumentChanged());
        EXPECT_TRUE(made->HasDirectChange());
        made->SetDocumentSaved();
        EXPECT_FALSE(made->IsDocumentChanged());

        c.change(); // and back
        ASSERT_EQ(c.value(), before);
        History()->undo();
        EXPECT_TRUE(made->IsDocumentChanged()) << "after the earlier step's undo";
        History()->redo();
        EXPECT_EQ(made->GetDocumentState(), 0);
        EXPECT_TRUE(made->IsDocumentChanged()) << "the count at the saved point, the change still unsaved";
        made->SetDocumentSaved();
    }
}

// A run of opacity or blend mode edits is one step, counted once: its undo
// brings the document back to its saved point (the document's word of each
// value, which the panel shows, counted every value again, also the undo's),
// and undos of steps before the save then leave it changed, never at a
// count that looks saved. A run on another layer is a step of its own.
TEST_F(LayersPanelTest, OpacityAndBlendRunsCountOnceAndEachLayerRunsOnItsOwn)
{
    Bind(Make(2));
    Select({0});
    KTLayerDelegate* names = panel->GetLayersList()->GetDelegate();
    names->SetLayerName(1, document, QStringLiteral("A"));
    names->SetLayerName(2, document, QStringLiteral("B"));
    document->SetDocumentSaved();
    const int saved = History()->count();

    // The document's word of the value comes queued from its opacity thread.
    QSignalSpy told(document, &KTDocumentInterface::OpacityChanged);
    Opacity()->setValue(50);
    ASSERT_TRUE(told.count() > 0 || told.wait(VLTest::Scaled(VLGuiTest::kTimeout)));
    History()->commit();
    WaitOpacity(0.5);
    EXPECT_EQ(document->GetDocumentState(), 1);
    EXPECT_TRUE(document->IsDocumentChanged());
    History()->undo();
    ASSERT_TRUE(WaitPanelOpacity(document, 100));
    WaitOpacity(1.0);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_FALSE(document->IsDocumentChanged()) << "back at the saved point";
    History()->undo();
    History()->undo();
    EXPECT_EQ(document->GetDocumentState(), -2);
    EXPECT_TRUE(document->IsDocumentChanged());
    History()->redo();
    History()->redo();
    EXPECT_FALSE(document->IsDocumentChanged());

    Blend()->setCurrentIndex(2);
    History()->commit();
    EXPECT_EQ(document->GetDocumentState(), 1);
    History()->undo();
    EXPECT_EQ(document->GetLayerBlendMode(1), 0u);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_FALSE(document->IsDocumentChanged());
    EXPECT_FALSE(document->HasDirectChange());

    // A run on L1, then one on L2 before any commit: two steps, each undone
    // on its own layer.
    Opacity()->setValue(30);
    Select({1});
    Opacity()->setValue(70);
    History()->commit();
    WaitOpacity(0.3, 1);
    WaitOpacity(0.7, 2);
    EXPECT_EQ(History()->count(), saved + 2);
    EXPECT_EQ(document->GetDocumentState(), 2);
    History()->undo();
    WaitOpacity(1.0, 2);
    WaitOpacity(0.3, 1);
    History()->undo();
    WaitOpacity(1.0, 1);
    EXPECT_EQ(document->GetDocumentState(), 0);
    EXPECT_FALSE(document->IsDocumentChanged());
}

TEST_F(LayersPanelTest, TheAdjustmentPanelRecordsOneRowPerRun)
{
    KTDocumentInterface* made = Make(1);
    ASSERT_TRUE(made->InsertAdjustmentLayer(QStringLiteral("Levels"), 1, &adjustment));
    Bind(made);
    QString session;
    ASSERT_TRUE(made->GetAdjustmentID(1, session));
    Select({0});
    // Stored off-screen: centred over the view.
    panel->GetAdjustmentPanel()->move(-5000, -5000);
    panel->EditAdjustment();
    QWidget* floating = panel->GetAdjustmentPanel();
    ASSERT_TRUE(floating->isVisible());
    EXPECT_EQ(floating->windowTitle(), "Levels");
    const QRect shown(view->mapToGlobal(QPoint()), view->size());
    EXPECT_LE((floating->geometry().center() - shown.center()).manhattanLength(), 2);

    const int rows = History()->count();
    for (int level = 1; level <= 10; ++level)
        adjustment.Edit(session, level);
    History()->commit();
    ASSERT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(History()->undoText(), "Change adjustment");
    History()->undo();
    adjustment.Edit(session, 20);
    History()->commit();
    EXPECT_EQ(History()->count(), rows + 1);
    EXPECT_EQ(adjustment.GetSessionBlob(session), "20");

    // Closed by its window button: it stays closed on the next adjustment
    // layer.
    floating->close();
    ASSERT_TRUE(made->InsertAdjustmentLayer(QStringLiteral("More"), 1, &adjustment));
    Settle();
    Select({1});
    Select({0});
    EXPECT_FALSE(floating->isVisible());

    // An adjustment without a settings page opens nothing and leaves the
    // layers panel's own toggle alone.
    adjustment.withoutWidget = true;
    ASSERT_TRUE(made->InsertAdjustmentLayer(QStringLiteral("Bare"), 1, &adjustment));
    Settle();
    Select({0});
    panel->EditAdjustment();
    EXPECT_FALSE(floating->isVisible());
    EXPECT_TRUE(panel->GetVisibilityAction()->isEnabled());
}

// A document shown again while a stroke blocks its stylisation (another
// document's window closed meanwhile, the panel bound anew), or while the
// panel shows another document, keeps the user's style switch: the block's
// own "off" is never taken for the user's choice, and unblocking gives the
// style back to the document that was blocked.
TEST_F(LayersPanelTest, TheStyleSwitchSurvivesTheDocumentShownAgainWhileBlocked)
{
    Bind(Make(1));
    QCheckBox* style = W<QCheckBox>("m_pStyleEnable");
    KTDocumentInterface* styled = document;
    VLDocumentView* styledView = view;
    const auto styleIs = [](KTDocumentInterface* shown, bool on) { return StyleIs(shown, on); };
    style->setChecked(true);
    ASSERT_TRUE(styleIs(styled, true));

    struct Case
    {
        const char* what;
        bool other; // another document shown while blocked, then this one
    };
    for (const Case& c : {Case{"shown again", false}, Case{"another shown, then this one again", true}}) {
        SCOPED_TRACE(c.what);
        panel->BlockStylization(true);
        ASSERT_TRUE(styleIs(styled, false)) << "off while the stroke runs";
        panel->setDocumentView(nullptr);
        if (c.other) {
            Bind(Make(1));
            panel->setDocumentView(nullptr);
        }
        panel->setDocumentView(styledView);
        document = styled;
        view = styledView;
        Settle();
        EXPECT_TRUE(style->isChecked()) << "the user's switch, not the block's";
        panel->BlockStylization(false);
        EXPECT_TRUE(styleIs(styled, true)) << "the style is back once unblocked";
        EXPECT_TRUE(style->isChecked());
    }

    // Unblocked while the panel shows another document: the blocked one
    // gets its style back, the other is left as it was.
    panel->BlockStylization(true);
    ASSERT_TRUE(styleIs(styled, false));
    Bind(Make(1));
    KTDocumentInterface* other = document;
    const bool otherStyle = other->IsStyleEnabled();
    panel->BlockStylization(false);
    EXPECT_TRUE(styleIs(styled, true));
    EXPECT_EQ(other->IsStyleEnabled(), otherStyle);
}

TEST_F(LayersPanelTest, TheStyleSwitchWaitsForUnblockingAndTheWarningCoalesces)
{
    Bind(Make(1));
    QCheckBox* style = W<QCheckBox>("m_pStyleEnable");
    const auto styleIs = [this](bool on) { return StyleIs(document, on); };
    panel->BlockStylization(true);
    EXPECT_TRUE(panel->IsStylizationBlocked());
    ASSERT_TRUE(styleIs(false));
    {
        const QSignalBlocker quiet(style);
        style->setChecked(false);
    }
    style->setChecked(true);
    EXPECT_TRUE(styleIs(false)) << "the switch waits while stylization is blocked";
    panel->BlockStylization(false);
    EXPECT_TRUE(styleIs(true)) << "unblocking applies the switch";
    style->setChecked(false);
    EXPECT_TRUE(styleIs(false));

    // True then false within one tick: one change at the tick, then a quiet
    // tick stops the timer.
    QLabel* warning = W<QLabel>("m_pBlendingState");
    warning->show();
    VisibilityChanges changes(warning);
    panel->OnInBlending(true);
    panel->OnInBlending(false);
    EXPECT_EQ(changes.count, 0);
    Tick();
    EXPECT_EQ(changes.count, 1);
    EXPECT_FALSE(warning->isVisible());
    Tick();
    EXPECT_EQ(panel->GetBlendingTimerId(), -1) << "a quiet tick stops the timer";
    QTimerEvent other(panel->GetBlendingTimerId() + 1000);
    QCoreApplication::sendEvent(panel, &other);
    // With the style off the stylizing flag does not count, with it on only
    // that one does.
    panel->OnStylizing(true);
    Tick();
    EXPECT_FALSE(warning->isVisible());
    style->setChecked(true);
    panel->OnInBlending(true);
    panel->OnStylizing(true);
    Tick();
    EXPECT_TRUE(warning->isVisible());
    panel->OnInBlending(false);
    Tick();
    EXPECT_TRUE(warning->isVisible());
    Tick();
    EXPECT_EQ(panel->GetBlendingTimerId(), -1);
}

class PathsTabTest : public LayersPanelTest
{
protected:
    void BindPaths(const QStringList& names)
    {
        Bind(Make(1));
        paths = document->GetPathListModel();
        ASSERT_NE(paths, nullptr);
        for (const QString& name : names)
            paths->PushBackPath(KTPath(), name);
        panel->setPathsModel(paths, view->GetPathSelection());
        list = panel->GetPathList();
        panel->GetTabs()->setCurrentIndex(2);
        Settle();
    }
    void Current(int row)
    {
        list->selectionModel()->setCurrentIndex(paths->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    QStringList Names() const { return paths->GetPathsNames(); }

    KTPathsListModel* paths = nullptr;
    PathListView* list = nullptr;
};

TEST_F(PathsTabTest, NewDuplicateAndDeleteGoThroughTheHistory)
{
    BindPaths({"Path 1", "Path 3"});
    EXPECT_TRUE(W("m_pMakeNewPath")->isEnabled());
    panel->NewPath();
    EXPECT_EQ(Names(), QStringList({"Path 1", "Path 3", "Path 2"}));
    EXPECT_EQ(list->currentIndex().row(), 2);
    EXPECT_TRUE(W("m_pDeletePath")->isEnabled());

    // The proposed name, then a cancel that changes nothing.
    QString proposed;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        proposed = dialog->findChild<QInputDialog*>()->textValue();
        return 0;
    });
    panel->DuplicatePath();
    EXPECT_EQ(proposed, "Path 2 copy");
    EXPECT_EQ(paths->rowCount(), 3);
    KTKernelTesting::AnswerDialog(1);
    panel->DuplicatePath();
    EXPECT_EQ(Names().last(), "Path 2 copy");
    EXPECT_EQ(list->currentIndex().row(), 3);

    // No keeps the path; Yes removes it.
    Current(0);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    panel->DeleteCurrentPath();
    EXPECT_EQ(paths->rowCount(), 4);
    ASSERT_FALSE(KTKernelTesting::MessageBoxCalls().isEmpty());
    EXPECT_EQ(KTKernelTesting::MessageBoxCalls().last().text, "Do you want to delete the path \"Path 1\"?");
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    panel->DeleteCurrentPath();
    EXPECT_EQ(Names(), QStringList({"Path 3", "Path 2", "Path 2 copy"}));
    EXPECT_TRUE(list->currentIndex().isValid()) << "a current path stays";
    History()->undo();
    EXPECT_EQ(Names().first(), "Path 1");

    // A locked document: no new, delete or make selection.
    Current(0);
    document->Lock();
    Settle();
    panel->PathSelectionChanged({}, {});
    EXPECT_FALSE(W("m_pMakeNewPath")->isEnabled());
    EXPECT_FALSE(W("m_pDeletePath")->isEnabled());
    EXPECT_FALSE(W("m_pLoadAsSelection")->isEnabled());
    document->Unlock();
}

TEST_F(PathsTabTest, MakeSelectionOffersWhatTheSelectionAllows)
{
    BindPaths({"Empty"});
    QList<KTPathElement> square;
    square << KTPathElement(QPointF(10, 10), KTPathElement::MoveToElement);
    for (const QPointF& point : {QPointF(60, 10), QPointF(60, 60), QPointF(10, 60), QPointF(10, 10)})
        square << KTPathElement(point, KTPathElement::LineToElement);
    paths->PushBackPath(KTPath(), QStringLiteral("Square"));
    ASSERT_TRUE(paths->AddSubPath(1, square, KTPathsListModel::LogicalOp(0), true));
    Current(0);
    EXPECT_TRUE(W("m_pDeletePath")->isEnabled());
    EXPECT_FALSE(W("m_pLoadAsSelection")->isEnabled()) << "an empty shape makes no selection";
    Current(1);
    ASSERT_TRUE(W("m_pLoadAsSelection")->isEnabled());

    bool onlyNew = false;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* options = qobject_cast<MakeSelectionOptDialog*>(dialog);
        onlyNew = options && !options->findChild<QRadioButton*>("m_pSubSel")->isEnabled();
        return 1;
    });
    panel->MakeSelectionFromPath();
    EXPECT_TRUE(onlyNew);
    EXPECT_TRUE(document->HasSelection());
    EXPECT_EQ(History()->undoText(), "Make selection from path");
    EXPECT_FALSE(list->currentIndex().isValid());

    Current(1);
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        auto* options = qobject_cast<MakeSelectionOptDialog*>(dialog);
        onlyNew = options && !options->findChild<QRadioButton*>("m_pSubSel")->isEnabled();
        options->SetSelectionOption(MakeSelectionOptDialog::Subtract);
        return 1;
    });
    panel->MakeSelectionFromPath();
    EXPECT_FALSE(onlyNew);
    EXPECT_FALSE(document->HasSelection()) << "subtracting the same shape leaves nothing";
}

TEST_F(PathsTabTest, ABlockedListIgnoresPressesAndRowsKeepACurrentPath)
{
    BindPaths({"A", "B", "C"});
    Current(0);
    paths->RemovePath(0);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(paths->GetPathName(list->currentIndex().row()), "B");

    panel->BlockPathOrderOperations(true);
    EXPECT_TRUE(list->IsBlocked());
    EXPECT_EQ(list->cursor().shape(), Qt::ForbiddenCursor);
    const QRect second = list->visualRect(paths->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(list->currentIndex().row(), 0);
    panel->BlockPathOrderOperations(false);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    EXPECT_EQ(list->currentIndex().row(), 1);
    // The row menu comes over a row only.
    const auto menuShown = [&](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, list->viewport()->mapTo(list, at), list->mapToGlobal(at));
        static_cast<QObject*>(panel)->eventFilter(list, &event);
        auto* menu = qobject_cast<QMenu*>(panel->GetPathElementActions().first()->parent());
        const bool shown = menu && menu->isVisible();
        if (menu)
            menu->hide();
        return shown;
    };
    EXPECT_FALSE(menuShown(QPoint(5, list->viewport()->height() - 3)));
    EXPECT_TRUE(menuShown(second.center()));
    // A press below the rows clears the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, list->viewport()->height() - 3));
    EXPECT_TRUE(list->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(W("m_pDeletePath")->isEnabled());
}

TEST_F(PathsTabTest, FillAndStrokeNeedOnePathAndAPaintableLayer)
{
    BindPaths({});
    QList<KTPathElement> line{KTPathElement(QPointF(1, 1), KTPathElement::MoveToElement),
                              KTPathElement(QPointF(50, 50), KTPathElement::LineToElement),
                              KTPathElement(QPointF(1, 50), KTPathElement::LineToElement)};
    paths->PushBackPath(KTPath(), QStringLiteral("Line"));
    ASSERT_TRUE(paths->AddSubPath(0, line, KTPathsListModel::LogicalOp(0), true));
    Select({0});
    Current(0);
    EXPECT_TRUE(W("m_pFillWithForeground")->isEnabled());
    EXPECT_TRUE(panel->GetPathElementActions().at(4)->isEnabled());
    document->SetLayerLocks(1, LayersWidget::LockImageBit);
    Select({});
    Select({0});
    EXPECT_FALSE(W("m_pStrokeWithBrush")->isEnabled());
}

} // namespace
