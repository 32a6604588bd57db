#pragma once

// The base of every plug-in object that a container creates. The registries
// of the core find a plug-in by its identifier and tell image-file plug-ins
// from tools by the interface type.

#include <QObject>
#include <QString>

class VLPlugin : public QObject
{
    Q_OBJECT

public:
    enum InterfaceType
    {
        ToolInterface = 1,
        ImageFileInterface = 2,
    };

    explicit VLPlugin(QObject* parent = nullptr);
    ~VLPlugin() override;

    // 1 for tools (the default), 2 for image-file plug-ins.
    virtual int GetInterfaceType() const;
    virtual QString GetPluginName() const = 0;
    // The name shown to the user; the plain name unless a plug-in translates it.
    virtual QString GetPluginTranslatableName() const;
    // A free number of the plug-in's own; nothing in the program reads it.
    virtual int GetPluginVersion() const;
    // The identifier string (GUID form) under which the plug-in is known.
    virtual QString GetPluginID() const = 0;
};
