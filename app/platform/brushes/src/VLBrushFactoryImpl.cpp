/*
 * Makes, copies, loads and saves brushes, and keeps the set of those it has handed out. New
 * brushes go through Adopt, which enters them in m_live; from then on the factory must delete
 * them, in ReleaseBrush or at the latest in its destructor. The mutex guards m_live and the list
 * of pattern files, and is held just for the access itself, not while files are read or brushes
 * deleted.
 */
#include "VLBrushFactoryImpl.h"

#include "VLAbrReader.h"
#include "VLBrushImpl.h"
#include "VLBrushPresetFile.h"
#include "VLDefaultBrushSets.h"
#include "VLDiagnostics.h"
#include "VLRoundTip.h"
#include "VLSampledTip.h"
#include "VLSoftRoundTip.h"
#include "VLUID.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <vector>

VLBrushFactoryImpl::VLBrushFactoryImpl() = default;

VLBrushFactoryImpl::~VLBrushFactoryImpl()
{
    // The pointers are moved out under the lock and deleted after it. Pointers still held by
    // callers are dangling from here on.
    std::vector<const IBrush*> left;
    {
        QMutexLocker lock(&m_mutex);
        left.assign(m_live.begin(), m_live.end());
        m_live.clear();
    }
    if (!left.empty())
        VL_LOG(QStringLiteral("%1 brushes were not released before the brush factory went").arg(left.size()));
    for (const IBrush* brush : left)
        delete brush;
}

IBrush* VLBrushFactoryImpl::Adopt(VLBrushImpl* brush)
{
    // The set holds the address of the IBrush part, the one callers get and later hand back, so
    // lookups compare like with like.
    IBrush* made = brush;
    QMutexLocker lock(&m_mutex);
    m_live.insert(made);
    return made;
}

// Null, or a brush of another implementation, gives null. The source need not be in m_live, but
// the copy is, and has to be released on its own.
IBrush* VLBrushFactoryImpl::Copy(const IBrush* brush)
{
    const auto* engine = dynamic_cast<const VLBrushImpl*>(brush);
    if (!engine)
        return nullptr;
    return Adopt(new VLBrushImpl(*engine));
}

IBrush* VLBrushFactoryImpl::CloneBrush(const IBrush* brush)
{
    return Copy(brush);
}

IBrush* VLBrushFactoryImpl::CreateCopy(const IBrush* brush)
{
    return Copy(brush);
}

bool VLBrushFactoryImpl::ReleaseBrush(IBrush* brush)
{
    if (!brush)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        // Looks up the address without touching the object, so a second release of the same
        // pointer or a brush of another factory returns false and nothing is deleted.
        if (m_live.erase(brush) == 0)
            return false;
    }
    delete brush;
    return true;
}

// Only the two computed tips can be made from a type alone; other ids give null. Brushes of one
// type share a single tip object.
IBrush* VLBrushFactoryImpl::CreateBrush(const QString& typeId)
{
    if (typeId == VLUID::BRUSH_ROUND)
        return Adopt(new VLBrushImpl(VLRoundTip::Shared()));
    if (typeId == VLUID::BRUSH_SOFTROUND)
        return Adopt(new VLBrushImpl(VLSoftRoundTip::Shared()));
    return nullptr;
}

IBrush* VLBrushFactoryImpl::CreateBrushFromImage(const QImage& image, const QString& name)
{
    // Null for a null image. The new brush takes its size from the image, in the constructor of
    // VLBrushImpl.
    VLBrushTipPointer tip = VLSampledTip::FromImage(image);
    if (!tip)
        return nullptr;
    auto* brush = new VLBrushImpl(std::move(tip));
    brush->SetName(name);
    return Adopt(brush);
}

bool VLBrushFactoryImpl::IsLive(const IBrush* brush) const
{
    QMutexLocker lock(&m_mutex);
    return m_live.count(brush) != 0;
}

int VLBrushFactoryImpl::LiveCount() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_live.size());
}

namespace {

// The first few reasons and how many more: a file of many damaged items
// must not make a message of megabytes (each item is in the log).
QString FirstReasons(const QStringList& reasons)
{
    // Eight reasons give the first five and "; and 3 more".
    constexpr int shown = 5;
    QString text = reasons.mid(0, shown).join(QStringLiteral("; "));
    if (reasons.size() > shown)
        text += QStringLiteral("; and %1 more").arg(reasons.size() - shown);
    return text;
}

void Tell(QString* error, const QString& why)
{
    if (error)
        *error = why;
}

} // namespace

void VLBrushFactoryImpl::SetPatternFiles(const QStringList& files)
{
    QMutexLocker lock(&m_mutex);
    m_patternFiles = files;
}

