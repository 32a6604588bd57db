#pragma once

// The preferences page "Messages and confirmations" in its first form: the page stands in the
// preferences dialog with an empty form, and OK (Accept) and Cancel (Reject)
// leave the stored settings as they are until its controls are built.

#include <QWidget>

class KTMessagesAndConfirmationsSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTMessagesAndConfirmationsSettings(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTMessagesAndConfirmationsSettings() override;

public slots:
    void Accept();
    void Reject();
};
