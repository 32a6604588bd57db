#pragma once

// The preferences page "Miscellaneous": the lengths of the favourite and
// recent file lists, the temporary folder, automatic backups and dynamic
// resolution scaling. Accept stores everything and announces, on the
// application object, only the backup and scaling settings that changed; the
// temporary folder takes effect at the next start, which the first change
// tells the user, once per opening of the preferences.

#include <QWidget>

class KTMiscellaneousSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTMiscellaneousSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTMiscellaneousSettings() override;

    class Private;

signals:
    void Accepted();
    void Rejected();

public slots:
    void Accept();
    void Reject();

private:
    Private* d;
};