QStringList VLBrushFactoryImpl::PatternFiles() const
{
    QMutexLocker lock(&m_mutex);
    return m_patternFiles;
}

// Appends to out and leaves it alone on failure. An error text can also come with a return of
// true, when entries were left out, so callers must go by the result and not by the text.
bool VLBrushFactoryImpl::LoadPresets(const QString& file, QList<IBrush*>& out, QString* error, int* skipped)
{
    VLBrushPresetFile::Result result;
    QString why;
    if (skipped)
        *skipped = 0;
    // PatternFiles returns a copy taken under the lock, so the file is read without holding it.
    if (!VLBrushPresetFile::Read(file, &result, &why, PatternFiles())) {
        Tell(error, why);
        return false;
    }
    if (skipped)
        *skipped = result.skipped;
    // Read, but not whole: why the first entries left out were.
    if (!result.reasons.isEmpty()) {
        constexpr int kNamed = 3;
        QString why = result.reasons.mid(0, kNamed).join(QStringLiteral("; "));
        if (result.reasons.size() > kNamed)
            why += QStringLiteral("; %1 more").arg(result.reasons.size() - kNamed);
        Tell(error, why);
    }
    // The result holds bare pointers; adopting them is what gives them an owner.
    for (VLBrushImpl* brush : result.brushes)
        out.append(Adopt(brush));
    return true;
}

bool VLBrushFactoryImpl::SavePresets(const QString& file, const QList<IBrush*>& brushes, QString* error)
{
    // Null pointers and brushes of other implementations are passed over and do not make the save
    // fail.
    QList<const VLBrushImpl*> engine;
    for (IBrush* brush : brushes)
        if (const auto* own = dynamic_cast<const VLBrushImpl*>(brush))
            engine.append(own);
    QString why;
    if (!VLBrushPresetFile::Write(file, QFileInfo(file).fileName(), engine, &why, PatternFiles())) {
        Tell(error, why);
        return false;
    }
    return true;
}

QList<IBrush*> VLBrushFactoryImpl::CreateDefaultSet(const QString& presetFileName)
{
    QList<IBrush*> set;
    for (VLBrushImpl* brush : VLDefaultBrushSets::Create(presetFileName))
        set.append(Adopt(brush));
    return set;
}

// Follows the contract of LoadPresets: tips are appended to out, and true with an error text means
// that some brushes were left out.
bool VLBrushFactoryImpl::ImportAbr(const QString& file, QList<IBrush*>& out, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        Tell(error, in.errorString());
        return false;
    }
    // Tested before readAll takes the whole file into memory.
    if (in.size() > VLBrushPresetFile::kMaximumFileSize) {
        Tell(error, QStringLiteral("The file is larger than %1 MiB.").arg(VLBrushPresetFile::kMaximumFileSize >> 20));
        return false;
    }
    QList<VLAbrTip> tips;
    int skipped = 0;
    QString why;
    QStringList reasons;
    if (!VLAbrReader::Read(in.readAll(), QFileInfo(file).completeBaseName(), &tips, &skipped, &why, &reasons)) {
        Tell(error, why);
        return false;
    }
    // The list may already hold brushes of the caller, so success is judged by its growth and not
    // by its being non-empty.
    const int before = out.size();
    for (const VLAbrTip& tip : tips) {
        VLBrushImpl* brush = nullptr;
        // No coverage image marks a computed tip, which becomes a round brush with the file's
        // numbers. The setters clamp these to the engine's ranges, so a roundness of 0 becomes 1.
        if (tip.coverage.isNull()) {
            brush = new VLBrushImpl(VLRoundTip::Shared());
            IBrush* made = brush;
            made->SetSize(tip.diameter);
            made->SetHardness(tip.hardness);
            made->SetRoundness(tip.roundness);
            made->SetAngle(tip.angle);
        } else {
            VLBrushTipPointer sampled = VLSampledTip::FromImage(tip.coverage);
            if (!sampled)
                continue;
            brush = new VLBrushImpl(std::move(sampled));
        }
        IBrush* made = brush;
        made->SetName(tip.name);
        made->SetSpacing(std::max(1, tip.spacing));
        out.append(Adopt(brush));
    }
    if (out.size() == before) {
        Tell(error, reasons.isEmpty() ? QStringLiteral("The file holds no tip that could be read.")
                                      : QStringLiteral("No tip could be read (%1).").arg(FirstReasons(reasons)));
        return false;
    }
    // Read, but not whole: which brushes were left out and why.
    if (!reasons.isEmpty())
        Tell(error, QStringLiteral("%1 of the file's brushes could not be read (%2).")
                        .arg(reasons.size())
                        .arg(FirstReasons(reasons)));
    return true;
}
