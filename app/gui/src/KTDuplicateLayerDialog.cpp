/*
 * Lets the user copy one layer, or a group with its members, into the same document, another open
 * document or a new one. Setup fills the form from the model and selection, and
 * OnDocumentIndexChanged keeps the name fields in step with the chosen destination. On acceptance
 * the memory check runs first; OnAccept then hands copies between open documents to
 * ChangeCommandHelper with a view's history, while DuplicateToNew builds a document layer by
 * layer. Destination entries follow the order of GetDocuments, with the new-document entry last.
 */
#include "KTDuplicateLayerDialog.h"

#include "KTDocumentManager.h"
#include "MdiArea.h"
#include "VLDocumentView.h"
#include "VLDocumentWidget.h"
#include "VLGUI.h"
#include "private/KTProgressTimers.h"

#include <ChangeCommandHelper.h>
#include <GradientFillLayerData.h>
#include <KTCommonComboBox.h>
#include <KTDocumentFactory.h>
#include <KTDocumentInterface.h>
#include <KTDocumentLayerLockerForRead.h>
#include <KTDocumentModel.h>
#include <KTImageHelper.h>
#include <KTLayerNameHelper.h>
#include <KTMessageBox.h>
#include <SolidColorFillLayerData.h>
#include <VLAdjustment.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSpinBox>
#include <QtDebug>

