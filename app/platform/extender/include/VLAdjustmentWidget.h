#pragma once

// The base of the settings widgets of adjustments and filters.

#include <QWidget>

class VLAdjustmentWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VLAdjustmentWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VLAdjustmentWidget() override;

signals:
    // Emitted by subclasses before a change of a parameter by the user takes
    // effect (the undo road records the old values on it).
    void AboutUserParamsChanged();
};
