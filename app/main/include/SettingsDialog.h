#pragma once

// The Preferences dialog: seven pages of the gui library, their titles in a
// list on the left and the chosen page on the right. The dialog only hosts
// them: OK and Cancel are told to every page but the style presets (whose
// edits take effect at once), each page then storing or restoring its own
// values. Created for one showing, run with Exec(true), opening on
// "Appearance".
//
// On OK the dialog's Accept() runs first, then the usage event
// "preferences_apply" is sent, then the pages' Accept() in index order
// (0, 1, 2, 4, 5, 6); Cancel runs the same way with Reject() and
// "preferences_cancel". Opening sends "preferences_open".

#include "KTDialog.h"

#include <functional>

class SettingsDialogForm;

class SettingsDialog : public KTDialog
{
    Q_OBJECT
public:
    explicit SettingsDialog(QWidget* parent);
    ~SettingsDialog() override;

    // One page as the dialog hosts it: the page widget (made with the given
    // parent) and what OK and Cancel tell it.
    struct Page
    {
        QWidget* widget = nullptr;
        std::function<void()> accept;
        std::function<void()> reject;
    };
    using PageMaker = std::function<Page(int index, QWidget* parent)>;

    static constexpr int PageCount = 7;

    // The real page of an index (0 to 6).
    static Page MakePage(int index, QWidget* parent);
    // Tests put stand-in pages in place of the real ones; an empty maker
    // brings the real pages back. Which pages are told about OK and Cancel,
    // and which expand, stays the dialog's own rule.
    static void SetPageMaker(PageMaker maker);

private:
    void AddPage(int index);

    SettingsDialogForm* m_pForm;
};
