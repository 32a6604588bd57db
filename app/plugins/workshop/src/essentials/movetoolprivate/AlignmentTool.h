#pragma once

// The align and distribute operations of the move tool's option bar on the
// layers chosen in the layers panel of the current document view: six
// aligns (one layer or more) and eight distributes (three or more) to the
// canvas or to the chosen layers themselves ("Align To:"). Each operation
// moves raster and text layers (their masks along, text transformations
// shifted) and records one history row. The bar's button states follow the
// number of layers an operation would take.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <vector>

class AlignmentCommandData;
class KTDocumentViewAdapter;
class VLMoveToolbar;

class AlignmentTool : public QObject
{
    Q_OBJECT

public:
    enum Operation
    {
        AlignLeft,
        AlignRight,
        AlignTop,
        AlignBottom,
        AlignHorizontal,
        AlignVertical,
        DistributeLeft,
        DistributeRight,
        DistributeTop,
        DistributeBottom,
        DistributeHorizontal,
        DistributeVertical,
        SpacingHorizontal,
        SpacingVertical
    };

    // view: the current document view's adapter when asked (null: none).
    AlignmentTool(VLMoveToolbar* bar, std::function<KTDocumentViewAdapter*()> view, QObject* parent = nullptr);

    // Runs one operation as the bar's button does.
    void Run(Operation operation);
    // The layers (1-based indices) an operation would move.
    std::vector<unsigned> LayerSet() const;
    // Puts the bar's buttons in step with the chosen layers.
    void UpdateBar();

private:
    struct Item
    {
        unsigned index;
        QRect rect;
    };
    bool Place(const std::vector<Item>& items, Operation operation, bool canvas, const QRect& canvasRect,
               AlignmentCommandData* data);
    void MoveLayer(unsigned index, const QPoint& from, const QPoint& to, AlignmentCommandData* data);

    VLMoveToolbar* m_bar;
    std::function<KTDocumentViewAdapter*()> m_view;
};
