#pragma once

// One set of new-document settings: a template of the new-file dialog, and
// the process-wide record of the dialog's current settings, which every
// dialog shares for the whole run and the main window reads when it makes
// the new document. The record itself is never saved.

#include "TemplateEnums.h"

#include <QColor>
#include <QHash>
#include <QJsonObject>
#include <QString>

class VLTemplateItem
{
public:
    virtual ~VLTemplateItem() = default;

    // The stored form. A missing or unknown value takes the default of its
    // key; the name of a default tab's template is looked up in the table
    // of default names (English name to the name shown).
    virtual void FromJson(const QJsonObject& object, const QHash<QString, QString>& defaultNames);
    virtual void ToJson(QJsonObject& object) const;

    // The largest side of a new document in pixels and its largest
    // resolution in pixels per inch, as the dialog's fields allow them.
    static constexpr int kLargestSide = 30000;
    static constexpr int kLargestResolution = 1000;
    // Brings the size, the resolution and the guides into those ranges (a
    // side of at least one pixel); FromJson does so for every stored value.
    void KeepInDocumentRange();

    // Two templates of equal settings (the folder, the preview and the
    // clipboard flag left aside): the Recent list holds one of them.
    bool IsEqual(const VLTemplateItem& other) const;

    int templateType = TemplateEnums::Recent;
    int folderType = TemplateEnums::Recent;
    QString name;
    double width = 0;
    double height = 0;
    int sizeType = TemplateEnums::px;
    bool portrait = true;
    int resolution = 72;  // pixels per inch, whatever unit is shown
    int resolutionType = TemplateEnums::p_in;
    int colorModel = TemplateEnums::RGBA32;
    int colorContent = TemplateEnums::WhitePaper;
    QColor color = Qt::white;
    QString iconType;
    bool hasGuides = false;
    double actionArea = 0.9;
    double titleArea = 0.8;
    bool clipboard = false;
};

// The new-file dialog's current settings, made at load time.
VLTemplateItem& GetNewFileSettings();
