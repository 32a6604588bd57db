#pragma once

#include <QList>
#include <QString>

class KTStyle;
class KTStyleGroup;

class KTStyleGroupPrivate
{
public:
    explicit KTStyleGroupPrivate(KTStyleGroup* owner) : q(owner) {}

    KTStyleGroup* q;
    QString name;
    QString uid;
    QList<KTStyle*> styles;
};
