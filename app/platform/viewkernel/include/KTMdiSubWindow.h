#pragma once

// The floating document sub-window of the windowed document area: a KTWidget
// child window with minimise, maximise, restore and close buttons that holds
// one document widget.
//
// Decisions recorded here:
// - The Show calls only change the window state (and emit StateChanged with
//   the old and new states); the area that hosts the windows sets their
//   geometries itself. Minimising keeps the maximised bit, as Qt does.
// - NormalGeometry() is the geometry of the last normal state, kept while
//   the window is maximised or minimised and after it comes back until the
//   host places it again.
// - A press anywhere in the window (content included) adds Qt::WindowActive
//   to its state, which sends QEvent::WindowStateChange with the old state;
//   StateChanged is only about the maximised and minimised bits.
// - IgnoreAllActions(true) makes the title bar's buttons and double click do
//   nothing; the Show calls still work.
// - The drop signals live here; by default local files become DropFiles and
//   image data without addresses DropImage, the int being the mouse buttons
//   held at the drop. A subclass may override the four drag handlers and
//   emit the inherited signals itself. Drops are off until setAcceptDrops.

#include "KTWidget.h"

#include <QImage>
#include <QStringList>

class KTMdiSubWindowPrivate;

class KTMdiSubWindow : public KTWidget
{
    Q_OBJECT
public:
    explicit KTMdiSubWindow(QWidget* parent = nullptr);
    ~KTMdiSubWindow() override;

    // Puts the widget in; it is destroyed with the window. A widget put in
    // before is destroyed.
    void SetWidget(QWidget* widget);
    QWidget* GetWidget() const;
    // Takes the widget out alive (no parent) and hands it back.
    QWidget* ReturnWidget();

    void ShowMaximized() override;
    void ShowNormal() override;
    void ShowMinimized() override;
    bool IsMinimized() const;

    void IgnoreAllActions(bool ignore);
    bool IsIgnoringActions() const;

signals:
    void StateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    void DropFiles(const QStringList& fileNames, int mouseButtons);
    void DropImage(const QImage& image, int mouseButtons);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ChangeState(Qt::WindowStates newState);
    void UpdateTitleColour();

    KTMdiSubWindowPrivate* d;
};
