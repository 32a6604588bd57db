#pragma once

// The settings panel of the Sign layer effect: a picture file placed on the
// layer by a horizontal and a vertical alignment inside four margins, and
// composed with a blend mode and an opacity. The widget draws nothing; the
// effect renders it (the adjustments plug-in).

#include "KTAdjustmentWidget.h"

#include <QDataStream>
#include <QRect>
#include <QString>

class KTCommonComboBox;
class QLineEdit;
class QPushButton;
class VLSlider;
class VLSpinBox;

class KTSignWidget : public KTAdjustmentWidget
{
    Q_OBJECT

public:
    struct Params
    {
        qint32 alignment = 0x21;
        QString fileName;
        QRect margins = QRect(QPoint(5, 5), QPoint(5, 5));
        qint32 blendMode = 0;
        qint32 opacity = 100;

        // "VLSign 1.00000", alignment, margins, file name, mode, opacity:
        // 46 + 2n bytes for a name of n characters.
        bool Write(QDataStream& stream) const;
        // False for another text or a short stream.
        bool Read(QDataStream& stream);
        bool operator==(const Params& other) const;
    };

    explicit KTSignWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KTSignWidget() override;

    Params GetValue() const;
    // Shows the record without a signal; the record keeps values that the
    // combos cannot show.
    void SetValue(const Params& params);

    // The file chosen in the file dialog; empty when cancelled or when no
    // picture format is readable.
    QStringList GetOpenFileNames();
    void SetHorizontalAlignment(Qt::Alignment alignment);
    void SetVerticalAlignment(Qt::Alignment alignment);

    static int BlendingIndexToMode(int index);
    static int BlendingModeToIndex(int mode);

    KTCommonComboBox* HorizontalCombo() const { return m_horizontal; }
    KTCommonComboBox* VerticalCombo() const { return m_vertical; }
    KTCommonComboBox* BlendCombo() const { return m_blend; }
    QLineEdit* FileEdit() const { return m_file; }

signals:
    void ValueChanged();

public slots:
    void OnHorizontalAlignmentChanged(int index);
    void OnVerticalAlignmentChanged(int index);
    void OnLeftMarginChanged(int value);
    void OnRightMarginChanged(int value);
    void OnTopMarginChanged(int value);
    void OnBottomMarginChanged(int value);
    void OnSelectFileName();
    // A name typed into the image field: taken when it names a file,
    // refused with a word otherwise; an emptied field takes the image away.
    void OnFileNameEdited();
    void OnOpacityChanged(int value);
    void OnBlendingModeChanged(int index);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void Reset() override;
    KTPreviewEngine::Kernel MakeJob() const override;

private:
    void Connect();
    void Disconnect();
    void Announce();

    Params m_params;
    QList<QMetaObject::Connection> m_connections;
    QLineEdit* m_file = nullptr;
    QPushButton* m_select = nullptr;
    KTCommonComboBox* m_horizontal = nullptr;
    KTCommonComboBox* m_vertical = nullptr;
    VLSpinBox* m_left = nullptr;
    VLSpinBox* m_top = nullptr;
    VLSpinBox* m_right = nullptr;
    VLSpinBox* m_bottom = nullptr;
    KTCommonComboBox* m_blend = nullptr;
    VLSlider* m_opacitySlider = nullptr;
    VLSpinBox* m_opacity = nullptr;
};

QDataStream& operator<<(QDataStream& stream, const KTSignWidget::Params& params);
QDataStream& operator>>(QDataStream& stream, KTSignWidget::Params& params);
