#pragma once

// The list of gradient presets: one bar per preset under collapsible folder
// rows, grouped by the preset's folder name, every row 31 pixels high. A
// folder goes with its last preset. The presets belong to the caller, who
// removes a preset's row (or clears the list) before freeing it.

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QLinearGradient>
#include <QList>
#include <QMetaType>
#include <QObject>

#include "VLGradient.h"

class GradientPreviewItem : public QObject, public QGraphicsItem
{
    Q_OBJECT
    Q_INTERFACES(QGraphicsItem)

public:
    GradientPreviewItem(const VLGradient* gradient, const QSize& size);

    const VLGradient* GetGradient() const { return m_gradient; }
    void SetGradient(const VLGradient* gradient);
    static QLinearGradient MakeGradient(const VLGradient& gradient, int width);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void SetSize(QSize new_size);

private:
    const VLGradient* m_gradient;
    QSize m_size;
    QColor m_selectionColor;
};

class VLGradientPreviewList : public QGraphicsView
{
    Q_OBJECT

public:
    explicit VLGradientPreviewList(QWidget* parent = nullptr);
    ~VLGradientPreviewList() override;

    bool AppendGradient(const VLGradient* gradient);
    void RemoveGradient(const VLGradient* gradient);
    void CreateFolder(const QString& name);
    void Clear();
    void SetItemSize(const QSize& size);
    void SetSelectedGradient(const VLGradient* gradient);
    const VLGradient* GetCurrentGradient() const;
    void RepaintCurrentGradient();

    int Count() const { return m_count; }
    int VisibleCount() const { return m_visibleCount; }
    const QList<QString>& Folders() const { return m_folders; }
    // The rows in the order they were added.
    const QList<QGraphicsItem*>& Rows() const { return m_rows; }
    GradientPreviewItem* ItemOf(const VLGradient* gradient) const;

signals:
    void SelectGradient(const VLGradient* gradient);
    void GradientSelected();
    void GradientRemoved();
    void SizeChanged(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void ChangeState(QString folder);

private:
    void ArrangeItems(const QString* toggled = nullptr);
    void CheckFolders();
    bool GetVisibilityState() const;
    void UpdateSceneHeight();
    void MakeCurrent(GradientPreviewItem* item);

    QGraphicsScene* m_scene;
    QList<QGraphicsItem*> m_rows;
    int m_count = 0;
    int m_visibleCount = 0;
    QSize m_itemSize{-1, -1};
    QList<QString> m_folders;
    QGraphicsItem* m_current = nullptr;
};

Q_DECLARE_METATYPE(const VLGradient*)
