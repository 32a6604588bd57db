/*
 * Shows brushes as rows under collapsible folder rows in one graphics scene, each with a sample
 * stroke drawn by a painter of its own. New rows go to the end of m_rows, which fixes their order
 * from top to bottom; ArrangeItems works the positions out again after a folder toggle or a
 * removal. A stroke goes from the path through VLBrushPainter into m_canvas, and PaintComplete
 * copies it to m_shownImage, which paint() draws. Clicks are caught in the scene's event filter
 * and leave as SelectBrush, while BrushSelected and BrushRemoved bring in changes made elsewhere.
 * m_visibleCount and m_folders must agree with the rows, because new positions and the scene
 * height are computed from them.
 */
#include "BrushGeneralPreviewList.h"

#include "IBrush.h"
#include "KTMessageBox.h"
#include "VLBrushPainter.h"
#include "VLBrushPreviewFunction.h"

#include <KTResource.h>
#include <VLPixelRatioRound.h>
#include <VLStringHelper.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QTransform>

#include <cmath>

namespace {

// Both heights include a one-pixel gap: the selection band of a brush row is painted 50 high, the
// band of a folder row 30.
constexpr int kBrushRowHeight = 51;
constexpr int kFolderRowHeight = 31;

QPixmap PresetThemePixmap(const char* name)
{
    return QPixmap(VLStringHelper::DPIAdjustImageName(QLatin1String(name)));
}

QColor PresetThemeColor(KTResource::ConstRole role)
{
    return KTResource::GetData(role).value<QColor>();
}

// The picture cut to its visible part: the theme's arrows are drawn small
// in a square, which fitted whole to the arrow box would leave a dot.
QPixmap PresetTrimmed(const QPixmap& picture)
{
    if (picture.isNull())
        return picture;
    // ARGB32 stores one QRgb per pixel, which the cast of the scan line relies on.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect seen;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]))
                seen |= QRect(x, y, 1, 1);
    }
    return seen.isEmpty() ? picture : picture.copy(seen);
}

} // namespace

// One sine wave around the middle of the height, with an amplitude of a tenth of the height. For
// 220 x 50 the period is 200, and the stroke runs from x = 20 to x = 200; at x = 50 the sine is 1,
// so y is 25 - 5 = 20. Below a width of 41 the loop adds no point and the path holds its start
// only.
QPainterPath MakeBrushItemPath(double width, double height)
{
    const double margin = 20.0;
    const double length = width - margin;
    const double twoPi = 2.0 * M_PI;
    QPainterPath path;
    path.moveTo(margin, height / 2.0 - std::sin(twoPi * margin / length) * height * 0.1);
    for (double x = margin + 1; x <= length; x += 1.0)
        path.lineTo(x, height / 2.0 - std::sin(twoPi * x / length) * height * 0.1);
    return path;
}

// --- FolderItem -------------------------------------------------------------

FolderItem::FolderItem(const QString& name)
    : m_hoverArrow(PresetThemePixmap("theme:combo_arrow_small.png"))
    , m_normalArrow(PresetThemePixmap("theme:combo_arrow_small_disable.png"))
    , m_size(-1, -1)
    , m_name(name)
    , m_color(PresetThemeColor(KTResource::BrushSelectedColor))
    , m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
{
    // Comes before the test below, which reads the size of the icon as loaded here.
    LoadFolderIcon();
    if (m_pixelRatio != 1.0 || m_folderIcon.size() != m_iconBox) {
        m_hoverArrow = Fit(PresetTrimmed(m_hoverArrow), m_arrowBox);
        m_normalArrow = Fit(PresetTrimmed(m_normalArrow), m_arrowBox);
    }
    m_arrow = m_normalArrow;
    setAcceptHoverEvents(true);
}

FolderItem::~FolderItem() = default;

