#pragma once

// A brush-type tool as the brush tool manager keeps it.

#include "VLPlugin.h"

#include <QPixmap>

class QPainterPath;

class VLBrushPlugin : public VLPlugin
{
    Q_OBJECT

public:
    explicit VLBrushPlugin(QObject* parent = nullptr);
    ~VLBrushPlugin() override;

    // The tool's icon for brush-tool lists; empty by default.
    virtual QPixmap GetIcon() const;
    // Strokes the path with the tool's current brush on the document the tool
    // works on, as if the user had drawn it; false when the tool cannot (the
    // default).
    virtual bool PaintPath(const QPainterPath& path);
};
