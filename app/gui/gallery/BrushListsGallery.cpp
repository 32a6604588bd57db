// The brush and gradient preset lists: the compact brush settings with its
// preset list in folders (one closed), the brush picker over its grid, the
// gradient list, and the multi-mode list view in its five modes.

#include "BrushGallerySupport.h"
#include "BrushGeneralPreviewList.h"
#include "BrushPreview.h"
#include "KTBrushSettings.h"
#include "KestListView.h"
#include "SelectBrushWidget.h"
#include "VLBrushPainter.h"
#include "VLGallery.h"
#include "VLGradient.h"
#include "VLGradientPreviewList.h"
#include "VLSmallBrushSettings.h"

#include <QEventLoop>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Builds the brush and gradient list widgets and registers each as a gallery entry that pairs a
// builder with a shooting function. A builder makes its widget first, because brushes from the
// shared support header are tied to that widget and released when it is destroyed. The gradients
// live in a static list instead. At shooting time the compact settings and the single-page panel
// wait for their brush painters to finish, while the other entries only settle before the grab.
QWidget* GalleryCompactSettings()
{
    auto* settings = new VLSmallBrushSettings;
    const struct
    {
        const char* folder;
        int size;
        int hardness;
    } presets[] = {{"Round Brushes", 5, 100}, {"Round Brushes", 13, 100}, {"Round Brushes", 19, 60},
                   {"Soft Brushes", 27, 0},   {"Soft Brushes", 45, 0},    {"Custom", 9, 80}};
    // Sizes in the table are unique, so exactly one preset matches the test for 13 below. If that
    // size leaves the table, this stays null and reaches BrushSelected as null.
    IBrush* current = nullptr;
    for (const auto& preset : presets) {
        IBrush* brush = BrushGalleryBrush(settings, preset.size);
        brush->SetHardness(preset.hardness);
        brush->SetFolder(QLatin1String(preset.folder));
        // Comes after size, hardness and folder and before the name, so the defaults are taken
        // while the brush does not yet carry its "13 px" style of name.
        brush->SaveAsDefaultSettings();
        brush->SetName(QStringLiteral("%1 px").arg(preset.size));
        settings->AddBrush(brush);
        if (preset.size == 13)
            current = brush;
    }
    settings->resize(294, 514);
    // Size 13 and hardness 100 repeat the values of the preset selected below; change them
    // together with the table.
    settings->SetSize(13);
    settings->SetHardness(100);
    settings->SetSpacing(25);
    settings->SetAngle(30);
    settings->SetRoundness(70);
    settings->BrushSelected(current);
    // The text must equal the folder name in the preset table; if no such folder is found, the
    // list stays as it is. The toggle runs after the AddBrush loop, when both soft presets are
    // already in the list.
    if (FolderItem* soft = settings->BrushesList()->FolderOf(QStringLiteral("Soft Brushes")))
        soft->ChangeOpenState();
    return settings;
}

QPixmap ShootCompactSettings(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    // Rows paint on their own time, so grabbing now could catch half-drawn strokes. The wait gives
    // up after 400 rounds of about 100 ms, so a row that never finishes delays the shot by some 40
    // seconds but cannot hang it.
    if (auto* list = widget->findChild<BrushGeneralPreviewList*>())
        WaitForPresetRows(list);
    // Handles the updates that the finished rows have just caused, so that the grab shows them.
    VLGallery::Settle();
    return widget->grab();
}

QWidget* GalleryBrushPicker()
{
    auto* picker = new SelectBrushWidget(QStringLiteral("Brush Tool"), nullptr);
    IBrush* current = nullptr;
    for (int i = 0; i < 14; ++i) {
        // Every third brush, starting with the second, is soft. Sizes run from 3 to 81; round
        // brushes lose 5 hardness per step, from 100 at i = 0 to 40 at i = 12, and soft ones have
        // 0. The current brush, i = 4, is therefore a soft one of size 27.
        IBrush* brush = BrushGalleryBrush(picker, 3 + 6 * i, i % 3 == 1 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND);
        brush->SetHardness(i % 3 == 1 ? 0 : 100 - 5 * i);
        picker->AddBrush(brush);
        if (i == 4)
            current = brush;
    }
    picker->SetCurrentBrush(current);
    return picker;
}

// Serves the picker, the gradient list and the list views. It does not wait for a brush painter,
// so a widget that strokes in the background needs one of the other shooting functions.
QPixmap ShootPresetWidget(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    return widget->grab();
}

// The presets outlive the widget: the list keeps pointers only.
QList<VLGradient>& GalleryGradients()
{
    // Filled on the first call and then left alone. The list widget holds addresses of these
    // elements, and a later append could move them in memory and leave those pointers dangling.
    static QList<VLGradient> gradients;
    if (gradients.isEmpty()) {
        // Stop positions run from 0.0 to 1.0 in ascending order; two of the gradients have a
        // middle stop, at 0.5 and 0.3.
        const QList<QVector<QPair<double, QColor>>> stops = {
            {{0.0, Qt::black}, {1.0, Qt::white}},
            {{0.0, QColor(255, 0, 0)}, {0.5, QColor(255, 255, 0)}, {1.0, QColor(0, 160, 0)}},
            {{0.0, QColor(20, 40, 160)}, {1.0, QColor(250, 140, 40)}},
            {{0.0, QColor(120, 0, 160)}, {0.3, QColor(0, 180, 220)}, {1.0, QColor(240, 240, 60)}},
            {{0.0, QColor(90, 50, 20)}, {1.0, QColor(230, 200, 150)}},
        };
        for (int i = 0; i < stops.size(); ++i) {
            VLGradient gradient = FromGradientStops(stops.at(i));
            gradient.SetFolderName(i < 3 ? QStringLiteral("Default Gradients") : QStringLiteral("Custom Gradients"));
            gradients.append(gradient);
        }
    }
    return gradients;
}

