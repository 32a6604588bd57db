// The shipped translations against their English sources, and the built
// translation files against the translations.
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QFile>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// ReadTs fills one of these element by element, so a member whose element is absent from the file
// keeps its default: an empty comment, an empty type, no forms.
struct TsMessage
{
    QString context;
    QString source;
    QString comment;
    QString type; // "" when finished
    bool numerus = false;
    QStringList forms; // one text, or the plural forms
};

// An empty error means the file was read to its end. After a parse error the messages completed
// before it are still in the list.
struct TsFile
{
    QString language;
    QList<TsMessage> messages;
    QString error;
};

// Walks the XML as a flat stream instead of a tree: the last context name seen is stamped on every
// message that follows it, and a message is stored when its closing tag arrives.
TsFile ReadTs(const QString& path)
{
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ts.error = file.errorString();
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            // The message is stored at its end tag because its source, comment and translation
            // come as child elements after the start tag.
            if (xml.name() == QLatin1String("message"))
                ts.messages.append(message);
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS")) {
            ts.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting afresh keeps the comment and forms of the previous message out of this one.
            message = TsMessage();
            message.context = context;
            message.numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            // A plural translation holds numerusform children, and readElementText raises an error
            // on a child element. Its text is therefore left to the numerusform branch, which the
            // loop reaches next.
            if (!message.numerus)
                message.forms.append(xml.readElementText());
        } else if (name == QLatin1String("numerusform")) {
            message.forms.append(xml.readElementText());
        } else if (name != QLatin1String("context")) {
            // Other elements are skipped with everything inside them, so nested names are not
            // mistaken for the ones above. A context element must be entered, since it holds the
            // messages.
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        ts.error = xml.errorString();
    return ts;
}

QStringList Sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The place markers that arg() and the plural forms fill in.
QStringList Markers(const QString& text)
{
    // Matches %1 to %99 and %n, each also with an L as in %L1; %0 is not a marker.
    static const QRegularExpression marker(QStringLiteral("%(L?[1-9][0-9]?|L?n)"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    // Sorting lets a translation reorder its markers: "%2 of %1" and "%1: %2" both give %1 %2.
    // Repeated markers stay in the list, so their number must agree too.
    return Sorted(found);
}

// "&x" marks an accelerator, "&&" is a plain ampersand, "&name;" an entity.
int Accelerators(const QString& text)
{
    // The caret ties the match to the ampersand under test, which mid(i) puts at the start of the
    // string.
    static const QRegularExpression entity(QStringLiteral("^&#?[A-Za-z0-9]+;"));
    int count = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // Stepping over the second ampersand keeps it from being counted by itself: in "&&&File"
        // the first two form a pair and the third counts, giving 1.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
            ++i;
        else if (!entity.match(text.mid(i)).hasMatch())
            ++count;
    }
    return count;
}

// Attributes are dropped and names lowered, but the slash of a closing tag stays: "<B>x</b>" gives
// "/b" and "b".
QStringList Tags(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral("<(/?[A-Za-z][A-Za-z0-9]*)[^>]*>"));
    QStringList found;
    for (auto it = tag.globalMatch(text); it.hasNext();)
        found << it.next().captured(1).toLower();
    return Sorted(found);
}

// What is wrong with one message of a translation, empty when nothing.
QStringList Faults(const TsMessage& m)
{
    QStringList faults;
    if (!m.type.isEmpty())
        faults << QStringLiteral("marked %1").arg(m.type);
    // Both directions fail: %n in the source without plural forms, and plural forms for a source
    // without %n.
    if (m.source.contains(QLatin1String("%n")) != m.numerus)
        faults << QStringLiteral("plural forms and %n disagree");
    if (m.forms.isEmpty())
        faults << QStringLiteral("no translation");
    for (const QString& form : m.forms) {
        if (form.isEmpty())
            faults << QStringLiteral("empty translation");
        // Each plural form is compared by itself, so a singular form that spells out "one" in
        // place of %n is reported.
        if (Markers(form) != Markers(m.source))
            faults << QStringLiteral("markers %1 in \"%2\"").arg(Markers(form).join(QLatin1Char(' ')), form);
        // The second condition rejects two accelerators in a form even when the source has two as
        // well.
        if (Accelerators(form) != Accelerators(m.source) || Accelerators(form) > 1)
            faults << QStringLiteral("accelerators in \"%1\"").arg(form);
        if (Tags(form) != Tags(m.source))
            faults << QStringLiteral("tags in \"%1\"").arg(form);
    }
    return faults;
}

