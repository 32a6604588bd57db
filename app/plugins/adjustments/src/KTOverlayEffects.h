#pragma once

// The layer effects that draw onto the layer: Sign (a picture file placed
// by alignment inside margins) and Watermark (a turned line of text in a
// grid of cells), and Color Replacement (a flood fill from a corner). None
// has a job: Process draws straight into the caller's image. Their records
// are their panels' records in role 1.

#include "KTRecordAdjustment.h"

#include <KTReplaceColorWidget.h>
#include <KTSignWidget.h>
#include <KTWatermarkWidget.h>

class QSignalMapper;

// The overlay placement of one picture onto an area of the target, cropped
// to the area by the alignment, composed within the clip only.
namespace KTOverlayPlacement {

struct Margins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The scale of a preview: image width / full width when the full size is
// given and differs; 1 otherwise.
double Scale(const QSize& image, const QSize& full);
// Each margin times the scale, rounded half up.
Margins Scaled(const QRect& margins, double scale);
// The picture's rectangle in the area and the source part it shows, before
// the clip; false when the area is empty. An alignment without a horizontal
// (vertical) flag places as left (top).
bool Place(const QSize& picture, const QRect& area, int alignment, QRect* source, QRect* target);
// Places and composes the picture onto the area of the target within clip.
void Draw(VLImageRGBA32& target, const VLImageRGBA32& picture, const QRect& area, const QRect& clip, int alignment,
          int mode, int opacity);
// The picture scaled by s (unscaled when s is 1 or the scaling fails).
VLImageRGBA32 ScaledPicture(const VLImageRGBA32& picture, double scale);

} // namespace KTOverlayPlacement

class KTSign : public KTRecordAdjustment<void, KTSignWidget>
{
    Q_OBJECT

public:
    explicit KTSign(QObject* parent = nullptr);
    ~KTSign() override;

    int GetFlags() const override { return MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override {}
    void UpdateActionState() override {}
    bool Process(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

    // The picture of a file, read anew on every call: empty for anything
    // but a readable regular file (a pipe or a device would block the
    // composition), then scaled by s.
    static VLImageRGBA32 LoadSign(const QString& fileName, double scale);
    static void DrawSign(VLImageRGBA32& target, const VLImageRGBA32& sign, const QRect& clip, int alignment,
                         const KTOverlayPlacement::Margins& margins, int mode, int opacity);

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QSignalMapper* m_mapper = nullptr;
};

class KTWatermark : public KTRecordAdjustment<void, KTWatermarkWidget>
{
    Q_OBJECT

public:
    explicit KTWatermark(QObject* parent = nullptr);
    ~KTWatermark() override;

    int GetFlags() const override { return MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    void CreateActions() override {}
    void UpdateActionState() override {}
    bool Process(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;

    // The text turned by angle, at most the limit's size / s, then scaled
    // by s; empty for an empty text.
    static VLImageRGBA32 RenderText(const QString& text, const QFont& font, const QColor& color, int angle,
                                    const QRect& limit, double scale);
    // One copy of the text centred in each cell; counts below 1 draw
    // nothing.
    static void DrawTiles(VLImageRGBA32& target, const VLImageRGBA32& text, const QRect& clip, int alignment,
                          const KTOverlayPlacement::Margins& margins, int mode, int opacity, int horizontalCount,
                          int verticalCount);

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QSignalMapper* m_mapper = nullptr;
};

class KTReplaceColor : public KTRecordAdjustment<void, KTReplaceColorWidget>
{
    Q_OBJECT

public:
    explicit KTReplaceColor(QObject* parent = nullptr);
    ~KTReplaceColor() override;

    int GetFlags() const override { return MayBeEffect; }
    QWidget* CreateWidget(const QString& session) override;
    // A plain action in no menu, enabled when the adjustment can apply.
    void CreateActions() override;
    void UpdateActionState() override;
    // The whole connected area from the record's corner, whatever the clip.
    bool Process(const QString& session, QImage* image, const QRect& rect, const QSize& size) override;
    bool Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size) override;
    QAction* GetAction() const { return m_action; }

public slots:
    void OnParamChangedFromUser(QString sessionID) { ParamChangedFromUser(sessionID); }

private:
    QSignalMapper* m_mapper = nullptr;
    QAction* m_action = nullptr;
};
