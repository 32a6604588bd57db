/*
 * Holds a style's state behind its public class: identity, effects in order, and a group pointer
 * that is null while ungrouped.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class KTStyle;
class KTStyleGroup;

struct KTStyleEffect
{
    QString uid;
    QByteArray data;
    bool enabled = true;
};

class KTStylePrivate
{
public:
    explicit KTStylePrivate(KTStyle* owner) : q(owner) {}

    KTStyle* q;
    QString name;
    QString uid;
    QList<KTStyleEffect> effects;
    KTStyleGroup* group = nullptr;
};
