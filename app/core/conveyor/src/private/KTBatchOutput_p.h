#pragma once

#include "KTBatchOutput.h"
#include "VLFileBookmark.h"

#include <array>

struct KTNamingPartSettings
{
    KTBatchOutputSettings::NamingTemplate namingTemplate = KTBatchOutputSettings::Empty;
    QString customTemplate;
    int startNumber = 0;
    int digitsCount = 1;
};

class KTBatchOutputSettingsPrivate
{
public:
    // The three parts as a new object has them (the middle's text translated).
    static std::array<KTNamingPartSettings, 3> DefaultNaming();

    QString format;
    QByteArray formatOptions;
    QString path;
    VLFileBookmark bookmark;
    KTBatchOutputSettings::FolderStructure folderStructure = KTBatchOutputSettings::UseFromInput;
    std::array<KTNamingPartSettings, 3> naming;
    QString prefixSeparator;
    QString suffixSeparator;
    KTBatchOutputSettings::Transformation transformation;
    KTBatchOutputSettings::Crop crop;
    KTBatchOutputSettings::ImageSize imageSize;
    QByteArray iccProfile;
};
