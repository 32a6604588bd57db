#include "VLWorkshopFixtures.h"
#include "VLTestSupport.h"

#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTDocumentLayerLockerForRead.h"
#include "KTDocumentModel.h"
#include "KTFileIOManager.h"
#include "KTKernelTesting.h"
#include "KTMainWindow.h"
#include "KTViewport.h"
#include "KTViewportRenderer.h"
#include "KestAppKeyHook.h"
#include "KToolBoxButton.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLActivateAction.h"
#include "VLApplication.h"
#include "VLBackupManager.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEssentials.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <stdexcept>

// Reads a layer pixel at a document position. The result is 0 for a missing image, for a point
// outside the layer, and equally for a stored pixel whose value is 0, so a test cannot tell these
// apart by it.
quint32 LayerPixelAt(const KTDocumentInterface* document, uint index, const QPoint& at)
{
    const VLImageRGBA32* image = document->GetLayerImageForRead(index);
    const QRect rect = document->GetLayerRect(index);
    if (!image || !rect.contains(at))
        return 0;
    // The image starts at the layer's corner, not the document's: for a layer at (10, 15),
    // document point (12, 15) reads image pixel (2, 0).
    return image->GetPixel(at.x() - rect.x(), at.y() - rect.y()).value;
}

// Waits until every composition and screen pass due so far is done. Returns false for a null
// argument, a signal wait that times out, or a renderer still busy after the last round; callers
// must check it before reading the screen.
bool SettleCanvas(KTDocumentInterface* document, VLDocumentView* view)
{
    if (!document || !view)
        return false;
    const QSize size = document->GetDocumentSize();
    // The document's last pixel, for instance (199, 149) at 200 x 150. Blending it last makes its
    // composition a sign that the areas queued earlier have been through.
    const QRect marker(size.width() - 1, size.height() - 1, 1, 1);
    // Both spies and the connection below are in place before BlendRect is called, as a
    // composition announced before they listen would be missed and the wait would run to its
    // timeout.
    QSignalSpy composed(document, &KTDocumentInterface::CompositionChanged);
    QSignalSpy restyled(document, &KTDocumentInterface::StyledCompositionChanged);
    // With the style shown the screens draw the styled composite, which the
    // blending thread restyles after each composition. Without effects a
    // restyle makes it the composite; one that does so once the marker is
    // composed is the last to wait for. Each screen hears a restyle before
    // the test does (it was bound first) and draws the styled composite as
    // it is when its pass runs.
    bool styledCurrent = false;
    const QMetaObject::Connection link =
        QObject::connect(document, &KTDocumentInterface::StyledCompositionChanged, [&](QRect) {
            // Restyles that arrive before the marker is composed are passed over: they may belong
            // to an earlier composition.
            if (!composed.isEmpty() && composed.last().at(0).toRect().contains(marker)) {
                // Copied under the composite's lock: the blending thread
                // replaces it meanwhile.
                VLImageRGBA32 composite;
                // Stays false when layer 0 has no image, so an empty copy is never taken for a
                // match with an empty styled composite.
                bool have = false;
                {
                    const KTDocumentLayerLockerForRead lock(document, 0);
                    if (const VLImageRGBA32* image = document->GetLayerImageForRead(0)) {
                        composite = *image;
                        have = true;
                    }
                }
                styledCurrent = have && document->GetStyledComposition() == composite;
            }
        });
    // The lambda holds references to locals of this function, so it has to be cut off on every
    // return path. Being declared after them, the guard runs before they are destroyed.
    const auto unlink = qScopeGuard([&] { QObject::disconnect(link); });
    document->BlendRect(marker);
    // Likewise with the composition: once the marker's is seen, every area
    // composed before it is queued at the screens.
    for (int seen = 0;;) {
        // The index outlives the wait, so each announced area is looked at once, and several that
        // arrive during one wait are all examined before waiting again.
        bool found = false;
        for (; seen < composed.size() && !found; ++seen)
            found = composed.at(seen).at(0).toRect().contains(marker);
        if (found)
            break;
        if (!composed.wait(VLTest::Scaled(30000)))
            return false;
    }
    // Skipped altogether when the style is not shown, since the screens then do not draw the
    // styled composite.
    while (document->IsStyleEnabled() && !styledCurrent)
        if (!restyled.wait(VLTest::Scaled(30000)))
            return false;
    // The screens' passes and the merges run on the pool and are told on
    // this thread: rounds wait for the pool and deliver what it posted until
    // the renderer has nothing running, waiting or untold.
    const KTViewport::KTRenderer* renderer = view->GetViewport()->GetRenderer();
    // Delivering a posted result can start new work on the pool, so one round may not be enough.
    // The limit turns a renderer that never rests into a false result instead of a hang.
    for (int rounds = 0; rounds < 1000; ++rounds) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
        if (!renderer->IsBusy())
            return true;
    }
    return false;
}

