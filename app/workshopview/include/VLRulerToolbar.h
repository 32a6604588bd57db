#pragma once

// The option bar of the ruler: read-outs of the two end points, the length
// and the angle of the measured line as the tool writes them, and the
// buttons "Straighten" and "Clear", disabled until the tool enables them.

#include <QWidget>

class QLabel;
class QToolButton;

class VLRulerToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit VLRulerToolbar(QWidget* parent = nullptr);
    ~VLRulerToolbar() override;

signals:
    void Straighten();
    void Clear();

public slots:
    void SetX1(const QString& text);
    void SetY1(const QString& text);
    void SetX2(const QString& text);
    void SetY2(const QString& text);
    void SetLength(const QString& text);
    void SetAngle(const QString& text);
    void SetStraightenEnabled(bool enabled);
    void SetClearEnabled(bool enabled);

private:
    QLabel* m_pX1Pos = nullptr;
    QLabel* m_pY1Pos = nullptr;
    QLabel* m_pX2Pos = nullptr;
    QLabel* m_pY2Pos = nullptr;
    QLabel* m_pLength = nullptr;
    QLabel* m_pAngle = nullptr;
    QToolButton* m_pStraighten = nullptr;
    QToolButton* m_pClear = nullptr;
};
