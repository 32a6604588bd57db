#pragma once

// The RGB colour profiles that the program offers (the ICC files of the
// installation's colour-management folder whose colour space is RGB) and the
// index of the working RGB profile among them. The getters may be called
// from any thread.

#include <QObject>
#include <QString>

class VLCMSManagerPrivate;
class VLCMSProfile;

class VLCMSManager : public QObject
{
    Q_OBJECT

public:
    // Creates the instance and loads the profiles of the folder; nothing when
    // there is an instance already.
    static void InitInstance(const QString& folder);
    static VLCMSManager* GetInstance();
    static void ReleaseInstance();

    int GetRGBProfileCount() const;
    // A copy; an empty profile for an index outside the list.
    VLCMSProfile GetRGBProfile(int index) const;
    // -1 until set; any value is stored, also one outside the list.
    int GetWorkingRGBIndex() const;
    void SetWorkingRGBIndex(int index);

signals:
    void WorkingRGBIndexChanged(int index);

private:
    VLCMSManager();
    ~VLCMSManager() override;
    Q_DISABLE_COPY(VLCMSManager)

    void LoadProfiles(const QString& folder);

    VLCMSManagerPrivate* d;
};