// Compares the view's screen with the flattened document pixel by pixel. An empty string means
// they agree; any other text says why the comparison could not be made or where the pixels differ.
QString CanvasDifference(KTDocumentInterface* document, VLDocumentView* view)
{
    if (!SettleCanvas(document, view))
        return QStringLiteral("the view never settled");
    // Only at this scale does one document pixel cover one screen pixel, which the one-to-one
    // lookup below relies on.
    if (view->GetScale() != 1.0)
        return QStringLiteral("the view is not at 100 %");
    bool placed = false;
    const QPoint at = view->GetViewport()->ScreenPosition(&placed);
    const QImage screen = view->GetViewport()->Screen().toImage().convertToFormat(QImage::Format_RGB32);
    if (!placed || screen.isNull())
        return QStringLiteral("no screen of the view's zoom and place");
    const VLImageRGBA32 flat = document->GetFlattenedImage();
    // Where the document's origin lies inside the screen image. If the origin maps to (40, 30) in
    // the view and the screen sits at (-10, 0), the corner is (50, 30), and document pixel (2, 3)
    // is looked up at (52, 33).
    const QPoint corner = view->mapFromScene(QPointF(0, 0)) - at;
    int differing = 0;
    // Starts null, and uniting a null rectangle with another gives the other. Differences at (3,
    // 4) and (10, 6) end as 3,4 8 x 3: the bounding box, not a claim that everything inside it
    // differs.
    QRect where;
    for (int y = 0; y < flat.Height(); ++y)
        for (int x = 0; x < flat.Width(); ++x) {
            const QPoint p = corner + QPoint(x, y);
            if (!screen.rect().contains(p))
                return QStringLiteral("the canvas is not wholly on a screen of %1 x %2")
                    .arg(screen.width())
                    .arg(screen.height());
            // The top byte is masked off on both sides: the screen was converted to a format
            // without alpha, so only the three colour channels can be compared.
            if ((screen.pixel(p) & 0xFFFFFFu) == (flat.GetPixel(x, y).value & 0xFFFFFFu))
                continue;
            ++differing;
            where |= QRect(x, y, 1, 1);
        }
    if (differing == 0)
        return QString();
    return QStringLiteral("%1 pixels differ, within %2,%3 %4 x %5")
        .arg(differing)
        .arg(where.x())
        .arg(where.y())
        .arg(where.width())
        .arg(where.height());
}

// One journal for the whole process, created on first use. It keeps its entries from test to test
// unless cleared, which SetUp does.
ToolJournal& Journal()
{
    static ToolJournal journal;
    return journal;
}

// Copies the matching entries in the order they were heard; an empty name selects the entries of
// all tools.
std::vector<ToolHeard> ToolJournal::Of(const QString& tool) const
{
    std::vector<ToolHeard> of;
    for (const ToolHeard& entry : heard) {
        if (tool.isEmpty() || entry.tool == tool)
            of.push_back(entry);
    }
    return of;
}

namespace {

// Both start with nothing to acquire. The first tells the test that the backup thread has reached
// the hook, the second keeps that thread there until the test lets it go.
QSemaphore g_heldRoundEntered;
QSemaphore g_heldRoundGate;

// Runs on the backup thread once a backup is written: holds the round open.
void HoldBackupRoundOpen(const QString&)
{
    // Announced before blocking: the test waits for this signal before it ever opens the gate, so
    // the reverse order would leave both threads waiting for each other.
    g_heldRoundEntered.release();
    g_heldRoundGate.acquire();
}

// The backups go to a temporary folder of their own while it lives.
struct TemporaryBackupFolder
{
    TemporaryBackupFolder() { KTFileIOManager::SetTemporaryPath(folder.path()); }
    ~TemporaryBackupFolder() { KTFileIOManager::SetTemporaryPath(previous); }

