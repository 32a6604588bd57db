#pragma once

// The face the picture buttons share (VLCustomToolButton,
// VLCustomPushButton): a picture, a title and a subtitle in a column,
// centred, inside margins, with set gaps after the picture and after the
// title. The labels let the mouse through to the button and carry the
// object names the theme sheets select ("TitleLabel", "SubtitleLabel").
//
// Pictures: SetPicture gives the picture of every state (dimmed while the
// button is disabled); SetDisabledPicture gives the picture shown while it
// is disabled, and, when the button has no other picture, also while it is
// enabled.

#include <QMargins>
#include <QPixmap>
#include <QString>

class QLabel;
class QSpacerItem;
class QVBoxLayout;
class QWidget;

class VLButtonFace
{
public:
    VLButtonFace(const VLButtonFace&) = delete;
    VLButtonFace& operator=(const VLButtonFace&) = delete;

    void SetTitle(const QString& title);
    QString GetTitle() const;
    void SetSubtitle(const QString& subtitle);
    QString GetSubtitle() const;
    void SetPicture(const QPixmap& picture);
    void SetDisabledPicture(const QPixmap& picture);
    void SetMargins(int left, int top, int right, int bottom);
    void SetSpacingAfterIcon(int spacing);
    void SetSpacingAfterTitle(int spacing);
    void SetSubtitleVisible(bool visible);
    void SetTitleObjectName(const QString& name);

    QLabel* GetPictureLabel() const { return m_picture; }
    QLabel* GetTitleLabel() const { return m_title; }
    QLabel* GetSubtitleLabel() const { return m_subtitle; }

protected:
    VLButtonFace(QWidget* owner, const QMargins& margins);
    ~VLButtonFace();

    // The button calls it when its enabled state changes.
    void UpdatePicture();
    QSize FaceSizeHint() const;
    QSize FaceMinimumSize() const;

private:
    QWidget* m_owner;
    QVBoxLayout* m_layout;
    QLabel* m_picture;
    QLabel* m_title;
    QLabel* m_subtitle;
    QSpacerItem* m_afterIcon;
    QSpacerItem* m_afterTitle;
    QPixmap m_enabledPicture;
    QPixmap m_disabledPicture;
};
