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
#include <KestUndoStack.h>
#include <VLImage.h>

#include <functional>

class KTAdjustmentWidget;
class KTDialog;
class KTDocumentInterface;
class KTDocumentModel;
class QAction;
class QItemSelection;
class QItemSelectionModel;
class VLActivateAction;
class VLDocumentView;
class VLDocumentWidget;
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
    // One selected raster layer, its pixels the edit target, not locked for
    // pixels, transparency or entirely, in an unlocked document.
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
    KTDialog* GetDialog() const;
    // The road's state: idle, dialog open, or waiting for the preview job
    // after OK or Cancel.
    enum RoadState { Idle, Open, FinishingApply, FinishingCancel };
    RoadState GetRoadState() const { return m_state; }
    // The blob of "BaseSession" as it was last applied through the dialog.
    QByteArray GetLastBlob() const { return m_lastBlob; }
    // Re-applies with the last blob through the normal opening and OK; the
    // one-shot adjustments repeat their command instead.
    virtual void ApplyLast();

    // The information box "Cannot apply %1 to an empty area.".
    void ShowEmptyAreaMessage() const;
    // The usage event of a kind: 0 opened, 1 applied, 2 cancelled, 3 last
    // adjustment re-applied.
    void SendStatistics(int kind) const;
    // The English name the usage events carry; empty for an unknown id.
    static QString EnglishName(const QString& id);
    // Tests take the usage events here instead of the application.
    using StatisticsSink = std::function<void(const QString& name, int code, const QString& type)>;
    static void SetStatisticsSink(const StatisticsSink& sink);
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
    // The menu action: opens the dialog over the selected layer, or says
    // the area is empty.
    void OnActivateAdjustment();
    void OnSessionDataChanged(QString sessionUID, int role);
    // Follows the active document window; an open road stays with its own
    // and follows the newest one once it is idle again.
    void OnDocumentActivated(QWidget* window);
    void OnCurrentLayerSelChanged();
    void OnLayerSelectionChanged(bool);
    void OnMaskSelectionChanged(bool);
    void OnLayerLocksChanged(uint layerID, uint flags);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnImageReady();
    void OnAccepted();
    void OnRejected();
    void OnAcceptFinished(int ok);
    void OnRejectFinished(int ok);
    void OnApplyLast();

protected:
    // Creates the Adjust-menu action at order (after the separator at
    // separatorOrder when that is not 0; no separator means no action): null
    // when an order is taken or there is no menu manager. The action is
    // disabled, shows text and is connected to OnActivateAdjustment.
    QAction* CreateMenuAction(int order, const QString& text, const QKeySequence& shortcut, int separatorOrder = 0);
    // Logs the failed assertion of file and line and throws.
    [[noreturn]] static void AssertFailed(const char* file, int line);

    // The followed window and what hangs on it; each null when missing.
    VLDocumentWidget* CurrentWindow() const;
    VLDocumentView* CurrentView() const;
    KTDocumentModel* CurrentModel() const;
    KTDocumentInterface* CurrentDocument() const;
    // The one selected row (the road's own while it is not idle); -1 for
    // none or several.
    int SelectedRow() const;
    // The window, view, model, document and layer selection, or the failed
    // assertion.
    KTDocumentInterface* RequireDocument(const char* file, int line) const;
    // The layer index of the one selected row, or the failed assertion.
    uint RequireLayer(const char* file, int line) const;

    // Locks the document and switches the registered shortcuts off until
    // EndOperation; the one-shot runs take them around their run.
    void BeginOperation();
    void EndOperation();
    // Installs image as the layer's pixels (the scaled cache while dynamic
    // scaling is on) and recomposes what it covers.
    void WriteResultToLayer(const VLImageRGBA32& image);
    // Pushes one paint command of the display name from prior to the
    // layer's pixels now, cut to the selection within the layer; false when
    // no command was pushed (no history, or a failure that was logged).
    bool PushPaintCommand(const VLImageRGBA32& prior);
    // Makes this the adjustment that "Last adjustment" repeats.
    void RememberAsLast();

private:
    KTAdjustmentWidget* BaseWidget() const;
    void Follow(VLDocumentWidget* window);
    void StartDialog();
    void SetupWidgetImage();
    void EndDialog();
    void Apply();
    void Restore();
    void FinishLater(RoadState state, void (KTImageAdjustment::*finished)(int));
    // Every end of the road; abandoned (a failed assertion) also ends a
    // dialog still up and puts the source back. Lets go of the history.
    void EndRoad(bool abandoned = false);
    void ResetDynamicScaling();
    void LockDocument();
    void UnlockDocument();
    // The prior pixels: the widget's source, or under dynamic scaling the
    // full-size layer, which then gets the adjustment at full size.
    VLImageRGBA32 TakePriorImage();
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
    QPointer<QWidget> m_waitingWindow;
    bool m_activationWaiting = false;
    VLActivateAction* m_activateAction = nullptr;
    KTDialog* m_dialog = nullptr;
    // The document the road locked, unlocked on every exit even when its
    // window is gone.
    QPointer<KTDocumentInterface> m_lockedDocument;
    RoadState m_state = Idle;
    // The road's history stays where it is from the dialog's opening to the
    // road's end: the preview lives in the layer, and the step pushed on OK
    // is recorded over the pixels the dialog began with.
    KestHistoryHold m_historyHold;
    int m_roadRow = -1;
    bool m_scalingActive = false;
    bool m_operation = false;
    bool m_dialogShown = false;
    bool m_allowChange = false;
};
