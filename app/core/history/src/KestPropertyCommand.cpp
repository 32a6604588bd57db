/*
 * Carries out an edit of a document as a redo and an undo that share one path: the data is checked
 * by Accepts, handed to Apply with true or false, and the document state moves by one only if
 * Apply succeeds. While an edit is still being made, BeginTransaction raises the state ahead of
 * time. EndTransaction then records the data and lowers the state again.
 */
#include "KestPropertyCommand.h"

#include "KestCommandData.h"
#include "KestCommandSupport.h"
#include "LogDebug.h"

#include <KTDocumentInterface.h>

#include <QScopeGuard>

KestPropertyCommand::KestPropertyCommand(KTDocumentInterface* document, unsigned int dataType,
                                         const std::type_info& dataClass, const QString& failure)
    : m_document(document)
    , m_dataType(dataType)
    , m_dataClass(dataClass)
    , m_failure(failure)
{
}

KestPropertyCommand::~KestPropertyCommand() = default;

bool KestPropertyCommand::Accepts(KestCommandData* data) const
{
    // The null tests come first because the later terms dereference data. The typeid test wants
    // the exact class, so a class derived from the expected one is refused as well.
    if (!m_document || !data || data->GetDataType() != m_dataType || typeid(*data) != m_dataClass) {
        KEST_LOG_DEBUG(m_failure);
        return false;
    }
    return true;
}

void KestPropertyCommand::StepState(int step)
{
    KestStepDocumentState(m_document, step);
}

bool KestPropertyCommand::HasLayer(unsigned int index) const
{
    // Uses m_document unchecked, so it must be non-null here. Index 0 is refused: with 3 layers,
    // only 1 and 2 pass.
    return index > 0 && index < m_document->GetLayerCount();
}

void KestPropertyCommand::RedoExecute(KestCommandData* data)
{
    if (Accepts(data) && Apply(data, true))
        StepState(+1);
}

void KestPropertyCommand::UndoExecute(KestCommandData* data)
{
    if (Accepts(data) && Apply(data, false))
        StepState(-1);
}

void KestPropertyCommand::BeginTransaction()
{
    // A second call before EndTransaction raises nothing, so the single step down there still
    // balances.
    if (!m_document || m_stateRaised)
        return;
    StepState(+1);
    m_stateRaised = true;
}

void KestPropertyCommand::EndTransaction(KestCommandData* data)
{
    // The edit is counted again by the first redo, if it applies: refused
    // data, or a recording that throws, must not leave the pending step
    // behind.
    const auto lower = qScopeGuard([this] {
        if (m_stateRaised) {
            StepState(-1);
            m_stateRaised = false;
        }
    });
    if (Accepts(data))
        Record(data);
}

void KestPropertyCommand::Record(KestCommandData*)
{
}
