#pragma once

#include <QByteArray>
#include <QSharedData>
#include <QString>

// What a loaded profile keeps: its bytes and the facts read from them once,
// so copies and comparisons never go back to the colour engine.
class VLCMSProfileData : public QSharedData
{
public:
    QByteArray bytes;
    QString info;
    quint32 colorSpace = 0;
    uint hash = 0;
};
