#pragma once

// The settings of a colour fill: a colour chosen in the program's colour
// dialog (tried colours previewed at once, a cancel brings the earlier one
// back) and an opacity, previewed through the engine's fill transformation.
// No adjustment of the plug-in creates it yet.

#include "KTAdjustmentWidget.h"

#include <KTRGBA32i.h>

#include <QColor>
#include <QDataStream>

class QPushButton;
class VLColorDialog;
class VLSlider;
class VLSpinBox;

class VLFillColorWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QColor color = Qt::black;
        qint32 opacity = 100;

        // The 34-byte record: "VLFillColor 1.00000", the colour as the
        // stream writes a QColor, and the opacity.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream; the opacity is kept
        // within 0..100.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const { return color == other.color && opacity == other.opacity; }
    };

    // The colour with the opacity's alpha (opacity x 255 / 100).
    static KTRGBA32i FillPixel(const Params& params);

    explicit VLFillColorWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VLFillColorWidget() override;

    Params GetValue() const;
    // Shows the record without a signal.
    void SetValue(const Params& params);
    void SetColor(const QColor& color);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    VLSpinBox* OpacityBox() const { return m_opacity; }

signals:
    void ValueChanged();
    void ColorDialogOpened(VLColorDialog* dialog);

public slots:
    void OnColor();
    void OnCurrentColorChanged(const QColor& color);
    void OnOpacityChanged(int value);

protected:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;

private:
    void Connect();
    void Disconnect();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QPushButton* m_color = nullptr;
    VLSlider* m_slider = nullptr;
    VLSpinBox* m_opacity = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const VLFillColorWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, VLFillColorWidget::Params& params);
