#pragma once

// A command that changes properties of a document from its data (opacity,
// blend mode, names, adjustment parameters, text settings, the layer
// style). Redo and undo check the data (its type id and its class, since
// several classes share an id) and the document, logging the command's
// message otherwise; they apply one side of the data and step the document
// state only when the change took place: +1 after a redo, -1 after an undo.
//
// Such a command may be pushed delayed while the user goes on editing the
// document directly (a slider dragged, a text edited, a style changed):
// BeginTransaction counts the pending edit as a change (+1), and
// EndTransaction, at the commit, lets the command read the final values
// into its data and takes that step back in every case, its data refused
// included; the push's first redo then counts the whole edit once. A plain
// push raises nothing at its start and lowers nothing at its end.

#include "KestCommand.h"

#include <QString>

#include <typeinfo>

class KTDocumentInterface;

class KestPropertyCommand : public KestCommand
{
public:
    ~KestPropertyCommand() override;

    void RedoExecute(KestCommandData* data) override;
    void UndoExecute(KestCommandData* data) override;
    void BeginTransaction() override;
    void EndTransaction(KestCommandData* data) override;

protected:
    // dataType and dataClass: what the command's data must be; failure: the
    // message logged when the data or the document is missing or foreign.
    KestPropertyCommand(KTDocumentInterface* document, unsigned int dataType, const std::type_info& dataClass,
                        const QString& failure);

    // Reads the edit's final values from the document into the data (of the
    // command's class); called at the commit of a pending command.
    virtual void Record(KestCommandData* data);
    // Applies the redo or the undo side of the data (of the command's
    // class); true when the document changed.
    virtual bool Apply(KestCommandData* data, bool redo) = 0;

    // The data's class and type id and the document, or the message logged.
    bool Accepts(KestCommandData* data) const;
    void StepState(int step);
    // Whether the index names a layer of the flat table (0 is the cache).
    bool HasLayer(unsigned int index) const;
    KTDocumentInterface* Document() const { return m_document; }

private:
    KTDocumentInterface* m_document;
    unsigned int m_dataType;
    const std::type_info& m_dataClass;
    QString m_failure;
    // BeginTransaction raised the state, so EndTransaction lowers it.
    bool m_stateRaised = false;
};
