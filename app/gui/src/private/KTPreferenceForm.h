#pragma once

// What the preference pages' forms share: widgets made under their object
// names with texts translated in the form's context (the form's name), group
// boxes with the margins the pages give them, and the notice that a setting
// takes effect at the next start.

#include "KTMessageBox.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLayout>
#include <QWidget>

class KTPreferenceForm
{
public:
    // Names the page after its form, unless it already has a name, and gives
    // it its window title.
    KTPreferenceForm(QWidget* page, const char* formName, const char* windowTitle) : m_context(formName)
    {
        if (page->objectName().isEmpty())
            page->setObjectName(QLatin1String(formName));
        page->setWindowTitle(Tr(windowTitle));
    }

    QString Tr(const char* text) const { return QCoreApplication::translate(m_context, text); }

    template <class Widget>
    static Widget* Make(QWidget* parent, const char* name)
    {
        auto* widget = new Widget(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }

    template <class Widget>
    Widget* Make(QWidget* parent, const char* name, const char* text) const
    {
        Widget* widget = Make<Widget>(parent, name);
        widget->setText(Tr(text));
        return widget;
    }

    // A titled group box laid out by layout, whose contents keep the given
    // top and bottom margins (the sides keep the style's).
    QGroupBox* Group(QWidget* parent, const char* name, const char* title, QLayout* layout, int top,
                     int bottom) const
    {
        auto* group = Make<QGroupBox>(parent, name);
        group->setTitle(Tr(title));
        group->setLayout(layout);
        layout->setContentsMargins(-1, top, -1, bottom);
        return group;
    }

private:
    const char* m_context;
};

// The notice that a change takes effect when the program starts again. A
// page lives for one opening of the preferences, so each of its notices is
// given the first time only.
class KTRestartNotice
{
public:
    void Give(QWidget* page, const QString& title, const QString& text)
    {
        if (m_given)
            return;
        // Set before the box runs: its event loop may deliver the next change.
        m_given = true;
        KTMessageBox::Information(page, title, text, KTMessageBox::Close, KTMessageBox::Close);
    }

private:
    bool m_given = false;
};
