/*
 * Wraps a LibRaw object behind a plain class: calls are passed on, exceptions become error codes,
 * and the library's state is copied into the public imgdata after each step that changes it.
 * Development runs in order: openFile, unpack, setupImageData, dcrawProcess, then
 * dcrawMakeMemImage, whose result is given back through dcrawClearMem. A thumbnail needs openFile
 * and unpackThumb alone. Process-wide settings let tests change the reported capabilities and have
 * create hand out doubles.
 */
#include "crudoClass.h"
#include "crudoTesting.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A static inside the function is built on first use, so the settings are ready even for code that
// runs during static initialisation.
crudoTesting::Capabilities& Caps()
{
    static crudoTesting::Capabilities capabilities;
    return capabilities;
}

// Returns a reference to the stored function pointer, so that SetFactory and Reset can assign
// through the call.
crudoClass* (*&Factory())()
{
    static crudoClass* (*factory)() = nullptr;
    return factory;
}

// Takes an untyped handle so that the public header needs no LibRaw types.
void ReleaseProcessed(void* handle)
{
    LibRaw::dcraw_clear_mem(static_cast<libraw_processed_image_t*>(handle));
}

// Exceptions must not cross into callers that expect codes.
template <class F>
int Guarded(F&& f)
{
    // Running out of memory has a code of its own and must be caught before the general handler,
    // which turns anything else into CRUDO_UNSPECIFIED_ERROR.
    try {
        return f();
    } catch (const std::bad_alloc&) {
        return CRUDO_UNSUFFICIENT_MEMORY;
    } catch (...) {
        return CRUDO_UNSPECIFIED_ERROR;
    }
}

} // namespace

namespace crudoTesting {

void SetCapabilities(const Capabilities& capabilities)
{
    Caps() = capabilities;
}

void SetFactory(crudoClass* (*factory)())
{
    Factory() = factory;
}

void Reset()
{
    Caps() = Capabilities();
    Factory() = nullptr;
}

} // namespace crudoTesting

// LibRaw keeps this object's address as its callback data, so it must stay where it is while a
// handler is set; it lives on the heap for the wrapper's whole life.
struct crudoClass::Decoder
{
    LibRaw raw{LIBRAW_OPTIONS_NONE};
    crudoProgressHandler handler = nullptr;
    void* handlerData = nullptr;
    // A bitmap thumbnail with its samples in blue, green, red order, the
    // order of the program's pixels in memory.
    std::vector<char> bgrThumbnail;

    // Static because LibRaw takes a plain function pointer; the object comes back through data. A
    // result other than 0 cancels the work, so having no handler answers 0.
    static int Progress(void* data, LibRaw_progress stage, int done, int total)
    {
        auto* self = static_cast<Decoder*>(data);
        return self->handler ? self->handler(self->handlerData, crudoProgress(stage), done, total) : 0;
    }
};

crudoClass* crudoClass::create()
{
    // With a factory set, each call asks it for a new object. Either way the caller owns the
    // result.
    if (Factory())
        return Factory()();
    return new crudoClass;
}

crudoClass::crudoClass() : m_decoder(new Decoder) {}

crudoClass::~crudoClass()
{
    delete m_decoder;
}

bool crudoClass::isExtendedParamsSupported()
{
    return Caps().extendedParams;
}

bool crudoClass::isProgressHandlerSupported()
{
    return Caps().progressHandler;
}

bool crudoClass::isThumbnailSupported()
{
    return Caps().thumbnail;
}

// The numbers and names are copies, but thumb is borrowed from LibRaw or from bgrThumbnail and
// lasts no longer than that buffer.
void crudoClass::Refresh()
{
    const libraw_data_t& d = m_decoder->raw.imgdata;
    imgdata.progress_flags = int(d.progress_flags);
    imgdata.height = d.sizes.height;
    imgdata.width = d.sizes.width;
    imgdata.iheight = d.sizes.iheight;
    imgdata.iwidth = d.sizes.iwidth;
    imgdata.flip = d.sizes.flip;
    std::memcpy(imgdata.make, d.idata.make, sizeof imgdata.make);
    std::memcpy(imgdata.model, d.idata.model, sizeof imgdata.model);
    // Ends both names inside their arrays even if the source filled all 64 bytes.
    imgdata.make[sizeof imgdata.make - 1] = 0;
    imgdata.model[sizeof imgdata.model - 1] = 0;
    imgdata.black = int(d.color.black);
    for (int c = 0; c < 3; ++c) {
        imgdata.cam_mul[c] = d.color.cam_mul[c];
        imgdata.pre_mul[c] = d.color.pre_mul[c];
    }
    // Both tables are copied whole by the destination's size, so their dimensions must stay those
    // of LibRaw's tables.
    std::memcpy(imgdata.WB_Coeffs, d.color.WB_Coeffs, sizeof imgdata.WB_Coeffs);
    std::memcpy(imgdata.WBCT_Coeffs, d.color.WBCT_Coeffs, sizeof imgdata.WBCT_Coeffs);
    imgdata.iso_speed = d.other.iso_speed;
    imgdata.shutter = d.other.shutter;
    imgdata.aperture = d.other.aperture;
    imgdata.focal_len = d.other.focal_len;
    imgdata.tformat = int(d.thumbnail.tformat);
    imgdata.twidth = d.thumbnail.twidth;
    imgdata.theight = d.thumbnail.theight;
    imgdata.tlength = d.thumbnail.tlength;
    imgdata.thumb = d.thumbnail.thumb;
    // The reordered copy has the same length as LibRaw's bitmap, so tlength holds for either
    // pointer.
    if (!m_decoder->bgrThumbnail.empty() && imgdata.tformat == CRUDO_THUMBNAIL_BITMAP)
        imgdata.thumb = m_decoder->bgrThumbnail.data();
}

