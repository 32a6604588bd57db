#pragma once

// A plain swatch: fills its whole rectangle with a brush (a colour, a
// gradient or a pattern). A new swatch shows the palette's window colour.

#include <QBrush>
#include <QWidget>

class KTColorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KTColorWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTColorWidget() override;

    void SetBackgroundBrush(const QBrush& brush);
    QBrush GetBackgroundBrush() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBrush m_brush;
};
