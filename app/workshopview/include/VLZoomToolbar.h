#pragma once

// The option bar of the zoom tool: zoom in or out (exclusive, zoom in at
// first) and the buttons "Actual Pixels" and "Fit screen", disabled until the
// tool has a document view to apply them to.

#include <QWidget>

class QToolButton;

class VLZoomToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLZoomToolbar(QWidget* parent = nullptr);
    ~VLZoomToolbar() override;

    bool IsZoomIn() const;
    bool IsZoomOut() const;

signals:
    void ZoomInChecked(bool checked);
    void ZoomOutChecked(bool checked);
    void ActualPixels();
    void FitScreen();

public slots:
    void SetZoomIn(bool checked);
    void SetZoomOut(bool checked);
    void SetActualPixelsEnabled(bool enabled);
    void SetFitScreenEnabled(bool enabled);

private:
    QToolButton* m_pZoomIn = nullptr;
    QToolButton* m_pZoomOut = nullptr;
    QToolButton* m_pActualPixels = nullptr;
    QToolButton* m_pFitScreen = nullptr;
};
