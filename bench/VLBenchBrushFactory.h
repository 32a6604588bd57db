#pragma once

// The program's brush factory for the brush benchmarks: the brush plug-in
// loaded as the program loads it (previews copy their brushes through it).
// The benchmark defines VL_BRISTLES_FILE, the plug-in's path.

#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLPluginLoader.h"

#include <QCoreApplication>
#include <QStringList>

inline IBrushFactory* VLBenchBrushFactory()
{
    static VLPluginLoader* loader = nullptr;
    if (!loader && !VLApplication::GetBrushFactory()) {
        loader = new VLPluginLoader(QCoreApplication::applicationDirPath(), QString());
        loader->LoadPlugins(QStringList{QStringLiteral(VL_BRISTLES_FILE)});
    }
    return VLApplication::GetBrushFactory();
}
