#pragma once

// The painter of the layers list's rows: visibility eye over the colour
// label, layer thumbnail on a checkerboard (or a group's arrow and folder),
// clipping and link marks, mask thumbnail, name and lock icon, all drawn
// from the layers model's roles. It also tells the list which part of a row
// a point hits, follows the mouse over group arrows and renames layers in
// place. A delegate is configured once, in its constructor: the list makes a
// new one whenever the thumbnail size, the canvas ratio or the colour
// transform changes.

#include <QHash>
#include <QMutex>
#include <QPixmap>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

class KTColorTransformBase;
class KTDocumentInterface;
class KestUndoStack;
class QLabel;
class QWidget;

class KTLayerDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Type {
        NoThumbnails = 0,
        SmallThumbnails = 1,
        MediumThumbnails = 2,
        LargeThumbnails = 3,
    };
    enum ClickArea {
        NoArea = 0,
        VisibilityArea = 1,
        LayerThumbnailArea = 2,
        LinkArea = 3,
        MaskThumbnailArea = 4,
        NameArea = 5,
        GroupIconArea = 6,
        GroupArrowArea = 7,
    };

    KTLayerDelegate(double ratio, Type type, KTColorTransformBase* transform, QObject* parent = nullptr);
    ~KTLayerDelegate() override;

    double GetRatio() const { return m_ratio; }
    Type GetType() const { return m_type; }
    void SetWidth(int width);
    void SetHistoryStack(KestUndoStack* stack);
    KestUndoStack* GetHistoryStack() const { return m_stack; }
    void ShowLayerInfo(bool show);
    bool IsLayerInfoVisible() const { return m_layerInfo; }
    bool HasMask(const QModelIndex& index) const;

    // The ClickArea of a point given relative to the row's top-left.
    int MouseClick(const QModelIndex& index, const QPoint& point, const QRect& rect);
    // True when the hover over a group arrow changed (the row needs a repaint).
    bool UpdateGroupIndex(const QModelIndex& index, const QPoint& point, const QRect& rect);
    int HoveredGroupRow() const { return m_hoverRow; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    void SetLayerName(uint index, KTDocumentInterface* document, const QString& name) const;

    // Row geometry in row coordinates (r is the row rectangle at (0, 0)
    // shrunk by one pixel); invalid rectangles where a part does not exist.
    QRect VisibleRect(const QRect& r) const;
    QRect LayerThumbRect(const QRect& r, const QModelIndex& index) const;
    QRect GroupRect(const QRect& r, const QModelIndex& index) const;
    QRect LinkRect(const QRect& r, const QModelIndex& index) const;
    QRect MaskThumbRect(const QRect& r, const QModelIndex& index) const;
    QRect TextRect(const QRect& r, const QModelIndex& index) const;
    QRect ClippingMaskRect(const QRect& r, const QModelIndex& index) const;
    QRect LockRect(const QRect& r) const;
    QRect GroupArrowRect(const QRect& r, const QModelIndex& index) const;
    QRect GroupIconRect(const QRect& r, const QModelIndex& index) const;
    int VisibleColumnWidth() const { return m_visibleWidth; }
    QSize ThumbnailBox() const { return m_thumbBox; }

private:
    void UpdateThumbnailGeometry();
    int Indent(const QModelIndex& index, int perLevel) const;
    void DrawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void DrawLayerThumb(QPainter* painter, const QRect& box, const QModelIndex& index) const;
    void DrawMaskThumb(QPainter* painter, const QRect& box, const QModelIndex& index) const;
    void DrawFrame(QPainter* painter, const QRect& box, bool selected) const;
    void DrawGroup(QPainter* painter, const QRect& r, const QModelIndex& index) const;
    void DrawText(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect,
                  const QModelIndex& index) const;
    QImage AdjustThumbnailLayerImage(const QImage& image, const QSize& box) const;
    // A theme picture scaled to a logical size, made once per delegate.
    QPixmap ThemePixmap(const QString& name, const QSize& size) const;

    // Painting keeps what it made for the next paint: the thumbnails on the
    // checkerboard by image and box (a new thumbnail is a new image), and
    // the scaled theme pictures. The delegate is rebuilt for every change
    // of size, ratio or transform, so neither needs to follow those.
    mutable QHash<QPair<qint64, quint64>, QImage> m_thumbnailCache;
    mutable QHash<QString, QPixmap> m_pixmapCache;

    Type m_type;
    double m_ratio;
    bool m_layerInfo = false;
    QWidget* m_template = nullptr;
    QLabel* m_layerThumbLabel = nullptr;
    QLabel* m_maskThumbLabel = nullptr;
    QWidget* m_infoLabel = nullptr;
    KTColorTransformBase* m_transform = nullptr;
    QMutex m_mutex;
    QImage m_checkerboard;
    mutable int m_visibleWidth = 32;
    const QSize m_clipSize = QSize(12, 12);
    const int m_lockWidth = 20;
    const QSize m_linkSize = QSize(9, 16);
    const int m_hSpacing = 3;
    const int m_vSpacing = 3;
    QSize m_thumbBox;
    QSize m_iconSize;
    QSize m_sizeHint;
    QSize m_arrowSize;
    bool m_hover = false;
    int m_hoverRow = -1;
    mutable QRect m_hoverArrowRect;
    KestUndoStack* m_stack = nullptr;
    int m_external = 1;
    int m_middle = 1;
    int m_leftMargin = 5;
};
