/*
 * Reads a tool's brush presets, writes them back, and turns image and abr files into new brushes,
 * with the factory doing the decoding and encoding. Load tries the user's file, then the one under
 * the resource path, and at last asks the factory for a default set. What Load learns of the
 * user's file (not a regular file, or damaged and impossible to keep aside) is remembered and
 * decides whether Save may write there, so Load has to come before Save. Imports go through one
 * marking step, and a pixel budget can be applied to new brushes before they join those already
 * held.
 */
#include "KTBrushPresetStore.h"

#include "IBrush.h"
#include "IBrushFactory.h"
#include "KTDocumentManager.h"
#include "KTMessageBox.h"
#include "VLApplication.h"
#include "VLBrushImpl.h"
#include "VLBrushParams.h"
#include "VLBrushPresetFile.h"
#include "VLDiagnostics.h"
#include "VLSampledTip.h"
#include "VLSettingsFileAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <new>

namespace {

// An image is decoded whole before its painted part is taken: as large as
// a pattern may be, no more.
constexpr int kLargestImageSide = VLBrushLimits::MaximumPatternSide;

QString Tr(const char* text)
{
    return QCoreApplication::translate("KTBrushPresetStore", text);
}

// The reason of a file whose brush could not get its memory.
QString NotEnoughMemory()
{
    return QStringLiteral("there is not enough memory to make a brush of it");
}

// The text follows the language in force when a brush is imported, and the brush then carries that
// text as its folder.
QString CustomFolder()
{
    return QCoreApplication::translate("KTBrushPresetStore", "Custom Brushes");
}

// The factory learns the pattern files as they stand now, so the files it
// reads and writes name each brush's pattern by its file.
IBrushFactory* WithPatterns(IBrushFactory* factory)
{
    // Null goes through as null, so a caller checks the factory and hands it the patterns in one
    // condition.
    if (!factory)
        return nullptr;
    QStringList files;
    for (int i = 0; i < VLApplication::GetPatternCount(); ++i)
        files.append(VLApplication::GetPatternFile(i));
    factory->SetPatternFiles(files);
    return factory;
}

} // namespace

// The name is a bare file name: it is joined to both the user and the resource folder, and it also
// tells the factory which default set to build.
KTBrushPresetStore::KTBrushPresetStore(const QString& presetFile) : m_file(presetFile) {}

QString KTBrushPresetStore::UserPath() const
{
    return VLApplication::GetUserDataFolder() + QStringLiteral("/brushes/") + m_file;
}

QString KTBrushPresetStore::FactoryPath() const
{
    return VLApplication::GetResourcePath() + QStringLiteral("/brushes/") + m_file;
}

