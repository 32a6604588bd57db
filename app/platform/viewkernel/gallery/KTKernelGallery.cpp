// The kernel's screenshot gallery: every kernel window in the dark, light and
// medium looks, written as PNG files into the folder given on the command
// line. The three looks are the program's built-in themes from the resource
// library (style sheet and theme constants), so a picture shows a kernel
// window as it appears inside the program.
//
// Each picture is checked: it must exist, be at least as high as the title
// bar and not be one flat colour. The exit code is the number of failures.

#include "KTComboBox.h"
#include "KTComboBoxItemDelegate.h"
#include "KTCommonComboBox.h"
#include "KTDialog.h"
#include "KTDockWidget.h"
#include "KTFooterBar.h"
#include "KTItemViewCheckBoxElement.h"
#include "KTItemViewDelegate.h"
#include "KTItemViewPictureElement.h"
#include "KTItemViewTextElement.h"
#include "KTKernelTheme.h"
#include "KTLinkLabel.h"
#include "KTMdiSubWindow.h"
#include "KTMessageBox.h"
#include "KTPopupInfo.h"
#include "KTSettingsWidget.h"
#include "KTTitleBar.h"
#include "KTToolBar.h"
#include "KTToolBarContainer.h"
#include "KTWidget.h"

#include "KTResource.h"
#include "VLGallery.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QMargins>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

using VLGallery::SamplePicture;

// The gallery's stand-in for the document area is a plain widget; give it
// the document background the program shows there.
const char kGalleryRules[] = R"(
QWidget#MdiArea { background-color: %1; }
QMainWindow > QWidget#central { background-color: %1; }
)";

// Draws the small icon in code, so no image file is needed. The main window puts it in its title
// bar and the sub-windows use a greyed form of it.
QPixmap TitleIcon()
{
    QPixmap pm(16, 16);
    // A new pixmap has undefined content; clearing it to transparent keeps the corners outside the
    // rounded square see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(102, 115, 207));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    p.setBrush(Qt::white);
    // The circle is centred: 4.5 plus half of 7 gives 8, the middle of the 16 pixel icon.
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    return pm;
}

// Builds the button row shared by the image size and settings dialogs. The row is only parented
// here; the caller still has to add it to its own layout. The clicks go to the dialog passed in,
// which need not be the row's parent.
QWidget* OkCancelRow(KTDialog* dialog, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 6, 0, 0);
    // The stretch comes before the buttons and takes the spare width, which pushes both to the
    // right edge.
    box->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), row);
    ok->setDefault(true);
    ok->setFixedWidth(90);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), row);
    cancel->setFixedWidth(90);
    box->addWidget(ok);
    box->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, &KTDialog::Accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &KTDialog::Reject);
    return row;
}

// Each builder makes one top-level window; the gallery owns it.
using Builder = std::function<QWidget*()>;

