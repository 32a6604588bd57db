#include "KTMainWindow.h"

#include "KTDialog.h"
#include "KTMessageBox.h"
#include "KTTitleBar.h"
#include "MainWindow.h"
#include "ShortcutBar.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"
#include "VLDocumentDrops.h"
#include "VLStringHelper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QWindow>

namespace {

const QString kXPos = QStringLiteral("MainWindow/XPos");
const QString kYPos = QStringLiteral("MainWindow/YPos");
const QString kWidth = QStringLiteral("MainWindow/Width");
const QString kHeight = QStringLiteral("MainWindow/Height");
const QString kMaximized = QStringLiteral("MainWindow/Maximized");
const QString kMinimized = QStringLiteral("MainWindow/Minimized");

} // namespace

QRect DefaultWindowGeometry(const QRect& workArea)
{
    const int dx = workArea.width() / 30;
    const int dy = workArea.height() / 30;
    return workArea.adjusted(dx, dy, -dx, -dy);
}

QRect FitWindowGeometry(const QRect& stored, const QRect& workArea, const QSize& startupScreen, const QSize& minimum)
{
    // The size first, then the place: moved while larger, the rectangle ran
    // over the far edge once it was made smaller, and the start-up screen
    // may be larger than this work area. A minimum (the window's own, which
    // the layout would enforce anyway) wins over the start-up screen's cap.
    QSize size = stored.size().boundedTo(workArea.size());
    size = QSize(qMin(size.width(), startupScreen.width() - 80), qMin(size.height(), startupScreen.height() - 100));
    size = size.expandedTo(minimum.boundedTo(workArea.size()));
    QRect g(stored.topLeft(), size);
    if (workArea.right() < g.right())
        g.moveRight(workArea.right());
    if (workArea.bottom() < g.bottom())
        g.moveBottom(workArea.bottom());
    if (g.left() < workArea.left())
        g.moveLeft(workArea.left());
    if (g.top() < workArea.top())
        g.moveTop(workArea.top());
    return g;
}

KTMainWindow::KTMainWindow(QWidget* parent, Qt::WindowFlags flags) : KTWidget(parent, flags, false)
{
    KTDialog::SetTopLevelWidget(this);

    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setCursor(Qt::ArrowCursor);
    m_pShortcutBar = new ShortcutBar(nullptr);
    m_pMainWindow = new MainWindow(m_pMenuBar, m_pShortcutBar, nullptr, {});

    // Queued: a drop is taken up once its event has returned, so its
    // questions never run while the drag's source waits for the drop's end.
    connect(this, &KTMainWindow::DropImage, m_pMainWindow, &MainWindow::OnDropImage, Qt::QueuedConnection);
    connect(this, &KTMainWindow::DropFiles, m_pMainWindow, &MainWindow::OnDropFiles, Qt::QueuedConnection);
    m_pMainWindow->setAttribute(Qt::WA_TranslucentBackground);

    Content()->setObjectName(QStringLiteral("KTMAINWINDOWCONTENT"));
    TitleBar()->setObjectName(QStringLiteral("KTMAINWINDOWTITLEBAR"));
    TitleBar()->SetMenuBar(m_pMenuBar);

    auto* layout = new QGridLayout(Content());
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pMainWindow, 0, 0);
    m_pMainWindow->setCursor(Qt::ArrowCursor);

    setWindowTitle(m_pMainWindow->windowTitle());
    m_pMainWindow->installEventFilter(this);

    TitleBar()->SetIcon(QPixmap(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:titleicon.png"))));
    connect(TitleBar(), &KTTitleBar::DoubleClicked, this, &KTMainWindow::OnTitleDoubleClicked);

    SetFadeTime(0);
    AddMaximizeButton();
    AddRestoreButton();
    AddMinimizeButton();

    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);

    m_pTitleBar = TitleBar();
    connect(m_pTitleBar, &QObject::destroyed, this, &KTMainWindow::OnTitleBarDestroyed);
    SetHitTestBorder(3);

    winId();
    if (QWindow* handle = windowHandle())
        connect(handle, &QWindow::screenChanged, this, &KTMainWindow::OnScreenChanged);

    setAcceptDrops(true);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &KTMainWindow::OnCommitDataRequest);
}

