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

constexpr int MaxStyleTextEffects = 4096;

// One whitespace-separated word of the style text and the line it stands on.
struct StyleTextToken
{
    QStringRef text;
    int line;
};

QVector<StyleTextToken> StyleTextTokens(const QString& text)
{
    QVector<StyleTextToken> tokens;
    int line = 0;
    int start = -1;
    for (int i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text.at(i) : QChar(QLatin1Char('\n'));
        if (!c.isSpace()) {
            if (start < 0)
                start = i;
            continue;
        }
        if (start >= 0) {
            tokens.append({text.midRef(start, i - start), line});
            start = -1;
        }
        if (c == QLatin1Char('\n'))
            ++line;
    }
    return tokens;
}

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

    const QVector<StyleTextToken> tokens = StyleTextTokens(text);
    int next = 0;
    bool isNumber = false;
    const int count = next < tokens.size() ? tokens.at(next++).text.toInt(&isNumber) : 0;
    if (!isNumber || count <= 0)
        return;
    // Far above any real style: a larger count is a malformed text, not a
    // request for that many empty effects.
    if (count > MaxStyleTextEffects) {
        VL_LOG(QStringLiteral("Style text names %1 effects; refused").arg(count));
        return;
    }

    int read = 0;
    for (; read < count && next + 1 < tokens.size(); ++read) {
        bool isFlag = false;
        const int flag = tokens.at(next).text.toInt(&isFlag);
        if (!isFlag)
            break;
        const StyleTextToken& uid = tokens.at(next + 1);
        next += 2;
        // The data is the next word on the identifier's line or on the line
        // after it; an empty line there is an empty data block, so a record
        // with empty data never takes the next record's flag as its data.
        QByteArray data;
        if (next < tokens.size() && tokens.at(next).line <= uid.line + 1)
            data = QByteArray::fromHex(tokens.at(next++).text.toLatin1());
        AppendEffect(uid.text.toString(), data, flag != 0);
    }
    if (read < count) {
        VL_LOG(QStringLiteral("Style text holds %1 of %2 effects").arg(read).arg(count));
        // Missing records stand as disabled effects without identifier or
        // data, so indexes after them keep their meaning.
        for (; read < count; ++read)
            AppendEffect(QString(), QByteArray(), false);
    }
}
