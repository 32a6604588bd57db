// The image style panel: the undo records of style edits, the unsaved-style
// questions, the preset selection and buttons, the preset groups, and the
// style preset page of the preferences.

#include "DocumentAreaTestSupport.h"
#include "KTImageStyleWidget.h"
#include "KTImageStyleWidget_p.h"
#include "KTStyleItemModel.h"
#include "KTStyleProxyDelegate.h"
#include "VLUsageEventLog.h"
#include "KTStyleWidget.h"
#include "StyleTestSupport.h"
#include "VLDocumentTestSupport.h"

#include <KTCommonComboBox.h>
#include <KTDocumentModel.h>
#include <VLApplication.h>
#include <KTKernelTesting.h>
#include <KTMessageBox.h>
#include <KTNewStyleDialog.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <KTStyleEditDialog.h>
#include <KestUndoStack.h>
#include <VLAdjustmentWidget.h>
#include <VLStatisticsService.h>
#include <VLUID.h>

#include <QThreadPool>
#include <QAbstractButton>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QMimeData>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// Made-up identifiers for the three test effects. The fixture registers one effect under each, and
// the tests compare lists of them to check the order.
const QString kFirstEffect = QStringLiteral("{E1000000-0000-0000-0000-000000000001}");
const QString kSecondEffect = QStringLiteral("{E1000000-0000-0000-0000-000000000002}");
const QString kThirdEffect = QStringLiteral("{E1000000-0000-0000-0000-000000000003}");

// The two types need each other: the widget writes into its effect, and the effect creates the
// widgets. ParamWidget::Change is therefore defined further down, where ParamEffect is complete.
class ParamEffect;

// A settings widget that changes its session's parameters as a user would:
// it announces the change first.
class ParamWidget : public VLAdjustmentWidget
{
public:
    ParamWidget(ParamEffect* effect, const QString& session) : m_effect(effect), m_session(session) {}
    void Change(const QByteArray& value);

private:
    ParamEffect* m_effect;
    QString m_session;
};

// A layer effect whose sessions keep their parameter bytes; previews use
// the sessions from the pool's threads, so they are guarded.
class ParamEffect : public VLAdjustment
{
public:
    ParamEffect(const QString& id, const QString& name) : m_id(id), m_name(name) {}
    // The widgets are kept until here. Releasing a session drops its bytes but not its widget.
    ~ParamEffect() override { qDeleteAll(m_widgets); }
    QString GetPluginName() const override { return m_name; }
    QString GetPluginID() const override { return m_id + "-plugin"; }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return MayBeEffect; }
    // The counter gives every session of this effect a name of its own, the effect's ID followed
    // by -1, -2 and so on. It is atomic because previews may create sessions on pool threads.
    QString CreateSession() override { return QStringLiteral("%1-%2").arg(m_id).arg(++m_next); }
    // Releasing a session that holds no bytes is accepted as well; erase then does nothing and the
    // answer is still true.
    bool ReleaseSession(const QString& session) override
    {
        QMutexLocker lock(&m_mutex);
        m_blobs.erase(session);
        return true;
    }
    // Answers null until CreateWidget has been called for the session, and does not create one
    // itself.
    QWidget* GetSessionWidget(const QString& session) const override
    {
        const auto found = m_widgets.find(session);
        return found == m_widgets.end() ? nullptr : found.value();
    }
    // One widget for each session: a second call returns the first widget. m_mutex does not cover
    // m_widgets, because widgets have to stay on the GUI thread anyway.
    QWidget* CreateWidget(const QString& session) override
    {
        if (!m_widgets.contains(session))
            m_widgets.insert(session, new ParamWidget(this, session));
        return m_widgets.value(session);
    }
    // A session not seen before gets its entry here, so no earlier call is needed to make room for
    // it.
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override
    {
        QMutexLocker lock(&m_mutex);
        m_blobs[session] = blob;
        return true;
    }
    // Returns a copy made under the lock, so the caller can keep it while another thread writes.
    // An unknown session gives empty bytes.
    QByteArray GetSessionBlob(const QString& session) const override
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_blobs.find(session);
        return found == m_blobs.end() ? QByteArray() : found->second;
    }
    // Both overloads report success and leave the pixels as they are. The tests look at lists,
    // records and questions, so the effects need no visible result.
    bool Process(const QString&, QImage*, const QRect&, const QSize&) override { return true; }
    bool Process(const QString&, RGBAImage*, const QRect&, const QSize&) override { return true; }

private:
    // Guards m_blobs. It is mutable so that the const reader can lock it too.
    mutable QMutex m_mutex;
    std::map<QString, QByteArray> m_blobs;
    QString m_id;
    QString m_name;
    std::atomic<int> m_next {0};
    QMap<QString, QWidget*> m_widgets;
};

// The announcement has to come before the write. It gives the panel the chance to note the old
// bytes, and an undo could not return to them if the new value were already stored.
void ParamWidget::Change(const QByteArray& value)
{
    emit AboutUserParamsChanged();
    m_effect->SetSessionBlob(m_session, value);
}


// What a scripted message box saw.
struct Question
{
    QString text;
    QStringList buttons;
};

// Lists the boxes shown since the last Reset, not since the last call, so a test that asks twice
// sees the earlier ones again.
QList<Question> Questions()
{
    QList<Question> questions;
    for (const KTKernelTesting::MessageBoxCall& call : KTKernelTesting::MessageBoxCalls())
        questions << Question {call.text, call.buttonTexts};
    return questions;
}