    // Initialised before the constructor body changes the path, so it holds the path to restore.
    // The destructor body puts that back before the folder member deletes its directory.
    QString previous = KTFileIOManager::GetTemporaryPath();
    QTemporaryDir folder;
};

} // namespace

// Member order matters here: the temporary folder is set up before the backup manager is built and
// is removed only after the manager is gone. The document is only pointed to, never deleted.
struct HeldBackupRound::Round
{
    Round(MainWindow* main, KTDocumentInterface* watched)
        : document(watched), backups(main), processing(watched, &KTDocumentInterface::BackupProcessing),
          finished(watched, &KTDocumentInterface::BackupFinished)
    {
    }

    KTDocumentInterface* document;
    TemporaryBackupFolder folder;
    VLBackupManager backups;
    QSignalSpy processing;
    QSignalSpy finished;
    bool held = false;
    bool released = false;
};

// Starts a backup round and returns once it is blocked in the hook, or once a wait has timed out;
// a test should ask IsHeld before relying on it.
HeldBackupRound::HeldBackupRound(MainWindow* main, KTDocumentInterface* document)
{
    VLApplication::LoadPlugins(QStringList{CodecsPluginFile()});
    m_round = std::make_unique<Round>(main, document);
    m_round->backups.Watch(document);
    // Installed before the interval is shortened, so that the first backup written already runs
    // into it.
    VLBackupManager::SetReplaceHook(HoldBackupRoundOpen);
    m_round->backups.SetIntervalForTesting(1);
    // The hook is waited for only if processing was announced. Both have to happen for the round
    // to count as held.
    m_round->held = m_round->processing.wait(VLTest::Scaled(10000)) && g_heldRoundEntered.tryAcquire(1, VLTest::Scaled(10000));
    m_round->backups.SetIntervalForTesting(0);
}

// The gate is opened first, because the backup thread may still be blocked in the hook while the
// manager is being stopped. The document must still exist at this point, as it is handed to
// Unwatch.
HeldBackupRound::~HeldBackupRound()
{
    Release();
    VLBackupManager::SetReplaceHook(nullptr);
    m_round->backups.Unwatch(m_round->document);
    m_round->backups.Stop();
    m_round.reset();
    VLApplication::UnloadPlugins(QStringList{CodecsPluginFile()});
}

bool HeldBackupRound::IsHeld() const
{
    return m_round->held;
}

// Opens the gate at most once and tells whether the backup has been reported finished. Further
// calls, and calls on a round that was never held, only look at the count without waiting.
bool HeldBackupRound::Release()
{
    if (!m_round->held || m_round->released)
        return m_round->finished.count() > 0;
    m_round->released = true;
    g_heldRoundGate.release();
    // The count is checked first because the spy's wait reacts only to a new signal: a finish
    // already recorded would otherwise cost the full timeout and return false.
    return m_round->finished.count() > 0 || m_round->finished.wait(VLTest::Scaled(10000));
}

int HeldBackupRound::ProcessingCount() const
{
    return m_round->processing.count();
}

QString CodecsPluginFile()
{
    return QDir(QCoreApplication::applicationDirPath() + "/../plugins/general").absoluteFilePath("codecs.so");
}

// One line per event, so that a failed comparison can be read: a left press at (3, 4) by a tool
// called Pen begins "Pen press (3, 4) button 1 buttons 1".
std::string Describe(const std::vector<ToolHeard>& heard)
{
    std::string text;
    for (const ToolHeard& entry : heard) {
        text += QString("%1 %2 (%3, %4) button %5 buttons %6 pressure %7 tilt %8 %9\n")
                    .arg(entry.tool, entry.what)
                    .arg(entry.pos.x())
                    .arg(entry.pos.y())
                    .arg(entry.button)
                    .arg(entry.buttons)
                    .arg(entry.pressure)
                    .arg(entry.xTilt)
                    .arg(entry.yTilt)
                    .toStdString();
    }
    return text;
}

