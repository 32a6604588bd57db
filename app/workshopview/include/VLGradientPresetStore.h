#pragma once

// The one keeper of the gradient presets of the process. Both owners of a
// preset list (the gradient tool's option bar and the gradient fill dialog)
// read their list here and hand it back here when an editor closes, so a
// preset saved or deleted through one is what the other shows next.
//
// Files, both of the "length + masked JSON" form (VLMaskedJsonFile), an
// object whose "gradients" array holds VLGradient::gradientToJson objects:
// - the shipped presets, resource folder + "/settings/default_gradients.dat",
//   only read;
// - the user's presets, user data folder + "/user_gradients.dat": only the
//   presets whose default flag is false, in list order.
// The list is the shipped presets in file order, then the user's.
//
// Decisions recorded here:
// - A file that is missing adds nothing silently; a damaged one (a length
//   of 0 or less, beyond the bytes that follow or above 16 MiB, a body that
//   is no JSON object with a "gradients" array) adds nothing and is logged,
//   with the reason kept in LastError.
// - A damaged user file is not overwritten blindly: when it is read, it is
//   copied beside itself as "user_gradients.damaged.dat" (a numbered name
//   when that one is taken), so nothing the user had is lost, and the user
//   is told once. A folder, FIFO or link loop at the path is told and
//   never written over.
// - Writes go through a temporary file renamed over the old one: a crash or
//   a failed write leaves the old presets byte-identical.

#include "VLGradient.h"

#include <QList>
#include <QObject>
#include <QString>

class VLGradientPresetStore : public QObject
{
    Q_OBJECT

public:
    // The store of the process, made at first use (GUI thread).
    static VLGradientPresetStore* Instance();

    static QString DefaultFilePath();
    static QString UserFilePath();
    // The developer export of the gradient editor's "SaveAsDefault".
    static QString ExportFilePath();

    // Appends the presets of one file to the list. False when the file is
    // missing (why empty) or damaged (why says what is wrong); the list is
    // then unchanged.
    static bool LoadFile(const QString& path, QList<VLGradient>& list, QString* why = nullptr);
    // Writes the presets as one file: with asDefault every preset, marked
    // default; otherwise the presets whose default flag is false.
    static bool WriteFile(const QString& path, const QList<VLGradient>& list, bool asDefault);

    // The list, read from the two files at first use.
    QList<VLGradient> GetGradients();
    // Reads both files again and announces the list.
    void Reload();
    // Takes an owner's list as the list of the process, writes its user
    // presets to the user file and announces the change. False when the
    // file could not be written (the list is taken all the same).
    bool Save(const QList<VLGradient>& list);
    // Writes the whole list as shipped presets into ExportFilePath.
    static bool ExportAsDefaults(const QList<VLGradient>& list);

    QString LastError() const { return m_lastError; }

    // For tests: the shipped presets read from another file (empty: the
    // resource folder's again); the list is read anew at next use.
    static void SetDefaultFilePathForTesting(const QString& path);

signals:
    void GradientsChanged();

private:
    VLGradientPresetStore() = default;
    void ReadFiles();
    void HoldUserFile(const QString& why);
    static QString DamagedFilePath();
    // Whether something is at path that is not a regular file.
    static bool IsNoFile(const QString& path);

    QList<VLGradient> m_gradients;
    QString m_lastError;
    bool m_loaded = false;
    bool m_userFileDamaged = false;
};
