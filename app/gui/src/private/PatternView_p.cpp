/*
 * Shows pattern files as a grid of selectable thumbnails in a QGraphicsScene that is created with
 * the first accepted file. m_files gives the order and the index, and two maps link each file with
 * its scene item, so adding and removing must change all three together. A user's choice arrives
 * through the scene's selectionChanged signal, while SelectItem makes a choice from code; both
 * update m_currentIndex and emit ItemSelected. Code that alters the selection itself cuts the
 * scene's signal first and connects it again afterwards, or its own change would be handled as the
 * user's.
 */
#include "PatternView_p.h"

#include <VLDiagnostics.h>
#include <VLPixelRatioRound.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QImageReader>
#include <QMouseEvent>

QImage VLReadPatternFile(const QString& file)
{
    if (file.isEmpty())
        return QImage();
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    // The size is asked for before read() decodes the picture, so an oversized file is refused
    // early. A side of 8192 passes and 8193 does not. A format that cannot tell its size gives -1
    // x -1, which passes here and leaves the verdict to read().
    const QSize claimed = reader.size();
    if (claimed.width() > PatternViewPrivate::kMaximumSide || claimed.height() > PatternViewPrivate::kMaximumSide) {
        VL_LOG(QStringLiteral("Pattern file \"%1\" skipped: %2 x %3 pixels is too large.")
                   .arg(file)
                   .arg(claimed.width())
                   .arg(claimed.height()));
        return QImage();
    }
    QImage image = reader.read();
    // A file that does not exist gives a null image without a log line; other read errors are
    // logged.
    if (image.isNull() && reader.error() != QImageReader::FileNotFoundError)
        VL_LOG(QStringLiteral("Pattern file \"%1\" skipped: %2").arg(file, reader.errorString()));
    return image;
}

PatternViewPrivate::PatternViewPrivate(QWidget* parent)
    : QGraphicsView(parent)
{
}

PatternViewPrivate::~PatternViewPrivate()
{
    // The scene's thumbnails go with it: their selection is no choice of
    // the user's.
    if (scene())
        CutScene();
}

void PatternViewPrivate::ConnectScene()
{
    // The connection is cut and made many times; UniqueConnection keeps a repeated call from
    // running the slot twice per change.
    connect(scene(), &QGraphicsScene::selectionChanged, this, &PatternViewPrivate::SelectionChanged,
            Qt::UniqueConnection);
}

void PatternViewPrivate::CutScene()
{
    disconnect(scene(), &QGraphicsScene::selectionChanged, this, &PatternViewPrivate::SelectionChanged);
}

bool PatternViewPrivate::AddItem(const QString& file, const QString& name)
{
    const QImage image = VLReadPatternFile(file);
    if (image.isNull())
        return false;
    if (m_files.contains(file)) {
        VL_LOG(QStringLiteral("Error add item, element with file name \"%1\"  already exist.").arg(file));
        return false;
    }
    m_files.append(file);
    const double ratio = VLPixelRatioRound::GetPixelRatio();
    // The picture is scaled to device pixels and then tagged with the ratio, so it still covers
    // m_itemSize in the scene: 32 x 32 at ratio 1.5 becomes 48 x 48 pixels drawn as 32 x 32.
    const QSize target(qRound(m_itemSize.width() * ratio), qRound(m_itemSize.height() * ratio));
    QPixmap pixmap = QPixmap::fromImage(image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                                        Qt::NoOpaqueDetection);
    pixmap.setDevicePixelRatio(ratio);
    auto* item = new QGraphicsPixmapItem(pixmap);
    m_itemsByFile.insert(file, item);
    m_filesByItem.insert(item, file);
    item->setData(0, name);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    item->setFlag(QGraphicsItem::ItemIsFocusable);
    if (!scene()) {
        auto* created = new QGraphicsScene(this);
        setScene(created);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ConnectScene();
    }
    scene()->addItem(item);
    Arrange();
    return true;
}

