/*
 * Holds a text layer's image, mask and text settings, and decides what a copy takes over. A copy
 * receives the images, the settings and its own mask technical layer, while the base class gives
 * it a new lock. The fields are public and nothing here guards them, so code that shares a layer
 * between threads has to hold the layer's lock around each access.
 */
#pragma once

#include "KTLayerTechLayers.h"
#include "TextParagraphParams.h"
#include "VLLayerTemplate.h"

#include <QBrush>
#include <QFont>
#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QRect>
#include <QUndoStack>
#include <QWriteLocker>

template <class TImage>
class KTTextLayerTemplate : public VLLayerTemplate<TImage>
{
public:
    KTTextLayerTemplate()
        : undoStack(new QUndoStack)
    {
        // A new layer starts with one default paragraph, so the list is not empty; a copy takes
        // the source's list instead.
        paragraphs.append(TextParagraphParams());
    }
    // The copy starts with an empty editing history and no additional layer.
    KTTextLayerTemplate(const KTTextLayerTemplate& other)
        : VLLayerTemplate<TImage>(other)
        , image(other.image)
        , maskImage(other.maskImage)
        , position(other.position)
        , maskPosition(other.maskPosition)
        , name(other.name)
        , maskTechLayer(KTLayerTechLayers::Copy(other.maskTechLayer))
        , maskType(other.maskType)
        , text(other.text)
        , font(other.font)
        , textBrush(other.textBrush)
        , deformationStyle(other.deformationStyle)
        , deformationOrientation(other.deformationOrientation)
        , deformationBend(other.deformationBend)
        , deformationHDistortion(other.deformationHDistortion)
        , deformationVDistortion(other.deformationVDistortion)
        , undoStack(new QUndoStack)
        , textPosition(other.textPosition)
        , textTransformation(other.textTransformation)
        , renderMode(other.renderMode)
        , lineSpacing(other.lineSpacing)
        , horizontalStretch(other.horizontalStretch)
        , verticalStretch(other.verticalStretch)
        , paragraphs(other.paragraphs)
        , textArea(other.textArea)
    {
    }
    ~KTTextLayerTemplate() override
    {
        // The base class holds the lock and is destroyed after this body, so the locker can still
        // unlock it. The lock is not recursive: deleting the layer while the same thread holds it
        // would deadlock here.
        QWriteLocker locker(this->GetLock());
        KTLayerTechLayers::Free(additionalLayer);
        KTLayerTechLayers::Free(maskTechLayer);
        delete undoStack;
        undoStack = nullptr;
    }

    TImage image;
    TImage maskImage;
    QPoint position;
    QPoint maskPosition;
    QString name;
    // Owned. The copy constructor does not list it, so this initializer makes it null in a copy; a
    // copied pointer would be freed by both destructors.
    KTAdditionalLayer* additionalLayer = nullptr;
    KTAdditionalLayer* maskTechLayer = nullptr;
    bool maskType = true;
    QString text;
    QFont font;
    QBrush textBrush;
    int deformationStyle = 0;
    bool deformationOrientation = false;
    double deformationBend = 0.0;
    double deformationHDistortion = 0.0;
    double deformationVDistortion = 0.0;
    // The text tool's in-place editing history; owned.
    QUndoStack* undoStack = nullptr;
    QPoint textPosition;
    QMatrix4x4 textTransformation;
    int renderMode = 0;
    int lineSpacing = 0;
    int horizontalStretch = 100;
    int verticalStretch = 100;
    QList<TextParagraphParams> paragraphs;
    QRect textArea;
};
