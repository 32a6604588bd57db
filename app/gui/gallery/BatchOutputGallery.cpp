// The "Output" panel of a batch view over settings of a real batch (4:3
// crop, PNG, a turned picture with a shadow, a profile), and each of its
// dialogs loaded as the panel loads them; a conflict question with three
// answers.

#include "KTBatchAdvancedOutputDialog.h"
#include "KTBatchConflictQuestionDialog.h"
#include "KTBatchDocument.h"
#include "KTBatchInputModel.h"
#include "KTBatchOutput.h"
#include "KTBatchOutputCropDialog.h"
#include "KTBatchPreview.h"
#include "KTBatchThumbnailManager.h"
#include "KTBatchView.h"
#include "KTFileNamingDialog.h"
#include "KTOutputFormatEditDialog.h"
#include "KTOutputImageSizeDialog.h"
#include "KTOutputTransformationDialog.h"
#include "KTStyle.h"
#include "KTStyleManager.h"
#include "StyleGallerySupport.h"
#include "VLAdjustment.h"
#include "VLAdjustmentManager.h"
#include "VLRecentButton.h"
#include "VLBatchFSSettings.h"
#include "VLCMSManager.h"
#include "VLBackgroundLoader.h"
#include "VLBatchInputTableModel.h"
#include "VLGallery.h"
#include "VLImageFileManager.h"
#include "VLOptionsFixturePlugin.h"

#include <QColorSpace>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QToolButton>

#include "../src/private/KTBatchView_p.h"

// Puts a view on its processing page as a run shows it halfway.
class KTBatchViewTesting
{
public:
    // Starts no run: the progress, the finished files and the failed one are passed to the view's
    // own handlers by hand, and what those calls don't cover is set directly on the widgets of
    // KTBatchViewPrivate. The members used here must keep their names and meaning for the pictures
    // to stay true.
    static void ShowRun(KTBatchView& view)
    {
        KTBatchViewPrivate* d = view.d.get();
        d->ShowProcessingPage(true);
        // A value of 5 in a range of 0 to 12 puts the bar at about 42 percent. It agrees with the
        // calls below: four processed files and one error make five finished files. Change the
        // numbers together.
        view.OnProgressRangeChanged(0, 12);
        view.OnProgress(5);
        d->processingName->setText(QStringLiteral("Harbour_005.jpg"));
        // The arguments 3, 10 and '0' pad the number to three decimal digits, so 1 gives
        // Harbour_001.jpg and 4 gives Harbour_004.jpg. The loop stops short of Harbour_005.jpg,
        // which is the name shown as being processed.
        for (int i = 1; i <= 4; ++i)
            view.OnFileProcessed(QStringLiteral("/home/photographer/Pictures/Harbour/Harbour_%1.jpg").arg(i, 3, 10, QChar('0')),
                                 QStringLiteral("/home/photographer/out/Harbour_%1.png").arg(i, 3, 10, QChar('0')));
        view.OnProcessError(QStringLiteral("/home/photographer/Pictures/Harbour/notes.jpg"), QString(), 0, 2);
        // With no real run to switch the buttons, they are put by hand into the state of a running
        // batch: it can be paused or stopped, but not resumed or closed.
        d->pause->setEnabled(true);
        d->stop->show();
        d->resume->hide();
        d->close->hide();
    }
    static void ExpandInput(KTBatchView& view) { view.d->inputView->Tree()->expandAll(); }
    static void ShowList(KTBatchView& view) { view.d->listViewButton->click(); }
    static VLBatchInputTableModel* Gallery(KTBatchView& view) { return view.d->inputView->TableModel(); }
    // Row and column count cells of the gallery's table, not entries of the input model, so which
    // photo they hit depends on which folders are open at the time of the call.
    static void SelectInGallery(KTBatchView& view, int row, int column)
    {
        VLBatchInputView* input = view.d->inputView;
        // ClearAndSelect drops any earlier selection, so the cell becomes both the current one and
        // the only one selected.
        input->TableSelectionModel()->setCurrentIndex(input->TableModel()->index(row, column),
                                                      QItemSelectionModel::ClearAndSelect);
    }
    // The preview reads its input as a picture file, without the file
    // manager's readers.
    static void ReadPreviewsWithQt(KTBatchView& view)
    {
        // The function captures nothing, so it can be called long after this method has returned.
        // Install it before a photo is chosen, or the first preview would still go through the
        // ordinary loader.
        view.d->preview->SetLoaderForTesting([](const QString& file) {
            KTBatchPreview::LoadResult result;
            QImage picture(file);
            // A file Qt cannot read leaves the result as LoadResult sets it up, with no picture
            // and no size filled in.
            if (!picture.isNull()) {
                // Whatever format the file decodes to, the preview gets 32-bit pixels with an
                // alpha channel. The conversion keeps the dimensions, so the size can be taken
                // from the picture as read.
                result.image = QSharedPointer<QImage>::create(picture.convertToFormat(QImage::Format_ARGB32));
                result.size = picture.size();
            }
            return result;
        });
    }
    // Goes through a real click, so whatever is connected to the button runs as it would for a
    // user. The row must be a valid index into styleButtons, since at() does not accept one beyond
    // the end.
    static void ChooseStyle(KTBatchView& view, int row) { view.d->styleButtons.at(row)->GetToolButton()->click(); }
    // Scrolls the style buttons to the one of a row.
    static void ShowStyleButton(KTBatchView& view, int row)
    {
        VLRecentButton* button = view.d->styleButtons.at(row);
        // A scroll area holds its content below a viewport widget, so the area is not the button's
        // direct parent and the chain has to be climbed. The nearest area wins; if there is none,
        // the loop ends at the window and nothing is scrolled.
        for (QWidget* parent = button->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                area->ensureWidgetVisible(button, 0, 0);
                return;
            }
        }
    }
    // Whether the preview is done and every style button shows a picture.
    static bool StyleButtonsShown(KTBatchView& view)
    {
        // An empty list counts as not ready. Without that test the loop below would have nothing
        // to object to and the wait in ShootStyleButtons would end before any button exists.
        if (view.d->preview->IsBusy() || view.d->styleButtons.isEmpty())
            return false;
        for (VLRecentButton* button : view.d->styleButtons) {
            if (button->GetImage().isNull())
                return false;
        }
        return true;
    }
};

