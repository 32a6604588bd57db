#pragma once

// Drop shadow (Filter menu order 5, a separator at 4) and Inner shadow (6,
// a separator after it in the layers panel's filters menu): dialog filters
// whose result goes into a new layer next to the selected one ("%1: Drop
// Shadow" directly beneath it, at the next index; "%1: Inner Shadow"
// directly over it, at its index, with a revealing mask that carries the
// shadow). The new layer shows the preview while the dialog is
// open; OK records it with one layer-creation step, Cancel deletes it. No
// jobs, never the Last filter's filter. The widgets make the shape; the
// filter places it by angle and distance and gives the layer its blend
// mode and opacity.

#include "KTFilter.h"

#include <KTShadowProcessing.h>

#include <QPoint>

class KTShadowWidgetBase;
class NewLayerData;
class QSignalMapper;

class KTShadowFilter : public KTFilter
{
    Q_OBJECT

public:
    KTShadowFilter(const QString& name, const QString& id, QObject* parent = nullptr);
    ~KTShadowFilter() override;

    int GetFlags() const override { return HasDialog; }
    // Only the base session has a widget.
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void UpdateActionState() override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    void FinishAccept(int code) override;
    void FinishReject(int code) override;

    QAction* GetAction() const { return m_action; }
    // The new layer's index while a dialog is open or finishing; -1 otherwise.
    int GetShadowLayer() const { return m_shadowLayer; }
    QPoint GetResultOffset() const { return m_resultOffset; }

    // Test seam: a look at the layer-creation data just before its command
    // is made (it may throw).
    static void SetCommitHook(const std::function<void(const NewLayerData&)>& hook);

public slots:
    void OnParamChangedFromUser(const QString& sessionID);

protected:
    virtual KTShadowParams Defaults() const = 0;
    virtual QByteArray RecordBytes(const KTShadowParams& params) const = 0;
    virtual KTShadowParams RecordFrom(const QByteArray& bytes) const = 0;
    virtual KTShadowWidgetBase* MakeWidget() const = 0;
    virtual bool IsOwnWidget(QObject* widget) const = 0;
    // Records the shadow layer with one undo step.
    virtual void CommitShadowLayer() = 0;

    void CreateMenuEntry(int separatorBefore, int order, bool separatorAfter);
    KTShadowParams SessionParams() const;
    // Hands the selected layer's image, mask and canvas to the widget.
    void HandLayerToWidget(KTShadowWidgetBase* widget, uint layer);
    // Where the result goes: offset + displacement + source position.
    QPoint ResultPosition(const KTShadowParams& params) const;
    // The group of the layer at row (0: none).
    uint GroupOfRow(int row) const;
    // Fills the data common to both shadows and pushes the command.
    void PushShadowCommand(NewLayerData* data, bool inner);
    void DeleteShadowLayer();
    // Puts in the shadow layer for the selected layer at index at (the name
    // with the layer's name, the record's blend mode and opacity; at the
    // layer's position or at (0, 0)) and connects the widget's results.
    bool InsertShadowLayer(KTShadowWidgetBase* widget, uint layer, const QString& name, uint at, bool atSource);
    // Moves the shadow layer (or its mask) to position, gives it the
    // record's blend mode and opacity and announces the change.
    void PlaceShadowLayer(const KTShadowParams& params, const QPoint& position, bool maskMoves);

    QPoint m_resultOffset;
    QPoint m_sourcePosition;
    int m_shadowLayer = -1;

private:
    QSignalMapper* m_mapper = nullptr;
    QAction* m_action = nullptr;
};

class KTDropShadow : public KTShadowFilter
{
    Q_OBJECT

public:
    explicit KTDropShadow(QObject* parent = nullptr);

    int GetMemoryFactor() const override { return 4; }
    void CreateActions() override { CreateMenuEntry(4, 5, false); }
    void PrepareWidget() override;
    void ShowResult() override;

protected:
    KTShadowParams Defaults() const override { return KTDropShadowProcessing::Params(); }
    QByteArray RecordBytes(const KTShadowParams& params) const override;
    KTShadowParams RecordFrom(const QByteArray& bytes) const override;
    KTShadowWidgetBase* MakeWidget() const override;
    bool IsOwnWidget(QObject* widget) const override;
    void CommitShadowLayer() override;
};

class KTInnerShadow : public KTShadowFilter
{
    Q_OBJECT

public:
    explicit KTInnerShadow(QObject* parent = nullptr);

    int GetMemoryFactor() const override { return 6; }
    void CreateActions() override { CreateMenuEntry(-1, 6, true); }
    void PrepareWidget() override;
    void ShowResult() override;

protected:
    KTShadowParams Defaults() const override { return KTInnerShadowProcessing::Params(); }
    QByteArray RecordBytes(const KTShadowParams& params) const override;
    KTShadowParams RecordFrom(const QByteArray& bytes) const override;
    KTShadowWidgetBase* MakeWidget() const override;
    bool IsOwnWidget(QObject* widget) const override;
    void CommitShadowLayer() override;
};
