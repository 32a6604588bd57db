#pragma once

// The live, editable form of a layer style: one row per effect, each effect
// an adjustment with an open edit session. The document owns one and styles
// its composite with it; the style panels show and edit it as a model, and
// previews style QImages with it in the background.
//
// Styling calls run on other threads (the blending thread's tasks, the
// global pool) while the GUI thread edits the model: a call takes its list
// of effects under the proxy's guard, and a session is released only after
// the calls that use it were cancelled and have finished.

#include "KTSharedImage.h"
#include <KTCMYKA.h>
#include <VLImage.h>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSharedPointer>
#include <QSize>

#include <memory>

class KTStyle;
class QWidget;

class KTStyleProxy : public QAbstractItemModel
{
    Q_OBJECT

public:
    // The drag format of effects between style panels.
    static const char* const MimeType;

    explicit KTStyleProxy(const KTStyle* style = nullptr, QObject* parent = nullptr);
    ~KTStyleProxy() override;

    // ---- style I/O --------------------------------------------------------
    void LoadFromStyle(const KTStyle* style);
    void LoadFromStyle(const KTStyle& style) { LoadFromStyle(&style); }
    void SaveToStyle(KTStyle& style) const;
    QString GetStyleName() const;
    QString GetStyleUID() const;
    void SetStyleName(const QString& name);
    void SetStyleUID(const QString& uid);

    // ---- effects ------------------------------------------------------------
    bool AddEffect(const QString& effectUID, const QByteArray& data, bool enabled);
    bool InsertEffect(int row, const QString& effectUID, const QByteArray& data, bool enabled);
    void SetEnabled(const QModelIndex& index, bool enabled);
    bool IsEnabled(const QModelIndex& index) const;
    QString GetEffectUID(const QModelIndex& index) const;
    QString GetEffectName(const QModelIndex& index) const;
    int GetEffectiveEffectCount() const;
    bool IsFilter() const;
    QRect GetProcessingRectangle(const QRect& rect) const;

    // ---- sessions -------------------------------------------------------------
    bool StartSession(const QModelIndex& index);
    bool IsSesstionStarted(const QModelIndex& index) const;
    bool ReleaseSession(const QModelIndex& index);
    bool CreateSessionWidget(const QModelIndex& index);
    QWidget* GetSessionWidget(const QModelIndex& index) const;
    QByteArray GetSessionData(const QModelIndex& index) const;
    bool SetSessionData(const QModelIndex& index, const QByteArray& data);

    // ---- the image effect sessions may look at ----------------------------------
    void AttachImage(KTSharedImage<VLImage<KTRGBA32i, 128, 128>>* image);
    void AttachImage(KTSharedImage<VLImage<KTCMYKA, 128, 64>>* image);
    void AttachImage(KTSharedImage<QImage>* image);
    void AddAttachment(const QModelIndex& index);
    void RemoveAttachment(const QModelIndex& index);
    void ClearAttachments();
    void DetachImage();
    void AttachedImageChanged(const QRect& rect);

    // ---- styling ------------------------------------------------------------------
    // Synchronous, in place; true when every effect ran to its end.
    bool ProcessImage(VLImage<KTRGBA32i, 128, 128>& image, const QSize& size, const QRect& rect);
    bool ProcessImage(QImage& image, const QSize& size, const QRect& rect);
    // In the background; the result comes with ImageReady.
    void ProcessImage(QSharedPointer<QImage> image, const QSize& size);
    // Aborts the jobs of the synchronous calls that run; true.
    bool CancelProcessing();

    // ---- model ----------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QMap<int, QVariant> itemData(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

signals:
    void ImageReady(QSharedPointer<QImage> image);
    void ModelChanged();
    void StyleNameChanged(QString name);
    void StyleUIDChanged(QString uid);
    void JobRangeChanged(int minimum, int maximum);
    void JobValueChanged(int value);
    void JobNameChanged(QString name);
    void IndexMoved(int source, int destination, QString effectUID, QByteArray effectData, bool isEnabled);
    void NotifyAboutBlendingLayersCount(int layers);
    void InternalRangeChanged(int minimum, int maximum);
    void InternalJobNumberChanged(int number);

public slots:
    void OnAdjustmentDataChanged(QString uid);
    void OnProcessImageReadyAt(int index);
    void OnProcessImageFinished();
    void OnProgressRangeChanged(int minVal, int maxVal);
    void OnProgressChanged(int val);
    void OnInternalRangeChanged(int minimum, int maximum);
    void OnInternalJobNumberChanged(int number);

public:
    class Private;

private:
    std::unique_ptr<Private> d;
};
