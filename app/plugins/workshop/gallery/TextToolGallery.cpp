// The text tool in the gallery, in the real main window with a picture: a
// text being edited with its caret and a selection, a frame whose text
// overflows (the eight handles and the overflow mark), and a warped text,
// which shows its outline only.
#include "KTDocumentFactory.h"
#include "VLGalleryToolTables.h"
#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"
#include "KTMainWindow.h"
#include "KTViewport.h"
#include "KTViewTool.h"
#include "MainWindow.h"
#include "MdiArea.h"
#include "TextTool_p.h"
#include "VLConvertImage.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLEssentials.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLMenuManager.h"
#include "VLRecentManager.h"
#include "VLTextDeformation.h"
#include "VLTextToolbar.h"
#include "VLToolBarManager.h"
#include "VLToolGroupManager.h"
#include "VLToolWidgetManager.h"
#include "VLWorkshop.h"

#include <QApplication>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Set by the factory in TextRows and cleared by ReleaseTextWorkshop, so null means there is no
// tool to drive. Nothing here deletes it through this pointer.
TextToolPrivate* g_textTool = nullptr;
VLWorkshop* g_textWorkshop = nullptr;

const std::vector<VLBasicToolRow>& TextRows()
{
    // The table is built once, but its factory makes a new tool on each run and points g_textTool
    // at that latest one.
    static const std::vector<VLBasicToolRow> rows = {
        {"Text tool",
         [] {
             g_textTool = new TextToolPrivate;
             return new KTViewTool(g_textTool, QStringLiteral("Text tool"),
                                   QStringLiteral("{B0000000-0000-0000-0000-000000000011}"));
         }},
    };
    return rows;
}

QWidget* BuildTextWindow()
{
    KTMainWindow* top = BuildWorkshopWindow(NoGeneralRows(), TextRows(), &g_textWorkshop);
    AddPictureDocument(top->GetMainWindow(), QSize(640, 420), VLGallery::SamplePicture(640, 420, 7), QPoint(0, 0), QStringLiteral("postcard.velx"));
    return top;
}

// Null when the current document's widget is not a VLDocumentWidget; ShootText checks for that
// before it sends any input.
VLDocumentView* TextView(QWidget* window)
{
    auto* top = static_cast<KTMainWindow*>(window);
    auto* widget = qobject_cast<VLDocumentWidget*>(top->GetMainWindow()->GetDocumentArea()->CurrentDocument());
    return widget ? widget->GetView() : nullptr;
}

