#pragma once

// The root object of the codecs plug-in library: makes the one image-file
// plug-in of the library and releases it.

#include <VLPluginContainer.h>

class VLCodecsContainer : public VLPluginContainer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "codecs/1.0")
    Q_INTERFACES(VLIPluginContainer)

public:
    explicit VLCodecsContainer(QObject* parent = nullptr);
    ~VLCodecsContainer() override;

    void Initialize() override;
    void Release() override;
    void OnUIReady() override;
};
