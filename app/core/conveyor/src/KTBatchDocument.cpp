/*
 * Ties together the input tree, the effect style and the output settings of one batch, and keeps a
 * modification state for them. The three parts are children of the document, so QObject deletes
 * them with it, and the getters lend pointers that callers must not delete. Change signals from
 * the input and output parts all end in IncrementModificationState, which reports only the first
 * change after the state was 0.
 */
#include "KTBatchDocument.h"

#include "KTBatchInputModel.h"
#include "KTBatchOutput.h"
#include "KTStyle.h"

KTBatchDocument::KTBatchDocument(QObject* parent)
    : QObject(parent)
    , m_inputModel(new KTBatchInputModel(this))
    , m_style(new KTStyle(QString(), QString(), nullptr, this))
    , m_outputSettings(nullptr)
    , m_modificationState(0)
{
    m_outputSettings = new KTBatchOutputSettings(this);

    using S = KTBatchOutputSettings;
    // The ten signals take no arguments, so one member pointer type fits them all. A signal added
    // to the output settings must also be listed here, or its change leaves the state at 0.
    for (void (S::*signal)() : { &S::FolderStructureChanged, &S::FormatChanged, &S::PathChanged, &S::NamingChanged,
                                 &S::PrefixSeparatorChanged, &S::SuffixSeparatorChanged, &S::RestrictionChanged,
                                 &S::TransformationChanged, &S::CropChanged, &S::AdvancedSettingsChanged })
        connect(m_outputSettings, signal, this, &KTBatchDocument::IncrementModificationState);
    connect(m_inputModel, &QAbstractItemModel::dataChanged, this, &KTBatchDocument::OnInputDataChanged);
    connect(m_inputModel, &QAbstractItemModel::rowsRemoved, this, &KTBatchDocument::OnInputRowsRemoved);
    connect(m_inputModel, &QAbstractItemModel::rowsInserted, this, &KTBatchDocument::OnInputRowsInserted);
}

KTBatchDocument::~KTBatchDocument() = default;

KTBatchInputModel* KTBatchDocument::GetInputModel() const
{
    return m_inputModel;
}

KTStyle* KTBatchDocument::GetStyle() const
{
    return m_style;
}

KTBatchOutputSettings* KTBatchDocument::GetOutputSettings() const
{
    return m_outputSettings;
}

QString KTBatchDocument::GetDocumentName() const
{
    return m_documentName;
}

void KTBatchDocument::SetDocumentName(const QString& name)
{
    if (name == m_documentName)
        return;
    m_documentName = name;
    emit DocumentNameChanged(name);
}

QString KTBatchDocument::GetFileName() const
{
    return m_fileName;
}

void KTBatchDocument::SetFileName(const QString& fileName)
{
    m_fileName = fileName;
}

QString KTBatchDocument::GetGroupFilter() const
{
    return m_groupFilter;
}

void KTBatchDocument::SetGroupFilter(const QString& filter)
{
    m_groupFilter = filter;
}

int KTBatchDocument::ModificationState() const
{
    return m_modificationState;
}

// Setting 0 rearms the tracking: the next edit then moves the state to 1 and is announced again.
void KTBatchDocument::SetModificationState(int state)
{
    if (state == m_modificationState)
        return;
    m_modificationState = state;
    emit ModificationStateChanged(state);
}

void KTBatchDocument::SetStyle(KTStyle& style)
{
    // Without this test, passing the document's own style would clear it before its effects could
    // be copied. Otherwise the effects are copied into the existing object, so pointers from
    // GetStyle stay valid.
    if (&style == m_style)
        return;
    m_style->Clear();
    style.CopyEffects(*m_style);
}

void KTBatchDocument::IncrementModificationState()
{
    // Not a counter: 0 becomes 1, while 1 or a 5 set from outside stays as it is, with no signal.
    if (m_modificationState != 0)
        return;
    m_modificationState = 1;
    emit ModificationStateChanged(1);
}

void KTBatchDocument::OnInputDataChanged(const QModelIndex&, const QModelIndex&)
{
    IncrementModificationState();
}

void KTBatchDocument::OnInputRowsRemoved(const QModelIndex&, int, int)
{
    IncrementModificationState();
}

void KTBatchDocument::OnInputRowsInserted(const QModelIndex&, int, int)
{
    IncrementModificationState();
}
