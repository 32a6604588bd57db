#pragma once

// The tool panel of every brush-driven tool ("Brush tool", retitled with
// the tool's name): a stroke preview of the tool's current brush, 90 pixels
// high, at the top. While the tool is active it connects the brush settings
// panel's "CurrentBrushChanged(IBrush*)" and "BrushParameterChanged(IBrush*)"
// to SetBrush, by the slot's signature, and removes both when it is left.

#include <QWidget>

class BrushPreview;
class IBrush;

class VLBrushPanel : public QWidget
{
    Q_OBJECT

public:
    explicit VLBrushPanel(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLBrushPanel() override;

    BrushPreview* GetPreview() const { return m_pPreview; }

public slots:
    void SetBrush(IBrush* pBrush);

private:
    BrushPreview* m_pPreview = nullptr;
};
