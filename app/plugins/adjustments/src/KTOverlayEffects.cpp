/*
 * Composes a picture file or a rotated text onto an image, and flood fills a colour from a seed
 * point, each with the parameters stored for a session. For both overlays, Process derives a scale
 * from the image and the full size, brings the picture and its margins to that scale, and passes
 * them to the placement helpers, which align, crop, clip and compose. The overlays' QImage
 * overloads go through a tiled copy and back, while the colour fill works on either image type
 * directly. Parameters are read from the session's roles on every call, and no loaded or rendered
 * picture is kept between calls.
 */
#include "KTOverlayEffects.h"

#include <KTFloodFillHelper.h>
#include <VLCompose.h>
#include <VLConvertImage.h>
#include <VLDrawText.h>
#include <VLFileBookmark.h>
#include <VLImageFileManager.h>
#include <VLImageFileReader.h>
#include <VLTransformImage.h>
#include <VLUID.h>

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSignalMapper>
#include <QTransform>

#include <algorithm>

namespace KTOverlayPlacement {

// Only the widths are compared, so the result fits both axes when the image keeps the full size's
// proportions: 500 pixels out of 2000 give 0.25. An empty full size counts as unscaled, which also
// keeps zero out of the division.
double Scale(const QSize& image, const QSize& full)
{
    if (full.isEmpty() || full == image)
        return 1.0;
    return double(image.width()) / double(full.width());
}

// The QRect merely carries four numbers: its right() and bottom() are taken as margins, not as
// edges. At scale 0.25 a margin of 10 becomes int(2.5 + 0.5) = 3.
Margins Scaled(const QRect& margins, double scale)
{
    const auto scaled = [scale](int margin) { return int(margin * scale + 0.5); };
    return {scaled(margins.left()), scaled(margins.top()), scaled(margins.right()), scaled(margins.bottom())};
}

namespace {

enum class Side { Low, Middle, High };

// The flags tested in their order; none of them: the low side.
Side SideOf(int alignment, int low, int middle, int high)
{
    if (alignment & low)
        return Side::Low;
    if (alignment & middle)
        return Side::Middle;
    if (alignment & high)
        return Side::High;
    return Side::Low;
}

// One axis: the source span [first, last] cropped to the area's extent, and
// the destination span in [areaFirst, areaLast].
void PlaceAxis(int length, int areaFirst, int areaLast, Side side, int* first, int* last, int* destFirst,
               int* destLast)
{
    // Spans include both ends, as QRect's edges do, hence the + 1 here and the - 1 for the last
    // source pixel.
    const int extent = areaLast - areaFirst + 1;
    *first = 0;
    *last = length - 1;
    if (extent < length) {
        const int d = length - extent;
        if (side == Side::Low) {
            *last -= d;
        } else if (side == Side::Middle) {
            // An odd excess loses its extra pixel at the far end: length 10 in extent 7 gives d =
            // 3 and q = 1, so the source runs from 1 to 7.
            const int q = d / 2;
            *first += q;
            *last -= d - q;
        } else {
            *first += d;
        }
    }
    // One less than the number of pixels kept. After the crop it is at most extent - 1, so the
    // free space f below cannot be negative.
    const int span = *last - *first;
    if (side == Side::Low) {
        *destFirst = areaFirst;
        *destLast = areaFirst + span;
    } else if (side == Side::Middle) {
        // Splitting f this way keeps the destination exactly as long as the source. Four pixels in
        // the area 0 to 6 give span 3, f = 3 and q = 1, so they land on 1 to 4.
        const int f = (extent - 1) - span;
        const int q = f / 2;
        *destFirst = areaFirst + q;
        *destLast = areaLast - (f - q);
    } else {
        *destLast = areaLast;
        *destFirst = areaLast - span;
    }
}

} // namespace

// On success source and target have equal sizes, so composing never has to stretch. The axes are
// independent: a picture can be cropped in width and centred in height. On false both outputs are
// left unwritten.
bool Place(const QSize& picture, const QRect& area, int alignment, QRect* source, QRect* target)
{
    if (area.isEmpty() || picture.isEmpty())
        return false;
    int sl, sr, st, sb, dl, dr, dt, db;
    PlaceAxis(picture.width(), area.left(), area.right(), SideOf(alignment, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight),
              &sl, &sr, &dl, &dr);
    PlaceAxis(picture.height(), area.top(), area.bottom(),
              SideOf(alignment, Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom), &st, &sb, &dt, &db);
    *source = QRect(QPoint(sl, st), QPoint(sr, sb));
    *target = QRect(QPoint(dl, dt), QPoint(dr, db));
    return true;
}

// The area alone decides the position and the clip only limits what is written, so pieces drawn
// with different clips fit together.
void Draw(VLImageRGBA32& target, const VLImageRGBA32& picture, const QRect& area, const QRect& clip, int alignment,
          int mode, int opacity)
{
    QRect source;
    QRect placed;
    if (!Place(QSize(picture.Width(), picture.Height()), area, alignment, &source, &placed))
        return;
    const QRect drawn = placed & clip;
    if (drawn.isEmpty())
        return;
    // Each source edge moves in by what the clip took from the same placed edge. With source 0 to
    // 99 placed at 50 to 149 and a clip ending at 99, the right edge becomes 99 - (149 - 99) = 49,
    // which leaves 50 columns on both sides.
    const QRect part(QPoint(source.left() + (drawn.left() - placed.left()), source.top() + (drawn.top() - placed.top())),
                     QPoint(source.right() - (placed.right() - drawn.right()),
                            source.bottom() - (placed.bottom() - drawn.bottom())));
    // Opacity is a percentage here and a fraction for Compose; the clamp turns a stored 150 into
    // 1.0.
    Compose(picture, part, mode, target, drawn, std::clamp(opacity, 0, 100) * 0.01, false);
}

VLImageRGBA32 ScaledPicture(const VLImageRGBA32& picture, double scale)
{
    if (picture.Width() <= 0 || picture.Height() <= 0 || scale == 1.0)
        return picture;
    QTransform transform;
    transform.scale(scale, scale);
    const QRect size = transform.mapRect(QRect(0, 0, picture.Width(), picture.Height()));
    // A size that rounds to nothing, like a failed transform below, falls back to the unscaled
    // picture.
    if (size.isEmpty())
        return picture;
    VLImageRGBA32 scaled(size.width(), size.height(), false);
    scaled.Fill(KTRGBA32i(0u));
    if (!TransformImage(picture, transform, scaled, QRect()))
        return picture;
    return scaled;
}

} // namespace KTOverlayPlacement

