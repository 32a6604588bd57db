#pragma once

// The preferences page "Color management settings" in its first form: the page stands in the
// preferences dialog with an empty form, and OK (Accept) and Cancel (Reject)
// leave the stored settings as they are until its controls are built.

#include <QWidget>

class KTColorManagementSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTColorManagementSettings(QWidget* parent);
    ~KTColorManagementSettings() override;

public slots:
    void Accept();
    void Reject();
};
