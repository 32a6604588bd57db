#pragma once

// An adjustment whose parameters are its widget's record in role 1: the
// widget made for a session shows the record, the user's changes store it
// quietly, a changed role 1 reloads the widget on its own thread. With a
// Transformation the jobs apply it (KTTransformingAdjustment); with void the
// class makes its own jobs.

#include "KTAdjustmentRecords.h"
#include "KTTransformingAdjustment.h"

#include <type_traits>

template <class Transformation>
using KTRecordAdjustmentBase =
    std::conditional_t<std::is_void<Transformation>::value, KTImageAdjustment, KTTransformingAdjustment<Transformation>>;

template <class Transformation, class Widget>
class KTRecordAdjustment : public KTRecordAdjustmentBase<Transformation>
{
public:
    using Params = typename Widget::Params;
    using Base = KTRecordAdjustmentBase<Transformation>;
    using Base::Base;

    void InitSession(const QString& session) override { InitRecordSession(session); }
    void UpdateWidgetFromSession(const QString& session, int role) override { ReloadWidget(session, role); }

    // The record of role 1; the default record (and the record's log line)
    // when the role does not read as one.
    Params StoredParams(const QMap<int, QVariant>& roles) const
    {
        return KTAdjustmentRecords::Read<Params>(roles.value(1));
    }

protected:
    // Role 0 and the default record.
    void InitRecordSession(const QString& session)
    {
        this->SetSessionData(session, 1, 0);
        this->SetSessionData(session, KTAdjustmentRecords::Write(Params()), 1);
    }
    // The session's new widget showing its record, made its widget; the
    // caller maps its signal.
    Widget* MakeWidget(const QString& session)
    {
        Widget* widget = nullptr;
        // The effect panels have no dialog form.
        if constexpr (std::is_constructible<Widget, bool>::value)
            widget = new Widget(session == KTImageAdjustment::BaseSession);
        else
            widget = new Widget;
        widget->SetValue(StoredParams(this->GetSessionRoles(session)));
        this->SetSessionWidget(session, widget);
        return widget;
    }
    void ParamChangedFromUser(const QString& session)
    {
        auto* widget = qobject_cast<Widget*>(this->GetSessionWidget(session));
        if (!widget)
            KTImageAdjustment::AssertFailed(__FILE__, __LINE__);
        this->SetSessionDataQuiet(session, KTAdjustmentRecords::Write(widget->GetValue()), 1);
    }
    void ReloadWidget(const QString& session, int role)
    {
        if (role != 1)
            return;
        if (auto* widget = KTAdjustmentRecords::ReloadableWidget<Widget>(this, session, __FILE__, __LINE__,
                                                                         &KTImageAdjustment::AssertFailed))
            widget->SetValue(StoredParams(this->GetSessionRoles(session)));
    }
    // Stores a record built from raw values quietly (an open widget keeps
    // what it shows).
    void StoreRecord(const QString& session, const Params& params)
    {
        this->SetSessionDataQuiet(session, KTAdjustmentRecords::Write(params), 1);
    }
};
