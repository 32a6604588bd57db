/*
 * Shows and edits the texture part of a brush: its pattern, scale, brightness, contrast and use of
 * color. ReadBrushData loads a brush into the widgets with the handlers cut; afterwards a user's
 * change runs a handler that writes to the current brush part and calls Announce. The pattern
 * picker is a popup whose visibility follows the checked state of the pattern button, so opening
 * and closing both go through that button. The event filter on the picker brings the button back
 * in step when the popup hides by itself.
 */
#include "VLTexture.h"

#include "IBrushTexture.h"
#include "PatternSelectWidget.h"
#include "VLBrushPageRows.h"

#include <VLIconHelper.h>
#include <VLSlider.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

struct VLTextureForm
{
    QLabel* label = nullptr;
    QToolButton* m_pSelectPatternBtn = nullptr;
    QCheckBox* m_pUseColor = nullptr;
    VLBrushValueRow scale;
    VLBrushValueRow brightness;
    VLBrushValueRow contrast;
};

namespace {
const char kTextureContext[] = "Texture";
} // namespace

VLTexture::VLTexture(QWidget* parent)
    : VLBrushPage(parent)
    , m_form(new VLTextureForm())
{
    VLTextureForm& f = *m_form;
    QBoxLayout* column = VLBrushPageColumn(this, kTextureContext, 296, 368);
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_3"));
    f.label = new QLabel(VLBrushTr(kTextureContext, "Texture"), this);
    f.label->setObjectName(QStringLiteral("label"));
    top->addWidget(f.label);
    f.m_pSelectPatternBtn = new QToolButton(this);
    f.m_pSelectPatternBtn->setObjectName(QStringLiteral("m_pSelectPatternBtn"));
    f.m_pSelectPatternBtn->setFixedSize(24, 24);
    f.m_pSelectPatternBtn->setFocusPolicy(Qt::NoFocus);
    f.m_pSelectPatternBtn->setCheckable(true);
    f.m_pSelectPatternBtn->setToolTip(VLBrushTr(kTextureContext, "Texture Window"));
    top->addWidget(f.m_pSelectPatternBtn);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.m_pUseColor = new QCheckBox(VLBrushTr(kTextureContext, "Use color"), this);
    f.m_pUseColor->setObjectName(QStringLiteral("m_pUseColor"));
    f.m_pUseColor->setChecked(true);
    top->addWidget(f.m_pUseColor);
    column->addLayout(top);
    f.scale = VLAddBrushValueRow(column, this, kTextureContext,
                                 {"Scale:", "m_pScaleSpn", "m_pScaleSldr", 0, 1000, " %", "Set the texture scale"});
    f.scale.label->setObjectName(QStringLiteral("label_10"));
    f.brightness = VLAddBrushValueRow(column, this, kTextureContext,
                                      {"Brightness:", "m_pBrightnessSpn", "m_pBrightnessSldr", -127, 127, nullptr,
                                       "Set the texture brightness"});
    f.brightness.label->setObjectName(QStringLiteral("label_11"));
    f.contrast = VLAddBrushValueRow(column, this, kTextureContext,
                                    {"Contrast:", "m_pContrastSpn", "m_pContrastSldr", -127, 127, nullptr,
                                     "Set the texture contrast"});
    f.contrast.label->setObjectName(QStringLiteral("label_12"));
    VLEndBrushPageColumn(column);

    m_picker = new PatternSelectWidget(this);
    ConnectData();
}

VLTexture::~VLTexture()
{
    // Deleting a visible picker makes it hide, and the filter would then run in a page that is
    // being torn down. The picker also goes before m_form, because the filter and the button
    // handlers use the form.
    m_picker->removeEventFilter(this);
    delete m_picker;
    delete m_form;
}

void VLTexture::ConnectData()
{
    VLTextureForm& f = *m_form;
    const auto changed = qOverload<int>(&QSpinBox::valueChanged);
    // clicked comes from the user alone, unlike toggled, so setChecked never reaches this handler.
    // The pattern button below uses toggled because code unchecks it too and the popup must
    // follow.
    connect(f.m_pUseColor, &QCheckBox::clicked, this, &VLTexture::OnUseColorChanged);
    connect(f.scale.spin, changed, this, &VLTexture::OnScaleChanged);
    connect(f.brightness.spin, changed, this, &VLTexture::OnBrightnessChanged);
    connect(f.contrast.spin, changed, this, &VLTexture::OnContrastChanged);
    connect(f.m_pSelectPatternBtn, &QToolButton::toggled, this, &VLTexture::OnShowPatternsMenu);
    connect(m_picker, &PatternSelectWidget::ItemDoubleClicked, this, &VLTexture::OnHidePatterns);
    connect(m_picker, &PatternSelectWidget::ItemSelected, this, &VLTexture::OnPatternChanged);
}

// Names the same six senders that ConnectData connects. A sender added there but not here would
// gain a second link with each brush read, and its handler would run twice.
void VLTexture::DisconnectData()
{
    VLTextureForm& f = *m_form;
    VLCutBrushHandlers({f.m_pUseColor, f.scale.spin, f.brightness.spin, f.contrast.spin, f.m_pSelectPatternBtn,
                        m_picker},
                       this);
}