QWidget* GalleryGradientList()
{
    auto* list = new VLGradientPreviewList;
    // The loop variable has to be a reference: with a copy, every pointer handed over would refer
    // to a local that is gone after the pass.
    for (const VLGradient& gradient : GalleryGradients())
        list->AppendGradient(&gradient);
    list->SetItemSize(QSize(288, 30));
    list->SetSelectedGradient(&GalleryGradients().at(1));
    list->resize(340, 230);
    return list;
}

QWidget* GalleryListView(KestListView::ViewMode mode)
{
    auto* view = new KestListView;
    // Parented to the view because setModel does not take ownership; the model is deleted along
    // with the view.
    auto* model = new QStandardItemModel(view);
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 160, 80), QColor(60, 90, 200), QColor(210, 170, 40),
                              QColor(150, 70, 170), QColor(40, 170, 180), QColor(120, 120, 120)};
    int i = 0;
    for (const QColor& colour : colours) {
        QPixmap picture(48, 48);
        // A new pixmap has undefined contents, so the area around the shape must be cleared first.
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is copied into the icon below.
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(colour);
            painter.setPen(Qt::NoPen);
            if (i % 2)
                painter.drawEllipse(4, 4, 40, 40);
            else
                painter.drawRoundedRect(6, 6, 36, 36, 6, 6);
        }
        // The increment here also drives the loop, so it must run once per colour. It makes the
        // labels one-based: the first pass draws with i = 0 and is labelled "Shape 1".
        model->appendRow(new QStandardItem(QIcon(picture), QStringLiteral("Shape %1").arg(++i)));
    }
    view->setModel(model);
    view->SetViewMode(mode);
    // Must follow setModel, which resets the current index. Row 2 is "Shape 3", the blue one.
    view->setCurrentIndex(model->index(2, 0));
    view->resize(220, 200);
    return view;
}

QWidget* GallerySinglePagePanel()
{
    auto* panel = new KTBrushSettings;
    IBrush* current = nullptr;
    for (int i = 0; i < 10; ++i) {
        // Round and soft tips alternate while sizes run from 4 to 67. The brush kept as current, i
        // = 3, is a soft one of size 25.
        IBrush* brush = BrushGalleryBrush(panel, 4 + 7 * i, i % 2 ? VLUID::BRUSH_SOFTROUND : VLUID::BRUSH_ROUND);
        panel->AddBrush(brush);
        if (i == 3)
            current = brush;
    }
    // Set before SetCurrentBrush, so the panel receives the brush with its final hardness and
    // spacing.
    current->SetHardness(80);
    current->SetSpacing(20);
    panel->SetCurrentBrush(current);
    panel->resize(340, 620);
    return panel;
}

// Lets the panel's stroke preview finish.
QPixmap ShootSinglePagePanel(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    if (auto* preview = widget->findChild<BrushPreview*>()) {
        // Each pass ends on PaintFinished or after 100 ms, whichever comes first. The timer covers
        // a stroke that ends without the signal reaching this loop, and 200 passes cap the wait at
        // about 20 seconds.
        for (int i = 0; i < 200 && preview->IsPainting(); ++i) {
            QEventLoop loop;
            QObject::connect(preview->Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    VLGallery::Settle();
    return widget->grab();
}

static VLGallery::Registrar brushListsRegistrar(QStringLiteral("brushlists"), [] {
    QList<VLGallery::Entry> entries;
    entries.append({QStringLiteral("compact-brush-settings"), GalleryCompactSettings, ShootCompactSettings, 300});
    entries.append({QStringLiteral("brush-picker"), GalleryBrushPicker, ShootPresetWidget, 200});
    entries.append({QStringLiteral("gradient-preset-list"), GalleryGradientList, ShootPresetWidget, 150});
    entries.append({QStringLiteral("single-page-brush-panel"), GallerySinglePagePanel, ShootSinglePagePanel, 300});
    // The order must follow the values 0 to 4 of KestListView::ViewMode, since the index is cast
    // to the mode below.
    const char* const modes[] = {"text-only", "small-thumbnail", "large-thumbnail", "small-list", "large-list"};
    // The builder runs later than this loop, so its lambda captures the mode by value.
    for (int mode = 0; mode < 5; ++mode)
        entries.append({QStringLiteral("list-view-") + QLatin1String(modes[mode]),
                        [mode] { return GalleryListView(static_cast<KestListView::ViewMode>(mode)); }, ShootPresetWidget, 100});
    return entries;
});

} // namespace