// Scales to device pixels and then sets the ratio, so that the picture takes up at most the box in
// logical units: a box of 16 x 16 at ratio 2 holds up to 32 x 32 pixels. The aspect ratio is kept,
// so one side may stay shorter.
QPixmap FolderItem::Fit(const QPixmap& picture, const QSize& box) const
{
    if (picture.isNull())
        return picture;
    QPixmap fitted = picture.scaled(box * m_pixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(m_pixelRatio);
    return fitted;
}

void FolderItem::LoadFolderIcon()
{
    m_folderIcon = PresetThemePixmap(m_open ? "theme:group_open_32.png" : "theme:group_closed_32.png");
    if (m_pixelRatio != 1.0 || m_folderIcon.size() != m_iconBox)
        m_folderIcon = Fit(m_folderIcon, m_iconBox);
}

// The stored arrows are drawn for an open folder; a closed one gets them turned by -90 degrees.
// The ratio is set again on the turned copy to keep its logical size.
QPixmap FolderItem::Turned(const QPixmap& arrow) const
{
    if (m_open || arrow.isNull())
        return arrow;
    QPixmap turned = arrow.transformed(QTransform().rotate(-90, Qt::ZAxis), Qt::FastTransformation);
    turned.setDevicePixelRatio(arrow.devicePixelRatio());
    return turned;
}

void FolderItem::ChangeOpenState()
{
    // Flipped first, because the angle and the folder icon chosen below depend on the new state.
    m_open = !m_open;
    if (!m_arrow.isNull()) {
        const double ratio = m_arrow.devicePixelRatio();
        // Turns the arrow now shown, hover or normal, instead of choosing one again: +90 on
        // opening undoes the -90 of closing.
        m_arrow = m_arrow.transformed(QTransform().rotate(m_open ? 90 : -90, Qt::ZAxis), Qt::FastTransformation);
        m_arrow.setDevicePixelRatio(ratio);
    }
    LoadFolderIcon();
    // The list answers by showing or hiding the brush rows of this folder.
    emit StateChanged(m_name);
}

void FolderItem::SetFolderSize(const QSize& size)
{
    // The scene must hear of the change while boundingRect() still gives the old size, or its
    // index and the area to repaint go stale.
    prepareGeometryChange();
    m_size = size;
}

void FolderItem::SetNewSize(const QSize& size)
{
    // Gives back the 50 that SetItemSize takes off: a list width of 300 makes brush items 250 wide
    // and folder rows 300 again.
    SetFolderSize(QSize(size.width() + 50, 30));
}

QRectF FolderItem::boundingRect() const
{
    // The size is (-1, -1) until one is set; clamping makes that an empty rectangle.
    return QRectF(0, 0, qMax(0, m_size.width()), qMax(0, m_size.height()));
}

void FolderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double r = m_pixelRatio;
    painter->fillRect(QRectF(0, 0, qMax(0, m_size.width()), 30), m_color);
    if (!m_arrow.isNull())
        painter->drawPixmap(QPointF(5, std::trunc((m_size.height() - m_arrow.height() / r) / 2 - 1)), m_arrow);
    if (!m_folderIcon.isNull())
        painter->drawPixmap(QPointF(18, 8), m_folderIcon);
    QFont font(QStringLiteral("Segoe UI"), 9, QFont::Normal);
    painter->setFont(font);
    painter->setPen(PresetThemeColor(KTResource::BrushIconColor));
    const QFontMetrics metrics(font);
    // The icon starts at x = 18, so 23 plus its logical width leaves a gap of 5 before the name.
    painter->drawText(QPointF(m_folderIcon.width() / r + 23, boundingRect().center().y() + metrics.height() / 4.0 + 2),
                      m_name);
}

void FolderItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    m_arrow = Turned(m_hoverArrow);
    update();
    QGraphicsItem::hoverEnterEvent(event);
}

void FolderItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    m_arrow = Turned(m_normalArrow);
    update();
    QGraphicsItem::hoverLeaveEvent(event);
}

// --- BrushItem --------------------------------------------------------------