KTMainWindow::~KTMainWindow()
{
    KTDialog::SetTopLevelWidget(nullptr);
    VL_LOG(QStringLiteral("Destroy"));
    SaveGeometry();
    m_pMainWindow->removeEventFilter(this);
    // The title bar goes with this window's children, after this body: its
    // signals must no longer reach the slots of a window already torn down.
    if (m_pTitleBar)
        disconnect(m_pTitleBar, nullptr, this, nullptr);
    TitleBar()->SetMenuBar(nullptr);
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete m_pMainWindow;
    m_pMainWindow = nullptr;
    // The main tool bar took the bar when the main window placed it.
    if (m_pShortcutBar && !m_pShortcutBar->parent())
        delete m_pShortcutBar.data();
    VL_LOG(QStringLiteral("Destroyed"));
}

void KTMainWindow::CreateDocks() { m_pMainWindow->CreateDocks(); }
void KTMainWindow::ApplyDefaultLayout() { m_pMainWindow->ApplyDefaultLayout(); }
void KTMainWindow::CreateWelcomeScreen() { m_pMainWindow->CreateWelcomeScreen(); }
void KTMainWindow::CheckBackupFiles() { m_pMainWindow->CheckBackupFiles(); }
void KTMainWindow::CheckForNewVersion() { m_pMainWindow->CheckForNewVersion(); }
void KTMainWindow::RestoreLayout() { m_pMainWindow->RestoreLayout(); }
void KTMainWindow::ConnectShortcutBar() { m_pMainWindow->ConnectShortcutBar(); }
void KTMainWindow::OpenFiles(const QStringList& fileNames) { m_pMainWindow->OpenFiles(fileNames); }

void KTMainWindow::ConnectInsufficientMemory()
{
    connect(this, &KTMainWindow::InsufficientMemory, this, &KTMainWindow::OnInsufficientMemory,
            Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
}

bool KTMainWindow::ReadGeometry(QRect& rect, bool& maximised, bool& minimised) const
{
    if (const QScreen* screen = this->screen())
        rect = DefaultWindowGeometry(screen->availableGeometry());
    // The values come from a settings file a user can edit: a position is
    // kept within what a widget can measure (the fit below brings it onto
    // the screen), and a width or height that is no size leaves the default,
    // where it would make the window too small to see.
    const QVariant x = VLApplication::GetUserValue(kXPos);
    if (!x.isNull())
        rect.moveLeft(qBound(-QWIDGETSIZE_MAX, x.toInt(), QWIDGETSIZE_MAX));
    const QVariant y = VLApplication::GetUserValue(kYPos);
    if (!y.isNull())
        rect.moveTop(qBound(-QWIDGETSIZE_MAX, y.toInt(), QWIDGETSIZE_MAX));
    const QVariant w = VLApplication::GetUserValue(kWidth);
    if (!w.isNull() && w.toInt() > 0)
        rect.setWidth(qMin(w.toInt(), QWIDGETSIZE_MAX));
    const QVariant h = VLApplication::GetUserValue(kHeight);
    if (!h.isNull() && h.toInt() > 0)
        rect.setHeight(qMin(h.toInt(), QWIDGETSIZE_MAX));
    maximised = VLApplication::GetUserValue(kMaximized, false).toBool();
    minimised = VLApplication::GetUserValue(kMinimized, false).toBool();
    return true;
}

void KTMainWindow::RestoreGeometry()
{
    if (QAbstractButton* restore = RestoreButton())
        restore->hide();
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    QRect stored;
    bool maximised = false;
    bool minimised = false;
    ReadGeometry(stored, maximised, minimised);
    m_keepsToWorkArea = true;
    FitMinimumTo(screen->availableGeometry(), true);
    const QRect g = FitWindowGeometry(stored, screen->availableGeometry(), MainWindow::StartupScreenSize());
    resize(g.size());
    move(g.topLeft());
    if (maximised) {
        if (QAbstractButton* maximise = MaximizeButton())
            maximise->click();
    }
}

// The docks and pages inside may together ask for more than the work area
// (a column of panels, the batch run page): left to the layout, the window
// grew to that minimum past the screen's edge, maximised too, and the
// bottom of the page was cut. Once the geometry is restored, an explicit
// minimum within the work area keeps the layout from growing the window
// beyond it. It follows the content's own minimum while the window shows
// (when it shows and at every layout request), so a minimum of a moment
// (the panels before their arrangement, while the window is hidden) is
// never kept.
void KTMainWindow::FitMinimumTo(const QRect& workArea, bool placing)
{
    if (!m_keepsToWorkArea || !workArea.isValid() || !isVisible())
        return;
    const QSize wanted = layout() ? layout()->totalMinimumSize() : minimumSizeHint();
    const QSize minimum = wanted.expandedTo(QSize(0, 0)).boundedTo(workArea.size());
    const QRect before = geometry();
    if (minimum != minimumSize())
        setMinimumSize(minimum);
    if (isMinimized())
        return;
    if (isMaximized()) {
        if (placing && geometry() != workArea)
            setGeometry(workArea);
        return;
    }
    // Shown, a window that stands past the work area comes inside; later,
    // only one that grew to a larger minimum where it stood, so a window
    // the user moved partly off the screen stays where it was put.
    const bool grew = before.width() < minimum.width() || before.height() < minimum.height();
    if (!(placing && !workArea.contains(geometry())) && !grew)
        return;
    const QRect g = FitWindowGeometry(geometry(), workArea, workArea.size() + QSize(80, 100), minimum);
    if (g != geometry())
        setGeometry(g);
}

void KTMainWindow::setVisible(bool visible)
{
    const bool showing = visible && !isVisible();
    KTWidget::setVisible(visible);
    if (showing) {
        if (const QScreen* screen = this->screen())
            FitMinimumTo(screen->availableGeometry(), true);
    }
}

bool KTMainWindow::event(QEvent* event)
{
    const bool handled = KTWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        if (const QScreen* screen = this->screen())
            FitMinimumTo(screen->availableGeometry(), false);
    }
    return handled;
}

