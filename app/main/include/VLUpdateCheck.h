#pragma once

// The update service as the main window asks it: its address is the
// application value "Services/UpdateUrl" (app.ini), empty by default, and
// only an https address is ever asked. The answer is a JSON object
// {"major": 3, "minor": 9, "download": "https://...", "notes": "https://..."};
// links that are not https are dropped and every text shown is escaped.

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class VLEndpointMessanger;

class VLUpdateCheck : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int major = 0;
        int minor = 0;
        QUrl download;
        QUrl notes;
        // "%1.%2" of the numbers.
        QString VersionText() const;
    };

    explicit VLUpdateCheck(QObject* parent = nullptr);
    ~VLUpdateCheck() override;

    // The service's address, empty when none is set or when it is not https.
    static QUrl ServiceUrl();
    // False for an answer that is no object with both numbers (whole,
    // not negative, within an int).
    static bool Parse(const QByteArray& reply, Answer* answer);
    // Whether the answer names a version above the running one; a running
    // pre-release ("3.9-beta2") comes before the release of its numbers.
    static bool IsNewer(const Answer& answer, const QString& running);

    enum Outcome { Newer, Latest, NoAnswer };
    // What a reply of the service says about the running version; NoAnswer
    // for a reply that is not a well-formed answer (a failed post included).
    static Outcome Judge(const QByteArray& reply, const QString& running, Answer* answer);

    // Asks the service (nothing without an address); NewVersion arrives on
    // the GUI thread when a newer version exists, NoNewVersion otherwise
    // (answered: the service replied that the running version is the latest).
    bool Ask();

    // The feedback service's address (application value
    // "Services/FeedbackUrl"), empty when none is set or when it is not
    // https: then the program offers no feedback window.
    static QUrl FeedbackServiceUrl();
    // Posts a user's text and optional address to it; false without one.
    bool SendFeedback(const QString& text, const QString& email);

signals:
    void NewVersion(VLUpdateCheck::Answer answer);
    void NoNewVersion(bool answered);

private:
    std::unique_ptr<VLEndpointMessanger> m_messanger;
};

Q_DECLARE_METATYPE(VLUpdateCheck::Answer)
