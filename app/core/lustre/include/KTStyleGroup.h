#pragma once

// A named group of layer styles. The group lists its styles but never owns
// them: deleting a group leaves its styles alive and ungrouped.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class KTStyle;
class KTStyleGroupPrivate;

class KTStyleGroup : public QObject
{
    Q_OBJECT

public:
    explicit KTStyleGroup(const QString& name = QString(), const QString& uid = QString(), QObject* parent = nullptr);
    ~KTStyleGroup() override;

    QString GetName() const;
    QString GetUID() const;

    // Moves the style here from its current group; emits no GroupChanged.
    void AddStyle(KTStyle* style);
    bool RemoveStyle(KTStyle* style);
    QList<KTStyle*> GetStyles() const;

signals:
    void StyleInserted(KTStyle* style);
    void StyleRemoved(KTStyle* style);

private:
    friend class KTStyleManager;

    std::unique_ptr<KTStyleGroupPrivate> d;
};