namespace {

// Each destination entry carries the layer name suggested for it under this role; comparing the
// name field with it tells whether the user has typed a name of their own.
constexpr int kProposedNameRole = Qt::UserRole;
constexpr int kNewDocumentNameRole = Qt::UserRole + 2;

QString DuplicateTr(const char* text)
{
    return QCoreApplication::translate("DuplicateLayerDialog", text);
}

// Translates the text itself, so callers pass the raw string wrapped in QT_TRANSLATE_NOOP, which
// only marks it for extraction.
QLabel* DuplicateFormLabel(const char* text, QWidget* parent)
{
    auto* label = new QLabel(DuplicateTr(text), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Widens both sides before multiplying, because a 50000 x 50000 rectangle has 2,500,000,000
// pixels, more than a 32-bit int holds. An invalid rectangle counts as 0, so a negative side
// cannot turn into a huge unsigned number.
quint64 PixelArea(const QRect& rect)
{
    return rect.isValid() ? quint64(rect.width()) * quint64(rect.height()) : 0;
}

// The group a member's copy joins: its enclosing group's copy, counted from
// the top copy at index 1; 0 for none.
uint CopyGroup(KTDocumentInterface* source, uint member, uint top)
{
    // Signed 64-bit arithmetic lets a group below top come out negative instead of wrapping. With
    // top 4, a member of group 4 gets 4 - 4 + 1 = 1 and a member of nested group 6 gets 3; a layer
    // with group 0 gives -3 and so 0.
    const qint64 group = qint64(source->GetLayerGroup(member)) - qint64(top) + 1;
    return group > 0 ? uint(group) : 0;
}

// Raised by the new-document copier for a layer of a kind it cannot copy.
struct UnknownLayerKind
{
    int kind;
};

} // namespace

// Builds the form, fills it through Setup, and connects the destination combo only afterwards, so
// filling the combo does not run OnDocumentIndexChanged before the indexes it relies on are set.
KTDuplicateLayerDialog::KTDuplicateLayerDialog(KTDocumentModel* model, QItemSelectionModel* selection,
                                               QWidget* parent)
    : KTDialog(parent), m_model(model), m_selection(selection)
{
    setObjectName(QStringLiteral("KTDuplicateLayerDialog"));
    QWidget* form = Content();
    form->setObjectName(QStringLiteral("DuplicateLayerDialog"));
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(9);

    auto* frame = new QFrame(form);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setMinimumHeight(20);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(4, 0, 4, 0);
    m_pSourceName = new QLabel(DuplicateTr("Source name"), frame);
    m_pSourceName->setObjectName(QStringLiteral("m_pSourceName"));
    frameLayout->addWidget(m_pSourceName);
    grid->addWidget(DuplicateFormLabel(QT_TRANSLATE_NOOP("DuplicateLayerDialog", "Duplicate:"), form), 0, 0);
    grid->addWidget(frame, 0, 1, 1, 2);
    m_ok = new QPushButton(DuplicateTr("OK"), form);
    m_ok->setObjectName(QStringLiteral("pushButton"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_ok->setMinimumSize(100, 24);
    grid->addWidget(m_ok, 0, 3);

    m_pDuplicateName = new QLineEdit(form);
    m_pDuplicateName->setObjectName(QStringLiteral("m_pDuplicateName"));
    m_pDuplicateName->setMinimumWidth(200);
    grid->addWidget(DuplicateFormLabel(QT_TRANSLATE_NOOP("DuplicateLayerDialog", "To:"), form), 1, 0);
    grid->addWidget(m_pDuplicateName, 1, 1, 1, 2);
    m_cancel = new QPushButton(DuplicateTr("Cancel"), form);
    m_cancel->setObjectName(QStringLiteral("pushButton_2"));
    m_cancel->setMinimumSize(100, 24);
    grid->addWidget(m_cancel, 1, 3);

    m_slider = new QSlider(Qt::Horizontal, form);
    m_slider->setObjectName(QStringLiteral("horizontalSlider"));
    m_slider->setRange(0, 100);
    m_slider->setValue(100);
    m_slider->setMinimumWidth(180);
    m_pOpacity = new QSpinBox(form);
    m_pOpacity->setObjectName(QStringLiteral("m_pOpacity"));
    m_pOpacity->setRange(0, 100);
    m_pOpacity->setValue(100);
    m_pOpacity->setSuffix(QStringLiteral("%"));
    m_pOpacity->setMinimumWidth(60);
    // The two controls drive each other; the exchange ends because setValue emits valueChanged
    // only when the value differs. Being connected before Setup runs, the slider also takes the
    // layer's opacity when Setup sets the spin box.
    connect(m_slider, &QSlider::valueChanged, m_pOpacity, &QSpinBox::setValue);
    connect(m_pOpacity, QOverload<int>::of(&QSpinBox::valueChanged), m_slider, &QSlider::setValue);
    grid->addWidget(DuplicateFormLabel(QT_TRANSLATE_NOOP("DuplicateLayerDialog", "Opacity:"), form), 2, 0);
    grid->addWidget(m_slider, 2, 1);
    grid->addWidget(m_pOpacity, 2, 2);

    m_pBlendCombo = new KTCommonComboBox(form);
    m_pBlendCombo->setObjectName(QStringLiteral("m_pBlendCombo"));
    m_pBlendCombo->setMaxVisibleItems(30);
    grid->addWidget(DuplicateFormLabel(QT_TRANSLATE_NOOP("DuplicateLayerDialog", "Mode:"), form), 3, 0);
    grid->addWidget(m_pBlendCombo, 3, 1, 1, 2);

    auto* destination = new QGroupBox(DuplicateTr("Destination"), form);
    auto* destinationGrid = new QGridLayout(destination);
    m_pDocumentCombo = new KTCommonComboBox(destination);
    m_pDocumentCombo->setObjectName(QStringLiteral("m_pDocumentCombo"));
    m_pDocName = new QLineEdit(destination);
    m_pDocName->setObjectName(QStringLiteral("m_pDocName"));
    m_pDocName->setEnabled(false);
    destinationGrid->addWidget(DuplicateFormLabel(QT_TRANSLATE_NOOP("DuplicateLayerDialog", "Document:"), destination), 0, 0);
    destinationGrid->addWidget(m_pDocumentCombo, 0, 1);
    destinationGrid->addWidget(DuplicateFormLabel(QT_TRANSLATE_NOOP("DuplicateLayerDialog", "Name:"), destination), 1, 0);
    destinationGrid->addWidget(m_pDocName, 1, 1);
    grid->addWidget(destination, 5, 0, 1, 4);

    QWidget::setTabOrder(m_pDuplicateName, m_pOpacity);
    QWidget::setTabOrder(m_pOpacity, m_pBlendCombo);
    QWidget::setTabOrder(m_pBlendCombo, m_pDocumentCombo);
    QWidget::setTabOrder(m_pDocumentCombo, m_pDocName);
    QWidget::setTabOrder(m_pDocName, m_ok);
    QWidget::setTabOrder(m_ok, m_cancel);
    QWidget::setTabOrder(m_cancel, m_slider);

    form->setWindowTitle(DuplicateTr("Duplicate layer"));
    setWindowTitle(form->windowTitle());
    form->resize(form->sizeHint());
    resize(sizeHint());
    setMinimumSize(sizeHint());
    setMaximumSize(sizeHint());

    Setup();
    connect(m_ok, &QPushButton::clicked, this, &KTDialog::Accept);
    connect(m_cancel, &QPushButton::clicked, this, &KTDialog::Reject);
    connect(m_pDocumentCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KTDuplicateLayerDialog::OnDocumentIndexChanged);
    connect(this, &KTDialog::Accepted, this, &KTDuplicateLayerDialog::OnAccept);
}

KTDuplicateLayerDialog::~KTDuplicateLayerDialog() = default;

KTDocumentInterface* KTDuplicateLayerDialog::Source() const
{
    return m_model ? m_model->GetDocument() : nullptr;
}

// Turns the first selected row into a layer number: row 0 is layer 1. The result 0 stands for no
// selection, and Setup and CheckAvailableMemory test for it before using the number.
uint KTDuplicateLayerDialog::SourceLayer() const
{
    if (!m_selection || m_selection->selectedIndexes().isEmpty())
        return 0;
    return uint(m_selection->selectedIndexes().first().row() + 1);
}

// Windows without a document are skipped, so positions here are not window positions. Setup adds
// combo entries in this order and OnAccept looks the chosen index up in a fresh list, which relies
// on the open documents staying the same in between.
QList<KTDocumentInterface*> KTDuplicateLayerDialog::GetDocuments()
{
    QList<KTDocumentInterface*> documents;
    MdiArea* area = KTDocumentManager::GetDocumentArea();
    if (!area)
        return documents;
    for (QWidget* window : area->Documents()) {
        auto* widget = qobject_cast<VLDocumentWidget*>(window);
        VLDocumentView* view = widget ? widget->GetView() : nullptr;
        KTDocumentModel* model = view ? view->GetModel() : nullptr;
        if (KTDocumentInterface* document = model ? model->GetDocument() : nullptr)
            documents << document;
    }
    return documents;
}

VLDocumentView* KTDuplicateLayerDialog::GetCurrentView(KTDocumentInterface* document) const
{
    MdiArea* area = KTDocumentManager::GetDocumentArea();
    if (!area)
        return nullptr;
    for (QWidget* window : area->Documents()) {
        auto* widget = qobject_cast<VLDocumentWidget*>(window);
        VLDocumentView* view = widget ? widget->GetView() : nullptr;
        if (view && view->GetModel() && view->GetModel()->GetDocument() == document)
            return view;
    }
    return nullptr;
}

void KTDuplicateLayerDialog::Setup()
{
    KTDocumentInterface* source = Source();
    const uint layer = SourceLayer();
    // Layer numbers run from 1 to GetLayerCount() - 1, so the count itself is already out of
    // range.
    if (!source || layer == 0 || layer >= source->GetLayerCount())
        return;
    const bool group = source->IsGroup(layer);
    // Pass-through is offered for groups alone and goes in ahead of the list, so the loop index
    // below counts names, not combo rows; rows are found again by the mode stored as item data.
    if (group)
        m_pBlendCombo->addItem(VLGUI::GetTranslatedPassThroughMode(), int(VLGUI::BM_PASSTHGROUGH));
    const QMetaEnum modes = QMetaEnum::fromType<VLGUI::BlendingMode>();
    const QStringList names = VLGUI::GetSupportedBlendingModes();
    for (int i = 0; i < names.size(); ++i) {
        // Names and enumerators are paired by position, so both must keep the same order. Names
        // beyond the last enumerator are logged and left out, since they have no value to store.
        if (i >= modes.keyCount()) {
            qDebug("[%s:%d] %s", __FILE__, __LINE__, "Error to get blending mode.");
            continue;
        }
        m_pBlendCombo->addItem(names.at(i), modes.value(i));
    }

    // Stays -1 when the source is not among the open documents; the combo then has no selection,
    // and OnAccept treats that like the new-document entry.
    int initial = -1;
    const QList<KTDocumentInterface*> documents = GetDocuments();
    for (KTDocumentInterface* document : documents) {
        QString proposal;
        if (document == source) {
            proposal = KTLayerNameHelper::MakeDefaultName(source, KTLayerNameHelper::CopyLayerName, layer);
            initial = m_pDocumentCombo->count();
        } else {
            proposal = KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::NewLayerName, 0xFFFFFFFFu);
        }
        m_pDocumentCombo->addItem(document->GetDocumentName());
        m_pDocumentCombo->setItemData(m_pDocumentCombo->count() - 1, proposal, kProposedNameRole);
    }
    m_pDocumentCombo->addItem(DuplicateTr("New"));
    m_pDocumentCombo->setItemData(m_pDocumentCombo->count() - 1,
                                  group ? source->GetLayerName(layer) : QStringLiteral("Layer 1"), kProposedNameRole);
    // OnDocumentIndexChanged compares the name field with the proposal of the previous entry, so
    // this has to match the entry selected here; -1 in m_editedIndex means no typed name has been
    // noticed yet.
    m_previousIndex = initial;
    m_editedIndex = -1;
    m_pDocumentCombo->setCurrentIndex(initial);

    m_pSourceName->setText(source->GetLayerName(layer));
    m_pDuplicateName->setText(m_pDocumentCombo->itemData(m_pDocumentCombo->currentIndex(), kProposedNameRole).toString());
    m_pDuplicateName->selectAll();
    m_pDuplicateName->activateWindow();
    const double opacity = source->GetLayerOpacity(layer) * 100.0;
    // Rounds to whole percent: 0.456 gives 45.6 + 0.5 and so 46. The cap keeps the cast within
    // int, the spin box clips anything over 100, and a NaN fails the comparison and becomes 0.
    m_pOpacity->setValue(opacity >= 0.0 ? int(qMin(opacity, 200.0) + 0.5) : 0);
    m_pBlendCombo->setCurrentIndex(m_pBlendCombo->findData(source->GetLayerBlendMode(layer)));
}

// Moves the suggested name along with the destination until the user types their own. Say entry 0
// proposes "Sky copy" and entry 1 "Layer 2". Leaving 0 untouched puts "Layer 2" in the field;
// leaving it as "Blue" keeps "Blue" and sets m_editedIndex to 0. From then on only leaving entry 0
// with "Sky copy" typed back in resumes the following.
void KTDuplicateLayerDialog::OnDocumentIndexChanged(int index)
{
    const auto proposal = [this](int i) { return m_pDocumentCombo->itemData(i, kProposedNameRole).toString(); };
    const auto follow = [&] {
        if (index < 0)
            return;
        m_pDuplicateName->setText(proposal(index));
        m_pDuplicateName->selectAll();
        m_pDuplicateName->setFocus();
    };
    const int p = m_previousIndex;
    const QString typed = m_pDuplicateName->text();
    if (p >= 0 && m_editedIndex == -1) {
        if (typed == proposal(p))
            follow();
        else
            m_editedIndex = p;
    } else if (p >= 0 && m_editedIndex == p) {
        if (typed == proposal(p)) {
            follow();
            m_editedIndex = -1;
        }
    }
    const int last = m_pDocumentCombo->count() - 1;
    // The new document's name is saved to the entry before the field is cleared, and restored on
    // return, so switching destinations does not lose it. The field is enabled only while the last
    // entry is chosen.
    if (p == last) {
        m_pDocumentCombo->setItemData(last, m_pDocName->text(), kNewDocumentNameRole);
        m_pDocName->clear();
        m_pDocName->setEnabled(false);
    }
    if (index == last) {
        m_pDocName->setEnabled(true);
        m_pDocName->setText(m_pDocumentCombo->itemData(last, kNewDocumentNameRole).toString());
        m_pDocName->selectAll();
        m_pDocName->setFocus();
    }
    m_previousIndex = index;
}

// Estimates the copy at four bytes a pixel, masks counted like layer images. A 1000 x 800 raster
// layer without a mask needs 3,200,000 bytes; a new document of that size adds 1,600,000 pixels,
// making 9,600,000 bytes. Without a manager to ask, the answer is true; a missing source or
// selection gives false without a message.
bool KTDuplicateLayerDialog::CheckAvailableMemory()
{
    KTDocumentInterface* source = Source();
    const uint layer = SourceLayer();
    if (!source || layer == 0)
        return false;
    const auto maskArea = [source](uint i) { return source->HasLayerMask(i) ? PixelArea(source->GetMaskRect(i)) : 0; };
    quint64 pixels = 0;
    switch (source->GetLayerType(layer)) {
    case KTDocumentInterface::RasterLayer:
    case KTDocumentInterface::TextLayer:
        pixels = PixelArea(source->GetLayerRect(layer)) + maskArea(layer);
        break;
    case KTDocumentInterface::AdjustmentLayer:
        pixels = maskArea(layer);
        break;
    case KTDocumentInterface::GroupLayer: {
        pixels = maskArea(layer);
        const uint members = source->GetGroupLayerCount(layer);
        // The members are taken as the run of layers right after the group, nested groups
        // included, so one pass covers them without recursion; the second bound keeps the run
        // inside the document.
        for (uint i = layer + 1; i <= layer + members && i < source->GetLayerCount(); ++i) {
            const int kind = source->GetLayerType(i);
            if (kind == KTDocumentInterface::RasterLayer || kind == KTDocumentInterface::TextLayer)
                pixels += PixelArea(source->GetLayerRect(i)) + maskArea(i);
            else if (kind == KTDocumentInterface::AdjustmentLayer || kind == KTDocumentInterface::GroupLayer)
                pixels += maskArea(i);
        }
        break;
    }
    default:
        break;
    }
    const int current = m_pDocumentCombo->currentIndex();
    if (current < 0 || current >= GetDocuments().size())
        pixels += PixelArea(QRect(QPoint(0, 0), source->GetDocumentSize())) * 2;
    KTDocumentManager* manager = KTDocumentManager::Instance();
    if (!manager || manager->CheckAvailableMemory(pixels * 4))
        return true;
    KTMessageBox::Critical(nullptr, DuplicateTr("Warning"), DuplicateTr("Not enough memory to continue. Please close some files."),
                           KTMessageBox::Close, KTMessageBox::Close);
    return false;
}

void KTDuplicateLayerDialog::OnAccept()
{
    if (!CheckAvailableMemory())
        return;
    KTDocumentInterface* source = Source();
    const uint layer = SourceLayer();
    const QList<KTDocumentInterface*> documents = GetDocuments();
    const int current = m_pDocumentCombo->currentIndex();
    KTDocumentInterface* destination = current >= 0 && current < documents.size() ? documents.at(current) : nullptr;
    const QString name = m_pDuplicateName->text();
    const double opacity = m_pOpacity->value() * 0.01;
    const uint mode = uint(m_pBlendCombo->currentData().toInt());
    KTWaitCursor wait;
    wait.Set();
    // The memory check has already returned false for a null source, so a null destination cannot
    // match here and falls through to DuplicateToNew.
    if (destination == source) {
        MdiArea* area = KTDocumentManager::GetDocumentArea();
        auto* active = area ? qobject_cast<VLDocumentWidget*>(area->CurrentDocument()) : nullptr;
        VLDocumentView* view = active ? active->GetView() : GetCurrentView(source);
        // The active window may show another document; its view, and with it the history, is used
        // only when it holds the source.
        if (!view || !view->GetModel() || view->GetModel()->GetDocument() != source)
            view = GetCurrentView(source);
        ChangeCommandHelper::MakeDuplicateLayerCommand(layer, name, opacity, mode, m_selection, m_model,
                                                       view ? view->GetHistory() : nullptr);
    } else if (destination) {
        VLDocumentView* view = GetCurrentView(destination);
        if (!view)
            return;
        ChangeCommandHelper::MakeDuplicateLayerCommand(layer, 1, name, opacity, mode, view->GetLayerSelection(),
                                                       m_model, view->GetModel(), view->GetHistory(), nullptr);
    } else if (!DuplicateToNew(layer)) {
        // The wait cursor goes before the message opens, or it would stay on while the user has to
        // click.
        wait.Remove();
        KTMessageBox::Critical(nullptr, DuplicateTr("Warning"), DuplicateTr("Cannot duplicate the layer."), KTMessageBox::Close,
                               KTMessageBox::Close);
    }
}

// Builds the target completely before the document manager sees it. The chosen layer becomes layer
// 1 and group members follow from 2 in their source order. An unknown kind ends the build by
// exception and the half-built target is released; the read lock, being local to the try block, is
// gone by then.
bool KTDuplicateLayerDialog::DuplicateToNew(uint layer)
{
    KTDocumentInterface* source = Source();
    KTDocumentFactory* factory = KTDocumentFactory::Instance();
    if (!source || !factory)
        return false;
    KTDocumentInterface* target = factory->Create(source->GetNativeFormat());
    if (!target)
        return false;
    target->SetDocumentSize(source->GetDocumentSize());
    target->SetDocumentName(AdjustDocumentName(m_pDocName->text()));
    try {
        KTDocumentLayerLockerForRead lock(source, layer);
        const auto copyOne = [&](uint from, uint to, const QString& name) {
            switch (source->GetLayerType(from)) {
            case KTDocumentInterface::RasterLayer:
                NewRasterLayer(from, to, name, source, target);
                break;
            case KTDocumentInterface::TextLayer:
                NewTextLayer(from, to, name, source, target);
                break;
            case KTDocumentInterface::AdjustmentLayer:
                NewAdjustmentLayer(from, to, name, source, target);
                break;
            case KTDocumentInterface::ColorFillLayer:
                NewFillLayer(from, to, name, source, target);
                break;
            case KTDocumentInterface::GroupLayer:
                // The group is created empty; members join it later through SetLayerGroup, once
                // they exist.
                target->CreateGroupFromLayers(name, source->GetLayerBlendMode(from), source->GetLayerColor(from),
                                              source->GetLayerOpacity(from), {}, to);
                target->SetGroupCollapsed(to, source->IsGroupCollapsed(from));
                break;
            default:
                qDebug("[%s:%d] %s", __FILE__, __LINE__,
                       qPrintable(QStringLiteral("Error layer type passed. Type = %1").arg(source->GetLayerType(from))));
                throw UnknownLayerKind{source->GetLayerType(from)};
            }
        };
        copyOne(layer, 1, m_pDuplicateName->text());
        if (source->IsGroup(layer)) {
            const uint members = source->GetGroupLayerCount(layer);
            uint to = 2;
            // Rising order matters: each copy goes in at the next number, and CopyGroup refers to
            // a group copy that has to exist already. For a group at 5 with three members, layers
            // 6 to 8 become 2 to 4.
            for (uint i = layer + 1; i <= layer + members && i < source->GetLayerCount(); ++i, ++to) {
                copyOne(i, to, source->GetLayerName(i));
                SetLayerData(i, to, CopyGroup(source, i, layer), source->GetLayerOpacity(i),
                             uint(source->GetLayerBlendMode(i)), source, target);
            }
        }
        // The top copy joins no group of the new document.
        SetLayerData(layer, 1, 0, m_pOpacity->value() * 0.01,
                     uint(m_pBlendCombo->currentData().toInt()), source, target);
    } catch (const UnknownLayerKind&) {
        factory->Release(target);
        return false;
    }
    target->SetDocumentState(target->GetDocumentState() + 1);
    if (KTDocumentManager* manager = KTDocumentManager::Instance())
        manager->AddDocument(target, QString(), QByteArray());
    return true;
}

bool KTDuplicateLayerDialog::NewRasterLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                                            KTDocumentInterface* to)
{
    const VLImageRGBA32* image = from->GetLayerImageForRead(source);
    if (!image)
        return false;
    return to->InsertLayerWithImage(name, *image, from->GetLayerRect(source).topLeft(),
                                    uint(from->GetLayerBlendMode(source)), from->GetLayerOpacity(source), target);
}

// Copies the text settings one by one and then draws the copy from them instead of taking pixels
// from the source. The drawing stays last because it works on the target layer, whose settings
// have to be in place by then.
bool KTDuplicateLayerDialog::NewTextLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                                          KTDocumentInterface* to)
{
    if (!to->InsertTextLayer(name, target))
        return false;
    to->SetLayerText(target, from->GetLayerText(source));
    to->SetLayerFont(target, from->GetLayerFont(source));
    to->SetLayerTextBrush(target, from->GetLayerTextBrush(source));
    to->SetTextPosition(target, from->GetTextPosition(source));
    to->SetDeformationStyle(target, from->GetDeformationStyle(source));
    to->SetDeformationOrientation(target, from->GetDeformationOrientation(source));
    to->SetDeformationBend(target, from->GetDeformationBend(source));
    to->SetDeformationHDistortion(target, from->GetDeformationHDistortion(source));
    to->SetDeformationVDistortion(target, from->GetDeformationVDistortion(source));
    to->SetTextTransformation(target, from->GetTextTransformation(source));
    to->SetTextRenderMode(target, from->GetTextRenderMode(source));
    KTImageHelper helper;
    helper.InitHelper(to, target);
    helper.SetRenderMode(to->GetTextRenderMode(target));
    QTransform applied;
    helper.drawImage(to, target, QTransform(), applied, false, false, false);
    return true;
}

// Both layers are given the same VLAdjustment object, and the settings travel as a session blob.
// The source session's blob is read first; the copy's session ID can be asked for only after the
// insertion, and the blob is then stored under that ID.
bool KTDuplicateLayerDialog::NewAdjustmentLayer(uint source, uint target, const QString& name,
                                                KTDocumentInterface* from, KTDocumentInterface* to)
{
    VLAdjustment* adjustment = nullptr;
    QString session;
    if (!from->GetAdjustment(source, adjustment) || !adjustment || !from->GetAdjustmentID(source, session))
        return false;
    const QByteArray blob = adjustment->GetSessionBlob(session);
    if (!to->InsertAdjustmentLayer(name, target, adjustment))
        return false;
    QString copySession;
    if (to->GetAdjustmentID(target, copySession))
        adjustment->SetSessionBlob(copySession, blob);
    to->BlendRect(QRect());
    return true;
}

// The data is cloned by its concrete type, so the two documents do not share one fill object. A
// further FillLayerDataBase subtype needs its own branch, since anything unmatched returns false
// and inserts nothing.
bool KTDuplicateLayerDialog::NewFillLayer(uint source, uint target, const QString& name, KTDocumentInterface* from,
                                          KTDocumentInterface* to)
{
    int type = -1;
    FillLayerDataBase* fill = nullptr;
    if (!from->GetFillType(source, type) || !from->GetFillData(source, fill) || !fill)
        return false;
    if (auto* solid = dynamic_cast<SolidColorFillLayerData*>(fill))
        return to->InsertFillLayer(name, target, type, new SolidColorFillLayerData(*solid));
    if (auto* gradient = dynamic_cast<GradientFillLayerData*>(fill))
        return to->InsertFillLayer(name, target, type, new GradientFillLayerData(*gradient));
    return false;
}

// Needs the layer to exist under target already. Opacity, mode and group come from the caller, as
// the top copy takes dialog values while members keep the source's; mask and colour are read from
// the source.
void KTDuplicateLayerDialog::SetLayerData(uint source, uint target, uint group, double opacity, uint blendMode,
                                          KTDocumentInterface* from, KTDocumentInterface* to)
{
    bool maskType = false;
    if (from->HasLayerMask(source) && from->GetMaskType(source, maskType)) {
        if (const VLImageRGBA32* mask = from->GetLayerMaskForRead(source)) {
            // The mask has to exist before its position, link and enabled state can be set.
            to->CreateLayerMask(target, VLImageRGBA32(*mask), maskType);
            to->SetMaskPosition(target, from->GetMaskRect(source).topLeft());
            to->SetMaskLinked(target, from->IsMaskLinked(source));
            to->SetMaskEnabled(target, from->IsMaskEnabled(source));
        }
    }
    to->SetLayerOpacity(target, opacity);
    to->SetLayerBlendMode(target, int(blendMode));
    to->SetLayerGroup(target, group, false);
    to->SetLayerColor(target, from->GetLayerColor(source));
}

// Duplicates without showing the dialog, using the default copy name and the layer's own opacity
// and mode. Exactly one selected row is required; with none or several it does nothing.
void KTDuplicateLayerDialog::Duplicate(VLDocumentView* view)
{
    if (!view || !view->GetLayerSelection() || !view->GetModel())
        return;
    const QModelIndexList rows = view->GetLayerSelection()->selectedRows();
    if (rows.size() != 1)
        return;
    KTDocumentInterface* document = view->GetModel()->GetDocument();
    if (!document)
        return;
    const uint layer = uint(rows.first().row() + 1);
    const QString name = KTLayerNameHelper::MakeDefaultName(document, KTLayerNameHelper::CopyLayerName, layer);
    KTWaitCursor wait;
    wait.Set();
    ChangeCommandHelper::MakeDuplicateLayerCommand(layer, name, document->GetLayerOpacity(layer),
                                                   uint(document->GetLayerBlendMode(layer)), view->GetLayerSelection(),
                                                   view->GetModel(), view->GetHistory());
}

// A typed name is returned as it is. Otherwise the number is one above the highest in use: with
// "Untitled-3" and "Untitled - 7" open the result is "Untitled-8", gaps are not filled, and with
// no match it is "Untitled-1".
QString KTDuplicateLayerDialog::AdjustDocumentName(const QString& typed)
{
    if (!typed.isEmpty())
        return typed;
    // Untranslated, this becomes ^(Untitled\s?\-\s?\d+)$. A translation has to match what the
    // translated "Untitled-%1" below produces, or open documents are not counted.
    const QRegularExpression pattern(
        DuplicateTr("^(Untitled%1%2%1%3)$").arg(QStringLiteral("\\s?"), QStringLiteral("\\-"), QStringLiteral("\\d+")));
    qulonglong next = 1;
    for (KTDocumentInterface* document : GetDocuments()) {
        const QString name = document->GetDocumentName();
        if (!pattern.match(name).hasMatch())
            continue;
        QString digits;
        for (const QChar c : name) {
            if (c.isDigit())
                digits += c;
        }
        bool ok = false;
        const qulonglong number = digits.toULongLong(&ok);
        // A number too long for 64 bits clears ok and is ignored; the largest 64-bit value is
        // skipped because adding 1 would wrap to 0.
        if (ok && number >= next && number < std::numeric_limits<qulonglong>::max())
            next = number + 1;
    }
    return DuplicateTr("Untitled-%1").arg(next);
}
