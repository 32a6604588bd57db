#pragma once

// The separable filters of the Filter menu: Box blur (order 2), Gaussian
// blur (3, Ctrl+Alt+Shift+G), a separator at 7, Smoothen (8) and Sharpen
// (9). Each is a dialog filter and a layer effect; their jobs run the image
// library's processing over the tiled image or a 32-bit QImage.
//
// The blurs' results carry a layer position (they grow by the reach), so
// they write results, restore the layer and record undo with a position.
// Sharpen and Smoothen keep the two-role session format: role 0 the format
// (2; 1 is the older one whose role 1 holds the plain int value), role 1
// the record.

#include "KTFilter.h"
#include "KTImageFilterJob.h"

#include <KTBlurProcessing.h>

#include <QDataStream>
#include <QImage>
#include <QKeySequence>

class KTBoxBlurWidget;
class KTGaussianBlurWidget;
class KTSharpenWidget;
class KTSmoothenWidget;
class QSignalMapper;

inline QSize KTJobImageSize(const QImage* image)
{
    return image && image->depth() == 32 ? image->size() : QSize();
}

inline QSize KTJobImageSize(const VLImageRGBA32* image)
{
    return image ? image->Size() : QSize();
}

// A job over one of the separable filters' processing with its value.
template <class Image, class Processing, class Value>
class KTSeparableFilterJob : public KTFilterJobObject
{
public:
    struct Data
    {
        Image* image = nullptr;
        QRect rect;
        Value value{};
    };

    KTSeparableFilterJob(VLAdjustmentJob* owner, const Data& data) : KTFilterJobObject(owner), m_data(data) {}

    QRect GetRect() const override { return Processing::Area(ImageSize(), m_data.rect, m_data.value); }
    bool Run() override
    {
        if (!m_data.image)
            return !IsCancelled();
        VLAdjustmentJob* owner = Owner();
        owner->SetRange(0, Processing::LineCount(ImageSize(), m_data.rect, m_data.value));
        std::atomic<int> lines{0};
        Processing::Apply(*m_data.image, m_data.rect, m_data.value, CancelFlag(),
                          [owner, &lines] { owner->SetProgressValue(lines.fetch_add(1) + 1); });
        return !IsCancelled();
    }
    const Data& GetData() const { return m_data; }

private:
    QSize ImageSize() const { return KTJobImageSize(m_data.image); }

    Data m_data;
};

template <class Image>
using KTGaussianBlurJob = KTSeparableFilterJob<Image, KTGaussianBlurProcessing, double>;
template <class Image>
using KTBoxBlurJob = KTSeparableFilterJob<Image, KTBoxBlurProcessing, int>;
template <class Image>
using KTSharpenJob = KTSeparableFilterJob<Image, KTSharpenProcessing, int>;
template <class Image>
using KTSmoothenJob = KTSeparableFilterJob<Image, KTSmoothenProcessing, int>;

// The common part of the four: the action, the signal mapper that maps a
// widget's change to its session, and the record in the session.
class KTSeparableFilter : public KTFilter
{
    Q_OBJECT

public:
    struct Placement
    {
        int order = 0;
        int separatorBefore = -1; // an order for a separator first; -1 none
        bool separatorAfter = false;
        QKeySequence shortcut;
    };

    KTSeparableFilter(const QString& name, const QString& id, const Placement& placement, QObject* parent = nullptr);
    ~KTSeparableFilter() override;

    int GetFlags() const override { return HasDialog | MayBeEffect | ReadsNeighbours; }
    void UpdateActionState() override;
    void CreateActions() override;
    // The default record in role 0.
    void InitSession(const QString& session) override;

    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(const QString& sessionID);

protected:
    // The widget's record as bytes; empty when the session has none of
    // the filter's widgets.
    virtual QByteArray WidgetRecord(QWidget* widget) const = 0;
    // The record of the filter's defaults.
    virtual QByteArray DefaultRecord() const = 0;
    // The session's record (role 0) and the role whose change reloads the
    // widget.
    virtual QByteArray SessionRecord(const QString& session) const;
    virtual int RecordRole() const { return 0; }
    // Stores a changed record (role 0, or roles 1 and 0 for the two-role
    // format) through the delayed store.
    virtual void StoreRecord(const QString& session, const QByteArray& record);
    // Connects a new widget's changes to its session and registers it.
    void AdoptWidget(const QString& session, KTFilterWidgetBase* widget);

private:
    Placement m_placement;
    QSignalMapper* m_mapper = nullptr;
    QAction* m_action = nullptr;
};

