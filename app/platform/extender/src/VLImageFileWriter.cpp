/*
 * Answers as an available writer without format flags; a format property set here is dropped, and
 * the void call gives no sign of it.
 */
#include "VLImageFileWriter.h"

VLImageFileWriter::VLImageFileWriter(QObject* parent) : QObject(parent) {}

VLImageFileWriter::~VLImageFileWriter() = default;

int VLImageFileWriter::GetFormatFlags(const QString&) const
{
    return 0;
}

void VLImageFileWriter::SetFormatProperty(const QString&, int, const QVariant&) {}

bool VLImageFileWriter::IsAvailable() const
{
    return true;
}