// Builds the surroundings of the panel: style manager, effect registry, event log, and an area
// with its document manager. The panel itself is left to MakePanel, because many tests must first
// create presets or groups. A usual test calls Preset, MakePanel, Open and Activate, then acts
// through the widgets and checks the document's style proxy and its undo rows.
class ImageStyleTest : public VLGuiTest::DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        KTKernelTesting::Reset();
        KTKernelTesting::SetEnabled(true);
        KTStyleManager::InitInstance();
        // A task that reads the registry (a batch preview's of an earlier
        // test) ends before the registry is made or replaced.
        QThreadPool::globalInstance()->waitForDone();
        // Remembers whether the registry was made here, so that TearDown releases only its own and
        // leaves one that existed before.
        madeEffects = !VLAdjustmentManager::GetInstance();
        if (madeEffects)
            VLAdjustmentManager::InitInstance();
        // The registry is given the addresses of fixture members, so TearDown has to take them out
        // again before the fixture is destroyed.
        for (auto* effect : {&first, &second, &third})
            VLAdjustmentManager::GetInstance()->Register(effect);
        events = std::make_shared<VLUsageEventLog>();
        VLStatisticsService::Install(events);
        mainWindow = std::make_unique<QMainWindow>();
        area = new MdiArea(mainWindow.get(), MdiArea::Tabbed);
        manager = std::make_unique<TestDocumentManager>(area);
    }
    void TearDown() override
    {
        // The panel goes first, while the documents, the effects and the style manager it works
        // with still exist. The windows follow, and then the manager and the main window.
        panel.reset();
        for (VLDocumentWidget* window : windows)
            delete window;
        windows.clear();
        manager.reset();
        mainWindow.reset();
        // Runs the deletions that were put off with deleteLater now, while the singletons are
        // still there, and not during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        events->Settle();
        VLStatisticsService::Install(nullptr);
        DocumentFixture::TearDown();
        // Preview tasks use effect sessions on pool threads, so they have to finish before the
        // effects are unregistered.
        QThreadPool::globalInstance()->waitForDone();
        for (auto* effect : {&first, &second, &third})
            VLAdjustmentManager::GetInstance()->Unregister(effect->GetID());
        if (madeEffects)
            VLAdjustmentManager::ReleaseInstance();
        KTStyleManager::ReleaseInstance();
        KTKernelTesting::SetEnabled(false);
        KTKernelTesting::Reset();
    }

    static KTStyleManager* Store() { return KTStyleManager::Instance(); }

    // Creates a stored preset with the effects in the given order, all enabled. Without a group it
    // belongs to none. The manager owns the result, and the pointer is dead once RemoveStyle is
    // called for it.
    KTStyle* Preset(const QString& name, const QStringList& effects, KTStyleGroup* group = nullptr)
    {
        KTStyle* style = Store()->CreateStyle(name, group);
        for (const QString& effect : effects)
            style->AppendEffect(effect, effect.right(1).toLatin1(), true);
        return style;
    }

    // Opens a document with the preset loaded, or with the name and UID of Normal and no effects.
    // The panel does not see it until Activate is called, so a test can still change the
    // document's style in between.
    VLDocumentWidget* Open(KTStyle* style = nullptr)
    {
        KTDocumentInterface* document = NewDocument(QSize(64, 48));
        if (style) {
            document->GetStyleProxy()->LoadFromStyle(style);
        } else {
            document->GetStyleProxy()->SetStyleName(KTStyleItemModel::GetNormalStyleName());
            document->GetStyleProxy()->SetStyleUID(KTStyleItemModel::GetNormalStyleUID());
        }
        auto* window = new VLDocumentWidget;
        window->GetView()->SetDocument(document);
        // Fills the first undo row, the one that Rows leaves out.
        window->GetView()->GetHistory()->SetInitialMeta(QStringLiteral("Open"), QString());
        // TearDown deletes whatever is listed here, so tests do not delete their windows.
        windows << window;
        return window;
    }

    void MakePanel() { panel = std::make_unique<KTImageStyleWidget>(); }
    // Sends the area's signal directly, so no window has to come to the front. Null stands for
    // having no document.
    void Activate(VLDocumentWidget* window) { emit area->DocumentActivated(window); }

    template <class T>
    T* Child(const char* name) const
    {
        T* child = panel->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(child) << name;
        return child;
    }
    QListView* Presets() const { return Child<QListView>("m_pStyles"); }
    QListView* Effects() const { return Child<QListView>("m_pStyleDetails"); }
    KTCommonComboBox* Groups() const { return Child<KTCommonComboBox>("m_pGroups"); }
    void Click(const char* name) const { Child<QAbstractButton>(name)->click(); }
    bool Enabled(const char* name) const { return Child<QAbstractButton>(name)->isEnabled(); }

    // Finds a preset's row by the UID held under role 258. The index is invalid when the preset is
    // not in the list, which is how tests check that one is gone.
    QModelIndex Row(const QString& uid) const
    {
        QAbstractItemModel* model = Presets()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(258).toString() == uid)
                return model->index(row, 0);
        }
        return QModelIndex();
    }
    QStringList ListedUIDs() const
    {
        QStringList uids;
        QAbstractItemModel* model = Presets()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            uids << model->index(row, 0).data(258).toString();
        return uids;
    }
    // Empty when nothing is selected and also when more than one row is.
    QString SelectedUID() const
    {
        const QModelIndexList rows = Presets()->selectionModel()->selectedIndexes();
        return rows.size() == 1 ? rows.first().data(258).toString() : QString();
    }
    // A click on a preset tile.
    void Pick(const QString& uid) const
    {
        const QModelIndex row = Row(uid);
        // In a helper this ends only the helper. The test goes on after the failure without having
        // picked anything.
        ASSERT_TRUE(row.isValid()) << uid.toStdString();
        // Selecting is what picks the preset. The current index is moved afterwards with NoUpdate,
        // so the selection changes only once, as for one click.
        Presets()->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
        Presets()->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    }
    void SelectEffect(int row) const
    {
        Effects()->selectionModel()->select(Effects()->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }
    // Finds the settings of the selected effect, or null when none are shown. ParamWidget has no
    // Q_OBJECT of its own, so the search goes by the base class and the cast is static; it holds
    // because the test effects create nothing else.
    ParamWidget* SettingsWidget() const
    {
        return static_cast<ParamWidget*>(Child<QWidget>("m_pEffectDetails")->findChild<VLAdjustmentWidget*>());
    }
    static QStringList EffectsOf(const KTStyleProxy* proxy)
    {
        QStringList list;
        for (int row = 0; row < proxy->rowCount(); ++row)
            list << proxy->GetEffectUID(proxy->index(row, 0));
        return list;
    }
    // Captions of the undo rows, starting at 1 to skip the row for opening the document. Rows that
    // were undone are still listed until a new command replaces them.
    static QStringList Rows(const KestUndoStack* history)
    {
        QStringList rows;
        for (int row = 1; row < history->count(); ++row)
            rows << history->GetItemMeta(row, 0).toString();
        return rows;
    }
    static KTStyleProxy* ProxyOf(VLDocumentWidget* window)
    {
        return window->GetView()->GetModel()->GetDocument()->GetStyleProxy();
    }
    static KestUndoStack* HistoryOf(VLDocumentWidget* window) { return window->GetView()->GetHistory(); }

    // Declared ahead of the manager, windows and panel, so the effects are destroyed after them.
    ParamEffect first {kFirstEffect, QStringLiteral("First")};
    ParamEffect second {kSecondEffect, QStringLiteral("Second")};
    ParamEffect third {kThirdEffect, QStringLiteral("Third")};
    VLStyleTest::StyleTheme theme;
    bool madeEffects = false;
    std::shared_ptr<VLUsageEventLog> events;
    std::unique_ptr<QMainWindow> mainWindow;
    // A plain pointer because mainWindow is its parent and deletes it.
    MdiArea* area = nullptr;
    std::unique_ptr<TestDocumentManager> manager;
    QList<VLDocumentWidget*> windows;
    std::unique_ptr<KTImageStyleWidget> panel;
};

// ---- undo records ---------------------------------------------------------

