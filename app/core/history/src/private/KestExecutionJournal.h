#pragma once

// The commands that began a redo or an undo (their data at hand) during one
// step of the undo stack, in order. A step that throws is taken back command
// by command from the journal: the failing command first (it may have
// changed part of the document), then the members of the same macro that had
// run before it. Commands note themselves only while a journal is open;
// journals nest. GUI thread only.

#include <QVector>

class KestCommand;

class KestExecutionJournal
{
public:
    KestExecutionJournal();
    ~KestExecutionJournal();

    KestExecutionJournal(const KestExecutionJournal&) = delete;
    KestExecutionJournal& operator=(const KestExecutionJournal&) = delete;

    // Called by a command as its redo or undo begins.
    static void Note(KestCommand* command);

    const QVector<KestCommand*>& Commands() const { return m_commands; }

private:
    QVector<KestCommand*> m_commands;
    KestExecutionJournal* m_previous;
};
