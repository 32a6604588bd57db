#pragma once

// Refine selection (Select menu order 20, enabled while the document has a
// selection and is not locked, whatever layer is selected): the selection
// mask refined in a dialog, the refined selection shown live on the canvas
// (over a black, white or custom shield when the widget asks), recorded as
// one selection step. Usage events "select_refine_open" (198),
// "select_refine_apply" (199) and "select_refine_cancel" (200). Never the
// Last filter's filter.

#include "KTFilter.h"

#include <QColor>
#include <QPoint>

#include <functional>

class MWSelectionCommandData;
class QSignalMapper;

class VLRefineSelection : public KTFilter
{
    Q_OBJECT

public:
    static const QString ID;

    explicit VLRefineSelection(QObject* parent = nullptr);
    ~VLRefineSelection() override;

    int GetFlags() const override { return HasDialog; }
    QWidget* CreateWidget(const QString& session) override;
    void InitSession(const QString& session) override;
    void UpdateWidgetFromSession(const QString& session, int role) override;
    void CreateActions() override;
    void UpdateActionState() override;
    bool CanApply() const override;
    bool UsesPreview() const override { return false; }
    void Activate() override;
    void PrepareWidget() override;
    void ReleaseWidget() override;
    void ShowResult() override;
    void FinishAccept(int code) override;
    void FinishReject(int code) override;

    QAction* GetAction() const { return m_action; }

    // The selection becomes the image at the canvas offset (none when it
    // selects nothing).
    void SetSelection(const VLImageRGBA32& image, const QPoint& offset);
    // One selection step from the previous selection to the present one,
    // with the warnings. When the step cannot be made the previous
    // selection goes back before the message.
    void ApplySelection(const VLImageRGBA32& previous, const QPoint& offset);

    // Test seam: a look at the selection data just before its command is
    // made (it may throw).
    static void SetCommandHook(const std::function<void(const MWSelectionCommandData&)>& hook);
    // Test seam: every display change handed to the view (the mode, and the
    // shield colour or an invalid one when it stays).
    static void SetDisplaySink(const std::function<void(unsigned mode, const QColor& shield)>& sink);

public slots:
    void OnParamChangedFromUser(const QString& sessionID);
    void OnSelectionMode();
    void OnShieldColor();

protected:
    quint64 MemoryPixels() const override;

private:
    void UpdateSelectionDisplay();
    void Display(unsigned mode, const QColor& shield = QColor());

    QAction* m_action = nullptr;
    QSignalMapper* m_mapper = nullptr;
};
