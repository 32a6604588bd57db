#pragma once

// An item view for flat one-column models that lays the rows out itself in
// one of five modes: a text list, a grid of small or large thumbnails, or a
// list of small or large icons with text. It reads the model's decoration
// (a QIcon) and display (a QString) roles.

#include <QAbstractItemView>

class KestListView : public QAbstractItemView
{
    Q_OBJECT
    Q_PROPERTY(ViewMode viewMode READ GetViewMode WRITE SetViewMode)
    Q_PROPERTY(int spacing READ GetSpacing WRITE SetSpacing)

public:
    enum ViewMode { TextOnly = 0, SmallThumbnail = 1, LargeThumbnail = 2, SmallList = 3, LargeList = 4 };
    Q_ENUM(ViewMode)

    explicit KestListView(QWidget* parent = nullptr);

    void SetViewMode(ViewMode mode);
    ViewMode GetViewMode() const { return m_mode; }
    void SetSpacing(int spacing);
    int GetSpacing() const { return m_spacing; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void setModel(QAbstractItemModel* model) override;

    // The content size the scroll ranges are made from.
    int GetRealHeight() const;
    int GetRealWidth() const;
    QRect GetItemRect() const;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

protected:
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool IsListMode() const;
    int Columns() const;
    void UpdateRanges();
    void UpdateCursor(const QPoint& viewportPos);

    ViewMode m_mode = SmallList;
    int m_spacing = 3;
};
