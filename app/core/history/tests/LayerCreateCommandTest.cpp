// The layers panel's new raster and text layers under undo, and the panel
// selection that every layer-structure step carries.
#include "KestLayerFixture.h"

#include "KestDocumentSnapshot.h"
#include "LayerCreateCommand.h"
#include "LayerCreateCommandData.h"

#include <QStandardItemModel>

namespace {

class LayerCreateTest : public KestLayerFixture
{
protected:
    LayerCreateCommandData* Raster(unsigned int index, const QString& name, QItemSelectionModel* panel)
    {
        auto* data = new LayerCreateCommandData(panel, LayerCreateCommandData::RasterLayer, -1);
        data->SetLayerId(index);
        data->SetLayerName(name);
        data->SetBlendMode(5);
        data->SetOpacity(0.4);
        data->SetLayerPos(QPoint(3, 4));
        return data;
    }
};

// A plain model of rows for the selection alone.
struct Rows
{
    explicit Rows(int count)
    {
        for (int i = 0; i < count; ++i)
            model.appendRow(new QStandardItem(QString::number(i)));
    }
    QStandardItemModel model;
    QItemSelectionModel selection{&model};
};

} // namespace

// Raster layer at index 1 of a document with only the cache layer: the
// first layer with its name and settings; undo takes it away; a redo after
// the payload went through the undo file makes it again, the name kept in
// memory.
TEST_F(LayerCreateTest, ARasterLayerComesAndGoes)
{
    const KestDocumentSnapshot empty = KestDocumentSnapshot::Take(document);
    Push(new LayerCreateCommand(document, true), Raster(1, QStringLiteral("New"), selection.get()));
    ASSERT_EQ(document->GetLayerCount(), 2u);
    const KestDocumentSnapshot made = KestDocumentSnapshot::Take(document);
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("New"));
    EXPECT_EQ(document->GetLayerBlendMode(1), 5);
    EXPECT_DOUBLE_EQ(document->GetLayerOpacity(1), 0.4);
    EXPECT_EQ(document->GetLayerRect(1).topLeft(), QPoint(3, 4));
    EXPECT_EQ(document->GetDocumentState(), 1);

    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(empty), "");
    EXPECT_EQ(document->GetDocumentState(), 0);
    Flush();
    stack->redo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(made), "");
    EXPECT_EQ(document->GetDocumentState(), 1);
}

// A text layer with only index, name, blend mode and opacity set: empty
// text, default font, black, no deformation, render mode 1, untransformed.
// A group index places the layer in that group.
TEST_F(LayerCreateTest, ATextLayerTakesTheDefaultsAndItsGroup)
{
    ASSERT_TRUE(document->InsertLayer(QStringLiteral("Inside"), 1));
    ASSERT_TRUE(document->CreateGroupFromLayers(QStringLiteral("G"), 0, Qt::transparent, 1.0, {1}, 1));
    auto* data = new LayerCreateCommandData(nullptr, LayerCreateCommandData::TextLayer, -1);
    data->SetLayerId(2);
    data->SetLayerName(QStringLiteral("Text"));
    data->SetBlendMode(0);
    data->SetOpacity(1.0);
    data->SetGroup(1);
    Push(new LayerCreateCommand(document, true), data);

    ASSERT_EQ(document->GetLayerType(2), KTDocumentInterface::TextLayer);
    EXPECT_EQ(document->GetLayerText(2), QString());
    EXPECT_EQ(document->GetLayerFont(2), QFont());
    EXPECT_EQ(document->GetLayerTextBrush(2), QBrush(Qt::black, Qt::SolidPattern));
    EXPECT_EQ(document->GetDeformationStyle(2), 0);
    EXPECT_EQ(document->GetTextRenderMode(2), 1);
    EXPECT_EQ(document->GetTextPosition(2), QPoint());
    EXPECT_TRUE(document->GetTextTransformation(2).isIdentity());
    EXPECT_EQ(document->GetLayerGroup(2), 1u);
}

