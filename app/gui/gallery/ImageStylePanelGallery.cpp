// The image style panel bound to a document, with presets of a group and
// the settings of the selected effect; the two questions about unsaved style
// changes; the style preset page of the preferences.

#include "KTImageStyleWidget.h"
#include "KTImageStyleWidget_p.h"
#include "KTStyleItemModel.h"
#include "KTStyleWidget.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGallery.h"

#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTMessageBox.h>
#include <KTRGBA32ColorProfileTransform.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLAdjustment.h>
#include <VLAdjustmentManager.h>
#include <VLAdjustmentWidget.h>
#include <VLConvertImage.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QListView>
#include <QPointer>
#include <QPainter>
#include <QSlider>

namespace {

// A settings widget as an effect shows it: two labelled sliders.
class PanelGalleryWidget : public VLAdjustmentWidget
{
public:
    PanelGalleryWidget()
    {
        auto* form = new QFormLayout(this);
        for (const char* label : {"Strength", "Softness"}) {
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setRange(0, 100);
            // The first two letters tell the labels apart: "Strength" begins with "St" and gets
            // 65, "Softness" begins with "So" and gets 30.
            slider->setValue(label[0] == 'S' && label[1] == 't' ? 65 : 30);
            form->addRow(QLatin1String(label), slider);
        }
    }
};

// An effect that tints the picture with one fixed colour. A session is just a string from
// CreateSession; CreateWidget ties a settings widget to it and ReleaseSession ends that tie.
// Setting blobs are accepted and dropped and Process ignores its session, so the sliders don't
// change the result.
class PanelGalleryEffect : public VLAdjustment
{
public:
    PanelGalleryEffect(const QString& id, const QString& name, QColor color) : m_id(id), m_name(name), m_color(color) {}
    QString GetPluginName() const override { return m_name; }
    QString GetPluginID() const override { return m_id + "-plugin"; }
    QString GetName() const override { return m_name; }
    QString GetID() const override { return m_id; }
    int GetFlags() const override { return MayBeEffect; }
    // The counter only goes up, so a string isn't handed out twice by one effect. The effect's ID
    // in front keeps two effects apart although both start at 1.
    QString CreateSession() override { return m_id + QString::number(++m_next); }
    // As a real effect does, the settings widget goes with its session
    // (unless the panel that showed it deleted it first).
    bool ReleaseSession(const QString& session) override
    {
        // take removes the entry along with the widget. For an unknown session, or a widget
        // already deleted elsewhere, the pointer is null and delete does nothing.
        delete m_widgets.take(session).data();
        return true;
    }
    bool SetSessionBlob(const QString&, const QByteArray&) override { return true; }
    // Only looks up: a session for which CreateWidget hasn't run gives null.
    QWidget* GetSessionWidget(const QString& session) const override { return m_widgets.value(session); }
    QWidget* CreateWidget(const QString& session) override
    {
        if (!m_widgets.contains(session))
            m_widgets.insert(session, new PanelGalleryWidget);
        return m_widgets.value(session);
    }
    bool Process(const QString&, QImage* image, const QRect&, const QSize&) override
    {
        QPainter painter(image);
        // SourceAtop paints only where the picture has pixels and keeps their alpha, so
        // transparent areas stay transparent. At opacity 0.4 an opaque pixel keeps 60 % of its own
        // colour: black under "Warm light" (255, 140, 30) becomes (102, 56, 12).
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.setOpacity(0.4);
        painter.fillRect(image->rect(), m_color);
        return true;
    }

private:
    QString m_id, m_name;
    QColor m_color;
    int m_next = 0;
    // Keyed by session. The panel may delete a widget it showed, and QPointer then turns null
    // instead of dangling.
    QMap<QString, QPointer<QWidget>> m_widgets;
};

// These IDs join effects and presets: the effects are registered under them and the presets list
// them, so both sides have to use the same constants.
const QString kPanelWarm = QStringLiteral("{D1000000-0000-0000-0000-000000000001}");
const QString kPanelCool = QStringLiteral("{D1000000-0000-0000-0000-000000000002}");

void RegisterPanelPresets()
{
    // The panel and the preset page both call this. Without the flag the second call would
    // register the effects again and add another "Travel" group.
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!VLAdjustmentManager::GetInstance())
        VLAdjustmentManager::InitInstance();
    // The manager is given the addresses of these objects, so they have to outlive this call; as
    // statics they last until the program ends.
    static PanelGalleryEffect warm(kPanelWarm, QStringLiteral("Warm light"), QColor(255, 140, 30));
    static PanelGalleryEffect cool(kPanelCool, QStringLiteral("Blue hour"), QColor(30, 90, 255));
    VLAdjustmentManager::GetInstance()->Register(&warm);
    VLAdjustmentManager::GetInstance()->Register(&cool);
    if (!KTStyleManager::Instance())
        KTStyleManager::InitInstance();
    KTStyleManager* manager = KTStyleManager::Instance();
    KTStyleGroup* travel = manager->CreateGroup(QStringLiteral("Travel"));
    // Effects are appended in the order listed, so "Mixed light" has the cool one first and the
    // warm one second. BoundPanel looks that preset up by its name, so a rename has to be made
    // there too.
    const struct
    {
        const char* name;
        QStringList effects;
    } presets[] = {
        {"Sunset", {kPanelWarm}},
        {"Harbour at night", {kPanelCool}},
        {"Mixed light", {kPanelCool, kPanelWarm}},
    };
    for (const auto& preset : presets) {
        KTStyle* style = manager->CreateStyle(QLatin1String(preset.name), travel);
        for (const QString& effect : preset.effects)
            style->AppendEffect(effect, QByteArray(), true);
    }
}

void SettleFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    // The time is checked between calls, so the wait can run over by one Settle; zero or less
    // returns at once.
    while (clock.elapsed() < milliseconds)
        VLGallery::Settle();
}

// The panel with a document window of its own, which it binds as it would
// the document in front.
class BoundPanel : public KTImageStyleWidget
{
public:
    BoundPanel()
    {
        KTDocumentFactory::InitInstance();
        KTDocumentInterface* document = KTDocumentFactory::Instance()->Create(KTDocumentInterface::RGBA32i);
        document->SetDocumentSize(QSize(600, 400));
        document->CreateBackgroundLayer(ConvertImage(VLGallery::SamplePicture(600, 400, 7)));
        m_window.GetView()->SetDocument(document);
        KTStyleManager* manager = KTStyleManager::Instance();
        KTStyle* preset = nullptr;
        // Needs RegisterPanelPresets to have run, or there is no manager or no such preset. The
        // loop doesn't stop at a match, so the last style of that name wins.
        for (KTStyle* style : manager->GetStyles())
            if (style->GetName() == QLatin1String("Mixed light"))
                preset = style;
        document->GetStyleProxy()->LoadFromStyle(preset);
        // The panel binds the window as the document area would announce it;
        // the tiles show the document's thumbnail once it is made.
        findChild<KTImageStyleWidgetPrivate*>()->OnDocumentActivated(&m_window);
        resize(330, 620);
    }
    // Unbinds while the window still exists: m_window is destroyed after this body but before the
    // base class, so the panel would otherwise be left with a pointer to a dead window.
    ~BoundPanel() override { findChild<KTImageStyleWidgetPrivate*>()->OnDocumentActivated(nullptr); }

private:
    VLDocumentWidget m_window;
};

QWidget* BuildPanel()
{
    RegisterPanelPresets();
    return new BoundPanel;
}

QPixmap ShootPanel(QWidget* widget, const VLGallery::Look&)
{
    // Every tile asks for its preview and is waited for, boundedly.
    auto* model = widget->findChild<KTStyleItemModel*>();
    QElapsedTimer clock;
    clock.start();
    // Each pass asks every row for its decoration, then reads role 259, where a null image means
    // that the preview isn't there yet. One such row keeps the whole pass unready. Without a model
    // or rows the first pass ends the loop, and after ten seconds the picture is taken as it
    // stands.
    for (bool ready = false; !ready && clock.elapsed() < 10000;) {
        ready = true;
        for (int row = 0; model && row < model->rowCount(); ++row) {
            model->data(model->index(row, 0), Qt::DecorationRole);
            ready = ready && !model->data(model->index(row, 0), 259).value<QSharedPointer<QImage>>().isNull();
        }
        VLGallery::Settle();
    }
    // The previews are in the model by now; this gives the view time to paint them before the
    // grab.
    SettleFor(100);
    return widget->grab();
}

QWidget* BuildChangedQuestion()
{
    auto* box = new KTMessageBox;
    // The text and buttons come from the panel's own static function, so the picture follows
    // changes made there. The box is only filled, not run, so nobody has to answer it.
    KTImageStyleWidgetPrivate::FillChangedStyleQuestion(*box, QStringLiteral("Sunset"), QStringLiteral("{x}"),
                                                        "Return back");
    return box;
}

QWidget* BuildMissingQuestion()
{
    auto* box = new KTMessageBox;
    KTImageStyleWidgetPrivate::FillMissingStyleQuestion(*box, QStringLiteral("Old harbour"), "Yes, save as");
    return box;
}

QWidget* BuildPresetPage()
{
    RegisterPanelPresets();
    auto* page = new KTStyleWidget(nullptr);
    // Takes the last group, row 2 of 3 for instance; an empty list gives row -1, an invalid index
    // that selects nothing. The group comes before the preset, because a style list that follows
    // the group could drop a row picked earlier.
    if (auto* groups = page->findChild<QListView*>(QStringLiteral("m_pGroupList")))
        groups->selectionModel()->select(groups->model()->index(groups->model()->rowCount() - 1, 0),
                                         QItemSelectionModel::ClearAndSelect);
    if (auto* presets = page->findChild<QListView*>(QStringLiteral("m_pStyleList")))
        presets->selectionModel()->select(presets->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    page->resize(601, 300);
    return page;
}

// Only the panel has a shooter of its own, because its previews arrive after it is built.
VLGallery::Registrar imageStylePanelEntries(QStringLiteral("imagestylepanel"), [] {
    return QList<VLGallery::Entry> {
        {QStringLiteral("image-style-panel"), BuildPanel, ShootPanel, 400},
        {QStringLiteral("style-changed-question"), BuildChangedQuestion, nullptr, 60},
        {QStringLiteral("style-missing-question"), BuildMissingQuestion, nullptr, 60},
        {QStringLiteral("style-preset-page"), BuildPresetPage, nullptr, 150},
    };
});

} // namespace
