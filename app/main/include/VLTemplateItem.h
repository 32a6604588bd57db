#pragma once

// One set of new-document settings: a template of the new-file dialog, and
// the process-wide record of the dialog's current settings, which every
// dialog shares for the whole run and the main window reads when it makes
// the new document. The record itself is never saved.

#include "TemplateEnums.h"

#include <QColor>
#include <QString>

class VLTemplateItem
{
public:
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
