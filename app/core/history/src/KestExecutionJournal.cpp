/*
 * Notes executed commands in the newest live journal; journals stack through m_previous, so they
 * must be destroyed in reverse order of creation.
 */
#include "KestExecutionJournal.h"

namespace {

KestExecutionJournal* s_current = nullptr;

} // namespace

KestExecutionJournal::KestExecutionJournal()
    : m_previous(s_current)
{
    s_current = this;
}

KestExecutionJournal::~KestExecutionJournal()
{
    s_current = m_previous;
}

void KestExecutionJournal::Note(KestCommand* command)
{
    if (s_current)
        s_current->m_commands.append(command);
}
