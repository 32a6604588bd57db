// The widgets library's screenshot gallery: every widget in the dark, light
// and medium looks, written as PNG files into the folder given on the
// command line, each picture checked to hold a real picture.

#include "CustomSpinBox.h"
#include "VLColorWidget.h"
#include "VLCustomPushButton.h"
#include "VLCustomToolButton.h"
#include "VLDoubleSpinBox.h"
#include "VLFlowLayout.h"
#include "VLRecentButton.h"
#include "VLSlider.h"
#include "VLSpinBox.h"
#include "VLSpinBoxWithSlider.h"
#include "VLSplitter.h"

#include "VLGallery.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using VLGallery::SamplePicture;

// The label gets its parent at once, so the page owns it even before the grid takes it in; the
// right alignment sets each caption against its field in the next column.
QLabel* RightLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// A brush settings page: sliders beside their fields, as the brush panels
// and the adjustment widgets lay them out.
QWidget* BuildSliders()
{
    // The page is returned without a parent, so it belongs to the caller; everything created below
    // is its child and is deleted with it.
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("Sliders"));
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    const struct
    {
        const char* label;
        int value;
        int maximum;
        const char* suffix;
    } rows[] = {{"Size:", 40, 2500, " px"}, {"Hardness:", 80, 100, "%"}, {"Spacing:", 25, 1000, "%"},
                {"Opacity:", 100, 100, "%"}};
    // Counts the grid rows as they fill: the loop leaves it at 4, then tolerance takes row 4,
    // scale row 5, and tracking with leading row 6.
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(RightLabel(QString::fromLatin1(r.label), page), row, 0);
        auto* spin = new VLSpinBox(page);
        // The label's second letter picks the minimum: "Size:" has an 'i' there and starts at 1,
        // while "Hardness:", "Spacing:" and "Opacity:" start at 0. A new row whose label has 'i'
        // in that place would start at 1 too.
        spin->setRange(r.label[1] == 'i' ? 1 : 0, r.maximum);
        spin->setValue(r.value);
        spin->setSuffix(QString::fromLatin1(r.suffix));
        spin->setFixedWidth(70);
        grid->addWidget(spin, row, 1);
        auto* slider = new VLSlider(Qt::Horizontal, page);
        slider->setFixedWidth(164);
        // Field and slider are not connected here; each is given the row's value on its own, so
        // both calls must use the same number to make a matching pair.
        slider->setRange(0, r.maximum);
        slider->setValue(r.value);
        grid->addWidget(slider, row, 2);
        ++row;
    }
    grid->addWidget(RightLabel(QStringLiteral("Tolerance:"), page), row, 0);
    auto* tolerance = new VLSpinBoxWithSlider(page);
    tolerance->setRange(0, 255);
    tolerance->setValue(32);
    grid->addWidget(tolerance, row++, 1);
    grid->addWidget(RightLabel(QStringLiteral("Scale:"), page), row, 0);
    auto* scale = new VLDoubleSpinBox(page);
    scale->setRange(0, 10);
    // Hundredth steps fit the two decimals VLDoubleSpinBox keeps by default, so 1.25 is shown
    // unrounded.
    scale->setSingleStep(0.01);
    scale->setValue(1.25);
    grid->addWidget(scale, row++, 1);
    grid->addWidget(RightLabel(QStringLiteral("Tracking:"), page), row, 0);
    // No setValue may follow for this field: setting a value, even 0, ends the blank state that
    // this picture is meant to show.
    auto* tracking = new CustomSpinBox(page); // blank: mixed values
    grid->addWidget(tracking, row, 1);
    auto* leading = new CustomSpinBox(page);
    leading->setValue(-12);
    // Only this call advances the row, because tracking and leading share one. The left alignment
    // keeps the small field from stretching across the column of the 164 pixel sliders.
    grid->addWidget(leading, row++, 2, Qt::AlignLeft);
    auto* vertical = new VLSlider(Qt::Vertical, page);
    vertical->setRange(0, 100);
    vertical->setValue(70);
    // By now row is 7, so the vertical slider spans rows 0 to 6, the whole height of the grid. A
    // row added after this line would not be covered.
    grid->addWidget(vertical, 0, 3, row, 1);
    return page;
}