namespace {

// Runs a tiled-image draw over a QImage: converted, drawn, converted back.
template <class Draw>
bool OverlayOnQImage(QImage* image, Draw draw)
{
    // Having nothing to draw on counts as success. The draw's own return value is not looked at
    // either.
    if (!image || image->isNull())
        return true;
    VLImageRGBA32 tiled = ConvertImage(*image);
    draw(tiled);
    *image = ConvertImage(tiled);
    return true;
}

} // namespace

// Sign

KTSign::KTSign(QObject* parent) : KTRecordAdjustment(tr("Sign"), VLUID::ADJ_SIGN, parent), m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTSign::OnParamChangedFromUser);
}

KTSign::~KTSign()
{
    // The mapper is also a child of this object; deleting it here removes it from the children, so
    // QObject's destructor does not delete it again.
    delete m_mapper;
}

QWidget* KTSign::CreateWidget(const QString& session)
{
    KTSignWidget* widget = MakeWidget(session);
    // map() without arguments finds the widget through sender(), so this must stay a direct signal
    // connection; the mapping below then turns the widget into its session id.
    connect(widget, &KTSignWidget::ValueChanged, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    return widget;
}

// The reader is chosen by the file's suffix, not by its contents. A missing file, a suffix without
// a reader and a failed read all yield a default-constructed image instead of an error.
VLImageRGBA32 KTSign::LoadSign(const QString& fileName, double scale)
{
    VLImageRGBA32 sign;
    VLImageFileManager* manager = VLImageFileManager::GetInstance();
    const QFileInfo info(fileName);
    // Only a regular file reaches a reader: a pipe or a device named by a
    // document would block the composition thread for ever.
    if (!manager || fileName.isEmpty() || !info.isFile())
        return sign;
    VLFileBookmark bookmark(fileName);
    if (VLImageFileReader* reader = manager->AcquireReader(info.suffix())) {
        sign = reader->ReadImage(fileName, false, nullptr);
        // The status belongs to the acquired reader, so it has to be read before the reader is
        // released.
        if (reader->GetStatus() != 0)
            sign = VLImageRGBA32();
        manager->ReleaseAcquiredReader(reader);
    }
    return KTOverlayPlacement::ScaledPicture(sign, scale);
}

void KTSign::DrawSign(VLImageRGBA32& target, const VLImageRGBA32& sign, const QRect& clip, int alignment,
                      const KTOverlayPlacement::Margins& margins, int mode, int opacity)
{
    // Margins wider than the target leave an empty area, and Place then refuses it: 60 + 60 on a
    // width of 100 draws nothing.
    const QRect area =
        QRect(0, 0, target.Width(), target.Height()).adjusted(margins.left, margins.top, -margins.right, -margins.bottom);
    KTOverlayPlacement::Draw(target, sign, area, clip, alignment, mode, opacity);
}

bool KTSign::Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size)
{
    if (!image || image->Width() <= 0 || image->Height() <= 0)
        return true;
    // Loading and margins share one scale, so a reduced image shows the sign in the same
    // proportions as the full one.
    const KTSignWidget::Params params = StoredParams(GetSessionRoles(session));
    const double scale = KTOverlayPlacement::Scale(QSize(image->Width(), image->Height()), size);
    const VLImageRGBA32 sign = LoadSign(params.fileName, scale);
    DrawSign(*image, sign, rect, params.alignment, KTOverlayPlacement::Scaled(params.margins, scale), params.blendMode,
             params.opacity);
    return true;
}

