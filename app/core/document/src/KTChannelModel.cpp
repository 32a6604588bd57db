/*
 * Lists a document's channels as model rows with a thumbnail, a visibility check and a shortcut.
 * The composite row and its colour components come first, and user channels follow them, so
 * channel k sits at row GetCompositeChannelsCount() + k. Document signals keep the user rows and
 * thumbnails current, while edits from a view pass through setData to the document or to
 * ApplyVisibility. Each accepted change made through ApplyVisibility recomputes the RGB filter,
 * which CurrentFilter hands out under a mutex.
 */
#include "KTChannelModel.h"

#include "KTDocumentInterface.h"
#include "KTDocumentModel.h"

#include <QPixmap>

namespace {

// Fits the canvas proportions into 128x128: 400x200 gives 128x64 and 200x400 gives 64x128. A
// canvas with zero width or height gives the full square.
QSize FittedThumbnailSize(const QSize& canvas)
{
    const double aspect = canvas.height() == 0 ? 1.0 : double(canvas.width()) / canvas.height();
    QSize size(128, 128);
    if (aspect >= 1.0)
        size.setHeight(int(128 / aspect));
    else if (aspect > 0.0)
        size.setWidth(int(128 * aspect));
    return size;
}

// Each pixel becomes the grey of one of its components, alpha kept.
QImage GreyOfComponent(const QImage& picture, int shift)
{
    // A null picture stays null with height 0, so the loop is skipped.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // With shift 8, pixel 0xFF204060 yields 0x40 and becomes 0xFF404040.
            const quint32 value = (row[x] >> shift) & 0xFFu;
            row[x] = (row[x] & 0xFF000000u) | (value << 16) | (value << 8) | value;
        }
    }
    return grey;
}

} // namespace

KTChannelModel::KTChannelModel(KTDocumentInterface* document) : QStandardItemModel(document), m_document(document)
{
    // Only the RGBA format exists; any other is shown with the RGB rows
    // rather than none.
    m_modelType = RGBModel;
    // The fixed rows must exist before the signals are connected, as the slots below count row
    // numbers from them.
    InitMainItems();
    if (!document)
        return;
    connect(document, &KTDocumentInterface::SizeChanged, this, &KTChannelModel::OnDocumentSizeChanged);
    connect(document, &KTDocumentInterface::ChannelInserted, this, &KTChannelModel::OnChannelCreated);
    connect(document, &KTDocumentInterface::ChannelDeleted, this, &KTChannelModel::OnChannelDeleted);
    connect(document, &KTDocumentInterface::ChannelChanged, this, &KTChannelModel::OnChannelChanged);
    connect(document, &KTDocumentInterface::ChannelNameChanged, this, &KTChannelModel::OnChannelNameChanged);
    connect(document, &KTDocumentInterface::Locked, this, &KTChannelModel::OnDocumentLocked);
    connect(document, &KTDocumentInterface::Unlocked, this, &KTChannelModel::OnDocumentUnlocked);
    // Called directly for the first fill, since SizeChanged only tells of later changes.
    OnDocumentSizeChanged(document->GetDocumentSize());
    m_locked = document->GetLockState();
}

KTChannelModel::~KTChannelModel() = default;

void KTChannelModel::InitMainItems()
{
    setColumnCount(1);
    if (m_modelType == RGBModel)
        InitMainRGB();
    else if (m_modelType == CMYKModel)
        InitMainCMYK();
}

void KTChannelModel::AddCompositeRow(const QString& name, const QString& shortcut)
{
    auto* row = new QStandardItem(name);
    if (m_modelType == RGBModel) {
        QImage black(m_thumbnailSize, QImage::Format_ARGB32);
        black.fill(Qt::black);
        row->setData(black, Qt::DecorationRole);
    } else {
        QPixmap black(m_thumbnailSize);
        black.fill(Qt::black);
        row->setData(black, Qt::DecorationRole);
    }
    // Every row starts visible.
    row->setData(true, Qt::CheckStateRole);
    QString text = shortcut;
    // The display text gets spaces, "Ctrl+2" becoming "Ctrl + 2", while ShortcutRole keeps the
    // real key sequence for matching.
    row->setData(text.replace(QLatin1Char('+'), QStringLiteral(" + ")), ShortcutTextRole);
    row->setData(QKeySequence(shortcut), ShortcutRole);
    appendRow(row);
}