FixtureTool::FixtureTool(const FixtureSetup& setup)
    : VLUserInteractionTool(setup.id, setup.name, setup.name, 1), m_setup(setup)
{
}

void FixtureTool::Initialize()
{
    // Logged before the possible throw, so the journal shows the attempt even when initialising
    // fails. A throw here also leaves the base class uninitialised and no button, shortcut, group
    // place or widget set up.
    Journal().steps.append("Initialize " + GetName());
    if (m_setup.throwOnInitialize)
        throw std::runtime_error("fixture refuses to initialise");
    VLUserInteractionTool::Initialize();
    if (GetToolBoxButton() && !m_setup.key.isEmpty())
        GetToolBoxButton()->SetShortcut(QKeySequence(m_setup.key));
    // A group place counts only for a tool without a position of its own: position -1 with
    // groupPlace 2 is bound at place 2, while position 3 with groupPlace 2 is not bound here.
    if (m_setup.position < 0 && m_setup.groupPlace >= 0)
        VLToolBoxGroups::Bind(VLToolBoxGroups::WandGroup, m_setup.groupPlace, GetActivateAction(), GetName(), QIcon());
    RegisterToolUI(m_setup.bar ? new QLabel("bar of " + GetName()) : nullptr,
                   m_setup.panel ? new QLabel("panel of " + GetName()) : nullptr);
}

void FixtureTool::LoadSettings()
{
    Journal().steps.append("LoadSettings " + GetName());
    if (m_setup.throwOnLoad)
        throw std::runtime_error("fixture settings are broken");
    // Each tool reads a key made from its own name, "Fixture/Pen/Size" for one called Pen. When
    // the throw above fires, loadedValue keeps what it held.
    loadedValue = ReadIntSetting("Fixture/" + GetName() + "/Size", 7);
}

void FixtureTool::SaveSettings()
{
    // Still filed when its settings are written.
    const bool filed = VLToolGroupManager::GetActionByUID(GetID()) == GetActivateAction();
    // The suffix appears when looking up the tool's id no longer yields its action, which lets a
    // test catch settings being saved after the tool was taken out of the manager.
    Journal().steps.append("SaveSettings " + GetName() + (filed ? "" : " after it went"));
}

void FixtureTool::UpdateState()
{
    ++updates;
}

void FixtureTool::OnViewAttached(VLDocumentView* view)
{
    // Needs a view whose model already has a document, as the document's name goes into the step.
    Journal().steps.append("Attached " + GetName() + " " + view->GetModel()->GetDocument()->GetDocumentName());
}

void FixtureTool::OnViewDetached(VLDocumentView*)
{
    Journal().steps.append("Detached " + GetName());
}

void FixtureTool::OnKeyPressed(int key)
{
    Journal().steps.append(QString("Key %1 %2").arg(GetName()).arg(key));
}

// Pointer events go to the journal's heard list, whereas keys and lifecycle steps go to steps. The
// order between the two lists is therefore not recorded.
void FixtureTool::Hear(const char* what, const QPointF& pos, int button, int buttons,
                       const Tablet::TabletProperties& tablet)
{
    Journal().heard.push_back({GetName(), what, pos, button, buttons, tablet.pressure, tablet.xTilt, tablet.yTilt});
}

void FixtureTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                               const Tablet::TabletProperties& tablet)
{
    Hear("press", pos, button, int(buttons), tablet);
}

void FixtureTool::OnEraserPress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                const Tablet::TabletProperties& tablet)
{
    Hear("eraser press", pos, button, int(buttons), tablet);
}

void FixtureTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // Releases arrive without tablet data, so the entry carries the values of a default-made
    // TabletProperties, not those of the press before it.
    Hear("release", pos, button, int(buttons), {});
}

void FixtureTool::OnEraserRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    Hear("eraser release", pos, button, int(buttons), {});
}

void FixtureTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                              const Tablet::TabletProperties& tablet)
{
    // A move has no button of its own and is logged with 0; the ones held down are in the buttons
    // field.
    Hear("move", pos, 0, int(buttons), tablet);
}

