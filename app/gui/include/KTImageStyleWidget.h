#pragma once

// The "Image style" panel: gives the active document a layer style. It lists
// the presets of one preset group as previews of the document, shows the
// effects of the document's own style (its KTStyleProxy) with the settings
// of the selected effect, and stores the document's effects back into
// presets when the user saves. Every edit of the document's style goes on
// the view's undo stack as one of the five style commands.
//
// The panel follows the document area's DocumentActivated by itself. Before
// a document window closes, the main window commits the view's undo stack
// and asks CanCloseDocument, which compares the document's style with the
// preset it came from and asks about unsaved changes; false keeps the
// window open.

#include <QWidget>

class KTDocumentInterface;
class KTImageStyleWidgetPrivate;

class KTImageStyleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KTImageStyleWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~KTImageStyleWidget() override;

    // True when the document may close: nothing to save, saved, or the user
    // declined saving; false when the user goes back (or a chosen save
    // could not be made, which is reported). Questions use parent.
    static bool CanCloseDocument(const KTDocumentInterface* document, QWidget* parent);

private:
    friend class KTImageStyleWidgetPrivate;
    KTImageStyleWidgetPrivate* d;
};
