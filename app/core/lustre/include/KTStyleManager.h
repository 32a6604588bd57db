#pragma once

// The process-wide store of the user's layer-style presets and their groups.
// It hands out styles and groups with fresh identifiers, finds and removes
// them, proposes default names and keeps them on disk: "stylesettings.ini"
// lists the groups, and one ini file per style lies in the folder "Styles"
// beside it. The installed program carries a default settings file; the
// user's copy is written when a preset is made or saved, and again when the
// store is released.

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class KTStyle;
class KTStyleGroup;
class KTStyleManagerPrivate;

class KTStyleManager : public QObject
{
    Q_OBJECT

public:
    static void InitInstance();
    static KTStyleManager* Instance();
    static void ReleaseInstance();

    // The folder of the installed "stylesettings.ini".
    void SetSettingsPath(const QString& folder);
    // The folder of the user's "stylesettings.ini".
    void SetAppDataPath(const QString& folder);

    // False only when no settings file exists.
    bool Deserialize();
    // Writes the style files, then the settings file, each whole and through
    // a temporary file. False when the style folder cannot be made (nothing
    // is written then) or a file could not be written.
    bool Serialize();
    // Serialize, unless the store was never loaded: then it holds nothing
    // of the user's, and writing it would wipe the groups on disk. True when
    // there was nothing to write.
    bool SaveIfLoaded();

    KTStyleGroup* CreateGroup(const QString& name);
    KTStyle* CreateStyle(const QString& name, KTStyleGroup* group);
    // Adopts an object made elsewhere under a fresh identifier.
    void RegisterGroup(KTStyleGroup* group);
    void RegisterStyle(KTStyle* style);

    KTStyleGroup* GetGroup(const QString& uid) const;
    KTStyle* GetStyle(const QString& uid) const;
    QList<KTStyleGroup*> GetGroups() const;
    QList<KTStyle*> GetStyles() const;
    bool IsGroupRegistered(const QString& uid) const;
    bool IsStyleRegistered(const QString& uid) const;

    bool RemoveGroup(KTStyleGroup* group);
    bool RemoveStyle(KTStyle* style);
    bool RemoveGroup(const QString& uid);
    bool RemoveStyle(const QString& uid);

    QString GetStyleNameTemplate() const;

signals:
    void StyleGroupRegistered(const QString& groupUID);
    void StyleRegistered(const QString& styleUID);
    void StyleGroupUnregistered(const QString& groupUID);
    void StyleUnregistered(const QString& styleUID);

private slots:
    // A preset made or saved is written at once, not at the program's end.
    void OnStyleChanged();
    void OnStyleDestroyed(QObject* object);
    void OnStyleGroupDestroyed(QObject* object);

private:
    KTStyleManager();
    ~KTStyleManager() override;

    static KTStyleManager* s_instance;

    std::unique_ptr<KTStyleManagerPrivate> d;
    friend class KTStyleManagerPrivate;
};
