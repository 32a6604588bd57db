#pragma once

// Puts a caller's widget into a tool bar. The bar owns the widgets it holds
// (they go with the bar), except one that RemoveWidget hands back: that one
// is hidden and unparented, alive.

#include <QPointer>
#include <QWidgetAction>

class KTToolBarWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    KTToolBarWidgetAction(QWidget* widget, QObject* parent);
    QWidget* Widget() const;
    // The next time the bar lets the widget go, it is handed back alive.
    void HandBack() { m_handBack = true; }

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    QPointer<QWidget> m_widget;
    bool m_handBack = false;
};
