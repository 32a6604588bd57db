#pragma once

// The information dialog: a welcome page that thanks the user, points to the
// Preferences to choose a theme, gives the support address and points to the
// user manual. Its links do not act by themselves: the dialog ends with a code
// naming the clicked link, on which the main window acts. The state of "Show
// on start" is kept in the user value "InfoDlg/ShowOnStartup".

#include "KTDialog.h"

#include <QString>
#include <QUrl>

class KTInfoDlgForm;

class KTInfoDlg : public KTDialog
{
    Q_OBJECT
public:
    // What Exec answers: 0 for "Close", else the kind of the clicked link.
    enum EndCode { PreferencesCode = 1, MailCode = 2, ManualCode = 5, OtherLinkCode = 7 };

    KTInfoDlg(QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTInfoDlg() override;

    // The last clicked link as text.
    QString GetLink() const;

    void LoadShowOnStartup();
    void SaveShowOnStartup();
    // The user's "Show on start": the main window shows the dialog at start.
    static bool IsShownOnStartup();

public slots:
    void OnLink(QUrl url);

private:
    KTInfoDlgForm* m_pForm;
    QString m_link;
};