TEST_F(ImageStyleTest, AddRemoveAndMoveEachMakeOneRow)
{
    MakePanel();
    VLDocumentWidget* window = Open();
    Activate(window);
    KTStyleProxy* proxy = ProxyOf(window);
    KestUndoStack* history = HistoryOf(window);

    for (const QString& effect : {kFirstEffect, kSecondEffect, kThirdEffect}) {
        // Chooses the effect in the combo by its ID under role 257, not by position, so the test
        // does not depend on how the list is sorted.
        KTKernelTesting::AnswerDialog([effect](KTDialog* dialog) {
            auto* combo = dialog->findChild<QComboBox*>();
            combo->setCurrentIndex(combo->findData(effect, 257));
            return 1;
        });
        Click("m_pAddEffect");
    }
    EXPECT_EQ(EffectsOf(proxy), (QStringList {kFirstEffect, kSecondEffect, kThirdEffect}));
    EXPECT_EQ(Rows(history), (QStringList {"Add effect", "Add effect", "Add effect"}));
    EXPECT_EQ(Effects()->selectionModel()->selectedIndexes().value(0).row(), 2) << "the new effect is selected";
    EXPECT_NE(SettingsWidget(), nullptr) << "and its settings shown";
    EXPECT_EQ(events->TakeNames().count("image_style_add_effect"), 6) << "twice per recorded add";

    // A drop of the first effect below the last, as the view makes it.
    QMimeData* mime = proxy->mimeData({proxy->index(0, 0)});
    // Row 3 is past the end of three effects. The drop inserts a copy there, giving first, second,
    // third, first, and removeRow(0) then takes the source away. The two steps have to appear as a
    // single Move effect row, which one undo takes back whole.
    ASSERT_TRUE(proxy->dropMimeData(mime, Qt::MoveAction, 3, 0, QModelIndex()));
    // mimeData hands its result to the caller, so it is deleted here.
    delete mime;
    proxy->removeRow(0);
    EXPECT_EQ(EffectsOf(proxy), (QStringList {kSecondEffect, kThirdEffect, kFirstEffect}));
    EXPECT_EQ(Rows(history).last(), "Move effect");
    history->undo();
    EXPECT_EQ(EffectsOf(proxy), (QStringList {kFirstEffect, kSecondEffect, kThirdEffect}));

    SelectEffect(1);
    Click("m_pRemoveEffect");
    EXPECT_EQ(EffectsOf(proxy), (QStringList {kFirstEffect, kThirdEffect}));
    // The Move effect row had been undone, and the removal has replaced it. That is why it is
    // missing from the list.
    EXPECT_EQ(Rows(history), (QStringList {"Add effect", "Add effect", "Add effect", "Remove effect"}));
    history->undo();
    EXPECT_EQ(EffectsOf(proxy), (QStringList {kFirstEffect, kSecondEffect, kThirdEffect}));
}

// Color Replacement reaches a document's style through a preset: the style
// preset editor offers it, a preset holding it applies whole (the preset
// tile's preview leaves the effect out, and the document used to get the
// tile's rows: the effect was lost and the next save wrote it away from the
// preset), its settings are shown, and the document counts as unchanged.
// The panel's own add list leaves it out.
TEST_F(ImageStyleTest, ColorReplacementComesThroughPresetsNotThePanelsAddList)
{
    // Local to this test, so it has to be unregistered before the function ends. The panel and the
    // document must also have given up its sessions by then.
    ParamEffect replace {VLUID::ADJ_COLOR_REPLACEMENT, QStringLiteral("Color Replacement")};
    VLAdjustmentManager::GetInstance()->Register(&replace);
    // Answers whether the effect dialog lists Color Replacement, searching by ID under role 257. A
    // dialog without a combo counts as not offering it.
    const auto offered = [](KTDialog* dialog) {
        auto* combo = dialog->findChild<QComboBox*>();
        return combo ? combo->findData(VLUID::ADJ_COLOR_REPLACEMENT, 257) >= 0 : false;
    };
    {
        KTStyle* edited = Preset(QStringLiteral("Edited"), {kFirstEffect});
        KTStyleEditDialog editor(edited);
        bool seen = false;
        KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
            seen = offered(dialog);
            auto* combo = dialog->findChild<QComboBox*>();
            combo->setCurrentIndex(combo->findData(VLUID::ADJ_COLOR_REPLACEMENT, 257));
            return 1;
        });
        auto* add = editor.findChild<QAbstractButton*>(QStringLiteral("m_pAddEffect"));
        ASSERT_NE(add, nullptr);
        add->click();
        EXPECT_TRUE(seen) << "the preset editor offers it";
    }

    MakePanel();
    VLDocumentWidget* window = Open();
    Activate(window);
    // Starts as true so that the test also fails if the dialog does not open and the handler does
    // not run.
    bool inPanelList = true;
    KTKernelTesting::AnswerDialog([&](KTDialog* dialog) {
        inPanelList = offered(dialog);
        // Cancels, so the document has no effects yet when the preset is picked below.
        return 0;
    });
    Click("m_pAddEffect");
    EXPECT_FALSE(inPanelList);

    // The special effect comes first, so losing it would also move the other one up and show in
    // the comparison.
    KTStyle* preset = Preset(QStringLiteral("Replaced"), {VLUID::ADJ_COLOR_REPLACEMENT, kFirstEffect});
    Pick(preset->GetUID());
    EXPECT_EQ(EffectsOf(ProxyOf(window)), (QStringList {VLUID::ADJ_COLOR_REPLACEMENT, kFirstEffect}));
    SelectEffect(0);
    EXPECT_NE(SettingsWidget(), nullptr) << "its settings are shown";
    EXPECT_TRUE(Enabled("m_pRemoveEffect"));
    // Clears the recorded boxes, so the check for no questions covers just the close request that
    // follows.
    KTKernelTesting::Reset();
    KTKernelTesting::SetEnabled(true);
    EXPECT_TRUE(KTImageStyleWidget::CanCloseDocument(window->GetView()->GetModel()->GetDocument(), panel.get()));
    EXPECT_TRUE(Questions().isEmpty()) << "nothing unsaved to ask about";
    ASSERT_TRUE(Enabled("m_pSaveStyle"));
    Click("m_pSaveStyle");
    // Saving writes the document's effects back into the preset. If the document had lost one on
    // the way, the count here would be 1.
    EXPECT_EQ(preset->GetEffectCount(), 2) << "a save keeps the effect in the preset";

    // The sessions of the local effect go before it does.
    panel.reset();
    ProxyOf(window)->LoadFromStyle(KTStyle());
    // Takes the address of the local effect out of the registry before the effect is destroyed.
    VLAdjustmentManager::GetInstance()->Unregister(replace.GetID());
}

