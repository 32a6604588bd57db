/*
 * Creates a raster or text layer on redo and deletes it on undo. Redo collects the values from the
 * record and checks the index before it touches the document, so a record that cannot be read
 * leaves the document unchanged. m_created links the two directions: redo sets it once the layer
 * is complete, and undo deletes nothing without it. In both directions the selection is copied
 * before the layer table changes and updated afterwards.
 */
#include "LayerCreateCommand.h"

#include "KestCommandDataType.h"
#include "KestCommandSupport.h"
#include "LayerCreateCommandData.h"
#include "LogDebug.h"

#include <QMatrix4x4>

LayerCreateCommand::LayerCreateCommand(KTDocumentInterface* document, bool flag)
    : m_document(document)
    , m_flag(flag)
{
}

LayerCreateCommand::~LayerCreateCommand() = default;

void LayerCreateCommand::RedoExecute(KestCommandData* data)
{
    auto* create = KEST_CHECKED_DATA(LayerCreateCommandData, m_document, data, KestDataType_LayerCreateCommandData);
    if (!create)
        return;
    unsigned int index = 0;
    unsigned int blendMode = 0;
    unsigned int group = 0;
    double opacity = 1.0;
    QString name;
    QPoint position;
    // Index, blend mode, group and opacity live in the payload that can be released; a record not
    // read back since then stops here.
    if (!create->GetLayerId(index) || !create->GetLayerName(name) || !create->GetBendMode(blendMode) ||
        !create->GetGroup(group) || !create->GetOpacity(opacity) || !create->GetLayerPos(position)) {
        KEST_LOG_DEBUG(QStringLiteral("Internal error."));
        return;
    }
    // Index 0 is the cache layer and the document would append a layer
    // asked for past the bottom, so that every later step here would miss it.
    m_created = false;
    // With a layer count of 3 the indices 1 to 3 pass, while 0 and 4 are refused.
    if (index == 0 || index > m_document->GetLayerCount()) {
        KEST_LOG_DEBUG(QStringLiteral("The layer index is outside the layer table."));
        return;
    }
    QString text;
    QFont font;
    QColor color;
    int style = 0;
    bool orientation = false;
    double bend = 0.0;
    double hDistortion = 0.0;
    double vDistortion = 0.0;
    int renderMode = 1;
    VLImageRGBA32 image;
    QPoint textPosition;
    const bool isText = create->GetLayerType() == LayerCreateCommandData::TextLayer;
    if (isText &&
        (!create->GetText(text) || !create->GetTextFont(font) || !create->GetTextColor(color) ||
         !create->GetTextStyle(style) || !create->GetTextOrientation(orientation) || !create->GetTextBend(bend) ||
         !create->GetTextHDistortion(hDistortion) || !create->GetTextVDistortion(vDistortion) ||
         !create->GetRenderMode(renderMode) || !create->GetLayerImage(image) ||
         !create->GetTextPosition(textPosition))) {
        KEST_LOG_DEBUG(QStringLiteral("Internal error."));
        return;
    }

    // Called before the insertion moves the rows; selectNew and swapSelection follow once the
    // layer is complete.
    create->copyCurrentSelection();
    if (!(isText ? m_document->InsertTextLayer(name, index) : m_document->InsertLayer(name, index))) {
        KEST_LOG_DEBUG(QStringLiteral("The layer cannot be created."));
        return;
    }
    if (!isText) {
        // The record's image is read for text layers alone, so a raster layer gets its position
        // here and no pixels.
        m_document->SetLayerPosition(index, position);
    } else {
        m_document->SetTextPosition(index, textPosition);
        m_document->SetLayerFont(index, font);
        m_document->SetLayerTextBrush(index, QBrush(color, Qt::SolidPattern));
        m_document->SetDeformationStyle(index, style);
        m_document->SetDeformationOrientation(index, orientation);
        m_document->SetDeformationBend(index, bend);
        m_document->SetDeformationHDistortion(index, hDistortion);
        m_document->SetDeformationVDistortion(index, vDistortion);
        // An identity matrix: the new text starts without a transformation.
        m_document->SetTextTransformation(index, QMatrix4x4());
        m_document->SetTextRenderMode(index, renderMode);
        m_document->SetLayerText(index, text);
        m_document->SetLayerPosition(index, position);
        m_document->SetLayerImage(index, image);
    }
    m_document->SetLayerGroup(index, group, false);
    m_document->UpdateClippingMasks({index});
    m_document->SetLayerBlendMode(index, int(blendMode));
    m_document->SetLayerOpacity(index, opacity);
    m_document->SetLayerName(index, name);
    // Reached after the early returns, so a refused or failed redo leaves this false and the
    // following undo changes nothing.
    m_created = true;
    KestStepDocumentState(m_document, +1);
    create->selectNew();
    create->swapSelection();
}

void LayerCreateCommand::UndoExecute(KestCommandData* data)
{
    auto* create = KEST_CHECKED_DATA(LayerCreateCommandData, m_document, data, KestDataType_LayerCreateCommandData);
    if (!create)
        return;
    unsigned int index = 0;
    if (!create->GetLayerId(index)) {
        KEST_LOG_DEBUG(QStringLiteral("Internal error."));
        return;
    }
    // Only a layer the redo made is taken away.
    if (!m_created)
        return;
    create->copyCurrentSelection();
    m_document->DeleteLayer(index);
    // Cleared so that a second undo without a redo in between cannot delete whatever layer has
    // moved to this index.
    m_created = false;
    create->selectNew();
    create->swapSelection();
    KestStepDocumentState(m_document, -1);
}
