#pragma once

// A brush-type tool as the brush tool manager keeps it.

#include "VLPlugin.h"

#include <QPainterPath>
#include <QPixmap>

class KTDocumentInterface;

class VLBrushPlugin : public VLPlugin
{
    Q_OBJECT

public:
    explicit VLBrushPlugin(QObject* parent = nullptr);
    ~VLBrushPlugin() override;

    // The tool's icon for brush-tool lists; empty by default.
    virtual QPixmap GetIcon() const;
    // Strokes the path on the document with the tool's current brush; false
    // when the tool cannot (the default).
    virtual bool PaintPath(KTDocumentInterface* document, const QPainterPath& path);
};