namespace {

using S = KTBatchOutputSettings;

// The fixture plug-in and a profile folder, made once for the gallery.
void PrepareOutputGallery()
{
    // Several builders call this, in whatever order their pictures are asked for, so the first
    // call does the work and later ones return at once. The plug-in is thus registered a single
    // time.
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!VLImageFileManager::GetInstance())
        VLImageFileManager::InitInstance();
    // The manager is given the address of the plug-in, so the object has to outlive this function;
    // being static, it does.
    static VLOptionsFixturePlugin plugin;
    VLImageFileManager::GetInstance()->Register(&plugin);
    // If a colour manager already exists, its profiles and working profile are left alone and no
    // files are written. Index 1, which the panel and the advanced dialog ask for, then refers to
    // that manager's own list.
    if (!VLCMSManager::GetInstance()) {
        const QString folder = QDir::tempPath() + QStringLiteral("/velmora-gallery-profiles");
        QDir().mkpath(folder);
        const QPair<const char*, QColorSpace::NamedColorSpace> profiles[] = {
            { "a.icc", QColorSpace::SRgb }, { "b.icc", QColorSpace::AdobeRgb }, { "c.icc", QColorSpace::DisplayP3 } };
        for (const auto& p : profiles) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(p.first));
            // WriteOnly truncates, so a profile left in the temporary folder by an earlier run is
            // replaced and not appended to. One that cannot be opened is skipped.
            if (file.open(QIODevice::WriteOnly))
                file.write(QColorSpace(p.second).iccProfile());
        }
        // Comes after the loop, so the profiles are already in the folder when the manager is
        // given it.
        VLCMSManager::InitInstance(folder);
        VLCMSManager::GetInstance()->SetWorkingRGBIndex(0);
    }
}

// Used by both the output panel and the transformation dialog, so the two pictures show the same
// values. A change here alters both.
S::Transformation OutputTurned()
{
    S::Transformation t;
    t.state = true;
    t.angle = 15;
    t.margins = QMargins(20, 20, 20, 20);
    t.shadowSize = 20;
    t.shadowColor = QColor(40, 40, 60);
    t.backgroundColor = QColor(235, 225, 200);
    return t;
}

