#pragma once

// The folders a test program (or a gallery) works in. Everything it puts
// into the temporary folder (and the private home of the run) lives in one
// folder of the program's own there, which goes when the program ends,
// failed tests or not. No test framework here: the galleries use it too.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ctime>

namespace VLTest {

// The program's own folder in the temporary folder it was given, made as a
// temporary folder is (a fresh name, "vl-XXXXXX", mode 0700; short, since
// the local sockets of the tests and of the programs they start are made
// below it, and a socket's path has at most 107 bytes). TMPDIR names it
// while the program runs, so the folders and files of its tests, and of
// every process they start, land there. A test program started by a test
// program (a child run, a death test) keeps the folder it inherits, which
// its parent removes. Each process gets a private home inside it.
class TemporaryRoot
{
public:
    TemporaryRoot();
    ~TemporaryRoot();
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;

    bool IsValid() const { return !m_home.isEmpty(); }
    QString Path() const { return m_path; }
    QString Home() const { return m_home; }
    // Makes the private home the process's home: HOME names it, and the
    // variables that would put the user's data, settings or caches
    // elsewhere go, so nothing kept per user reaches the user's own.
    void UseHome() const;
    // The page files still in the folder (in any page folder, the one in
    // the home's cache folder too), when it is the program's own: documents
    // give theirs back as they go, so none outlives the tests.
    QStringList PageFilesLeft() const;
    // Removes what the process made, folders a test closed to their owner
    // included, and gives TMPDIR (and the folder's name for programs
    // started) the values found. Further calls do nothing.
    void Remove();

private:
    QString m_given;
    QByteArray m_givenMarker;
    QString m_path;
    QString m_home;
    bool m_own = false;
};

// Opens every folder under path (and path) to its owner again, so the tree
// can be read and removed; links are not followed.
void MakeRemovable(const QString& path);

// What a folder holds, to be put back: every entry under it with its mode,
// and the bytes and modification time of every file.
class FolderSnapshot
{
public:
    explicit FolderSnapshot(const QString& folder);
    // Removes what was not there, makes again what went and writes back
    // what changed, with its old modification time (a reading cached by
    // its time and size is not taken for the old file's).
    void PutBack() const;

private:
    struct Entry
    {
        enum Kind { Folder, File, Other };
        int kind = Other;
        unsigned mode = 0;
        QByteArray bytes;
        timespec modified{};
    };
    QByteArray m_folder;
    bool m_existed = false;
    unsigned m_mode = 0;
    QMap<QByteArray, Entry> m_entries;
};

} // namespace VLTest
