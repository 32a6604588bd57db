#pragma once

// The settings of the colour temperature: a temperature in kelvin, the
// strength it is mixed in at and a green-magenta tint.
//
// Records come from documents, undo files and imports: every value is
// brought within its range on reading and in SetValue, and the preview reads
// the record, so the dialog and the layers give the same pixels.

#include "KTAdjustmentWidget.h"

#include <QDataStream>

class VLSpinBox;

class KTTemperatureWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 temperature = 6500; // 1000..40000
        qint32 tint = 0;           // -100..100
        qint32 strength = 50;      // 0..100

        // The 33-byte record: "VLTemperature 1.00000", temperature, tint,
        // strength.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream; the values read are
        // brought within their ranges.
        bool Read(QDataStream& stream);
        Params Clamped() const;
        bool operator==(const Params& o) const
        {
            return temperature == o.temperature && tint == o.tint && strength == o.strength;
        }
    };

    explicit KTTemperatureWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTTemperatureWidget() override;

    Params GetValue() const;
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    VLSpinBox* TemperatureBox() const { return m_temperature; }
    VLSpinBox* StrengthBox() const { return m_strength; }
    VLSpinBox* TintBox() const { return m_tint; }

signals:
    void ValueChanged();

public slots:
    void OnTemperatureChanged(int value);
    void OnTintChanged(int value);
    void OnStrengthChanged(int value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    VLSpinBox* m_temperature = nullptr;
    VLSpinBox* m_strength = nullptr;
    VLSpinBox* m_tint = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTTemperatureWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTTemperatureWidget::Params& params);
