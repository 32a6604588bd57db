#pragma once

// The option bar of the colour picker: the sample size (point, 3x3, 5x5,
// 7x7 average), the sample source (current layer or all layers, all layers at
// first) and read-outs of the sampled pixel the tool writes: X, Y, red,
// green, blue, opacity and a swatch of its colour, alpha included.

#include <QWidget>

class KTCommonComboBox;
class QLabel;

class VLColorPickerToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLColorPickerToolbar(QWidget* parent = nullptr);
    ~VLColorPickerToolbar() override;

    // The list indexes; -1 when none is chosen.
    int GetSize() const;
    int GetMode() const;

signals:
    void SizeChanged(int index);
    void ModeChanged(int index);

public slots:
    void SetSize(int index);
    void SetMode(int index);
    void SetX(const QString& text);
    void SetY(const QString& text);
    void SetRed(const QString& text);
    void SetGreen(const QString& text);
    void SetBlue(const QString& text);
    void SetOpacity(const QString& text);
    void SetColor(const QColor& color);
    // The six captions of the read-outs; the read-outs and the swatch stay.
    void SetDelimsVisible(bool visible);

private:
    KTCommonComboBox* m_pSampleSize = nullptr;
    KTCommonComboBox* m_pSampleMode = nullptr;
    QLabel* m_pXPos = nullptr;
    QLabel* m_pYPos = nullptr;
    QLabel* m_pR = nullptr;
    QLabel* m_pG = nullptr;
    QLabel* m_pB = nullptr;
    QLabel* m_pOpacity = nullptr;
    QLabel* m_pColor = nullptr;
    QLabel* m_captions[6] = {};
};