TEST_F(ImageStyleTest, ParameterEditsInARowAreOneChangeOfStyleData)
{
    KTStyle* preset = Preset(QStringLiteral("Warm"), {kFirstEffect, kSecondEffect});
    MakePanel();
    VLDocumentWidget* window = Open(preset);
    Activate(window);
    KTStyleProxy* proxy = ProxyOf(window);
    KestUndoStack* history = HistoryOf(window);
    // Read before any edit, as the state that undoing the whole series has to bring back.
    const QByteArray original = proxy->GetSessionData(proxy->index(0, 0));

    SelectEffect(0);
    ParamWidget* settings = SettingsWidget();
    ASSERT_NE(settings, nullptr);
    // Five announced changes without another command between them are merged into one row, which
    // keeps the bytes from before the first.
    for (int step = 1; step <= 5; ++step)
        settings->Change(QByteArray::number(step));
    EXPECT_EQ(Rows(history), QStringList {"Change style data"});
    history->undo();
    EXPECT_EQ(proxy->GetSessionData(proxy->index(0, 0)), original) << "back to the values before the first edit";

    settings->Change("6");
    EXPECT_EQ(Rows(history), QStringList {"Change style data"}) << "the undone row is replaced";
    // One command is in effect: the undone row was replaced and no second one was added.
    EXPECT_EQ(history->index(), 1);
    // Another command between two edits: the next edit is a row of its own.
    history->commit();
    auto* delegate = qobject_cast<KTStyleProxyDelegate*>(Effects()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Sent by hand in place of the delegate, ahead of the change, for the same reason as in
    // ParamWidget::Change: the old state has to be noted first. The 0 written next is
    // Qt::Unchecked.
    emit delegate->AboutToChange();
    proxy->setData(proxy->index(1, 0), 0, Qt::CheckStateRole);
    EXPECT_EQ(Rows(history), (QStringList {"Change style data", "Change style data"})) << "a toggle";
    history->undo();
    EXPECT_TRUE(proxy->IsEnabled(proxy->index(1, 0)));
}

TEST_F(ImageStyleTest, PresetPicksInARowAreOneChangeOfStyle)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    KTStyle* b = Preset(QStringLiteral("B"), {kSecondEffect});
    KTStyle* c = Preset(QStringLiteral("C"), {kThirdEffect, kFirstEffect});
    MakePanel();
    VLDocumentWidget* window = Open(a);
    Activate(window);
    KTStyleProxy* proxy = ProxyOf(window);
    KestUndoStack* history = HistoryOf(window);
    // Normal is the first row, followed by the presets in the order they were created.
    EXPECT_EQ(ListedUIDs(), (QStringList {KTStyleItemModel::GetNormalStyleUID(), a->GetUID(), b->GetUID(), c->GetUID()}));
    // Without any groups the combo holds a single entry for all presets.
    EXPECT_EQ(Groups()->count(), 1);
    EXPECT_EQ(SelectedUID(), a->GetUID());

    Pick(b->GetUID());
    Pick(c->GetUID());
    // The manager's list has no Normal, so position 1 is B here, while row 1 of the panel's list
    // would be A.
    Pick(Store()->GetStyles().at(1)->GetUID());
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty()) << "equal effects ask nothing";
    EXPECT_EQ(proxy->GetStyleUID(), b->GetUID());
    // The picks went from A to B to C and back to B, and left one row that leads straight from A
    // to B.
    EXPECT_EQ(Rows(history), QStringList {"Change style"});

    // A parameter change commits the pending replacement first.
    SelectEffect(0);
    SettingsWidget()->Change("x");
    EXPECT_EQ(Rows(history), (QStringList {"Change style", "Change style data"}));
    // The first undo takes back the parameter, the second the replacement. It returns to A, the
    // style before the first pick, and not to C.
    history->undo();
    history->undo();
    EXPECT_EQ(proxy->GetStyleUID(), a->GetUID());
    EXPECT_EQ(proxy->GetStyleName(), "A");
    EXPECT_EQ(EffectsOf(proxy), QStringList {kFirstEffect});
}

TEST_F(ImageStyleTest, RemovingTheSelectedPresetLeavesNormal)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    KTStyle* b = Preset(QStringLiteral("B"), {kSecondEffect});
    MakePanel();
    VLDocumentWidget* window = Open(a);
    Activate(window);
    KestUndoStack* history = HistoryOf(window);

    // B was not the document's style, so its removal must neither change the document nor add an
    // undo row.
    Store()->RemoveStyle(b->GetUID()); // another row: the document keeps its style
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), a->GetUID());
    EXPECT_TRUE(Rows(history).isEmpty());

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    const QString removed = a->GetUID(); // the removal deletes the preset
    Click("m_pRemoveStyle");
    EXPECT_FALSE(Row(removed).isValid());
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), KTStyleItemModel::GetNormalStyleUID());
    EXPECT_EQ(ProxyOf(window)->rowCount(), 0);
    EXPECT_EQ(Rows(history), QStringList {"Change style"});
    // Only the first two events are compared, the click and its confirmation, so later ones do not
    // matter to this test.
    EXPECT_EQ(events->TakeNames().mid(0, 2), (QStringList {"image_style_preset_remove", "image_style_preset_remove_confirm"}));
}

// ---- the questions ----------------------------------------------------------

struct CloseCase
{
    const char* name;
    bool registered;      // the document's style is a stored preset
    bool normal;          // ... or "Normal"
    bool changed;         // the document's effects differ from it
    QList<int> answers;   // message boxes, then dialogs as -1 - result
    bool expected;
    QString question;     // the first button of the question asked ("" none)
    QString event;        // the answer's event ("" none)
};

// Each row sets up a document, queues the answers, and checks the result, the first button offered
// and the event sent. Cases without a change queue no answers and expect no question at all.
TEST_F(ImageStyleTest, CanCloseDocumentAsksOnlyAboutUnsavedChanges)
{
    const QList<CloseCase> cases = {
        {"equal to its preset", true, false, false, {}, true, "", ""},
        {"Normal without effects", false, true, false, {}, true, "", ""},
        {"Normal with effects, name dialog cancelled", false, true, true, {KTMessageBox::Yes, -1 - 0}, false,
         "Yes, save as", ""},
        {"changed, don't save", true, false, true, {KTMessageBox::No}, true, "Yes, save",
         "dialogue_style_modified_dont_save"},
        {"changed, return back", true, false, true, {KTMessageBox::Cancel}, false, "Yes, save",
         "dialogue_style_modified_cancel"},
        {"changed, save", true, false, true, {KTMessageBox::Yes}, true, "Yes, save", "dialogue_style_modified_save"},
        {"changed, closed without a button", true, false, true, {0}, false, "Yes, save", ""},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        KTKernelTesting::Reset();
        // Made again for every row and removed at the end of it, because the saving case rewrites
        // the preset and the next row needs it with one effect.
        KTStyle* stored = Preset(QStringLiteral("Stored"), {kFirstEffect});
        KTDocumentInterface* document = NewDocument(QSize(8, 8));
        KTStyleProxy* proxy = document->GetStyleProxy();
        if (c.registered) {
            proxy->LoadFromStyle(stored);
        } else {
            proxy->SetStyleName(KTStyleItemModel::GetNormalStyleName());
            proxy->SetStyleUID(KTStyleItemModel::GetNormalStyleUID());
        }
        if (c.changed)
            proxy->AddEffect(kSecondEffect, "2", true);
        for (int answer : c.answers) {
            // Box answers are 0 or more, with 0 for a box closed without a button, which leaves
            // the negative numbers free for dialogs. A cancelled dialog is written as -1 - 0 = -1,
            // and -1 - (-1) gives the 0 back.
            if (answer < 0)
                KTKernelTesting::AnswerDialog(-1 - answer);
            else
                KTKernelTesting::AnswerMessageBox(answer);
        }
        EXPECT_EQ(KTImageStyleWidget::CanCloseDocument(document, nullptr), c.expected);
        const QList<Question> asked = Questions();
        if (c.question.isEmpty()) {
            EXPECT_TRUE(asked.isEmpty());
        } else {
            ASSERT_FALSE(asked.isEmpty());
            // The first button tells the two questions apart: a stored preset can be saved, while
            // Normal can only be saved under another name.
            EXPECT_EQ(asked.first().buttons.value(0), c.question);
        }
        // Taking the names also empties the log, so each row sees only its own events. The filter
        // leaves out events that do not belong to the question.
        const QStringList sent = events->TakeNames().filter("dialogue_style_modified");
        EXPECT_EQ(sent, c.event.isEmpty() ? QStringList() : QStringList {c.event});
        if (QString(c.name) == "changed, save") {
            EXPECT_EQ(stored->GetEffectCount(), 2) << "the stored preset rewritten";
        }
        Store()->RemoveStyle(stored->GetUID());
    }
}

