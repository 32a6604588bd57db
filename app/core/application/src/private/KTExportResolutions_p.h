/*
 * Supplies the preset list with its resolution rules: how an entry is read, written, ordered and
 * compared. Reading is strict, and an entry that fails is skipped without ending the load.
 */
#pragma once

#include "KTExportPresetList.h"

#include <QSize>
#include <QStringList>

// A declaration is enough here: the base uses the owner's signals only in template members, which
// are compiled where they are used.
class KTExportResolutions;

struct KTExportResolutionTraits
{
    using Value = QSize;
    static constexpr const char* Group = "Resolutions";
    static constexpr const char* DefaultFile = ":/ExportAndShareResolution.ini";
    static constexpr const char* RangeMessage = "resolution index is out of range";
    // Checked in Parse only; Format writes any size, and a larger one would be skipped at the next
    // load.
    static constexpr int kMaximumSide = 10000;

    // "W x H" with blanks allowed, a lower-case "x" and both sides 1..10000.
    static bool Parse(const QVariant& stored, QSize* out)
    {
        QString text = stored.toString();
        text.remove(QLatin1Char(' '));
        // "1920 x 1080" gives two parts, "1920X1080" one and "1x2x3" three. Empty parts are kept,
        // so "x1080" also gives two and then fails as a number.
        const QStringList parts = text.split(QLatin1Char('x'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            return false;
        bool okWidth = false;
        bool okHeight = false;
        const int width = parts.at(0).toInt(&okWidth, 10);
        const int height = parts.at(1).toInt(&okHeight, 10);
        if (!okWidth || !okHeight || width < 1 || width > kMaximumSide || height < 1 || height > kMaximumSide)
            return false;
        *out = QSize(width, height);
        return true;
    }
    static QVariant Format(const QSize& size)
    {
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }
    // Only the width counts: 1280x1024 added to 1280x720, 1920x1080 goes to index 1.
    static qint64 OrderKey(const QSize& size) { return size.width(); }
    static bool Same(const QSize& a, const QSize& b) { return a == b; }
};

class KTExportResolutionsPrivate : public KTExportPresetList<KTExportResolutionTraits, KTExportResolutions>
{
public:
    explicit KTExportResolutionsPrivate(KTExportResolutions* owner) : KTExportPresetList(owner) {}
};
