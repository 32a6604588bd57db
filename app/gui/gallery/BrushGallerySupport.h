#pragma once

// What the brush galleries share: the program's brush factory (the brush
// plug-in loaded as the program loads it) and brushes that live as long as
// the widget shown.

#include "IBrush.h"
#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLPluginLoader.h"
#include "VLUID.h"

#include <QCoreApplication>
#include <QObject>

inline IBrushFactory* BrushGalleryFactory()
{
    static VLPluginLoader* loader = nullptr;
    if (!loader && !VLApplication::GetBrushFactory()) {
        loader = new VLPluginLoader(QCoreApplication::applicationDirPath(), QString());
        loader->LoadPlugins(QStringList{QStringLiteral(VL_BRISTLES_FILE)});
    }
    return VLApplication::GetBrushFactory();
}

inline IBrush* BrushGalleryBrush(QObject* owner, int size, const QString& kind = VLUID::BRUSH_ROUND)
{
    IBrushFactory* factory = BrushGalleryFactory();
    IBrush* brush = factory->CreateBrush(kind);
    brush->SetSize(size);
    QObject::connect(owner, &QObject::destroyed, [factory, brush] { factory->ReleaseBrush(brush); });
    return brush;
}