// The comment belongs to the key because the same source text may occur twice in a context, told
// apart by its comment alone.
QString Key(const TsMessage& m)
{
    return m.context + QLatin1Char('|') + m.source + QLatin1Char('|') + m.comment;
}

// Every shipped translation: the folder's code, then each .ts file in it.
QList<QPair<QString, QString>> TranslationSources()
{
    QList<QPair<QString, QString>> sources;
    const QDir root(QStringLiteral(VL_TRANSLATION_SOURCES_DIR));
    for (const QString& folder : root.entryList({QStringLiteral("*.lproj")}, QDir::Dirs, QDir::Name)) {
        const QDir dir(root.filePath(folder));
        // ".lproj" is six characters, so "de.lproj" gives "de".
        const QString code = folder.chopped(6);
        for (const QString& ts : dir.entryList({QStringLiteral("*.ts")}, QDir::Files, QDir::Name))
            sources.append({code, dir.filePath(ts)});
    }
    return sources;
}

} // namespace

TEST(VLTranslations, EveryMessageKeepsItsMarkersAcceleratorsAndTags)
{
    const auto sources = TranslationSources();
    // Without this, an empty list would let the test pass with nothing checked.
    ASSERT_FALSE(sources.isEmpty());
    for (const auto& source : sources) {
        const TsFile ts = ReadTs(source.second);
        // An unreadable file ends the test here, while the expectations below report and go on to
        // the next message or file.
        ASSERT_TRUE(ts.error.isEmpty()) << source.second.toStdString() << ": " << ts.error.toStdString();
        EXPECT_EQ(ts.language, source.first) << source.second.toStdString();
        EXPECT_FALSE(ts.messages.isEmpty()) << source.second.toStdString();
        for (const TsMessage& m : ts.messages) {
            const QStringList faults = Faults(m);
            EXPECT_TRUE(faults.isEmpty()) << source.second.toStdString() << " [" << m.context.toStdString() << "] \""
                                          << m.source.toStdString() << "\": " << faults.join("; ").toStdString();
        }
    }
}

// A language that lacks a message shows it in English among translated ones.
TEST(VLTranslations, EveryLanguageTranslatesWhatEnglishHolds)
{
    QMap<QString, QStringList> keysByFile; // file name -> English keys
    const auto sources = TranslationSources();
    for (const auto& source : sources) {
        if (source.first != QLatin1String("en"))
            continue;
        // The loop binds to a member of the temporary TsFile, which keeps that whole object alive
        // until the loop ends.
        for (const TsMessage& m : ReadTs(source.second).messages)
            keysByFile[QFileInfo(source.second).fileName()] << Key(m);
    }
    ASSERT_FALSE(keysByFile.isEmpty());
    for (const auto& source : sources) {
        QStringList keys;
        for (const TsMessage& m : ReadTs(source.second).messages)
            keys << Key(m);
        // Sorting makes the order of messages irrelevant, but a missing, extra or repeated key
        // still fails. A file name that English lacks is compared with an empty list.
        EXPECT_EQ(Sorted(keys), Sorted(keysByFile.value(QFileInfo(source.second).fileName())))
            << source.second.toStdString();
    }
}

// The files the program loads are built from the translations as they are.
TEST(VLTranslations, BuiltFilesAnswerWithTheTranslations)
{
    const QDir built(QStringLiteral(VL_RESOURCES_DIR "/translations"));
    for (const auto& source : TranslationSources()) {
        // completeBaseName drops just the last suffix, so "app.ui.ts" in "de" becomes
        // "de.lproj/app.ui.qm".
        const QString qm = built.filePath(source.first + QStringLiteral(".lproj/")
                                          + QFileInfo(source.second).completeBaseName() + QStringLiteral(".qm"));
        // A new translator for each file, asked directly and not installed, so that no other
        // loaded file can answer in its place.
        QTranslator translator;
        ASSERT_TRUE(translator.load(qm)) << qm.toStdString();
        for (const TsMessage& m : ReadTs(source.second).messages) {
            // Plural messages need a number to pick a form, and a message with a type or without
            // forms has no finished text to compare.
            if (m.numerus || !m.type.isEmpty() || m.forms.isEmpty())
                continue;
            // The bytes need a name of their own because constData points into them during the
            // call. A message without a comment passes null.
            const QByteArray comment = m.comment.toUtf8();
            EXPECT_EQ(translator.translate(m.context.toUtf8(), m.source.toUtf8(),
                                           comment.isEmpty() ? nullptr : comment.constData()),
                      m.forms.first())
                << qm.toStdString() << ": " << m.source.toStdString();
        }
    }
}
