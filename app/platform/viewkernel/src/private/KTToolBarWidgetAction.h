#pragma once

// Puts a caller's widget into a tool bar without the action owning it: when
// the tool bar lets the widget go, it is hidden and unparented, never
// deleted, so RemoveWidget can hand it back alive.

#include <QPointer>
#include <QWidgetAction>

class KTToolBarWidgetAction : public QWidgetAction
{
    Q_OBJECT
public:
    KTToolBarWidgetAction(QWidget* widget, QObject* parent);
    QWidget* Widget() const;

protected:
    QWidget* createWidget(QWidget* parent) override;
    void deleteWidget(QWidget* widget) override;

private:
    QPointer<QWidget> m_widget;
};
