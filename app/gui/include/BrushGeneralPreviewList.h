#pragma once

// The list of a brush tool's presets in the compact brush settings: one
// row per brush under collapsible folder rows, one folder per folder name.
// A brush row shows the tip picture, the default size under it and a
// sample stroke painted with the brush's default settings by the row's own
// painter. A click on a brush row selects it and reports the brush; a click
// on a folder row opens or closes the folder. The folder row also serves
// the gradient preset list. Rows keep pointers only: a brush must outlive
// its row.

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>

class IBrush;
class VLBrushDefaultPreviewFunction;
class VLBrushPainter;

// The stroke of a row: the preview wave with a margin of 20 at each end
// (canvas pixels).
QPainterPath MakeBrushItemPath(double width, double height);

class FolderItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    explicit FolderItem(const QString& name);
    ~FolderItem() override;

    void ChangeOpenState();
    bool IsOpen() const { return m_open; }
    const QString& GetFolderName() const { return m_name; }
    QSize GetSize() const { return m_size; }
    void SetFolderSize(const QSize& size);
    void SetNewSize(const QSize& size);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The angle the arrow is turned by now (0 open, -90 closed).
    int ArrowTurn() const { return m_open ? 0 : -90; }

signals:
    void StateChanged(QString folder);

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    QPixmap Fit(const QPixmap& picture, const QSize& box) const;
    void LoadFolderIcon();
    QPixmap Turned(const QPixmap& arrow) const;

    QPixmap m_folderIcon;
    QPixmap m_arrow;
    QPixmap m_hoverArrow;
    QPixmap m_normalArrow;
    QSize m_iconBox{19, 15};
    QSize m_arrowBox{12, 5};
    QSize m_size;
    QString m_name;
    QColor m_color;
    double m_pixelRatio = 1.0;
    bool m_open = true;
};

class BrushItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    BrushItem(IBrush* brush, const QSize& size);
    ~BrushItem() override;

    IBrush* Brush() const { return m_brush; }
    void RepaintBrush();
    bool IsPainting() const { return m_painting; }
    const QImage& ShownImage() const { return m_shownImage; }
    VLBrushPainter* Painter() const { return m_painter; }
    QSize ItemSize() const { return m_size; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void SetNewPath(QPainterPath p, QSize s);

private slots:
    void PaintComplete();
    void OnErrorPaint(QString reason);

private:
    void SetUpPainter();
    void ReleasePainter();
    void UpdateCanvas();
    QSize CanvasSize() const;

    VLBrushPainter* m_painter = nullptr;
    VLBrushDefaultPreviewFunction* m_function = nullptr;
    QImage m_canvas;
    QImage m_shownImage;
    QPixmap m_tip;
    QPainterPath m_path;
    IBrush* m_brush = nullptr;
    bool m_painting = false;
    // A repaint asked for while the painter was being replaced.
    bool m_pending = false;
    double m_pixelRatio = 1.0;
    QSize m_size;
    QSize m_iconBox{30, 30};
    QColor m_selectionColor;
};

class BrushGeneralPreviewList : public QGraphicsView
{
    Q_OBJECT

public:
    explicit BrushGeneralPreviewList(QWidget* parent = nullptr);
    ~BrushGeneralPreviewList() override;

    bool AppendBrush(IBrush* brush);
    void CreateFolder(const QString& name);
    void Clear();
    void SetItemSize(const QSize& size);
    void RepaintCurrentBrush();

    int Count() const { return m_count; }
    int VisibleCount() const { return m_visibleCount; }
    QSize ItemSize() const { return m_itemSize; }
    const QList<QString>& Folders() const { return m_folders; }
    QGraphicsItem* Current() const { return m_current; }
    // The rows in the order they were added.
    const QList<QGraphicsItem*>& Rows() const { return m_rows; }
    BrushItem* ItemOf(const IBrush* brush) const;
    FolderItem* FolderOf(const QString& name) const;

signals:
    void SelectBrush(IBrush* brush);
    void BrushSelected(IBrush* brush);
    void BrushRemoved(IBrush* brush);
    void PathChanged(QPainterPath path, QSize size);
    void SizeChanged(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ChangeState(QString folder);

private:
    void ArrangeItems(const QString* toggled = nullptr);
    bool GetVisibilityState() const;
    void UpdateSceneHeight();
    void OnBrushSelected(IBrush* brush);
    void OnBrushRemoved(IBrush* brush);

    QGraphicsScene* m_scene;
    QList<QGraphicsItem*> m_rows;
    int m_count = 0;
    int m_visibleCount = 0;
    QSize m_itemSize{-1, -1};
    QList<QString> m_folders;
    QGraphicsItem* m_current = nullptr;
};