// Fills the settings object completely before the panel gets it, so the panel is never handed a
// half-set state.
QWidget* BuildOutputPanel()
{
    // Has to run first: the profile below is fetched through the colour manager's instance, which
    // may not exist until this call has made it.
    PrepareOutputGallery();
    auto* panel = new VLBatchFSSettings;
    auto* settings = new S(panel);
    S::ImageSize size;
    size.restriction = S::Maximum;
    size.size = 1200;
    settings->SetImageSizeSettings(size);
    S::Crop crop;
    crop.type = S::Ratio4x3;
    settings->SetCropSettings(crop);
    settings->SetTransformationSettings(OutputTurned());
    settings->SetFormat(QStringLiteral("PNG"), QByteArray());
    settings->SetPath(QStringLiteral("/home/photographer/Pictures/Harbour/out"));
    settings->SetNamingTemplate(S::Prefix, S::Date);
    settings->SetPrefixSeparator(QStringLiteral("_"));
    // Index 1 differs from the working profile, which is index 0 when PrepareOutputGallery set up
    // the manager.
    settings->SetICCProfile(VLCMSManager::GetInstance()->GetRGBProfile(1).ToByteArray());
    panel->SetSettings(settings);
    panel->SetSettings(settings); // the toggles as after loading a batch
    panel->setMinimumWidth(340);
    // The height is asked for only after the settings are in, so that it fits what they make the
    // panel show. The width of 360 stays above the minimum of 340.
    panel->resize(360, panel->sizeHint().height());
    return panel;
}

// A new batch's tab as File > New batch opens it.
QWidget* BuildOutputBatchView()
{
    PrepareOutputGallery();
    auto* view = new KTBatchView;
    auto* batch = new KTBatchDocument;
    batch->SetDocumentName(QStringLiteral("Untitled-1"));
    view->SetDocument(batch);
    view->resize(1126, 730);
    return view;
}

// A batch whose input holds a folder of three photos and one that is gone
// from the disk: the input rows with the folder picture and the warning.
QWidget* BuildInputBatchView()
{
    PrepareOutputGallery();
    auto* view = new KTBatchView;
    auto* batch = new KTBatchDocument;
    batch->SetDocumentName(QStringLiteral("Harbour.batch"));
    // Whether a photo is there is simply what the caller passes as enabled; this function does not
    // look the path up on the disk.
    const auto file = [](const QString& name, bool there) {
        auto* node = new TreeNode<BatchNodeData>;
        node->data.inputText = name;
        node->data.fileName = QStringLiteral("/home/photographer/Pictures/Harbour/") + name;
        node->data.type = BatchNodeData::FileNode;
        node->data.filesCount = 1;
        node->data.enabled = there;
        return node;
    };
    auto* folder = new TreeNode<BatchNodeData>;
    folder->data.inputText = QStringLiteral("Harbour");
    folder->data.fileName = QStringLiteral("/home/photographer/Pictures/Harbour");
    folder->data.type = BatchNodeData::FolderNode;
    for (const QString& name : {QStringLiteral("boats.jpg"), QStringLiteral("quay.jpg"), QStringLiteral("gulls.png")})
        AddChild(folder, file(name, true));
    // Set by hand to match the three names in the loop; adding a name means raising this number
    // too.
    folder->data.filesCount = 3;
    batch->GetInputModel()->InsertBranch(folder, QModelIndex());
    batch->GetInputModel()->InsertBranch(file(QStringLiteral("lighthouse.jpg"), false), QModelIndex());
    view->SetDocument(batch);
    // The document is set before the list is shown and expanded, because expandAll reaches only
    // the rows the tree already has.
    KTBatchViewTesting::ShowList(*view);
    KTBatchViewTesting::ExpandInput(*view);
    view->resize(1126, 730);
    return view;
}