void FixtureTool::OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    Hear("double click", pos, button, int(buttons), {});
}

FixtureSelectionTool::FixtureSelectionTool(const FixtureSetup& setup)
    : VLUserInteractionSelectionTool(setup.id, setup.name, setup.name, 1), m_position(setup.position), m_key(setup.key)
{
}

void FixtureSelectionTool::Initialize()
{
    VLUserInteractionSelectionTool::Initialize();
    if (GetToolBoxButton() && !m_key.isEmpty())
        GetToolBoxButton()->SetShortcut(QKeySequence(m_key));
}

void FixtureSelectionTool::OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                                        const Tablet::TabletProperties&)
{
    // The tablet fields are left to their defaults, so pressure and tilt in this tool's entries
    // say nothing about the event.
    Journal().heard.push_back({GetName(), "press", pos, int(button), int(buttons)});
}

void FixtureSelectionTool::OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    Journal().heard.push_back({GetName(), "release", pos, int(button), int(buttons)});
}

void FixtureSelectionTool::OnMouseMove(const QPointF& pos, const QPointF&, Qt::MouseButtons buttons,
                                       const Tablet::TabletProperties&)
{
    Journal().heard.push_back({GetName(), "move", pos, 0, int(buttons)});
}

void FixtureViewTool::OnMousePress(QGraphicsSceneMouseEvent* event)
{
    // The base class handles the event before it is logged, so the entry shows the event as the
    // base left it.
    KTViewToolBase::OnMousePress(event);
    Journal().heard.push_back({"view tool", "press", event->scenePos(), int(event->button()), int(event->buttons())});
}

void FixtureViewTool::OnMouseRelease(QGraphicsSceneMouseEvent* event)
{
    KTViewToolBase::OnMouseRelease(event);
    Journal().heard.push_back({"view tool", "release", event->scenePos(), int(event->button()), int(event->buttons())});
}

QWidget* FixtureViewTool::CreateToolBar()
{
    auto* bar = new QLabel("bar of the view tool");
    bar->setWindowTitle("View tool toolbar");
    return bar;
}

void FixtureViewTool::LoadSettings()
{
    Journal().steps.append("LoadSettings view tool");
}

void FixtureViewTool::SaveSettings()
{
    Journal().steps.append("SaveSettings view tool");
}

// The journal is emptied and kernel testing switched on before anything is built, so steps logged
// during construction belong to this test. The main window comes after the managers and goes
// before them in TearDown.
void WorkshopTest::SetUp()
{
    Journal().Clear();
    KTKernelTesting::SetEnabled(true);
    VLToolGroupManager::InitInstance();
    VLToolBarManager::InitInstance();
    VLToolWidgetManager::InitInstance();
    VLMenuManager::InitInstance();
    VLRecentManager::InitInstance();
    VLImageFileManager::InitInstance();
    KTDocumentFactory::InitInstance();
    top = new KTMainWindow(nullptr, {});
    // Borrowed from the top window, which is why TearDown deletes only that one and merely clears
    // this pointer.
    main = top->GetMainWindow();
    top->CreateDocks();
}