bool KTSign::Process(const QString& session, QImage* image, const QRect& rect, const QSize& size)
{
    // The address of the tiled image selects the RGBAImage overload, so this does not call itself.
    return OverlayOnQImage(image, [&](VLImageRGBA32& tiled) { Process(session, &tiled, rect, size); });
}

// Watermark

KTWatermark::KTWatermark(QObject* parent)
    : KTRecordAdjustment(tr("Watermark"), VLUID::ADJ_WATERMARK, parent), m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTWatermark::OnParamChangedFromUser);
}

KTWatermark::~KTWatermark()
{
    delete m_mapper;
}

QWidget* KTWatermark::CreateWidget(const QString& session)
{
    KTWatermarkWidget* widget = MakeWidget(session);
    connect(widget, &KTWatermarkWidget::ValueChanged, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    return widget;
}

// The text is laid out at full size and scaled down afterwards, so its proportions do not depend
// on the image's reduction. The scale must be above zero, because the limit is divided by it.
VLImageRGBA32 KTWatermark::RenderText(const QString& text, const QFont& font, const QColor& color, int angle,
                                      const QRect& limit, double scale)
{
    const QRectF box = QFontMetrics(font).boundingRect(text);
    // The bounding box has the same size for either direction of rotation, so it also fits the
    // negated angle passed to DrawTextW. A box of 100 x 20 turned by 90 degrees needs 20 x 100.
    const QRectF turned = QTransform().rotate(angle, Qt::ZAxis).mapRect(box);
    // The limit is in reduced pixels and is brought back to full size: 500 at scale 0.25 allows
    // 2000.
    const int maxWidth = int(limit.width() * (1.0 / scale) + 0.5);
    const int maxHeight = int(limit.height() * (1.0 / scale) + 0.5);
    const int width = std::min(int(turned.width() + 0.5), maxWidth);
    const int height = std::min(int(turned.height() + 0.5), maxHeight);
    if (text.isEmpty() || width <= 0 || height <= 0)
        return VLImageRGBA32();
    VLImageRGBA32 image(width, height, false);
    image.Fill(KTRGBA32i(0u));
    QTextOption option(Qt::AlignHCenter | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::NoWrap);
    DrawTextW(image, QPainter::CompositionMode_Source, 1.0, QRectF(0, 0, width, height), text,
              QBrush(color, Qt::SolidPattern), font, -double(angle), option);
    return KTOverlayPlacement::ScaledPicture(image, scale);
}

void KTWatermark::DrawTiles(VLImageRGBA32& target, const VLImageRGBA32& text, const QRect& clip, int alignment,
                            const KTOverlayPlacement::Margins& margins, int mode, int opacity, int horizontalCount,
                            int verticalCount)
{
    // Counts below one must stop here, as they are divisors below.
    if (horizontalCount < 1 || verticalCount < 1 || text.Width() <= 0 || text.Height() <= 0)
        return;
    // The division drops the remainder: 100 pixels in 3 columns give cells of 33 starting at 0, 33
    // and 66, and the last column of pixels belongs to none. More cells than pixels make empty
    // areas, which Draw skips.
    const int cellWidth = int(unsigned(target.Width()) / unsigned(horizontalCount));
    const int cellHeight = int(unsigned(target.Height()) / unsigned(verticalCount));
    for (int i = 0; i < horizontalCount; ++i)
        for (int j = 0; j < verticalCount; ++j) {
            // Margins apply inside each cell, so they also set the distance between neighbouring
            // texts.
            const QRect area = QRect(i * cellWidth, j * cellHeight, cellWidth, cellHeight)
                                   .adjusted(margins.left, margins.top, -margins.right, -margins.bottom);
            KTOverlayPlacement::Draw(target, text, area, clip, alignment, mode, opacity);
        }
}

bool KTWatermark::Process(const QString& session, RGBAImage* image, const QRect& rect, const QSize& size)
{
    if (!image || image->Width() <= 0 || image->Height() <= 0)
        return true;
    const KTWatermarkWidget::Params params = StoredParams(GetSessionRoles(session));
    const double scale = KTOverlayPlacement::Scale(QSize(image->Width(), image->Height()), size);
    // The text is limited by the whole image, not by its cell; a text larger than its cell is
    // cropped evenly around the centre when drawn.
    const VLImageRGBA32 text = RenderText(params.text, params.font, params.color, params.angle,
                                          QRect(0, 0, image->Width(), image->Height()), scale);
    DrawTiles(*image, text, rect, Qt::AlignHCenter | Qt::AlignVCenter, KTOverlayPlacement::Scaled(params.margins, scale),
              params.blendMode, params.opacity, params.horizontalCount, params.verticalCount);
    return true;
}

bool KTWatermark::Process(const QString& session, QImage* image, const QRect& rect, const QSize& size)
{
    return OverlayOnQImage(image, [&](VLImageRGBA32& tiled) { Process(session, &tiled, rect, size); });
}

// Color Replacement

KTReplaceColor::KTReplaceColor(QObject* parent)
    : KTRecordAdjustment(tr("Color Replacement"), VLUID::ADJ_COLOR_REPLACEMENT, parent),
      m_mapper(new QSignalMapper(this))
{
    connect(m_mapper, &QSignalMapper::mappedString, this, &KTReplaceColor::OnParamChangedFromUser);
}

KTReplaceColor::~KTReplaceColor()
{
    delete m_mapper;
    // The action is a child of this object too, and deleting it first takes it off the list of
    // children.
    delete m_action;
}

QWidget* KTReplaceColor::CreateWidget(const QString& session)
{
    KTReplaceColorWidget* widget = MakeWidget(session);
    connect(widget, &KTReplaceColorWidget::ValueChanged, m_mapper, qOverload<>(&QSignalMapper::map));
    m_mapper->setMapping(widget, session);
    return widget;
}

void KTReplaceColor::CreateActions()
{
    // A repeated call keeps the existing action, so its connection is not made twice.
    if (m_action)
        return;
    m_action = new QAction(GetName(), this);
    m_action->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_action, &QAction::triggered, this, &KTImageAdjustment::OnActivateAdjustment);
    // Disabled until UpdateActionState finds that the adjustment can apply.
    m_action->setEnabled(false);
}

