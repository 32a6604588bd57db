/*
 * Stacks a picture, a title and a subtitle in a vertical layout installed on the owner widget. The
 * setters write straight to the labels and spacers, which hold the texts and gaps, and the getters
 * read them back from there. The two pictures are stored apart, because the one to show depends on
 * whether the owner is enabled; setting either one makes that choice again.
 */
#include "VLButtonFace.h"

#include "VLIconHelper.h"

#include <QLabel>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace {

// The label lets mouse events through, so a press on the picture or on a text reaches the owner.
QLabel* MakeLabel(QWidget* owner, const QString& name)
{
    auto* label = new QLabel(owner);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

VLButtonFace::VLButtonFace(QWidget* owner, const QMargins& margins)
    : m_owner(owner),
      m_layout(new QVBoxLayout(owner)),
      m_picture(MakeLabel(owner, QStringLiteral("PictureLabel"))),
      m_title(MakeLabel(owner, QStringLiteral("TitleLabel"))),
      m_subtitle(MakeLabel(owner, QStringLiteral("SubtitleLabel"))),
      m_afterIcon(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed)),
      m_afterTitle(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
{
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(margins);
    m_title->setWordWrap(true);
    // This stretch and the one at the end share the spare height, which keeps the block centred
    // vertically.
    m_layout->addStretch(1);
    m_layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_layout->addItem(m_afterIcon);
    m_layout->addWidget(m_title);
    m_layout->addItem(m_afterTitle);
    m_layout->addWidget(m_subtitle);
    m_layout->addStretch(1);
    m_picture->hide();
}

VLButtonFace::~VLButtonFace() = default;

void VLButtonFace::SetTitle(const QString& title)
{
    m_title->setText(title);
}

QString VLButtonFace::GetTitle() const
{
    return m_title->text();
}

void VLButtonFace::SetSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

QString VLButtonFace::GetSubtitle() const
{
    return m_subtitle->text();
}

void VLButtonFace::SetMargins(int left, int top, int right, int bottom)
{
    m_layout->setContentsMargins(left, top, right, bottom);
}

// A negative gap counts as 0. The layout does not notice changeSize on a spacer, so without
// invalidate it would go on using the old gap.
void VLButtonFace::SetSpacingAfterIcon(int spacing)
{
    m_afterIcon->changeSize(0, std::max(0, spacing), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_layout->invalidate();
}

void VLButtonFace::SetSpacingAfterTitle(int spacing)
{
    m_afterTitle->changeSize(0, std::max(0, spacing), QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_layout->invalidate();
}

void VLButtonFace::SetSubtitleVisible(bool visible)
{
    m_subtitle->setVisible(visible);
}

void VLButtonFace::SetTitleObjectName(const QString& name)
{
    m_title->setObjectName(name);
    // The sheet's rules for the new name apply only after a new polish.
    m_title->style()->unpolish(m_title);
    m_title->style()->polish(m_title);
}

void VLButtonFace::SetPicture(const QPixmap& picture)
{
    m_enabledPicture = picture;
    UpdatePicture();
}

void VLButtonFace::SetDisabledPicture(const QPixmap& picture)
{
    m_disabledPicture = picture;
    UpdatePicture();
}

// Each state prefers its own picture. An enabled owner falls back to the disabled picture, a
// disabled owner to one derived from the enabled picture. The state is read at the time of the
// call, so a later change of it needs another call.
void VLButtonFace::UpdatePicture()
{
    QPixmap shown;
    if (m_owner->isEnabled())
        shown = m_enabledPicture.isNull() ? m_disabledPicture : m_enabledPicture;
    else if (!m_disabledPicture.isNull())
        shown = m_disabledPicture;
    else if (!m_enabledPicture.isNull())
        shown = VLIconHelper::DisabledPixmap(m_enabledPicture);
    m_picture->setPixmap(shown);
    // With no picture to show, the label is hidden and the layout gives it no place.
    m_picture->setVisible(!shown.isNull());
}

QSize VLButtonFace::FaceSizeHint() const
{
    return m_layout->sizeHint();
}

QSize VLButtonFace::FaceMinimumSize() const
{
    return m_layout->minimumSize();
}