// The gallery of a batch: an open folder of five photos with their
// thumbnails (one chosen), a closed folder, a loose photo gone from the
// disk.
QWidget* BuildInputGalleryBatchView()
{
    PrepareOutputGallery();
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-gallery-batch/Harbour");
    QDir().mkpath(folder);
    // A file counts as one, while a folder starts at zero. The caller therefore has to set a
    // folder's filesCount once its children are added, as is done below for both folders.
    const auto node = [](const QString& path, int type, bool there) {
        auto* entry = new TreeNode<BatchNodeData>;
        entry->data.inputText = QFileInfo(path).fileName();
        entry->data.fileName = path;
        entry->data.type = type;
        entry->data.filesCount = type == BatchNodeData::FileNode ? 1 : 0;
        entry->data.enabled = there;
        return entry;
    };
    auto* harbour = node(folder, BatchNodeData::FolderNode, true);
    const QStringList names {QStringLiteral("boats.jpg"), QStringLiteral("gulls.jpg"), QStringLiteral("quay.jpg"),
                             QStringLiteral("sunset over the old pier.jpg"), QStringLiteral("tide.jpg")};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + names.at(i);
        // Real files are needed here, since the thumbnails are read from disk. Even positions get
        // 400, 300 and odd ones 300, 400, so boats.jpg and gulls.jpg differ in shape. A picture
        // that already exists is kept, so after changing these arguments the old files must be
        // deleted from the temporary folder for the change to show.
        if (!QFileInfo::exists(path))
            VLGallery::SamplePicture(i % 2 ? 300 : 400, i % 2 ? 400 : 300, i + 3).save(path, "JPG");
        AddChild(harbour, node(path, BatchNodeData::FileNode, true));
    }
    harbour->data.filesCount = names.size();
    auto* old = node(QStringLiteral("/home/photographer/Pictures/Old"), BatchNodeData::FolderNode, true);
    AddChild(old, node(QStringLiteral("/home/photographer/Pictures/Old/mill.jpg"), BatchNodeData::FileNode, true));
    old->data.filesCount = 1;

    auto* view = new KTBatchView;
    auto* batch = new KTBatchDocument;
    batch->SetDocumentName(QStringLiteral("Harbour.batch"));
    view->SetDocument(batch);
    KTBatchInputModel* input = batch->GetInputModel();
    input->InsertBranch(harbour, QModelIndex());
    input->InsertBranch(old, QModelIndex());
    input->InsertBranch(node(QStringLiteral("/home/photographer/Pictures/lighthouse.jpg"), BatchNodeData::FileNode,
                             false),
                        QModelIndex());
    // The rows go in after SetDocument, so the view already has the model. The signal is sent
    // once, after the last of the three branches, and before the folder is toggled and a cell is
    // chosen.
    emit input->ModelUpdated();
    // The second folder closed again, as the user left it.
    KTBatchViewTesting::Gallery(*view)->toggleFolder(input->index(1, 0));
    // Must follow the toggle, as the cell is looked up in the table as it then stands.
    KTBatchViewTesting::SelectInGallery(*view, 1, 1);
    view->resize(1126, 730);
    return view;
}

// With the thumbnails read.
QPixmap ShootInputGallery(QWidget* view, const VLGallery::Look&)
{
    // This first picture is thrown away. Painting the view gives it the chance to ask for its
    // thumbnails; without it the wait below could find the loader idle with nothing requested.
    // Settling afterwards lets the results reach the view before the picture that counts is taken.
    view->grab();
    KTBatchThumbnailManager::Instance()->Loader()->WaitForIdle();
    VLGallery::Settle();
    return view->grab();
}

// A batch of two photos mid-run: the processing page with its progress and
// console.
QWidget* BuildProcessingBatchView()
{
    PrepareOutputGallery();
    auto* view = new KTBatchView;
    auto* batch = new KTBatchDocument;
    batch->SetDocumentName(QStringLiteral("Harbour.batch"));
    view->SetDocument(batch);
    // All that the page shows of a run comes from the fixed calls in ShowRun, not from the
    // document.
    KTBatchViewTesting::ShowRun(*view);
    view->resize(1126, 730);
    return view;
}

// Shows a fractional size in centimetres, where the output panel has the whole number 1200 under
// the same restriction.
QWidget* BuildOutputImageSize()
{
    auto* dialog = new KTOutputImageSizeDialog;
    S::ImageSize size;
    size.restriction = S::Maximum;
    size.unit = S::Centimeters;
    size.size = 20.99;
    dialog->SetImageSize(size);
    return dialog;
}

