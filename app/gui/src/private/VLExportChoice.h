#pragma once

// The one engine behind the two quick-export twins (VLExportSettingsDialog
// and KTExportSettings): the three lists, the remembered rows, the custom
// entries and the following of the export presets. The twins differ only
// where Twin says so; their slots forward here.

#include <QSize>
#include <QVariant>

#include <functional>

class KTCommonComboBox;
class QWidget;

class VLExportChoice
{
public:
    enum Twin { DialogTwin, ToolBarTwin };

    VLExportChoice(QWidget* owner, Twin twin);

    // Filling, in the constructors' order: entries, remembered row,
    // "Custom". The owner connects its slots afterwards (ConnectTo).
    void FillSizes();
    void FillResolutions();
    void FillFormats();
    template <class Owner>
    void ConnectTo(Owner* owner);

    void ResolutionChosen(int row);
    void SizeChosen(int row);
    void FormatChosen(int row);
    void ResolutionInserted(int index);
    void ResolutionChanged(int index);
    void ResolutionRemoved(int index);
    void SizeInserted(int index);
    void SizeChanged(int index);
    void SizeRemoved(int index);

    // Rows 1 to count - 2 holding the value, or -1.
    int FindResolution(const QSize& size) const;
    int FindSize(qint64 bytes) const;

    QSize CurrentSize() const;
    int CurrentLimit() const;
    QString CurrentFormat() const;
    bool IsLosslessFormat() const;
    void Restore(int resolution, int size, int format);

    QWidget* q;
    Twin twin;
    KTCommonComboBox* m_pExportResolution = nullptr;
    KTCommonComboBox* m_pExportSize = nullptr;
    KTCommonComboBox* m_pExportFileFormat = nullptr;
    int resolutionRow = 0;
    int sizeRow = 0;
    int formatRow = 0;
    std::function<void()> indexesChanged;
    std::function<void()> customAdded;

private:
    void Announce(bool rememberCurrent, KTCommonComboBox* list, int* row);
    void Inserted(KTCommonComboBox* list, int* row, int index, const QString& text, const QVariant& value);
    void Removed(KTCommonComboBox* list, int* row, bool* attached, int index);
    bool CustomChosen(KTCommonComboBox* list, int* row, const std::function<bool(int*)>& ask);

    bool resolutionAttached = false;
    bool sizeAttached = false;
    // Set while this component adds a preset for its own custom entry.
    bool addingCustom = false;
};

#include "KTExportResolutions.h"
#include "KTExportSizes.h"
#include "KTCommonComboBox.h"

template <class Owner>
void VLExportChoice::ConnectTo(Owner* owner)
{
    if (KTExportSizes* sizes = KTExportSizes::GetInstance()) {
        QObject::connect(sizes, &KTExportSizes::Inserted, owner, &Owner::OnSizeInserted);
        QObject::connect(sizes, &KTExportSizes::Changhed, owner, &Owner::OnSizeChanged);
        QObject::connect(sizes, &KTExportSizes::Removed, owner, &Owner::OnSizeRemoved);
    }
    if (KTExportResolutions* resolutions = KTExportResolutions::GetInstance()) {
        QObject::connect(resolutions, &KTExportResolutions::Inserted, owner, &Owner::OnResolutionInserted);
        QObject::connect(resolutions, &KTExportResolutions::Changhed, owner, &Owner::OnResolutionChanged);
        QObject::connect(resolutions, &KTExportResolutions::Removed, owner, &Owner::OnResolutionRemoved);
    }
    QObject::connect(m_pExportSize, QOverload<int>::of(&KTCommonComboBox::currentIndexChanged), owner,
                     &Owner::OnSizeIndexChanged);
    sizeAttached = true;
    QObject::connect(m_pExportResolution, QOverload<int>::of(&KTCommonComboBox::currentIndexChanged), owner,
                     &Owner::OnResolutionIndexChanged);
    resolutionAttached = true;
    QObject::connect(m_pExportFileFormat, QOverload<int>::of(&KTCommonComboBox::currentIndexChanged), owner,
                     &Owner::OnFormatChanged);
}