void PatternViewPrivate::RemoveItem(const QString& file)
{
    QGraphicsPixmapItem* item = m_itemsByFile.take(file);
    if (item) {
        m_filesByItem.remove(item);
        // The stored index stays: a removal is no choice of the user's.
        if (scene())
            CutScene();
        delete item;
        if (scene())
            ConnectScene();
    }
    m_files.removeOne(file);
}

void PatternViewPrivate::RemoveItem(int index)
{
    if (index >= 0 && index < m_files.size())
        RemoveItem(m_files.at(index));
}

bool PatternViewPrivate::SelectItem(int index)
{
    // Asking for the index already stored counts as no change: it returns false and emits nothing.
    if (index < 0 || index >= m_files.size() || index == m_currentIndex)
        return false;
    m_currentIndex = index;
    QGraphicsPixmapItem* item = m_itemsByFile.value(m_files.at(index), nullptr);
    if (!item)
        return false;
    if (scene()) {
        CutScene();
        scene()->clearSelection();
        item->setSelected(true);
        ConnectScene();
    }
    ensureVisible(item, 50, 50);
    emit ItemSelected(index);
    return true;
}

bool PatternViewPrivate::SelectItem(const QString& file)
{
    if (!m_itemsByFile.contains(file))
        return false;
    return SelectItem(m_files.indexOf(file));
}

int PatternViewPrivate::CurrentIndex() const
{
    if (!scene())
        return -1;
    // The answer comes from what is selected in the scene, not from m_currentIndex, which a
    // removal leaves as it was.
    const QList<QGraphicsItem*> selected = scene()->selectedItems();
    if (selected.isEmpty() || !m_filesByItem.contains(selected.first()))
        return -1;
    return m_files.indexOf(m_filesByItem.value(selected.first()));
}

void PatternViewPrivate::SelectionChanged()
{
    if (!scene())
        return;
    // The focused item becomes the single selected one, even if a Ctrl click added it to a
    // selection. The signal is cut meanwhile, or clearSelection() would enter this slot again.
    if (QGraphicsItem* focus = scene()->focusItem()) {
        CutScene();
        scene()->clearSelection();
        focus->setSelected(true);
        ConnectScene();
        const int index = m_filesByItem.contains(focus) ? m_files.indexOf(m_filesByItem.value(focus)) : -1;
        if (index == m_currentIndex)
            return;
        m_currentIndex = index;
        emit ItemSelected(index);
    } else if (m_currentIndex != -1) {
        m_currentIndex = -1;
        emit ItemSelected(-1);
    }
}

void PatternViewPrivate::SetItemSize(const QSize& size)
{
    m_itemSize = size;
    if (scene())
        Arrange();
}

void PatternViewPrivate::Arrange()
{
    if (!scene())
        return;
    const int cellWidth = m_itemSize.width() + 2;
    const int cellHeight = m_itemSize.height() + 2;
    // At 32 x 32 a cell is 34 pixels wide, so a viewport of 100 holds 2 columns and item 3 lands
    // at (34, 34). The lower limit of 1 keeps a viewport narrower than a cell from giving a zero
    // divisor below.
    const int columns = std::max(1, viewport()->width() / cellWidth);
    for (int k = 0; k < m_files.size(); ++k) {
        if (QGraphicsPixmapItem* item = m_itemsByFile.value(m_files.at(k), nullptr))
            item->setPos(cellWidth * (k % columns), cellHeight * (k / columns));
    }
    const int count = m_files.size();
    // A started row counts as a whole one: 5 items in 2 columns give 2 + 1 = 3 rows.
    const int rows = count / columns + (count % columns ? 1 : 0);
    scene()->setSceneRect(0, 0, columns * m_itemSize.width(), rows * cellHeight);
    viewport()->update();
}

void PatternViewPrivate::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    Arrange();
}

void PatternViewPrivate::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (QGraphicsItem* item = itemAt(event->pos())) {
        if (m_filesByItem.contains(item))
            emit ItemDoubleClicked(m_files.indexOf(m_filesByItem.value(item)));
    }
    QGraphicsView::mouseDoubleClickEvent(event);
}