void WorkshopTest::TearDown()
{
    // The workshop is released while the main window still exists; a test that has already
    // unloaded it loses nothing, as the call then does nothing.
    Unload();
    delete top;
    top = nullptr;
    main = nullptr;
    // Objects given to deleteLater are destroyed now, while the managers are still there. The
    // event type is named because no event loop is running here to process deferred deletes by
    // itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    VLMenuManager::ReleaseInstance();
    VLToolWidgetManager::ReleaseInstance();
    VLToolBarManager::ReleaseInstance();
    VLToolGroupManager::ReleaseInstance();
    KTKernelTesting::SetEnabled(false);
    KTKernelTesting::Reset();
    // A test's pointer gestures can leave a button down in the
    // application's state (QTest's double click does, and so does a press
    // whose release never came): tools of the next test would see it held.
    if (QApplication::mouseButtons() != Qt::NoButton) {
        QWidget target;
        target.resize(20, 20);
        target.show();
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
            // The state is read afresh for each button, so only those still down get a release:
            // with left and right held, two are sent and the middle one is skipped.
            if (QApplication::mouseButtons() & button)
                QTest::mouseRelease(&target, button, {}, QPoint(5, 5));
        }
    }
    // So can its key events. The application takes its modifiers from each
    // key press it delivers to a shown window (the press of a modifier key
    // reports that key's modifier), but not from a release sent as the
    // tests' key helpers send them: after such a press and release of
    // Control, Control stays held, and the move tool, among others, ignores
    // arrows while it is down. A key of no key code and no modifiers, pressed
    // and released on a shown window, puts the state right.
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
        QWidget target;
        target.resize(20, 20);
        target.show();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent none(type, 0, Qt::NoModifier);
            QCoreApplication::sendEvent(&target, &none);
        }
    }
    // Keys the application's key hook still holds are let go as when the
    // program goes to the background.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // The filter is called directly instead of sending the event to the application, so only the
    // key hook sees a deactivation.
    KestAppKeyHook::instance()->eventFilter(qApp, &deactivate);
}

void WorkshopTest::Load(std::vector<VLGeneralToolRow> general, std::vector<VLBasicToolRow> basic)
{
    // Kept in members because the setters below take pointers to the tables, which must stay valid
    // while the workshop reads them. Call Unload before loading again, since the workshop pointer
    // is simply overwritten.
    generalRows = std::move(general);
    basicRows = std::move(basic);
    VLWorkshop::SetTableForTesting(&generalRows);
    VLEssentials::SetTableForTesting(&basicRows);
    workshop = new VLWorkshop;
    workshop->Initialize();
    // The tables are needed only while the workshop initialises; clearing the pointers keeps them
    // from outlasting the fixture that owns the rows.
    VLWorkshop::SetTableForTesting(nullptr);
    VLEssentials::SetTableForTesting(nullptr);
    // As the program's start ends: the tools checked their actions as they
    // read their settings, and one of them is kept.
    VLToolGroupManager::CheckActivatedTools();
}

void WorkshopTest::Unload()
{
    if (!workshop)
        return;
    workshop->Release();
    delete workshop;
    workshop = nullptr;
}

KTDocumentInterface* WorkshopTest::AddDocument(const QString& name)
{
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->SetDocumentSize(QSize(200, 150));
    document->InsertLayer("Layer", 1);
    document->SetDocumentName(name);
    // An EXPECT and not an ASSERT, because the latter returns without a value and cannot be used
    // in a function that returns one. The document is handed back even when adding it failed.
    EXPECT_TRUE(main->AddDocument(document, QString(), QByteArray()));
    return document;
}

// Null when no window shows the document; windows of other kinds in the area are passed over.
VLDocumentWidget* WorkshopTest::WindowOf(KTDocumentInterface* document) const
{
    for (QWidget* window : main->GetDocumentArea()->Documents()) {
        auto* widget = qobject_cast<VLDocumentWidget*>(window);
        if (widget && widget->GetView()->GetModel()->GetDocument() == document)
            return widget;
    }
    return nullptr;
}

VLDocumentWidget* WorkshopTest::CurrentWindow() const
{
    return qobject_cast<VLDocumentWidget*>(main->GetDocumentArea()->CurrentDocument());
}

FixtureTool* WorkshopTest::Tool(const QString& name) const
{
    if (!workshop)
        return nullptr;
    for (VLGeneralTool* tool : workshop->GetTools()) {
        // The search ends at the first tool of that name. If it is not a FixtureTool, a
        // FixtureSelectionTool for instance, the cast makes the result null, just as for an
        // unknown name.
        if (tool->GetName() == name)
            return qobject_cast<FixtureTool*>(tool);
    }
    return nullptr;
}

bool WorkshopTest::Activate(VLUserInteractionTool* tool)
{
    return VLToolGroupManager::Activate(tool->GetActivateAction());
}

VLGeneralToolRow WorkshopTest::Row(const FixtureSetup& setup)
{
    // The setup is captured by value, so the row can outlive the argument it was made from, and
    // each call of the factory builds a new tool.
    return {"fixture", [setup]() -> VLGeneralTool* { return new FixtureTool(setup); }};
}
