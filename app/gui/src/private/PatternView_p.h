#pragma once

// The picker's grid of pattern thumbnails: the pattern files in the order
// they were added (a pattern's index is its place in that list), one
// selectable thumbnail per file, as many columns as the viewport holds.

#include <QGraphicsView>
#include <QMap>
#include <QSize>
#include <QStringList>

class QGraphicsItem;
class QGraphicsPixmapItem;

class PatternViewPrivate : public QGraphicsView
{
    Q_OBJECT

public:
    explicit PatternViewPrivate(QWidget* parent = nullptr);
    ~PatternViewPrivate() override;

    // False when the file is not a readable image, too large, or already
    // in the view.
    bool AddItem(const QString& file, const QString& name);
    void RemoveItem(const QString& file);
    void RemoveItem(int index);
    bool SelectItem(const QString& file);
    int CurrentIndex() const;
    int ItemsCount() const { return m_files.size(); }
    QString File(int index) const { return m_files.value(index); }
    void SetItemSize(const QSize& size);
    QSize ItemSize() const { return m_itemSize; }

    // The largest side a pattern file may claim.
    static const int kMaximumSide = 8192;

signals:
    void ItemSelected(int index);
    void ItemDoubleClicked(int index);

public slots:
    bool SelectItem(int index);

private slots:
    void SelectionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Arrange();
    void ConnectScene();
    void CutScene();

    QStringList m_files;
    QMap<QString, QGraphicsPixmapItem*> m_itemsByFile;
    QMap<QGraphicsItem*, QString> m_filesByItem;
    QSize m_itemSize{32, 32};
    int m_currentIndex = -1;
};

// Reads a pattern file at full size: a null image for a file that is not a
// readable image or whose header claims a side over kMaximumSide.
QImage VLReadPatternFile(const QString& file);
