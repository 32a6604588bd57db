// Writes the factory copy of every brush tool's presets file, made from the
// tool's default set, into the folder named on the command line (the
// resource folder's "brushes"), so a fresh install starts from the files the
// developer mode's save would write.

#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"
#include "VLDefaultBrushSets.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: brush_pack <folder>\n";
        return 2;
    }
    const QDir folder(arguments.at(1));
    int status = 0;
    for (const QString& file : VLDefaultBrushSets::PresetFiles()) {
        const QList<VLBrushImpl*> set = VLDefaultBrushSets::Create(file);
        QList<const VLBrushImpl*> brushes;
        for (const VLBrushImpl* brush : set)
            brushes.append(brush);
        QString error;
        if (!VLBrushPresetFile::Write(folder.filePath(file), file, brushes, &error)) {
            err << error << '\n';
            status = 1;
        }
        qDeleteAll(set);
    }
    return status;
}
