#pragma once

// The bar at the bottom of the kernel combo box's pop-up. Callers put their
// controls on its content widget (with a layout of their own).

#include <QWidget>

class KTFooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit KTFooterBar(QWidget* parent = nullptr);
    ~KTFooterBar() override;

    QWidget* Content() const;
    QWidget* GetContent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};
