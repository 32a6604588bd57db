#pragma once

// A layer style: an ordered list of effects that the composition applies one
// after the other. Each effect is the identifier of an adjustment or filter,
// that plug-in's data block and an enabled flag. A style may belong to one
// group; its name, identifier and group are not part of its text form.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class KTStyleGroup;
class KTStylePrivate;

class KTStyle : public QObject
{
    Q_OBJECT

public:
    explicit KTStyle(const QString& name = QString(), const QString& uid = QString(),
        KTStyleGroup* group = nullptr, QObject* parent = nullptr);
    ~KTStyle() override;

    QString GetName() const;
    QString GetUID() const;
    KTStyleGroup* GetGroup() const;

    void SetName(const QString& name);
    void SetGroup(KTStyleGroup* group);

    int GetEffectCount() const;
    void InsertEffect(int index, const QString& uid, const QByteArray& data, bool enabled);
    void AppendEffect(const QString& uid, const QByteArray& data, bool enabled);
    void PrependEffect(const QString& uid, const QByteArray& data, bool enabled);

    // Throw std::out_of_range for an index outside the effects.
    QString EffectAt(int index) const;
    QByteArray DataAt(int index) const;

    bool IsEnabled(int index) const;
    void UpdateEffect(int index, const QByteArray& data);
    bool RemoveEffect(int index);
    int RemoveEffects(const QString& uid);
    void Clear();

    // An unnamed, ungrouped, unparented copy of the effects; the caller owns it.
    KTStyle* Copy() const;
    void CopyEffects(KTStyle& target) const;

    // The text form: the number of effects, then three lines per effect
    // (flag "1" or "0", identifier, data in lowercase hexadecimal), each line
    // ended by a line feed.
    QString Serialize() const;
    // Reads whitespace-separated words (any line ends, blank lines between
    // records, several words on a line). An effect's data is the word after
    // its identifier on the same or the next line, so the empty line that
    // Serialize writes for empty data reads back as empty data. Records
    // missing at the end of the text become disabled effects without
    // identifier or data; a count above 4096 is refused (no effects).
    void Deserialize(const QString& text);

signals:
    void StyleChanged();
    void EffectInserted(int index);
    void EffectRemoved(int index);
    void EffectUpdated(int index);
    void NameChanged(const QString& name);
    void GroupChanged(KTStyleGroup* pGroup);

private:
    friend class KTStyleGroup;
    friend class KTStyleManager;

    std::unique_ptr<KTStylePrivate> d;
};
