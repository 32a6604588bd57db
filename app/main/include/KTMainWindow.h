#pragma once

// The program's one top-level window: a frameless kernel window whose title
// bar holds the menu bar and whose content is the working main window. It
// makes the shortcut bar and hands it with the menu bar to the main window,
// stores and restores its geometry under the "MainWindow/" keys, turns drops
// into file or image requests for the main window, closes through the main
// window's close handling (also when the desktop session ends) and passes
// the start sequence's set-up calls on to the main window.
//
// Moving and resizing are the kernel's (its hit test: 3-pixel bands, the
// caption "TITLECONTENT"); the desktop's own maximised frame needs nothing
// of this window here.

#include "KTWidget.h"
#include "ShortcutBar.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QStringList>

class MainWindow;
class QMenuBar;
class QScreen;
class QSessionManager;
class KTTitleBar;

class KTMainWindow : public KTWidget
{
    Q_OBJECT
public:
    explicit KTMainWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTMainWindow() override;

    MainWindow* GetMainWindow() const { return m_pMainWindow; }
    QMenuBar* GetMenuBar() const { return m_pMenuBar; }
    ShortcutBar* GetShortcutBar() const { return m_pShortcutBar; }

    // The start sequence's calls, passed on to the main window.
    virtual void CreateDocks();
    virtual void ApplyDefaultLayout();
    virtual void CreateWelcomeScreen();
    virtual void CheckBackupFiles();
    virtual void CheckForNewVersion();
    virtual void RestoreLayout();
    virtual void ConnectShortcutBar();
    virtual void OpenFiles(const QStringList& fileNames);
    void ConnectInsufficientMemory();

    virtual void RestoreGeometry();
    bool ReadGeometry(QRect& rect, bool& maximised, bool& minimised) const;
    void SaveGeometry();

    void setVisible(bool visible) override;

    // Whether the desktop session is ending (the close then fades the window
    // out at once).
    bool IsSessionEnding() const { return m_sessionEnding; }

signals:
    void DropFiles(QStringList fileNames);
    void DropImage(QImage image);
    void InsufficientMemory();

public slots:
    void OnTitleBarDestroyed();
    void OnTitleDoubleClicked(Qt::MouseButton button);
    void OnCommitDataRequest(QSessionManager& manager);
    void OnInsufficientMemory();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnScreenChanged(QScreen* screen);
    // Bounds the window's minimum size by the work area, and brings a
    // window that grew past the work area back inside; when it is shown
    // (placing), a window that stands past it is brought inside too.
    void FitMinimumTo(const QRect& workArea, bool placing);

    MainWindow* m_pMainWindow = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    QPointer<ShortcutBar> m_pShortcutBar;
    KTTitleBar* m_pTitleBar = nullptr;
    QScreen* m_pLastScreen = nullptr;
    bool m_sessionEnding = false;
    // Set once the geometry is restored: from then on the window keeps
    // within the work area (FitMinimumTo).
    bool m_keepsToWorkArea = false;
};

// The geometry rules of KTMainWindow on plain rectangles, for the first
// start and for stored values. `workArea` is the screen's available
// geometry; `startupScreen` the size GetStartupScreen recorded.
// The first-start rectangle: the work area less a thirtieth of its width
// and height on each side.
QRect DefaultWindowGeometry(const QRect& workArea);
// A stored rectangle no larger than the work area, capped at the start-up
// screen less 80 x 100 but not below the minimum (itself bounded by the work
// area), then moved inside the work area (right, bottom, left, top in that
// order).
QRect FitWindowGeometry(const QRect& stored, const QRect& workArea, const QSize& startupScreen,
                        const QSize& minimum = QSize());