// Nests two windows: the outer KTWidget supplies the title bar with icon, buttons and menu, while
// a QMainWindow inside its content area supplies what Qt lays out itself, namely the tool bar, the
// dock and the central widget.
QWidget* BuildMainWindow()
{
    auto* window = new KTWidget(nullptr, Qt::Window, false);
    window->setWindowTitle(QStringLiteral("Velmora"));
    window->TitleBar()->SetIcon(TitleIcon());
    window->SetFadeTime(0);
    window->AddMaximizeButton();
    window->AddRestoreButton();
    window->AddMinimizeButton();
    auto* menu = new QMenuBar(window);
    for (const char* name : {"File", "Edit", "Image", "Layer", "Select", "Filter", "View", "Help"})
        menu->addMenu(QString::fromLatin1(name));
    window->TitleBar()->SetMenuBar(menu);
    window->TitleBar()->setObjectName(QStringLiteral("KTMAINWINDOWTITLEBAR"));
    window->Content()->setObjectName(QStringLiteral("KTMAINWINDOWCONTENT"));

    auto* main = new QMainWindow;
    main->setObjectName(QStringLiteral("central"));
    auto* bar = new KTToolBar(QStringLiteral("Main"), main);
    auto* container = new KTToolBarContainer;
    for (const char* name : {"Move", "Crop", "Brush", "Eraser"})
        container->AddAction(new QAction(QString::fromLatin1(name), container), 150);
    bar->AddWidget(container, 1);
    bar->AddSeparator(200);
    auto* zoom = new KTCommonComboBox;
    zoom->addItems({"100%", "50%", "200%"});
    bar->AddWidget(zoom, 250);
    bar->AddSpacer(400);
    auto* docs = new KTComboBox;
    for (int i = 0; i < 3; ++i) {
        // InsertItem makes an empty entry, so its text has to be set afterwards. Inserting at 0, 1
        // and 2 keeps the order and gives Untitled-1 to Untitled-3.
        docs->InsertItem(i);
        docs->SetItemData(i, QStringLiteral("Untitled-%1").arg(i + 1));
    }
    // Inserting never makes an entry current; without this call the closed box would have no entry
    // to paint.
    docs->SetCurrentIndex(0);
    docs->setMinimumWidth(150);
    bar->AddWidget(docs, 650);
    main->addToolBar(Qt::TopToolBarArea, bar);

    auto* area = new QWidget;
    // This name is what the first rule in kGalleryRules matches, so renaming it loses the document
    // background. The attribute below lets the style sheet paint that background on a widget that
    // draws nothing itself.
    area->setObjectName(QStringLiteral("MdiArea"));
    area->setAttribute(Qt::WA_StyledBackground);
    main->setCentralWidget(area);
    auto* canvas = new QLabel(area);
    canvas->setPixmap(QPixmap::fromImage(SamplePicture(360, 240, 1)));
    // The label is in no layout, so it is placed by hand, and adjustSize then gives it the size of
    // its pixmap. It covers x 60 to 420 and y 30 to 270 of the area.
    canvas->move(60, 30);
    canvas->adjustSize();

    auto* dock = new KTDockWidget(QStringLiteral("Layers"), main);
    dock->setObjectName(QStringLiteral("pLayers"));
    auto* list = new QListView;
    // A view does not own its model, so the list is made the model's parent and takes it along
    // when it is deleted.
    auto* model = new QStandardItemModel(list);
    for (const char* name : {"Text layer", "Shadow", "Background layer"})
        model->appendRow(new QStandardItem(QString::fromLatin1(name)));
    list->setModel(model);
    // This has to follow setModel, since the index belongs to the model and a view starts with no
    // current entry when it gets a new one.
    list->setCurrentIndex(model->index(0, 0));
    dock->SetWidget(list);
    main->addDockWidget(Qt::RightDockWidgetArea, dock);

    auto* grid = new QGridLayout(window->Content());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Adding the QMainWindow to this layout gives it a parent and turns it from a separate
    // top-level window into a child, so it appears in the picture of the outer window. The zero
    // margins let it fill the content area.
    grid->addWidget(main, 0, 0);
    window->resize(820, 460);
    return window;
}

// A small tool window with one row for each kind of input: slider, spin box, combo box and check
// box. The controls are made without a parent; the form layout gives them the content widget as
// parent when a row is added.
QWidget* BuildFormWindow()
{
    auto* window = new KTWidget(nullptr, Qt::Tool, false);
    window->setWindowTitle(QStringLiteral("Brush Settings"));
    window->IgnoreResize(true);
    auto* form = new QFormLayout(window->Content());
    form->setContentsMargins(12, 10, 12, 12);
    form->setSpacing(8);
    auto* size = new QSlider(Qt::Horizontal);
    // The range must come before the value: a slider starts with 0 to 99, so a value of 120 set
    // first would be cut to 99. The spin box below needs no range, as 80 fits its default.
    size->setRange(1, 500);
    size->setValue(120);
    form->addRow(QStringLiteral("Size:"), size);
    auto* hardness = new QSpinBox;
    hardness->setSuffix(QStringLiteral(" %"));
    hardness->setValue(80);
    hardness->setButtonSymbols(QAbstractSpinBox::NoButtons);
    form->addRow(QStringLiteral("Hardness:"), hardness);
    auto* mode = new KTCommonComboBox;
    mode->addItems({"Normal", "Multiply", "Screen"});
    form->addRow(QStringLiteral("Mode:"), mode);
    // With no label text the check box still goes into the field column, in line with the controls
    // above it.
    form->addRow(QString(), new QCheckBox(QStringLiteral("Smoothing")));
    window->resize(300, 190);
    return window;
}