BrushItem::BrushItem(IBrush* brush, const QSize& size)
    : m_brush(brush)
    , m_pixelRatio(VLPixelRatioRound::GetPixelRatio())
    , m_size(size)
    , m_selectionColor(PresetThemeColor(KTResource::BrushSelectedColor))
{
    // Must come before UpdateCanvas, which does nothing without a painter.
    SetUpPainter();
    setFlags(QGraphicsItem::ItemIsSelectable);
    if (!m_brush)
        return;
    setToolTip(m_brush->GetName());
    // Without a size no stroke is started here; it follows from paint() once SetNewPath has
    // brought one.
    if (!m_size.isEmpty()) {
        m_path = MakeBrushItemPath((m_size.width() - 2) * m_pixelRatio, (m_size.height() - 2) * m_pixelRatio);
        UpdateCanvas();
    }
    m_tip = m_brush->GetTipPixmap();
    // The pixmap counts device pixels and the box logical ones, hence the division. Smaller tips
    // keep their size.
    if (!m_tip.isNull() && (m_tip.width() / m_pixelRatio > m_iconBox.width() ||
                            m_tip.height() / m_pixelRatio > m_iconBox.height()))
        m_tip = m_tip.scaled(m_iconBox * m_pixelRatio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_tip.setDevicePixelRatio(m_pixelRatio);
}

BrushItem::~BrushItem()
{
    ReleasePainter();
}

void BrushItem::SetUpPainter()
{
    m_painter = new VLBrushPainter(this);
    m_function = new VLBrushDefaultPreviewFunction;
    // The function keeps working on m_canvas through this pointer, so the target is set again
    // whenever UpdateCanvas replaces the image.
    m_function->SetTarget(&m_canvas);
    auto* processor = new VLDefaultBrushTracePaintProcessor<VLBrushDefaultPreviewFunction>;
    processor->SetFunction(m_function);
    m_painter->SetTraceProcessor(processor);
    connect(m_painter, SIGNAL(PaintFinished()), this, SLOT(PaintComplete()));
    connect(m_painter, SIGNAL(ErrorPaint(QString)), this, SLOT(OnErrorPaint(QString)));
}

// The painter's thread stops (and takes the tracer with it) before the
// function the tracer paints with goes; a stroke under way ends first.
void BrushItem::ReleasePainter()
{
    if (!m_painter)
        return;
    disconnect(m_painter, nullptr, this, nullptr);
    if (m_painting) {
        m_painter->End();
        m_painter->WaitForFinished();
    }
    // Cleared so that UpdateCanvas can start a stroke on the next painter; left set, it would
    // return at once.
    m_painting = false;
    delete m_painter;
    m_painter = nullptr;
    delete m_function;
    m_function = nullptr;
}

QSize BrushItem::CanvasSize() const
{
    // The stroke image leaves one logical pixel free on each side and is sized in device pixels: a
    // 250 x 50 item at ratio 1.5 gives 372 x 72.
    return QSize(int((m_size.width() - 2) * m_pixelRatio), int((m_size.height() - 2) * m_pixelRatio));
}

void BrushItem::RepaintBrush()
{
    UpdateCanvas();
    update();
}

void BrushItem::SetNewPath(QPainterPath p, QSize s)
{
    // Only the geometry changes here. The stroke is redrawn when paint() finds that the canvas no
    // longer has the right size, so rows that aren't painted start no work.
    prepareGeometryChange();
    m_path = p;
    m_size = s;
    update();
}

void BrushItem::UpdateCanvas()
{
    // While a stroke is under way the canvas must not be replaced, as the painter writes to it. If
    // the size changed meanwhile, the update() in PaintComplete leads back here through paint().
    if (m_painting || !m_painter || !m_brush)
        return;
    const QSize size = CanvasSize();
    if (m_canvas.size() != size) {
        m_canvas = size.isEmpty() ? QImage() : QImage(size, QImage::Format_ARGB32);
        m_function->SetTarget(&m_canvas);
    }
    if (m_canvas.isNull())
        return;
    m_painter->SetBrush(m_brush);
    m_painter->Begin();
    m_painter->Path(m_path);
    m_painter->End();
    m_painting = true;
}

void BrushItem::PaintComplete()
{
    // A deep copy, so that the next stroke can write to m_canvas while the last finished one stays
    // on show. The canvas itself carries no pixel ratio; the copy needs it to be drawn at logical
    // size.
    m_shownImage = m_canvas.copy();
    m_shownImage.setDevicePixelRatio(m_pixelRatio);
    m_painting = false;
    update();
}

// The stroke under way ends on the old painter, whose links are cut first
// so that nothing it still reports reaches this row; a repaint then runs on
// the new painter.
void BrushItem::OnErrorPaint(QString reason)
{
    KTMessageBox::Critical(nullptr, QCoreApplication::translate("BrushItem", "Operation error."),
                           QCoreApplication::translate("BrushItem", "Cannot complete the operation. Reason: '%1'")
                               .arg(reason),
                           KTMessageBox::Close, KTMessageBox::Close);
    if (!m_painter)
        return;
    ReleasePainter();
    SetUpPainter();
    RepaintBrush();
}

QRectF BrushItem::boundingRect() const
{
    return QRectF(0, 0, m_size.width() + m_iconBox.width() + 20, m_size.height());
}

void BrushItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    // Catches up with a size that changed since the last stroke; until the new one is finished,
    // the old image is drawn.
    if (m_canvas.size() != CanvasSize())
        UpdateCanvas();
    if (option && (option->state & QStyle::State_Selected))
        painter->fillRect(QRectF(0, 0, m_iconBox.width() + m_size.width() + 20, 50), m_selectionColor);
    const double r = m_pixelRatio;
    // Centres the tip on (25, 25) in logical units: a tip 40 pixels wide at ratio 2 starts at x =
    // 25 - 10 = 15.
    if (!m_tip.isNull())
        painter->drawPixmap(QPointF(25 - m_tip.width() / (2 * r), 25 - m_tip.height() / (2 * r)), m_tip);
    if (m_brush) {
        QFont font(QStringLiteral("Arial"), 5, QFont::Normal);
        painter->setFont(font);
        painter->setPen(m_brush->GetLabelColor());
        const QString text = QString::number(m_brush->GetDefaultSize());
        // Each digit moves the start one pixel to the left: "100" begins at x = 19.
        painter->drawText(QPointF(22 - text.size(), QFontMetrics(font).height() + 40), text);
    }
    painter->drawImage(QPointF(51, 1), m_shownImage);
}

