#pragma once

// The settings of the photo filter: a filter colour, chosen in the
// program's colour dialog (every colour tried there is previewed at once,
// and cancelling brings the earlier colour back) or from 21 named presets
// ("Custom" for a colour that matches none), and a density in percent.
//
// Records come from documents, undo files and imports: the density is
// brought within 0..100 on reading and in SetValue, so the record, the
// controls, the preview and the layers hold one value.

#include "KTAdjustmentWidget.h"

#include <QColor>
#include <QDataStream>

class KTCommonComboBox;
class QPushButton;
class VLColorDialog;
class VLSlider;
class VLSpinBox;

class KTPhotoFilterWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        QColor color = QColor(QStringLiteral("#EBB113"));
        qint32 density = 50;

        // The 36-byte record: "VLPhotoFilter 1.00000", the colour as the
        // stream writes a QColor, and the density.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream; the density read is
        // brought within 0..100.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const { return color == other.color && density == other.density; }
    };

    explicit KTPhotoFilterWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTPhotoFilterWidget() override;

    Params GetValue() const;
    // Shows the record (its density within 0..100) without a signal.
    void SetValue(const Params& params);

    void ConvertImage(VLImageRGBA32& image, const VLImageRGBA32& selection, const QPoint& offset,
                      const QRect& rect) override;

    QPushButton* ColorButton() const { return m_color; }
    VLSpinBox* DensityBox() const { return m_density; }
    KTCommonComboBox* PresetList() const { return m_presets; }

signals:
    void ValueChanged();
    // The colour dialog is open (before it runs modally).
    void ColorDialogOpened(VLColorDialog* dialog);

public slots:
    void OnColor();
    void OnCurrentColorChanged(const QColor& color);
    void OnDensityChanged(int value);
    void OnPresetChanged(int index);

private:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;
    void Connect();
    void Disconnect();
    void FillPresets();
    void UpdatePresetIndex(const QColor& color);
    void SetColor(const QColor& color);
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QPushButton* m_color = nullptr;
    VLSlider* m_slider = nullptr;
    VLSpinBox* m_density = nullptr;
    KTCommonComboBox* m_presets = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTPhotoFilterWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTPhotoFilterWidget::Params& params);
