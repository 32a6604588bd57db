/*
 * Aligns or distributes the chosen layers when a button of the bar is clicked. The constructor
 * wires the buttons to Run, which checks the document and its locks, gathers rectangles through
 * LayerSet and hands them to Place. Place works out new positions along one axis and calls
 * MoveLayer, which moves the layer in the document at once and writes its old and new places into
 * the command data. Run then pushes one command with that data, so the layers already stand at
 * their new places when it reaches the undo stack.
 */
#include "AlignmentTool.h"

#include "AlignmentCommand.h"
#include "AlignmentCommandData.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTDocumentViewAdapter.h"
#include "KTMdiArea.h"
#include "KTMessageBox.h"
#include "KestCommand.h"
#include "KestUndoStack.h"
#include "TransformationThread.h"
#include "VLDiagnostics.h"
#include "VLDocumentView.h"
#include "VLMenuAlignmentWidget.h"
#include "VLMoveToolbar.h"
#include "VLStringHelper.h"
#include "VLUID.h"

#include <QCoreApplication>
#include <QImage>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMatrix4x4>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

struct OperationRow
{
    const char* text;
    const QString* icon;
    const char* image;
};

// The table is indexed by the enum's value, so its rows must stay in the order of Operation, and a
// new operation needs its row at the matching place.
const OperationRow& RowOf(AlignmentTool::Operation operation)
{
    static const OperationRow rows[] = {
        {"Left alignment", &VLUID::HISTORY_ALIGN_LEFT, "theme:align_left_edges_history.png"},
        {"Right alignment", &VLUID::HISTORY_ALIGN_RIGHT, "theme:align_right_edges_history.png"},
        {"Top alignment", &VLUID::HISTORY_ALIGN_TOP, "theme:align_top_edges_history.png"},
        {"Bottom alignment", &VLUID::HISTORY_ALIGN_BOTTOM, "theme:align_bottom_edges_history.png"},
        {"Horizontal alignment", &VLUID::HISTORY_ALIGN_HORIZONTAL, "theme:align_horizontal_centers_history.png"},
        {"Vertical alignment", &VLUID::HISTORY_ALIGN_VERTICAL, "theme:align_vertical_centers_history.png"},
        {"Distribute Left", &VLUID::HISTORY_DISTRIBUTE_LEFT, "theme:distribute_left_edges_history.png"},
        {"Distribute Right", &VLUID::HISTORY_DISTRIBUTE_RIGHT, "theme:distribute_right_edges_history.png"},
        {"Distribute Top", &VLUID::HISTORY_DISTRIBUTE_TOP, "theme:distribute_top_edges_history.png"},
        {"Distribute Bottom", &VLUID::HISTORY_DISTRIBUTE_BOTTOM, "theme:distribute_bottom_edges_history.png"},
        {"Distribute Horizontal Centers", &VLUID::HISTORY_DISTRIBUTE_HORIZONTAL,
         "theme:distribute_horizontal_centers_history.png"},
        {"Distribute Vertical Centers", &VLUID::HISTORY_DISTRIBUTE_VERTICAL,
         "theme:distribute_vertical_centers_history.png"},
        {"Horizontal Distribute Spacing", &VLUID::HISTORY_DISTRIBUTE_SPACING_HORIZONTAL,
         "theme:distribute_horizontally_history.png"},
        {"Vertical Distribute Spacing", &VLUID::HISTORY_DISTRIBUTE_SPACING_VERTICAL,
         "theme:distribute_vertically_history.png"},
    };
    return rows[operation];
}

QString AlignText(const char* text)
{
    return QCoreApplication::translate("AlignmentTool", text);
}

// One axis of a rectangle: its start and its extent.
int Start(const QRect& rect, bool horizontal)
{
    return horizontal ? rect.left() : rect.top();
}

int Extent(const QRect& rect, bool horizontal)
{
    return horizontal ? rect.width() : rect.height();
}

QRect Placed(const QRect& rect, bool horizontal, int start)
{
    return horizontal ? QRect(QPoint(start, rect.top()), rect.size()) : QRect(QPoint(rect.left(), start), rect.size());
}

} // namespace

