#pragma once

// The crop tool's option bar while a crop frame is edited: the reference
// point, the preset button with its menu of proportions and sizes, width and
// height fields (up to five digits each, "^[0-9]{0,5}$"), the angle (-180 to
// 180, "º"), the shield (on or off, colour, opacity), Delete or Hide for the
// cut-away pixels, the guide overlay and the buttons that apply the crop,
// cancel it or crop into a new document. The bar holds no crop logic.
//
// How the crop tool drives it:
// - it creates the bar without a parent, adds it to VLToolBarManager and
//   shows it while a frame exists;
// - SetupDefaultResolution() whenever a frame starts ("W x H" chosen,
//   ResolutionChanged(1));
// - GetResolution() tells how to read the fields: type 1 a size in pixels,
//   type 0 a proportion, width to height;
// - it keeps shield, colour, opacity, area and overlay among its own settings
//   and sets them back through the setters, which then emit their signals;
// - on Swap() it reads the exchanged GetWidth() and GetHight().
//
// Presets: "Ratio", "W x H" and five fixed proportions are built in; users
// add presets from the current fields ("New Crop Preset...") and delete them
// ("Delete Crop Preset...", or "All Crop Presets"). User presets live in
// "user_crop_resolutions.dat" of the user data folder, a "length + masked
// JSON" file (VLMaskedJsonFile.h).
//
// Decisions recorded here:
// - A damaged preset file loads no preset and is left as it is; saving goes
//   through a temporary file, so a failed or interrupted save keeps the old
//   file byte-identical (and stays silent: the menu still changes for this
//   run).
// - A menu entry finds its record by its own position among the entries, so
//   after a deletion every entry keeps selecting the preset it shows.

#include "VLCropPresetRecords.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QWidget>

class KTCommonComboBox;
class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QRegExpValidator;
class QToolButton;
class TransformationCenterPointControl;
class VLSpinBoxWithSlider;

class VLCropToolbarMain : public QWidget
{
    Q_OBJECT

public:
    static constexpr quint32 kUserPresetId = VLCropPresetRecords::kUserPresetId;

    explicit VLCropToolbarMain(QWidget* parent = nullptr);
    ~VLCropToolbarMain() override;

    int GetWidth() const;
    int GetHight() const;
    double GetAngle() const;
    int GetAnchor() const;
    int GetGuideOverlayType() const;
    bool IsDeleteArea() const;
    bool IsShieldEnabled() const;
    int GetShieldOpacity() const;
    QColor GetShieldColor() const;
    CropResolutionData GetResolution() const;
    void SetupDefaultResolution();

    // The preset menu (for the tool's own placement and for tests).
    QMenu* GetResolutionMenu() const { return m_pResolutionMenu; }

    // The file of the user presets (VLCropPresetRecords.h tells its form).
    static QString UserResolutionsPath();

signals:
    void AngleChanged(double angle);
    void WidthChanged(const QString& width);
    void HeightChanged(const QString& height);
    void ShieldEnabled(bool enabled);
    void ShieldColorChanged(const QColor& color);
    void ShieldOpacityChanged(int opacity);
    void DeleteAreaChanged(bool deleteArea);
    void GuideOverlayChanged(int type);
    void Commit();
    void Cancel();
    void NewDocument();
    void AnchorChanged(int anchor);
    void ResolutionChanged(int index);
    void EmitSetupDefaultResolution();
    void Swap();

public slots:
    void SetAngle(double angle);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetShieldEnabled(bool enabled);
    void SetShieldColor(const QColor& color);
    void SetShieldOpacity(int opacity);
    void SetDeleteArea(bool deleteArea);
    void SetGuideOverlayType(int type);
    void SetAnchor(int anchor);

private slots:
    void OnShieldColor();
    void OnShowResolutionMenu(bool checked);
    void OnResolutionChanged();
    void OnSwap();
    void OnNewCropPreset();
    void OnDeleteCropPreset();

private:
    void BuildForm();
    void ConnectFields(bool connect);
    void UpdateShieldSwatch();
    void InsertResolutionActions();
    QAction* NewResolutionAction(const QString& name);
    void ChooseResolution(QAction* action);
    void RestoreDefaultResolution();
    void LoadUserResolutions();
    void SaveUserResolutions();
    void RemoveUserResolutionsFile();

    QLabel* m_pPicture = nullptr;
    TransformationCenterPointControl* m_pAnchorManager = nullptr;
    QToolButton* m_pResolution = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QToolButton* m_pSwap = nullptr;
    QLineEdit* m_pHeight = nullptr;
    QDoubleSpinBox* m_pAngle = nullptr;
    QCheckBox* m_pShield = nullptr;
    QToolButton* m_pShieldColor = nullptr;
    VLSpinBoxWithSlider* m_pOpacity = nullptr;
    QRadioButton* m_pDeleteArea = nullptr;
    QRadioButton* m_pHideArea = nullptr;
    KTCommonComboBox* m_pGuideOverlay = nullptr;
    QToolButton* m_pCommit = nullptr;
    QToolButton* m_pCancel = nullptr;
    QToolButton* m_pToNewDocument = nullptr;
    QRegExpValidator* m_pSizeValidator = nullptr;
    QMetaObject::Connection m_widthLink;
    QMetaObject::Connection m_heightLink;

    QMenu* m_pResolutionMenu = nullptr;
    QList<QAction*> m_resolutionActions;
    QList<CropResolutionData> m_resolutions;
    int m_currentResolution = 1;
    int m_builtInCount = 0;
    QColor m_shieldColor = Qt::black;
};
