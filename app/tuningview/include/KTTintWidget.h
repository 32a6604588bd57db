#pragma once

// The settings of Tint: a black tone and a white tone, each chosen in the
// program's colour dialog (every colour tried there is previewed at once,
// and cancelling brings the earlier colour back), an amount in percent and
// the tint type (Average, NTSC, LUMA, RGB).
//
// Records come from documents, undo files and imports: the amount is
// brought within 0..100 on reading and in SetValue; a type outside 0..3 is
// kept and tints nothing (the preview and the conversion leave the pixels
// as they are).

#include "KTAdjustmentWidget.h"

#include <QColor>
#include <QDataStream>

class KTCommonComboBox;
class QPushButton;
class VLColorDialog;
class VLSlider;
class VLSpinBox;

class KTTintWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    enum Type { Average = 0, NTSC = 1, LUMA = 2, RGB = 3 };

    struct Params
    {
        QColor blackTone = QColor(5, 6, 8);
        QColor whiteTone = QColor(170, 209, 255);
        qint32 amount = 75;
        qint32 type = Average;

        // The 44-byte record: "VLTint 1.00000", the two tones as the stream
        // writes a QColor, the amount and the type.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream; the amount read within
        // 0..100.
        bool Read(QDataStream& stream);
        bool operator==(const Params& o) const
        {
            return blackTone == o.blackTone && whiteTone == o.whiteTone && amount == o.amount && type == o.type;
        }
    };

    explicit KTTintWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTTintWidget() override;

    Params GetValue() const;
    // Shows the record (its amount within 0..100) without a signal.
    void SetValue(const Params& params);

    static Type TypeByIndex(int index) { return Type(index); }
    static int IndexByType(Type type) { return int(type); }

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    QPushButton* ToneButton(bool white) const { return white ? m_white : m_black; }
    VLSpinBox* AmountBox() const { return m_amount; }
    VLSlider* AmountSlider() const { return m_slider; }
    KTCommonComboBox* TypeList() const { return m_type; }

signals:
    void ValueChanged();
    // A tone's colour dialog is open (before it runs modally).
    void ColorDialogOpened(VLColorDialog* dialog);

public slots:
    void OnBlackTone();
    void OnWhiteTone();
    void OnCurrentBlackToneChanged(const QColor& color);
    void OnCurrentWhiteToneChanged(const QColor& color);
    void OnAmountChanged(int value);
    void OnTypeChanged(int index);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void FillTintTypes();
    void SetTone(bool white, const QColor& color);
    void ChooseTone(bool white);
    void ToneTried(bool white, const QColor& color);
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QPushButton* m_black = nullptr;
    QPushButton* m_white = nullptr;
    VLSlider* m_slider = nullptr;
    VLSpinBox* m_amount = nullptr;
    KTCommonComboBox* m_type = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTTintWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTTintWidget::Params& params);