// Sets both parts of the name, each with its type before the details that belong to that type: a
// custom text in front, and behind it a number that starts at 7 and takes three digits, which is
// 007.
QWidget* BuildOutputNaming()
{
    auto* dialog = new KTFileNamingDialog;
    dialog->SetFormat(QStringLiteral("png"));
    dialog->SetType(S::Prefix, S::Custom);
    dialog->SetCustomString(S::Prefix, QStringLiteral("Harbour"));
    dialog->SetType(S::Suffix, S::Number);
    dialog->SetStartNumber(S::Suffix, 7);
    dialog->SetDigitsCount(S::Suffix, 3);
    dialog->SetPrefixSeparator(QStringLiteral("_"));
    dialog->SetSuffixSeparator(QStringLiteral("-"));
    return dialog;
}

// The fixture plug-in is registered before the dialog is made, so it is available when the format
// is named. The options travel as bytes, here the text "80", and not as a number.
QWidget* BuildOutputFormat()
{
    PrepareOutputGallery();
    auto* dialog = new KTOutputFormatEditDialog;
    dialog->SetFormat(QStringLiteral("JPG"), QByteArrayLiteral("80"));
    return dialog;
}

QWidget* BuildOutputTransformation()
{
    auto* dialog = new KTOutputTransformationDialog;
    dialog->SetTransformation(OutputTurned());
    return dialog;
}

// The alignment field takes a plain integer, hence the cast: left is 1 and top is 32, together 33.
// The type is left as Crop sets it up, and 1600 by 1200 is a 4:3 shape.
QWidget* BuildOutputCrop()
{
    auto* dialog = new KTBatchOutputCropDialog;
    S::Crop crop;
    crop.alignment = int(Qt::AlignLeft | Qt::AlignTop);
    crop.size = QSize(1600, 1200);
    dialog->SetCrop(crop);
    return dialog;
}

// The profile comes from the colour manager, so the preparation has to precede the constructor's
// argument. It is the same index the output panel uses.
QWidget* BuildOutputAdvanced()
{
    PrepareOutputGallery();
    return new KTBatchAdvancedOutputDialog(VLCMSManager::GetInstance()->GetRGBProfile(1).ToByteArray());
}

QWidget* BuildOutputQuestion()
{
    auto* question = new KTBatchConflictQuestionDialog;
    question->setWindowTitle(QStringLiteral("Output error"));
    question->SetText(QStringLiteral("\"/home/photographer/Pictures/Harbour/out/Harbour_007.png\" cannot be written."));
    // Each answer's code is its position in the list: Retry 0, Skip 1, Stop 2. Reordering the list
    // changes the codes along with the buttons.
    int code = 0;
    for (const char* answer : { "Retry", "Skip", "Stop" })
        question->AddButton(QLatin1String(answer), code++);
    return question;
}

// Presets for the style buttons, unless earlier pictures made some.
void PrepareStylePresets()
{
    if (!VLAdjustmentManager::GetInstance())
        VLAdjustmentManager::InitInstance();
    if (!KTStyleManager::Instance())
        KTStyleManager::InitInstance();
    KTStyleManager* manager = KTStyleManager::Instance();
    // When styles exist already, the two tints below are not registered either, and the buttons
    // show the styles that are there.
    if (!manager->GetStyles().isEmpty())
        return;
    // Both tints are static because the adjustment manager receives their addresses. Their
    // identifiers must differ, as each style names its effect by identifier.
    static GalleryTint warm(QStringLiteral("{D2000000-0000-0000-0000-000000000001}"), QStringLiteral("Warm"),
                            QColor(255, 140, 30), VLAdjustment::MayBeEffect);
    static GalleryTint cool(QStringLiteral("{D2000000-0000-0000-0000-000000000002}"), QStringLiteral("Cool"),
                            QColor(30, 90, 255), VLAdjustment::MayBeEffect);
    // Registered before the styles are created, so the identifiers the styles refer to are already
    // known to the manager.
    VLAdjustmentManager::GetInstance()->Register(&warm);
    VLAdjustmentManager::GetInstance()->Register(&cool);
    manager->CreateStyle(QStringLiteral("Sunset"), nullptr)->AppendEffect(warm.GetID(), QByteArray(), true);
    manager->CreateStyle(QStringLiteral("Harbour at night"), nullptr)->AppendEffect(cool.GetID(), QByteArray(), true);
}

