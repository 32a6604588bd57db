#pragma once

// Fixed identifiers that plug-ins and registries use as keys. Values are
// unique only within their kind (each kind has its own registry), and are
// compared as exact, case-sensitive strings, never parsed.

#include <QString>

struct VLUID
{
    // Adjustments: the identifiers of the built-in adjustments (keys of the adjustment manager, stored with adjustment layers).
    static const QString ADJ_BLACK_AND_WHITE;
    static const QString ADJ_BRIGHTNESS_CONTRAST;
    static const QString ADJ_COLORIZE;
    static const QString ADJ_COLOR_BALANCE;
    static const QString ADJ_COLOR_ENHANCER;
    static const QString ADJ_COLOR_REPLACEMENT;
    static const QString ADJ_COLOR_TEMPERATURE;
    static const QString ADJ_CURVES;
    static const QString ADJ_DESATURATE;
    static const QString ADJ_EXPOSURE;
    static const QString ADJ_FILL_COLOR;
    static const QString ADJ_GAMMA_CORRECTION;
    static const QString ADJ_HUE_SATURATION;
    static const QString ADJ_INVERT;
    static const QString ADJ_LEVELS;
    static const QString ADJ_PHOTO_FILTER;
    static const QString ADJ_POSTERIZE;
    static const QString ADJ_SELECTIVE_COLORS;
    static const QString ADJ_SIGN;
    static const QString ADJ_THRESHOLD;
    static const QString ADJ_TINT;
    static const QString ADJ_WATERMARK;
    static const QString ADJ_WHITE_BALANCE;

    // Filters: keys of the same registry as the adjustments, disjoint from them.
    static const QString FILTER_ADD_NOISE;
    static const QString FILTER_BOX_BLUR;
    static const QString FILTER_DIFFUSE_GLOW;
    static const QString FILTER_DROP_SHADOW;
    static const QString FILTER_GAUSSIAN_BLUR;
    static const QString FILTER_HIGH_PASS;
    static const QString FILTER_INNER_SHADOW;
    static const QString FILTER_SHARPEN;
    static const QString FILTER_SMOOTHEN;
    static const QString FILTER_VIGNETTE;

    // Image format groups of the image file manager.
    static const QString GROUP_FILES_ADOBE;
    static const QString GROUP_FILES_ALL;
    static const QString GROUP_FILES_VELMORA;
    static const QString GROUP_FILES_BMP;
    static const QString GROUP_FILES_EXR;
    static const QString GROUP_FILES_GIF;
    static const QString GROUP_FILES_JPEG;
    static const QString GROUP_FILES_PNG;
    static const QString GROUP_FILES_RAW;
    static const QString GROUP_FILES_TGA;
    static const QString GROUP_FILES_TIFF;
    static const QString GROUP_FILES_WEBP;

    // Brush tip kinds.
    static const QString BRUSH_ROUND;
    static const QString BRUSH_PIXMAP;
    static const QString BRUSH_SOFTROUND;

    // History icon keys of the alignment commands.
    static const QString HISTORY_ALIGN_LEFT;
    static const QString HISTORY_ALIGN_RIGHT;
    static const QString HISTORY_ALIGN_TOP;
    static const QString HISTORY_ALIGN_BOTTOM;
    static const QString HISTORY_ALIGN_HORIZONTAL;
    static const QString HISTORY_ALIGN_VERTICAL;
    static const QString HISTORY_DISTRIBUTE_LEFT;
    static const QString HISTORY_DISTRIBUTE_RIGHT;
    static const QString HISTORY_DISTRIBUTE_TOP;
    static const QString HISTORY_DISTRIBUTE_BOTTOM;
    static const QString HISTORY_DISTRIBUTE_HORIZONTAL;
    static const QString HISTORY_DISTRIBUTE_VERTICAL;
    static const QString HISTORY_DISTRIBUTE_SPACING_HORIZONTAL;
    static const QString HISTORY_DISTRIBUTE_SPACING_VERTICAL;

    // Unused placeholder, kept in the interface.
    static const QString TOOL_;
};