// --- BrushGeneralPreviewList -----------------------------------------------

BrushGeneralPreviewList::BrushGeneralPreviewList(QWidget* parent)
    : QGraphicsView(parent)
    , m_scene(new QGraphicsScene(this))
{
    m_scene->setBackgroundBrush(backgroundBrush());
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scene->installEventFilter(this);
    // The list listens to its own two signals, so emitting them from outside is how a selection or
    // removal reaches the rows.
    connect(this, &BrushGeneralPreviewList::BrushSelected, this, &BrushGeneralPreviewList::OnBrushSelected);
    connect(this, &BrushGeneralPreviewList::BrushRemoved, this, &BrushGeneralPreviewList::OnBrushRemoved);
}

BrushGeneralPreviewList::~BrushGeneralPreviewList()
{
    // The rows' painters stop before the scene goes.
    m_scene->removeEventFilter(this);
    m_current = nullptr;
    m_rows.clear();
    m_scene->clear();
}

BrushItem* BrushGeneralPreviewList::ItemOf(const IBrush* brush) const
{
    // Brushes are compared by pointer, and the first match wins if a brush was appended twice.
    for (QGraphicsItem* row : m_rows) {
        auto* item = dynamic_cast<BrushItem*>(row);
        if (item && item->Brush() == brush)
            return item;
    }
    return nullptr;
}

FolderItem* BrushGeneralPreviewList::FolderOf(const QString& name) const
{
    for (QGraphicsItem* row : m_rows) {
        auto* folder = dynamic_cast<FolderItem*>(row);
        if (folder && folder->GetFolderName() == name)
            return folder;
    }
    return nullptr;
}

