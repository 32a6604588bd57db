#pragma once

// The base of every object of the filter plug-in: an adjustment with
// sessions (role values, blobs, triggers, widget) and jobs, plus the road of
// a destructive filter applied from a menu. It follows the current document
// window, enables its action when the selected layer can be filtered, checks
// memory, opens the settings widget in a dialog over the view, writes each
// preview into the layer, and on OK keeps the result with one undo step, on
// Cancel puts the pixels back. An open dialog stays with the window,
// document and layer it opened on until it is done.

#include <VLAdjustment.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <KTIDContainer.h>
#include <KestUndoStack.h>
#include <VLDocumentWidget.h>

#include <functional>
#include <map>
#include <memory>

class KTDialog;
class KTDocumentInterface;
class KTFilterWidgetBase;
class LayerPaintCommandData;
class QAction;
class VLActivateAction;
class VLDocumentView;

struct KTFilterSession;

class KTFilter : public VLAdjustment
{
    Q_OBJECT

public:
    static const QString BaseSession;

    // States of the dialog road.
    enum RoadState
    {
        Idle = 0,
        Open = 1,
        Finishing = 2,
    };

    KTFilter(const QString& name, const QString& id, QObject* parent = nullptr);
    ~KTFilter() override;

    QString GetPluginName() const override { return m_name; }
    int GetPluginVersion() const override { return 1; }
    QString GetPluginID() const override { return m_id; }
    QIcon GetIcon() const override { return QIcon(); }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }

    QString CreateSession() override;
    bool ReleaseSession(const QString& session) override;
    QWidget* GetSessionWidget(const QString& session) const override;
    QByteArray GetSessionBlob(const QString& session) const override;
    bool SetSessionBlob(const QString& session, const QByteArray& blob) override;
    bool Process(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;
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

    virtual QString CreateBaseSession();
    virtual void InitSession(const QString& session);
    virtual bool CanApply() const;
    virtual void CreateActions();
    virtual bool IsActionEnabled();
    virtual bool UsesPreview() const { return true; }
    virtual void UpdateActionState();
    virtual void UpdateWidgetFromSession(const QString& session, int role);
    virtual void SetLayerImage(const VLImageRGBA32& image);
    // The image becomes the selected layer's, its top-left at position.
    void SetLayerImageAt(const VLImageRGBA32& image, const QPoint& position);
    // One undo step from the source image at its position to the layer as
    // it is now (whole images with their rectangles). When the step cannot
    // be made the source goes back at its position and the user is told.
    void PushPositionedUndoCommand(const VLImageRGBA32& source, const QPoint& position);
    virtual void PushUndoCommand(const VLImageRGBA32& source);
    virtual void Activate();
    virtual int GetMemoryFactor() const { return 2; }
    virtual VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size);
    virtual VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                                       const QSize& size);
    virtual void ApplyLast();
    virtual void PrepareWidget();
    virtual void ReleaseWidget();
    virtual void ShowResult();
    virtual void FinishAccept(int code);
    virtual void FinishReject(int code);

    // The session's value of a role; invalid when the session or role is not there.
    QVariant GetSessionData(const QString& session, int role) const;
    void SetSessionData(const QString& session, const QVariant& value, int role);
    void SetPendingParams(const QString& session, const QVariant& value, int role);
    // Several roles at once, stored in the order given.
    void SetPendingParams(const QString& session, const QList<QPair<int, QVariant>>& values);

    bool CheckMemory();
    // The pixels the memory check weighs: the selected layer's.
    virtual quint64 MemoryPixels() const;
    void SendStatistics(int kind);
    // A usage event of a name and code without properties (through the
    // statistics sink when one is set, with an empty type).
    static void SendUsageEvent(const QString& name, int code);
    void AddToLayersMenu(QAction* action, bool separatorAfter);

    KTDialog* GetBaseDialog() const { return m_baseDialog; }
    VLActivateAction* GetActivateAction() const { return m_activateAction; }
    QByteArray GetRememberedParams() const { return m_rememberedParams; }
    VLDocumentWidget* GetDocumentWindow() const { return m_window; }
    RoadState GetRoadState() const { return m_state; }
    QTimer* GetFinalTimer() { return &m_finalTimer; }
    // The English name of a filter identifier; empty for the others.
    static QString EnglishName(const QString& id);

    // Test seams: where usage events go (null: the application), and a
    // look at the undo data just before its command is made (it may throw).
    using StatisticsSink = std::function<void(const QString& name, int code, const QString& type)>;
    static void SetStatisticsSink(const StatisticsSink& sink);
    static void SetUndoPushHook(const std::function<void(const LayerPaintCommandData&)>& hook);