AlignmentTool::AlignmentTool(VLMoveToolbar* bar, std::function<KTDocumentViewAdapter*()> view, QObject* parent)
    : QObject(parent), m_bar(bar), m_view(std::move(view))
{
    for (int op = AlignLeft; op <= SpacingVertical; ++op) {
        const OperationRow& row = RowOf(Operation(op));
        const QImage icon(VLStringHelper::DPIAdjustImageName(QLatin1String(row.image)));
        // An icon that cannot be loaded is skipped. The icons are set even when there is no bar to
        // connect.
        if (!icon.isNull())
            KestCommand::SetIcon(*row.icon, icon);
    }
    if (!m_bar)
        return;
    const std::pair<void (VLMoveToolbar::*)(), Operation> buttons[] = {
        {&VLMoveToolbar::LeftAlignmentClicked, AlignLeft},
        {&VLMoveToolbar::RightAlignmentClicked, AlignRight},
        {&VLMoveToolbar::TopAlignmentClicked, AlignTop},
        {&VLMoveToolbar::BottomAlignmentClicked, AlignBottom},
        {&VLMoveToolbar::HorizontalAlignmentClicked, AlignHorizontal},
        {&VLMoveToolbar::VerticalAlignmentClicked, AlignVertical},
        {&VLMoveToolbar::LeftDistributeClicked, DistributeLeft},
        {&VLMoveToolbar::RightDistributeClicked, DistributeRight},
        {&VLMoveToolbar::TopDistributeClicked, DistributeTop},
        {&VLMoveToolbar::BottomDistributeClicked, DistributeBottom},
        {&VLMoveToolbar::HorizontalDistributeClicked, DistributeHorizontal},
        {&VLMoveToolbar::VerticalDistributeClicked, DistributeVertical},
        {&VLMoveToolbar::HorizontalDistributeSpacingClicked, SpacingHorizontal},
        {&VLMoveToolbar::VerticalDistributeSpacingClicked, SpacingVertical},
    };
    for (const auto& entry : buttons) {
        // Copied out so that the lambda holds the value itself and not a reference to the loop's
        // entry.
        const Operation operation = entry.second;
        connect(m_bar, entry.first, this, [this, operation]() { Run(operation); });
    }
    connect(m_bar, &VLMoveToolbar::AlignmentTypeChanged, this, &AlignmentTool::UpdateBar);
}

// Answers an empty list when the document, view, selection or model is missing, which UpdateBar
// and Run both treat as nothing to move.
std::vector<unsigned> AlignmentTool::LayerSet() const
{
    std::vector<unsigned> layers;
    KTDocumentViewAdapter* adapter = m_view ? m_view() : nullptr;
    KTDocumentInterface* document = adapter ? adapter->GetDocument() : nullptr;
    VLDocumentView* view = adapter ? adapter->GetView() : nullptr;
    if (!document || !view || !view->GetLayerSelection() || !view->GetModel())
        return layers;
    QList<int> rows;
    // selectedIndexes can list a row once for each selected column, so repeated rows are dropped.
    for (const QModelIndex& index : view->GetLayerSelection()->selectedIndexes())
        if (!rows.contains(index.row()))
            rows << index.row();
    for (int row : CollectSelectedLayers(document, view->GetModel(), rows)) {
        // Panel rows count from 0 and document layers from 1, so row 0 is layer 1. Kinds other
        // than raster and text are left out of the set.
        const int kind = document->GetLayerType(uint(row + 1));
        if (kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::TextLayer)
            layers.push_back(unsigned(row + 1));
    }
    return layers;
}

void AlignmentTool::UpdateBar()
{
    if (!m_bar)
        return;
    // Counts what an operation would really take, not the selected rows. Three is also the
    // smallest count for which Run accepts a distribute.
    const size_t count = LayerSet().size();
    if (count == 0)
        m_bar->DisableAllAlignment();
    else if (count == 1)
        m_bar->SetOneRowAlignment();
    else if (count == 2)
        m_bar->SetTwoRowsAlignment();
    else
        m_bar->SetMultiRowsAlignment();
}

void AlignmentTool::Run(Operation operation)
{
    KTDocumentViewAdapter* adapter = m_view ? m_view() : nullptr;
    KTDocumentInterface* document = adapter ? adapter->GetDocument() : nullptr;
    VLDocumentView* view = adapter ? adapter->GetView() : nullptr;
    if (!document || !view || adapter->IsLocked() || document->GetLockState())
        return;
    if (QItemSelectionModel* selection = view->GetLayerSelection()) {
        // The raw selection is checked here rather than LayerSet, so one chosen row with lock bit
        // 4 or 8 stops the whole operation before anything has moved, even if its kind would be
        // left out later.
        for (const QModelIndex& index : selection->selectedIndexes()) {
            if (document->GetLayerLocks(uint(index.row() + 1)) & (4u | 8u)) {
                KTMessageBox::Information(KTMdiArea::MainWindow(), AlignText("Velmora"),
                                          AlignText("Cannot align. Layer is locked."), KTMessageBox::Close,
                                          KTMessageBox::Close);
                return;
            }
        }
    }
    std::vector<Item> items;
    for (unsigned index : LayerSet())
        items.push_back({index, document->GetLayerRect(index)});
    // Relies on the enum listing the aligns before the distributes. With fewer than three layers
    // there is none between the outer two to spread, so a distribute ends without a history row.
    const bool distribute = operation >= DistributeLeft;
    if (items.empty() || (distribute && items.size() < 3))
        return;
    // Without a bar the canvas is the reference. Its rectangle is asked for below as that of layer
    // index 0.
    const bool canvas = !m_bar || m_bar->GetAlignmentType() == VLMenuAlignmentWidget::AT_CANVAS;
    auto* data = new AlignmentCommandData;
    try {
        if (!Place(items, operation, canvas, document->GetLayerRect(0), data)) {
            delete data;
            return;
        }
        auto* command = new AlignmentCommand(document, false);
        command->SetCommandData(data);
        // The command has the data from here on; clearing the pointer keeps the handler below from
        // deleting it a second time.
        data = nullptr;
        command->setText(AlignText(RowOf(operation).text));
        command->SetIcon(*RowOf(operation).icon);
        if (KestUndoStack* stack = view->GetHistory())
            stack->push(command);
        else
            delete command;
    } catch (const std::exception& error) {
        VL_LOG(QStringLiteral("Unexpected exception %1").arg(QString::fromLocal8Bit(error.what())));
        delete data;
    }
}

