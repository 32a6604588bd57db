// Feeds arbitrary files to the layer-style store as it reads them at start:
// the bytes up to the first NUL are the store's "stylesettings.ini", the
// rest one style file of its "Styles" folder. Whatever reads, the store's
// groups and styles have distinct identifiers, and what it writes back reads
// again with every style and group it read.

#include "KTStyle.h"
#include "KTStyleGroup.h"
#include "KTStyleManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* g_folder = nullptr;
int g_run = 0;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Shape
{
    QStringList groups;
    QStringList styles;
};

// What a store holds: its groups' identifiers and names, its styles'
// identifiers, names, groups and effects, in a stable order.
Shape ShapeOf(const KTStyleManager& store)
{
    Shape shape;
    QSet<QString> ids;
    for (const KTStyleGroup* group : store.GetGroups()) {
        if (ids.contains(group->GetUID()))
            Fail("two groups of one identifier");
        ids.insert(group->GetUID());
        shape.groups << group->GetUID() + QLatin1Char('|') + group->GetName();
    }
    ids.clear();
    for (const KTStyle* style : store.GetStyles()) {
        if (style->GetUID().isEmpty() || ids.contains(style->GetUID()))
            Fail("a style without an identifier of its own");
        ids.insert(style->GetUID());
        QString line = style->GetUID() + QLatin1Char('|') + style->GetName() + QLatin1Char('|') +
                       (style->GetGroup() ? style->GetGroup()->GetUID() : QString());
        for (int i = 0; i < style->GetEffectCount(); ++i)
            line += QLatin1Char('|') + style->EffectAt(i) + QLatin1Char(':') +
                    QString::fromLatin1(style->DataAt(i).toHex()) + (style->IsEnabled(i) ? "+" : "-");
        shape.styles << line;
    }
    shape.groups.sort();
    shape.styles.sort();
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(Quiet);
    g_folder = new QTemporaryDir;
    return g_folder->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const int cut = bytes.indexOf('\0');
    // A folder of its own for each input: the settings reader keeps what it
    // parsed of a path for as long as the file looks unchanged.
    QDir root(g_folder->path());
    const QString run = QStringLiteral("run%1").arg(++g_run);
    root.mkpath(run + QStringLiteral("/user/Styles"));
    root.mkpath(run + QStringLiteral("/installed"));
    const QString user = root.filePath(run + QStringLiteral("/user"));
    Write(user + QStringLiteral("/stylesettings.ini"), cut < 0 ? bytes : bytes.left(cut));
    if (cut >= 0)
        Write(user + QStringLiteral("/Styles/style.ini"), bytes.mid(cut + 1));

    Shape read;
    KTStyleManager::InitInstance();
    {
        KTStyleManager* store = KTStyleManager::Instance();
        store->SetSettingsPath(root.filePath(run + QStringLiteral("/installed")));
        store->SetAppDataPath(user);
        if (store->Deserialize()) {
            read = ShapeOf(*store);
            if (!store->Serialize())
                Fail("a store that read does not write");
        }
    }
    KTStyleManager::ReleaseInstance();
    if (!read.groups.isEmpty() || !read.styles.isEmpty()) {
        KTStyleManager::InitInstance();
        KTStyleManager* again = KTStyleManager::Instance();
        again->SetSettingsPath(root.filePath(run + QStringLiteral("/installed")));
        again->SetAppDataPath(user);
        if (!again->Deserialize())
            Fail("what the store wrote does not read");
        const Shape back = ShapeOf(*again);
        KTStyleManager::ReleaseInstance();
        // Styles may come back that the first read never saw: a settings
        // file naming another style folder leaves the files of the user's
        // own folder unread, and the store writes to that folder.
        bool kept = back.groups == read.groups;
        for (const QString& style : read.styles)
            kept = kept && back.styles.contains(style);
        if (!kept) {
            std::fprintf(stderr, "read:\n%s\n%s\nback:\n%s\n%s\n", qPrintable(read.groups.join('\n')),
                         qPrintable(read.styles.join('\n')), qPrintable(back.groups.join('\n')),
                         qPrintable(back.styles.join('\n')));
            Fail("what the store wrote reads without a style or group it read");
        }
    }
    QDir(root.filePath(run)).removeRecursively();
    return 0;
}