// Returns true only when at least one brush was appended to the list; false sends Load on to its
// next source. The user flag marks the one file that Save writes: only trouble with that file may
// block later saves.
bool KTBrushPresetStore::LoadCopy(IBrushFactory* factory, const QString& path, QList<IBrush*>& out, bool user)
{
    const QFileInfo info(path);
    // A link whose target is gone counts as not existing, so links are asked for separately. Such
    // a link goes on to the regular file check below and is reported there, instead of passing for
    // a file that was never written.
    if (!info.exists() && !info.isSymLink())
        return false;
    // A FIFO, a device, a folder or a link that leads nowhere holds no
    // presets: nothing to keep, opening it could wait for ever, and what the
    // user placed there is theirs, so nothing is written over it either.
    if (!VLSettingsFileAccess::IsRegularFile(path)) {
        VL_LOG(QStringLiteral("The brush presets file %1 was not read: it is not a regular file.").arg(path));
        if (user) {
            m_notRegular = true;
            KTMessageBox::WarnOnce(path, Tr("Brush Presets"),
                                   Tr("The brush presets could not be read: \"%1\" is not a regular file. The "
                                      "default brushes are used for this session and nothing is written there.")
                                       .arg(path));
        }
        return false;
    }
    QString why;
    int skipped = 0;
    QList<IBrush*> read;
    const bool decoded = factory->LoadPresets(path, read, &why, &skipped);
    // A file that decodes but yields no brush is handled as unreadable further down, otherwise the
    // tool would start with an empty set.
    if (decoded && !read.isEmpty()) {
        out.append(read);
        if (skipped == 0)
            return true;
        // The next save writes the brushes that decoded: the file as it was
        // is kept aside first, and where it cannot be, it is not written
        // again until the user changes the brushes.
        QString bad;
        const bool kept = VLSettingsFileAccess::KeepAside(path, QString(), &bad);
        // The messages name the copy whether or not it was made, so on failure the name it would
        // have had is looked up.
        if (!kept)
            bad = VLSettingsFileAccess::KeptPath(path);
        // An earlier hold has to survive: Load may call this for the user's file and then for the
        // resource one. If the first set the hold, the second call, with user false, computes true
        // || false and leaves it set; a plain assignment would drop it and let Save overwrite the
        // user's file.
        m_held = m_held || (user && !kept);
        const QString where = kept ? QStringLiteral("; the file is kept as %1").arg(bad)
                                   : QStringLiteral("; the file could not be kept as %1 and is left as it is").arg(bad);
        VL_LOG(QStringLiteral("%1 of the brush presets in %2 were skipped%3.").arg(skipped).arg(path, where));
        // Both values go into one arg call, which fills the places in a single pass. With chained
        // calls, a reason that itself contains something like %2 would be taken for a place to
        // fill.
        const QString left =
            why.isEmpty() ? Tr("%1 brush presets could not be read and were left out.").arg(skipped)
                          : Tr("%1 brush presets could not be read and were left out (%2).").arg(QString::number(skipped), why);
        KTMessageBox::WarnOnce(path, Tr("Brush Presets"),
                               left + QLatin1Char(' ') +
                                   (kept ? Tr("The file as it was is kept as \"%1\".").arg(bad)
                                         : Tr("The file could not be copied to \"%1\", so it is left as it is and "
                                              "not written again until you change the brushes.")
                                               .arg(bad)));
        return true;
    }
    if (decoded)
        why = QStringLiteral("none of its %1 brushes could be read").arg(skipped);
    // Kept aside (an older copy kept too), so the next save does not
    // overwrite what might be mended; a file that cannot be kept is left
    // where it is, and not written over.
    QString bad;
    const bool kept = VLSettingsFileAccess::KeepAside(path, QString(), &bad);
    // Once a copy exists the unreadable file is cleared from its path, so the next Load does not
    // meet it again. A partly read file is left in place above, because its remaining brushes are
    // still wanted.
    if (kept && QFileInfo::exists(path))
        QFile::remove(path);
    if (!kept)
        bad = VLSettingsFileAccess::KeptPath(path);
    m_held = m_held || (user && !kept);
    if (kept) {
        VL_LOG(QStringLiteral("The brush presets file %1 was not read (%2); kept as %3.").arg(path, why, bad));
        KTMessageBox::WarnOnce(
            path, Tr("Brush Presets"),
            Tr("The brush presets could not be read (%1). The file is kept as \"%2\".").arg(why, bad));
    } else {
        VL_LOG(QStringLiteral("The brush presets file %1 was not read (%2) and could not be kept as %3; it is left "
                              "as it is.")
                   .arg(path, why, bad));
        KTMessageBox::WarnOnce(path, Tr("Brush Presets"),
                               Tr("The brush presets could not be read (%1). The file could not be copied to \"%2\", "
                                  "so it is left as it is and not written again until you change the brushes.")
                                   .arg(why, bad));
    }
    return false;
}

// A null factory or an empty preset name gives an empty list. Otherwise the first source that
// yields a brush wins, and sources are not merged.
QList<IBrush*> KTBrushPresetStore::Load(IBrushFactory* factory)
{
    QList<IBrush*> brushes;
    if (!WithPatterns(factory) || m_file.isEmpty())
        return brushes;
    // Both findings belong to one reading of the user's file, so each load judges it afresh.
    m_held = false;
    m_notRegular = false;
    if (LoadCopy(factory, UserPath(), brushes, true))
        return brushes;
    if (LoadCopy(factory, FactoryPath(), brushes, false))
        return brushes;
    return factory->CreateDefaultSet(m_file);
}