signals:
    void SessionDataChanged(QString sessionUID, int role);
    void SessionAboutRelease(QString sessionUID);
    void AttachedImageModified(QString sessionUID, QRect changedArea);
    void AttachedMaskPositionModified(QString sessionUID, QPoint offset);
    void AttachedMaskTypeModified(QString sessionUID, bool reveal);
    void AttachedMaskModified(QString sessionUID, QRect changedArea);

public slots:
    void OnActivateFilter();
    void OnSessionDataChanged(QString sessionUID, int role);
    void OnDocumentActivated(QWidget* window);
    void OnCurrentLayerSelChanged();
    void OnLayerSelectionChanged();
    void OnMaskSelectionChanged();
    void OnLayerLocksChanged(uint layerID, uint flags);
    void OnDocumentLocked();
    void OnDocumentUnlocked();
    void OnDocumentSelectionChanged();
    void OnImageReady();
    void OnAcceptFinished(int code);
    void OnRejectFinished(int code);
    void OnApplyLast();
    void OnAccepted();
    void OnRejected();
    void OnFinalTimer();

protected:
    void RememberParams(const QByteArray& blob) { m_rememberedParams = blob; }
    // Unlocks the document, enables the shortcuts, lets go of the history
    // and ends the road.
    void EndRoad();
    // Replaces the session's widget; the previous one is hidden and deleted.
    void SetSessionWidget(const QString& session, QWidget* widget);
    KTFilterWidgetBase* BaseWidget() const;
    KTDocumentInterface* CurrentDocument() const;
    VLDocumentView* CurrentView() const;
    // The selected layer's index (row + 1); 0 when not exactly one row.
    uint SelectedLayer() const;
    // The layer an open road works on, after a layer was put in beneath it.
    void SetRoadLayer(uint layer) { m_roadLayer = layer; }

    // The memory check, activation, dialog over the view, document lock and
    // PrepareWidget.
    void OpenDialog();

private:
    // Pushes a command over the data (taken over, null afterwards).
    void PushPaintCommand(LayerPaintCommandData*& data);
    void ReportApplyFailure();
    // Holds the dialog until the run under way finishes, then calls finished.
    void FinishLater(KTFilterWidgetBase* widget, void (KTFilter::*finished)(int));
    std::shared_ptr<KTFilterSession> FindSession(const QString& session) const;
    void CloseDialog();
    void AcceptProcessing();
    void RejectProcessing();
    void Follow(VLDocumentWidget* window);

    QString m_id;
    QString m_name;
    QByteArray m_rememberedParams;
    KTIDContainer m_ids;
    mutable QReadWriteLock m_tableLock;
    QHash<QString, std::shared_ptr<KTFilterSession>> m_sessions;
    mutable QReadWriteLock m_jobsLock;
    QSet<VLAdjustmentJob*> m_jobs;
    KTDialog* m_baseDialog = nullptr;
    QPointer<VLDocumentWidget> m_window;
    VLActivateAction* m_activateAction = nullptr;
    bool m_releasing = false;
    QTimer m_finalTimer;
    QString m_pendingSession;
    QList<QPair<int, QVariant>> m_pendingValues;
    RoadState m_state = Idle;
    // The layer an open dialog works on, and a window activated meanwhile.
    uint m_roadLayer = 0;
    bool m_activationWaiting = false;
    QPointer<QWidget> m_waitingWindow;
    // The road's history stays where it is from the dialog's opening to
    // the road's end: the preview lives in the layer, and the filter's step
    // is recorded over the pixels the road began with. A session hold while
    // the dialog is open, a work hold while OK or Cancel waits for the run.
    KestHistoryHold m_historyHold;
};