// The buttons argument is the state after the event: LeftButton for a press or a drag move,
// NoButton for a release.
void TextMouse(VLDocumentView* view, QEvent::Type type, const QPointF& scene, Qt::MouseButtons buttons)
{
    const QPoint at = view->mapFromScene(scene);
    QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

void TextKeys(VLDocumentView* view, const QString& text)
{
    // Qt's letter key codes equal the upper-case character codes, so 'g' goes out as key 0x47
    // (Key_G) while the event's text stays 'g'. Only presses are sent, and they go to the scene,
    // not to the viewport as the mouse events do.
    for (QChar c : text) {
        QKeyEvent event(QEvent::KeyPress, c == QLatin1Char(' ') ? Qt::Key_Space : int(c.toUpper().unicode()),
                        Qt::NoModifier, QString(c));
        QApplication::sendEvent(view->scene(), &event);
    }
}

void ReleaseTextWorkshop()
{
    // An open edit is cancelled while the workshop still exists. The pointer is cleared last, so a
    // later call cannot reach the released window's tool.
    if (g_textTool && g_textTool->IsEditing())
        g_textTool->OnCancel();
    ReleaseWorkshopWindow(g_textWorkshop);
    g_textTool = nullptr;
}

enum class TextShot { Selection, Overflow, Warp };

QPixmap ShootText(QWidget* window, TextShot shot)
{
    VLGallery::Settle();
    VLDocumentView* view = TextView(window);
    // The null checks come first because the activation dereferences g_textTool.
    if (!view || !g_textTool || !VLToolGroupManager::Activate(g_textTool->GetActivateAction())) {
        ReleaseTextWorkshop();
        return window->grab();
    }
    view->SetFactor(1.0, QPointF(0, 0));
    g_textTool->GetTextToolbar()->SetFontSize(36);
    g_textTool->GetTextToolbar()->SetColor(QColor(250, 250, 240));
    VLGallery::Settle();
    if (shot == TextShot::Overflow) {
        // The drag spans 280 by 90 scene units, too little for the 49 characters typed next at
        // size 36.
        TextMouse(view, QEvent::MouseButtonPress, QPointF(120, 100), Qt::LeftButton);
        TextMouse(view, QEvent::MouseMove, QPointF(250, 160), Qt::LeftButton);
        TextMouse(view, QEvent::MouseMove, QPointF(400, 190), Qt::LeftButton);
        TextMouse(view, QEvent::MouseButtonRelease, QPointF(400, 190), Qt::NoButton);
        TextKeys(view, QStringLiteral("Greetings from the harbour, where the boats sleep"));
    } else {
        // A press and release at one point, with no move between them, starts the text without
        // dragging out a frame.
        TextMouse(view, QEvent::MouseButtonPress, QPointF(100, 200), Qt::LeftButton);
        TextMouse(view, QEvent::MouseButtonRelease, QPointF(100, 200), Qt::NoButton);
        TextKeys(view, QStringLiteral("Summer postcard"));
        if (shot == TextShot::Selection) {
            // A drag from the middle of the text to its end selects its
            // second word.
            const QRect drawn = view->GetModel()->GetDocument()->GetLayerRect(1);
            // The rectangle is read after typing, so the drag follows the text's real extent. With
            // left 100 and width 260, right() is 359 and the centre 229, so the drag runs from x
            // 239 to 357 with a move at 298.
            const QPointF from(drawn.center().x() + 10, drawn.center().y());
            const QPointF to(drawn.right() - 2, drawn.center().y());
            TextMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
            TextMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
            TextMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
            TextMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
        } else {
            VLTextDeformation warp;
            warp.SetStyle(VLTextDeformation::Flag);
            warp.SetBend(50);
            g_textTool->GetTextToolbar()->SetDeformation(warp);
            g_textTool->OnDeformationChanged();
        }
    }
    // The shot waits for the screen that shows the text.
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    // Each pass waits at most 50 times 100 ms for the blending and then 2 s for the screen, so a
    // stalled render delays the shot but cannot hang it.
    for (int pass = 0; pass < 2; ++pass) {
        VLGallery::Settle();
        document->BlendAll();
        for (int round = 0; round < 50 && document->IsInBlending(); ++round) {
            QEventLoop loop;
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QEventLoop loop;
        QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        // update() only schedules the paint, which then runs inside loop.exec() with the
        // connection already in place. Without a ScreenChanged signal the timer ends the wait.
        view->viewport()->update();
        loop.exec();
    }
    VLGallery::Settle();
    // Grabbed before the release, which would cancel the edit being shown.
    const QPixmap picture = window->grab();
    ReleaseTextWorkshop();
    return picture;
}

// The entries share one builder and differ only in the TextShot they pass. Each shot needs a newly
// built window, since ShootText releases the workshop and clears g_textTool at its end.
VLGallery::Registrar textToolEntries(QStringLiteral("texttool"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("text-editing-selection"), BuildTextWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootText(window, TextShot::Selection); }, 400},
        {QStringLiteral("text-frame-overflow"), BuildTextWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootText(window, TextShot::Overflow); }, 400},
        {QStringLiteral("text-warped-outline"), BuildTextWindow,
         [](QWidget* window, const VLGallery::Look&) { return ShootText(window, TextShot::Warp); }, 400},
    };
});

} // namespace