// The order matters: UpdateFilter and RefreshCompositeThumbnails take row 0 as the composite and
// rows 1 to 3 as red, green and blue.
void KTChannelModel::InitMainRGB()
{
    AddCompositeRow(tr("RGB"), QStringLiteral("Ctrl+2"));
    AddCompositeRow(tr("Red"), QStringLiteral("Ctrl+3"));
    AddCompositeRow(tr("Green"), QStringLiteral("Ctrl+4"));
    AddCompositeRow(tr("Blue"), QStringLiteral("Ctrl+5"));
}

void KTChannelModel::InitMainCMYK()
{
    AddCompositeRow(tr("CMYK"), QStringLiteral("Ctrl+2"));
    AddCompositeRow(tr("Cyan"), QStringLiteral("Ctrl+3"));
    AddCompositeRow(tr("Magenta"), QStringLiteral("Ctrl+4"));
    AddCompositeRow(tr("Yellow"), QStringLiteral("Ctrl+5"));
    AddCompositeRow(tr("Black"), QStringLiteral("Ctrl+6"));
}

KTDocumentInterface* KTChannelModel::GetDocument() const
{
    return m_document;
}

KTChannelModel::ModelType KTChannelModel::GetModelType() const
{
    return m_modelType;
}

// Also the row of the first user channel: 4 in the RGB model, 5 in the CMYK model.
int KTChannelModel::GetCompositeChannelsCount() const
{
    switch (m_modelType) {
    case RGBModel:
        return 4;
    case CMYKModel:
        return 5;
    }
    return 0;
}

QString KTChannelModel::GetText(const QModelIndex& index) const
{
    return index.isValid() ? data(index, Qt::DisplayRole).toString() : QString();
}

bool KTChannelModel::IsVisible(const QModelIndex& index) const
{
    return index.isValid() && data(index, Qt::CheckStateRole).toBool();
}

QKeySequence KTChannelModel::GetShortcut(const QModelIndex& index) const
{
    if (!index.isValid())
        return QKeySequence();
    return data(index, ShortcutRole).value<QKeySequence>();
}

// Counts all rows, the composite row and the user channels included.
int KTChannelModel::VisibleCount() const
{
    int count = 0;
    for (int row = 0; row < rowCount(); ++row)
        if (data(index(row, 0), Qt::CheckStateRole).toBool())
            ++count;
    return count;
}

// Composite rows cannot be renamed. The row's text is not written here; OnChannelNameChanged does
// that when the document reports the new name.
bool KTChannelModel::SetText(const QModelIndex& index, const QString& name) const
{
    const int composite = GetCompositeChannelsCount();
    if (!index.isValid() || index.row() < composite || !m_document)
        return false;
    const uint channel = uint(index.row() - composite);
    // Compared before the call, because the old name is gone afterwards.
    const bool renamed = m_document->GetChannelName(channel) != name;
    if (!m_document->SetChannelName(channel, name))
        return false;
    // The tab's rename is no undo step, yet the file keeps the name.
    if (renamed)
        m_document->MarkDirectChange();
    return true;
}

// Rows of column 0 go through ApplyVisibility, so the visibility rules hold for views and
// shortcuts alike.
bool KTChannelModel::SetVisible(const QModelIndex& index, bool visible)
{
    if (!index.isValid() || (m_modelType != RGBModel && m_modelType != CMYKModel))
        return false;
    if (index.column() == 0 && index.row() >= 0)
        return ApplyVisibility(index.row(), visible);
    return QStandardItemModel::setData(index, visible, Qt::CheckStateRole);
}

