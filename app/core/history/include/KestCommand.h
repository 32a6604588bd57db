#pragma once

// One undoable change: a command bound to what it changes, with a data
// object (KestCommandData) that records how to perform and revert it.
//
// A caller builds the data, hands it over with SetCommandData, gives the
// command its history text (setText) and icon name (SetIcon) and pushes it
// on the undo stack of the document's view (KestUndoStack::push). From the
// push on the stack's serializer owns the data: every redo and undo fetches
// it (reading it back from its temporary file when it was written out),
// runs RedoExecute or UndoExecute on it and queues it to be written out
// again. A payload that cannot be read back fails the execution with a
// std::runtime_error before anything runs, so the stack keeps its index. A command that was never pushed does nothing on undo and redo;
// redoExec and undoExec run a change directly for callers without a stack.
//
// The shape of every RedoExecute and UndoExecute: check the data's type id
// ("Error input data." otherwise) and the command's document; in a command
// whose caller already made the change, the first redo only records it; read
// the values through the data's getters (a false getter is logged and
// nothing changes); change the document; step the document state (+1 after
// a redo, -1 after an undo). Failures are only logged (LogDebug.h).
//
// Commands live on the GUI thread.

#include <QString>
#include <QUndoCommand>

class KestCommandData;
class KestCommandDataSerializer;
class QImage;

class KestCommand : public QUndoCommand
{
public:
    KestCommand();
    ~KestCommand() override;

    KestCommand(const KestCommand&) = delete;
    KestCommand& operator=(const KestCommand&) = delete;

    void undo() override;
    void redo() override;

    // Revert or perform the change from the given data (null when the
    // command was pushed without data).
    virtual void UndoExecute(KestCommandData* data) = 0;
    virtual void RedoExecute(KestCommandData* data) = 0;
    // Called once with the command's data when it is pushed; commands that
    // gathered values while pending finish their data here.
    virtual void EndTransaction(KestCommandData* data);
    // Called when the command becomes the stack's pending command.
    virtual void BeginTransaction();

    // Takes the data object (deleting the one held before); before the push.
    bool SetCommandData(KestCommandData* data);

    void SetIcon(const QString& name);
    QString GetIcon() const;
    // The process-wide icons of the history rows, by name ("default" and
    // what the tools register). A name never registered gives a null image.
    static void SetIcon(const QString& name, const QImage& image);
    static QImage GetIcon(const QString& name);

    // The change run directly on the given data, without the serializer.
    void redoExec(KestCommandData* data);
    void undoExec(KestCommandData* data);

private:
    friend class KestUndoStack;
    friend class KestUndoStackPrivate;

    // Hands the data to the serializer at the push: false (nothing changed)
    // when the command has one already or none is given, or when the
    // serializer refuses the data (the command keeps it then).
    bool SetSerializer(KestCommandDataSerializer* serializer);

    int m_serializerId = -1;
    KestCommandDataSerializer* m_serializer = nullptr;
    KestCommandData* m_data = nullptr;
    QString m_iconName;
};
