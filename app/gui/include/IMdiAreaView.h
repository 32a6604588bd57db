#pragma once

// What the document area asks of its current mode (tabbed or windowed). A
// mode object is a widget that adds itself to the area's layout when it is
// made and reports to the area through the area's signals.

#include <QList>
#include <QObject>

class QWidget;

class IMdiAreaView
{
public:
    virtual ~IMdiAreaView() = default;

    // Blocks or unblocks the mode's own controls.
    virtual void Block(bool blocked) = 0;
    virtual int DocumentsCount() const = 0;
    virtual QWidget* CurrentDocument() const = 0;
    virtual QList<QWidget*> Documents() const = 0;
    // Removes every document widget from the mode without destroying it, in
    // the order the user sees them (tabs as arranged, windows as opened).
    virtual QList<QWidget*> TakeDocuments() = 0;
    // Adds a document widget and makes it current.
    virtual void AddDocument(QWidget* widget) = 0;
    virtual void ShowDocument(QWidget* widget) = 0;
    // Asks, then closes and destroys the widget; false when refused.
    virtual bool CloseDocument(QWidget* widget) = 0;
    virtual void ActivateNextDocument() = 0;
    virtual void ActivatePrevDocument() = 0;
};

Q_DECLARE_INTERFACE(IMdiAreaView, "IMdiAreaView/1.0")
