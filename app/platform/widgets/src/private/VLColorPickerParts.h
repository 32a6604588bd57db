#pragma once

// The small painted controls inside VLColorWidget. Each shows a value the
// widget gives it and reports the user's picks; none keeps colour state of
// its own beyond what it shows.

#include <QColor>
#include <QImage>
#include <QWidget>

// Saturation left to right, brightness bottom to top, for one hue, inside a
// margin that keeps the marker whole at the edges; a pick in the margin
// takes the nearest edge.
class VLColorField : public QWidget
{
    Q_OBJECT

public:
    explicit VLColorField(QWidget* parent = nullptr);

    void SetHue(int hue);
    void SetSaturationValue(int saturation, int value);
    int Saturation() const { return m_saturation; }
    int Value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void SaturationValuePicked(int saturation, int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect Area() const;
    void Pick(const QPoint& point);

    int m_hue = 0;
    int m_saturation = 0;
    int m_value = 0;
    QImage m_cache;
};

// Hue from 359 at the top to 0 at the bottom.
class VLHueStrip : public QWidget
{
    Q_OBJECT

public:
    explicit VLHueStrip(QWidget* parent = nullptr);

    void SetHue(int hue);
    int Hue() const { return m_hue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void HuePicked(int hue);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Pick(int y);

    int m_hue = 0;
};

// The foreground square over the background square, with the swap and the
// default-colours marks; in single mode only the foreground.
class VLColorSwatches : public QWidget
{
    Q_OBJECT

public:
    enum Part { None, Foreground, Background, Swap, Defaults };

    explicit VLColorSwatches(QWidget* parent = nullptr);

    void SetColors(const QColor& foreground, const QColor& background);
    void SetBackgroundActive(bool background);
    void SetSingle(bool single);
    Part PartAt(const QPoint& point) const;
    QRect PartRect(Part part) const;

    QSize sizeHint() const override;

signals:
    void PartClicked(int part);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_foreground;
    QColor m_background;
    bool m_backgroundActive = false;
    bool m_single = false;
};

// The new colour over the previous one; a click on the previous one asks
// for it back.
class VLColorCompare : public QWidget
{
    Q_OBJECT

public:
    explicit VLColorCompare(QWidget* parent = nullptr);

    void SetColors(const QColor& current, const QColor& previous);
    QRect PreviousRect() const;

    QSize sizeHint() const override;

signals:
    void PreviousClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_current;
    QColor m_previous;
};
