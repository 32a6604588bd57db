#pragma once

// The user manual that Help > "User manual" opens: one PDF per language,
// "help/<code>.lproj/help.pdf" under the resource folder. A language without
// a manual of its own gets the English one, which the build makes from its
// Markdown text (app/core/resource/manual). The file goes to the desktop
// through VLUrlOpener; when there is no manual, or the desktop cannot open
// it, the user is told, with the file's path where there is one, so the
// manual can still be opened by hand.

#include <QCoreApplication>
#include <QString>

class QWidget;

class VLUserManual
{
    Q_DECLARE_TR_FUNCTIONS(VLUserManual)

public:
    // The manual for the language under the resource folder, else the
    // English one; empty when neither is there.
    static QString Path(const QString& resourceFolder, const QString& language);

    // Opens the manual through the desktop; false (after telling the user in
    // a message box over the parent) when there is none or the desktop did
    // not take it.
    static bool Open(QWidget* parent, const QString& resourceFolder, const QString& language);
};
