/*
 * Edits one preset: its name, its group and its list of effects. The effects are loaded into a
 * proxy that serves both as the list's model and as the source of the styled preview, and the
 * preset itself is written only in OnAccepted, from the rows the proxy then has. Selecting a row
 * attaches it in the proxy, starts its session if need be and puts the session's settings widget
 * into cell (0, 0) of the detail grid. Without a preset the dialog opens with its inputs disabled.
 */
#include "KTStyleEditDialog.h"

#include "KTAddEffectDialog.h"
#include "KTBatchPreview.h"
#include "KTStyleDialogForms.h"
#include "KTStyleProxyDelegate.h"

#include <KTCommonComboBox.h>
#include <KTDocumentInterface.h>
#include <KTDocumentManager.h>
#include <KTStyle.h>
#include <KTStyleGroup.h>
#include <KTStyleManager.h>
#include <KTStyleProxy.h>
#include <VLApplication.h>
#include <VLStringHelper.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

// Texts are looked up under this context, so a translation filed under another one is not found.
// The content widget takes it as its object name too.
const char kStyleEditContext[] = "StyleEditWidget";

QString EditText(const char* text)
{
    return QCoreApplication::translate(kStyleEditContext, text);
}

QGroupBox* CentredBox(const char* title, QWidget* parent)
{
    auto* box = new QGroupBox(EditText(title), parent);
    box->setAlignment(Qt::AlignHCenter);
    return box;
}

QToolButton* ListButton(const char* name, const char* icon, const char* toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(VLStringHelper::DPIAdjustImageName(QLatin1String(icon))));
    button->setText(QStringLiteral("..."));
    button->setToolTip(EditText(toolTip));
    return button;
}

// The longer side of the front document's picture in the previews: about
// the preview boxes' size, which the previews fit it to.
constexpr int kFrontPictureSide = 400;

// The box becomes the parent of both the preview and the layout, so neither has to be deleted by
// the caller.
KTBatchPreview* PreviewIn(QGroupBox* box, const char* name)
{
    box->setMinimumSize(300, 300);
    auto* preview = new KTBatchPreview(box);
    preview->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(preview);
    return preview;
}

} // namespace

