#pragma once

// The base of every object of the adjustments plug-in: an adjustment whose
// parameters live in named sessions (the dialog's "BaseSession", one per
// adjustment layer or layer effect). A session holds role values, an
// optional widget and three trigger lists; its roles travel as the session
// blob. Composition runs through jobs that the concrete class creates over
// the session's parameters (KTImageAdjustmentJob.h).

#include <VLAdjustment.h>

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QVariant>

#include <KTIDContainer.h>

class QAction;
class VLActivateAction;
class QKeySequence;

class KTImageAdjustment : public VLAdjustment
{
    Q_OBJECT

public:
    static const QString BaseSession;

    struct Session;

    KTImageAdjustment(const QString& name, const QString& id, QObject* parent = nullptr);
    ~KTImageAdjustment() override;

    QString GetPluginName() const override { return m_name; }
    int GetPluginVersion() const override { return 1; }
    QString GetPluginID() const override { return m_id; }
    QIcon GetIcon() const override { return QIcon(); }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return 1; }

    QString CreateSession() override;
    bool ReleaseSession(const QString& session) override;
    QWidget* GetSessionWidget(const QString& session) const override;
    QByteArray GetSessionBlob(const QString& session) const override;
    // Restores the roles of a blob, all or none: a damaged blob answers false
    // and leaves the session as it was.
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override;
    bool Process(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;
    BaseTransformation* GetCurrentTransformation(VLAdjustmentJob* job) const override;
    bool AddAboutChangeTrigger(const QString& session, VLTrigger* trigger) override;
    bool RemoveAboutChangeTrigger(const QString& session, VLTrigger* trigger) override;
    bool AddChangeTrigger(const QString& session, VLTrigger* trigger) override;
    bool RemoveChangeTrigger(const QString& session, VLTrigger* trigger) override;
    bool AddReleaseTrigger(const QString& session, VLTrigger* trigger) override;
    bool RemoveReleaseTrigger(const QString& session, VLTrigger* trigger) override;
    VLAdjustmentJob* StartJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* StartJob(const QString& session, RGBAImage* image, const QRect& rect,
                              const QSize& size) override;
    bool ReleaseJob(VLAdjustmentJob* job) override;
    void AttachedImageChanged(const QString& session, const QRect& changedArea) override;
    void AttachedMaskPositionChanged(const QString& session, const QPoint& offset) override;
    void AttachedMaskTypeChanged(const QString& session, bool reveal) override;
    void AttachedMaskChanged(const QString& session, const QRect& changedArea) override;

    // "BaseSession" with its widget; empty when it exists already.
    virtual QString CreateBaseSession();
    virtual void InitSession(const QString& session);
    // Whether the menu action may open the dialog; the dialog road decides.
    virtual bool CanApply() const;
    virtual void CreateActions();
    virtual bool IsActionEnabled();
    virtual void UpdateActionState() = 0;
    virtual void UpdateWidgetFromSession(const QString& session, int role);
    virtual VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size);
    virtual VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                       const QSize& size);

    // A copy of the session's roles (empty without the session).
    QMap<int, QVariant> GetSessionRoles(const QString& session) const;
    // One role; invalid without the session or the role.
    QVariant GetSessionData(const QString& session, int role) const;
    // Stores a changed value: about-change triggers, the store,
    // SessionDataChanged with no lock held, then the change triggers. An
    // equal value changes and fires nothing.
    void SetSessionData(const QString& session, const QVariant& value, int role);
    // The same without reloading the session's widget (the value came from it).
    void SetSessionDataQuiet(const QString& session, const QVariant& value, int role);
    bool HasSession(const QString& session) const;
    // Replaces the session's widget; the previous one is hidden and deleted.
    void SetSessionWidget(const QString& session, QWidget* widget);

    VLActivateAction* GetActivateAction() const { return m_activateAction; }
    // The jobs started and not yet released.
    int RunningJobCount() const;

signals:
    void SessionDataChanged(QString sessionUID, int role);
    void SessionAboutRelease(QString sessionUID);
    void AttachedImageModified(QString sessionUID, QRect changedArea);
    void AttachedMaskPositionModified(QString sessionUID, QPoint offset);
    void AttachedMaskTypeModified(QString sessionUID, bool reveal);
    void AttachedMaskModified(QString sessionUID, QRect changedArea);

public slots:
    // Opens the dialog road once it is there; nothing until then.
    void OnActivateAdjustment();
    void OnSessionDataChanged(QString sessionUID, int role);
    void OnDocumentActivated(QWidget* window);

protected:
    // Creates the Adjust-menu action at order (after the separator at
    // separatorOrder when that is not 0; no separator means no action): null
    // when an order is taken or there is no menu manager. The action is
    // disabled, shows text and is connected to OnActivateAdjustment.
    QAction* CreateMenuAction(int order, const QString& text, const QKeySequence& shortcut, int separatorOrder = 0);
    // Logs the failed assertion of file and line and throws.
    [[noreturn]] static void AssertFailed(const char* file, int line);

private:
    bool InsertSession(const QString& id);
    Session* FindSessionLocked(const QString& session) const;
    VLAdjustmentJob* EnterJob(VLAdjustmentJob* job);
    bool RunJob(VLAdjustmentJob* job);

    QString m_id;
    QString m_name;
    QByteArray m_lastBlob;
    KTIDContainer m_ids;
    QMap<QString, Session*> m_sessions;
    mutable QReadWriteLock m_jobLock;
    QSet<VLAdjustmentJob*> m_jobs;
    mutable QReadWriteLock m_sessionLock;
    QPointer<QWidget> m_window;
    VLActivateAction* m_activateAction = nullptr;
    bool m_allowChange = false;
};
