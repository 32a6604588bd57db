#pragma once

// The process-wide registry of brush-type tools, keyed by their plug-in
// identifier, and the main brush tool that strokes paths. The manager holds
// pointers only.

#include <QObject>
#include <QString>
#include <QStringList>

class VLBrushPlugin;
class VLBrushToolManagerPrivate;

class VLBrushToolManager : public QObject
{
    Q_OBJECT

public:
    static void InitInstance();
    static VLBrushToolManager* GetInstance();
    static void ReleaseInstance();

    // True for null and for an object registered already (nothing changes);
    // false when another object holds the identifier.
    bool Register(VLBrushPlugin* plugin);
    bool Unregister(const QString& id);
    VLBrushPlugin* GetPlugin(const QString& id);
    QString GetID(VLBrushPlugin* plugin) const;
    QStringList GetRegistered() const;

    // Null clears it; forgotten automatically when the object is destroyed.
    void SetMainBrushPlugin(VLBrushPlugin* plugin);
    VLBrushPlugin* GetMainBrushPlugin() const;

signals:
    void Registred(QString id, VLBrushPlugin* plugin);
    void Unregistred(QString id, VLBrushPlugin* plugin);

private slots:
    void OnMainBrushPluginDestroyed();

private:
    VLBrushToolManager();
    ~VLBrushToolManager() override;
    Q_DISABLE_COPY(VLBrushToolManager)

    VLBrushToolManagerPrivate* d;
};
