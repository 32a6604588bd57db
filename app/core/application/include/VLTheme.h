#pragma once

// The three interface themes. The stored form of a theme is its resource
// folder (VLApplication::GetName(VLTheme)), never the number.

#include <QtGlobal>

enum VLTheme : qint32
{
    Dark = 1,
    Light = 2,
    Medium = 3
};
