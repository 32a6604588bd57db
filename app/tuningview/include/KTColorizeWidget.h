#pragma once

// The settings of Colorize: one colour, chosen in the program's colour
// dialog (every colour tried there is previewed at once, and cancelling
// brings the earlier colour back), and an amount in percent.
//
// Records come from documents, undo files and imports: the amount is used
// within 0..100 whatever a damaged or foreign record holds.

#include "KTAdjustmentWidget.h"

#include <QColor>
#include <QDataStream>

class QPushButton;
class VLColorDialog;
class VLSlider;
class VLSpinBox;

class KTColorizeWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QColor color = QColor(255, 210, 255);
        qint32 amount = 25;

        // The 39-byte record: "VLColorizeFilter 1.00000", the colour as the
        // stream writes a QColor, and the amount.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const { return color == other.color && amount == other.amount; }
    };

    explicit KTColorizeWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTColorizeWidget() override;

    Params GetValue() const;
    // Shows the record without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    QPushButton* ColorButton() const { return m_color; }
    VLSpinBox* AmountBox() const { return m_amount; }
    VLSlider* AmountSlider() const { return m_slider; }
    // Tests and the gallery reach the colour dialog while it runs; null
    // otherwise.
    VLColorDialog* OpenDialog() const { return m_dialog; }

signals:
    void ValueChanged();
    // The colour dialog is open (before it runs modally).
    void ColorDialogOpened(VLColorDialog* dialog);

public slots:
    void OnColor();
    void OnCurrentColorChanged(QColor color);
    void OnAmountChanged(int value);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void SetColor(const QColor& color);
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QPushButton* m_color = nullptr;
    VLSlider* m_slider = nullptr;
    VLSpinBox* m_amount = nullptr;
    VLColorDialog* m_dialog = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTColorizeWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTColorizeWidget::Params& params);