// A new document's style has neither name nor UID; given effects, closing
// it asks about it as the built-in empty style, never about a style "".
TEST_F(ImageStyleTest, ClosingADocumentWhoseStyleHasNoNameAsksAboutNormal)
{
    KTDocumentInterface* document = NewDocument(QSize(8, 8));
    KTStyleProxy* proxy = document->GetStyleProxy();
    // States the starting point: if new documents were given a name some day, this test would no
    // longer cover the nameless case.
    ASSERT_TRUE(proxy->GetStyleName().isEmpty());
    ASSERT_TRUE(proxy->GetStyleUID().isEmpty());
    // One effect is enough to make the document count as changed, because Normal has none.
    proxy->AddEffect(kFirstEffect, "1", true);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    EXPECT_TRUE(KTImageStyleWidget::CanCloseDocument(document, nullptr));
    const QList<Question> asked = Questions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, QStringLiteral("The document's style \"%1\" doesn't exist. Would you like to save "
                                                 "changes?")
                                      .arg(KTStyleItemModel::GetNormalStyleName()));
}

TEST_F(ImageStyleTest, ASaveThatMakesNothingKeepsTheDocumentOpen)
{
    KTStyle* stored = Preset(QStringLiteral("Stored"), {kFirstEffect});
    KTDocumentInterface* document = NewDocument(QSize(8, 8));
    document->GetStyleProxy()->LoadFromStyle(stored);
    document->GetStyleProxy()->AddEffect(kSecondEffect, "2", true);
    // The preset goes while the question is up (another window deletes it).
    KTKernelTesting::AnswerMessageBox([stored](const KTKernelTesting::MessageBoxCall&) {
        Store()->RemoveStyle(stored->GetUID());
        // Yes is answered after the preset is gone, so the save has nothing left to write to.
        return int(KTMessageBox::Yes);
    });
    // Answers the second box, the one reporting that the save failed. Answers are used in the
    // order they are queued.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Ok);
    // A failed save has to count as a refusal to close; the user asked to keep the edits, and
    // closing would lose them.
    EXPECT_FALSE(KTImageStyleWidget::CanCloseDocument(document, nullptr));
    const QList<Question> asked = Questions();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1).text, "The style could not be saved.");
    EXPECT_EQ(document->GetStyleProxy()->rowCount(), 2) << "the document keeps its style";
}

TEST_F(ImageStyleTest, EffectListsDifferInOrderAndInTheLengthOfTheirBytes)
{
    using Private = KTImageStyleWidgetPrivate;
    KTStyleProxy a;
    KTStyleProxy b;
    // Two lists without effects are the same.
    EXPECT_TRUE(Private::IsSameEffects(&a, &b));
    a.AddEffect(kFirstEffect, "1", true);
    a.AddEffect(kSecondEffect, "2", true);
    b.AddEffect(kSecondEffect, "2", true);
    b.AddEffect(kFirstEffect, "1", true);
    // Both lists hold the same two effects with the same bytes, so only the order can make the
    // difference.
    EXPECT_FALSE(Private::IsSameEffects(&a, &b)) << "order";
    KTStyle stored;
    a.SaveToStyle(stored);
    EXPECT_TRUE(Private::IsSameEffects(&a, &stored));
    // The explicit length makes this two bytes, a "1" and a zero. A comparison as C strings would
    // stop at the zero and call them equal.
    stored.UpdateEffect(0, QByteArray("1\0", 2));
    EXPECT_FALSE(Private::IsSameEffects(&a, &stored)) << "length of the bytes";
    // Puts the bytes right again, so that the enabled flag is the only thing left that differs.
    stored.UpdateEffect(0, "1");
    a.SetEnabled(a.index(1, 0), false);
    EXPECT_FALSE(Private::IsSameEffects(&a, &stored)) << "enabled flag";

    // A preset naming an effect that is not registered: the document never
    // gets it, so it is no change, and closing asks nothing.
    KTStyle* foreign = Preset(QStringLiteral("Foreign"), {kFirstEffect});
    foreign->InsertEffect(0, QStringLiteral("{00000000-0000-0000-0000-0000000000dd}"), "x", true);
    KTDocumentInterface* document = NewDocument(QSize(8, 8));
    document->GetStyleProxy()->LoadFromStyle(foreign);
    // The preset holds two effects but the document got one, as the other is not registered. A
    // plain comparison of the two lists would find a change that the user did not make.
    EXPECT_EQ(document->GetStyleProxy()->rowCount(), 1);
    EXPECT_TRUE(KTImageStyleWidget::CanCloseDocument(document, nullptr));
    EXPECT_TRUE(KTKernelTesting::MessageBoxCalls().isEmpty());
}

// ---- the panel ----------------------------------------------------------------

TEST_F(ImageStyleTest, CancellingTheQuestionKeepsThePresetAndTheDocument)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    KTStyle* b = Preset(QStringLiteral("B"), {kSecondEffect});
    MakePanel();
    VLDocumentWidget* window = Open(a);
    Activate(window);
    // Added to the proxy directly and not through the panel, so there is a change to ask about but
    // no undo row. The check for an empty history below relies on this.
    ProxyOf(window)->AddEffect(kThirdEffect, "3", true);

    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    Pick(b->GetUID());
    const QList<Question> asked = Questions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, "Style A has been changed. Would you like to save changes?");
    EXPECT_EQ(asked.first().buttons, (QStringList {"Yes, save", "No, don't save", "Return back"}));
    // The click had already moved the selection to B, so a cancel has to put it back on A as well
    // as leave the document alone.
    EXPECT_EQ(SelectedUID(), a->GetUID());
    EXPECT_EQ(EffectsOf(ProxyOf(window)), (QStringList {kFirstEffect, kThirdEffect}));
    EXPECT_TRUE(Rows(HistoryOf(window)).isEmpty());
    EXPECT_EQ(events->TakeNames().filter("dialogue_style"), QStringList {"dialogue_style_modified_cancel"});

    // "Yes, save" writes the preset, then the pick goes on.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    Pick(b->GetUID());
    // A now holds the effect it had and the one added in the document, which shows that the save
    // ran before the document took B.
    EXPECT_EQ(a->GetEffectCount(), 2);
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), b->GetUID());
    EXPECT_EQ(Rows(HistoryOf(window)), QStringList {"Change style"});
}

