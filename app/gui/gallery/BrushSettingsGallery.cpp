// The brush settings panel on each of its eight pages with a brush whose
// parts are all on (texture and dual brush included), the stroke preview
// with texture and dual brush, and both tabs of the pattern picker.

#include "BrushGallerySupport.h"
#include "BrushPreview.h"
#include "IBrushAirbrush.h"
#include "IBrushDualBrush.h"
#include "IBrushScatter.h"
#include "IBrushShapeDynamics.h"
#include "IBrushTexture.h"
#include "IBrushTransfer.h"
#include "PatternSelectWidget.h"
#include "VLApplication.h"
#include "VLBrushPainter.h"
#include "VLBrushTraceProcessor.h"
#include "VLBrushSettings.h"
#include "VLTexture.h"
#include "VLGallery.h"
#include "VLPluginLoader.h"
#include "VLUID.h"

#include "IBrushFactory.h"

#include <QCoreApplication>
#include <cmath>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Generated patterns: stripes, checks and a soft noise.
QStringList SettingsGalleryPatterns()
{
    // QTemporaryDir deletes its folder when it is destroyed. Being static, it keeps the files on
    // disk until the program exits, so the returned paths stay usable for every picker.
    static QTemporaryDir folder;
    static QStringList files;
    // The images are written once; later calls return the same paths in the same order.
    if (files.isEmpty()) {
        for (int i = 0; i < 6; ++i) {
            QImage image(48, 48, QImage::Format_ARGB32);
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    int grey = 0;
                    // Six files share three designs: 0 and 3 are stripes, 1 and 4 checks, 2 and 5
                    // waves.
                    switch (i % 3) {
                    // Diagonal bands 6 pixels wide: x + y = 5 gives 0 and the dark 60, x + y = 6
                    // gives 1 and the light 230.
                    case 0: grey = ((x + y) / 6) % 2 ? 230 : 60; break;
                    case 1: grey = ((x / 8 + y / 8) % 2) ? 210 : 90; break;
                    // The product of sine and cosine lies between -1 and 1, so grey stays within
                    // 28 to 228. Adding i shifts the phase, which makes patterns 2 and 5 differ.
                    default: grey = 128 + int(100 * std::sin(x * 0.4 + i) * std::cos(y * 0.3)); break;
                    }
                    // Green is lowered by 0, 10, 20, 30, 0 and 10 for the six files, which tints
                    // them and tells 0 from 3 and 1 from 4. The darkest case is 28 - 20 = 8 in
                    // pattern 2, so the channel never drops below zero.
                    image.setPixel(x, y, qRgba(grey, grey - (i * 10) % 40, grey, 255));
                }
            const QString file = QDir(folder.path()).filePath(QStringLiteral("pattern%1.png").arg(i));
            image.save(file);
            files.append(file);
        }
    }
    return files;
}

// Every part on; the texture with the picker's first pattern, the dual
// brush with a smaller tip.
IBrush* SettingsGalleryFullBrush(QObject* owner, IBrush* tip)
{
    IBrush* brush = BrushGalleryBrush(owner, 30);
    brush->SetHardness(70);
    brush->SetSpacing(12);
    brush->SetOpacity(90);
    auto* shape = dynamic_cast<IBrushShapeDynamics*>(brush);
    shape->SetEnabled(true);
    shape->SetSizeJitter(30);
    dynamic_cast<IBrushScatter*>(brush)->SetEnabled(true);
    dynamic_cast<IBrushScatter*>(brush)->SetScatter(40);
    auto* texture = dynamic_cast<IBrushTexture*>(brush);
    texture->SetEnabled(true);
    texture->SetScale(100);
    // Index and image must name the same pattern. FillPicker adds the files in list order, so the
    // first item is the file loaded on the next line.
    texture->SetPatternIndex(0);
    // The conversion guarantees ARGB32 whatever format the PNG reader chooses for an opaque
    // picture.
    texture->SetPatternImage(QImage(SettingsGalleryPatterns().at(0)).convertToFormat(QImage::Format_ARGB32));
    auto* dual = dynamic_cast<IBrushDualBrush*>(brush);
    // The dual-brush values are set on the tip through its own interface, before the tip is handed
    // to the main brush. The main brush gets a pointer, so the tip must stay alive beside it; both
    // callers create it with the same owner.
    auto* tipDual = dynamic_cast<IBrushDualBrush*>(tip);
    tipDual->SetSize(18);
    tipDual->SetSpacing(30);
    tipDual->SetScatter(60);
    tipDual->SetBlendMode(0);
    dual->SetEnabled(true);
    dual->SetDualBrush(tip);
    // Switched off explicitly, so the airbrush page shows a brush with that part disabled.
    dynamic_cast<IBrushAirbrush*>(brush)->SetEnabled(false);
    auto* transfer = dynamic_cast<IBrushTransfer*>(brush);
    transfer->SetEnabled(true);
    transfer->SetOpacityJitter(30);
    return brush;
}