// Builds a dialog with a group of fields above the shared button row. The grid belongs to the
// group box, so the labels and fields added to it become children of the group.
QWidget* BuildDialog()
{
    auto* dialog = new KTDialog;
    dialog->setWindowTitle(QStringLiteral("Image Size"));
    QWidget* content = dialog->Content();
    content->setObjectName(QStringLiteral("ImageSize"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 12);
    auto* group = new QGroupBox(QStringLiteral("Image conforms to:"), content);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(10, 12, 10, 10);
    grid->addWidget(new QLabel(QStringLiteral("Width:")), 0, 0, Qt::AlignRight);
    auto* width = new QDoubleSpinBox;
    // The range is set first because a QDoubleSpinBox stops at 99.99 by default and would cut 1920
    // down to that. The height field below depends on the same order.
    width->setRange(1, 30000);
    width->setValue(1920);
    width->setSuffix(QStringLiteral(" px"));
    width->setButtonSymbols(QAbstractSpinBox::NoButtons);
    grid->addWidget(width, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Height:")), 1, 0, Qt::AlignRight);
    auto* height = new QDoubleSpinBox;
    height->setRange(1, 30000);
    height->setValue(1080);
    height->setSuffix(QStringLiteral(" px"));
    height->setButtonSymbols(QAbstractSpinBox::NoButtons);
    grid->addWidget(height, 1, 1);
    // Row 2, column 1 puts the check box under the two fields, leaving the label column empty
    // beside it.
    grid->addWidget(new QCheckBox(QStringLiteral("Constrain proportions")), 2, 1);
    column->addWidget(group);
    column->addWidget(OkCancelRow(dialog, content));
    // The size is given to the content, not to the dialog, so the 300 by 170 is meant for the area
    // inside the window frame. The progress and settings dialogs do the same.
    content->resize(300, 170);
    return dialog;
}

// Shared by the five message entries in main, which wrap it in lambdas because a Builder takes no
// arguments. Each pair holds a button's label and its KTMessageBox id; defaultButton is given as
// an id as well, not as a position in the list.
QWidget* BuildMessageBox(int icon, const QString& title, const QString& text, QList<QPair<QString, int>> buttons,
                         int defaultButton)
{
    auto* box = new KTMessageBox;
    box->setWindowTitle(title);
    box->SetIcon(icon);
    box->SetText(text);
    // A pair with an empty label calls the overload that takes just the id; otherwise the given
    // label is passed too. So "Yes, remove" is sent together with KTMessageBox::Yes.
    for (const auto& b : buttons)
        b.first.isEmpty() ? box->AddButton(b.second) : box->AddButton(b.first, b.second);
    // Set after the loop, so that the button the id names has already been added.
    box->SetDefaultButton(defaultButton);
    return box;
}

// Builds a one-line window of label, bar and cancel button in a single grid row.
QWidget* BuildProgress()
{
    auto* dialog = new KTDialog;
    // main asks the same minimum height of this window as of the others, the height of a title
    // bar, although its own is hidden. Keep that in mind when making the content lower.
    dialog->TitleBar()->hide();
    dialog->IgnoreResize(true);
    QWidget* content = dialog->Content();
    content->setObjectName(QStringLiteral("OperationProgress"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    grid->addWidget(new QLabel(QStringLiteral("Operation progress:")), 0, 0);
    auto* bar = new QProgressBar;
    bar->setMinimumSize(150, 16);
    bar->setMaximumHeight(16);
    bar->setTextVisible(false);
    // The bar keeps its default range of 0 to 100, so 62 fills 62 percent of it.
    bar->setValue(62);
    grid->addWidget(bar, 0, 1);
    auto* cancel = new QToolButton;
    cancel->setText(QStringLiteral("\u00d7"));
    cancel->setToolTip(QStringLiteral("Cancel operation"));
    cancel->setFixedSize(16, 16);
    grid->addWidget(cancel, 0, 2);
    // The height follows from the parts: 16 for the bar and the button plus margins of 6 above and
    // below gives 28. Change them together.
    content->resize(366, 28);
    return dialog;
}

// Shows three sub-windows in a plain widget that stands for the document area: an inactive one, an
// active one overlapping it, and a minimized one. As no MDI area manages them, their state,
// stacking and position are all set by hand here.
QWidget* BuildSubWindows()
{
    auto* host = new KTWidget(nullptr, Qt::Window, false);
    host->setWindowTitle(QStringLiteral("Document area (windowed)"));
    auto* box = new QVBoxLayout(host->Content());
    box->setContentsMargins(0, 0, 0, 0);
    auto* viewport = new QWidget;
    viewport->setObjectName(QStringLiteral("MdiArea"));
    viewport->setAttribute(Qt::WA_StyledBackground);
    box->addWidget(viewport);
    host->resize(640, 400);

    // Makes one sub-window inside the viewport. The seed is passed on to SamplePicture, and the
    // geometry is relative to the viewport.
    auto makeSub = [viewport](const QString& title, int seed, const QRect& geometry) {
        auto* sub = new KTMdiSubWindow(nullptr);
        sub->setWindowTitle(title);
        // The inner icon renders the greyed, disabled form; wrapping that pixmap in a new QIcon
        // makes it the normal image, so the title shows it grey although the window is enabled.
        sub->setWindowIcon(QIcon(QIcon(TitleIcon()).pixmap(16, QIcon::Disabled)));
        sub->setParent(viewport);
        auto* picture = new QLabel;
        picture->setAlignment(Qt::AlignCenter);
        // The picture is smaller than the window by 20 across and 40 down, leaving space for the
        // frame and title: a window of 330 by 230 gets a picture of 310 by 190.
        picture->setPixmap(QPixmap::fromImage(SamplePicture(geometry.width() - 20, geometry.height() - 40, seed)));
        sub->SetWidget(picture);
        sub->setGeometry(geometry);
        return sub;
    };
    makeSub(QStringLiteral("Untitled-2 @ 50%"), 2, QRect(250, 40, 330, 230));
    KTMdiSubWindow* active = makeSub(QStringLiteral("photo.jpg @ 100%"), 3, QRect(20, 20, 300, 240));
    // The plain viewport activates nothing, so the active flag is added by hand, keeping any other
    // state bits.
    active->setWindowState(active->windowState() | Qt::WindowActive);
    // The two windows overlap from x 250 to 320; raising this one makes it cover the inactive one
    // there.
    active->raise();
    KTMdiSubWindow* minimized = makeSub(QStringLiteral("scan.png @ 25%"), 4, QRect(0, 0, 200, 150));
    minimized->ShowMinimized();
    minimized->Content()->hide();
    // The size hint is used, but with at least 180 by 22, so that a short title does not make the
    // strip too small.
    minimized->resize(minimized->sizeHint().expandedTo(QSize(180, 22)));
    // The 400 repeats the height given to the host above and must change with it. The result is y
    // = 350 in the viewport, so a strip 22 high ends at 372, clear of the active window, which
    // ends at 260.
    minimized->move(0, 400 - 22 - 22 - 6);
    return host;
}

QWidget* BuildComboPopup()
{
    // The pop-up of the kernel combo box, shown as it opens under the box.
    auto* host = new KTWidget(nullptr, Qt::Window, false);
    host->setWindowTitle(QStringLiteral("Documents"));
    auto* column = new QVBoxLayout(host->Content());
    column->setContentsMargins(10, 10, 10, 10);
    auto* combo = new KTComboBox;
    combo->SetPopupTitle(QStringLiteral("Documents"));
    for (int i = 0; i < 4; ++i) {
        combo->InsertItem(i);
        combo->SetItemData(i, QStringLiteral("Document %1.velx").arg(i + 1));
        // The picture goes into the same entry under another role, so it adds to the text just set
        // and does not replace it.
        combo->SetItemData(i, SamplePicture(43, 30, i + 5), Qt::DecorationRole);
    }
    // Makes "Document 2.velx" current, so the closed box shows an entry that is not the first in
    // the list.
    combo->SetCurrentIndex(1);
    auto* footer = new QGridLayout(combo->FooterBar()->Content());
    footer->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer fills column 0 and pushes the check box to the right end of the footer.
    footer->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Maximum), 0, 0);
    auto* all = new QCheckBox(QStringLiteral("Select all:"));
    // Right-to-left layout puts the check mark to the right of its text.
    all->setLayoutDirection(Qt::RightToLeft);
    footer->addWidget(all, 0, 1);
    column->addWidget(combo);
    column->addStretch(1);
    host->resize(260, 90);
    // Hands the combo box to shootCombo in main, which sees just the window. The property name and
    // the QObject* type must match what is read there; otherwise the picture is taken without the
    // pop-up.
    host->setProperty("combo", QVariant::fromValue<QObject*>(combo));
    return host;
}

// Stacks two lists with the same five channels, so the delegate's types 3 and 1 can be compared in
// one picture. Each pass of the loop makes its own model, delegate and elements; nothing is shared
// between the lists.
QWidget* BuildChannelsList()
{
    auto* host = new KTWidget(nullptr, Qt::Tool, false);
    host->setWindowTitle(QStringLiteral("Channels"));
    auto* column = new QVBoxLayout(host->Content());
    column->setContentsMargins(6, 6, 6, 6);
    for (int type : {3, 1}) {
        auto* list = new QListView;
        auto* model = new QStandardItemModel(list);
        const char* names[] = {"RGB", "Red", "Green", "Blue", "Alpha 1"};
        for (int i = 0; i < 5; ++i) {
            auto* item = new QStandardItem(QString::fromLatin1(names[i]));
            item->setData(i == 4 ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            item->setData(SamplePicture(60, 40, i + 8), Qt::DecorationRole);
            // The shortcut text is stored under a role of its own. Rows 0 to 3 get "Ctrl + 2" to
            // "Ctrl + 5", and the last row gets an empty string.
            item->setData(i < 4 ? QStringLiteral("Ctrl + %1").arg(i + 2) : QString(), Qt::UserRole + 1);
            model->appendRow(item);
        }
        list->setModel(model);
        // A view does not take ownership of its delegate, so the list is passed as its parent.
        auto* delegate = new KTItemViewDelegate(list);
        delegate->SetType(type);
        auto* picture = new KTItemViewPictureElement;
        // Matches the sample pictures, which are 60 by 40, a ratio of 1.5.
        picture->SetRatio(1.5);
        auto* shortcut = new KTItemViewTextElement;
        // Must be the role the items store their shortcut under; the other text element keeps its
        // default role.
        shortcut->SetDataRole(Qt::UserRole + 1);
        shortcut->SetSizePolicy(0);
        delegate->AddElement(new KTItemViewCheckBoxElement);
        delegate->AddElement(picture);
        delegate->AddElement(new KTItemViewTextElement);
        delegate->AddElement(shortcut);
        list->setItemDelegate(delegate);
        list->setCurrentIndex(model->index(1, 0));
        // Stretch factors of 3 and 2 share the height: the type 3 list gets about three fifths and
        // the type 1 list the rest.
        column->addWidget(list, type == 3 ? 3 : 2);
    }
    host->resize(280, 470);
    return host;
}

// Fills the three areas that KTSettingsWidget offers, general, advanced and footer, each with a
// layout of its own, and puts the shared button row below the page.
QWidget* BuildSettingsDialog()
{
    auto* dialog = new KTDialog;
    dialog->setWindowTitle(QStringLiteral("JPEG Options"));
    auto* column = new QVBoxLayout(dialog->Content());
    column->setContentsMargins(12, 10, 12, 12);
    auto* page = new KTSettingsWidget(dialog->Content(), {});
    auto* general = new QFormLayout(page->GetGeneralArea());
    general->setContentsMargins(0, 0, 0, 0);
    auto* quality = new QSlider(Qt::Horizontal);
    quality->setRange(0, 100);
    quality->setValue(85);
    general->addRow(QStringLiteral("Quality:"), quality);
    auto* folder = new KTLinkLabel;
    folder->SetText(QStringLiteral("/home/user/Pictures/Exports"));
    // Works on a copy of the label's font so that just the underline changes and family and size
    // stay; the copy takes effect when it is set back.
    QFont underlined = folder->font();
    underlined.setUnderline(true);
    folder->setFont(underlined);
    general->addRow(QStringLiteral("Folder:"), folder);
    auto* advanced = new QVBoxLayout(page->GetAdvancedArea());
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->addWidget(new QCheckBox(QStringLiteral("Optimize Huffman table")));
    advanced->addWidget(new QRadioButton(QStringLiteral("Integer DCT method")));
    // Asks for the advanced area to be visible, so that its two options can appear in the picture.
    page->SetAdvancedVisible(true);
    auto* footer = new QVBoxLayout(page->GetFooterArea());
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(new QCheckBox(QStringLiteral("Don't ask (use default settings)")));
    column->addWidget(page);
    column->addWidget(OkCancelRow(dialog, dialog->Content()));
    dialog->Content()->resize(360, 240);
    return dialog;
}

QWidget* BuildPopupInfo()
{
    auto* popup = new KTPopupInfo(QStringLiteral("This can be changed back in Preferences."), QPixmap());
    // The gallery owns the window and still holds its pointer after a close; deleting itself on
    // close would leave that pointer dangling.
    popup->setAttribute(Qt::WA_DeleteOnClose, false);
    return popup;
}

} // namespace

// Builds the table of windows, turns it into gallery entries that share one way of taking the
// picture, and leaves the looks, the files and the checks to VLGallery::Run, whose result becomes
// the exit code.
int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it and stays alive for the whole
    // run. If it is not valid, the program ends before any window is built.
    VLGallery::Folders folders;
    if (!folders.IsValid())
        return 2;
    QApplication app(argc, argv);
    // Pairs a name with a function, not with a finished window, so nothing is built while the
    // table is filled. A new window needs a builder and a row here.
    const QList<QPair<QString, Builder>> windows = {
        {"main-window", BuildMainWindow},
        {"form-window", BuildFormWindow},
        {"dialog", BuildDialog},
        {"message-warning",
         [] {
             return BuildMessageBox(KTMessageBox::WarningIcon, "Warning", "Do you want to remove the preset?",
                                    {{"Yes, remove", KTMessageBox::Yes}, {"No, don't remove", KTMessageBox::No}},
                                    KTMessageBox::Yes);
         }},
        {"message-information",
         [] {
             return BuildMessageBox(KTMessageBox::InformationIcon, "Velmora",
                                    "Please restart the application to use functionality with advanced "
                                    "processing of RAW files.",
                                    {{"", KTMessageBox::Ok}, {"", KTMessageBox::DontAskAgain}}, 0);
         }},
        {"message-critical",
         [] {
             return BuildMessageBox(KTMessageBox::CriticalIcon, "Warning",
                                    "Not enough memory. Please close some files.", {{"", KTMessageBox::Close}},
                                    KTMessageBox::Close);
         }},
        {"message-brush-import",
         [] {
             // The longest text of the message boxes: two blank lines split it into three
             // paragraphs, so this entry shows how the box copes with long, multi-line content.
             return BuildMessageBox(
                 KTMessageBox::WarningIcon, "Brush tool",
                 "No brush could be read from \"tip13.png\", \"tip14.png\", \"tip15.png\", \"tip16.png\", "
                 "\"tip17.png\" and 7 more: there is not enough memory to make a brush of it\n\n"
                 "No brush could be read from \"notes.png\": Unsupported image format\n\n"
                 "These brushes were not added: \"tip21\", \"tip22\", \"tip23\", \"tip24\". The brushes of one "
                 "tool may hold at most 125 million pixels of sampled tips; delete brushes you do not need to "
                 "make room.",
                 {{"", KTMessageBox::Ok}}, KTMessageBox::Ok);
         }},
        {"message-question",
         [] {
             return BuildMessageBox(KTMessageBox::QuestionIcon, "Velmora",
                                    "\"photo.jpg\" already exists.\nDo you want to replace it?",
                                    {{"", KTMessageBox::Yes}, {"", KTMessageBox::No}, {"", KTMessageBox::Cancel}},
                                    KTMessageBox::No);
         }},
        {"progress", BuildProgress},
        {"mdi-subwindows", BuildSubWindows},
        {"combo-popup", BuildComboPopup},
        {"channels-list", BuildChannelsList},
        {"settings-dialog", BuildSettingsDialog},
        {"popup-info", BuildPopupInfo},
    };

    // The combo box pop-up is its own window: show it under the box and put
    // both into one picture.
    const auto shootCombo = [](QWidget* window, const VLGallery::Look& look) {
        // The window is taken before the pop-up opens, so the closed state of the box is what ends
        // up in the picture.
        QPixmap shot = window->grab();
        // This function serves all entries. A window without the property gives a null pointer
        // here, and its plain picture is returned.
        auto* combo = qobject_cast<KTComboBox*>(window->property("combo").value<QObject*>());
        if (!combo)
            return shot;
        combo->ShowPopup();
        // Lets the pending show and layout events run, so that the pop-up has its final place and
        // size before both are read below.
        QApplication::processEvents();
        KTWidget* popup = combo->Popup();
        const QPixmap list = popup->grab();
        // The pop-up is a separate window, so its corner is taken through screen coordinates into
        // those of the window.
        const QPoint at = window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        // The joint picture must hold both parts. At a pixel ratio of 1, a window of 260 by 90
        // with a list of 240 by 200 at (10, 60) needs max(260, 250) by max(90, 260), so 260 by
        // 260.
        QPixmap both(QSize(qMax(shot.width(), at.x() + list.width()), qMax(shot.height(), at.y() + list.height())) *
                     shot.devicePixelRatio());
        both.setDevicePixelRatio(shot.devicePixelRatio());
        // Gives the parts that neither picture covers a colour from the current look; a new pixmap
        // would otherwise hold undefined pixels there.
        both.fill(QColor(look.field));
        QPainter p(&both);
        p.drawPixmap(0, 0, shot);
        p.drawPixmap(at, list);
        p.end();
        // Closes the pop-up again, so it does not stay open after its picture has been taken.
        combo->HidePopup();
        return both;
    };

    QList<VLGallery::Entry> entries;
    for (const auto& window : windows)
        entries.append({window.first, window.second, shootCombo, KTTitleBar::Height});
    // Passed as a function, so the theme colour is looked up when the rules are asked for and can
    // follow the look in force then. One arg call fills both places, since it replaces each
    // occurrence of %1.
    const auto rules = [] {
        return QString::fromLatin1(kGalleryRules)
            .arg(KTResource::GetData(KTResource::DocumentTabBack).value<QColor>().name());
    };
    return VLGallery::Run(app, argc, argv, QStringLiteral("viewkernel"), entries, rules);
}
