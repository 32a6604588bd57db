/*
 * Answers the plug-in interface from lists that are filled beforehand through the Add methods. A
 * create call walks its kinds in the order they were added and builds a new object from the first
 * match, or returns null. Each reader and writer raises a shared counter when built and lowers it
 * when destroyed, so the live counts stay right whichever way an object is freed. The release
 * calls delete objects of the fixture types and refuse others.
 */
#pragma once

// A configurable image-file plug-in with readers and writers that do nothing,
// for the registry, pool and loading tests. Counts of live readers and
// writers show what the manager made and gave back.

#include "VLImageFilePlugin.h"
#include "VLImageFileReader.h"
#include "VLImageFileWriter.h"

#include <QAtomicInt>
#include <QMap>
#include <QSize>

#include <memory>

// The identifier and extensions are handed in by the plug-in, while every image call returns an
// empty value whatever its arguments.
class VLFixtureReader : public VLImageFileReader
{
public:
    VLFixtureReader(const QString& uid, const QStringList& extensions, std::shared_ptr<QAtomicInt> live,
                    QObject* parent = nullptr)
        : VLImageFileReader(parent), m_uid(uid), m_extensions(extensions), m_live(std::move(live))
    {
        // Paired with the deref in the destructor. It goes through the member because the
        // parameter has been moved from by now, and the counter must not be null.
        m_live->ref();
    }
    ~VLFixtureReader() override { m_live->deref(); }

    QString GetUID() const override { return m_uid; }
    QString GetName() const override { return QStringLiteral("Fixture reader"); }
    QStringList GetExtensions() const override { return m_extensions; }
    void Cancel() override {}
    // A default QSize is invalid (-1 by -1), not zero by zero.
    QSize GetImageSize(const QString&) override { return QSize(); }
    QImage ReadPreview(const QString&) override { return QImage(); }
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString&, const QByteArray&, bool, QWidget*) override
    {
        return VLImage<KTRGBA32i, 128, 128>();
    }
    VLImage<KTRGBA32i, 128, 128> ReadImage(const QString&, bool, QWidget*) override
    {
        return VLImage<KTRGBA32i, 128, 128>();
    }
    KTDocumentInterface* ReadDocument(const QString&, bool, QWidget*) override { return nullptr; }
    void ReadInto(const QString&, const QByteArray&, KTDocumentInterface*, bool, QWidget*) override {}
    QByteArray GetOptions() const override { return QByteArray(); }
    int GetStatus() const override { return StatusOk; }
    void SetWorkingProfile(const VLCMSProfile&) override {}

private:
    QString m_uid;
    QStringList m_extensions;
    // Shared ownership keeps the counter valid for a reader destroyed after its plug-in.
    std::shared_ptr<QAtomicInt> m_live;
};

// Counts itself as the reader does, but takes no Qt parent, so a writer lives until someone
// deletes it or passes it to ReleaseWriter.
class VLFixtureWriter : public VLImageFileWriter
{
public:
    VLFixtureWriter(const QString& uid, const QStringList& extensions, std::shared_ptr<QAtomicInt> live)
        : m_uid(uid), m_extensions(extensions), m_live(std::move(live))
    {
        m_live->ref();
    }
    ~VLFixtureWriter() override { m_live->deref(); }

    QString GetUID() const override { return m_uid; }
    QString GetName() const override { return QStringLiteral("Fixture writer"); }
    QStringList GetExtensions() const override { return m_extensions; }
    void Cancel() override {}
    void WriteImage(const VLImage<KTRGBA32i, 128, 128>&, const QByteArray&, const QString&, bool, QWidget*) override {}
    void WriteImage(const VLImage<KTRGBA32i, 128, 128>&, const QString&, bool, QWidget*) override {}
    void WriteDocument(KTDocumentInterface*, const QString&, const QByteArray&, bool, QWidget*) override {}
    void WriteDocument(KTDocumentInterface*, const QString&, bool, QWidget*) override {}
    QByteArray GetOptions() const override { return QByteArray(); }
    int GetStatus() const override { return StatusOk; }

private:
    QString m_uid;
    QStringList m_extensions;
    std::shared_ptr<QAtomicInt> m_live;
};

class VLFixtureFilePlugin : public VLImageFilePlugin
{
public:
    // One reader or writer type: a single identifier serving several extensions.
    struct Kind
    {
        QString uid;
        QStringList extensions;
    };

    explicit VLFixtureFilePlugin(const QString& id = QStringLiteral("{F1000000-0000-0000-0000-000000000001}"))
        : m_id(id)
    {
    }
    ~VLFixtureFilePlugin() override = default;

    // Configuration: formats with their flag bits (in reporting order), groups
    // with names and formats, and reader and writer kinds.
    void AddFormat(const QString& extension, int flags)
    {
        // Extensions are stored as given while lookups lower their argument, so add them in lower
        // case: after "jpg" with 3, GetFormatFlags("JPG") gives 3. Adding one twice lists it twice
        // and keeps the later flags.
        m_formats.append(extension);
        m_flags.insert(extension, flags);
    }
    void AddGroup(const QString& uid, const QString& name, const QStringList& formats)
    {
        // The list keeps the order in which groups were added, which the maps, sorted by
        // identifier, would lose.
        m_groups.append(uid);
        m_groupNames.insert(uid, name);
        m_groupFormats.insert(uid, formats);
    }
    void AddReader(const QString& uid, const QStringList& extensions) { m_readers.append({uid, extensions}); }
    void AddWriter(const QString& uid, const QStringList& extensions) { m_writers.append({uid, extensions}); }
    // How many readers CreateReader still makes (-1: no limit).
    void SetReaderBudget(int budget) { m_readerBudget = budget; }

