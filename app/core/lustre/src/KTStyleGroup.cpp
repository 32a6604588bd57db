#include "KTStyleGroup.h"

#include "KTStyle.h"
#include "KTStyleGroup_p.h"
#include "KTStyle_p.h"

KTStyleGroup::KTStyleGroup(const QString& name, const QString& uid, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<KTStyleGroupPrivate>(this))
{
    d->name = name;
    d->uid = uid;
}

KTStyleGroup::~KTStyleGroup()
{
    const int count = d->styles.size();
    for (int i = 0; i < count && !d->styles.isEmpty(); ++i) {
        KTStyle* style = d->styles.takeFirst();
        style->d->group = nullptr;
        emit StyleRemoved(style);
    }
}

QString KTStyleGroup::GetName() const
{
    return d->name;
}

QString KTStyleGroup::GetUID() const
{
    return d->uid;
}

void KTStyleGroup::AddStyle(KTStyle* style)
{
    if (!style || style->d->group == this)
        return;
    if (style->d->group)
        style->d->group->RemoveStyle(style);
    style->d->group = this;
    d->styles.append(style);
    emit StyleInserted(style);
}

bool KTStyleGroup::RemoveStyle(KTStyle* style)
{
    if (!style || !d->styles.contains(style))
        return false;
    style->d->group = nullptr;
    d->styles.removeOne(style);
    emit StyleRemoved(style);
    return true;
}

QList<KTStyle*> KTStyleGroup::GetStyles() const
{
    return d->styles;
}
