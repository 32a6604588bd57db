#pragma once

// Where a brush tool's presets live and how they come back. Two copies of a
// tool's presets file: the factory copy "<resources>/brushes/<file>"
// (written only by the developer mode's save) and the user copy "<user data
// folder>/brushes/<file>". Load reads the user copy, else the factory copy,
// else the tool's default set; a copy that does not decode (or none of
// whose brushes does) is moved aside to "<file>.bad" (an older copy is
// kept: a numbered name then), logged, the user told once, and the next
// source is used. A copy some of whose brushes do not decode gives the
// others and is first copied aside the same way, since the next save writes
// only what decoded; the user is
// told how many were left out, and why the first three were, by name. A
// user copy that could be neither renamed nor copied aside is left as it is
// and not written until the user changes the brushes (UserChanged), and the
// message says so. Something that is not a regular file at the user path (a
// FIFO, a folder, a link that leads nowhere or in a loop) is never opened
// and never written over: the next source is used for the session and the
// user told once.
// Save writes the user copy through the brush factory (a cut-short write
// leaves the old file whole); a folder that cannot be written keeps the
// brushes for the session, logs once, and leaves the old file as it was.
//
// The imports make sampled-tip brushes of images by the engine's coverage
// rule, cropped to the painted part and at most 2500 px (an image over 8192
// px a side, or more than the memory check allows, is refused with the
// size), in the folder
// "Custom Brushes" with default index -1.

#include <QList>
#include <QString>
#include <QStringList>

class IBrush;
class IBrushFactory;
class QImage;

class KTBrushPresetStore
{
public:
    explicit KTBrushPresetStore(const QString& presetFile);

    QString GetPresetFile() const { return m_file; }
    QString UserPath() const;
    QString FactoryPath() const;

    // The tool's presets (the caller owns them).
    QList<IBrush*> Load(IBrushFactory* factory);
    bool Save(IBrushFactory* factory, const QList<IBrush*>& brushes);
    // Developer mode: the factory copy.
    bool SaveFactoryCopy(IBrushFactory* factory, const QList<IBrush*>& brushes);
    // The user added or removed brushes: a damaged file held since Load may
    // be written again.
    void UserChanged();
    // Whether the last Save could not write.
    bool IsWriteFailing() const { return m_writeFailing; }

    // The brush of an image, named name; null when nothing is painted or
    // when the memory it needs cannot be had (*outOfMemory then true).
    static IBrush* BrushFromImage(IBrushFactory* factory, const QImage& image, const QString& name,
                                  bool* outOfMemory = nullptr);
    // The brushes of image and ABR files, appended to out; each file that
    // gives nothing is named in failed, and each file that gives less than
    // it holds or nothing is in notes with the reason (which brushes of an
    // ABR file were left out and why).
    struct ImportNote
    {
        QString file;
        QString why;
    };
    static void ImportFiles(IBrushFactory* factory, const QStringList& files, QList<IBrush*>& out,
                            QStringList* failed, QList<ImportNote>* notes = nullptr);
    // Keeps the presets within the tip budget one presets file may hold
    // (VLBrushPresetFile::kMaximumTipPixels), so what Save writes reads
    // back whole: the brushes of added whose tips would pass it, held
    // counted first and added taken in order, are released and taken out
    // of added; their names come back.
    static QStringList KeepWithinTipBudget(IBrushFactory* factory, const QList<IBrush*>& held, QList<IBrush*>& added);
    // Marks brushes as the user's: folder "Custom Brushes", default index -1.
    static void MarkImported(const QList<IBrush*>& brushes);

private:
    // user: the user copy, which a failed keep-aside holds.
    bool LoadCopy(IBrushFactory* factory, const QString& path, QList<IBrush*>& out, bool user);

    QString m_file;
    bool m_writeFailing = false;
    // The user copy was damaged and could not be kept aside.
    bool m_held = false;
    // The user path names something that is not a regular file.
    bool m_notRegular = false;
};
