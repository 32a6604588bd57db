#pragma once

// Fixture tools, one per base, that write what reaches them into one shared
// journal, and the test fixture that puts them into the real containers
// under the real main window with document windows.

#include "KTMenuModalToolBase.h"
#include "KTViewToolBase.h"
#include "VLToolBoxGroups.h"
#include "VLToolTables.h"
#include "VLUserInteractionSelectionTool.h"
#include "VLUserInteractionTool.h"
#include "VLLogCapture.h"
#include "VLTestSupport.h"
#include "VLStatisticsService.h"

#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>

#include <QPointF>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for the program's strings.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class KTDocumentInterface;
class KTMainWindow;
class MainWindow;
class VLDocumentView;
class VLDocumentWidget;
class VLWorkshop;

// The pixel of layer index at the document point at: 0 outside the layer,
// or for a layer without pixels.
quint32 LayerPixelAt(const KTDocumentInterface* document, uint index, const QPoint& at);

// What a view shows against what its document holds. SettleCanvas returns
// once every composition asked of the document so far is done and the
// view's screen shows the last of them: the blending thread is waited for
// through a marker area asked for last (its passes run one at a time, in
// the order asked), the screens' passes and merges through rounds in which
// the pool's tasks end and what they posted is delivered, until a round
// leaves the pool idle. False when a wait runs out. CanvasDifference then
// compares the view's screen, pixel by pixel, with the document composed
// afresh (its flattened image), for a view at 100 % that shows the whole
// canvas of opaque layers: empty when they agree, else how many pixels
// differ and where.
bool SettleCanvas(KTDocumentInterface* document, VLDocumentView* view);
QString CanvasDifference(KTDocumentInterface* document, VLDocumentView* view);

// What a fixture tool heard, in order.
struct ToolHeard
{
    QString tool;
    QString what;
    QPointF pos;
    int button = 0;
    int buttons = 0;
    double pressure = 0.0;
    int xTilt = 0;
    int yTilt = 0;
};

struct ToolJournal
{
    std::vector<ToolHeard> heard;
    QStringList steps;
    void Clear()
    {
        heard.clear();
        steps.clear();
    }
    // The pointer events of one tool (or of every tool for an empty name).
    std::vector<ToolHeard> Of(const QString& tool) const;
};

ToolJournal& Journal();

// One line per entry, for failure messages.
std::string Describe(const std::vector<ToolHeard>& heard);

using VLTest::LogCapture;

// The program's own image-file plug-in (velx and the bitmap formats), built
// beside the tests.
QString CodecsPluginFile();

// A round of the real backup manager (writing through the codecs plug-in)
// over one document with changes and no lock, held open on the backup
// thread once the document's backup is written: from the constructor's
// return until Release the document is between its BackupProcessing and
// BackupFinished, as while a real round reads it.
class HeldBackupRound
{
public:
    HeldBackupRound(MainWindow* main, KTDocumentInterface* document);
    ~HeldBackupRound();
    // The round reached the document and waits.
    bool IsHeld() const;
    // Lets the round end; true once the document heard BackupFinished.
    bool Release();
    // How often the document heard BackupProcessing.
    int ProcessingCount() const;

private:
    struct Round;
    std::unique_ptr<Round> m_round;
};

// How a fixture tool behaves.
struct FixtureSetup
{
    QString name;
    QString id;
    int position = -1;
    QString key;
    // Bound into this group place when the position is negative.
    int groupPlace = -1;
    bool bar = false;
    bool panel = false;
    QString mode;
    bool throwOnInitialize = false;
    bool throwOnLoad = false;
    bool eraserAsPointer = false;
};

class FixtureTool : public VLUserInteractionTool
{
    Q_OBJECT

public:
    explicit FixtureTool(const FixtureSetup& setup);