    QString GetPluginName() const override { return QStringLiteral("Fixture files"); }
    QString GetPluginID() const override { return m_id; }

    QStringList GetReaderUIDs() const override { return Uids(m_readers); }
    QStringList GetWriterUIDs() const override { return Uids(m_writers); }
    QStringList GetFormats() const override { return m_formats; }
    QStringList GetGroups() const override { return m_groups; }
    QString GetGroupName(const QString& uid) const override { return m_groupNames.value(uid); }
    QStringList GetGroupFormats(const QString& uid) const override { return m_groupFormats.value(uid); }
    // An unknown extension gives 0, just as an unknown group gives an empty name and no formats.
    int GetFormatFlags(const QString& extension) const override { return m_flags.value(extension.toLower()); }

    VLImageFileReader* CreateReader(const QString& extension) override
    {
        // The first kind that lists the extension decides. If the budget is spent, its null is
        // returned and no later kind is tried.
        for (const Kind& kind : m_readers) {
            if (kind.extensions.contains(extension.toLower()))
                return MakeReader(kind);
        }
        return nullptr;
    }
    // Identifiers are compared exactly, case included. Readers made here draw on the same budget
    // as those made by extension.
    VLImageFileReader* CreateReaderByUID(const QString& uid) override
    {
        for (const Kind& kind : m_readers) {
            if (kind.uid == uid)
                return MakeReader(kind);
        }
        return nullptr;
    }
    VLImageFileWriter* CreateWriter(const QString& extension) override
    {
        // Writers have no budget and no parent, so a match always yields a new object.
        for (const Kind& kind : m_writers) {
            if (kind.extensions.contains(extension.toLower()))
                return new VLFixtureWriter(kind.uid, kind.extensions, m_liveWriters);
        }
        return nullptr;
    }
    VLImageFileWriter* CreateWriterByUID(const QString& uid) override
    {
        for (const Kind& kind : m_writers) {
            if (kind.uid == uid)
                return new VLFixtureWriter(kind.uid, kind.extensions, m_liveWriters);
        }
        return nullptr;
    }
    bool ReleaseReader(QObject* reader) override
    {
        // The cast gives null for a null pointer or a foreign object. Deleting null does nothing,
        // so such an object is left untouched and the answer is false.
        auto* fixture = dynamic_cast<VLFixtureReader*>(reader);
        delete fixture;
        return fixture != nullptr;
    }
    bool ReleaseWriter(QObject* writer) override
    {
        auto* fixture = dynamic_cast<VLFixtureWriter*>(writer);
        delete fixture;
        return fixture != nullptr;
    }

    // Readers and writers alive, counted where they outlive the plug-in.
    int LiveReaders() const { return m_liveReaders->loadRelaxed(); }
    int LiveWriters() const { return m_liveWriters->loadRelaxed(); }
    // A test that holds this pointer can still read the count after the plug-in is destroyed.
    std::shared_ptr<QAtomicInt> ReaderCounter() const { return m_liveReaders; }
    // Readers made from now on get this Qt parent (tests that must free
    // readers a plug-in left behind).
    void SetReaderParent(QObject* parent) { m_readerParent = parent; }

private:
    // Keeps the order of the kinds, which is also the order in which the create calls search them.
    static QStringList Uids(const QList<Kind>& kinds)
    {
        QStringList uids;
        for (const Kind& kind : kinds)
            uids.append(kind.uid);
        return uids;
    }
    // Both reader create calls end here, so the budget covers them together. With a budget of 2,
    // two calls give readers, the count falls to 0 and the third gives null.
    VLImageFileReader* MakeReader(const Kind& kind)
    {
        if (m_readerBudget == 0)
            return nullptr;
        // Just a positive budget is used up; -1 passes both tests and stays as it is.
        if (m_readerBudget > 0)
            --m_readerBudget;
        // With a parent set, Qt deletes the reader along with that parent unless it was released
        // before. A null parent leaves it to the caller.
        return new VLFixtureReader(kind.uid, kind.extensions, m_liveReaders, m_readerParent);
    }

    QString m_id;
    QStringList m_formats;
    QMap<QString, int> m_flags;
    QStringList m_groups;
    QMap<QString, QString> m_groupNames;
    QMap<QString, QStringList> m_groupFormats;
    QList<Kind> m_readers;
    QList<Kind> m_writers;
    int m_readerBudget = -1;
    // The counters are allocated separately because readers and writers hold them too and may live
    // longer than this object.
    std::shared_ptr<QAtomicInt> m_liveReaders = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<QAtomicInt> m_liveWriters = std::make_shared<QAtomicInt>(0);
    // Not owned; it must still exist whenever a reader is made.
    QObject* m_readerParent = nullptr;
};