// An option bar's size field with its slider open; the shot puts the
// pop-up window under the field into one picture.
QWidget* BuildSpinBoxPopup()
{
    auto* bar = new QWidget;
    bar->setWindowTitle(QStringLiteral("Brush toolbar"));
    auto* row = new QHBoxLayout(bar);
    // The wide right and bottom margins leave empty room beside and below the fields, where the
    // open slider can lie within the picture.
    row->setContentsMargins(10, 8, 200, 70);
    row->addWidget(new QLabel(QStringLiteral("Size:"), bar));
    auto* size = new VLSpinBoxWithSlider(bar);
    size->setRange(1, 2500);
    size->setValue(120);
    size->setSuffix(QStringLiteral(" px"));
    size->SetBrushFlagForSlider(true);
    size->SetIgnoreWheelEvent(true);
    row->addWidget(size);
    row->addWidget(new QLabel(QStringLiteral("Opacity:"), bar));
    auto* opacity = new VLSpinBoxWithSlider(bar);
    opacity->setRange(0, 100);
    opacity->setValue(65);
    opacity->setSuffix(QStringLiteral("%"));
    row->addWidget(opacity);
    // Hands the field to ShootWithPopup, which receives just the window. The property name and the
    // stored type, QObject*, must match what is read there; a different pointer type would not
    // come back from the variant.
    bar->setProperty("field", QVariant::fromValue<QObject*>(size));
    return bar;
}

// The pop-up is a window of its own, so grabbing the page alone would miss it. Both are grabbed
// separately and painted into one pixmap at their relative places.
QPixmap ShootWithPopup(QWidget* window, const VLGallery::Look& look)
{
    // If the property is absent or holds another kind of object, the cast gives null and the page
    // is shot without a pop-up.
    auto* field = qobject_cast<VLSpinBoxWithSlider*>(window->property("field").value<QObject*>());
    if (!field)
        return window->grab();
    field->ShowSlider();
    // The pop-up has to be on screen and laid out before its position and picture are read below.
    VLGallery::Settle();
    QWidget* popup = field->GetSliderPopup();
    const QPixmap shot = window->grab();
    const QPixmap slider = popup->grab();
    // Goes through screen coordinates, as the two windows share no parent coordinates: a window at
    // (100, 100) and a pop-up at (150, 140) give (50, 40).
    const QPoint at = window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    // Grows the picture to the right and downwards when the pop-up reaches past the page. At a
    // pixel ratio of 1, a 500 by 100 shot with a 200 by 40 slider at (60, 80) gives 500 by 120.
    QPixmap both(QSize(qMax(shot.width(), at.x() + slider.width()), qMax(shot.height(), at.y() + slider.height())) *
                 shot.devicePixelRatio());
    both.setDevicePixelRatio(shot.devicePixelRatio());
    // A new pixmap's content is undefined, so the parts that neither shot covers must be filled,
    // here with the look's own background.
    both.fill(QColor(look.background));
    QPainter painter(&both);
    painter.drawPixmap(0, 0, shot);
    painter.drawPixmap(at, slider);
    // Painting must end before the pixmap is handed back, since the painter would otherwise still
    // be active on it at the return.
    painter.end();
    field->HideSlider();
    return both;
}

// One builder for two gallery entries; the flag decides which colour the field and the numbers
// edit.
QWidget* BuildColorWidget(bool single)
{
    auto* widget = new VLColorWidget(nullptr, Qt::WindowFlags());
    widget->setWindowTitle(QStringLiteral("Color"));
    widget->resize(304, 360);
    widget->SetForeground(QColor(214, 92, 48));
    widget->SetBackground(QColor(40, 90, 160));
    // The previous colour differs from both others, so the two halves of the comparison can be
    // told apart.
    widget->SetRecentColor(QColor(88, 160, 72));
    // With a single control the foreground (214, 92, 48) is edited. With two, the background is
    // made active, so the field and numbers show (40, 90, 160) and the picture covers the state a
    // new widget does not start in.
    if (single)
        widget->UseOnlyOneControlColor();
    else
        widget->SetBackgroundFlag(true);
    return widget;
}