// For column 0 only the check state and the name can be set; other roles return false. This is why
// the class writes thumbnails through QStandardItemModel::setData.
bool KTChannelModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid())
        return false;
    if (index.column() != 0 || index.row() < 0)
        return QStandardItemModel::setData(index, value, role);
    if (role == Qt::CheckStateRole) {
        if (!value.canConvert<bool>())
            return false;
        return SetVisible(index, value.toBool());
    }
    if (role == Qt::EditRole)
        return SetText(index, value.toString());
    return false;
}

// Only user channels are editable, matching what SetText accepts.
Qt::ItemFlags KTChannelModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.row() < GetCompositeChannelsCount())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Returns false when the change is refused. Row 0 is on exactly when all components are: hiding
// Red also clears row 0, and showing it again with Green and Blue on sets row 0 again.
bool KTChannelModel::ApplyVisibility(int row, bool visible)
{
    const int n = GetCompositeChannelsCount();
    if (row >= rowCount())
        return false;
    // The last visible row cannot be hidden.
    if (!visible && VisibleCount() <= 1)
        return false;
    // Writes through the base class, since the overridden setData would lead back into this
    // method.
    auto flag = [this](int r, bool on) { QStandardItemModel::setData(index(r, 0), on, Qt::CheckStateRole); };
    if (row == 0) {
        // The composite row can only be switched on, which shows all components; it goes off when
        // one of them is hidden.
        if (!visible)
            return false;
        for (int r = 0; r < n; ++r)
            flag(r, true);
    } else if (row >= n) {
        // A user channel's visibility leaves the composite rows alone.
        if (!QStandardItemModel::setData(index(row, 0), visible, Qt::CheckStateRole))
            return false;
    } else {
        flag(row, visible);
        if (visible) {
            bool all = true;
            for (int r = 1; r < n; ++r)
                all = all && data(index(r, 0), Qt::CheckStateRole).toBool();
            if (all)
                flag(0, true);
        } else {
            flag(0, false);
        }
    }
    // The filter is updated before the signal, so a listener that asks CurrentFilter gets the new
    // value.
    UpdateFilter();
    emit VisibilityChanged();
    return true;
}

void KTChannelModel::UpdateFilter()
{
    auto shown = [this](int r) { return data(index(r, 0), Qt::CheckStateRole).toBool(); };
    int value = KTRGBChannelFilter::AllChannels;
    // With row 0 on the filter is AllChannels; otherwise the components decide, so red and blue
    // without green give RedBlue.
    if (!shown(0)) {
        const bool red = shown(1), green = shown(2), blue = shown(3);
        if (red && green && !blue)
            value = KTRGBChannelFilter::RedGreen;
        else if (red && !green && blue)
            value = KTRGBChannelFilter::RedBlue;
        else if (!red && green && blue)
            value = KTRGBChannelFilter::GreenBlue;
        else if (red && !green && !blue)
            value = KTRGBChannelFilter::RedOnly;
        else if (!red && green && !blue)
            value = KTRGBChannelFilter::GreenOnly;
        else if (!red && !green && blue)
            value = KTRGBChannelFilter::BlueOnly;
    }
    // Only m_filter is guarded; the rows are read before the lock is taken.
    std::lock_guard<std::mutex> guard(m_filterLock);
    m_filter = KTRGBChannelFilter(value);
}

KTRGBChannelFilter KTChannelModel::CurrentFilter() const
{
    std::lock_guard<std::mutex> guard(m_filterLock);
    return m_filter;
}

void KTChannelModel::OnTrigger(const QKeySequence& sequence)
{
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex at = index(row, 0);
        // User rows carry an empty sequence, so an empty one must never match. The first matching
        // row is toggled, and ApplyVisibility may still refuse the change.
        if (data(at, ShortcutRole).value<QKeySequence>() == sequence && !sequence.isEmpty()) {
            SetVisible(at, !IsVisible(at));
            return;
        }
    }
}

// ---- thumbnails ------------------------------------------------------------------

QImage KTChannelModel::GetRedThumbnail(const QImage& picture)
{
    // Format_ARGB32 keeps red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, hence the
    // shifts 16, 8 and 0.
    return GreyOfComponent(picture, 16);
}

QImage KTChannelModel::GetGreenThumbnail(const QImage& picture)
{
    return GreyOfComponent(picture, 8);
}

