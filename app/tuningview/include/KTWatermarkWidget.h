#pragma once

// The settings panel of the Watermark layer effect: a line of text in a
// font and colour, turned by an angle and repeated in a grid of cells over
// the layer inside four margins, composed with a blend mode and an opacity.
// The widget draws nothing; the effect renders it (the adjustments plug-in).

#include "KTAdjustmentWidget.h"

#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QRect>
#include <QString>

class KTAngleSlider;
class KTCommonComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class VLColorDialog;
class VLSlider;
class KTFontDialog;

class KTWatermarkWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        Params();
        qint32 angle = 0;
        QFont font;
        QString text;
        QRect margins = QRect(QPoint(5, 5), QPoint(5, 5));
        QColor color = Qt::white;
        qint32 blendMode = 0;
        qint32 opacity = 100;
        qint32 horizontalCount = 1;
        qint32 verticalCount = 1;

        // "VLWatermark 1.00000", angle, margins, text, font, colour, mode,
        // opacity and the two counts.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream. Counts above 9 read as
        // 9 and negative ones as 0; the opacity is kept within 0..100.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const;
    };

    explicit KTWatermarkWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTWatermarkWidget() override;

    Params GetValue() const;
    // Shows the record without a signal.
    void SetValue(const Params& params);
    // Stores the colour and repaints the swatch; no signal.
    void SetColor(const QColor& color);

    static int BlendingIndexToMode(int index);
    static int BlendingModeToIndex(int mode);

    QLineEdit* TextEdit() const { return m_text; }
    QSpinBox* AngleBox() const { return m_angle; }
    KTAngleSlider* AngleSlider() const { return m_angleSlider; }
    QPushButton* ColorButton() const { return m_color; }
    // Tests and the gallery reach the dialogs while they run; null otherwise.
    VLColorDialog* OpenColorDialog() const { return m_colorDialog; }
    KTFontDialog* OpenFontDialog() const { return m_fontDialog; }

signals:
    void ValueChanged();
    // A dialog is open (before it runs modally).
    void DialogOpened(QWidget* dialog);

public slots:
    void OnAnglechanged(int value);
    void OnTextChanged(const QString& text);
    void OnLeftMarginChanged(int value);
    void OnRightMarginChanged(int value);
    void OnTopMarginChanged(int value);
    void OnBottomMarginChanged(int value);
    void OnSelectFont();
    void OnOpacityChanged(int value);
    void OnBlendingModeChanged(int index);
    void OnHrzTilesChanged(int value);
    void OnVrtTilesChanged(int value);
    void OnSelectColor();

protected:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;

private:
    void Connect();
    void Disconnect();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QLineEdit* m_text = nullptr;
    QPushButton* m_color = nullptr;
    QPushButton* m_selectFont = nullptr;
    QSpinBox* m_hrzTiles = nullptr;
    QSpinBox* m_vrtTiles = nullptr;
    KTAngleSlider* m_angleSlider = nullptr;
    QSpinBox* m_angle = nullptr;
    QSpinBox* m_left = nullptr;
    QSpinBox* m_top = nullptr;
    QSpinBox* m_right = nullptr;
    QSpinBox* m_bottom = nullptr;
    KTCommonComboBox* m_blend = nullptr;
    VLSlider* m_opacitySlider = nullptr;
    QSpinBox* m_opacity = nullptr;
    VLColorDialog* m_colorDialog = nullptr;
    KTFontDialog* m_fontDialog = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTWatermarkWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTWatermarkWidget::Params& params);
