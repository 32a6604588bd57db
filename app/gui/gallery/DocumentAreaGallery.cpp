// The document area in the gallery: the tabbed mode with more tabs than fit
// (a stub, a clipped tab, the arrows and the close button of a hovered
// tab), the windowed mode with three normal windows and with minimized
// rows, and the documents combo box with its pop-up.

#include "KTDocumentsComboBox.h"
#include "MdiArea.h"
#include "MdiAreaWindowedView.h"
#include "MdiTabBar.h"
#include "VLGallery.h"

#include <KTMdiSubWindow.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QLabel>
#include <QToolButton>

namespace {

QWidget* MakeDocument(const QString& title, int seed)
{
    auto* page = new QLabel;
    page->setAlignment(Qt::AlignCenter);
    page->setPixmap(QPixmap::fromImage(VLGallery::SamplePicture(360, 240, seed)));
    page->setWindowTitle(title);
    page->resize(400, 280);
    return page;
}

const char* const kTitles[] = {"Harbour at dawn.jpg @ 33.3 %", "Portrait, retouched.velx @ 50 %",
                               "Untitled-1 @ 100 %", "Mountain panorama stitched from six frames.tif @ 12.5 %",
                               "Lake at dusk.jpg @ 25 %", "Scan 0042.png @ 66.7 %", "Untitled-2 @ 100 %",
                               "Street market.velx @ 50 %"};

QWidget* BuildTabs()
{
    auto* area = new MdiArea(nullptr, MdiArea::Tabbed);
    area->resize(980, 360);
    int seed = 1;
    for (const char* title : kTitles)
        area->AddDocument(MakeDocument(QString::fromUtf8(title), seed++));
    return area;
}

// Steps left until a stub scrolls in (leaving a clipped tab at the right
// end) and hovers a tab that is not the current one.
QPixmap ShootTabs(QWidget* window, const VLGallery::Look&)
{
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
    VLGallery::Settle();
    return window->grab();
}

QWidget* BuildWindows(int count)
{
    auto* area = new MdiArea(nullptr, MdiArea::Windowed);
    area->resize(900, 560);
    for (int i = 0; i < count; ++i)
        area->AddDocument(MakeDocument(QString::fromUtf8(kTitles[i]), i + 3));
    return area;
}

// Restores the active window and places the windows in a cascade; with
// minimized set, all but the last two go to the rows at the bottom.
QPixmap ShootWindows(QWidget* window, bool minimized)
{
    auto* view = window->findChild<MdiAreaWindowedView*>();
    if (!view || !view->ActiveSubWindow())
        return window->grab();
    view->ActiveSubWindow()->ShowNormal();
    VLGallery::Settle();
    const QList<KTMdiSubWindow*> windows = view->SubWindows();
    for (int i = 0; i < windows.size(); ++i)
        windows.at(i)->setGeometry(30 + 150 * (i % 3), 24 + 70 * (i % 3), 420, 300);
    auto* area = qobject_cast<MdiArea*>(window);
    if (minimized) {
        for (int i = 0; i < windows.size() - 2; ++i) {
            area->ShowDocument(windows.at(i)->GetWidget());
            windows.at(i)->ShowMinimized();
        }
    }
    area->ShowDocument(windows.last()->GetWidget());
    VLGallery::Settle();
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

VLGallery::Registrar reg(QStringLiteral("documentarea"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("documentarea-tabs"), BuildTabs, ShootTabs, 300},
        {QStringLiteral("documentarea-windows"), [] { return BuildWindows(3); },
         [](QWidget* w, const VLGallery::Look&) { return ShootWindows(w, false); }, 400},
        {QStringLiteral("documentarea-minimized"), [] { return BuildWindows(5); },
         [](QWidget* w, const VLGallery::Look&) { return ShootWindows(w, true); }, 400},
        {QStringLiteral("documentarea-combo"), BuildDocumentsCombo, ShootDocumentsCombo, 150},
    };
});

} // namespace
