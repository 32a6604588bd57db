#pragma once

// The new-version dialog: a short page naming the new version with two
// links, "Download now" and "What's New". A click opens the link in the
// desktop's browser at once and the dialog stays open; opening the download
// link is announced with NewVersionLoaded(). "Close" ends it with 0,
// "Remind me later" with 1.
//
// The version and the links come from the update service: every value is
// escaped before it goes into the page, and only https links are ever opened
// (any other is logged and dropped, and announces nothing).

#include "KTDialog.h"

#include <QString>
#include <QUrl>

class KTNewVersionInfoForm;

class KTNewVersionInfo : public KTDialog
{
    Q_OBJECT
public:
    KTNewVersionInfo(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTNewVersionInfo() override;

    void SetVersionInfo(const QString& version, const QString& downloadLink, const QString& releaseNotesLink);
    // The last link that was opened, as text.
    QString GetLink() const;
    void SetRemindLaterHidden(bool hidden);

signals:
    void NewVersionLoaded();

public slots:
    void OnLink(QUrl url);

private:
    void FitPage();

    KTNewVersionInfoForm* m_pForm;
    QString m_link;
    QString m_downloadLink;
};
