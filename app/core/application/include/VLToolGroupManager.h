#pragma once

// The one group of tool activation actions. It knows the explicit action (the
// tool the user chose) and the implicit one (the tool in effect now, which a
// tool may take over for a while); when a tool that took over ends, the
// user's tool is in effect again. Actions stay owned by their tools. Every
// operation is static and does nothing (answering false, null or empty)
// without an instance.

#include <QObject>
#include <QString>

class VLActivateAction;
class VLToolGroupManagerPrivate;

class VLToolGroupManager : public QObject
{
    Q_OBJECT

public:
    static void InitInstance();
    static VLToolGroupManager* GetInstance();
    static void ReleaseInstance();

    static void Add(VLActivateAction* action, const QString& uid);
    static void Remove(VLActivateAction* action);
    // Makes the action the explicit one and brings its tool into effect
    // (an action already flagged checked too); true only when that tool is
    // in effect afterwards, false when a tool refused the change or another
    // one only ended.
    static bool Activate(VLActivateAction* action);
    // Keeps one checked tool after start-up; true if one was found.
    static bool CheckActivatedTools();
    static VLActivateAction* GetExplicitAction();
    static VLActivateAction* GetImplicitAction();
    static VLActivateAction* GetPrevExplicitAction();
    static QString GetExplicitToolUID();
    static VLActivateAction* GetActionByUID(const QString& uid);

private slots:
    void OnToggled(bool checked);
    void OnImplicitToggled(bool checked);
    void OnDestroyed(QObject* object);

private:
    VLToolGroupManager();
    ~VLToolGroupManager() override;
    Q_DISABLE_COPY(VLToolGroupManager)

    static VLActivateAction* pPrevExplicitAction;

    VLToolGroupManagerPrivate* d;
    friend class VLToolGroupManagerPrivate;
};