void BrushGeneralPreviewList::UpdateSceneHeight()
{
    QRectF rect = m_scene->sceneRect();
    // Folder rows are never hidden, so all of them count. Three visible brushes under one folder
    // give 3 * 51 + 31 + 1 = 185.
    rect.setHeight(m_visibleCount * kBrushRowHeight + m_folders.size() * kFolderRowHeight + 1);
    m_scene->setSceneRect(rect);
}

// Whether a row added now should show: it follows the last row, so a brush appended after the
// hidden rows of a closed folder is hidden too. After a folder row, or in an empty list, it shows.
bool BrushGeneralPreviewList::GetVisibilityState() const
{
    if (m_rows.isEmpty())
        return true;
    QGraphicsItem* last = m_rows.last();
    return dynamic_cast<FolderItem*>(last) ? true : last->isVisible();
}

bool BrushGeneralPreviewList::AppendBrush(IBrush* brush)
{
    if (!brush)
        return false;
    if (!m_folders.contains(brush->GetFolder()))
        CreateFolder(brush->GetFolder());
    ++m_count;
    // Asked after the folder has been created but before the new row joins m_rows, since the
    // answer depends on the last row.
    const bool visible = GetVisibilityState();
    if (visible)
        ++m_visibleCount;
    auto* item = new BrushItem(brush, m_itemSize);
    m_scene->addItem(item);
    m_rows.append(item);
    item->setVisible(visible);
    // Both counts already include this row and its folder, so its own height is taken off again:
    // the first brush of the first folder lands at 51 + 31 - 51 = 31. A hidden row gets its place
    // from ArrangeItems when its folder opens.
    if (visible)
        item->setPos(0, m_visibleCount * kBrushRowHeight + m_folders.size() * kFolderRowHeight - kBrushRowHeight);
    connect(this, &BrushGeneralPreviewList::PathChanged, item, &BrushItem::SetNewPath);
    UpdateSceneHeight();
    viewport()->update();
    return true;
}

void BrushGeneralPreviewList::CreateFolder(const QString& name)
{
    m_folders.append(name);
    auto* folder = new FolderItem(name);
    folder->setPos(0, m_visibleCount * kBrushRowHeight + m_folders.size() * kFolderRowHeight - kFolderRowHeight);
    // AppendBrush creates a folder before its first brush, so the first row is a folder whose size
    // can be taken over. The very first folder uses the item size, if one has been set, or waits
    // for SizeChanged.
    if (FolderItem* first = m_rows.isEmpty() ? nullptr : dynamic_cast<FolderItem*>(m_rows.first()))
        folder->SetFolderSize(first->GetSize());
    else if (m_itemSize.isValid())
        folder->SetNewSize(m_itemSize);
    m_scene->addItem(folder);
    m_rows.append(folder);
    connect(this, &BrushGeneralPreviewList::SizeChanged, folder, &FolderItem::SetNewSize);
    connect(folder, &FolderItem::StateChanged, this, &BrushGeneralPreviewList::ChangeState);
    UpdateSceneHeight();
    viewport()->update();
}

void BrushGeneralPreviewList::Clear()
{
    m_count = 0;
    m_visibleCount = 0;
    m_folders.clear();
    // The pointers are dropped before the scene deletes the rows they point to.
    m_current = nullptr;
    m_rows.clear();
    m_scene->clear();
    UpdateSceneHeight();
    viewport()->update();
}

void BrushGeneralPreviewList::SetItemSize(const QSize& size)
{
    // The 50 is the column left of the stroke, where the tip and the size label stand.
    const QSize itemSize(size.width() - 50, size.height());
    if (itemSize == m_itemSize)
        return;
    // Stored before the signals go out; rows created later start from it.
    m_itemSize = itemSize;
    const double r = VLPixelRatioRound::GetPixelRatio();
    // The path is in device pixels, like the canvas it is painted on, while the rows receive the
    // logical size beside it.
    const QPainterPath path = MakeBrushItemPath((itemSize.width() - 2) * r, (itemSize.height() - 2) * r);
    emit PathChanged(path, m_itemSize);
    emit SizeChanged(m_itemSize);
}

