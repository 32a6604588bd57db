#pragma once

// The preferences page "Color management settings": the working RGB profile
// and what to do when an image without a profile, with the working profile,
// with another profile or in another colour space is opened (the policies
// that the colour-profile questions also write). Accept stores them.

#include <QWidget>

class KTColorManagementSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTColorManagementSettings(QWidget* parent = nullptr);
    ~KTColorManagementSettings() override;

    class Private;

public slots:
    void Accept();
    void Reject();

private:
    Private* d;
};