TEST_F(ImageStyleTest, ADocumentWhoseStyleIsNotRegisteredSelectsNoRow)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    MakePanel();
    VLDocumentWidget* window = Open(a);
    KTStyleProxy* proxy = ProxyOf(window);
    // The UID and name are changed before the document is activated, so the panel meets a style
    // that the manager does not know.
    proxy->SetStyleUID(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"));
    proxy->SetStyleName(QStringLiteral("Foreign"));
    Activate(window);
    EXPECT_TRUE(SelectedUID().isEmpty());

    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    // The effects are still those of A, but with an unknown UID there is no stored version to
    // compare them with, and so the question is asked.
    Pick(a->GetUID());
    const QList<Question> asked = Questions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, "The document's style \"Foreign\" doesn't exist. Would you like to save changes?");
    EXPECT_EQ(asked.first().buttons.value(0), "Yes, save");
    EXPECT_EQ(proxy->GetStyleUID(), a->GetUID());
}

TEST_F(ImageStyleTest, ButtonsFollowTheSelectionTheDocumentAndItsLock)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    MakePanel();
    // With no document the panel selects Normal by itself, and a preset can still be added.
    // Everything that needs a document is disabled.
    EXPECT_EQ(SelectedUID(), KTStyleItemModel::GetNormalStyleUID());
    EXPECT_TRUE(Enabled("m_pAddStyle"));
    EXPECT_FALSE(Enabled("m_pRemoveStyle")) << "Normal cannot be removed";
    for (const char* name : {"m_pSaveStyle", "m_pSaveStyleAs", "m_pAddEffect", "m_pRemoveEffect"})
        EXPECT_FALSE(Enabled(name)) << name;

    VLDocumentWidget* window = Open(a);
    Activate(window);
    EXPECT_TRUE(Enabled("m_pAddStyle"));
    EXPECT_TRUE(Enabled("m_pRemoveStyle"));
    EXPECT_TRUE(Enabled("m_pSaveStyle"));
    EXPECT_TRUE(Enabled("m_pAddEffect"));
    KTDocumentInterface* document = window->GetView()->GetModel()->GetDocument();
    // A lock disables the whole panel, not single buttons, and the panel has to follow both the
    // lock and its release.
    ASSERT_TRUE(document->Lock());
    EXPECT_FALSE(panel->isEnabled());
    document->Unlock();
    EXPECT_TRUE(panel->isEnabled());

    // The last document goes: the panel shows presets of the default picture.
    Presets()->selectionModel()->clearSelection();
    Activate(nullptr);
    EXPECT_EQ(SelectedUID(), KTStyleItemModel::GetNormalStyleUID());
    EXPECT_TRUE(Enabled("m_pAddStyle"));
    EXPECT_FALSE(Enabled("m_pSaveStyleAs"));
    // Selecting Normal in that moment is only for display. Treating it as a pick would have
    // replaced the style of the document.
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), a->GetUID()) << "the document is left alone";
}

// Another window in front (the batch view) leaves the panel without a
// document: the effect list no longer shows the photo behind it, which
// comes back when its window is in front again.
TEST_F(ImageStyleTest, AWindowWithoutADocumentInFrontShowsNoDocumentsEffects)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    MakePanel();
    VLDocumentWidget* window = Open(a);
    Activate(window);
    ASSERT_EQ(Effects()->model(), ProxyOf(window));
    ASSERT_EQ(Effects()->model()->rowCount(), 1);

    // A plain widget, not a document window. The panel has to treat it like no document, without
    // mistaking it for one.
    QWidget batchView;
    emit area->DocumentActivated(&batchView);
    QAbstractItemModel* shown = Effects()->model();
    EXPECT_NE(shown, ProxyOf(window));
    // Either no model or an empty one will do, as the user sees an empty list in both cases.
    EXPECT_EQ(shown ? shown->rowCount() : 0, 0) << "no effects of the photo behind";
    EXPECT_FALSE(Enabled("m_pAddEffect"));

    Activate(window);
    EXPECT_EQ(Effects()->model(), ProxyOf(window));
    EXPECT_EQ(Effects()->model()->rowCount(), 1);
}

TEST_F(ImageStyleTest, SavingWritesThePresetAndSaveAsMakesTheDocumentsOwn)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    MakePanel();
    VLDocumentWidget* window = Open(a);
    Activate(window);
    // Goes around the panel, so the preset still has one effect until the save button writes the
    // second.
    ProxyOf(window)->AddEffect(kSecondEffect, "2", true);
    Click("m_pSaveStyle");
    EXPECT_EQ(a->GetEffectCount(), 2);
    EXPECT_EQ(events->TakeNames().count("image_style_preset_save"), 2);

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        static_cast<KTNewStyleDialog*>(dialog)->SetName(QStringLiteral("Mine"));
        return 1;
    });
    Click("m_pSaveStyleAs");
    // New presets are added at the end, so the last one is the one just made.
    KTStyle* mine = Store()->GetStyles().last();
    EXPECT_EQ(mine->GetName(), "Mine");
    EXPECT_EQ(mine->GetEffectCount(), 2);
    // After saving under a new name the document belongs to the new preset, not to A. That is also
    // why closing asks nothing at the end.
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), mine->GetUID());
    EXPECT_EQ(SelectedUID(), mine->GetUID());
    EXPECT_TRUE(KTImageStyleWidget::CanCloseDocument(window->GetView()->GetModel()->GetDocument(), nullptr));
}

TEST_F(ImageStyleTest, TilesShowTheDocumentsThumbnailAndTheDefaultPictureWithout)
{
    Preset(QStringLiteral("A"), {kFirstEffect});
    MakePanel();
    auto* model = qobject_cast<KTStyleItemModel*>(Presets()->model());
    ASSERT_NE(model, nullptr);
    // Asking for the decoration starts the rendering, and role 259 holds the finished picture or
    // null. The spy is made before the request so the signal cannot be missed. The picture is read
    // again after each wait, up to 50 waits of 200 ms, because a signal need not be about this
    // row.
    const auto preview = [model](int row) {
        QSignalSpy ready(model, &KTStyleItemModel::PreviewChanged);
        model->data(model->index(row, 0), Qt::DecorationRole);
        for (int i = 0; i < 50 && model->data(model->index(row, 0), 259).value<QSharedPointer<QImage>>().isNull(); ++i)
            ready.wait(200);
        const auto image = model->data(model->index(row, 0), 259).value<QSharedPointer<QImage>>();
        return image ? *image : QImage();
    };
    // Row 1 is A, as row 0 is Normal. No document was opened, so the tile has to use the default
    // picture.
    const QImage without = preview(1);
    ASSERT_FALSE(without.isNull()) << "the default picture";
    // The middle pixel must not be fully transparent, which rules out an image that exists but was
    // left blank.
    EXPECT_NE(qAlpha(without.pixel(without.width() / 2, without.height() / 2)), 0);
}

// ---- groups ---------------------------------------------------------------------

