#pragma once

// The gradient editor: a modal dialog that lists the gradient presets on
// the left (grouped in folders) and shows the working gradient as a bar
// with one handle per colour stop on the right, with the location, red,
// green, blue and opacity of the selected stop, a custom colour button,
// "Remove" and "Remove all" for stops, and "Delete", "Save As New", the
// developer-only "SaveAsDefault" and OK / Cancel below.
//
// An owner loads it with SetGradients, SetCurrentIndex, SetGradient and
// SaveState (the restore point), connects to CurrentIndexChanged and
// CurrentGradientChanged and runs it with Exec. OK moves the restore point
// to the working state; Cancel leaves it, and the owner calls OnRestore
// when it wants it back. The editor reads no preset file; "SaveAsDefault"
// writes the developer export through the preset store.
//
// Stops keep the order in which they were made: a double click on the bar
// inserts a white stop before the first handle to the right of the click,
// and a drag never reorders. Handles move only along the bar and never
// leave it.

#include <KTDialog.h>

#include "VLGradient.h"

#include <QColor>
#include <QList>
#include <QModelIndex>
#include <QPointF>
#include <QVector>

#include <list>
#include <memory>

class ControlNode;
class QGraphicsRectItem;
class QGraphicsView;
class QLabel;
class QPushButton;
class VLGradientPreviewList;
class VLSlider;
class VLSpinBox;

class VLGradientEditor : public KTDialog
{
    Q_OBJECT

public:
    explicit VLGradientEditor(QWidget* parent = nullptr);
    ~VLGradientEditor() override;

    void SetGradients(const QList<VLGradient>& gradients);
    void SetGradient(const VLGradient& gradient);
    void SaveState();
    VLGradient GetGradient() const;
    QList<VLGradient> GetGradients() const;
    const std::list<VLGradient>& GetGradientList() const;
    int GetCurrentIndex() const;

    // For tests and the gallery: the form's parts.
    QGraphicsView* GetStopView() const;
    QList<ControlNode*> GetHandles() const;
    int GetSelectedStop() const;
    QVector<QPair<double, QColor>> GetStops() const;
    VLGradientPreviewList* GetPresetList() const;
    QString GetColorIndexText() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void Apply();
    void CurrentIndexChanged(int index);
    void CurrentGradientChanged();
    void GradientDeleted(int index);
    void GradientInserted(int index);
    void PickerEnabled(bool on);
    void EditorDoubleClicked(QPointF point);

public slots:
    void SetCurrentIndex(int index);
    void Popup(QPoint point);
    void NewGradient();
    void OnRestore();

private slots:
    void GradientSelected(const VLGradient* gradient);
    void OnStopSelected(ControlNode* node, bool value);
    void OnStopPosition(ControlNode* node, QPointF pos);
    void OnDeleteStop();
    void OnDeleteAllStops();
    void OnLocationChanged(int value);
    void OnRed(int value);
    void OnGreen(int value);
    void OnBlue(int value);
    void OnOpacity(int value);
    void OnCustomColor();
    void OnCustomColorChanged(QColor color);
    void OnRejectedColorDialogChanges();
    void OnAcceptedColorDialogChanges();
    void OnAccept();
    void OnSaveAsNew();
    void OnSaveAsDefault();
    void OnDelete();

private:
    struct Form;

    void BuildForm();
    void BuildStops();
    void ClearStops();
    ControlNode* AddStopHandle(const QPointF& point, int index = -1);
    void InsertStopAt(const QPointF& point);
    void ResizeStopBar(const QSize& size);
    void LayoutStops();
    void UpdateStopBar();
    void UpdateColorControls();
    void UpdateColorIndex();
    void UpdateLocation();
    void ApplyColorControls();
    void DropIndex();
    void StopsChanged();
    void SelectHandle(int index);
    void MoveHandle(ControlNode* node, const QPointF& pos);
    void UpdateRemoveButtons();
    int IndexOf(const VLGradient* gradient) const;
    const VLGradient* PresetAt(int index) const;
    double BarWidth() const;
    double BarHeight() const;
    QColor ComposedColor() const;

    std::unique_ptr<Form> m;
    std::list<VLGradient> m_gradients;
    int m_index = -1;
    int m_committedIndex = -1;
    VLGradient m_committedGradient{false};
    VLGradient m_gradient{false};
    QVector<QPair<double, QColor>> m_stops;
    QList<ControlNode*> m_handles;
    ControlNode* m_selected = nullptr;
    int m_selectedIndex = -1;
    QGraphicsRectItem* m_bar = nullptr;
    QColor m_savedColor;
    bool m_filtering = false;
};
