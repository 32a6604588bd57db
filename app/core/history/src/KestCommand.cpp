#include "KestCommand.h"

#include "KestCommandData.h"
#include "KestCommandDataSerializer.h"
#include "KestExecutionJournal.h"

#include <QImage>
#include <QMap>

#include <stdexcept>

namespace {

// The icons of the history rows, shared by all commands; GUI thread only.
QMap<QString, QImage>& IconMap()
{
    static QMap<QString, QImage> m_iconMap;
    return m_iconMap;
}

// Queues the data again on every way out of an execution, so a payload does
// not stay in memory after a command that threw.
class RequeueGuard
{
public:
    RequeueGuard(KestCommandDataSerializer* serializer, int id) : m_serializer(serializer), m_id(id) {}
    ~RequeueGuard() { m_serializer->QueueData(m_id); }

    RequeueGuard(const RequeueGuard&) = delete;
    RequeueGuard& operator=(const RequeueGuard&) = delete;

private:
    KestCommandDataSerializer* m_serializer;
    int m_id;
};

// The command's data for one execution: a payload that was written out and
// cannot be read back fails the step before anything changes, so the history
// does not move past a change it did not make.
KestCommandData* FetchForExecution(KestCommandDataSerializer* serializer, int id)
{
    bool readable = true;
    KestCommandData* data = serializer->FetchData(id, &readable);
    if (!readable)
        throw std::runtime_error("The data of the step cannot be read back.");
    return data;
}

} // namespace

KestCommand::KestCommand()
    : m_iconName(QStringLiteral("default"))
{
}

KestCommand::~KestCommand()
{
    if (m_data)
        delete m_data;
    else if (m_serializer)
        m_serializer->RemoveData(m_serializerId);
}

void KestCommand::undo()
{
    if (!m_serializer)
        return;
    KestCommandData* data = FetchForExecution(m_serializer, m_serializerId);
    KestExecutionJournal::Note(this);
    RequeueGuard requeue(m_serializer, m_serializerId);
    UndoExecute(data);
}

void KestCommand::redo()
{
    if (!m_serializer)
        return;
    KestCommandData* data = FetchForExecution(m_serializer, m_serializerId);
    KestExecutionJournal::Note(this);
    RequeueGuard requeue(m_serializer, m_serializerId);
    RedoExecute(data);
}

void KestCommand::EndTransaction(KestCommandData*)
{
}

void KestCommand::BeginTransaction()
{
}

bool KestCommand::SetCommandData(KestCommandData* data)
{
    if (m_data != data)
        delete m_data;
    m_data = data;
    return true;
}

void KestCommand::SetIcon(const QString& name)
{
    m_iconName = name;
}

QString KestCommand::GetIcon() const
{
    return m_iconName;
}

void KestCommand::SetIcon(const QString& name, const QImage& image)
{
    IconMap().insert(name, image);
}

QImage KestCommand::GetIcon(const QString& name)
{
    return IconMap().value(name);
}

void KestCommand::redoExec(KestCommandData* data)
{
    RedoExecute(data);
}

void KestCommand::undoExec(KestCommandData* data)
{
    UndoExecute(data);
}

bool KestCommand::SetSerializer(KestCommandDataSerializer* serializer)
{
    if (m_serializer || !serializer)
        return false;
    m_serializer = serializer;
    EndTransaction(m_data);
    m_serializerId = serializer->AddData(m_data);
    if (m_serializerId == -1)
        return false;
    m_data = nullptr;
    return true;
}
