#pragma once

// The adjustments without parameters whose menu action changes the selected
// layer at once, behind a progress window, as one undo step: Invert (also of
// a layer mask) and Desaturate. As adjustment layers and effects they run
// the ordinary jobs over their default transformation.

#include "KTTransformingAdjustment.h"

#include <KTAdjustmentProcessing.h>
#include <KTToneTransformations.h>

#include <atomic>
#include <functional>

class KTOneShotAdjustmentBase : public KTImageAdjustment
{
    Q_OBJECT

public:
    using KTImageAdjustment::KTImageAdjustment;
    ~KTOneShotAdjustmentBase() override;

    int GetFlags() const override { return HasDialog | MayBeLayer | MayBeEffect; }
    QWidget* CreateWidget(const QString&) override { return nullptr; }
    void InitSession(const QString& session) override;
    void UpdateActionState() override;
    QAction* GetAction() const { return m_action; }

    // Runs the processing on Qt's global pool behind the progress window
    // ("<name>:") with the document locked and the shortcuts off; the window
    // closes when the run ends. False when the user cancelled: result then
    // stays untouched.
    bool RunOneShot(KTAdjustmentProcessing& processing, std::atomic<bool>& cancel,
                    const std::function<VLImageRGBA32()>& run, VLImageRGBA32* result);

    // Tests see each progress window before it runs.
    static void SetProgressHook(const std::function<void(QWidget*)>& hook);

protected:
    // The layer road: the selected layer's pixels (inside the selection when
    // there is one) through T, installed and pushed as one paint command.
    template <class T>
    void RunLayerRoad();

    QAction* m_action = nullptr;
};

template <class T>
class KTOneShotAdjustment : public KTOneShotAdjustmentBase
{
public:
    using KTOneShotAdjustmentBase::KTOneShotAdjustmentBase;

    VLAdjustmentJob* CreateJob(const QString&, QImage* image, const QRect& rect, const QSize&) override
    {
        return KTMakeAdjustmentJob(image, rect, T());
    }
    VLAdjustmentJob* CreateJob(const QString&, RGBAImage* image, const QRect& rect, const QSize&) override
    {
        return KTMakeAdjustmentJob(image, rect, T());
    }
};

class KTInvert : public KTOneShotAdjustment<KTInvertTransformation>
{
    Q_OBJECT

public:
    explicit KTInvert(QObject* parent = nullptr);

    // A selected mask on any layer, else the base rule.
    bool CanApply() const override;
    void CreateActions() override;
    void ApplyLast() override;

public slots:
    void OnInvertAction();
    // Inverts the selected layer's mask (inside the selection when there is
    // one): the layers panel's mask "Invert" entry.
    void OnInvertMask();

private:
    void InvertMask();
    void PushMaskCommand(const QRect& redoGeometry, const QRect& undoGeometry, const VLImageRGBA32& undoImage,
                         const VLImageRGBA32& redoImage, bool withInvert);
};

class KTDesaturate : public KTOneShotAdjustment<KTDesaturateTransformation>
{
    Q_OBJECT

public:
    explicit KTDesaturate(QObject* parent = nullptr);

    void CreateActions() override;
    void ApplyLast() override;

public slots:
    void OnDesaturateAction();
};
