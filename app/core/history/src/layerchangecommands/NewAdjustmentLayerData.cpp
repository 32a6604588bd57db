#include "NewAdjustmentLayerData.h"

#include "IReader.h"
#include "IWriter.h"
#include "KestCommandDataType.h"

#include <QByteArray>
#include <QString>

struct NewAdjustmentLayerData::Payload
{
    QString id;
    QByteArray params;
};

NewAdjustmentLayerData::NewAdjustmentLayerData() = default;
NewAdjustmentLayerData::~NewAdjustmentLayerData() = default;

NewAdjustmentLayerData::Payload& NewAdjustmentLayerData::Ensure()
{
    if (!m_adjustment)
        m_adjustment.reset(new Payload);
    return *m_adjustment;
}

void NewAdjustmentLayerData::SetAdjustmentID(const QString& id)
{
    Ensure().id = id;
}

QString NewAdjustmentLayerData::GetAdjustmentID() const
{
    return m_adjustment ? m_adjustment->id : QString();
}

void NewAdjustmentLayerData::SetParams(const QByteArray& params)
{
    Ensure().params = params;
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
