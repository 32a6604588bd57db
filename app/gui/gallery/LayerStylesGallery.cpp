// The layer-style pieces: the preset tiles with a selection and a filter
// badge, the style edit dialog with both previews, the new-style and
// add-effect dialogs, and styled output previews with a drop shadow over a
// colour and over a pattern background.

#include "KTAddEffectDialog.h"
#include "KTBatchPreview.h"
#include "KTNewStyleDialog.h"
#include "KTStyleDelegate.h"
#include "KTStyleEditDialog.h"
#include "StyleGallerySupport.h"
#include "VLGallery.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLConvertImage.h>
#include <VLNullDocumentManager.h>
#include <VLOutputRendering.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>

namespace {

const QString kWarm = QStringLiteral("{D0000000-0000-0000-0000-000000000001}");
const QString kCool = QStringLiteral("{D0000000-0000-0000-0000-000000000002}");
const QString kGrain = QStringLiteral("{D0000000-0000-0000-0000-000000000003}");

void RegisterGalleryEffects()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!VLAdjustmentManager::GetInstance())
        VLAdjustmentManager::InitInstance();
    static GalleryTint warm(kWarm, QStringLiteral("Warm tone"), QColor(255, 150, 40), VLAdjustment::MayBeEffect);
    static GalleryTint cool(kCool, QStringLiteral("Cool tone"), QColor(40, 120, 255), VLAdjustment::MayBeEffect);
    static GalleryTint grain(kGrain, QStringLiteral("Film grain"), QColor(90, 90, 90), VLAdjustment::MayBeEffect | 16);
    for (VLAdjustment* effect : std::initializer_list<VLAdjustment*> { &warm, &cool, &grain })
        VLAdjustmentManager::GetInstance()->Register(effect);
    if (!KTStyleManager::Instance()) {
        KTStyleManager::InitInstance();
        KTStyleManager* manager = KTStyleManager::Instance();
        KTStyleGroup* portraits = manager->CreateGroup(QStringLiteral("Portraits"));
        manager->CreateGroup(QStringLiteral("Landscapes"));
        KTStyle* style = manager->CreateStyle(QStringLiteral("Golden hour"), portraits);
        style->AppendEffect(kWarm, QByteArray(), true);
        style->AppendEffect(kGrain, QByteArray(), false);
    }
}

// Waits, boundedly, until the previews under `root` have finished.
void SettlePreviews(QWidget* root)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        VLGallery::Settle();
        bool busy = false;
        for (KTBatchPreview* preview : root->findChildren<KTBatchPreview*>())
            busy = busy || preview->IsBusy() || !preview->GetShownImage();
        if (auto* own = qobject_cast<KTBatchPreview*>(root))
            busy = busy || own->IsBusy() || !own->GetShownImage();
        if (!busy || clock.elapsed() > 10000)
            break;
    }
    VLGallery::Settle();
}

QPixmap ShootPreviews(QWidget* widget, const VLGallery::Look&)
{
    SettlePreviews(widget);
    return widget->grab();
}

QImage Tinted(QColor tint)
{
    QImage picture = *KTBatchPreview::GetDefaultImage();
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.setOpacity(0.4);
    painter.fillRect(picture.rect(), tint);
    return picture;
}

QWidget* BuildTiles()
{
    auto* view = new QListView;
    auto* model = new QStandardItemModel(view);
    const struct
    {
        const char* name;
        QColor tint;
        bool filter;
    } presets[] = {
        { "Normal", Qt::transparent, false },
        { "Golden hour", QColor(255, 150, 40), false },
        { "Blue night with a very long name", QColor(40, 120, 255), false },
        { "Film grain", QColor(90, 90, 90), true },
    };
    for (const auto& p : presets) {
        auto* item = new QStandardItem;
        item->setData(Tinted(p.tint), Qt::DecorationRole);
        item->setData(QLatin1String(p.name), Qt::DisplayRole);
        item->setData(p.filter, 261);
        model->appendRow(item);
    }
    view->setModel(model);
    view->setItemDelegate(new KTStyleDelegate(view));
    view->setViewMode(QListView::IconMode);
    view->setIconSize(QSize(90, 90));
    view->setSpacing(4);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setCurrentIndex(model->index(1, 0));
    view->resize(300, 230);
    return view;
}

