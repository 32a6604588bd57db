/*
 * Carries a filter's parameters between the serialized record in a session and the widget that
 * edits them. SessionParams decodes the record for CreateWidget and UpdateWidgetFromSession to
 * show, and WidgetRecord encodes what the widget holds now. DefaultRecord encodes a
 * default-constructed Params.
 */
#pragma once

// The members of KTRecordFilter (KTBlurFilters.h). A filters' source
// includes them after its widgets' headers and instantiates each filter's
// base explicitly, so the public header needs no widget.

#include "KTBlurFilters.h"

#include <KTFilterWidgetBase.h>

template <class Base, class Widget, class Params>
QWidget* KTRecordFilter<Base, Widget, Params>::CreateWidget(const QString& session)
{
    // BaseSession gets the dialog form; a widget for another session is a panel.
    auto* widget = new Widget(session == Base::BaseSession ? KTFilterWidgetBase::DialogForm
                                                           : KTFilterWidgetBase::PanelForm);
    widget->SetValue(SessionParams(session));
    this->AdoptWidget(session, widget);
    return widget;
}

template <class Base, class Widget, class Params>
void KTRecordFilter<Base, Widget, Params>::UpdateWidgetFromSession(const QString& session, int role)
{
    // A change of another role does not touch the parameters, so the widget keeps its value.
    if (role != this->RecordRole())
        return;
    if (auto* widget = qobject_cast<Widget*>(this->GetSessionWidget(session)))
        widget->SetValue(SessionParams(session));
}

template <class Base, class Widget, class Params>
Params KTRecordFilter<Base, Widget, Params>::SessionParams(const QString& session) const
{
    return SeparableRecordFrom<Params>(this->SessionRecord(session));
}

template <class Base, class Widget, class Params>
QByteArray KTRecordFilter<Base, Widget, Params>::WidgetRecord(QWidget* widget) const
{
    auto* own = qobject_cast<Widget*>(widget);
    // A null widget or one of another type yields an empty record, not the default one.
    return own ? SeparableRecordBytes(own->GetValue()) : QByteArray();
}

template <class Base, class Widget, class Params>
QByteArray KTRecordFilter<Base, Widget, Params>::DefaultRecord() const
{
    return SeparableRecordBytes(Params());
}
