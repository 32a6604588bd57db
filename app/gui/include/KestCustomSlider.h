#pragma once

// A horizontal strip on which small triangular handles slide along one
// integer range, each with its own bounds and fill. The slider never
// reorders or separates handles: each is clamped to its own bounds only
// (the maximum tested first, so it wins when an owner makes the bounds
// cross); owners keep handles apart by moving their neighbours' bounds.
//
// Pixels: a handle of value v sits at x(v) = (v - min) / (R + 1) * (W - 8)
// + 4, R the range's span and W the width; a drag maps the pointer back as
// min + px / W * R. The two rules are not inverses, so a dragged handle is
// drawn a few pixels from the pointer; they are kept as the levels and
// curves widgets were laid out for.
//
// Decisions recorded here: handles are drawn and hit-tested in identifier
// order (the dragged one drawn last, on top); a new slider has the range 0
// to 1; nothing is drawn before the first resize.

#include <QBrush>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <memory>
#include <vector>

class KestCustomSlider : public QWidget
{
    Q_OBJECT

public:
    struct ControlParams
    {
        int minimum = 0;
        int maximum = 0;
        int value = 0;
        uint identifier = 0;
        QBrush brush;
    };

    explicit KestCustomSlider(QWidget* parent = nullptr);
    ~KestCustomSlider() override;

    // Returns the new handle's identifier (0, 1, 2 ...); emits nothing.
    int AddControl(int minimum, int maximum, int value);
    void SetBrush(uint controlIndex, const QBrush& brush);
    // Stores the range for the next redraw of the handles; set it before
    // adding handles.
    void SetRange(int minimum, int maximum);

    // The handle's value, and its bounds; 0 for an unknown identifier.
    int GetValue(uint controlIndex) const;
    int GetControlMin(uint controlIndex) const;
    int GetControlMax(uint controlIndex) const;

public slots:
    void ChangeValue(uint controlIndex, int pos);
    void SetControlMax(uint controlIndex, int maxValue);
    void SetControlMin(uint controlIndex, int minValue);

signals:
    void ValueChanged(uint controlIndex, int value);
    void NodeReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ControlParams* FindControl(uint controlIndex) const;
    void DrawControl(const ControlParams* handle);
    void FillStatic();
    double PositionOf(int value) const;
    // Stores and announces a changed value, then redraws.
    void StoreValue(ControlParams* handle, int value);

    int m_rangeMin = 0;
    int m_rangeMax = 1;
    std::vector<std::unique_ptr<ControlParams>> m_controls;
    uint m_nextIdentifier = 0;
    ControlParams* m_dragged = nullptr;
    QPainterPath m_outline;
    QImage m_picture;
};