void KTReplaceColor::UpdateActionState()
{
    if (m_action)
        m_action->setEnabled(CanApply());
}

// The rectangle and the full size are ignored: the fill starts from a seed computed from this
// image's own dimensions and is not confined to the rectangle. Unlike the overlays, a null image
// is reported as failure.
bool KTReplaceColor::Process(const QString& session, RGBAImage* image, const QRect&, const QSize&)
{
    if (!image)
        return false;
    const KTReplaceColorWidget::Params params = StoredParams(GetSessionRoles(session));
    const QPoint seed = KTReplaceColorWidget::SeedPoint(params.positionType, QSize(image->Width(), image->Height()));
    return KTFloodFillHelper::FloodFill(*image, seed, KTReplaceColorWidget::TolerancePixel(params.tolerance),
                                        KTReplaceColorWidget::FillPixel(params));
}

bool KTReplaceColor::Process(const QString& session, QImage* image, const QRect&, const QSize&)
{
    if (!image)
        return false;
    const KTReplaceColorWidget::Params params = StoredParams(GetSessionRoles(session));
    const QPoint seed = KTReplaceColorWidget::SeedPoint(params.positionType, image->size());
    return KTFloodFillHelper::FloodFill(*image, seed, KTReplaceColorWidget::TolerancePixel(params.tolerance),
                                        KTReplaceColorWidget::FillPixel(params));
}
