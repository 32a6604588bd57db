#pragma once

// The grid of brush thumbnails: square cells in the order the brushes were
// added, as many columns as the viewport holds. The owner adds, removes,
// selects and steps; a click selects the brush under the pointer. The view
// keeps pointers only: a brush must outlive its place in the view.

#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QSize>

class BrushGraphicsItem;
class IBrush;

class BrushView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit BrushView(QWidget* parent = nullptr);

    bool AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    void Clear();
    IBrush* GetBrush(int index) const;
    int GetIndexOfBrush(IBrush* brush) const;
    int BrushCount() const { return m_brushes.size(); }
    bool SelectBrush(const IBrush* brush);
    void SelectFirstBrush();
    void SelectLastBrush();
    void SelectNextBrush();
    void SelectPreviousBrush();
    void SetItemSize(const QSize& size);
    QSize GetItemSize() const { return m_itemSize; }
    BrushGraphicsItem* GetItem(IBrush* brush) const { return m_items.value(brush, nullptr); }

signals:
    void BrushSelect(IBrush* brush);
    void BrushSelected(IBrush* brush);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void SlotBrushSelected(BrushGraphicsItem* item);

private:
    bool AppendBrush(IBrush* brush);
    void ArrangeItems();
    int Columns() const;
    void PlaceItem(int index, BrushGraphicsItem* item);
    void UpdateSceneRect();
    BrushGraphicsItem* CellAt(const QPointF& scenePos) const;

    QGraphicsScene* m_scene;
    QMap<IBrush*, BrushGraphicsItem*> m_items;
    QList<IBrush*> m_brushes;
    QSize m_itemSize{48, 48};
    BrushGraphicsItem* m_current = nullptr;
    // The columns of the last arrangement.
    int m_columns = 1;
};