void VLTexture::SetEnabled(bool enabled)
{
    EnablePart<IBrushTexture>(enabled);
}

void VLTexture::ShowPatternIcon(const QImage& image)
{
    m_form->m_pSelectPatternBtn->setIcon(VLIconHelper::DisabledIcon(QPixmap::fromImage(image)));
}

void VLTexture::ReadBrushData(IBrush* brush)
{
    auto* part = dynamic_cast<IBrushTexture*>(brush);
    if (!part)
        return;
    VLTextureForm& f = *m_form;
    // From here on there must be no early return, or the page would stay without its handlers.
    DisconnectData();
    int index = part->GetPatternIndex();
    // A pattern without a place among the pattern files (its file is gone,
    // the presets file kept a copy) is shown as it is, not replaced.
    const bool kept = index < 0 && !part->GetPatternImage().isNull();
    QImage image = part->GetPatternImage();
    if (kept) {
        ShowPatternIcon(image);
    } else {
        // An index outside the picker's list falls back to the picker's current item, and the
        // brush is changed to match. With 10 patterns and item 3 current, a brush asking for 12 is
        // given 3.
        if (index < 0 || index >= static_cast<int>(m_picker->ItemsCount())) {
            index = m_picker->CurrentIndex();
            part->SetPatternIndex(index);
        } else {
            m_picker->SelectItem(index);
        }
        if (m_picker->GetItemImage(index, image)) {
            ShowPatternIcon(image);
            part->SetPatternImage(image);
        }
    }
    QImage defaultImage;
    if (m_picker->GetItemImage(part->GetDefaultPatternIndex(), defaultImage)) {
        part->SetDefaultPatternImage(defaultImage);
    } else if (part->GetDefaultPatternIndex() >= 0 || part->GetDefaultPatternImage().isNull()) {
        part->SetDefaultPatternIndex(index);
        part->SetDefaultPatternImage(image);
    }
    f.m_pUseColor->setChecked(part->IsUseColor());
    // With the handlers cut, a value the box clamps isn't written back: a scale of 1200 shows as
    // 1000 and the brush keeps 1200.
    f.scale.spin->setValue(part->GetScale());
    f.brightness.spin->setValue(part->GetBrightness());
    f.contrast.spin->setValue(part->GetContrast());
    emit EnabledDynamics(part->IsEnabled());
    ConnectData();
}

void VLTexture::OnUseColorChanged(bool on)
{
    if (auto* part = CurrentPart<IBrushTexture>()) {
        part->SetUseColor(on);
        Announce();
    }
}

void VLTexture::OnScaleChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTexture>()) {
        part->SetScale(value);
        Announce();
    }
}

void VLTexture::OnBrightnessChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTexture>()) {
        part->SetBrightness(value);
        Announce();
    }
}

void VLTexture::OnContrastChanged(int value)
{
    if (auto* part = CurrentPart<IBrushTexture>()) {
        part->SetContrast(value);
        Announce();
    }
}

void VLTexture::OnPatternChanged(int index)
{
    QImage image;
    if (!m_picker->GetItemImage(index, image))
        return;
    ShowPatternIcon(image);
    if (auto* part = CurrentPart<IBrushTexture>()) {
        // The brush gets the picture as well as the index, so ReadBrushData can still show it when
        // the index no longer leads to a pattern.
        part->SetPatternImage(image);
        part->SetPatternIndex(index);
        Announce();
    }
}

void VLTexture::OnShowPatternsMenu(bool show)
{
    QToolButton* button = m_form->m_pSelectPatternBtn;
    if (show) {
        m_picker->move(button->mapToGlobal(QPoint(0, button->height() + 1)));
        m_picker->show();
        m_picker->raise();
        m_picker->activateWindow();
        m_picker->setFocus(Qt::OtherFocusReason);
        m_picker->installEventFilter(this);
    } else {
        // The filter goes first, so this hide doesn't come back through it as a Hide event.
        m_picker->removeEventFilter(this);
        m_picker->hide();
    }
}

void VLTexture::OnHidePatterns(int)
{
    // Unchecking is enough: toggled then calls OnShowPatternsMenu(false), which hides the picker.
    m_form->m_pSelectPatternBtn->setChecked(false);
}

bool VLTexture::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picker) {
        QToolButton* button = m_form->m_pSelectPatternBtn;
        if (event->type() == QEvent::Hide) {
            if (button->isChecked())
                button->setChecked(false);
        } else if (event->type() == QEvent::WindowDeactivate) {
            // A press on the checked button first deactivates the popup. Hiding it now would
            // uncheck the button, and the click that follows would check it and open the popup
            // again. So the popup is left open here, and the click closes it.
            const bool overButton = button->rect().contains(button->mapFromGlobal(QCursor::pos()));
            if (!(button->isChecked() && overButton))
                m_picker->hide();
        }
    }
    return VLBrushPage::eventFilter(watched, event);
}
