/*
 * Holds the state behind an adjustment widget: the source and selection images, the preview engine
 * that works on them, the progress values and the parts of the dialog frame.
 */
#pragma once

#include <KTPreviewEngine.h>
#include <VLImage.h>

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QProgressBar;
class QWidget;
class VLDocumentView;

class KTAdjustmentWidgetPrivate
{
public:
    VLImageRGBA32 source;
    VLImageRGBA32 selection;
    QRect boundingRect;
    QPoint offset;
    // The engine holds the current source (it is dropped while cancelled).
    bool engineHasSource = false;
    int sourceGeneration = 0;
    int progressMin = 0;
    int progressMax = 0;
    int progressValue = 0;
    bool dialog = false;
    bool cancel = false;
    // Turns null by itself when the view is destroyed, so it needs a check before use.
    QPointer<VLDocumentView> view;
    // Declared after the images, so it is destroyed before them.
    KTPreviewEngine engine;
    QTimer progressTimer;

    // The frame, dialog mode only.
    QProgressBar* progress = nullptr;
    QWidget* content = nullptr;
    QCheckBox* previewSlider = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
