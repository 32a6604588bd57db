#pragma once

// The screenshot galleries of the libraries: every window or widget a library
// offers, shown under a virtual X server in the program's three built-in
// themes (dark, light and medium) and written as PNG files, each checked to
// hold a real picture. A library's gallery program lists its entries and hands
// them to Run().

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

#include "VLTestFolders.h"

class QToolButton;

#include <functional>

class QApplication;
class QWidget;

namespace VLGallery {

// The folders a gallery works in, made in main() before the application
// object, as the test programs do (VLTest::TemporaryRoot): a temporary
// folder of the program's own, which takes every temporary file and folder
// of the entries (presets, patterns, batch folders, page files) and goes
// with everything in it when the program ends, and a private home in it, so
// no entry reads the user's own settings or writes into them.
class Folders
{
public:
    Folders();
    bool IsValid() const { return m_root.IsValid(); }

private:
    VLTest::TemporaryRoot m_root;
};

// One of the built-in looks: the theme folder of the resource tree and the
// palette that follows the theme's sheet where the sheet does not reach.
struct Look
{
    QString name;        // "dark", "light", "medium": the picture's prefix
    QString theme;       // the resource folder of the built-in theme
    QString background;  // palette: window and content
    QString field;       // palette: edits, lists
    QString border;      // palette: frames
    QString text;        // palette: ordinary text
    QString button;      // palette: push buttons
    QString accent;      // palette: selection
};

const QList<Look>& Looks();

// Loads the built-in theme the way the program does: its images through the
// "theme:" search path, its constants into the resource table and from there
// into the GUI kernel, and its style sheet, with the rules that extraRules
// answers appended (asked after the theme's constants are loaded, so they
// may use them). Answers false with a reason when the theme is missing.
using Rules = std::function<QString()>;
bool ApplyLook(QApplication& app, const Look& look, QString* why, const Rules& extraRules = Rules());

// A picture with something in it, for thumbnails and document stand-ins.
QImage SamplePicture(int w, int h, int seed);

// The picture at path exists, is at least minHeight pixels high and is not
// one flat colour.
bool CheckPicture(const QString& path, QString* why, int minHeight);

// One picture of a gallery. build makes the top-level widget (the gallery
// owns and deletes it); shoot, when given, takes the picture after the
// widget is shown (to open a pop-up or combine windows), else the widget is
// grabbed. minHeight is the picture check's lower bound.
struct Entry
{
    QString name;
    std::function<QWidget*()> build;
    std::function<QPixmap(QWidget*, const Look&)> shoot;
    int minHeight = 8;
};

// What follows a look beyond the widget libraries (the application's theme
// answer, read by code above the application core, which this support does
// not link): called after each look is applied and before its entries are
// built. The registered galleries' main() sets it.
using LookHook = std::function<void(const Look&)>;
void SetLookHook(const LookHook& hook);

// Shows every entry in every look and writes "<folder>/<look>-<name>.png",
// the folder being the first argument (else "./gallery"). Prints a summary
// line naming the gallery and answers the exit code: 0 when every picture
// passed its check. Call from main() after making the QApplication.
int Run(QApplication& app, int argc, char** argv, const QString& galleryName, const QList<Entry>& entries,
        const Rules& extraRules = Rules());

// Lets events run until queued work, deferred layout and deferred deletions
// have settled.
void Settle();

// One picture of a window with one of its pop-ups (a menu, a list, a
// drop-down window) where it stands on the screen, on the look's field
// colour where neither covers.
QPixmap ComposeWithPopup(QWidget* window, QWidget* popup, const Look& look);

// A right press on the button, then the window with the menu the press
// opened (hidden again after the picture).
QPixmap ComposeWithMenuOfRightPress(QWidget* window, QToolButton* button, const Look& look);

// Galleries made of several sources: each source registers its entries with
// a static Registrar, and the shared main() (VLGalleryMain.cpp, added by
// vl_add_gallery(... REGISTERED)) runs them all in registration order of
// their names' groups. A source then never edits another's list. The
// registrar is named after its group: sources of one program are compiled
// together in unity batches, where two registrars of one name would clash.
//   static VLGallery::Registrar toolboxEntries(QStringLiteral("toolbox"), [] { return QList<VLGallery::Entry>{...}; });
class Registrar
{
public:
    Registrar(const QString& group, std::function<QList<Entry>()> entries);
};

// The registered entries, sorted by group name (stable within a group).
QList<Entry> RegisteredEntries();

// Optional extra style rules for a registered gallery (one per program).
void SetRegisteredRules(const Rules& rules);
Rules RegisteredRules();

} // namespace VLGallery