// Returns false when nothing was written; the brushes then live only in memory. A run of failures
// is logged once: three failed saves give one line, and only after a successful save is the next
// failure logged again.
bool KTBrushPresetStore::Save(IBrushFactory* factory, const QList<IBrush*>& brushes)
{
    if (!WithPatterns(factory) || m_file.isEmpty())
        return false;
    // Checked before the factory is called, since SavePresets would be given the very path that
    // has to stay as it is.
    if (m_notRegular || m_held) {
        if (!m_writeFailing)
            VL_LOG(QStringLiteral("The brush presets are kept for this session only: %1 is left as it was.")
                       .arg(UserPath()));
        m_writeFailing = true;
        return false;
    }
    QString why;
    if (factory->SavePresets(UserPath(), brushes, &why)) {
        m_writeFailing = false;
        return true;
    }
    if (!m_writeFailing)
        VL_LOG(QStringLiteral("The brush presets are kept for this session only: %1").arg(why));
    m_writeFailing = true;
    return false;
}

// Lifts the hold on a damaged file that could not be kept aside, as the warning told the user:
// from the next Save on it may be overwritten. The finding that the path is not a regular file
// stays until the next Load.
void KTBrushPresetStore::UserChanged()
{
    m_held = false;
}

bool KTBrushPresetStore::SaveFactoryCopy(IBrushFactory* factory, const QList<IBrush*>& brushes)
{
    QString why;
    if (WithPatterns(factory) && factory->SavePresets(FactoryPath(), brushes, &why))
        return true;
    VL_LOG(QStringLiteral("The default brush set was not written: %1").arg(why));
    return false;
}

// Null can mean no factory, an image with nothing painted, or lack of memory; the optional flag is
// set only for the last, so that a caller can give the right reason. It is cleared first, so an
// old value does not leak into the answer.
IBrush* KTBrushPresetStore::BrushFromImage(IBrushFactory* factory, const QImage& image, const QString& name,
                                           bool* outOfMemory)
{
    if (outOfMemory)
        *outOfMemory = false;
    IBrush* brush = nullptr;
    // Taking the painted part and building the brush both allocate in proportion to the image, so
    // both sit inside the try.
    try {
        const QImage coverage = VLSampledTip::PaintedPart(image);
        if (!factory || coverage.isNull())
            return nullptr;
        brush = factory->CreateBrushFromImage(coverage, name);
    } catch (const std::bad_alloc&) {
        VL_LOG(QStringLiteral("No brush was made of the image \"%1\": there is not enough memory.").arg(name));
        if (outOfMemory)
            *outOfMemory = true;
        return nullptr;
    }
    if (brush)
        MarkImported({brush});
    return brush;
}

// Brushes are admitted in list order, and one that does not fit does not stop smaller ones after
// it. With 40 pixels left and additions of 30, 20 and 10, the first and third stay and the second
// is refused. On return the added list holds only the brushes that stay; the names of the others
// are returned.
QStringList KTBrushPresetStore::KeepWithinTipBudget(IBrushFactory* factory, const QList<IBrush*>& held,
                                                    QList<IBrush*>& added)
{
    const auto pixels = [](const IBrush* brush) {
        const auto* engine = dynamic_cast<const VLBrushImpl*>(brush);
        return engine ? VLBrushPresetFile::TipPixels(*engine) : qint64(0);
    };
    // Signed on purpose of the comparison below: held brushes that already pass the budget take it
    // under zero, and then nothing more is admitted.
    qint64 left = VLBrushPresetFile::kMaximumTipPixels;
    for (const IBrush* brush : held)
        left -= pixels(brush);
    QStringList refused;
    QList<IBrush*> kept;
    for (IBrush* brush : qAsConst(added)) {
        const qint64 needed = pixels(brush);
        if (needed <= left) {
            left -= needed;
            kept.append(brush);
            continue;
        }
        // The name is taken before the brush is released, as the brush must not be touched
        // afterwards.
        refused.append(brush->GetName());
        if (factory)
            factory->ReleaseBrush(brush);
    }
    if (!refused.isEmpty())
        VL_LOG(QStringLiteral("%1 brushes were not added: their tips pass the %2 pixels the presets of one tool may "
                              "hold (%3).")
                   .arg(refused.size())
                   .arg(VLBrushPresetFile::kMaximumTipPixels)
                   .arg(refused.join(QStringLiteral(", "))));
    added = kept;
    return refused;
}

