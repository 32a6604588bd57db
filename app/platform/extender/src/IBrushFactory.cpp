#include "IBrushFactory.h"

// Defined here so that the type information the core casts to lives in one
// library shared by the core and the brush plug-in.
IBrushFactory::~IBrushFactory() = default;

bool IBrushFactory::LoadPresets(const QString&, QList<IBrush*>&, QString*, int*)
{
    return false;
}

bool IBrushFactory::SavePresets(const QString&, const QList<IBrush*>&, QString*)
{
    return false;
}

QList<IBrush*> IBrushFactory::CreateDefaultSet(const QString&)
{
    return {};
}

bool IBrushFactory::ImportAbr(const QString&, QList<IBrush*>&, QString*)
{
    return false;
}

void IBrushFactory::SetPatternFiles(const QStringList&) {}
