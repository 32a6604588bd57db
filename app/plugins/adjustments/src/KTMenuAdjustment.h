#pragma once

// An adjustment of the Adjust menu: one action, made by the class's
// CreateActions and enabled while the adjustment can apply, and a signal
// mapper that tells the class which session a widget's change came from.
// Base is the adjustment's road (KTTransformingAdjustment,
// KTRecordAdjustment, KTHistogramAdjustment).

#include <QAction>
#include <QSignalMapper>

template <class Base>
class KTMenuAdjustment : public Base
{
public:
    KTMenuAdjustment(const QString& name, const QString& id, QObject* parent)
        : Base(name, id, parent), m_mapper(new QSignalMapper(this))
    {
    }
    ~KTMenuAdjustment() override { delete m_action; }

    int GetFlags() const override { return Base::HasDialog | Base::MayBeLayer | Base::MayBeEffect; }
    void UpdateActionState() override
    {
        if (m_action)
            m_action->setEnabled(this->CanApply());
    }
    QAction* GetAction() const { return m_action; }

protected:
    // The widget's change signal mapped to the session it edits.
    template <class Widget, class Signal>
    void MapToSession(Widget* widget, Signal changed, const QString& session)
    {
        QObject::connect(widget, changed, m_mapper, qOverload<>(&QSignalMapper::map));
        m_mapper->setMapping(widget, session);
    }

    QAction* m_action = nullptr;
    QSignalMapper* m_mapper;
};
