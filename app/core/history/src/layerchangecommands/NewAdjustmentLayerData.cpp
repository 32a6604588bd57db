#include "NewAdjustmentLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"
#include "KestLazyPayload.h"

#include <QByteArray>
#include <QString>

struct NewAdjustmentLayerData::Payload
{
    QString id;
    QByteArray params;
};

NewAdjustmentLayerData::NewAdjustmentLayerData() = default;
NewAdjustmentLayerData::~NewAdjustmentLayerData() = default;

void NewAdjustmentLayerData::SetAdjustmentID(const QString& id)
{
    EnsurePayload(m_adjustment).id = id;
}

QString NewAdjustmentLayerData::GetAdjustmentID() const
{
    return m_adjustment ? m_adjustment->id : QString();
}

void NewAdjustmentLayerData::SetParams(const QByteArray& params)
{
    EnsurePayload(m_adjustment).params = params;
}

QByteArray NewAdjustmentLayerData::GetParams() const
{
    return m_adjustment ? m_adjustment->params : QByteArray();
}

bool NewAdjustmentLayerData::Serialize(IWriter* writer)
{
    if (!m_adjustment || !writer)
        return false;
    return writer->Write(m_adjustment->id) && writer->Write(m_adjustment->params) && NewLayerData::Serialize(writer);
}

bool NewAdjustmentLayerData::Deserialize(IReader* reader)
{
    if (!reader)
        return false;
    m_adjustment.reset(new Payload);
    return reader->Read(m_adjustment->id) && reader->Read(m_adjustment->params) && NewLayerData::Deserialize(reader);
}

void NewAdjustmentLayerData::ReleaseSerializeData()
{
    m_adjustment.reset();
    NewLayerData::ReleaseSerializeData();
}

unsigned int NewAdjustmentLayerData::GetDataType() const
{
    return KestDataType_NewAdjustmentLayerData;
}
