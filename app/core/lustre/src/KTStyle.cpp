#include "KTStyle.h"

#include "KTStyleGroup.h"
#include "KTStyle_p.h"
#include "VLDiagnostics.h"

#include <QStringList>
#include <QVector>

#include <stdexcept>

namespace {

// Lets the signals that carry styles and groups be spied on and queued.
const int s_metaTypes = (qRegisterMetaType<KTStyle*>(), qRegisterMetaType<KTStyleGroup*>(), 0);

} // namespace

KTStyle::KTStyle(const QString& name, const QString& uid, KTStyleGroup* group, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<KTStylePrivate>(this))
{
    d->name = name;
    d->uid = uid;
    if (group)
        group->AddStyle(this);
}

KTStyle::~KTStyle()
{
    if (d->group)
        d->group->RemoveStyle(this);
}

QString KTStyle::GetName() const
{
    return d->name;
}

QString KTStyle::GetUID() const
{
    return d->uid;
}

KTStyleGroup* KTStyle::GetGroup() const
{
    return d->group;
}

void KTStyle::SetName(const QString& name)
{
    if (name == d->name)
        return;
    d->name = name;
    emit NameChanged(name);
}

void KTStyle::SetGroup(KTStyleGroup* group)
{
    if (group == d->group)
        return;
    if (group)
        group->AddStyle(this);
    else
        d->group->RemoveStyle(this);
    emit GroupChanged(group);
}

int KTStyle::GetEffectCount() const
{
    return d->effects.size();
}

void KTStyle::InsertEffect(int index, const QString& uid, const QByteArray& data, bool enabled)
{
    index = qBound(0, index, d->effects.size());
    d->effects.insert(index, KTStyleEffect { uid, data, enabled });
    emit EffectInserted(index);
}

void KTStyle::AppendEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    InsertEffect(d->effects.size(), uid, data, enabled);
}

void KTStyle::PrependEffect(const QString& uid, const QByteArray& data, bool enabled)
{
    InsertEffect(0, uid, data, enabled);
}

QString KTStyle::EffectAt(int index) const
{
    if (index < 0 || index >= d->effects.size())
        throw std::out_of_range("KTStyle::EffectAt");
    return d->effects.at(index).uid;
}

QByteArray KTStyle::DataAt(int index) const
{
    if (index < 0 || index >= d->effects.size())
        throw std::out_of_range("KTStyle::DataAt");
    return d->effects.at(index).data;
}

bool KTStyle::IsEnabled(int index) const
{
    if (index < 0 || index >= d->effects.size())
        return false;
    return d->effects.at(index).enabled;
}

void KTStyle::UpdateEffect(int index, const QByteArray& data)
{
    if (index < 0 || index >= d->effects.size())
        return;
    if (d->effects.at(index).data == data)
        return;
    d->effects[index].data = data;
    emit EffectUpdated(index);
}

bool KTStyle::RemoveEffect(int index)
{
    if (index < 0 || index >= d->effects.size())
        return false;
    d->effects.removeAt(index);
    emit EffectRemoved(index);
    return true;
}

int KTStyle::RemoveEffects(const QString& uid)
{
    int removed = 0;
    for (int i = d->effects.size() - 1; i >= 0; --i) {
        if (d->effects.at(i).uid == uid) {
            d->effects.removeAt(i);
            ++removed;
        }
    }
    return removed;
}

void KTStyle::Clear()
{
    while (!d->effects.isEmpty()) {
        d->effects.removeFirst();
        emit EffectRemoved(0);
    }
}

KTStyle* KTStyle::Copy() const
{
    auto* copy = new KTStyle();
    CopyEffects(*copy);
    return copy;
}

void KTStyle::CopyEffects(KTStyle& target) const
{
    // A copy of the list first: copying a style into itself must not chase
    // its own growing end.
    const QList<KTStyleEffect> effects = d->effects;
    for (const KTStyleEffect& effect : effects)
        target.AppendEffect(effect.uid, effect.data, effect.enabled);
}

QString KTStyle::Serialize() const
{
    QString text = QString::number(d->effects.size()) + QLatin1Char('\n');
    for (const KTStyleEffect& effect : d->effects) {
        text += effect.enabled ? QStringLiteral("1\n") : QStringLiteral("0\n");
        text += effect.uid + QLatin1Char('\n');
        text += QString::fromLatin1(effect.data.toHex()) + QLatin1Char('\n');
    }
    return text;
}

void KTStyle::Deserialize(const QString& text)
{
    Clear();

    // Read by lines, not by words: a data block may be empty (an empty line)
    // and must not shift the records after it.
    QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QStringRef& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }

    int next = 0;
    auto skipBlankLines = [&] {
        while (next < lines.size() && lines.at(next).trimmed().isEmpty())
            ++next;
    };

    skipBlankLines();
    if (next >= lines.size())
        return;
    bool isNumber = false;
    const int count = lines.at(next++).trimmed().toInt(&isNumber);
    if (!isNumber || count <= 0)
        return;

    // The count is not trusted: only records that are there are read.
    int read = 0;
    for (; read < count; ++read) {
        skipBlankLines();
        if (next + 1 >= lines.size())
            break;
        bool isFlag = false;
        const int flag = lines.at(next).trimmed().toInt(&isFlag);
        if (!isFlag)
            break;
        const QString uid = lines.at(next + 1).toString();
        // A text cut right after the identifier ends with an empty block.
        const QStringRef hex = next + 2 < lines.size() ? lines.at(next + 2).trimmed() : QStringRef();
        next += 3;
        AppendEffect(uid, QByteArray::fromHex(hex.toLatin1()), flag != 0);
    }
    if (read < count)
        VL_LOG(QStringLiteral("Style text holds %1 of %2 effects").arg(read).arg(count));
}
