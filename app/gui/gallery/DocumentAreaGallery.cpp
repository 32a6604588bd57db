// The document area in the gallery: the tabbed mode with more tabs than fit
// (a stub, a clipped tab, the arrows and the close button of a hovered
// tab), the windowed mode with three normal windows and with minimized
// rows, and the documents combo box with its pop-up.

#include "KTDocumentsComboBox.h"
#include "MdiArea.h"
#include "MdiAreaWindowedView.h"
#include "MdiTabBar.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGallery.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTMdiSubWindow.h>
#include <KTViewport.h>
#include <VLConvertImage.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QThreadPool>
#include <QToolButton>

namespace {

// A document window over a real document with one background layer.
QWidget* MakeDocument(const QString& name, int seed)
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    const QSize size(600 + 40 * (seed % 4), 400);
    document->SetDocumentSize(size);
    document->SetDocumentName(name);
    document->CreateBackgroundLayer(ConvertImage(VLGallery::SamplePicture(size.width(), size.height(), seed)));
    auto* window = new VLDocumentWidget;
    window->GetView()->SetDocument(document);
    return window;
}

// Lets the shown document windows render (they render in the background):
// returns once no new screen has come for a moment, within a few seconds.
void WaitForScreens(QWidget* top)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        VLGallery::Settle();
        QEventLoop quiet;
        for (VLDocumentView* view : top->findChildren<VLDocumentView*>())
            QObject::connect(view->GetViewport(), &KTViewport::ScreenChanged, &quiet, [&quiet] { quiet.exit(1); });
        QTimer::singleShot(300, &quiet, [&quiet] { quiet.exit(0); });
        if (quiet.exec() == 0 || clock.elapsed() > 10000)
            break;
    }
    QThreadPool::globalInstance()->waitForDone();
    VLGallery::Settle();
}

const char* const kTitles[] = {"Harbour at dawn.jpg", "Portrait, retouched.velx", "Untitled-1",
                               "Mountain panorama stitched from six frames and a seventh.tif", "Lake at dusk.jpg",
                               "Scan 0042.png", "Untitled-2", "Street market.velx"};

QWidget* BuildTabs()
{
    auto* area = new MdiArea(nullptr, MdiArea::Tabbed);
    area->resize(980, 420);
    return area;
}

// Documents are added once the area is shown, as the program adds them: a
// new window is fitted to the room it has.
void AddDocuments(QWidget* window, int count, int firstSeed)
{
    auto* area = qobject_cast<MdiArea*>(window);
    for (int i = 0; i < count; ++i)
        area->AddDocument(MakeDocument(QString::fromUtf8(kTitles[i]), firstSeed + i));
    VLGallery::Settle();
}

// Steps left until a stub scrolls in (leaving a clipped tab at the right
// end) and hovers a tab that is not the current one.
QPixmap ShootTabs(QWidget* window, const VLGallery::Look&)
{
    AddDocuments(window, 8, 1);
    auto* bar = window->findChild<MdiTabBar*>();
    if (!bar)
        return window->grab();
    for (int i = 0; i < 5; ++i)
        bar->LeftArrow()->click();
    VLGallery::Settle();
    int hovered = -1;
    for (int i = bar->CurrentIndex() + 1; i < bar->Count() && hovered < 0; ++i) {
        if (bar->StateAt(i) == MdiTabBar::Whole)
            hovered = i;
    }
    if (hovered >= 0) {
        QHoverEvent hover(QEvent::HoverMove, bar->TabRect(hovered).center(), QPoint(-1, -1));
        QApplication::sendEvent(bar, &hover);
    }
    WaitForScreens(window);
    return window->grab();
}

QWidget* BuildWindows()
{
    auto* area = new MdiArea(nullptr, MdiArea::Windowed);
    area->resize(900, 560);
    return area;
}

// Restores the active window and places the windows in a cascade; with
// minimized set, all but the last two go to the rows at the bottom.
QPixmap ShootWindows(QWidget* window, bool minimized)
{
    VLGallery::Settle(); // the mode comes 20 ms after the area
    AddDocuments(window, minimized ? 5 : 3, 3);
    auto* view = window->findChild<MdiAreaWindowedView*>();
    if (!view || !view->ActiveSubWindow())
        return window->grab();
    view->ActiveSubWindow()->ShowNormal();
    VLGallery::Settle();
    const QList<KTMdiSubWindow*> windows = view->SubWindows();
    for (int i = 0; i < windows.size(); ++i) {
        windows.at(i)->setGeometry(30 + 150 * (i % 3), 24 + 70 * (i % 3), 420, 300);
        VLGallery::Settle();
        if (auto* document = qobject_cast<VLDocumentWidget*>(windows.at(i)->GetWidget()))
            document->GetView()->FitSizeToViewPort();
    }
    auto* area = qobject_cast<MdiArea*>(window);
    if (minimized) {
        for (int i = 0; i < windows.size() - 2; ++i) {
            area->ShowDocument(windows.at(i)->GetWidget());
            windows.at(i)->ShowMinimized();
        }
    }
    area->ShowDocument(windows.last()->GetWidget());
    WaitForScreens(window);
    return window->grab();
}

QWidget* BuildDocumentsCombo()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(8, 8, 8, 8);
    auto* box = new KTDocumentsComboBox(host);
    box->setObjectName(QStringLiteral("documents"));
    box->SetPopupTitle(QStringLiteral("Documents"));
    const struct
    {
        const char* name;
        const char* info;
        QSize size;
        bool checked;
    } entries[] = {{"Harbour at dawn.jpg", "6000x4000,  JPG", {300, 200}, true},
                   {"Portrait, retouched.velx", "3456x5184,  VELX", {200, 300}, false},
                   {"A scan with a rather long name that does not fit the list.png", "2480x3508,  PNG",
                    {210, 297}, true},
                   {"Untitled-1", "1920x1080", {320, 180}, false}};
    int seed = 11;
    for (const auto& entry : entries) {
        const int at = box->InsertItem(box->Count());
        box->SetDocumentName(at, QString::fromUtf8(entry.name));
        box->SetDocumentInfo(at, QString::fromUtf8(entry.info));
        box->SetThumbnail(at, VLGallery::SamplePicture(entry.size.width(), entry.size.height(), seed++));
        box->SetChecked(at, entry.checked);
    }
    box->SetCurrentIndex(0);
    box->setFixedWidth(320);
    row->addWidget(box);
    host->resize(340, 60);
    return host;
}

QPixmap ShootDocumentsCombo(QWidget* window, const VLGallery::Look& look)
{
    auto* box = window->findChild<KTDocumentsComboBox*>(QStringLiteral("documents"));
    if (!box)
        return window->grab();
    box->ShowPopup();
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(window, box->Popup(), look);
    box->HidePopup();
    return shot;
}

VLGallery::Registrar documentareaEntries(QStringLiteral("documentarea"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("documentarea-tabs"), BuildTabs, ShootTabs, 300},
        {QStringLiteral("documentarea-windows"), BuildWindows,
         [](QWidget* w, const VLGallery::Look&) { return ShootWindows(w, false); }, 400},
        {QStringLiteral("documentarea-minimized"), BuildWindows,
         [](QWidget* w, const VLGallery::Look&) { return ShootWindows(w, true); }, 400},
        {QStringLiteral("documentarea-combo"), BuildDocumentsCombo, ShootDocumentsCombo, 150},
    };
});

} // namespace
