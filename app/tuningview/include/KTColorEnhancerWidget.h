#pragma once

// The settings of the colour enhancer: the amount the enhancer's levels are
// mixed in at and the share (affected) by which each channel takes its own
// histogram thresholds instead of the luminance's.
//
// The thresholds of the source are measured once and cached with the
// source's generation: a run measures when the generations differ, so a
// preview started for a new source never uses the previous one's; the cache
// is shared with the pool runs under a lock.

#include "KTAdjustmentWidget.h"

#include <QDataStream>
#include <QList>
#include <QMutex>

#include <memory>

class VLSpinBox;

class KTColorEnhancerWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 amount = 100;   // 0..100
        qint32 affected = 100; // 0..100

        // The 31-byte record: "VLColorEnhancer 1.00000", affected, amount.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream; the values read are
        // brought within 0..100.
        bool Read(QDataStream& stream);
        Params Clamped() const;
        bool operator==(const Params& o) const { return amount == o.amount && affected == o.affected; }
    };

    // The cached thresholds (red, green, blue, luminance) of one generation
    // of the source.
    struct ThresholdCache
    {
        QMutex lock;
        int generation = -1;
        QList<int> thresholds[4];
        int measured = 0; // how often a run measured
    };

    explicit KTColorEnhancerWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTColorEnhancerWidget() override;

    Params GetValue() const;
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    VLSpinBox* AmountBox() const { return m_amount; }
    VLSpinBox* AffectedBox() const { return m_affected; }
    // How often the thresholds were measured.
    int MeasureCount() const;

    // The four thresholds of the whole image.
    static void MeasureThresholds(const VLImageRGBA32& image, QList<int> thresholds[4]);

signals:
    void ValueChanged();

public slots:
    void OnAmountChanged(int value);
    void OnAffectedChanged(int value);
    void OnSourceChanged();

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    VLSpinBox* m_amount = nullptr;
    VLSpinBox* m_affected = nullptr;
    std::shared_ptr<ThresholdCache> m_cache;
};

QDataStream& operator<<(QDataStream& stream, const KTColorEnhancerWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTColorEnhancerWidget::Params& params);
