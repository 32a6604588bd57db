/*
 * Takes screenshots of registered or listed widgets in the built-in looks and turns the outcome
 * into an exit code. Run applies a look with ApplyLook, calls the look hook, then builds, shows,
 * shoots and saves the entries, and CheckPicture judges the saved files. Registrar objects fill a
 * shared list during static initialisation, which RegisteredEntries later sorts and expands. The
 * hook, the groups and the registered rules live in function-local statics, so the hook and rules
 * must be set before Run is called with them.
 */
#include "VLGallery.h"

#include "KTResource.h"
#include "KTWidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace VLGallery {

namespace {

QColor Colour(KTResource::ConstRole role)
{
    return KTResource::GetData(role).value<QColor>();
}

LookHook& LookHookSlot()
{
    // Empty until SetLookHook fills it, so Run tests it before calling; calling an empty
    // std::function throws.
    static LookHook hook;
    return hook;
}

} // namespace

Folders::Folders()
{
    // The private home is set up only when the temporary root could be made; otherwise the caller
    // learns of the failure through IsValid().
    if (m_root.IsValid())
        m_root.UseHome();
}

const QList<Look>& Looks()
{
    // The palette follows each theme's sheet, for what a sheet does not
    // reach (the item-view delegates paint with it).
    static const QList<Look> looks = {
        {"dark", "Dark", "#323232", "#1e1e1e", "#2c2c2c", "#cacaca", "#444444", "#454d9e"},
        {"light", "Light", "#ebebeb", "#ffffff", "#c9c9c9", "#060606", "#d2d2d2", "#8291eb"},
        {"medium", "Medium", "#626262", "#3c3c3c", "#6f6f6f", "#cacaca", "#585858", "#6673cf"},
    };
    return looks;
}

bool ApplyLook(QApplication& app, const Look& l, QString* why, const Rules& extraRules)
{
    // For the theme "dark" this gives ":/dark", so the sheet is ":/dark/velmora.qss". The sheet is
    // opened before anything is changed, so a missing theme leaves the previous look's palette,
    // search path and style in place. The reason is written through why without a test, so it must
    // not be null.
    const QString folder = QStringLiteral(":/") + l.theme;
    QFile sheet(folder + QStringLiteral("/velmora.qss"));
    if (!sheet.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *why = QStringLiteral("cannot read %1").arg(sheet.fileName());
        return false;
    }
    // This replaces the search list instead of adding to it, so "theme:" names cannot fall back to
    // the previous look's folder. The constants read further down need InitResource() to have run
    // for this look.
    QDir::setSearchPaths(QStringLiteral("theme"), {folder});
    KTResource::InitResource();

    QPalette pal;
    pal.setColor(QPalette::Window, QColor(l.background));
    pal.setColor(QPalette::WindowText, QColor(l.text));
    pal.setColor(QPalette::Base, QColor(l.field));
    pal.setColor(QPalette::AlternateBase, QColor(l.background));
    pal.setColor(QPalette::Text, QColor(l.text));
    pal.setColor(QPalette::Button, QColor(l.button));
    pal.setColor(QPalette::ButtonText, QColor(l.text));
    pal.setColor(QPalette::Highlight, QColor(l.accent));
    pal.setColor(QPalette::HighlightedText, Colour(KTResource::LayerSelectionTextColor));
    pal.setColor(QPalette::Mid, QColor(l.border));
    pal.setColor(QPalette::Dark, QColor(l.border));
    // The link constant is sheet text, "rgb(r, g, b)".
    QColor link(l.accent);
    // "rgb(10, 20, 30)" loses its wrapper and splits into "10", " 20" and " 30", which are trimmed
    // before conversion. Text that does not give three parts leaves the link in the accent colour.
    const QStringList parts =
        KTResource::GetData(KTResource::LinkRGB).toString().remove("rgb(").remove(")").split(',');
    if (parts.size() == 3)
        link = QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(), parts[2].trimmed().toInt());
    pal.setColor(QPalette::Link, link);
    app.setPalette(pal);


    // The extra rules come last, so they win over sheet rules of equal specificity.
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()) + (extraRules ? extraRules() : QString()));
    return true;
}

QImage SamplePicture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    // The hues lie 140 degrees apart and wrap at 360: seed 3 gives 210 and 350, seed 5 gives 350
    // and 130. The seed must not be negative, because % would keep the sign and give a hue out of
    // range.
    g.setColorAt(0, QColor::fromHsv((seed * 70) % 360, 150, 220));
    g.setColorAt(1, QColor::fromHsv((seed * 70 + 140) % 360, 180, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(w * 0.2, h * 0.25, w * 0.45, h * 0.45));
    return image;
}

bool CheckPicture(const QString& path, QString* why, int minHeight)
{
    QImage image(path);
    if (image.isNull()) {
        *why = QStringLiteral("missing or unreadable");
        return false;
    }
    if (image.height() < minHeight) {
        *why = QStringLiteral("lower than %1 px (%2 px)").arg(minHeight).arg(image.height());
        return false;
    }
    // The top-left pixel is the reference, and the scan stops at the first pixel that differs from
    // it. Only a flat picture is read to its end.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    *why = QStringLiteral("one flat colour");
    return false;
}