// Reads a picture through Qt's "theme:" search path, scaled to a square while loading.
QPixmap ThemePicture(const QString& name, int size)
{
    QImageReader reader(QStringLiteral("theme:") + name);
    reader.setScaledSize(QSize(size, size));
    const QImage picture = reader.read();
    if (!picture.isNull())
        return QPixmap::fromImage(picture);
    // A picture that cannot be read is replaced by a drawn sample, so the button keeps a picture
    // of the right size. The size is also the third argument, so all missing pictures of one size
    // look alike.
    return QPixmap::fromImage(SamplePicture(size, size, size));
}

// The start page's quick-launch buttons in their flow layouts.
QWidget* BuildStartButtons()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("WelcomeScreenWidgetContainer"));
    page->resize(780, 360);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto* mainRow = new VLFlowLayout(0, 20, 20);
    const QPair<const char*, const char*> mains[] = {{"Create New File", "welcome_new_file.png"},
                                                     {"Open File", "welcome_open.png"}};
    for (const auto& m : mains) {
        // The buttons are children of the page from the start; the flow layout only places them,
        // and joins the page's column after the loop.
        auto* button = new VLCustomToolButton(page, 6, 15, 6, 20);
        button->setObjectName(QStringLiteral("MainToolButton"));
        button->setMinimumSize(356, 148);
        button->SetSpacingAfterIcon(20);
        button->SetSubtitleVisible(false);
        // Replaces the default name "TitleLabel", so theme rules written for that name no longer
        // reach this title.
        button->SetTitleObjectName(QStringLiteral("TitleLabelMainButton"));
        button->SetTitle(QString::fromLatin1(m.first));
        button->SetPicture(ThemePicture(QString::fromLatin1(m.second), 48));
        mainRow->addWidget(button);
    }
    column->addLayout(mainRow);
    auto* presetRow = new VLFlowLayout(0, 20, 20);
    const struct
    {
        const char* title;
        const char* size;
        const char* picture;
    } presets[] = {{"Photo 7:5", "2100x1500 px", "preset_photo_landscape.png"},
                   {"Desktop 4K", "3840x2160 px", "preset_web_landscape.png"},
                   {"Landscape A4", "3508x2480 px", "preset_print_landscape.png"},
                   {"DCI 4K", "4096x2160 px", "preset_film_landscape.png"}};
    bool first = true;
    for (const auto& p : presets) {
        auto* button = new VLCustomToolButton(page, 6, 20, 6, 14);
        button->setMinimumSize(168, 148);
        button->SetSpacingAfterIcon(20);
        button->SetSpacingAfterTitle(2);
        button->SetTitle(QString::fromLatin1(p.title));
        button->SetSubtitle(QString::fromLatin1(p.size));
        button->SetPicture(ThemePicture(QString::fromLatin1(p.picture), 48));
        // Only the first preset is checked, which puts the checked and unchecked looks side by
        // side in one picture.
        button->setChecked(first);
        first = false;
        presetRow->addWidget(button);
    }
    column->addLayout(presetRow);
    // Takes up the spare height, so both rows stay at the top of the page.
    column->addStretch(1);
    return page;
}