// The selection each step leaves: the first redo clears the panel, undo
// shows the rows from before the push, every later redo the rows shown
// when it was undone; the two alternate.
TEST_F(LayerCreateTest, StepsAlternateBetweenTwoSelections)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(document->InsertLayer(QStringLiteral("L%1").arg(i), 1));
    Select({0, 2});
    Push(new LayerCreateCommand(document, true), Raster(4, QStringLiteral("New"), selection.get()));
    EXPECT_TRUE(SelectedRows().isEmpty());
    EXPECT_FALSE(selection->currentIndex().isValid());
    Select({1});
    stack->undo();
    EXPECT_EQ(SelectedRows(), QList<int>({0, 2}));
    for (int i = 0; i < 2; ++i) {
        Flush();
        stack->redo();
        EXPECT_EQ(SelectedRows(), QList<int>({1}));
        Flush();
        stack->undo();
        EXPECT_EQ(SelectedRows(), QList<int>({0, 2}));
    }
    // Without a panel the layer is still made.
    Push(new LayerCreateCommand(document, true), Raster(1, QStringLiteral("Quiet"), nullptr));
    EXPECT_EQ(document->GetLayerName(1), QStringLiteral("Quiet"));
}

// An index outside the layer table (the cache layer's, past the bottom, a
// negative one) is refused: no layer, no step of the document state, the
// panel's selection kept, and its undo takes nothing away. The bottom
// itself is a place for a new layer.
TEST_F(LayerCreateTest, AnIndexOutsideTheTableIsRefused)
{
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(document->InsertLayer(QStringLiteral("L%1").arg(i), 1));
    KestSettleOpacity(document);
    const KestDocumentSnapshot before = KestDocumentSnapshot::Take(document);
    for (const int index : {0, 4, 100, -1, -2}) {
        Select({1});
        {
            LogCapture capture;
            Push(new LayerCreateCommand(document, true),
                 Raster(unsigned(index), QStringLiteral("New"), selection.get()));
            EXPECT_TRUE(capture.Has(QStringLiteral("The layer index is outside the layer table."))) << index;
        }
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << index;
        EXPECT_EQ(document->GetDocumentState(), 0) << index;
        EXPECT_EQ(SelectedRows(), QList<int>({1})) << index;
        Flush();
        stack->undo();
        EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "") << index;
        EXPECT_EQ(document->GetDocumentState(), 0) << index;
        stack->clear();
    }
    Push(new LayerCreateCommand(document, true), Raster(3, QStringLiteral("Bottom"), nullptr));
    ASSERT_EQ(document->GetLayerCount(), 4u);
    EXPECT_EQ(document->GetLayerName(3), QStringLiteral("Bottom"));
    EXPECT_EQ(document->GetLayerRect(3).topLeft(), QPoint(3, 4));
    Flush();
    stack->undo();
    EXPECT_EQ(KestDocumentSnapshot::Take(document).Difference(before), "");
}

// Saving while nothing is selected keeps the rows saved before; rows that
// no longer exist are skipped, the last valid one becomes current.
TEST(SelectionData, RowsOutsideTheModelAreSkipped)
{
    Rows rows(3);
    LayerCreateCommandData data(&rows.selection, LayerCreateCommandData::RasterLayer, -1);
    rows.selection.select(rows.model.index(2, 0), QItemSelectionModel::Select);
    rows.selection.select(rows.model.index(0, 0), QItemSelectionModel::Select);
    data.copyCurrentSelection();
    rows.selection.clear();
    data.copyCurrentSelection(); // nothing selected: the saved rows stay
    data.swapSelection();
    rows.model.removeRow(2);
    data.selectNew();
    QList<int> selected;
    for (const QModelIndex& index : rows.selection.selectedIndexes())
        selected.append(index.row());
    EXPECT_EQ(selected, QList<int>({0}));
    EXPECT_EQ(rows.selection.currentIndex().row(), 0);

    // The copy carries the rows; a null model makes every call do nothing.
    LayerCreateCommandData copy(nullptr, LayerCreateCommandData::RasterLayer, -1);
    static_cast<SelectionData&>(copy) = data;
    rows.selection.clear();
    copy.selectNew();
    EXPECT_EQ(rows.selection.selectedIndexes().size(), 1);
    LayerCreateCommandData none(nullptr, LayerCreateCommandData::RasterLayer, -1);
    none.copyCurrentSelection();
    none.selectNew();
    none.swapSelection();
}
