#pragma once

// The preferences page "Messages and confirmations": whether saving an image
// shows the PNG, JPEG and TIFF option dialogs, and whether it warns before a
// format that cannot keep layers. Built and Reject read the four values;
// Accept stores them.

#include <QWidget>

class KTMessagesAndConfirmationsSettings : public QWidget
{
    Q_OBJECT

public:
    explicit KTMessagesAndConfirmationsSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTMessagesAndConfirmationsSettings() override;

    class Private;

public slots:
    void Accept();
    void Reject();

private:
    Private* d;
};
