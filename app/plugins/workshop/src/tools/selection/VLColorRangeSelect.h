#pragma once

// Select > Color Range: a modeless dialog over the current document that
// selects every composite pixel within the tolerance of one of the sampled
// colours. While it is open, canvas presses sample the composite, a reduced
// black-and-white preview is computed in the background, the document and
// the tool box are locked and the active tool is set aside (its implicit
// check taken by this tool's action, which refuses every change); closing
// gives everything back. Accept builds the full-size mask on the GUI thread
// and pushes one "Color range selection" row.
//
// Background work: at most one colour conversion and one preview run at a
// time; the newest sample and one more preview may wait (the task bits).

#include "VLGeneralTool.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPointF>

#include <functional>

class KTColorTransformBase;
class KTDocumentInterface;
class QAction;
class VLActivateAction;
class VLDocumentView;
class VLSelectColorRangeDialog;
struct KTRGBA32i;
template <class T, int TW, int TH>
class VLImage;

class VLColorRangeSelect : public VLGeneralTool
{
    Q_OBJECT

public:
    enum TaskFlag { ConversionRuns = 1, PreviewRuns = 2, SampleWaits = 4, PreviewDue = 8 };

    struct ConvertResult
    {
        QColor source;
        QColor display;
    };
    struct ColorRangeResult
    {
        QImage image;
    };

    VLColorRangeSelect();
    ~VLColorRangeSelect() override;

    void Initialize() override;
    void UpdateState() override;
    virtual VLActivateAction* CreateActivateAction();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether a pixel matches one of the colours (each channel within t).
    static bool MatchesAny(QRgb pixel, const QList<QColor>& colours, int tolerance);
    static ConvertResult ConvertColor(const KTColorTransformBase* transform, const QColor& colour);
    static ColorRangeResult ComputeRangePreview(const QList<QColor>& colours, int tolerance, const QSize& size,
                                                const VLImage<KTRGBA32i, 128, 128>& image);

    bool IsInactive() const { return !m_active; }
    VLSelectColorRangeDialog* GetDialog() const { return m_pDialog; }
    QAction* GetMenuAction() const { return m_pMenuAction; }
    VLActivateAction* GetActivateAction() const { return m_pActivateAction; }
    int GetTaskFlags() const { return m_taskFlags; }
    // Waits for the running conversion and preview, drops what waits and
    // the preview picture (closing does this).
    void WaitForTasks();
    // Test seam: run at the start of every colour conversion, on its pool
    // thread (null removes it).
    static void SetConversionHookForTesting(std::function<void()> hook);

public slots:
    void OnActivate();
    void OnAccepted();
    void OnRejected();
    void OnProcessPointSlot(const QPointF& point);
    void OnProcessColors();
    void OnToleranceChanged(int);
    void OnConversionRadyAt(int index);
    void OnConversionFinishedSlot();
    void OnSelectionRadyAt(int index);
    void OnSelectionFinishedSlot();
    void OnKeyPress(int key);

private:
    VLDocumentView* View() const;
    KTDocumentInterface* Document() const;
    void PreparePreview();
    void StartConversion(const QColor& colour);
    void StartPreview();
    void Deactivate();
    void ApplyColorRange();

    VLActivateAction* m_pActivateAction = nullptr;
    QAction* m_pMenuAction = nullptr;
    QAction* m_pSeparator = nullptr;
    VLSelectColorRangeDialog* m_pDialog = nullptr;
    QFutureWatcher<ConvertResult> m_conversionWatcher;
    int m_taskFlags = 0;
    QColor m_pendingColor;
    VLImage<KTRGBA32i, 128, 128>* m_pPreviewImage = nullptr;
    QFutureWatcher<ColorRangeResult> m_previewWatcher;
    QObject* m_pKeyHook = nullptr;
    double m_pixelRatio = 1.0;
    bool m_active = false;
    VLDocumentView* m_pView = nullptr;
};