// A batch with a photo chosen in its input and a preset chosen: every style
// button shows the photo as its style makes it, "Current Style" the
// preview's own picture.
QWidget* BuildStyleButtonsBatchView()
{
    PrepareOutputGallery();
    PrepareStylePresets();
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-gallery-batch/Styles");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/boats.jpg");
    if (!QFileInfo::exists(path))
        VLGallery::SamplePicture(400, 300, 5).save(path, "JPG");
    auto* view = new KTBatchView;
    // Comes before the document and the selection, so that even the first preview is read this
    // way.
    KTBatchViewTesting::ReadPreviewsWithQt(*view);
    auto* batch = new KTBatchDocument;
    batch->SetDocumentName(QStringLiteral("Harbour.batch"));
    view->SetDocument(batch);
    auto* node = new TreeNode<BatchNodeData>;
    node->data.inputText = QFileInfo(path).fileName();
    node->data.fileName = path;
    node->data.type = BatchNodeData::FileNode;
    node->data.filesCount = 1;
    node->data.enabled = true;
    batch->GetInputModel()->InsertBranch(node, QModelIndex());
    emit batch->GetInputModel()->ModelUpdated();
    // The photo is chosen before the style, so that the preview has an input by the time the style
    // is applied to it.
    KTBatchViewTesting::SelectInGallery(*view, 0, 0);
    // There must be at least three style buttons for this index. ShootStyleButtons scrolls to the
    // same row, so the two numbers have to be changed together.
    KTBatchViewTesting::ChooseStyle(*view, 2);
    view->resize(1126, 730);
    return view;
}

// Once the previews are styled (a bound on the wait: a picture without
// them fails its look, not the run).
QPixmap ShootStyleButtons(QWidget* widget, const VLGallery::Look&)
{
    // The cast is unchecked. It holds because the entry below pairs this function with
    // BuildStyleButtonsBatchView, which returns a KTBatchView; paired with a builder of another
    // widget it would be undefined behaviour.
    auto* view = static_cast<KTBatchView*>(widget);
    QElapsedTimer clock;
    clock.start();
    // Settling inside the loop gives pending work a chance to reach the buttons between checks.
    // After ten seconds the loop gives up, and the view is pictured as it is.
    while (!KTBatchViewTesting::StyleButtonsShown(*view) && clock.elapsed() < 10000)
        VLGallery::Settle();
    // Scrolling waits until the buttons have their pictures, and settling once more lets the new
    // position take effect before the grab.
    KTBatchViewTesting::ShowStyleButton(*view, 2);
    VLGallery::Settle();
    return view->grab();
}

VLGallery::Registrar batchoutputEntries(QStringLiteral("batchoutput"), [] {
    // The builders are listed as function pointers, so listing them creates no widget. A null
    // third field means the entry brings no picture function of its own; here only the input
    // gallery does, because it has to wait for its thumbnails.
    return QList<VLGallery::Entry>{
        { QStringLiteral("batch-output-panel"), BuildOutputPanel, nullptr, 150 },
        { QStringLiteral("batch-view-new"), BuildOutputBatchView, nullptr, 150 },
        { QStringLiteral("batch-view-processing"), BuildProcessingBatchView, nullptr, 150 },
        { QStringLiteral("batch-view-input"), BuildInputBatchView, nullptr, 300 },
        { QStringLiteral("batch-view-input-gallery"), BuildInputGalleryBatchView, ShootInputGallery, 300 },
        { QStringLiteral("batch-output-image-size"), BuildOutputImageSize, nullptr, 80 },
        { QStringLiteral("batch-output-naming"), BuildOutputNaming, nullptr, 80 },
        { QStringLiteral("batch-output-format"), BuildOutputFormat, nullptr, 60 },
        { QStringLiteral("batch-output-transformation"), BuildOutputTransformation, nullptr, 300 },
        { QStringLiteral("batch-output-crop"), BuildOutputCrop, nullptr, 100 },
        { QStringLiteral("batch-output-advanced"), BuildOutputAdvanced, nullptr, 50 },
        { QStringLiteral("batch-conflict-question-three-answers"), BuildOutputQuestion, nullptr, 80 },
    };
});

// After the image style panel's pictures, whose presets the buttons then
// show.
VLGallery::Registrar styledbatchEntries(QStringLiteral("styledbatch"), [] {
    // The builder and the picture function belong together: the second relies on the widget type
    // and on the chosen row of the first.
    return QList<VLGallery::Entry>{
        { QStringLiteral("batch-view-style-buttons"), BuildStyleButtonsBatchView, ShootStyleButtons, 300 },
    };
});

} // namespace
