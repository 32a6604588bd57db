#pragma once

// The brush settings panel: the eight settings pages of the active tool's
// current brush (a page list on the left, the chosen page on the right), a
// stroke preview below them and the buttons that manage the tool's brush
// presets. The panel stores no setting of its own: every page reads the
// current brush and writes each change straight into it. Other components
// connect to the panel by the textual signatures of its signals and slots,
// so their names and parameter types stay as they are.

#include <QWidget>

class BrushPreview;
class IBrush;
class QListWidgetItem;
class QMenu;
class QAction;
class VLAirbrush;
class VLBrushTipShape;
class VLColorDynamics;
class VLDualBrush;
class VLScattering;
class VLShapeDynamics;
class VLTexture;
class VLTransfer;
struct VLBrushSettingsForm;

class VLBrushSettings : public QWidget
{
    Q_OBJECT

public:
    enum PageType {
        BrushTipShape = 0,
        ShapeDynamics = 1,
        Scattering = 2,
        Texture = 3,
        DualBrush = 4,
        ColorDynamics = 5,
        Airbrush = 6,
        Transfer = 7
    };

    explicit VLBrushSettings(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~VLBrushSettings() override;

    IBrush* GetCurrentBrush() const { return m_brush; }
    bool AddBrush(IBrush* brush);
    void RemoveBrush(IBrush* brush);
    void Clear();
    void SetOnlySelectionBrush(IBrush* brush);
    void AddPage(PageType page);
    void EnableDynamicProperty(PageType page, bool enable);
    bool IsDynamicPropertyEnabled(PageType page);
    PageType GetCurrentRow();
    void SetCurrentRow(PageType page);
    void LoadDualBrushSettings(bool enable, int index);
    void SetHardnessVisibility(bool visible);
    void SetSpacingVisibility(bool visible);
    void SetOpacityVisibility(bool visible);
    void SetOpacityLabelText(const QString& text);
    void SetFlowVisibility(bool visible);
    void EnableImportFromDocument(bool enable);
    void EnableImportFromClipboard(bool enable);
    void EnableImportFromFile(bool enable);
    void EnableSave(bool enable);
    void EnableRestore(bool enable);

    // The pages and the preview, for the tools' bars and for tests.
    VLBrushTipShape* GetBrushTipShape() const { return m_tipShape; }
    VLShapeDynamics* GetShapeDynamics() const { return m_shapeDynamics; }
    VLScattering* GetScattering() const { return m_scattering; }
    VLTexture* GetTexture() const { return m_texture; }
    VLDualBrush* GetDualBrush() const { return m_dualBrush; }
    VLColorDynamics* GetColorDynamics() const { return m_colorDynamics; }
    VLAirbrush* GetAirbrush() const { return m_airbrush; }
    VLTransfer* GetTransfer() const { return m_transfer; }
    BrushPreview* GetPreview() const;
    QMenu* GetImportMenu() const { return m_importMenu; }

signals:
    void BrushParameterChanged(IBrush* brush);
    void CurrentBrushChanged(IBrush* brush);
    void ImportFromFiles(QStringList files);
    void ImportFromDocument();
    void ImportFromClipboard();
    void LoadDefaultBrushes(QStringList files);
    void SaveDefaultBrushes();
    void OpacityChanged(int opacity);
    void SizeChanged(int size);
    void SpacingChanged(int spacing);
    void HardnessChanged(int hardness);
    void RoundnessChanged(int roundness);
    void AngleChanged(int angle);
    void HardnessEnabled(bool enabled);
    void DeletePreset(int checked);
    void NewBrush(IBrush* brush);
    void BrushAdded(IBrush* brush);
    void BrushRemoved(IBrush* brush);
    void ClearBrushSet();
    void SignalSetCurrentBrush(IBrush* pBrush);
    void CurrentBrushIndexChanged(int index);
    void DefaultSettingsChanged();
    void DualBrushEnableChanged(bool on);
    void DualBrushPatternChanged(int index);

public slots:
    void BrushParamsChanged(IBrush* brush);
    void UpdateBrushPreview(IBrush* pBrush);
    // The preview's copy of the brush goes back to the brush factory (before
    // the plug-ins, and the factory with them, unload).
    void ReleasePreviewBrush();
    void OnImportFromFile();
    void OnLoadDefaultBrushes();
    bool SetCurrentBrush(IBrush* pBrush);
    void NextBrush();
    void PreviousBrush();
    void FirstBrush();
    void LastBrush();
    void IncreaseBrush();
    void ShrinkBrush();
    void Increase25Brush();
    void Shrink25Brush();
    void SetOpacity(int opacity);
    void SetSize(int size);
    void SetHardness(int hardness);
    void SetSpacing(int spacing);
    void SetAntialiasing(bool on);
    void SetRoundness(int roundness);
    void SetAngle(int angle);

private slots:
    void OnSetEnablePage(QListWidgetItem* item);
    void SaveAsDefaultSettings();
    void RestoreDefaultSettings();

private:
    void BuildForm();
    void OnCurrentRowChanged(int row);
    void OnEnabledDynamics(int page, bool on);
    void EnableDefaultButtons();
    void EnableDeleteForBrush();
    void ReadPages(IBrush* brush);
    QStringList AskForBrushFiles();
    QWidget* PageWidget(int page) const;
    QString PageTitle(int page) const;

    VLBrushSettingsForm* m_form;
    VLBrushTipShape* m_tipShape = nullptr;
    VLShapeDynamics* m_shapeDynamics = nullptr;
    VLScattering* m_scattering = nullptr;
    VLTexture* m_texture = nullptr;
    VLDualBrush* m_dualBrush = nullptr;
    VLColorDynamics* m_colorDynamics = nullptr;
    VLAirbrush* m_airbrush = nullptr;
    VLTransfer* m_transfer = nullptr;
    QMenu* m_importMenu = nullptr;
    QAction* m_importFromDocument = nullptr;
    QAction* m_importFromClipboard = nullptr;
    QAction* m_importFromFile = nullptr;
    IBrush* m_brush = nullptr;
};
