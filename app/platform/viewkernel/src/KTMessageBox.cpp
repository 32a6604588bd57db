/*
 * Builds message boxes from an icon, a text and buttons whose role numbers double as the box's
 * result. The static helpers go through Run, which fills a box, executes it and returns the
 * answer. Notices are shown without blocking; WarnOnce shows one per key and can queue it between
 * HoldNotices and ShowNoticesOver. That hold and the set of used keys are shared by the whole
 * program. For tests, a box can describe itself to KTKernelTesting and take a scripted answer.
 */
#include "KTMessageBox.h"

#include "KTKernelTesting.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVariant>

class KTMessageBoxPrivate
{
public:
    QLabel* iconLabel = nullptr;
    QLabel* textLabel = nullptr;
    QHBoxLayout* buttonRow = nullptr;
    QHBoxLayout* extraRow = nullptr;
    // Role and button in the order added. Roles may repeat, in which case Button finds the first.
    QList<QPair<int, QPushButton*>> buttons;
    int icon = KTMessageBox::NoIcon;
    int defaultButton = 0;
};

namespace {

// Drawn rather than taken from the platform style so the boxes look the same
// in every theme and on every desktop.
QPixmap IconPixmap(int icon, qreal ratio)
{
    // In logical pixels. At a ratio of 2 the pixmap has 64 by 64 real pixels, yet the drawing
    // below keeps using coordinates up to 32.
    const int side = 32;
    QPixmap pm(QSize(side, side) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill;
    QString glyph;
    switch (icon) {
    case KTMessageBox::WarningIcon:
        fill = QColor(226, 164, 52);
        glyph = QStringLiteral("!");
        break;
    case KTMessageBox::CriticalIcon:
        fill = QColor(206, 72, 66);
        glyph = QStringLiteral("\u00d7");
        break;
    case KTMessageBox::QuestionIcon:
        fill = QColor(84, 132, 206);
        glyph = QStringLiteral("?");
        break;
    // Also covers the information icon.
    default:
        fill = QColor(84, 132, 206);
        glyph = QStringLiteral("i");
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    if (icon == KTMessageBox::WarningIcon) {
        QPainterPath tri;
        tri.moveTo(side / 2.0, 2);
        tri.lineTo(side - 1.5, side - 3);
        tri.lineTo(1.5, side - 3);
        tri.closeSubpath();
        p.drawPath(tri);
    } else {
        p.drawEllipse(QRectF(1, 1, side - 2, side - 2));
    }
    QFont f;
    f.setPixelSize(icon == KTMessageBox::CriticalIcon ? 26 : 20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // On the triangle the glyph is centred in the lower 27 of 32 pixels, where the shape is wide
    // enough for it.
    QRectF box(0, icon == KTMessageBox::WarningIcon ? 5 : 0, side, side - (icon == KTMessageBox::WarningIcon ? 5 : 0));
    p.drawText(box, Qt::AlignCenter, glyph);
    return pm;
}

// Fixes the left-to-right order of the buttons, whatever order the caller combines the flags in.
const int kStandardOrder[] = {KTMessageBox::Ok, KTMessageBox::Yes, KTMessageBox::No, KTMessageBox::Close,
                              KTMessageBox::Cancel};

} // namespace

KTMessageBox::KTMessageBox(QWidget* parent)
    : KTDialog(parent)
    , d(new KTMessageBoxPrivate)
{
    IgnoreResize(true);
    QWidget* content = Content();
    content->setObjectName(QStringLiteral("KTMessageBoxContent"));
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(16, 14, 16, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(14);

    d->iconLabel = new QLabel(content);
    d->iconLabel->setObjectName(QStringLiteral("MessageBoxIcon"));
    d->iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Stays hidden until SetIcon is given a drawable icon, so a box without one shows only its
    // text.
    d->iconLabel->hide();
    grid->addWidget(d->iconLabel, 0, 0, Qt::AlignTop);

    d->textLabel = new QLabel(content);
    d->textLabel->setObjectName(QStringLiteral("MessageBoxText"));
    // Text often includes file names or other foreign content; as plain text, any markup in it
    // appears literally.
    d->textLabel->setTextFormat(Qt::PlainText);
    d->textLabel->setWordWrap(true);
    d->textLabel->setMinimumWidth(240);
    d->textLabel->setMaximumWidth(460);
    d->textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    d->textLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(d->textLabel, 0, 1);

    // The stretch keeps extra buttons at the left edge and ordinary ones at the right.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    d->extraRow = new QHBoxLayout;
    d->extraRow->setSpacing(6);
    row->addLayout(d->extraRow);
    row->addStretch(1);
    d->buttonRow = new QHBoxLayout;
    d->buttonRow->setSpacing(6);
    row->addLayout(d->buttonRow);
    grid->addLayout(row, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The box always takes the size its layout asks for, so a longer text or another button
    // resizes it and the user cannot.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

KTMessageBox::~KTMessageBox()
{
    delete d;
}

void KTMessageBox::SetIcon(int icon)
{
    d->icon = icon;
    // Relies on the drawable icons being numbered in one run from InformationIcon to QuestionIcon.
    // Any other value hides the label but is still what GetIcon returns.
    if (icon < InformationIcon || icon > QuestionIcon) {
        d->iconLabel->clear();
        d->iconLabel->hide();
        return;
    }
    // Rendered for the screen's pixel ratio at the time of this call.
    d->iconLabel->setPixmap(IconPixmap(icon, devicePixelRatioF()));
    d->iconLabel->show();
}

int KTMessageBox::GetIcon() const
{
    return d->icon;
}

void KTMessageBox::SetText(const QString& text)
{
    d->textLabel->setText(text);
}

QString KTMessageBox::GetText() const
{
    return d->textLabel->text();
}

// Clicking the button ends the box through Done with this role as the result. The button belongs
// to the content widget, so the caller must not delete the returned pointer.
QAbstractButton* KTMessageBox::AddButton(const QString& text, int role)
{
    auto* b = new QPushButton(text, Content());
    b->setObjectName(QStringLiteral("MessageBoxButton"));
    // Keeps a button from becoming the default merely by gaining focus; only the default role
    // decides.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    b->setProperty("KTRole", role);
    // This role goes to the left-hand row, apart from the answers.
    if (role == DontAskAgain)
        d->extraRow->addWidget(b);
    else
        d->buttonRow->addWidget(b);
    d->buttons.append(qMakePair(role, b));
    connect(b, &QPushButton::clicked, this, [this, role] { Done(role); });
    // Covers a default role that was set before its button existed; SetDefaultButton covers the
    // opposite order. Role 0 stands for no default.
    if (role != 0 && role == d->defaultButton) {
        b->setDefault(true);
        b->setFocus();
    }
    return b;
}

QAbstractButton* KTMessageBox::AddButton(int standardButton)
{
    return AddButton(StandardButtonText(standardButton), standardButton);
}

void KTMessageBox::SetDefaultButton(int role)
{
    d->defaultButton = role;
    for (const auto& entry : qAsConst(d->buttons)) {
        // Visits all the buttons, so the previous default loses its mark.
        const bool isDefault = role != 0 && entry.first == role;
        entry.second->setDefault(isDefault);
        if (isDefault)
            entry.second->setFocus();
    }
}

int KTMessageBox::GetDefaultButton() const
{
    return d->defaultButton;
}

QAbstractButton* KTMessageBox::Button(int role) const
{
    for (const auto& entry : qAsConst(d->buttons)) {
        if (entry.first == role)
            return entry.second;
    }
    // Null tells the caller that no button has this role.
    return nullptr;
}

QList<int> KTMessageBox::ButtonRoles() const
{
    QList<int> roles;
    for (const auto& entry : qAsConst(d->buttons))
        roles.append(entry.first);
    return roles;
}

QString KTMessageBox::StandardButtonText(int standardButton)
{
    switch (standardButton) {
    case Ok:
        return QCoreApplication::translate("KTMessageBox", "OK");
    case Yes:
        return QCoreApplication::translate("KTMessageBox", "Yes");
    case No:
        return QCoreApplication::translate("KTMessageBox", "No");
    case Close:
        return QCoreApplication::translate("KTMessageBox", "Close");
    case Cancel:
        return QCoreApplication::translate("KTMessageBox", "Cancel");
    case DontAskAgain:
        return QCoreApplication::translate("KTMessageBox", "Don't ask again");
    default:
        // An unknown value, or several flags combined, gives an empty text.
        return QString();
    }
}

int KTMessageBox::Critical(QWidget* parent, const QString& title, const QString& text, int buttons,
                           int defaultButton)
{
    return Run(CriticalIcon, parent, title, text, buttons, defaultButton);
}

int KTMessageBox::Warning(QWidget* parent, const QString& title, const QString& text, int buttons,
                          int defaultButton)
{
    return Run(WarningIcon, parent, title, text, buttons, defaultButton);
}

int KTMessageBox::Information(QWidget* parent, const QString& title, const QString& text, int buttons,
                              int defaultButton)
{
    return Run(InformationIcon, parent, title, text, buttons, defaultButton);
}

int KTMessageBox::Question(QWidget* parent, const QString& title, const QString& text, int buttons,
                           int defaultButton)
{
    return Run(QuestionIcon, parent, title, text, buttons, defaultButton);
}

int KTMessageBox::Run(int icon, QWidget* parent, const QString& title, const QString& text, int buttons,
                      int defaultButton)
{
    KTMessageBox box(parent);
    box.setWindowTitle(title);
    box.SetIcon(icon);
    box.SetText(text);
    // Without a single known flag the box would have no button to close it, so it gets OK: a value
    // of 0 shows just that one.
    if ((buttons & (Ok | Yes | No | Close | Cancel | DontAskAgain)) == 0)
        buttons = Ok;
    // No combined with Yes still yields Yes first and then No.
    for (int b : kStandardOrder) {
        if (buttons & b)
            box.AddButton(b);
    }
    // Not part of the standard order, so it is added separately.
    if (buttons & DontAskAgain)
        box.AddButton(DontAskAgain);
    // A default role that is not among the buttons leaves the box without a default.
    box.SetDefaultButton(defaultButton);
    return box.Exec(true);
}

namespace {

// Notices held back while there is no suitable window to show them over.
struct NoticeHold
{
    bool holding = false;
    // Turns null when the window is destroyed; later notices then open without a parent.
    QPointer<QWidget> over;
    QList<QPair<QString, QString>> waiting; // title, text
};

NoticeHold& TheNoticeHold()
{
    static NoticeHold hold;
    return hold;
}

// Grows for the life of the program unless ForgetWarnedKeys empties it.
QSet<QString>& WarnedKeys()
{
    static QSet<QString> keys;
    return keys;
}

} // namespace

void KTMessageBox::ShowNotice(QWidget* parent, const QString& title, const QString& text)
{
    // Under testing the notice takes the blocking path through Warning and Run, so no box is left
    // open behind a test.
    if (KTKernelTesting::IsEnabled()) {
        Warning(parent, title, text);
        return;
    }
    auto* box = new KTMessageBox(parent);
    // Nobody keeps a pointer to this box, so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(title);
    box->SetIcon(WarningIcon);
    box->SetText(text);
    box->AddButton(Ok);
    box->SetDefaultButton(Ok);
    box->Show();
}

// Returns true for a key's first use, even if the notice is only queued, and false for every
// repeat. Only the key is compared, so a repeat with a different text is dropped too.
bool KTMessageBox::WarnOnce(const QString& key, const QString& title, const QString& text)
{
    QSet<QString>& shown = WarnedKeys();
    if (shown.contains(key))
        return false;
    // Recorded before showing, so the same warning raised while the notice is being shown is
    // already a repeat.
    shown.insert(key);
    NoticeHold& hold = TheNoticeHold();
    if (hold.holding)
        hold.waiting.append({title, text});
    else
        ShowNotice(hold.over, title, text);
    return true;
}

void KTMessageBox::ForgetWarnedKeys()
{
    // Notices already queued are not touched and will still appear.
    WarnedKeys().clear();
}

// Affects only WarnOnce; a direct call to ShowNotice is not held back.
void KTMessageBox::HoldNotices()
{
    TheNoticeHold().holding = true;
}

void KTMessageBox::ShowNoticesOver(QWidget* window)
{
    NoticeHold& hold = TheNoticeHold();
    // Ends the hold first, so warnings raised from here on are shown directly instead of being
    // queued.
    hold.holding = false;
    hold.over = window;
    QList<QPair<QString, QString>> waiting;
    // The queue is emptied before the first box opens. A call that comes back here while notices
    // are shown cannot repeat them or alter the list being walked.
    waiting.swap(hold.waiting);
    for (const auto& notice : qAsConst(waiting))
        ShowNotice(hold.over, notice.first, notice.second);
}

// Describes the box as it stands now, so text, icon and buttons must be set beforehand. Returns
// false and leaves the answer alone when testing is off.
bool KTMessageBox::TakeScriptedAnswer(int* answer)
{
    KTKernelTesting::MessageBoxCall call;
    call.title = windowTitle();
    call.text = GetText();
    call.icon = d->icon;
    for (const auto& entry : qAsConst(d->buttons)) {
        // Roles and texts are added in step, so the same index in both lists means the same
        // button.
        call.buttons.append(entry.first);
        call.buttonTexts.append(entry.second->text());
    }
    call.defaultButton = d->defaultButton;
    call.parent = parentWidget();
    return KTKernelTesting::TakeMessageBoxAnswer(call, answer);
}
