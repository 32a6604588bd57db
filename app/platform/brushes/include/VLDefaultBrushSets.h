#pragma once

// The default brush set of each brush tool, made in code: hard and soft
// round tips from 1 to 300 px for the painting tools with a few sampled
// tips for the brush tool, a few round sizes for the retouch and selection
// tools. Each brush carries its place in the set as its default index. The
// factory copies of the presets files are written from these.

#include <QList>
#include <QString>
#include <QStringList>

class VLBrushImpl;

class VLDefaultBrushSets
{
public:
    // New brushes the caller owns; an unknown file name gets the retouch
    // set.
    static QList<VLBrushImpl*> Create(const QString& presetFileName);
    // The presets file of every brush tool.
    static QStringList PresetFiles();
};
