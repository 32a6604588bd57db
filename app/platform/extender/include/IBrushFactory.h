#pragma once

// The brush factory that the brush plug-in's main object implements beside
// VLPlugin; the core finds it by a dynamic cast and hands it out.

#include <QList>

class IBrush;
class QImage;
class QString;
class QStringList;

class IBrushFactory
{
public:
    virtual ~IBrushFactory();

    // A private copy of the brush that the caller owns; null for null.
    virtual IBrush* CloneBrush(const IBrush* brush) = 0;
    // An independent brush object with the same settings.
    virtual IBrush* CreateCopy(const IBrush* brush) = 0;
    // Destroys a brush made by the factory; false when it was not one.
    virtual bool ReleaseBrush(IBrush* brush) = 0;
    // A new brush with the default settings of a tip kind (VLUID's
    // BRUSH_ROUND, BRUSH_SOFTROUND); null for a kind the factory does not
    // make from nothing.
    virtual IBrush* CreateBrush(const QString& typeId) = 0;
    // A sampled-tip brush from an image; null for a null image.
    virtual IBrush* CreateBrushFromImage(const QImage& image, const QString& name) = 0;

    // The brushes of a tool's presets file, appended to out (the caller
    // owns them); false, with a reason, when the file does not decode (out
    // then holds nothing new). A factory that keeps no presets answers false.
    // *skipped (when given) counts the entries of a file that decodes that
    // were left out for unusable values; *error then says why the first of
    // them were.
    virtual bool LoadPresets(const QString& file, QList<IBrush*>& out, QString* error, int* skipped = nullptr);
    // Writes the brushes the factory made as a tool's presets file; a cut
    // short write leaves the old file whole.
    virtual bool SavePresets(const QString& file, const QList<IBrush*>& brushes, QString* error);
    // The default set of the tool whose presets file is named so (a file
    // name without folder); the caller owns the brushes.
    virtual QList<IBrush*> CreateDefaultSet(const QString& presetFileName);
    // The tips of a brush exchange file as new brushes appended to out;
    // false, with a reason, when nothing could be read. When some tips could
    // not be read, *error says which and why while the answer is true.
    virtual bool ImportAbr(const QString& file, QList<IBrush*>& out, QString* error);
    // The texture pattern files in the editor's numbering, so presets files
    // name a brush's pattern by its file and find it again at load.
    virtual void SetPatternFiles(const QStringList& files);
};
