#pragma once

// The option bar of the gradient tool: the current preset as a picture on a
// button (148 x 20, mirrored with Reverse) that opens the gradient editor,
// the gradient type, opacity, blend mode, repeat count, "Draw outside",
// "Ping pong", "Reverse" and the hidden apply and cancel buttons. It holds
// the preset list and the current preset, which the tool loads and reads
// back; it never touches a document or a preset file: each close of the
// editor emits SaveGradients and the tool stores the list.
//
// The setters work through the controls, so a real change emits the
// control's signal and the bar's; an unchanged value emits nothing, and
// construction emits nothing.

#include "VLGradient.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KTCommonComboBox;
class QCheckBox;
class QLabel;
class QToolButton;
class VLGradientEditor;
class VLSpinBoxWithSlider;

class VLGradientToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLGradientToolbar(QWidget* parent = nullptr);
    ~VLGradientToolbar() override;

    int GetType() const;
    bool GetStyle() const;
    int GetRepeatCount() const;
    int GetBlendMode() const;
    bool IsOutside() const;
    int GetOpacity() const;
    bool IsReverse() const;

    VLGradient GetCurrentGradient() const;
    int GetCurrentGradientIndex() const;
    QList<VLGradient> GetGradients() const;
    int GetGradientCount() const;
    VLGradient GetGradient(int index) const;
    void Load(const QList<VLGradient>& gradients);

    // The editor while it runs (null otherwise), for tests and the gallery.
    VLGradientEditor* GetRunningEditor() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void GradientIndexChanged(int index);
    void CurrentGradientChanged();
    void StyleChanged(bool pingPong);
    void TypeChanged(int type);
    void RepeatCountChanged(int count);
    void BlendModeChanged(int mode);
    void OutsideChanged(bool on);
    void OpacityChanged(int opacity);
    void ReverseChanged(bool on);
    void SaveGradients();
    void Commit();
    void Cancel();

public slots:
    void SetCurrentGradientIndex(int index);
    void SetType(int type);
    void SetStyle(bool pingPong);
    void SetRepeatCount(int count);
    void SetBlendMode(int mode);
    void SetOutside(bool on);
    void SetOpacity(int opacity);
    void SetReverse(bool on);
    void ShowOperationButtons(bool show);
    void EnablePickerControl(bool on);

private slots:
    void OnReverse(bool on);
    void OnGradientToggled(bool checked);
    void OnTypeChanged(int type);
    void OnCurrentGradientChanged();
    void OnEditorAccepted();
    void OnEditorRejected();

private:
    void BuildForm();
    void FillTypeList();
    void UpdateGradientIcon();

    QLabel* m_pPicture = nullptr;
    QToolButton* m_pGradients = nullptr;
    KTCommonComboBox* m_pType = nullptr;
    VLSpinBoxWithSlider* m_pOpacitySpn = nullptr;
    KTCommonComboBox* m_pBlendMode = nullptr;
    QLabel* m_pTypeIcon = nullptr;
    VLSpinBoxWithSlider* m_pRepeatCount = nullptr;
    QCheckBox* m_pDrawOutside = nullptr;
    QCheckBox* m_pPingPong = nullptr;
    QCheckBox* m_pReverse = nullptr;
    QToolButton* m_pCommit = nullptr;
    QToolButton* m_pCancel = nullptr;

    QList<VLGradient> m_gradients;
    VLGradient m_current{false};
    int m_currentIndex = 0;
    bool m_firstLoad = true;
    QPointer<VLGradientEditor> m_editor;
};