KTStyleEditDialog::KTStyleEditDialog(KTStyle* style, QWidget* parent)
    : KTDialog(parent)
    , m_style(style)
    , m_image(QImage(VLStringHelper::DPIAdjustImageName(QStringLiteral("theme:defaultbatchpreview.png"))))
{
    QWidget* content = Content();
    content->setObjectName(QString::fromLatin1(kStyleEditContext));
    content->resize(417, 712);
    content->setWindowTitle(EditText("Edit preset"));
    setWindowTitle(content->windowTitle());
    auto* grid = new QGridLayout(content);

    m_pName = new QLineEdit(content);
    m_pName->setObjectName(QStringLiteral("m_pName"));
    m_pGroup = new KTCommonComboBox(content);
    m_pGroup->setObjectName(QStringLiteral("m_pGroup"));
    grid->addWidget(new QLabel(EditText("Name:"), content), 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(new QLabel(EditText("Group:"), content), 1, 0);
    grid->addWidget(m_pGroup, 1, 1);

    m_pStyleDetails = CentredBox("Effects", content);
    m_pStyleDetails->setObjectName(QStringLiteral("m_pStyleDetails"));
    auto* details = new QVBoxLayout(m_pStyleDetails);
    m_pEffectList = new QListView(m_pStyleDetails);
    m_pEffectList->setObjectName(QStringLiteral("m_pEffectList"));
    m_pEffectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    details->addWidget(m_pEffectList);
    auto* tools = new QHBoxLayout;
    m_pAddEffect = ListButton("m_pAddEffect", "theme:blueplus.png", "Add a new effect", m_pStyleDetails);
    m_pRemoveEffect = ListButton("m_pRemoveEffect", "theme:blueminus.png", "Remove the selected effect",
                                 m_pStyleDetails);
    tools->addWidget(m_pAddEffect);
    tools->addWidget(m_pRemoveEffect);
    tools->addStretch(1);
    details->addLayout(tools);
    grid->addWidget(m_pStyleDetails, 2, 0, 1, 2);

    QGroupBox* original = CentredBox("Original Image", content);
    m_pCleanPreview = PreviewIn(original, "m_pCleanPreview");
    grid->addWidget(original, 2, 2);

    m_pEffectDetails = CentredBox(" Effect details", content);
    m_pEffectDetails->setObjectName(QStringLiteral("m_pEffectDetails"));
    m_pEffectDetailLayout = new QGridLayout(m_pEffectDetails);
    m_pEffectDetailLayout->setObjectName(QStringLiteral("m_pEffectDetailLayout"));
    grid->addWidget(m_pEffectDetails, 3, 0, 1, 2);

    QGroupBox* styled = CentredBox("Styled Image", content);
    m_pStyledPreview = PreviewIn(styled, "m_pStyledPreview");
    grid->addWidget(styled, 3, 2);

    m_pButtonBox = KTStyleDialogForms::AddButtonBox(content, grid, 4, 3);
    // The preset is written back on the dialog's own Accepted signal; the Ok button, connected
    // further down, only calls Accept.
    connect(this, &KTDialog::Accepted, this, &KTStyleEditDialog::OnAccepted);

    m_proxy = new KTStyleProxy(nullptr, this);
    // The proxy is given the address of the member m_image, so it has to be detached before that
    // member is destroyed; the destructor sees to this.
    m_proxy->AttachImage(&m_image);
    m_pEffectList->setModel(m_proxy);
    m_pEffectList->setItemDelegate(new KTStyleProxyDelegate(m_pEffectList));
    m_pEffectList->setDragEnabled(true);
    m_pEffectList->setAcceptDrops(true);
    m_pEffectList->setDropIndicatorShown(true);
    m_pEffectList->setDragDropMode(QAbstractItemView::InternalMove);

    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &KTDialog::Accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &KTDialog::Reject);
    connect(m_pAddEffect, &QToolButton::clicked, this, &KTStyleEditDialog::OnAddEffect);
    connect(m_pRemoveEffect, &QToolButton::clicked, this, &KTStyleEditDialog::OnRemoveEffect);
    // This has to come after setModel, which gives the view a new selection model; a connection
    // made earlier would not reach it.
    connect(m_pEffectList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &KTStyleEditDialog::OnEffectSelectionChanged);

    m_proxy->LoadFromStyle(m_style);
    if (m_style) {
        m_pName->setText(m_style->GetName());
        m_pName->setFocus(Qt::OtherFocusReason);
        KTStyleDialogForms::FillGroups(m_pGroup);
        // The groups have to be filled in by now, or the search finds nothing. A Qt combo box
        // makes its first entry current while it is being filled, so a preset without a group
        // needs the explicit -1, which OnAccepted reads back as "no group".
        if (m_style->GetGroup())
            KTStyleDialogForms::SelectByIdentifier(m_pGroup, m_style->GetGroup()->GetUID());
        else
            m_pGroup->setCurrentIndex(-1);
    } else {
        m_pName->setEnabled(false);
        m_pGroup->setEnabled(false);
        m_pAddEffect->setEnabled(false);
        m_pRemoveEffect->setEnabled(false);
        m_pButtonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    }
    m_pStyledPreview->SetStyleProxy(m_proxy);
    // The default picture is a placeholder: where a document is in front,
    // the previews show the user's own picture, as the documents box shows
    // it. The effects' sessions keep the default picture attached.
    if (KTDocumentManager* documents = KTDocumentManager::Instance()) {
        if (KTDocumentInterface* front = documents->GetCurrentDocument()) {
            const QImage picture = front->GetStyledCompositionThumbnail(QSize(kFrontPictureSide, kFrontPictureSide), true);
            // Without a thumbnail neither preview is touched. Otherwise both get the same picture,
            // so that they differ only by the effects.
            if (!picture.isNull()) {
                m_pCleanPreview->SetPicture(picture);
                m_pStyledPreview->SetPicture(picture);
            }
        }
    }
}

KTStyleEditDialog::~KTStyleEditDialog()
{
    if (QWidget* widget = m_pEffectDetailLayout->itemAtPosition(0, 0)
            ? m_pEffectDetailLayout->itemAtPosition(0, 0)->widget()
            : nullptr) {
        // The settings widget belongs to its session in the proxy.
        m_pEffectDetailLayout->removeWidget(widget);
        widget->hide();
        // As long as the widget is a child of the group box, Qt deletes it along with the box,
        // although the session owns it.
        widget->setParent(nullptr);
    }
    // The order matters: the preview lets go of the proxy before the proxy is deleted, and the
    // image is detached while m_image still exists. Left to Qt as a child of the dialog, the proxy
    // would go only in the QObject destructor, after the dialog's members.
    m_pStyledPreview->SetStyleProxy(nullptr);
    m_proxy->DetachImage();
    m_proxy->removeRows(0, m_proxy->rowCount());
    delete m_proxy;
}

