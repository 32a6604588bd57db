#pragma once

// The dialog in which the user chooses the temporary folder: the path, a
// chooser button, and a line telling whether the folder's file system has
// the space needed, refreshed when the path moves to another file system,
// when the field is left and by the refresh button. OK does not depend on
// that line: a folder too small is refused by the check that follows.

#include "KTDialog.h"

#include <QString>

class VLTemporaryFolderSelectionForm;

class VLTemporaryFolderSelection : public KTDialog
{
    Q_OBJECT
public:
    explicit VLTemporaryFolderSelection(QWidget* parent = nullptr);
    ~VLTemporaryFolderSelection() override;

    void SetPath(const QString& path);
    void SetRequiredSpace(quint64 bytes);
    QString GetPath() const;

    // The disk information line as shown.
    QString DiskInformation() const;

private slots:
    void UpdateText();
    void OnPath(QString text);
    void OnSelectPath();

private:
    VLTemporaryFolderSelectionForm* m_pForm;
    quint64 m_requiredSpace = 0;
    QString m_root;
};
