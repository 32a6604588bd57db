/*
 * Replays and reverts four edits of the colour sample list: adding, removing, clearing and moving
 * points. RedoExecute and UndoExecute share one path: Check rejects foreign data or a missing
 * document, Redo or Undo changes the model according to the data type, and the document state is
 * stepped. The command also writes to its data: just before a point leaves the model, its display
 * format and radius are recorded there, and the opposite direction applies them when the point
 * returns. Undo therefore expects the model as the matching redo left it.
 */
#include "ColorSamplesCommand.h"

#include "ColorSamplesCommandData.h"
#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <KTColorSampleModel.h>

namespace {

using Format = KTColorSampleModel::SampleFormat;

// A row the model does not have is logged and left alone: the model's
// throwing accessors would otherwise carry the error out of the history.
bool ValidRow(const KTColorSampleModel* model, int row, bool inserting)
{
    if (row >= 0 && row < model->rowCount() + (inserting ? 1 : 0))
        return true;
    KEST_LOG_DEBUG(QStringLiteral("Wrong sample row = %1").arg(row));
    return false;
}

// A dragged point moved by its offset: forward (+1) or back (-1).
void Drag(KTColorSampleModel* model, KestCommandData* data, int direction)
{
    int row = 0;
    QPoint offset, point;
    if (static_cast<ColorSamplesCommandDataMove*>(data)->GetData(row, offset) && ValidRow(model, row, false) &&
        model->GetPoint(row, point))
        model->SetPoint(row, point + direction * offset);
}

} // namespace

ColorSamplesCommand::ColorSamplesCommand(KTDocumentInterface* document)
    : m_document(document)
{
}

bool ColorSamplesCommand::Check(KestCommandData* data) const
{
    // Null data is treated as the empty type and so ends in the default branch. The types accepted
    // here are the ones Redo and Undo handle; a new type needs a case in all three switches.
    switch (data ? data->GetDataType() : KestDataType_EmptyCommandData) {
    case KestDataType_ColorSamplesCommandDataAdd:
    case KestDataType_ColorSamplesCommandDataRemove:
    case KestDataType_ColorSamplesCommandDataClear:
    case KestDataType_ColorSamplesCommandDataMove:
        break;
    default:
        KEST_LOG_DEBUG(QStringLiteral("Error input data."));
        return false;
    }
    if (!m_document) {
        KEST_LOG_DEBUG(QStringLiteral("Error command. No Document."));
        return false;
    }
    return true;
}

void ColorSamplesCommand::RedoExecute(KestCommandData* data)
{
    if (!Check(data))
        return;
    if (KTColorSampleModel* model = m_document->GetColorSamples())
        Redo(model, data);
    // Stepped even if the model is missing or Redo returned early; UndoExecute does the same in
    // reverse, which keeps the two in balance.
    KestStepDocumentState(m_document, +1);
}

void ColorSamplesCommand::UndoExecute(KestCommandData* data)
{
    if (!Check(data))
        return;
    if (KTColorSampleModel* model = m_document->GetColorSamples())
        Undo(model, data);
    KestStepDocumentState(m_document, -1);
}