void KTStyleEditDialog::OnEffectSelectionChanged(const QItemSelection& selected, const QItemSelection&)
{
    // The argument holds just what this change added to the selection. A mere deselection
    // therefore gives an empty list, which ends with an empty detail pane and a disabled remove
    // button.
    const QModelIndexList indexes = selected.indexes();
    if (QLayoutItem* item = m_pEffectDetailLayout->itemAtPosition(0, 0)) {
        if (QWidget* widget = item->widget()) {
            m_pEffectDetailLayout->removeWidget(widget);
            widget->hide();
            // The old settings widget is taken out but not deleted, since its session still owns
            // it and can hand it out again when the row is next selected.
            widget->setParent(nullptr);
        }
    }
    // Clearing first means that no more than the newly selected row is attached afterwards.
    m_proxy->ClearAttachments();
    if (indexes.size() != 1) {
        m_pRemoveEffect->setEnabled(false);
        return;
    }
    const QModelIndex index = indexes.first();
    m_pRemoveEffect->setEnabled(true);
    m_proxy->AddAttachment(index);
    // A row that was selected before may still have its session, which is kept so that its
    // settings are not started afresh.
    if (!m_proxy->IsSesstionStarted(index))
        m_proxy->StartSession(index);
    QWidget* widget = m_proxy->GetSessionWidget(index);
    // The widget is created on first need and then fetched by a second lookup. If creation fails,
    // the pane stays empty.
    if (!widget && m_proxy->CreateSessionWidget(index))
        widget = m_proxy->GetSessionWidget(index);
    if (widget) {
        m_pEffectDetailLayout->addWidget(widget, 0, 0);
        widget->show();
    }
}

void KTStyleEditDialog::OnAddEffect()
{
    KTAddEffectDialog dialog(this);
    // Both a cancelled dialog and one closed without a chosen effect leave the list as it was.
    if (dialog.Exec(true) != 1 || dialog.GetEffectUID().isEmpty())
        return;
    if (!m_proxy->AddEffect(dialog.GetEffectUID(), QByteArray(), true))
        return;
    QItemSelectionModel* selection = m_pEffectList->selectionModel();
    selection->clearSelection();
    // The new effect is expected in the last row. Selecting it runs OnEffectSelectionChanged, so
    // its settings appear at once.
    selection->select(m_proxy->index(m_proxy->rowCount() - 1, 0), QItemSelectionModel::SelectCurrent);
}

void KTStyleEditDialog::OnRemoveEffect()
{
    const QModelIndexList rows = m_pEffectList->selectionModel()->selectedRows(0);
    if (rows.size() == 1)
        m_proxy->removeRow(rows.first().row());
}

void KTStyleEditDialog::OnAccepted()
{
    KTStyleManager* manager = KTStyleManager::Instance();
    if (!manager || !m_style)
        return;
    const QString name = m_pName->text();
    if (name != m_style->GetName()) {
        // The event has to go out before SetName, because it reports the old name.
        VLApplication::SendStatisticsEvent(QStringLiteral("image_style_preset_rename"), 93,
                                           std::map<QString, QString> { { QStringLiteral("old name"),
                                                                          m_style->GetName() } });
        m_style->SetName(name);
    }
    if (m_pGroup->currentIndex() < 0)
        m_style->SetGroup(nullptr);
    else
        m_style->SetGroup(manager->GetGroup(m_pGroup->currentData(KTStyleDialogForms::IdentifierRole).toString()));
    // The effect list is rebuilt from the rows, top to bottom, so that additions, removals and
    // moves by dragging all arrive without being tracked one by one.
    m_style->Clear();
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        const QString uid = m_proxy->GetEffectUID(index);
        // Inserting at the current effect count appends, so a skipped row leaves no gap: of three
        // rows where the second has no UID, the first goes to position 0 and the third to position
        // 1.
        if (!uid.isEmpty())
            m_style->InsertEffect(m_style->GetEffectCount(), uid, m_proxy->GetSessionData(index),
                                  m_proxy->IsEnabled(index));
    }
    // Sent last, so that whoever listens finds the name, the group and the whole effect list in
    // place.
    emit m_style->StyleChanged();
}
