#pragma once

// The list of the paths tab: the named paths of the current document, shown
// through the view's path selection model. The path and shape tools block it
// while they edit paths (presses and double clicks are ignored, the cursor
// is the forbidden sign), and it keeps a current path while rows go.

#include <QListView>

class PathListView : public QListView
{
    Q_OBJECT

public:
    explicit PathListView(QWidget* parent = nullptr);

    bool IsBlocked() const { return m_blocked; }

public slots:
    void OnBlockOrderOperations(bool block);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

protected slots:
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    bool m_blocked = false;
};