// A record in its byte form and back (a short or foreign one reads as the
// record's defaults).
template <class Params>
inline QByteArray SeparableRecordBytes(const Params& params)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << params;
    return bytes;
}

template <class Params>
inline Params SeparableRecordFrom(const QByteArray& bytes)
{
    Params params;
    QDataStream stream(bytes);
    stream >> params;
    return params;
}

inline KTSeparableFilter::Placement SeparablePlacement(int order, int separatorBefore, bool separatorAfter,
                                                const QKeySequence& shortcut = QKeySequence())
{
    KTSeparableFilter::Placement placement;
    placement.order = order;
    placement.separatorBefore = separatorBefore;
    placement.separatorAfter = separatorAfter;
    placement.shortcut = shortcut;
    return placement;
}

// What each separable filter does alike over its own widget and record: the
// widget (in the dialog or the panel form) shows the session's record, a new
// session starts with the default record, a change of the record's role
// reloads the widget. The members live in KTRecordFilter_p.h, instantiated
// where the filters are defined.
template <class Base, class Widget, class Params>
class KTRecordFilter : public Base
{
public:
    using Base::Base;

    QWidget* CreateWidget(const QString& session) override;
    void UpdateWidgetFromSession(const QString& session, int role) override;

    Params SessionParams(const QString& session) const;

protected:
    QByteArray WidgetRecord(QWidget* widget) const override;
    QByteArray DefaultRecord() const override;
};

// The blurs: results with a position.
class KTPositionedSeparableFilter : public KTSeparableFilter
{
    Q_OBJECT

public:
    using KTSeparableFilter::KTSeparableFilter;

    void ShowResult() override;
    void FinishAccept(int code) override;
    void FinishReject(int code) override;

protected:
    // The base session's widget's result, false when it is not this filter's.
    virtual bool WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const = 0;
};

class KTGaussianBlurFilter
    : public KTRecordFilter<KTPositionedSeparableFilter, KTGaussianBlurWidget, KTGaussianBlurProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTGaussianBlurFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;

protected:
    bool WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const override;
};

class KTBoxBlurFilter : public KTRecordFilter<KTPositionedSeparableFilter, KTBoxBlurWidget, KTBoxBlurProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTBoxBlurFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;

    // A stored radius at the reduction of image to target: truncated,
    // 0 to 999.
    static int ScaledRadius(int radius, const QSize& image, const QSize& target);

protected:
    bool WidgetResult(QObject* widget, VLImageRGBA32* image, QPoint* position) const override;
};

// The two-role session format of Sharpen and Smoothen.
class KTTwoRoleSeparableFilter : public KTSeparableFilter
{
    Q_OBJECT

public:
    using KTSeparableFilter::KTSeparableFilter;

    int GetMemoryFactor() const override { return 1; }
    void InitSession(const QString& session) override;

protected:
    void StoreRecord(const QString& session, const QByteArray& record) override;
    // The record's bytes by the format rule; for format 1, the bytes of a
    // default record whose value is role 1's int.
    QByteArray SessionRecord(const QString& session) const override;
    int RecordRole() const override { return 1; }
    virtual QByteArray RecordWithValue(int value) const = 0;
};

class KTSharpenFilter : public KTRecordFilter<KTTwoRoleSeparableFilter, KTSharpenWidget, KTSharpenProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTSharpenFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;

protected:
    QByteArray RecordWithValue(int value) const override;
};

class KTSmoothenFilter : public KTRecordFilter<KTTwoRoleSeparableFilter, KTSmoothenWidget, KTSmoothenProcessing::Params>
{
    Q_OBJECT

public:
    explicit KTSmoothenFilter(QObject* parent = nullptr);

    VLAdjustmentJob* CreateJob(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    VLAdjustmentJob* CreateJob(const QString& session, RGBAImage* image, const QRect& rect,
                               const QSize& size) override;

protected:
    QByteArray RecordWithValue(int value) const override;
};
