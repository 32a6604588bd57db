#pragma once

// The list of layer-style presets with a preview of what each does to one
// shared picture. Every row owns a style proxy loaded with its preset's
// effects (less the excluded ones); the proxy styles the shared picture in
// the background and the model converts each result with its colour
// transform before it shows it. After a new source picture or transform the
// rows turn stale and are re-styled only when a view asks for their picture
// (roles 1 and 259), so rows nobody paints cost nothing.
//
// Roles: 0, 3 and 257 the name, 1 the preview (QImage), 258 the UID, 259 the
// preview as QSharedPointer<QImage>, 260 the row's KTStyleProxy* (void*),
// 261 whether the preset holds a filter.
//
// Decision: removeRows clamps a range that runs past the last row.

#include "KTImagePointerMetaType.h"

#include <KTRGBA32ColorProfileTransform.h>
#include <KTSharedImage.h>

#include <QAbstractItemModel>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QSharedPointer>
#include <QSize>
#include <QVector>

#include <functional>

class KTStyle;
class KTStyleProxy;

class KTStyleItemModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    struct ColorTask
    {
        QSharedPointer<QImage> image;
        KTStyleProxy* proxy = nullptr; // not owned
    };

    // Converts a deep copy of a task's picture with a copy of the transform.
    struct ColorTransformation
    {
        using result_type = ColorTask;
        explicit ColorTransformation(const KTRGBA32ColorProfileTransform& t) : transform(t) {}
        ColorTask operator()(const ColorTask& task) const;
        KTRGBA32ColorProfileTransform transform;
    };

    explicit KTStyleItemModel(QObject* parent = nullptr);
    ~KTStyleItemModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool insertColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeColumns(int column, int count, const QModelIndex& parent = QModelIndex()) override;

    static QString GetNormalStyleName();
    static QString GetNormalStyleUID();

    // Acts on presets loaded afterwards.
    void AddExcludedEffect(const QString& effectUID);
    void AppendNormalStyle();
    void AppendStyle(const QString& uid);
    void AppendStyle(KTStyle* style);
    void UpdateStyle(const QString& uid);
    void AssignStyle(KTStyle* style, const QString& uid);
    void RemoveStyle(const QString& uid);
    QModelIndex FindStyle(const QString& uid) const;
    QModelIndex FindProxyIndex(KTStyleProxy* proxy) const;
    QImage GetPreviewImage(const QModelIndex& index) const;
    void SetSourceImage(QSharedPointer<QImage> source, const KTRGBA32ColorProfileTransform& transform,
                        const QSize& referenceSize);
    void SetColorTransform(const KTRGBA32ColorProfileTransform& transform);
    void UpdatePreviews();

    // For tests: called with the source on the worker thread when a copy of
    // it starts, before it takes the shared picture's lock.
    void SetCopyStartHook(std::function<void(QSharedPointer<QImage>)> hook);

signals:
    void PreviewChanged(QModelIndex index);

public slots:
    void OnImageReady(QSharedPointer<QImage> image);
    void OnSharedPreviewComplete();
    void OnSharedPreviewReady(int index);
    void OnConvertReady(int index);
    void OnConvertComplete();

private:
    void LoadPreset(KTStyleProxy* proxy, const KTStyle* style) const;
    KTStyleProxy* ProxyAt(int row) const;
    void RefreshPreviewIfStale(const QModelIndex& index) const;
    void UpdateSharedImage();
    void SetRowRoles(int row, const QString& name, const QString& uid);

    QVector<QMap<int, QVariant>> m_rows;
    QSharedPointer<QImage> m_source;
    KTSharedImage<QImage> m_shared;
    QSize m_referenceSize;
    bool m_busy = false;
    bool m_restartPending = false;
    mutable QVector<int> m_stale;
    QSet<QString> m_excluded;
    QFutureWatcher<QRect>* m_sharedWatcher;
    QFutureWatcher<ColorTask>* m_convertWatcher;
    QList<ColorTask> m_pendingConversions;
    QList<ColorTask> m_runningConversions;
    KTRGBA32ColorProfileTransform m_transform;
    std::function<void(QSharedPointer<QImage>)> m_copyStartHook;
};
