#pragma once

// "New group from layers": the name, blend mode, colour label and opacity
// of the group that is about to wrap the selected layers. The result starts
// with the constructor's values and changes only on acceptance. The class
// also holds the table of layer colour labels that the layers list's
// "Color" menu shows.

#include <KTDialog.h>

#include <QColor>
#include <QPair>
#include <QString>

class KTCommonComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class VLSpinBoxWithSlider;

class VLGroupDialog : public KTDialog
{
    Q_OBJECT
public:
    enum Color {
        NoColor = 0,
        Red = 1,
        Orange = 2,
        Yellow = 3,
        Green = 4,
        Blue = 5,
        Violet = 6,
        Magenta = 7,
    };
    Q_ENUM(Color)

    struct GroupData
    {
        QString name;
        int mode = 100;
        Color color = NoColor;
        double opacity = 1.0; // 0 to 1
    };

    // mode 100 is pass-through; opacity is shown as int(opacity * 100) %.
    explicit VLGroupDialog(QString name = QString(), int mode = 100, Color color = NoColor, double opacity = 100.0,
                           QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    GroupData GetData() const;

    // The translated name and the theme colour of a label; any other value
    // gives an empty name and Qt::transparent.
    static QPair<QString, QColor> GetGroupColor(Color color);

private slots:
    void Accept() override;
    void Reject() override;

private:
    void FillModes();
    void FillColors();
    void SetData();

    GroupData m_data;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_nameLineEdit = nullptr;
    QLabel* m_blendModeLabel = nullptr;
    KTCommonComboBox* m_modeComboBox = nullptr;
    QLabel* m_opacityLabel = nullptr;
    VLSpinBoxWithSlider* m_opacitySpinBox = nullptr;
    QLabel* m_colorLabel = nullptr;
    KTCommonComboBox* m_colorComboBox = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
