/*
 * Stores whether a file is to be opened as a document, without acting on it here, and otherwise
 * answers as an available reader with no application version to report.
 */
#include "VLImageFileReader.h"

VLImageFileReader::VLImageFileReader(QObject* parent) : QObject(parent) {}

VLImageFileReader::~VLImageFileReader() = default;

bool VLImageFileReader::IsAvailable() const
{
    return true;
}

QString VLImageFileReader::GetAppVersionOfCreatedFile() const
{
    return QString();
}

void VLImageFileReader::SetOpenAsDocument(bool openAsDocument)
{
    m_openAsDocument = openAsDocument;
}

bool VLImageFileReader::IsOpenAsDocument() const
{
    return m_openAsDocument;
}