    void Initialize() override;
    void LoadSettings() override;
    void SaveSettings() override;
    void UpdateState() override;
    bool IsAllowChange() override { return allowChange; }
    bool IsApplicable() override { return applicable; }
    QString GetModeName() const override { return m_setup.mode; }
    int GetToolBoxPosition() const override { return m_setup.position; }
    bool HandlesEraserAsPointer() const override { return m_setup.eraserAsPointer; }
    void OnViewAttached(VLDocumentView* view) override;
    void OnViewDetached(VLDocumentView* view) override;
    void OnKeyPressed(int key) override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnEraserPress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                       const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnEraserRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;
    void OnDoubleClick(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;

    QWidget* Bar() const { return GetToolBar(); }
    QWidget* Panel() const { return GetToolPanel(); }

    bool allowChange = true;
    bool applicable = true;
    int updates = 0;
    int loadedValue = 0;

private:
    void Hear(const char* what, const QPointF& pos, int button, int buttons, const Tablet::TabletProperties& tablet);
    FixtureSetup m_setup;
};

class FixtureSelectionTool : public VLUserInteractionSelectionTool
{
    Q_OBJECT

public:
    explicit FixtureSelectionTool(const FixtureSetup& setup);
    int GetToolBoxPosition() const override { return m_position; }
    void Initialize() override;
    void OnMousePress(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      const Tablet::TabletProperties& tablet) override;
    void OnMouseRelease(const QPointF& pos, Qt::MouseButton button, Qt::MouseButtons buttons) override;
    void OnMouseMove(const QPointF& pos, const QPointF& lastPos, Qt::MouseButtons buttons,
                     const Tablet::TabletProperties& tablet) override;

private:
    int m_position;
    QString m_key;
};

class FixtureViewTool : public KTViewToolBase
{
    Q_OBJECT

public:
    FixtureViewTool() : KTViewToolBase(nullptr, 0) {}
    void OnMousePress(QGraphicsSceneMouseEvent* event) override;
    void OnMouseRelease(QGraphicsSceneMouseEvent* event) override;
    QWidget* CreateToolBar() override;
    void LoadSettings() override;
    void SaveSettings() override;
};

class FixtureMenuTool : public KTMenuModalToolBase
{
    Q_OBJECT

public:
    using KTMenuModalToolBase::KTMenuModalToolBase;
    using KTMenuModalToolBase::LockDocument;
    using KTMenuModalToolBase::LockView;
};

// The real main window with the managers it needs, and the workshop
// container made from the fixture tables.
class WorkshopTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the containers from these tables (Initialize, as the loader does)
    // and keeps one checked tool, as the program's start does.
    void Load(std::vector<VLGeneralToolRow> general, std::vector<VLBasicToolRow> basic = {});
    void Unload();
    KTDocumentInterface* AddDocument(const QString& name);
    VLDocumentWidget* WindowOf(KTDocumentInterface* document) const;
    VLDocumentWidget* CurrentWindow() const;
    FixtureTool* Tool(const QString& name) const;
    bool Activate(VLUserInteractionTool* tool);

    static VLGeneralToolRow Row(const FixtureSetup& setup);

    KTMainWindow* top = nullptr;
    MainWindow* main = nullptr;
    VLWorkshop* workshop = nullptr;
    std::vector<VLGeneralToolRow> generalRows;
    std::vector<VLBasicToolRow> basicRows;
};

// The usage service of the tests: takes every event and counts them.
class RecordingUsageService : public VLStatisticsService
{
public:
    bool IsReady() override { return true; }
    void Deliver(const QJsonObject& event) override
    {
        {
            QMutexLocker lock(&mutex);
            events.append(event);
        }
        arrived.release();
    }
    QJsonObject Next()
    {
        if (!arrived.tryAcquire(1, VLTest::Scaled(10000)))
            return QJsonObject();
        QMutexLocker lock(&mutex);
        return events.takeFirst();
    }
    QMutex mutex;
    QList<QJsonObject> events;
    QSemaphore arrived;
};
