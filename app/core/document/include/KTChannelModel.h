#pragma once

// The channels panel's model and the owner of the canvas's channel filter.
// Rows: the composite rows of the document's colour model (the composite and
// one row per component), then one row per user channel. The visible flags of
// the composite rows decide which colour channels the canvas shows; they are
// condensed into a KTRGBChannelFilter that drawing code on any thread reads
// through CurrentFilter().
//
// Interface thread, except CurrentFilter().

#include <KTRGBChannelFilter.h>

#include <QKeySequence>
#include <QSize>
#include <QStandardItemModel>

#include <mutex>

class KTDocumentInterface;

class KTChannelModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum ModelType {
        RGBModel = 0,
        CMYKModel = 1,
    };
    enum Roles {
        ShortcutTextRole = Qt::UserRole + 1,
        ShortcutRole = Qt::UserRole + 2,
    };

    // The document is the model's parent.
    explicit KTChannelModel(KTDocumentInterface* document);
    ~KTChannelModel() override;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    KTDocumentInterface* GetDocument() const;
    ModelType GetModelType() const;
    int GetCompositeChannelsCount() const;

    QString GetText(const QModelIndex& index) const;
    bool IsVisible(const QModelIndex& index) const;
    QKeySequence GetShortcut(const QModelIndex& index) const;
    int VisibleCount() const;
    // Renames a user channel through the document; false for a composite row.
    bool SetText(const QModelIndex& index, const QString& name) const;
    bool SetVisible(const QModelIndex& index, bool visible);
    // A copy, from any thread.
    KTRGBChannelFilter CurrentFilter() const;

signals:
    void VisibilityChanged();

public slots:
    void OnTrigger(const QKeySequence& sequence);
    void OnDocumentThumbnailChanged();
    void OnStyledThumbnailChanged();
    void OnDocumentSizeChanged(QSize size);
    void OnChannelCreated(uint channel);
    void OnChannelDeleted(uint channel);
    void OnChannelChanged(uint channel);
    void OnChannelNameChanged(uint channel, QString name);
    void OnDocumentLocked();
    void OnDocumentUnlocked();

private:
    void InitMainItems();
    void InitMainRGB();
    void InitMainCMYK();
    void AddCompositeRow(const QString& name, const QString& shortcut);
    bool ApplyVisibility(int row, bool visible);
    void UpdateFilter();
    void RefreshCompositeThumbnails();
    static QImage GetRedThumbnail(const QImage& picture);
    static QImage GetGreenThumbnail(const QImage& picture);
    static QImage GetBlueThumbnail(const QImage& picture);

    mutable std::mutex m_filterLock;
    KTRGBChannelFilter m_filter;
    ModelType m_modelType = RGBModel;
    KTDocumentInterface* m_document = nullptr;
    QSize m_thumbnailSize = QSize(128, 128);
    bool m_locked = false;
};