bool AlignmentTool::Place(const std::vector<Item>& items, Operation operation, bool canvas, const QRect& canvasRect,
                          AlignmentCommandData* data)
{
    // AlignVertical moves layers along x and AlignHorizontal along y, because they line up centres
    // on a vertical or a horizontal line. DistributeHorizontal, in contrast, does move along x.
    const bool horizontal = operation == AlignLeft || operation == AlignRight || operation == AlignVertical ||
                            operation == DistributeLeft || operation == DistributeRight ||
                            operation == DistributeHorizontal || operation == SpacingHorizontal;
    QRect all;
    for (const Item& item : items)
        all |= item.rect;
    const size_t n = items.size();
    // Moves the layer in the document and records it, but the item keeps its old rectangle; code
    // that goes on from the new place must use the answer.
    const auto move = [&](const Item& item, int start) {
        const QRect to = Placed(item.rect, horizontal, start);
        MoveLayer(item.index, item.rect.topLeft(), to.topLeft(), data);
        return to;
    };
    if (operation <= AlignVertical) {
        // A single layer is its own union and would stay where it is, so it is aligned to the
        // canvas whatever the bar says.
        const bool fromCanvas = canvas || n == 1;
        const QRect ref = fromCanvas ? canvasRect : all;
        for (const Item& item : items) {
            const int size = Extent(item.rect, horizontal);
            int start = 0;
            switch (operation) {
            case AlignLeft:
            case AlignTop:
                start = fromCanvas ? Start(canvasRect, horizontal) : Start(all, horizontal);
                break;
            case AlignRight:
            case AlignBottom:
                // The last pixel of the layer meets that of the reference: with a reference of 100
                // from 0, a layer of 30 starts at 0 + 100 - 1 - 30 + 1 = 70.
                start = Start(ref, horizontal) + Extent(ref, horizontal) - 1 - size + 1;
                break;
            default: {
                const int middle = n == 1 ? Extent(canvasRect, horizontal) / 2
                                          : Start(ref, horizontal) + Extent(ref, horizontal) / 2;
                // Both halves are cut to whole pixels: a reference of 100 from 0 and a layer of 31
                // give 50 - 15 = 35.
                start = middle - size / 2;
            }
            }
            move(item, start);
        }
        return true;
    }
    // Distribute: order by the operation's key, ties after the later one.
    std::vector<Item> order(items.rbegin(), items.rend());
    // Right and bottom edges are negated so that the farthest sorts first and the walk runs back
    // from the end: edges 49 and 99 give keys -49 and -99, and 99 leads.
    const auto key = [&](const Item& item) {
        const int start = Start(item.rect, horizontal), size = Extent(item.rect, horizontal);
        switch (operation) {
        case DistributeRight:
        case DistributeBottom:
            return -(start + size - 1);
        case DistributeHorizontal:
        case DistributeVertical:
            return start + size / 2;
        default:
            return start;
        }
    };
    // The sort must be stable: layers with equal keys keep the reversed order set up above, so the
    // one later in items comes first.
    std::stable_sort(order.begin(), order.end(), [&](const Item& a, const Item& b) { return key(a) < key(b); });
    const QRect ref = canvas ? canvasRect : all;
    const int refSize = Extent(ref, horizontal);
    Item& first = order.front();
    Item& last = order.back();
    const int wFirst = Extent(first.rect, horizontal), wLast = Extent(last.rect, horizontal);
    const bool fromEnd = operation == DistributeRight || operation == DistributeBottom;
    // On the canvas the outer two layers go to its edges, and their new rectangles are stored
    // because the steps below start from them. Otherwise the outer two stay put and only those
    // between them move.
    if (canvas) {
        first.rect = move(first, fromEnd ? refSize - wFirst : 0);
        last.rect = move(last, fromEnd ? 0 : refSize - wLast);
    }
    // Run lets in no fewer than three layers, so there are at least two gaps and no division by
    // zero.
    const double span = double(n - 1);
    switch (operation) {
    case DistributeLeft:
    case DistributeTop:
    case DistributeRight:
    case DistributeBottom: {
        // Edge to edge: an extent of 200 and three layers of 50 give (200 - 50) / 2 = 75, so left
        // edges of 0, 75 and 150. From the end the walk starts at 199, and 199 - 75 = 124 puts the
        // middle layer at 124 - 50 + 1 = 75 too.
        const double step = double(refSize - wLast) / span;
        double p = fromEnd ? Start(first.rect, horizontal) + wFirst - 1 : Start(first.rect, horizontal);
        for (size_t i = 1; i + 1 < n; ++i) {
            // Each position is cut to a whole pixel and the next step starts from the cut value: a
            // step of 33.5 from 0 gives 33, then 66.
            p = std::trunc(fromEnd ? p - step : p + step);
            const int size = Extent(order[i].rect, horizontal);
            move(order[i], fromEnd ? int(p) - size + 1 : int(p));
        }
        break;
    }
    case DistributeHorizontal:
    case DistributeVertical: {
        // Centre to centre in whole pixels: three layers of 50 on 200 give (200 - 25 - 25) / 2 =
        // 75, so the middle one has its centre at 100 and starts at 75. A remainder of the
        // division is dropped.
        const int step = (refSize - wLast / 2 - wFirst / 2) / int(n - 1);
        int p = Start(first.rect, horizontal) + wFirst / 2;
        for (size_t i = 1; i + 1 < n; ++i) {
            p += step;
            move(order[i], p - Extent(order[i].rect, horizontal) / 2);
        }
        break;
    }
    default: {
        int inner = 0;
        for (size_t i = 1; i + 1 < n; ++i)
            inner += Extent(order[i].rect, horizontal);
        const int firstEnd = Start(first.rect, horizontal) + wFirst - 1;
        // The free space is shared out between the layers: three of 50 on a canvas of 200 give
        // (150 - 49 - 50) / 2 = 25.5, and the middle one starts at 74. When the layers need more
        // room than there is, the gap is negative and they overlap.
        const double gap = double(Start(last.rect, horizontal) - firstEnd - inner) / span;
        double p = firstEnd;
        for (size_t i = 1; i + 1 < n; ++i) {
            const QRect to = move(order[i], int(std::trunc(p + gap)));
            // Goes on from the last pixel of the layer as placed, so the cut fraction is not
            // carried along.
            p = Start(to, horizontal) + Extent(to, horizontal) - 1;
        }
    }
    }
    return true;
}

