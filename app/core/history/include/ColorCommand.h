#pragma once

// One colour label for a set of layers under undo (ColorCommandData), as the
// layers panel's "Set color" gives it. Redo remembers each layer's label in
// the command (never in the undo file) and sets the new one; undo gives each
// layer its own label back. A step without indexes or with an invalid
// colour is logged and changes and steps nothing, in either direction.

#include "KestCommand.h"

#include <QColor>
#include <QList>
#include <QPointer>

class KTDocumentModel;

class ColorCommand : public KestCommand
{
public:
    explicit ColorCommand(KTDocumentModel* model);
    ~ColorCommand() override;

    void UndoExecute(KestCommandData* data) override;
    void RedoExecute(KestCommandData* data) override;

private:
    void SaveColors(QList<QColor> colors);

    QPointer<KTDocumentModel> m_model;
    // The labels before the last redo, in the order of the data's indexes;
    // empty while no redo took place.
    QList<QColor> m_savedColors;
};
