#pragma once

// The settings of Color Replacement: a flood fill of the layer from one of
// its corners, within a tolerance, with a colour at an opacity. As an
// effect's panel it only edits the record; with the dialog frame it
// previews the fill on the source.

#include "KTAdjustmentWidget.h"

#include <KTRGBA32i.h>

#include <QColor>
#include <QDataStream>
#include <QPoint>

class KTCommonComboBox;
class QPushButton;
class VLColorDialog;
class VLSlider;
class VLSpinBox;

class KTReplaceColorWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    enum PositionType { LeftTop = 0, RightTop = 1, LeftBottom = 2, RightBottom = 3 };

    struct Params
    {
        qint32 tolerance = 0;
        qint32 positionType = LeftTop;
        QColor color = QColor(255, 255, 255, 255);
        qint32 opacity = 100;

        // The 45-byte record: "VLReplaceColor 1.00000", tolerance,
        // position, the colour as the stream writes a QColor, opacity.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream. A tolerance outside
        // 0..255 is kept within it, and so is an opacity outside 0..100.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const
        {
            return tolerance == other.tolerance && positionType == other.positionType && color == other.color
                   && opacity == other.opacity;
        }
    };

    // The fill's seed in an image of that size: the record's corner, the
    // left top for any other position.
    static QPoint SeedPoint(int positionType, const QSize& size);
    // The colour, opaque, with the opacity's alpha (opacity x 255 / 100).
    static KTRGBA32i FillPixel(const Params& params);
    // The tolerance (kept within 0..255) in each of the four bytes.
    static KTRGBA32i TolerancePixel(qint32 tolerance);

    explicit KTReplaceColorWidget(bool dialog, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTReplaceColorWidget() override;

    Params GetValue() const;
    // Shows the record without a signal; a position outside the list shows
    // no entry and stays in the record.
    void SetValue(const Params& params);
    void SetDestinationColor(const QColor& color);

    // The first entry whose position is the value; -1 for none.
    int GetPositionIndex(int positionType) const;
    // The position of an entry; 0 for -1 or an index past the entries.
    int GetPositionType(int index) const;

    KTCommonComboBox* PositionCombo() const { return m_position; }
    VLSlider* ToleranceSlider() const { return m_tolerance; }
    VLSlider* OpacitySlider() const { return m_opacity; }
    QPushButton* ColorButton() const { return m_color; }
    VLColorDialog* OpenDialog() const { return m_dialog; }

signals:
    void ValueChanged();
    void ColorDialogOpened(VLColorDialog* dialog);

public slots:
    void OnSourceToleranceChanged(int value);
    void OnSourcePosTypeChanged(int index);
    void OnDestinationColor();
    void OnCurrentColorChanged(const QColor& color);
    void OnDestinationOpacityChanged(int value);

protected:
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;

private:
    void FillSourcePositions();
    void Connect();
    void Disconnect();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    KTCommonComboBox* m_position = nullptr;
    VLSlider* m_tolerance = nullptr;
    VLSpinBox* m_toleranceBox = nullptr;
    VLSlider* m_opacity = nullptr;
    VLSpinBox* m_opacityBox = nullptr;
    QPushButton* m_color = nullptr;
    VLColorDialog* m_dialog = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTReplaceColorWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTReplaceColorWidget::Params& params);