void AlignmentTool::MoveLayer(unsigned index, const QPoint& from, const QPoint& to, AlignmentCommandData* data)
{
    // Run has found the adapter and the document before it calls Place, so they are not tested
    // again.
    KTDocumentViewAdapter* adapter = m_view();
    KTDocumentInterface* document = adapter->GetDocument();
    data->SetUndoLayer(index, from);
    data->SetRedoLayer(index, to);
    if (document->GetLayerType(index) == KTDocumentInterface::TextLayer) {
        const QTransform start = document->GetTextTransformation(index).toTransform();
        // The leftmost matrix applies first, so a transformed text keeps its scale and turn and is
        // then shifted by to - from, such as 30 to the right for (10, 10) to (40, 10). An identity
        // holds no place, so it gives way to a plain shift to the new position.
        const QTransform applied = start.isIdentity()
                                       ? QTransform::fromTranslate(to.x(), to.y())
                                       : start * QTransform::fromTranslate(-from.x(), -from.y()) *
                                             QTransform::fromTranslate(to.x(), to.y());
        data->SetUndoTextTransform(index, start);
        data->SetRedoTextTransform(index, QTransform::fromTranslate(to.x(), to.y()));
        document->SetTextTransformation(index, QMatrix4x4(applied));
    }
    document->SetLayerPosition(index, to);
    if (document->HasLayerMask(index)) {
        const QPoint mask = document->GetMaskRect(index).topLeft();
        // The mask is moved by the layer's shift, not to the layer's place, so a mask lying 5
        // pixels right of its layer's corner still does afterwards.
        const QPoint moved = mask + (to - from);
        data->SetUndoMask(index, mask);
        data->SetRedoMask(index, moved);
        document->SetMaskPosition(index, moved);
    }
}