// The dialog as Preferences opens it over a photo: its previews show the
// document in front.
class FrontPhoto : public VLNullDocumentManager
{
public:
    FrontPhoto()
    {
        KTDocumentFactory::InitInstance();
        m_document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        m_document->SetDocumentSize(QSize(600, 400));
        m_document->CreateBackgroundLayer(ConvertImage(VLGallery::SamplePicture(600, 400, 3)));
        std::atomic<bool> cancelled{false};
        m_document->RebuildComposition(cancelled);
    }
    ~FrontPhoto() override { KTDocumentFactory::Instance()->Release(m_document); }
    KTDocumentInterface* GetCurrentDocument() override { return m_document; }

private:
    KTDocumentInterface* m_document = nullptr;
};

QWidget* BuildEditDialog()
{
    RegisterGalleryEffects();
    KTStyle* style = KTStyleManager::Instance()->GetStyles().value(0);
    FrontPhoto photo;
    auto* dialog = new KTStyleEditDialog(style);
    dialog->resize(760, 740);
    return dialog;
}

QWidget* BuildNewStyle()
{
    RegisterGalleryEffects();
    auto* dialog = new KTNewStyleDialog;
    dialog->SetName(KTStyleManager::Instance()->GetStyleNameTemplate());
    dialog->SelectNameText();
    return dialog;
}

QWidget* BuildAddEffect()
{
    RegisterGalleryEffects();
    return new KTAddEffectDialog;
}

KTBatchOutputSettings::Transformation ShadowedCanvas()
{
    KTBatchOutputSettings::Transformation t;
    t.state = true;
    t.angle = 8;
    t.margins = QMargins(14, 14, 14, 14);
    t.shadowEnabled = true;
    t.shadowDistance = 6;
    t.shadowSize = 4;
    t.shadowAngle = 135;
    t.backgroundType = KTBatchOutputSettings::Color;
    t.backgroundColor = QColor(236, 226, 205);
    return t;
}

QWidget* BuildShadowPreview()
{
    auto* preview = new KTBatchPreview;
    preview->SetTransformation(ShadowedCanvas());
    preview->resize(360, 280);
    return preview;
}

// The pattern background through the rendering the preview and the batch
// program share, with a pattern picture handed in.
QWidget* BuildPatternRendering()
{
    QImage pattern(24, 24, QImage::Format_ARGB32_Premultiplied);
    pattern.fill(QColor(70, 90, 110));
    {
        QPainter painter(&pattern);
        painter.fillRect(0, 0, 12, 12, QColor(110, 130, 150));
        painter.fillRect(12, 12, 12, 12, QColor(110, 130, 150));
    }
    KTOutputBackdrop backdrop;
    backdrop.pattern = pattern;
    KTOutputTransformation t = KTBatchOutputSettings::ToOutput(ShadowedCanvas());
    t.backgroundType = 1;
    QImage picture = KTBatchPreview::GetDefaultImage()->scaled(QSize(360, 280), Qt::KeepAspectRatio,
                                                               Qt::SmoothTransformation);
    QSize output = picture.size() / 3; // an output a third of the preview's size
    const QImage canvas = ComposeTransformation(picture, output, QSize(360, 280), t, backdrop);
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(canvas));
    label->setAlignment(Qt::AlignCenter);
    label->resize(380, 300);
    return label;
}

VLGallery::Registrar layerstylesEntries(QStringLiteral("layerstyles"), [] {
    return QList<VLGallery::Entry> {
        { QStringLiteral("style-preset-tiles"), BuildTiles, nullptr, 100 },
        { QStringLiteral("style-edit-dialog"), BuildEditDialog, ShootPreviews, 300 },
        { QStringLiteral("new-style-dialog"), BuildNewStyle, nullptr, 60 },
        { QStringLiteral("add-effect-dialog"), BuildAddEffect, nullptr, 50 },
        { QStringLiteral("styled-preview-shadow"), BuildShadowPreview, ShootPreviews, 200 },
        { QStringLiteral("output-pattern-background"), BuildPatternRendering, nullptr, 200 },
    };
});

} // namespace
