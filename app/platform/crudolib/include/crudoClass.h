#pragma once

// The camera RAW decoder as the program uses it: open a file, unpack its raw
// data or its embedded thumbnail, develop it with a set of parameters into
// an image in memory, and report progress to a handler that may cancel.
// Error codes, progress stages and the meaning of every parameter and datum
// are those of the underlying decoder library. Paths are UTF-8.
//
// The decoder's data is public and read after each call (imgdata), as the
// library's own interface has it. The class is virtual so that tests can
// stand a double in for it (crudoTesting.h).

#include <cstdint>

namespace Magick {
class Image;
}

enum crudoErrors : int
{
    CRUDO_SUCCESS = 0,
    CRUDO_UNSPECIFIED_ERROR = -1,
    CRUDO_FILE_UNSUPPORTED = -2,
    CRUDO_REQUEST_FOR_NONEXISTENT_IMAGE = -3,
    CRUDO_OUT_OF_ORDER_CALL = -4,
    CRUDO_NO_THUMBNAIL = -5,
    CRUDO_UNSUPPORTED_THUMBNAIL = -6,
    CRUDO_INPUT_CLOSED = -7,
    CRUDO_UNSUFFICIENT_MEMORY = -100007,
    CRUDO_DATA_ERROR = -100008,
    CRUDO_IO_ERROR = -100009,
    CRUDO_CANCELLED_BY_CALLBACK = -100010,
    CRUDO_BAD_CROP = -100011,
    CRUDO_TOO_BIG = -100012,
};

// Stages passed to the progress handler, and bits of the progress state.
enum crudoProgress : int
{
    CRUDO_PROGRESS_START = 0,
    CRUDO_PROGRESS_OPEN = 1,
    CRUDO_PROGRESS_IDENTIFY = 1 << 1,
    CRUDO_PROGRESS_SIZE_ADJUST = 1 << 2,
    CRUDO_PROGRESS_LOAD_RAW = 1 << 3,
    CRUDO_PROGRESS_RAW2_IMAGE = 1 << 4,
    CRUDO_PROGRESS_REMOVE_ZEROES = 1 << 5,
    CRUDO_PROGRESS_BAD_PIXELS = 1 << 6,
    CRUDO_PROGRESS_DARK_FRAME = 1 << 7,
    CRUDO_PROGRESS_FOVEON_INTERPOLATE = 1 << 8,
    CRUDO_PROGRESS_SCALE_COLORS = 1 << 9,
    CRUDO_PROGRESS_PRE_INTERPOLATE = 1 << 10,
    CRUDO_PROGRESS_INTERPOLATE = 1 << 11,
    CRUDO_PROGRESS_MIX_GREEN = 1 << 12,
    CRUDO_PROGRESS_MEDIAN_FILTER = 1 << 13,
    CRUDO_PROGRESS_HIGHLIGHTS = 1 << 14,
    CRUDO_PROGRESS_FUJI_ROTATE = 1 << 15,
    CRUDO_PROGRESS_FLIP = 1 << 16,
    CRUDO_PROGRESS_APPLY_PROFILE = 1 << 17,
    CRUDO_PROGRESS_CONVERT_RGB = 1 << 18,
    CRUDO_PROGRESS_STRETCH = 1 << 19,
    CRUDO_PROGRESS_THUMB_LOAD = 1 << 28,
};

enum crudoThumbnailFormat : int
{
    CRUDO_THUMBNAIL_UNKNOWN = 0,
    CRUDO_THUMBNAIL_JPEG = 1,
    CRUDO_THUMBNAIL_BITMAP = 2,
    CRUDO_THUMBNAIL_BITMAP16 = 3,
};

// The development parameters the program sets; resetImageData gives the
// decoder's defaults.
struct crudoOParams
{
    // x, y, width, height in unrotated full-size pixels.
    unsigned greybox[4] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    double aberRed = 1.0;
    double aberBlue = 1.0;
    // 1 / gamma and the toe slope.
    double gamm[2] = {1 / 2.222, 4.5};
    float user_mul[4] = {};
    float bright = 1.0f;
    float threshold = 0.0f;
    int half_size = 0;
    int use_auto_wb = 0;
    int use_camera_wb = 0;
    int use_camera_matrix = 1;
};

// A developed image in memory: 8-bit samples, `colors` per pixel, rows
// packed.
struct crudoProcessedImage
{
    int type = 0;
    uint16_t height = 0;
    uint16_t width = 0;
    uint16_t colors = 0;
    uint16_t bits = 0;
    uint32_t data_size = 0;
    const unsigned char* data = nullptr;
    // What the decoder allocated, and how dcrawClearMem frees it.
    void* handle = nullptr;
    void (*release)(void* handle) = nullptr;
};

struct crudoImageData
{
    // Progress bits reached; 0 while no file is open.
    int progress_flags = 0;
    // Full size before rotation; the developed size (halved in half-size
    // mode) before rotation.
    uint16_t height = 0, width = 0;
    uint16_t iheight = 0, iwidth = 0;
    // 0 none, 3 half turn, 5 and 6 quarter turns; 1, 2, 4 and 7 mirrored
    // frames (bit 4 trades rows and columns, bits 2 and 1 turn rows and
    // columns end to end).
    int flip = 0;
    char make[64] = {};
    char model[64] = {};
    int black = 0;
    float cam_mul[3] = {};
    float pre_mul[3] = {};
    // By EXIF light source: red, green, blue, second green.
    int WB_Coeffs[256][4] = {};
    // Temperature in kelvin, red, green, blue, second green.
    float WBCT_Coeffs[64][5] = {};
    float iso_speed = 0, shutter = 0, aperture = 0, focal_len = 0;
    int tformat = CRUDO_THUMBNAIL_UNKNOWN;
    uint16_t twidth = 0, theight = 0;
    uint32_t tlength = 0;
    const char* thumb = nullptr;
    // The basic build's decoded image.
    Magick::Image* image = nullptr;
};

using crudoProgressHandler = int (*)(void* data, crudoProgress stage, int done, int total);

class crudoClass
{
public:
    // A new decoder (the test seam's double when one is set).
    static crudoClass* create();

    crudoClass();
    virtual ~crudoClass();
    crudoClass(const crudoClass&) = delete;
    crudoClass& operator=(const crudoClass&) = delete;

    static bool isExtendedParamsSupported();
    static bool isProgressHandlerSupported();
    static bool isThumbnailSupported();

    virtual int openFile(const char* path);
    virtual int unpack(const char* path);
    virtual int unpackThumb();
    virtual void resetImageData(crudoOParams& params);
    virtual void setupImageData(const crudoOParams& params);
    virtual int dcrawProcess();
    virtual int dcrawMakeMemImage(crudoProcessedImage& image);
    static void dcrawClearMem(crudoProcessedImage& image);
    virtual void recycle();
    virtual void setProgressHandler(crudoProgressHandler handler, void* data);

    // The decoder's data after the last call.
    crudoImageData imgdata;

private:
    void Refresh();

    struct Decoder;
    Decoder* m_decoder;
};