void KTMainWindow::SaveGeometry()
{
    const QRect normal = isMaximized() || isMinimized() ? NormalGeometry() : geometry();
    const QPoint frameOffset = frameGeometry().topLeft() - geometry().topLeft();
    VLApplication::SetUserValue(kWidth, normal.width());
    VLApplication::SetUserValue(kHeight, normal.height());
    VLApplication::SetUserValue(kXPos, normal.left() + frameOffset.x());
    VLApplication::SetUserValue(kYPos, normal.top() + frameOffset.y());
    VLApplication::SetUserValue(kMaximized, isMaximized());
    VLApplication::SetUserValue(kMinimized, isMinimized());
}

bool KTMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pMainWindow) {
        if (event->type() == QEvent::Close)
            close();
        else if (event->type() == QEvent::WindowTitleChange)
            setWindowTitle(m_pMainWindow->windowTitle());
    }
    return KTWidget::eventFilter(watched, event);
}

void KTMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_pMainWindow && !m_pMainWindow->HandleClose(event)) {
        event->ignore();
        return;
    }
    if (m_sessionEnding)
        setWindowOpacity(0.0);
    KTWidget::closeEvent(event);
    // The program ends with its window, whatever notice or panel is still up.
    if (event->isAccepted() && isVisible())
        QMetaObject::invokeMethod(QCoreApplication::instance(), "quit", Qt::QueuedConnection);
}

void KTMainWindow::OnCommitDataRequest(QSessionManager& manager)
{
    if (manager.allowsInteraction() && m_pMainWindow && !m_pMainWindow->CloseAllDocuments()) {
        manager.cancel();
        return;
    }
    m_sessionEnding = true;
}

void KTMainWindow::hideEvent(QHideEvent* event)
{
    if (m_pMainWindow)
        m_pMainWindow->SaveLayout();
    KTWidget::hideEvent(event);
}

void KTMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void KTMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    VLDocumentDrops::AcceptIfWanted(event);
}

void KTMainWindow::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
}

// Drops on the tool box, the panels and the bars read as drops on the
// document area do.
void KTMainWindow::dropEvent(QDropEvent* event)
{
    VLDocumentDrops::DeliverWithoutButtons(event, this);
}

void KTMainWindow::OnTitleDoubleClicked(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    if (isMaximized() || isMinimized())
        showNormal();
    else
        ShowMaximized();
}

void KTMainWindow::OnTitleBarDestroyed()
{
    if (sender() == m_pTitleBar)
        m_pTitleBar = nullptr;
}

void KTMainWindow::OnInsufficientMemory()
{
    KTMessageBox::Critical(this, tr("Warning"), tr("Not enough memory. Please close some files."),
                           KTMessageBox::Close, KTMessageBox::Close);
}

void KTMainWindow::OnScreenChanged(QScreen* screen)
{
    // The desktop recomputes the frame by itself here; only the screen is
    // remembered.
    if (screen != m_pLastScreen)
        m_pLastScreen = screen;
    if (screen)
        FitMinimumTo(screen->availableGeometry(), true);
}