int crudoClass::openFile(const char* path)
{
    const int result = Guarded([&] { return m_decoder->raw.open_file(path); });
    // Runs after a failure too, so imgdata shows how far the decoder came.
    Refresh();
    return result;
}

int crudoClass::unpack(const char*)
{
    const int result = Guarded([&] { return m_decoder->raw.unpack(); });
    Refresh();
    return result;
}

int crudoClass::unpackThumb()
{
    const int result = Guarded([&] {
        // Emptied first, so that a failed unpack or a JPEG does not leave an earlier bitmap
        // behind.
        m_decoder->bgrThumbnail.clear();
        const int unpacked = m_decoder->raw.unpack_thumb();
        const libraw_thumbnail_t& t = m_decoder->raw.imgdata.thumbnail;
        // JPEG bytes are compressed and have no samples to swap, so they stay in LibRaw's own
        // buffer.
        if (unpacked == LIBRAW_SUCCESS && t.tformat == LIBRAW_THUMBNAIL_BITMAP && t.thumb) {
            m_decoder->bgrThumbnail.assign(t.thumb, t.thumb + t.tlength);
            // Trades the first and third byte of each pixel. The bound stops before an incomplete
            // one: of 8 bytes, the triples at 0 and 3 are swapped and the last two stay.
            for (size_t i = 0; i + 2 < m_decoder->bgrThumbnail.size(); i += 3)
                std::swap(m_decoder->bgrThumbnail[i], m_decoder->bgrThumbnail[i + 2]);
        }
        return unpacked;
    });
    Refresh();
    return result;
}

void crudoClass::resetImageData(crudoOParams& params)
{
    const libraw_output_params_t& p = m_decoder->raw.imgdata.params;
    params = crudoOParams();
    std::copy(p.greybox, p.greybox + 4, params.greybox);
    params.aberRed = p.aber[0];
    params.aberBlue = p.aber[2];
    params.gamm[0] = p.gamm[0];
    params.gamm[1] = p.gamm[1];
    std::copy(p.user_mul, p.user_mul + 4, params.user_mul);
    params.bright = p.bright;
    params.threshold = p.threshold;
    params.half_size = p.half_size;
    params.use_auto_wb = p.use_auto_wb;
    params.use_camera_wb = p.use_camera_wb;
    params.use_camera_matrix = p.use_camera_matrix;
}

void crudoClass::setupImageData(const crudoOParams& params)
{
    // Written straight into LibRaw's parameters, which dcrawProcess reads, so this must come
    // before it.
    libraw_output_params_t& p = m_decoder->raw.imgdata.params;
    std::copy(params.greybox, params.greybox + 4, p.greybox);
    // Chromatic aberration is a scale of the red and blue planes; the
    // decoder takes the reciprocal.
    p.aber[0] = params.aberRed > 0 ? 1.0 / params.aberRed : 1.0;
    // A scale of 1.25 becomes 0.8. Zero or a negative value gives 1.0, no scaling, rather than a
    // division by zero.
    p.aber[2] = params.aberBlue > 0 ? 1.0 / params.aberBlue : 1.0;
    p.gamm[0] = params.gamm[0];
    p.gamm[1] = params.gamm[1];
    std::copy(params.user_mul, params.user_mul + 4, p.user_mul);
    p.bright = params.bright;
    p.threshold = params.threshold;
    p.half_size = params.half_size;
    p.use_auto_wb = params.use_auto_wb;
    p.use_camera_wb = params.use_camera_wb;
    p.use_camera_matrix = params.use_camera_matrix;
}

int crudoClass::dcrawProcess()
{
    const int result = Guarded([&] { return m_decoder->raw.dcraw_process(); });
    Refresh();
    return result;
}

int crudoClass::dcrawMakeMemImage(crudoProcessedImage& image)
{
    int error = CRUDO_SUCCESS;
    libraw_processed_image_t* made = nullptr;
    const int result = Guarded([&] {
        made = m_decoder->raw.dcraw_make_mem_image(&error);
        // A null image never counts as success: if LibRaw gives no code, the unspecified error
        // stands in.
        return made ? CRUDO_SUCCESS : (error ? error : CRUDO_UNSPECIFIED_ERROR);
    });
    // Also taken after an exception, as made is then still null. The caller's image is left
    // untouched.
    if (!made)
        return result;
    image.type = int(made->type);
    image.height = made->height;
    image.width = made->width;
    image.colors = made->colors;
    image.bits = made->bits;
    image.data_size = made->data_size;
    // The samples lie inside the block that LibRaw allocated, so they are freed through handle and
    // never by themselves.
    image.data = made->data;
    image.handle = made;
    image.release = &ReleaseProcessed;
    return CRUDO_SUCCESS;
}

void crudoClass::dcrawClearMem(crudoProcessedImage& image)
{
    if (image.handle && image.release)
        image.release(image.handle);
    // Clearing the handle makes a second call do nothing and leaves no pointer to freed samples.
    image = crudoProcessedImage();
}

void crudoClass::recycle()
{
    m_decoder->raw.recycle();
    m_decoder->bgrThumbnail.clear();
    // Resets thumb along with the rest, since the buffers it could point to have just been given
    // up.
    imgdata = crudoImageData();
}

void crudoClass::setProgressHandler(crudoProgressHandler handler, void* data)
{
    // Stored before registering, so that Progress finds the handler from its first call. LibRaw is
    // given the Decoder, and the caller's data is passed on from there.
    m_decoder->handler = handler;
    m_decoder->handlerData = data;
    if (handler)
        m_decoder->raw.set_progress_handler(&Decoder::Progress, m_decoder);
    else
        m_decoder->raw.set_progress_handler(nullptr, nullptr);
}