// The batch view's input buttons, its run button and style buttons.
QWidget* BuildBatchButtons()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("InputBatchWidget"));
    page->resize(720, 520);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto* inputs = new QHBoxLayout;
    const QPair<const char*, const char*> buttons[] = {{"Load Image", "batch_add_file.png"},
                                                       {"Load Folder", "batch_add_folder.png"},
                                                       {"Refresh Input", "batch_refresh.png"}};
    for (const auto& b : buttons) {
        auto* button = new VLCustomPushButton(page, 5, 8, 5, 8);
        button->setFixedSize(100, 64);
        button->SetSpacingAfterIcon(5);
        button->SetSubtitleVisible(false);
        button->SetPicture(ThemePicture(QString::fromLatin1(b.second), 32));
        button->SetTitle(QString::fromLatin1(b.first));
        inputs->addWidget(button);
    }
    auto* run = new VLCustomPushButton(page, 5, 8, 5, 8);
    // Replaces the margins given to the constructor one line above: top and bottom grow from 8 to
    // 20, left and right from 5 to 6.
    run->SetMargins(6, 20, 6, 20);
    run->SetSpacingAfterIcon(5);
    run->SetSubtitleVisible(false);
    run->setFixedSize(338, 117);
    // SetPicture would show a dimmed picture here, as the button is disabled below; a disabled
    // picture is shown as given.
    run->SetDisabledPicture(ThemePicture(QStringLiteral("batch_run.png"), 64));
    run->SetTitleObjectName(QStringLiteral("TitleLabelRunBatch"));
    run->SetTitle(QStringLiteral("Run Batch"));
    run->setEnabled(false);
    inputs->addWidget(run);
    inputs->addStretch(1);
    column->addLayout(inputs);

    auto* styles = new QWidget(page);
    auto* flow = new VLFlowLayout(styles, 0, 18, 20);
    const char* names[] = {"Current Style", "Normal", "Vivid warm evening light", "Monochrome", "Soft"};
    int seed = 1;
    for (const char* name : names) {
        // The seed doubles as the position. The first button, "Current Style", gets a null image
        // to show the face without a picture; the others get seeds 2 to 5 and pictures of 228 by
        // 180, twice the 114 by 90 passed as size.
        const QImage picture = seed == 1 ? QImage() : SamplePicture(228, 180, seed);
        auto* button = new VLRecentButton(picture, QString::fromLatin1(name), QSize(114, 90), 12, styles);
        button->setCheckable(true);
        // Seed 2 is "Normal", the first button with a picture, and the only one checked.
        button->setChecked(seed == 2);
        button->setObjectName(QStringLiteral("BatchRecentButton"));
        // The inner tool button carries the same name as its container, so a style rule selecting
        // by that name can match both.
        button->GetToolButton()->setObjectName(QStringLiteral("BatchRecentButton"));
        flow->addWidget(button);
        ++seed;
    }
    column->addWidget(styles, 1);
    return page;
}

// The split preview's line over a picture.
QWidget* BuildSplitter()
{
    auto* view = new QLabel;
    view->setFixedSize(480, 300);
    view->setPixmap(QPixmap::fromImage(SamplePicture(480, 300, 4)));
    // The splitter is a child of the label and in no layout, so it lies over the pixmap and is
    // included when the label is grabbed.
    auto* splitter = new VLSplitter(Qt::Vertical, view);
    splitter->SetPosition(0.4);
    splitter->show();
    return view;
}

} // namespace

// Leaves with 2 when the folders are not valid, before any application object exists; otherwise
// the exit code is what the gallery run returns. The folders are declared first and so outlive the
// application object.
int main(int argc, char** argv)
{
    VLGallery::Folders folders;
    if (!folders.IsValid())
        return 2;
    QApplication app(argc, argv);
    // The builders are passed, not called, so no page exists yet. The lambdas are there because
    // BuildColorWidget takes an argument. Only the pop-up entry brings its own shot function, as
    // it must join two windows; the others pass null.
    const QList<VLGallery::Entry> entries = {
        {QStringLiteral("sliders"), BuildSliders, nullptr, 100},
        {QStringLiteral("spinbox-slider-popup"), BuildSpinBoxPopup, ShootWithPopup, 60},
        {QStringLiteral("color-widget"), [] { return BuildColorWidget(false); }, nullptr, 300},
        {QStringLiteral("color-widget-single"), [] { return BuildColorWidget(true); }, nullptr, 300},
        {QStringLiteral("start-buttons"), BuildStartButtons, nullptr, 300},
        {QStringLiteral("batch-buttons"), BuildBatchButtons, nullptr, 300},
        {QStringLiteral("splitter"), BuildSplitter, nullptr, 300},
    };
    return VLGallery::Run(app, argc, argv, QStringLiteral("widgets"), entries);
}
