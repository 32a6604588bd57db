#include "VLTemplateItem.h"

namespace {
VLTemplateItem g_newFileSettings;
} // namespace

VLTemplateItem& GetNewFileSettings()
{
    return g_newFileSettings;
}