void BrushGeneralPreviewList::RepaintCurrentBrush()
{
    if (auto* item = dynamic_cast<BrushItem*>(m_current))
        item->RepaintBrush();
}

void BrushGeneralPreviewList::OnBrushSelected(IBrush* brush)
{
    BrushItem* item = brush ? ItemOf(brush) : nullptr;
    // A selection that comes back for the row just clicked ends here, without scrolling. A null or
    // unknown brush leaves the selection as it is.
    if (!item || item->isSelected())
        return;
    m_scene->clearSelection();
    item->setSelected(true);
    m_current = item;
    if (!m_scene->views().isEmpty())
        m_scene->views().first()->ensureVisible(item, 50, 50);
}

void BrushGeneralPreviewList::OnBrushRemoved(IBrush* brush)
{
    BrushItem* item = brush ? ItemOf(brush) : nullptr;
    if (!item)
        return;
    m_rows.removeOne(item);
    // removeItem hands the row back to the caller, hence the delete below, which first waits for a
    // stroke under way. The folder row stays, even when it has no brushes left.
    m_scene->removeItem(item);
    if (m_current == item)
        m_current = nullptr;
    delete item;
    --m_count;
    ArrangeItems();
}

// Walks the rows once from top to bottom, flips the brushes of the toggled folder, if one is
// given, and places what is visible. Closing folder A with two brushes above folder B with one
// puts A at 0, B at 31 and its brush at 62, with m_visibleCount 1.
void BrushGeneralPreviewList::ArrangeItems(const QString* toggled)
{
    int y = 0;
    int counted = 0;
    for (QGraphicsItem* row : m_rows) {
        if (dynamic_cast<FolderItem*>(row)) {
            row->setPos(0, y);
            y += kFolderRowHeight;
            continue;
        }
        auto* item = static_cast<BrushItem*>(row);
        // Flips each row's own state, so the rows of one folder must agree on it beforehand.
        if (toggled && item->Brush() && item->Brush()->GetFolder() == *toggled)
            item->setVisible(!item->isVisible());
        if (!item->isVisible())
            continue;
        item->setPos(0, y);
        y += kBrushRowHeight;
        ++counted;
    }
    m_visibleCount = counted;
    UpdateSceneHeight();
    viewport()->update();
}

void BrushGeneralPreviewList::ChangeState(QString folder)
{
    ArrangeItems(&folder);
    // Qt deselects an item when it is hidden and ignores selecting a hidden one. m_current
    // remembers the row, so it is selected again when its folder opens.
    if (m_current)
        m_current->setSelected(true);
    m_scene->update();
}

bool BrushGeneralPreviewList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_scene || event->type() != QEvent::GraphicsSceneMousePress)
        return QGraphicsView::eventFilter(watched, event);
    const QPointF pos = static_cast<QGraphicsSceneMouseEvent*>(event)->scenePos();
    for (QGraphicsItem* row : m_scene->items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        if (auto* item = dynamic_cast<BrushItem*>(row)) {
            if (!item->isVisible() || !item->contains(item->mapFromScene(pos)))
                continue;
            // Selected before the signal, so that a receiver that answers with BrushSelected finds
            // the row already selected.
            m_scene->clearSelection();
            item->setSelected(true);
            m_current = item;
            emit SelectBrush(item->Brush());
            // The press ends here; the scene's own handling would otherwise change the selection
            // as well.
            return true;
        }
        if (auto* folder = dynamic_cast<FolderItem*>(row)) {
            if (!folder->contains(folder->mapFromScene(pos)))
                continue;
            folder->ChangeOpenState();
            folder->update();
            return true;
        }
    }
    // A press that hits no row goes on to the scene.
    return false;
}