void Settle()
{
    // Handling one event may post others, such as layout requests, hence the repeated passes
    // before the deferred deletions.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    // The gallery never enters the event loop, where deleteLater would take
    // effect: what a closed window scheduled for deletion goes here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPixmap ComposeWithPopup(QWidget* window, QWidget* popup, const Look& look)
{
    const QPixmap shot = window->grab();
    if (!popup || !popup->isVisible())
        return shot;
    const QPixmap over = popup->grab();
    // The pop-up's corner in window coordinates is negative when it stands left of or above the
    // window. Sizes of grabbed pixmaps are in device pixels, so they are divided by the ratio
    // before the rectangles are united. At ratio 1, a 200 x 100 window and an 80 x 60 pop-up at
    // (-10, 90) give a 210 x 150 area, with the window drawn at (10, 0) and the pop-up at (0, 90).
    const QPoint at = window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
    const QRect area = QRect(QPoint(0, 0), shot.size() / shot.devicePixelRatio())
                           .united(QRect(at, over.size() / over.devicePixelRatio()));
    QPixmap both(area.size() * shot.devicePixelRatio());
    both.setDevicePixelRatio(shot.devicePixelRatio());
    both.fill(QColor(look.field));
    QPainter p(&both);
    p.drawPixmap(-area.topLeft(), shot);
    p.drawPixmap(at - area.topLeft(), over);
    return both;
}

QPixmap ComposeWithMenuOfRightPress(QWidget* window, QToolButton* button, const Look& look)
{
    const QPoint at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // sendEvent returns after the button has handled the press, so the handler must open its menu
    // without blocking, or the picture is never reached. The menu is asked for afterwards, so one
    // that the handler sets is found too.
    QApplication::sendEvent(button, &press);
    Settle();
    const QPixmap shot = ComposeWithPopup(window, button->menu(), look);
    if (button->menu())
        button->menu()->hide();
    return shot;
}

void SetLookHook(const LookHook& hook)
{
    LookHookSlot() = hook;
}

int Run(QApplication& app, int argc, char** argv, const QString& galleryName, const QList<Entry>& entries,
        const Rules& extraRules)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + "/gallery";
    if (!QDir().mkpath(outDir)) {
        QTextStream(stderr) << "Cannot create " << outDir << "\n";
        return 1;
    }

    int passed = 0;
    int failed = 0;
    // A look that cannot be applied counts as one failure, however many entries it would have
    // shown, and the remaining looks still run.
    for (const Look& look : Looks()) {
        QString lookWhy;
        if (!ApplyLook(app, look, &lookWhy, extraRules)) {
            ++failed;
            QTextStream(stderr) << "FAILED " << look.name << ": " << lookWhy << "\n";
            continue;
        }
        if (LookHookSlot())
            LookHookSlot()(look);
        for (const Entry& entry : entries) {
            // build must answer a new widget, never null: it is used at once and deleted below.
            // shoot gets a plain pointer and must leave the window alive.
            std::unique_ptr<QWidget> window(entry.build());
            if (auto* kernel = qobject_cast<KTWidget*>(window.get()))
                kernel->SetIntensifyTime(0);
            window->move(40, 40);
            window->show();
            if (auto* kernel = qobject_cast<KTWidget*>(window.get()))
                kernel->CancelFadeAction(true);
            Settle();

            const QPixmap shot = entry.shoot ? entry.shoot(window.get(), look) : window->grab();
            // Entry names must be unique within a gallery, since a second "dark-menu.png" would
            // overwrite the first.
            const QString path = QStringLiteral("%1/%2-%3.png").arg(outDir, look.name, entry.name);
            shot.save(path);
            window->hide();
            // The window is destroyed before settling, so deletions it scheduled are carried out
            // before the next entry is built.
            window.reset();
            Settle();
            QString why;
            if (CheckPicture(path, &why, entry.minHeight)) {
                ++passed;
            } else {
                ++failed;
                QTextStream(stderr) << "FAILED " << path << ": " << why << "\n";
            }
        }
    }
    QTextStream(stdout) << galleryName << " gallery: " << passed << " passed, " << failed << " failed\n";
    // An empty entry list also answers 0, provided that all looks could be applied.
    return failed == 0 ? 0 : 1;
}

namespace {

struct Group
{
    QString name;
    // Kept as a function because registrars run before main(), when no QApplication exists; the
    // entries are made when RegisteredEntries calls it.
    std::function<QList<Entry>()> entries;
};

QList<Group>& Groups()
{
    // Built on first use, so a registrar in any source can append whatever order the sources'
    // statics are initialised in.
    static QList<Group> groups;
    return groups;
}

Rules& RegisteredRulesSlot()
{
    static Rules rules;
    return rules;
}

} // namespace

Registrar::Registrar(const QString& group, std::function<QList<Entry>()> entries)
{
    Groups().append({group, std::move(entries)});
}

QList<Entry> RegisteredEntries()
{
    // Sorting a copy leaves the registration order untouched. Initialisation order across sources
    // is not fixed, so the group name decides: "menus" registered before "dialogs" still comes
    // after it. Groups of equal name keep their registration order.
    QList<Group> groups = Groups();
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.name < b.name; });
    QList<Entry> all;
    for (const Group& g : groups)
        all.append(g.entries());
    return all;
}

void SetRegisteredRules(const Rules& rules)
{
    RegisteredRulesSlot() = rules;
}

Rules RegisteredRules()
{
    return RegisteredRulesSlot();
}

} // namespace VLGallery
