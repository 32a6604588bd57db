#pragma once

// A callback object that adjustment sessions fire (before and after a change
// of their parameters, and when they are released). Sessions keep pointers
// only; whoever made a trigger owns it.

#include <QObject>

class VLTrigger : public QObject
{
    Q_OBJECT

public:
    explicit VLTrigger(QObject* parent = nullptr);
    ~VLTrigger() override;

    // Fires the trigger; the base emits Triggered().
    virtual void Trigger();

signals:
    void Triggered();
};