TEST_F(ImageStyleTest, GroupSwitchesAskOnlyWhenTheDocumentsStyleLeavesTheList)
{
    KTStyleGroup* warm = Store()->CreateGroup(QStringLiteral("Warm"));
    KTStyleGroup* cold = Store()->CreateGroup(QStringLiteral("Cold"));
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect}, warm);
    KTStyle* b = Preset(QStringLiteral("B"), {kSecondEffect}, cold);
    MakePanel();
    VLDocumentWidget* window = Open(a);
    Activate(window);
    // The entry for all presets, then Warm at 1 and Cold at 2. The indices below depend on this
    // order.
    EXPECT_EQ(Groups()->count(), 3);

    Groups()->setCurrentIndex(1); // Warm holds the document's style
    EXPECT_TRUE(Questions().isEmpty());
    EXPECT_EQ(SelectedUID(), a->GetUID());
    EXPECT_EQ(ListedUIDs(), (QStringList {KTStyleItemModel::GetNormalStyleUID(), a->GetUID()}));

    ProxyOf(window)->AddEffect(kThirdEffect, "3", true);
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Cancel);
    // Cold does not contain A, so the switch would take the row of the changed style out of the
    // list. That is when the panel asks.
    Groups()->setCurrentIndex(2);
    EXPECT_EQ(Questions().size(), 1);
    // A cancel has to undo three things: the combo, the list and the selection. The changed
    // document keeps its two effects.
    EXPECT_EQ(Groups()->currentIndex(), 1) << "the combo goes back";
    EXPECT_EQ(ListedUIDs(), (QStringList {KTStyleItemModel::GetNormalStyleUID(), a->GetUID()}));
    EXPECT_EQ(SelectedUID(), a->GetUID());
    EXPECT_EQ(ProxyOf(window)->rowCount(), 2);

    // Not saving drops the edits: the document takes the stored preset.
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    Groups()->setCurrentIndex(2);
    EXPECT_EQ(ListedUIDs(), (QStringList {KTStyleItemModel::GetNormalStyleUID(), b->GetUID()}));
    // The document keeps A as its style although the list now shows only Cold. Just the added
    // effect is dropped, and this is recorded as one undo row.
    EXPECT_EQ(EffectsOf(ProxyOf(window)), QStringList {kFirstEffect});
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), a->GetUID());
    EXPECT_EQ(Rows(HistoryOf(window)), QStringList {"Change style"});
}

TEST_F(ImageStyleTest, AStyleOfNoListedRowTakesItsStoredVersionOrNormal)
{
    KTStyleGroup* warm = Store()->CreateGroup(QStringLiteral("Warm"));
    KTStyleGroup* cold = Store()->CreateGroup(QStringLiteral("Cold"));
    Store()->CreateGroup(QStringLiteral("Empty"));
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect}, warm);
    Preset(QStringLiteral("B"), {kSecondEffect}, cold);
    MakePanel();
    // The group is switched before the document is active, so nothing is asked and the document
    // starts out without a row in the list.
    Groups()->setCurrentIndex(2); // Cold: the document's style has no row
    VLDocumentWidget* window = Open(a);
    Activate(window);
    EXPECT_TRUE(SelectedUID().isEmpty());
    ProxyOf(window)->AddEffect(kThirdEffect, "3", true);

    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    Groups()->setCurrentIndex(3);
    EXPECT_EQ(ProxyOf(window)->GetStyleUID(), a->GetUID());
    // The stored version is found through the manager and not through the list, as A has no row in
    // the group left or in the one entered.
    EXPECT_EQ(EffectsOf(ProxyOf(window)), QStringList {kFirstEffect}) << "the stored version";

    KTStyleProxy* proxy = ProxyOf(window);
    // Closes the pending change of style. Without it the next replacement could join the same row,
    // and the two rows expected below would be one.
    HistoryOf(window)->commit();
    proxy->SetStyleUID(QStringLiteral("{00000000-0000-0000-0000-0000000000bb}"));
    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    Groups()->setCurrentIndex(2);
    // A UID that the manager does not know has no stored version to go back to, so Normal without
    // effects takes its place.
    EXPECT_EQ(proxy->GetStyleUID(), KTStyleItemModel::GetNormalStyleUID()) << "an unregistered style";
    EXPECT_EQ(proxy->rowCount(), 0);
    EXPECT_EQ(Rows(HistoryOf(window)), (QStringList {"Change style", "Change style"}));
    HistoryOf(window)->undo();
    // The undo brings back the UID even though no preset has it; the history keeps the document's
    // own state.
    EXPECT_EQ(proxy->GetStyleUID(), "{00000000-0000-0000-0000-0000000000bb}");
}

TEST_F(ImageStyleTest, TheListFollowsTheRegistry)
{
    KTStyleGroup* warm = Store()->CreateGroup(QStringLiteral("Warm"));
    KTStyleGroup* cold = Store()->CreateGroup(QStringLiteral("Cold"));
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect}, warm);
    KTStyle* b = Preset(QStringLiteral("B"), {kSecondEffect}, cold);
    MakePanel();
    a->SetGroup(cold); // "All" keeps it
    EXPECT_TRUE(Row(a->GetUID()).isValid());
    Groups()->setCurrentIndex(2);
    // A was created before B but comes after it here, because it joined this group later.
    EXPECT_EQ(ListedUIDs(), (QStringList {KTStyleItemModel::GetNormalStyleUID(), b->GetUID(), a->GetUID()}));
    a->SetGroup(warm); // a shown group loses it
    EXPECT_EQ(ListedUIDs(), (QStringList {KTStyleItemModel::GetNormalStyleUID(), b->GetUID()}));
    Preset(QStringLiteral("Elsewhere"), {}, warm);
    // Normal and B. The new preset belongs to Warm, so the shown list must not grow.
    EXPECT_EQ(ListedUIDs().size(), 2) << "a preset of a group not shown";

    // Only the changed preset's row is read again.
    QList<std::shared_ptr<QSignalSpy>> reloads;
    // One spy for each tile, on the proxy found under role 260. They are held by shared pointers
    // because a QSignalSpy cannot be copied into a list.
    for (int row = 0; row < Presets()->model()->rowCount(); ++row)
        reloads << std::make_shared<QSignalSpy>(static_cast<KTStyleProxy*>(Presets()->model()->index(row, 0).data(260).value<void*>()),
                                                &KTStyleProxy::ModelChanged);
    QSignalSpy changed(Presets()->model(), &QAbstractItemModel::dataChanged);
    b->SetName(QStringLiteral("B2"));
    // Row 0 is Normal and row 1 is B. Renaming B reloads its own tile and leaves that of Normal
    // alone.
    EXPECT_TRUE(reloads.at(0)->isEmpty());
    EXPECT_FALSE(reloads.at(1)->isEmpty());
    ASSERT_FALSE(changed.isEmpty()) << "the tile is repainted with its new name";
    // Every change reported has to start at row 1, so no other tile is repainted.
    for (const QList<QVariant>& change : changed)
        EXPECT_EQ(change.at(0).toModelIndex().row(), 1);
    EXPECT_EQ(Row(b->GetUID()).data(Qt::DisplayRole).toString(), "B2");

    Store()->CreateGroup(QStringLiteral("New"));
    EXPECT_EQ(Groups()->itemText(Groups()->count() - 1), "New");
    // A new group goes to the end of the combo and must not move the choice away from Cold.
    EXPECT_EQ(Groups()->currentIndex(), 2);
    Store()->RemoveGroup(cold->GetUID());
    // All, Warm and New are left. The group removed was the one shown, so the panel has to choose
    // another entry by itself.
    EXPECT_EQ(Groups()->count(), 3);
    EXPECT_NE(Groups()->currentText(), "Cold");
    // The combo keeps a group's UID under role 257. The test does not say which group is chosen,
    // only that it is a real one and that the list fits it.
    KTStyleGroup* shown = Store()->GetGroup(Groups()->currentData(257).toString());
    ASSERT_NE(shown, nullptr);
    // One more than the group's presets, for the row of Normal.
    EXPECT_EQ(ListedUIDs().size(), shown->GetStyles().size() + 1) << "the list follows the combo";
}

