#pragma once

// A dock panel with the kernel's title bar (so "KTTitleBar" style rules
// reach docks too). The title bar's close button hides the dock; dragging
// and double-clicking its caption float and dock it as usual.

#include <QDockWidget>

class KTTitleBar;

class KTDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit KTDockWidget(const QString& title, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTDockWidget() override;

    void SetWidget(QWidget* widget);
    QWidget* GetWidget() const;
    KTTitleBar* TitleBar() const;

protected:
    bool event(QEvent* event) override;

private:
    KTTitleBar* m_titleBar;
};
