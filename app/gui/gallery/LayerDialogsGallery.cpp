// The layer and path dialogs: duplicating a half-transparent layer into a
// new document, a new group with a colour label, the fill options (alone
// and with the pattern picker open under its button), the make selection
// options and the stroke tools of two registered brushes.

#include "KTDuplicateLayerDialog.h"
#include "KTFillOptionsDialog.h"
#include "MakeSelectionOptDialog.h"
#include "PatternSelectWidget.h"
#include "StrokeOptionsDialog.h"
#include "VLGroupDialog.h"

#include <KTCommonComboBox.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentModel.h>
#include <VLBrushPlugin.h>
#include <VLImage.h>
#include <VLBrushToolManager.h>
#include <VLGallery.h>

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// A brush that supplies just a name, an ID and an icon, enough to give the stroke dialog something
// to list.
class StrokeGalleryTool : public VLBrushPlugin
{
public:
    StrokeGalleryTool(const char* id, const char* name, QColor tint) : m_id(QLatin1String(id)), m_name(QLatin1String(name)),
        m_tint(tint)
    {
    }
    QString GetPluginName() const override { return m_name; }
    QString GetPluginID() const override { return m_id; }
    QPixmap GetIcon() const override
    {
        QPixmap icon(16, 16);
        // A new pixmap has undefined content, so it is cleared before the circle is drawn. The
        // circle spans 2 to 14 in both directions and leaves a 2-pixel margin.
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(m_tint);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        return icon;
    }

private:
    QString m_id;
    QString m_name;
    QColor m_tint;
};

QWidget* StrokeDialog()
{
    // The brushes are registered only together with a manager made here. This keeps a second call
    // from adding them twice, and a manager that already exists keeps its own list unchanged.
    if (!VLBrushToolManager::GetInstance()) {
        VLBrushToolManager::InitInstance();
        // Owned by the gallery's run; the manager only refers to them.
        static StrokeGalleryTool brush("{00000000-0000-0000-0000-000000000001}", "Brush", QColor(70, 130, 200));
        static StrokeGalleryTool pencil("{00000000-0000-0000-0000-000000000002}", "Pencil", QColor(200, 120, 60));
        VLBrushToolManager::GetInstance()->Register(&brush);
        VLBrushToolManager::GetInstance()->Register(&pencil);
    }
    return new StrokeOptionsDialog;
}

QWidget* DuplicateDialog()
{
    KTDocumentFactory::InitInstance();
    KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
    document->StopBlending();
    document->SetDocumentSize(QSize(120, 80));
    VLImageRGBA32 pixels(120, 80);
    pixels.Fill(0xFF5080B0u);
    document->InsertLayerWithImage(QStringLiteral("Harbour lights"), pixels, QPoint(), 1, 0.6, 1);
    auto* model = new KTDocumentModel;
    model->SetDocument(document);
    // The selection model is a child of the document model, so deleting the model deletes it too;
    // it must not be deleted separately.
    auto* selection = new QItemSelectionModel(model, model);
    // Row 0 is the layer inserted above. It is selected before the dialog is built, so the
    // constructor already receives a selection to duplicate.
    selection->select(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
    auto* dialog = new KTDuplicateLayerDialog(model, selection);
    // The dialog works on the model and the model on the document, so they are taken down in that
    // order: once the dialog is gone the model goes with its selection, and the document is
    // released last.
    QObject::connect(dialog, &QObject::destroyed, [model, document] {
        delete model;
        KTDocumentFactory::Instance()->Release(document);
    });
    // Without open document windows "New" is the only destination.
    dialog->findChild<KTCommonComboBox*>(QStringLiteral("m_pDocumentCombo"))->setCurrentIndex(0);
    // The names are set after the destination, so a name filled in by that choice can't replace
    // them.
    dialog->findChild<QLineEdit*>(QStringLiteral("m_pDuplicateName"))->setText(QStringLiteral("Harbour lights copy"));
    dialog->findChild<QLineEdit*>(QStringLiteral("m_pDocName"))->setText(QStringLiteral("Harbour copy"));
    return dialog;
}

// The fill dialog with a few generated patterns of its own, the pattern
// contents chosen.
QWidget* FillDialog()
{
    auto* dialog = new KTFillOptionsDialog;
    // Shared by both fill entries, so the patterns are written once. The folder is held by a
    // pointer that isn't deleted here, because QTemporaryDir removes its files when destroyed and
    // later dialogs still read them.
    static QTemporaryDir* folder = nullptr;
    if (!folder) {
        folder = new QTemporaryDir;
        // The third argument runs from 3 for pattern0.png to 8 for pattern5.png, so each pattern
        // is generated from a different number.
        for (int i = 0; i < 6; ++i)
            VLGallery::SamplePicture(48, 48, i + 3).save(folder->filePath(QStringLiteral("pattern%1.png").arg(i)));
    }
    // The folder has to be offered first, so that item 0 exists when it is selected.
    KTFillOptionsDialog::OfferTextureFolder(dialog->GetPatternPicker(), folder->path());
    dialog->GetPatternPicker()->SelectItem(0);
    dialog->findChild<QRadioButton*>(QStringLiteral("m_pPattern"))->setChecked(true);
    return dialog;
}

QPixmap FillDialogWithPicker(QWidget* widget, const VLGallery::Look& look)
{
    // The cast holds because the table pairs this shooter only with FillDialog, which returns this
    // type.
    auto* dialog = static_cast<KTFillOptionsDialog*>(widget);
    // Checking the button opens the picker through its toggled state. The picture is composed
    // while it is open, and unchecking the button afterwards closes it again.
    dialog->findChild<QToolButton*>(QStringLiteral("m_pPatternSelectBtn"))->setChecked(true);
    VLGallery::Settle();
    const QPixmap shot = VLGallery::ComposeWithPopup(dialog, dialog->GetPatternPicker(), look);
    dialog->findChild<QToolButton*>(QStringLiteral("m_pPatternSelectBtn"))->setChecked(false);
    return shot;
}

QWidget* SelectionDialog()
{
    auto* dialog = new MakeSelectionOptDialog;
    // An option and a feather of 2 are set so that the picture shows chosen values.
    dialog->SetSelectionOption(MakeSelectionOptDialog::Add);
    dialog->SetFeather(2);
    return dialog;
}

// Both fill entries use the same builder and differ only in the shooter; each call makes a new
// dialog, so the open picker of one can't show in the other.
const VLGallery::Registrar kLayerDialogsGallery(QStringLiteral("layerdialogs"), [] {
    return QList<VLGallery::Entry>{
        {QStringLiteral("duplicate-layer"), DuplicateDialog, {}, 120},
        {QStringLiteral("new-group"),
         [] { return new VLGroupDialog(QStringLiteral("Group 1"), 100, VLGroupDialog::Green, 0.75); }, {}, 60},
        {QStringLiteral("fill-options"), FillDialog, {}, 200},
        {QStringLiteral("fill-options-pattern"), FillDialog, FillDialogWithPicker, 300},
        {QStringLiteral("make-selection"), SelectionDialog, {}, 120},
        {QStringLiteral("stroke-path"), StrokeDialog, {}, 40},
    };
});

} // namespace
