#pragma once

// The option bar of the colour sampler: the sample size of the points and
// "Clear", which removes them all; "Clear" stays disabled until the tool has
// points to clear.

#include <QWidget>

class KTCommonComboBox;
class QToolButton;

class VLColorSamplerToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLColorSamplerToolbar(QWidget* parent = nullptr);
    ~VLColorSamplerToolbar() override;

    // -1 when none is chosen.
    int GetSize() const;

signals:
    void SizeChanged(int index);
    void Clear();

public slots:
    void SetSize(int index);
    void SetClearEnabled(bool enabled);

private:
    KTCommonComboBox* m_pSize = nullptr;
    QToolButton* m_pClear = nullptr;
};
