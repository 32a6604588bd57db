#pragma once

// The process-wide registry of adjustment and filter objects, keyed by their
// identifier. Objects register themselves when they are made and unregister
// when destroyed; the manager holds pointers only.

#include <QObject>
#include <QString>
#include <QStringList>

class VLAdjustment;
class VLAdjustmentManagerPrivate;

class VLAdjustmentManager : public QObject
{
    Q_OBJECT

public:
    static void InitInstance();
    static VLAdjustmentManager* GetInstance();
    static void ReleaseInstance();

    // True for null and for an object registered already (nothing changes);
    // false when another object holds the identifier.
    bool Register(VLAdjustment* adjustment);
    bool Unregister(const QString& id);
    VLAdjustment* GetAdjustment(const QString& id);
    QString GetID(VLAdjustment* adjustment) const;
    // Identifiers in registration order.
    QStringList GetRegistered() const;

signals:
    void Registred(QString id, VLAdjustment* adjustment);
    void Unregistred(QString id, VLAdjustment* adjustment);

private:
    VLAdjustmentManager();
    ~VLAdjustmentManager() override;
    Q_DISABLE_COPY(VLAdjustmentManager)

    VLAdjustmentManagerPrivate* d;
};
