#pragma once

// What the brush galleries share: the program's brush factory (the brush
// plug-in loaded as the program loads it) and brushes that live as long as
// the widget shown.

#include "BrushGeneralPreviewList.h"
#include "IBrush.h"
#include "IBrushFactory.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLPluginLoader.h"
#include "VLUID.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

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

// Waits until no row of a preset list is painting.
inline void WaitForPresetRows(BrushGeneralPreviewList* list)
{
    for (int round = 0; round < 400; ++round) {
        BrushItem* painting = nullptr;
        for (QGraphicsItem* row : list->Rows()) {
            auto* item = dynamic_cast<BrushItem*>(row);
            if (item && item->IsPainting())
                painting = item;
        }
        if (!painting)
            return;
        QEventLoop loop;
        QObject::connect(painting->Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
