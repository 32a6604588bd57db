#pragma once

// The new guide dialog: the orientation, position and colour of one guide.
// The orientation, the colour preset and the custom colour of the last use
// stay for the rest of the program's run (class-wide), also when the dialog
// was cancelled; the position starts at 0 each time. The caller reads
// GetData() after an accepted run and creates the guide through the
// document window's KTDocumentGuides::CreateNewGuide.

#include <KTDialog.h>

#include <QColor>

class KTCommonComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class VLNewGuideDialog : public KTDialog
{
    Q_OBJECT

public:
    struct GuideData
    {
        int orientation = 1; // 1 horizontal, 2 vertical
        int position = 0;    // pixels
        QColor color;
    };

    explicit VLNewGuideDialog(QWidget* parent = nullptr);

    static const GuideData& GetData();
    static const QColor& GetCustomColor();
    // Makes color the custom colour and "Custom..." the current preset.
    void SetCustomColor(const QColor& color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void OnCurrentIndexChanged(int index);
    void OnHorizontalClicked(bool checked);
    void OnVerticalClicked(bool checked);
    void OnPositionChanged(const QString& text);

private:
    bool CallColorSelectionDialog(const int& index);
    void CheckPositionValue(const int& min, const int& max);
    void SetNewColor(const int& index);
    void SetupData();
    QColor EffectiveColor(int index) const;
    void FillSwatch(const QColor& color);

    static GuideData m_data;
    static int m_index;
    static QColor m_customColor;

    bool m_dataSet = false;
    QRadioButton* m_horizontal = nullptr;
    QRadioButton* m_vertical = nullptr;
    QLineEdit* m_position = nullptr;
    KTCommonComboBox* m_colorComboBox = nullptr;
    QLabel* m_colorLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