void FillPicker(PatternSelectWidget* picker)
{
    const QStringList files = SettingsGalleryPatterns();
    for (int i = 0; i < files.size(); ++i)
        picker->AddItem(files.at(i), QStringLiteral("pattern%1").arg(i));
}

// Lets the preview's stroke finish.
void WaitForPreview(BrushPreview* preview)
{
    // Checks IsPainting again on every pass, because a pass may end through the 100 ms timer and
    // not the signal. After 200 passes, about 20 seconds, the shot goes ahead anyway.
    for (int i = 0; i < 200 && preview->IsPainting(); ++i) {
        QEventLoop loop;
        QObject::connect(preview->Painter(), &VLBrushPainter::PaintFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(100, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QWidget* PanelOnPage(int page)
{
    auto* panel = new VLBrushSettings;
    // The picker is filled before any brush is set, so the pattern that the current brush refers
    // to by index is already there.
    FillPicker(panel->GetTexture()->GetPatternPicker());
    QList<IBrush*> brushes;
    for (int i = 0; i < 6; ++i) {
        // Sizes are 6, 15, 24, 33, 42 and 51. The brushes are collected as well, because one of
        // them becomes the dual tip.
        IBrush* brush = BrushGalleryBrush(panel, 6 + 9 * i);
        brushes.append(brush);
        panel->AddBrush(brush);
    }
    // The second brush added, created with size 15, doubles as the tip, so the dual brush is also
    // one of the panel's own presets.
    IBrush* current = SettingsGalleryFullBrush(panel, brushes.at(1));
    panel->AddBrush(current);
    panel->SetCurrentBrush(current);
    panel->LoadDualBrushSettings(true, 1);
    // The page number is cast unchecked, so callers must pass a valid PageType value; the
    // registration below uses 0 to 7.
    panel->SetCurrentRow(static_cast<VLBrushSettings::PageType>(page));
    panel->resize(574, 509);
    return panel;
}

QPixmap ShootWithPreview(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    // findChild searches descendants only. A settings panel holds its preview as a child, but in
    // the texture and dual brush entry the widget is itself the preview, which the cast in the
    // second branch catches.
    if (auto* preview = widget->findChild<BrushPreview*>())
        WaitForPreview(preview);
    else if (auto* own = qobject_cast<BrushPreview*>(widget))
        WaitForPreview(own);
    VLGallery::Settle();
    return widget->grab();
}

QWidget* PreviewWithTextureAndDual()
{
    auto* preview = new BrushPreview;
    // Sized before the brush is set, so the preview already has its final dimensions when it
    // receives the brush.
    preview->resize(540, 90);
    IBrush* tip = BrushGalleryBrush(preview, 16);
    IBrush* brush = SettingsGalleryFullBrush(preview, tip);
    preview->SetBrush(brush);
    return preview;
}

QWidget* Picker(int tab)
{
    auto* picker = new PatternSelectWidget;
    FillPicker(picker);
    picker->SelectItem(2);
    picker->SetPatternOffset(QPoint(10, 6));
    // The tab widget is looked up by object name. If the name does not match, the picker stays on
    // its initial tab and both picker entries show the same page.
    if (auto* tabs = picker->findChild<QTabWidget*>(QStringLiteral("m_pTabWidget")))
        tabs->setCurrentIndex(tab);
    return picker;
}

QPixmap ShootSettingsWidget(QWidget* widget, const VLGallery::Look&)
{
    VLGallery::Settle();
    return widget->grab();
}

static VLGallery::Registrar brushSettingsRegistrar(QStringLiteral("brushsettings"), [] {
    // The order must match VLBrushSettings::PageType, as the position in this array is the page
    // number given to PanelOnPage. A mismatch would file a page under the wrong name.
    const char* const names[] = {"tip-shape", "shape-dynamics", "scattering", "texture",
                                 "dual-brush", "color-dynamics", "airbrush", "transfer"};
    QList<VLGallery::Entry> entries;
    for (int page = 0; page < 8; ++page)
        entries.append({QStringLiteral("brush-settings-") + QLatin1String(names[page]), [page] { return PanelOnPage(page); },
                        ShootWithPreview, 300});
    entries.append({QStringLiteral("brush-preview-texture-dual"), PreviewWithTextureAndDual, ShootWithPreview, 60});
    // Builders take no arguments, so small lambdas fix the tab number for each of the two entries.
    entries.append({QStringLiteral("pattern-picker-patterns"), [] { return Picker(0); }, ShootSettingsWidget, 150});
    entries.append({QStringLiteral("pattern-picker-offset"), [] { return Picker(1); }, ShootSettingsWidget, 150});
    return entries;
});

} // namespace
