#pragma once

// The New File dialog: nine tabs of document templates on the left, the
// settings of the new document on the right, and Save Template and Create.
// Choosing a template fills the settings; editing the settings changes the
// process-wide current settings (GetNewFileSettings); accepting stores the
// used settings as the newest Recent template and saves the user's
// templates. The main window keeps one instance and reads the accessors
// after an accepted run.
//
// Sizes: a side has 1 to 30000 pixels, the resolution 1 to 1000 pixels per
// inch within what the size allows. A value out of range is replaced by the
// nearest bound a moment after its editing ends (so the click that ended it
// is done), with one message; until then Create and Save Template do
// nothing.

#include "KTDialog.h"
#include "VLTemplateItem.h"

#include <QHash>
#include <QList>
#include <QModelIndex>
#include <QString>

class KTCommonComboBox;
class QJsonArray;
class QJsonObject;
class QItemSelection;
class QItemSelectionModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class VLTemplatesModel;

class VLNewFileDialog : public KTDialog
{
    Q_OBJECT
public:
    explicit VLNewFileDialog(QWidget* parent = nullptr);
    ~VLNewFileDialog() override;

    QString GetDocumentName() const;
    int GetWidth() const;
    int GetHeight() const;
    int GetResolution() const;
    QColor GetContentColor() const;
    int GetColorProfileIndex() const;
    bool HasGuides() const;
    double GetActionArea() const;
    double GetTitleArea() const;

    // Converts a size text between units (SizeType values) at a resolution
    // in pixels per inch.
    static QString ConvertSizeText(const QString& text, double resolution, int from, int to);
    static QString GetSizePattern(int unit);
    double GetMinimumResolution() const;
    double GetMaximumResolution() const;

    // The nine lists, by TemplateType (for the tests and the gallery).
    const QList<VLTemplateItem*>& Templates(int type) const { return m_templates[type]; }
    QTableView* View(int type) const { return m_views.value(type); }
    VLTemplatesModel* Model(int type) const { return m_models.value(type); }
    int CurrentFolder() const { return m_currentFolder; }
    int CurrentCell() const { return m_currentCell; }
    bool IsCorrectionPending() const { return m_correctionTimer != 0; }

    static QString UserTemplatesPath();
    static QString DefaultTemplatesPath();
    // Another default templates file (tests); empty for the installed one.
    static void SetDefaultTemplatesPath(const QString& path);
    // The object a template file holds; false when there is none or it is
    // damaged.
    static bool ReadTemplateFile(const QString& path, QJsonObject* object);

public slots:
    void CheckClipboard();
    void OnPhoto();
    void OnDigitalPainting();
    void OnLandscape();
    void OnProductDesign();
    void OnDesktop();
    void OnDCI();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private slots:
    void OnWidthEditFinished();
    void OnHeightEditFinished();
    void OnResolutionEditFinished();
    void OnContentChanged(int index);
    void OnNameEditFinished();
    void OnSizeTypeChanged(int index);
    void OnOrientationChanged();
    void OnResolutionTypeChanged(int index);
    void OnColorButtonClicked();
    void OnAccepted();
    void OnSaveCustomTemplate();
    void OnDeleteCustomTemplate(QModelIndex index);
    void OnTemplateIconReady(void* pKey);

private:
    void BuildForm();
    void InitDefaultNames();
    void FillContentCombo();
    void LoadDefaultTemplates();
    void LoadUserTemplates();
    void SaveUserTemplates();
    void CreateTemplateModels();
    void CreateTemplateView(VLTemplatesModel* model, int type);
    void RefreshModel(int type);
    void FindQuickLaunchPresets();
    void QuickLaunch(int type);
    void ConnectFields();
    void DisconnectFields();
    void ConnectButtons(bool connect);
    void ClearTemplateSelection();
    void SelectCell(int type, int cell);
    void OnTemplateSelectionChanged(const QItemSelection& selection, QItemSelectionModel* selectionModel);
    void ApplyTemplate(const VLTemplateItem& item);
    void PaintSwatch(const QBrush& brush);
    void SetSizeValidators(int unit);
    void ShowResolution();
    void SizeEditFinished(QLineEdit* field, int fieldIndex);
    void DropTemplateName();
    void StartCorrection(int field);
    void ShowRangeMessage(const QString& minimum, const QString& maximum, int unit);
    void FillTemplateList(const QJsonArray& array, QList<VLTemplateItem*>& list);
    QTableView* FindTemplateView(void* key) const;

    QTabWidget* m_tabWidget = nullptr;
    QList<QWidget*> m_tabs;
    QLabel* m_pTitleLabel = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pWidth = nullptr;
    QLineEdit* m_pHeight = nullptr;
    KTCommonComboBox* m_pSizeType = nullptr;
    QLineEdit* m_pResolution = nullptr;
    KTCommonComboBox* m_pResolutionType = nullptr;
    QToolButton* m_pPortpaitOrientation = nullptr;
    QToolButton* m_pLandscapeOrientation = nullptr;
    KTCommonComboBox* m_pColorMode = nullptr;
    KTCommonComboBox* m_pColorContent = nullptr;
    QToolButton* m_pColor = nullptr;
    KTCommonComboBox* m_pColorProfile = nullptr;
    QPushButton* m_pSaveTemplateBtn = nullptr;
    QPushButton* m_pCreateBtn = nullptr;

    QList<VLTemplateItem*> m_templates[TemplateEnums::kTemplateTypeCount];
    QHash<int, VLTemplatesModel*> m_models;
    QHash<int, QTableView*> m_views;
    QItemSelectionModel* m_currentSelection = nullptr;
    QModelIndex m_quickLaunch[TemplateEnums::kTemplateTypeCount];
    bool m_quickLaunchFlag = false;
    QHash<QString, QString> m_defaultNames;
    int m_previousSizeType = TemplateEnums::px;
    // The name of the template last applied: a size changed away from the
    // template's drops it from the name field, unless the user renamed it.
    QString m_templateName;
    int m_currentFolder = TemplateEnums::Photo;
    int m_currentCell = 0;
    bool m_fieldsConnected = false;
    bool m_buttonsConnected = false;

    // The range correction under way.
    int m_correctionTimer = 0;
    int m_correctionField = 3;
    QString m_minimumText;
    QString m_maximumText;
    QString m_correctedText;
    int m_correctionSizeType = 0;
    int m_rememberedSizeType = 0;
    int m_rememberedColorMode = 0;
    int m_rememberedContent = 0;

    QTableView* m_awaitingRepaint = nullptr;
    int m_repaintTimer = 0;
};