// Expects a model that is not null and data that passed Check, since each case casts by type
// alone.
void ColorSamplesCommand::Redo(KTColorSampleModel* model, KestCommandData* data)
{
    switch (data->GetDataType()) {
    case KestDataType_ColorSamplesCommandDataAdd: {
        auto* add = static_cast<ColorSamplesCommandDataAdd*>(data);
        QPoint point;
        if (!add->GetSamplePoint(point))
            return;
        // The new point goes to the end, which is why undo can take the last row without a stored
        // index.
        const int row = model->rowCount();
        model->InsertPoint(row, point, QColor());
        model->SetDisplayFormat(row, Format(add->GetDisplayFormat()));
        model->SetSampleRadius(row, add->GetSampleRadius());
        return;
    }
    case KestDataType_ColorSamplesCommandDataRemove: {
        auto* remove = static_cast<ColorSamplesCommandDataRemove*>(data);
        int row = 0;
        QPoint point;
        Format format = KTColorSampleModel::SampleRGB;
        int radius = 0;
        // Cleared first, so that a redo that returns early below leaves undo nothing to put back.
        remove->SetRemoved(false);
        if (!remove->GetSamplePoint(row, point) || !ValidRow(model, row, false))
            return;
        // Must be read before RemovePoint, as afterwards the row is gone or belongs to another
        // point.
        model->GetDisplayFormat(row, format);
        model->GetSampleRadius(row, radius);
        remove->SetDisplayFormat(format);
        remove->SetSampleRadius(radius);
        model->RemovePoint(row);
        remove->SetRemoved(true);
        return;
    }
    case KestDataType_ColorSamplesCommandDataClear: {
        auto* clear = static_cast<ColorSamplesCommandDataClear*>(data);
        std::vector<int> formats, radii;
        // One entry is pushed for each row, so index i in both lists belongs to row i. The points
        // themselves are not recorded here; undo takes them from the data's own list.
        for (int row = 0; row < model->rowCount(); ++row) {
            Format format = KTColorSampleModel::SampleRGB;
            int radius = 0;
            model->GetDisplayFormat(row, format);
            model->GetSampleRadius(row, radius);
            formats.push_back(format);
            radii.push_back(radius);
        }
        clear->SetDisplayFormats(formats);
        clear->SetSampleRadii(radii);
        model->removeRows(0, model->rowCount());
        return;
    }
    case KestDataType_ColorSamplesCommandDataMove:
        Drag(model, data, +1);
        return;
    }
}

void ColorSamplesCommand::Undo(KTColorSampleModel* model, KestCommandData* data)
{
    switch (data->GetDataType()) {
    case KestDataType_ColorSamplesCommandDataAdd: {
        const int last = model->rowCount() - 1;
        if (last < 0)
            return;
        auto* add = static_cast<ColorSamplesCommandDataAdd*>(data);
        Format format = KTColorSampleModel::SampleRGB;
        int radius = 0;
        // The sample may have been given another format or radius since it was added. Recording
        // the present values lets the next redo bring them back.
        model->GetDisplayFormat(last, format);
        model->GetSampleRadius(last, radius);
        add->SetDisplayFormat(format);
        add->SetSampleRadius(radius);
        model->RemovePoint(last);
        return;
    }
    case KestDataType_ColorSamplesCommandDataRemove: {
        auto* remove = static_cast<ColorSamplesCommandDataRemove*>(data);
        int row = 0;
        QPoint point;
        // The row counts as an insert position: if the last of 3 points was removed, row 2 equals
        // the present row count and is still accepted.
        if (!remove->IsRemoved() || !remove->GetSamplePoint(row, point) || !ValidRow(model, row, true))
            return;
        // Reset so that a second undo without a redo between them does not insert the point twice.
        remove->SetRemoved(false);
        model->InsertPoint(row, point, QColor());
        model->SetDisplayFormat(row, Format(remove->GetDisplayFormat()));
        model->SetSampleRadius(row, remove->GetSampleRadius());
        return;
    }
    case KestDataType_ColorSamplesCommandDataClear: {
        auto* clear = static_cast<ColorSamplesCommandDataClear*>(data);
        std::vector<QPoint> points;
        std::vector<int> formats, radii;
        if (!clear->GetData(points))
            return;
        clear->GetDisplayFormats(formats);
        clear->GetSampleRadii(radii);
        // The formats and radii were recorded one per row at the redo; a
        // list of another length gives the rows it lacks the plain format
        // and the plain radius.
        if (formats.size() != points.size())
            KEST_LOG_DEBUG(QStringLiteral("Error to get display formats."));
        for (size_t i = 0; i < points.size(); ++i) {
            // Points are appended in list order, so on an emptied model point i returns to row i.
            const int row = model->rowCount();
            model->InsertPoint(row, points[i], QColor());
            // With 3 points and 2 formats, the third point gets SampleRGB.
            model->SetDisplayFormat(row, Format(i < formats.size() ? formats[i] : KTColorSampleModel::SampleRGB));
            if (i < radii.size())
                model->SetSampleRadius(row, radii[i]);
        }
        return;
    }
    case KestDataType_ColorSamplesCommandDataMove:
        Drag(model, data, -1);
        return;
    }
}