QImage KTChannelModel::GetBlueThumbnail(const QImage& picture)
{
    return GreyOfComponent(picture, 0);
}

void KTChannelModel::OnDocumentThumbnailChanged()
{
    RefreshCompositeThumbnails();
}

void KTChannelModel::OnStyledThumbnailChanged()
{
    RefreshCompositeThumbnails();
}

void KTChannelModel::RefreshCompositeThumbnails()
{
    if (m_modelType != RGBModel || !m_document)
        return;
    const KTDocumentModel* layers = m_document->GetModel();
    if (!layers)
        return;
    QImage picture = m_document->IsStyleEnabled() ? layers->GetStyledThumbnail() : layers->GetDocumentThumbnail();
    // The aspect ratio can be ignored because m_thumbnailSize already follows the canvas. A null
    // picture is left as it is and clears the thumbnails.
    if (!picture.isNull())
        picture = picture.scaled(m_thumbnailSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QStandardItemModel::setData(index(0, 0), QPixmap::fromImage(picture), Qt::DecorationRole);
    QStandardItemModel::setData(index(1, 0), GetRedThumbnail(picture), Qt::DecorationRole);
    QStandardItemModel::setData(index(2, 0), GetGreenThumbnail(picture), Qt::DecorationRole);
    QStandardItemModel::setData(index(3, 0), GetBlueThumbnail(picture), Qt::DecorationRole);
    const int composite = GetCompositeChannelsCount();
    const uint channels = m_document->GetChannelCount();
    for (uint k = 0; k < channels; ++k)
        QStandardItemModel::setData(index(composite + int(k), 0),
                                    m_document->GetChannelThumbnail(k, m_thumbnailSize), Qt::DecorationRole);
}

void KTChannelModel::OnDocumentSizeChanged(QSize size)
{
    // Must come before the refresh, which scales to this size.
    m_thumbnailSize = FittedThumbnailSize(size);
    RefreshCompositeThumbnails();
}

// ---- user channels ------------------------------------------------------------------

void KTChannelModel::OnChannelCreated(uint channel)
{
    if (!m_document)
        return;
    auto* row = new QStandardItem(m_document->GetChannelName(channel));
    row->setData(m_document->GetChannelThumbnail(channel, m_thumbnailSize), Qt::DecorationRole);
    row->setData(true, Qt::CheckStateRole);
    row->setData(QString(), ShortcutTextRole);
    row->setData(QKeySequence(), ShortcutRole);
    // A position past the end is cut to an append: channel 2 with only the four RGB rows present
    // goes to row 4, not 6. The model takes ownership of the item.
    insertRow(std::min(GetCompositeChannelsCount() + int(channel), rowCount()), row);
}

void KTChannelModel::OnChannelDeleted(uint channel)
{
    const int row = GetCompositeChannelsCount() + int(channel);
    if (row >= rowCount())
        return;
    removeRow(row);
    // If the deleted channel was the last visible row, switching the composite row on shows all
    // components again, so the list never stays fully hidden.
    if (VisibleCount() == 0)
        setData(index(0, 0), true, Qt::CheckStateRole);
}

void KTChannelModel::OnChannelChanged(uint channel)
{
    const int row = GetCompositeChannelsCount() + int(channel);
    // A channel that has no row yet is ignored.
    if (!m_document || row >= rowCount())
        return;
    QStandardItemModel::setData(index(row, 0), m_document->GetChannelThumbnail(channel, m_thumbnailSize),
                                Qt::DecorationRole);
}

void KTChannelModel::OnChannelNameChanged(uint channel, QString name)
{
    const int row = GetCompositeChannelsCount() + int(channel);
    // Written through the base class, so a name coming from the document is not sent back to it by
    // SetText.
    if (row < rowCount())
        QStandardItemModel::setData(index(row, 0), name, Qt::DisplayRole);
}

void KTChannelModel::OnDocumentLocked()
{
    // Only the state is recorded here; no row changes.
    m_locked = true;
}

void KTChannelModel::OnDocumentUnlocked()
{
    m_locked = false;
}
