#pragma once

// A sub-window of the windowed document area that takes dropped files and
// images and announces them (DropFiles, DropImage, inherited from the
// sub-window) exactly as the document view does, so a drop on a window's
// frame opens what a drop on its view would.

#include <KTMdiSubWindow.h>

class KTDocumentSubwindow : public KTMdiSubWindow
{
    Q_OBJECT

public:
    explicit KTDocumentSubwindow(QWidget* parent = nullptr);
    ~KTDocumentSubwindow() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