void KTBrushPresetStore::MarkImported(const QList<IBrush*>& brushes)
{
    for (IBrush* brush : brushes) {
        brush->SetFolder(CustomFolder());
        brush->SetDefaultBrushIndex(-1);
    }
}

// Each file stands alone: one that fails does not stop the rest. A file can yield brushes and
// still have a reason, when only some of its brushes were left out; it then gets a note but is not
// listed as failed.
void KTBrushPresetStore::ImportFiles(IBrushFactory* factory, const QStringList& files, QList<IBrush*>& out,
                                     QStringList* failed, QList<ImportNote>* notes)
{
    for (const QString& file : files) {
        const QFileInfo info(file);
        bool added = false;
        QString why;
        if (info.suffix().compare(QLatin1String("abr"), Qt::CaseInsensitive) == 0) {
            QList<IBrush*> tips;
            // Read or not, the reason says which brushes were left out.
            try {
                // With no factory the call is skipped and nothing can throw, so the handler below
                // may use the factory without a check.
                added = factory && factory->ImportAbr(file, tips, &why);
            } catch (const std::bad_alloc&) {
                // What the file gave before its memory ran out goes with it.
                for (IBrush* tip : qAsConst(tips))
                    factory->ReleaseBrush(tip);
                tips.clear();
                added = false;
                why = NotEnoughMemory();
            }
            MarkImported(tips);
            out.append(tips);
        } else {
            QImageReader reader(file);
            const QSize size = reader.size();
            const KTDocumentManager* manager = KTDocumentManager::Instance();
            // The header's claim is checked before anything is decoded: the
            // whole image is decoded before its painted part is taken.
            if (!size.isValid()) {
                why = reader.errorString();
            } else if (size.width() > kLargestImageSide || size.height() > kLargestImageSide) {
                why = QStringLiteral("the image is %1 x %2 px, more than %3 px a side")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(kLargestImageSide);
            } else if (manager && !manager->CheckAvailableMemory(quint64(size.width()) * quint64(size.height()) * 4u)) {
                why = QStringLiteral("there is not enough memory for an image of %1 x %2 px")
                          .arg(size.width())
                          .arg(size.height());
            } else {
                // Only a decoded image can be one of nothing painted.
                bool outOfMemory = false;
                const QImage image = reader.read();
                if (image.isNull()) {
                    // UnknownError says nothing about the cause, so a plain sentence stands in for
                    // the reader's text.
                    why = reader.error() == QImageReader::UnknownError
                              ? QStringLiteral("the image could not be decoded")
                              : reader.errorString();
                } else if (IBrush* brush =
                               BrushFromImage(factory, image, info.completeBaseName(), &outOfMemory)) {
                    out.append(brush);
                    added = true;
                } else {
                    why = outOfMemory ? NotEnoughMemory() : QStringLiteral("nothing of it is painted");
                }
            }
        }
        if (!why.isEmpty()) {
            VL_LOG(added ? QStringLiteral("Brushes of %1 were left out: %2").arg(file, why)
                         : QStringLiteral("No brush was read from %1: %2").arg(file, why));
            if (notes)
                notes->append({file, why});
        }
        if (!added && failed)
            failed->append(file);
    }
}
