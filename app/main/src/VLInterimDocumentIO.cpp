/*
 * Builds the zoom commands of the view menu and applies them to the current document's view.
 * Install makes the actions and then sets their enabled state; they end in Zoom or in the view's
 * own fit call. The list m_zoom ties this together: it shows whether the commands exist already
 * and holds the actions that UpdateState switches.
 */
#include "VLInterimDocumentIO.h"

#include "MainWindow.h"
#include "MainWindow_p.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLIconHelper.h"
#include "VLMenuManager.h"

#include <QAction>

namespace {

QAction* MakeAction(VLMenuManager::MenuRole role, int order, const QString& text, const QKeySequence& key,
                    const QString& icon)
{
    QAction* action = MakeMenuAction(role, order, text, key);
    if (action && !icon.isEmpty())
        action->setIcon(VLIconHelper::DisabledIcon(icon));
    return action;
}

} // namespace

VLInterimDocumentIO::VLInterimDocumentIO(MainWindow* window) : QObject(window), m_window(window) {}

VLInterimDocumentIO::~VLInterimDocumentIO() = default;

void VLInterimDocumentIO::Install()
{
    MakeZoomCommands();
    UpdateState();
}

void VLInterimDocumentIO::MakeZoomCommands()
{
    // All or nothing: a tool that took the first place brings the rest.
    using M = VLMenuManager;
    // A filled list means an earlier call made the commands, so a second call adds nothing.
    QAction* in = m_zoom.isEmpty() ? MakeAction(M::ViewMenu, 0, tr("Zoom in"), QKeySequence::ZoomIn, QString())
                                   : nullptr;
    if (!in)
        return;
    connect(in, &QAction::triggered, this, [this] { Zoom(2.0, true); });
    m_zoom.append(in);
    if (QAction* out = MakeAction(M::ViewMenu, 1, tr("Zoom out"), QKeySequence::ZoomOut, QString())) {
        connect(out, &QAction::triggered, this, [this] { Zoom(0.5, true); });
        m_zoom.append(out);
    }
    // These two places frame the percentages, which take 3 + i for i from 0 to 7, that is 3 to 10.
    for (int order : {2, 11}) {
        if (QAction* separator = VLMenuManager::CreateAction(M::ViewMenu, order))
            separator->setSeparator(true);
    }
    const int percents[] = {25, 50, 100, 200, 400, 600, 800, 1000};
    for (int i = 0; i < 8; ++i) {
        const int percent = percents[i];
        QAction* action = MakeAction(M::ViewMenu, 3 + i, QStringLiteral("%1%").arg(percent),
                                     percent == 100 ? QKeySequence(QStringLiteral("Ctrl+1")) : QKeySequence(),
                                     QString());
        if (!action)
            continue;
        // An absolute factor: 25 becomes 0.25, whatever the zoom was before.
        connect(action, &QAction::triggered, this, [this, percent] { Zoom(percent * 0.01, false); });
        m_zoom.append(action);
    }
    if (QAction* fit = MakeAction(M::ViewMenu, 12, tr("Fit on screen"), QKeySequence(QStringLiteral("Ctrl+0")),
                                  QString())) {
        connect(fit, &QAction::triggered, this, [this] {
            if (VLDocumentView* view = CurrentView())
                view->FitSizeToViewPort();
        });
        m_zoom.append(fit);
    }
    // Keys of the window that no menu shows: Ctrl+= zooms in (where "+"
    // needs Shift), Ctrl+Alt+0 shows actual pixels.
    auto* equals = new QAction(m_window);
    equals->setShortcut(QKeySequence(QStringLiteral("Ctrl+=")));
    connect(equals, &QAction::triggered, in, &QAction::trigger);
    auto* actual = new QAction(m_window);
    actual->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    connect(actual, &QAction::triggered, this, [this] { Zoom(1.0, false); });
    for (QAction* key : {equals, actual}) {
        key->setShortcutContext(Qt::WindowShortcut);
        // No menu holds these two actions, so the window must, or their shortcuts would not fire.
        m_window->addAction(key);
        m_zoom.append(key);
    }
}

void VLInterimDocumentIO::Zoom(double factor, bool relative)
{
    VLDocumentView* view = CurrentView();
    if (!view)
        return;
    // The viewport's corners in scene coordinates. At factor 1 with the scene's origin in the top
    // left corner, an 800 by 600 viewport gives the centre (400, 300).
    const QRectF shown(view->mapToScene(QPoint(0, 0)),
                       view->mapToScene(QPoint(view->viewport()->width(), view->viewport()->height())));
    const QPointF centre = shown.center();
    if (relative)
        view->Scale(factor, centre);
    else
        view->SetFactor(factor, centre);
    // Centred again after the factor changed, so the point that was in the middle stays there as
    // far as the scroll range allows.
    view->centerOn(centre);
}

VLDocumentView* VLInterimDocumentIO::CurrentView() const
{
    VLDocumentWidget* widget = m_window->GetCurrentDocumentWidget();
    return widget ? widget->GetView() : nullptr;
}

void VLInterimDocumentIO::UpdateState()
{
    const bool document = m_window->GetCurrentDocument() != nullptr;
    for (const QPointer<QAction>& action : qAsConst(m_zoom)) {
        // The pointers are guarded: an action deleted elsewhere reads as null here.
        if (action)
            action->setEnabled(document);
    }
}