// ---- the preset page ---------------------------------------------------------------

class StylePageTest : public ImageStyleTest
{
protected:
    void MakePage() { page = std::make_unique<KTStyleWidget>(nullptr); }
    // The page goes before the base class releases the style manager that the page follows.
    void TearDown() override
    {
        page.reset();
        ImageStyleTest::TearDown();
    }
    QListView* List(const char* name) const { return page->findChild<QListView*>(QLatin1String(name)); }
    QPushButton* Button(const char* name) const { return page->findChild<QPushButton*>(QLatin1String(name)); }
    // The names as displayed, in row order.
    QStringList Names(const char* list) const
    {
        QStringList names;
        QAbstractItemModel* model = List(list)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }
    void SelectRow(const char* list, int row) const
    {
        QListView* view = List(list);
        view->selectionModel()->select(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<KTStyleWidget> page;
};

TEST_F(StylePageTest, GroupsAndPresetsFollowTheManager)
{
    KTStyleGroup* warm = Store()->CreateGroup(QStringLiteral("Warm"));
    Preset(QStringLiteral("A"), {kFirstEffect}, warm);
    Preset(QStringLiteral("B"), {});
    Preset(QStringLiteral("C"), {}, warm);
    MakePage();
    EXPECT_EQ(Names("m_pGroupList"), (QStringList {"All", "Warm"}));
    EXPECT_EQ(List("m_pGroupList")->selectionModel()->selectedRows().value(0).row(), 0);
    // With All chosen every preset is listed, including B, which has no group. Unlike the panel's
    // list, this one has no row for Normal.
    EXPECT_EQ(Names("m_pStyleList"), (QStringList {"A", "B", "C"}));
    EXPECT_FALSE(Button("m_pDeleteGroup")->isEnabled()) << "All cannot be deleted";

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Cold"));
        return 1;
    });
    Button("m_pNewGroup")->click();
    EXPECT_EQ(Names("m_pGroupList"), (QStringList {"All", "Warm", "Cold"}));
    // A new group is only listed. The selection stays on All, so the preset list does not change
    // under the user.
    EXPECT_EQ(List("m_pGroupList")->selectionModel()->selectedRows().value(0).row(), 0) << "not selected";

    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        static_cast<KTNewStyleDialog*>(dialog)->SetName(QStringLiteral("D"));
        return 1;
    });
    Button("m_pNewStyle")->click();
    // D was made while All was chosen, so it appears at once.
    EXPECT_EQ(Names("m_pStyleList"), (QStringList {"A", "B", "C", "D"}));

    SelectRow("m_pGroupList", 1);
    EXPECT_EQ(Names("m_pStyleList"), (QStringList {"A", "C"}));
    EXPECT_TRUE(Button("m_pDeleteGroup")->isEnabled());
    Button("m_pDeleteGroup")->click();
    EXPECT_EQ(Names("m_pGroupList"), (QStringList {"All", "Cold"}));
    // The list stays empty after the deletion until another group is selected; it does not go back
    // to All by itself.
    EXPECT_TRUE(Names("m_pStyleList").isEmpty());
    // Deleting a group leaves its presets in the manager, where A and C are found again under All.
    EXPECT_EQ(Store()->GetStyles().size(), 4) << "its presets stay";
    SelectRow("m_pGroupList", 0);
    EXPECT_EQ(Names("m_pStyleList"), (QStringList {"A", "B", "C", "D"}));
}

TEST_F(StylePageTest, EditDeleteAndTheDeleteKey)
{
    KTStyle* a = Preset(QStringLiteral("A"), {kFirstEffect});
    Preset(QStringLiteral("B"), {});
    MakePage();
    // The page must be visible for the list to take the focus that the Delete key needs below.
    page->show();
    SelectRow("m_pStyleList", 0);
    EXPECT_TRUE(Button("m_pEditStyle")->isEnabled());
    KTKernelTesting::AnswerDialog([](KTDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("m_pName"))->setText(QStringLiteral("Renamed"));
        return 1;
    });
    // Queued behind the rename, for a further dialog from the same click. The new name holds
    // although this answer is a cancel.
    KTKernelTesting::AnswerDialog(0);
    Button("m_pEditStyle")->click();
    EXPECT_EQ(a->GetName(), "Renamed");
    EXPECT_EQ(Names("m_pStyleList"), (QStringList {"Renamed", "B"}));

    KTKernelTesting::AnswerMessageBox(KTMessageBox::No);
    Button("m_pDeleteStyle")->click();
    // After No both presets are still there, so the key press below starts from two.
    EXPECT_EQ(Store()->GetStyles().size(), 2);
    // The Delete key acts while the list has the focus.
    QApplication::setActiveWindow(page.get());
    // The key is sent only after the window is active and the list has the focus, as the shortcut
    // does not act otherwise.
    List("m_pStyleList")->setFocus();
    KTKernelTesting::AnswerMessageBox(KTMessageBox::Yes);
    QTest::keyClick(List("m_pStyleList"), Qt::Key_Delete);
    EXPECT_EQ(Store()->GetStyles().size(), 1);
    EXPECT_EQ(Names("m_pStyleList"), QStringList {"B"});
    // The whole log is compared here, in order. The removal is logged before the question and the
    // answer after it, and the Delete key leaves the same pair as the button.
    EXPECT_EQ(events->TakeNames(), (QStringList {"image_style_preset_rename", "image_style_preset_remove",
                                             "image_style_preset_remove_cancel", "image_style_preset_remove",
                                             "image_style_preset_remove_confirm"}));
}

TEST_F(StylePageTest, WithoutAManagerOnlyAllIsListed)
{
    // Released before the page is built, so the page has to cope without a manager from the start.
    KTStyleManager::ReleaseInstance();
    LogCapture log;
    MakePage();
    EXPECT_EQ(Names("m_pGroupList"), QStringList {"All"});
    Button("m_pNewGroup")->click();
    // The message has to appear once in all, for building the page and the click on New Group
    // together.
    EXPECT_EQ(log.Matching("Style manager is not created.").size(), 1);
    // Made again because the fixture's TearDown releases the manager and expects one to be there.
    KTStyleManager::InitInstance();
}

} // namespace
