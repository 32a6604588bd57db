// The retouch tools over a picture in the real main window: the red-eye
// rectangle in the middle of its drag over two red eyes (the crawling
// outline, the level in the options bar, the J group's button showing the
// tool).
#include "KTDocumentFactory.h"
#include "KTDocumentInterface.h"
#include "KTMainWindow.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "VLConvertImage.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGallery.h"
#include "VLGalleryToolTables.h"
#include "VLHealingBrushTool.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLRedEyeCorrection.h"
#include "VLSpotHealingTool.h"
#include "VLStampTool.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Stages a drag of the red-eye tool over a painted portrait and takes the picture before the
// button is let go. BuildRetouchViewWindow fills g_retouchWorkshop and adds the document;
// ShootRedEyeDrag then finds the view through the window and the tool by its type through that
// workshop. It activates the tool, sends the mouse events, grabs the window and releases the
// workshop, so a build has to precede each shot.
const std::vector<VLGeneralToolRow>& RetouchViewRows()
{
    static const std::vector<VLGeneralToolRow> rows = {
        {"Spot Healing Tool", []() -> VLGeneralTool* { return new VLSpotHealingTool; }},
        {"Healing Brush Tool", []() -> VLGeneralTool* { return new VLHealingBrushTool; }},
        {"RedEye", []() -> VLGeneralTool* { return new VLRedEyeCorrection; }},
        {"Stamp Tool", []() -> VLGeneralTool* { return new VLStampTool; }},
    };
    return rows;
}

// Set while the window is built and used by the tool search and the release, so it stands for one
// window at a time.
VLWorkshop* g_retouchWorkshop = nullptr;

// The sample picture with two red eyes.
QImage EyesPicture()
{
    // QPainter cannot draw on every image format, indexed ones for instance, so the picture is
    // first brought to one it can.
    QImage picture = VLGallery::SamplePicture(640, 420, 7).convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPointF& eye : {QPointF(250, 200), QPointF(390, 200)}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(245, 240, 235));
        // The sizes are radii: for the eye at (250, 200) the white spans x 216 to 284 and y 180 to
        // 220, the red disc is 30 across, and the small highlight sits 4 up and to the left of the
        // centre.
        painter.drawEllipse(eye, 34, 20);
        painter.setBrush(QColor(200, 28, 30));
        painter.drawEllipse(eye, 15, 15);
        painter.setBrush(Qt::white);
        painter.drawEllipse(eye + QPointF(-4, -4), 3, 3);
    }
    return picture;
}

QWidget* BuildRetouchViewWindow()
{
    KTMainWindow* top = BuildWorkshopWindow(RetouchViewRows(), nullptr, &g_retouchWorkshop);
    AddPictureDocument(top->GetMainWindow(), QSize(640, 420), EyesPicture(), QPoint(0, 0),
                       QStringLiteral("portrait.velx"));
    return top;
}

// Looks the tool up by class, so the row lambdas need not keep pointers; the caller must handle a
// null result.
template <class Tool>
Tool* FindRetouchTool()
{
    return FindWorkshopTool<Tool>(g_retouchWorkshop);
}

VLDocumentView* RetouchView(QWidget* window)
{
    auto* top = static_cast<KTMainWindow*>(window);
    auto* widget = qobject_cast<VLDocumentWidget*>(top->GetMainWindow()->GetDocumentArea()->CurrentDocument());
    return widget ? widget->GetView() : nullptr;
}

// Takes the button that caused the event apart from the buttons held: in Qt a move has no causing
// button, though the left one is still down during a drag.
void SendRetouchMouse(VLDocumentView* view, QEvent::Type type, const QPointF& scene, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint at = view->mapFromScene(scene);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(view->viewport(), &event);
}

void ReleaseRetouchWorkshop()
{
    // The shot ends with a drag still open, hence the release that cancels as well.
    CancelAndReleaseWorkshopWindow(g_retouchWorkshop);
}

QPixmap ShootRedEyeDrag(QWidget* window)
{
    VLGallery::Settle();
    VLDocumentView* view = RetouchView(window);
    VLRedEyeCorrection* redEye = FindRetouchTool<VLRedEyeCorrection>();
    // Activation is tried last, once the view and the tool are known to exist.
    if (!view || !redEye || !VLToolGroupManager::Activate(redEye->GetActivateAction())) {
        ReleaseRetouchWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    VLGallery::Settle();
    // The drag goes from (200, 165) to (440, 235), a rectangle of 240 by 70 that encloses both
    // eyes, which together span x 216 to 424 and y 180 to 220.
    SendRetouchMouse(view, QEvent::MouseButtonPress, QPointF(200, 165), Qt::LeftButton, Qt::LeftButton);
    SendRetouchMouse(view, QEvent::MouseMove, QPointF(330, 210), Qt::NoButton, Qt::LeftButton);
    SendRetouchMouse(view, QEvent::MouseMove, QPointF(440, 235), Qt::NoButton, Qt::LeftButton);
    VLGallery::Settle();
    // Taken with no release event sent, as the outline is wanted in the middle of its drag.
    const QPixmap shot = window->grab();
    ReleaseRetouchWorkshop();
    return shot;
}

VLGallery::Registrar retouchViewEntries(QStringLiteral("retouch-view"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("red-eye-mid-drag"), BuildRetouchViewWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootRedEyeDrag(window); }, 400},
    };
});

} // namespace
