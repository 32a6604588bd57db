// The move tool's option bar in the gallery, with its alignment menu open
// and a few buttons disabled as for one selected layer aligned to a
// selection.

#include "VLGallery.h"
#include "VLMenuAlignmentWidget.h"
#include "VLMoveToolbar.h"

#include <QToolButton>

namespace {

QWidget* BuildMoveToolBar()
{
    auto* bar = new VLMoveToolbar;
    bar->EnableShowFrame(true);
    bar->ShowFrame(true);
    bar->SetMultiPointsAlignment();
    bar->resize(640, 40);
    return bar;
}

QPixmap ShootMoveToolBarMenu(QWidget* window, const VLGallery::Look& look)
{
    auto* bar = static_cast<VLMoveToolbar*>(window);
    bar->GetMenuButton()->setChecked(true);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, bar->GetMenu(), look);
    bar->GetMenuButton()->setChecked(false);
    return shot;
}

VLGallery::Registrar movetoolbarEntries(QStringLiteral("movetoolbar"), [] {
    return QList<VLGallery::Entry>{{QStringLiteral("move-toolbar-menu"), BuildMoveToolBar, ShootMoveToolBarMenu, 200}};
});

} // namespace
