// The "batch" text form of a batch document: written and read through Qt's
// DOM, so escaping and indentation follow it. All data sits in attributes;
// a default applies only where an attribute is absent.

#include "KTBatchDocument.h"

#include "KTBatchInputModel.h"
#include "KTBatchOutput.h"
#include "KTBatchXmlNames.h"
#include "KTStyle.h"
#include "VLApplication.h"
#include "VLDiagnostics.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QSet>
#include <QTextBrowser>
#include <QTextCursor>
#include <QXmlStreamReader>

#include <atomic>
#include <deque>
#include <utility>

using namespace KTBatchXml;

namespace {

using Settings = KTBatchOutputSettings;
using Node = TreeNode<BatchNodeData>;

std::atomic<bool> g_entriesThroughDom { false };

// ---- writing ---------------------------------------------------------------

QString JoinInts(std::initializer_list<int> values)
{
    QStringList parts;
    for (const int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(' '));
}

// Each line goes in as plain text: a path holding markup is shown as it is,
// with its leading blanks.
void AppendPlainLine(QTextBrowser* browser, const QString& line)
{
    QTextCursor cursor(browser->document());
    cursor.movePosition(QTextCursor::End);
    if (!browser->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(line);
}

void ShowWarnings(QTextBrowser* browser, const QString& heading, QStringList paths)
{
    paths.removeDuplicates();
    if (paths.isEmpty())
        return;
    AppendPlainLine(browser, heading);
    for (const QString& path : qAsConst(paths))
        AppendPlainLine(browser, QStringLiteral("   ") + path);
}

QDomElement AppendElement(QDomDocument& doc, QDomElement& parent, const char* tag)
{
    QDomElement element = doc.createElement(QLatin1String(tag));
    parent.appendChild(element);
    return element;
}

void WriteOutput(QDomDocument& doc, QDomElement& root, const Settings& settings)
{
    QDomElement output = AppendElement(doc, root, kOutput);

    const Settings::ImageSize size = settings.GetImageSizeSettings();
    QDomElement imageSize = AppendElement(doc, output, kImageSize);
    imageSize.setAttribute(kRestriction, int(size.restriction));
    if (size.restriction != Settings::OriginalSize) {
        imageSize.setAttribute(kSize, size.size);
        imageSize.setAttribute(kSide, int(size.side));
        imageSize.setAttribute(kUnit, int(size.unit));
    }
    imageSize.setAttribute(kResolution, size.resolution);

    QString format;
    QByteArray options;
    settings.GetFormat(format, options);
    QDomElement imageFormat = AppendElement(doc, output, kImageFormat);
    imageFormat.setAttribute(kFormat, format);
    imageFormat.setAttribute(kData, QString::fromLatin1(options.toHex()));

    AppendElement(doc, output, kFolder).setAttribute(kFileName, settings.GetPath());
    AppendElement(doc, output, kFolderStructure).setAttribute(kType, int(settings.GetFolderStructure()));

    QDomElement naming = AppendElement(doc, output, kNaming);
    naming.setAttribute(kPrefixSeparator, settings.GetPrefixSeparator());
    naming.setAttribute(kSuffixSeparator, settings.GetSuffixSeparator());
    const std::pair<Settings::NamingPart, const char*> parts[] = {
        { Settings::Prefix, kPrefix }, { Settings::Middle, kMiddle }, { Settings::Suffix, kSuffix } };
    for (const auto& [part, tag] : parts) {
        QDomElement element = AppendElement(doc, naming, tag);
        const Settings::NamingTemplate type = settings.GetNamingTemplate(part);
        element.setAttribute(kType, int(type));
        if (type == Settings::Custom)
            element.setAttribute(kName, settings.GetCustomTemplate(part));
        if (type == Settings::Number) {
            element.setAttribute(kStartAt, settings.GetStartNumber(part));
            element.setAttribute(kCount, settings.GetDigitsCount(part));
        }
    }

    const Settings::Transformation t = settings.GetTransformationSettings();
    QDomElement transformation = AppendElement(doc, output, kTransformation);
    transformation.setAttribute(kState, t.state ? 1 : 0);
    transformation.setAttribute(kAngle, t.angle);
    transformation.setAttribute(kBlending, qulonglong(t.blending));
    transformation.setAttribute(kOpacity, t.opacity);
    transformation.setAttribute(kMargins,
        JoinInts({ t.margins.left(), t.margins.top(), t.margins.right(), t.margins.bottom() }));
    transformation.setAttribute(kShadowEnabled, t.shadowEnabled ? 1 : 0);
    transformation.setAttribute(kShadowMode, qulonglong(t.shadowMode));
    transformation.setAttribute(kShadowOpacity, t.shadowOpacity);
    transformation.setAttribute(kShadowAngle, t.shadowAngle);
    transformation.setAttribute(kShadowDistance, t.shadowDistance);
    transformation.setAttribute(kShadowSize, t.shadowSize);
    transformation.setAttribute(kShadowColor, t.shadowColor.name());
    transformation.setAttribute(kBackgroundType, t.backgroundType);
    transformation.setAttribute(kBackgroundColor, t.backgroundColor.name());
    transformation.setAttribute(kBackgroundPattern,
        JoinInts({ t.backgroundPattern, t.backgroundPatternOffset.x(), t.backgroundPatternOffset.y() }));
    transformation.setAttribute(kBackgroundImage, t.backgroundImage);
    transformation.setAttribute(kBackgroundOpacity, t.backgroundOpacity);
    transformation.setAttribute(kCustomOutput, t.customOutput ? 1 : 0);
    transformation.setAttribute(kCustomWidth, t.customSize.width());
    transformation.setAttribute(kCustomHeight, t.customSize.height());

    const Settings::Crop crop = settings.GetCropSettings();
    QDomElement cropElement = AppendElement(doc, output, kCrop);
    cropElement.setAttribute(kCropAlignment, crop.alignment);
    cropElement.setAttribute(kCropWidth, crop.size.width());
    cropElement.setAttribute(kCropHeight, crop.size.height());
    cropElement.setAttribute(kCropType, crop.type);

    AppendElement(doc, output, kAdvancedOutput)
        .setAttribute(kICCProfile, QString::fromLatin1(settings.GetICCProfile().toHex()));
}

// ---- reading ---------------------------------------------------------------

QString Text(const QDomElement& e, const char* name, const QString& missing = QString())
{
    const QString key = QLatin1String(name);
    return e.hasAttribute(key) ? e.attribute(key) : missing;
}

int Int(const QDomElement& e, const char* name, int missing)
{
    const QString key = QLatin1String(name);
    return e.hasAttribute(key) ? e.attribute(key).toInt() : missing;
}

unsigned UInt(const QDomElement& e, const char* name, unsigned missing)
{
    const QString key = QLatin1String(name);
    return e.hasAttribute(key) ? e.attribute(key).toUInt() : missing;
}

double Real(const QDomElement& e, const char* name, double missing)
{
    const QString key = QLatin1String(name);
    return e.hasAttribute(key) ? e.attribute(key).toDouble() : missing;
}

bool Flag(const QDomElement& e, const char* name, bool missing)
{
    return Int(e, name, missing ? 1 : 0) != 0;
}

QColor Colour(const QDomElement& e, const char* name, const QColor& missing)
{
    const QString key = QLatin1String(name);
    return e.hasAttribute(key) ? QColor(e.attribute(key)) : missing;
}

QByteArray Bytes(const QDomElement& e, const char* name)
{
    return QByteArray::fromHex(Text(e, name).toLatin1());
}

// The numbers of a blank-separated list; a missing or unreadable one is 0.
QVector<int> Ints(const QString& text, int count)
{
    QVector<int> values(count, 0);
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < count && i < parts.size(); ++i)
        values[i] = parts.at(i).toInt();
    return values;
}

QDomElement First(const QDomNode& scope, const char* tag)
{
    const QString name = QLatin1String(tag);
    if (scope.isDocument())
        return scope.toDocument().elementsByTagName(name).item(0).toElement();
    return scope.toElement().elementsByTagName(name).item(0).toElement();
}

// Adds every entry's file count to its parent's; `made` holds each entry
// after its parent, so from the end each count is whole before it is added.
void SumFileCounts(const std::vector<Node*>& made)
{
    for (auto node = made.rbegin(); node != made.rend(); ++node)
        (*node)->parent->data.filesCount += (*node)->data.filesCount;
}

// The input tree as the streaming pass over the text reads it, with where
// the first "input" element's content lies in the text.
struct InputScan
{
    Node root;                      // holds the entries of the input element
    std::vector<Node*> made;        // every entry, each after its parent
    bool hasInput = false;
    int contentStart = 0;           // the content of the first "input",
    int contentEnd = 0;             // between its start and end tags
    bool namedInside = false;       // it holds an element found by name
    bool cut = false;               // its content can be cut from the text
    bool blanksInTags = false;      // an entry's tag holds a tab or a line break
};

BatchNodeData EntryOf(const QXmlStreamAttributes& attributes)
{
    const auto text = [&attributes](const char* name) {
        const QLatin1String key(name);
        return attributes.hasAttribute(key) ? attributes.value(key).toString() : QString();
    };
    BatchNodeData data;
    data.inputText = text(kInputText);
    data.inputInfo = text(kInputInfo);
    data.fileName = text(kFileName);
    data.lastModification = text(kLastModification);
    const QLatin1String type(kType);
    data.type = attributes.hasAttribute(type) ? attributes.value(type).toInt() : int(BatchNodeData::FolderNode);
    data.enabled = true;
    data.filesCount = data.type == BatchNodeData::FolderNode ? 0 : 1;
    return data;
}

// One streaming pass over the text: whether it is well-formed with elements
// nested no deeper than `maxDepth` (so a crafted file never reaches the DOM,
// whose parse and destruction recurse per level), and the input tree of the
// first "input" element in document order, built as the DOM walk would: the
// "inputElement" children of the input and of every folder entry, each
// folder's entries sorted once when its element ends.
bool ScanText(const QString& text, int maxDepth, InputScan* scan)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    const QLatin1String input(kInput);
    const QLatin1String element(kInputElement);
    const QLatin1String style(kStyle);
    const QLatin1String output(kOutput);
    int depth = 0;
    // Inside the first input element: per open element, the entry whose
    // children its "inputElement" children become (null: none).
    std::vector<Node*> open;
    bool inside = false;
    while (!reader.atEnd()) {
        const int start = int(reader.characterOffset());
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maxDepth)
                return false;
            const QStringRef name = reader.qualifiedName();
            if (inside) {
                if (name == style || name == output)
                    scan->namedInside = true;
                Node* parent = open.back();
                Node* node = nullptr;
                if (parent && name == element) {
                    // The DOM keeps a tab or a line break of an attribute's
                    // value as it stands, where the streaming reader turns it
                    // into a blank: such a tag is left to the DOM.
                    const QStringRef tag = text.midRef(start, int(reader.characterOffset()) - start);
                    for (const QChar c : tag)
                        scan->blanksInTags |= c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
                    node = new Node(EntryOf(reader.attributes()));
                    node->parent = parent;
                    parent->children.append(node);
                    scan->made.push_back(node);
                    if (parent == &scan->root && QFileInfo::exists(node->data.fileName))
                        node->data.bookmark = VLFileBookmark(node->data.fileName);
                }
                open.push_back(node && node->data.type == BatchNodeData::FolderNode ? node : nullptr);
            } else if (!scan->hasInput && name == input) {
                scan->hasInput = true;
                inside = true;
                // Right after the start tag's ">", where its content begins.
                scan->contentStart = int(reader.characterOffset());
                scan->cut = scan->contentStart > 0 && scan->contentStart <= text.size() &&
                            text.at(scan->contentStart - 1) == QLatin1Char('>');
                open.push_back(&scan->root);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (inside) {
                if (Node* folder = open.back())
                    SortChildren(folder);
                open.pop_back();
                if (open.empty()) {
                    inside = false;
                    // The content ends where the end tag "</input>" begins;
                    // an empty element "<input/>" has none.
                    const int after = int(reader.characterOffset());
                    scan->contentEnd = after == scan->contentStart
                                           ? after
                                           : text.lastIndexOf(QLatin1String("</"), qMin(after, text.size()) - 1);
                    scan->cut = scan->cut && scan->contentEnd >= scan->contentStart &&
                                text.midRef(scan->contentEnd).startsWith(QLatin1String("</"));
                }
            }
        }
    }
    return !reader.hasError();
}

Settings::ImageSize ReadImageSize(const QDomElement& e)
{
    Settings::ImageSize size;
    size.restriction = Settings::Restriction(Int(e, kRestriction, 0));
    if (size.restriction == Settings::OriginalSize) {
        size.size = 800.0;
        size.side = Settings::LongerSide;
        size.unit = Settings::Pixels;
    } else {
        size.size = Real(e, kSize, 0.0);
        size.side = Settings::Side(Int(e, kSide, 0));
        size.unit = Settings::Unit(Int(e, kUnit, 0));
    }
    // Absent, the resolution reads as 0, not as a new setting's 300: files
    // and the batch program already rely on that reading.
    size.resolution = Int(e, kResolution, 0);
    return size;
}

Settings::Transformation ReadTransformation(const QDomElement& e)
{
    Settings::Transformation t;
    if (e.isNull()) {
        t.state = false;
        t.shadowEnabled = false;
        t.backgroundOpacity = 1.0;
        t.customOutput = false;
        t.angle = 0;
        t.margins = QMargins(0, 0, 0, 0);
        return t;
    }
    t.state = Flag(e, kState, false);
    t.angle = Int(e, kAngle, 0);
    t.blending = UInt(e, kBlending, 0);
    t.opacity = Real(e, kOpacity, 1.0);
    const QVector<int> margins = Ints(Text(e, kMargins), 4);
    t.margins = QMargins(margins[0], margins[1], margins[2], margins[3]);
    t.shadowEnabled = Flag(e, kShadowEnabled, false);
    t.shadowMode = UInt(e, kShadowMode, 0);
    t.shadowOpacity = Real(e, kShadowOpacity, 1.0);
    t.shadowAngle = Int(e, kShadowAngle, 0);
    t.shadowDistance = Int(e, kShadowDistance, 5);
    t.shadowSize = Int(e, kShadowSize, 5);
    t.shadowColor = Colour(e, kShadowColor, Qt::black);
    t.backgroundType = Int(e, kBackgroundType, Settings::Color);
    t.backgroundColor = Colour(e, kBackgroundColor, Qt::black);
    if (e.hasAttribute(QLatin1String(kBackgroundPattern))) {
        const QVector<int> pattern = Ints(Text(e, kBackgroundPattern), 3);
        t.backgroundPattern = pattern[0];
        t.backgroundPatternOffset = QPoint(pattern[1], pattern[2]);
    } else {
        t.backgroundPattern = VLApplication::GetTexturePatternIndex();
        t.backgroundPatternOffset = QPoint(0, 0);
    }
    t.backgroundImage = Text(e, kBackgroundImage);
    t.backgroundOpacity = Real(e, kBackgroundOpacity, 1.0);
    t.customOutput = Flag(e, kCustomOutput, false);
    t.customSize = QSize(Int(e, kCustomWidth, 800), Int(e, kCustomHeight, 600));
    return t;
}

Settings::Crop ReadCrop(const QDomElement& e)
{
    Settings::Crop crop;
    crop.alignment = int(Qt::AlignHCenter | Qt::AlignVCenter);
    crop.size = QSize(800, 600);
    crop.type = Settings::NoCrop;
    if (e.isNull())
        return crop;
    crop.alignment = Int(e, kCropAlignment, crop.alignment);
    crop.size = QSize(Int(e, kCropWidth, 800), Int(e, kCropHeight, 600));
    // Older files said only whether a custom crop was on.
    crop.type = Flag(e, kCropEnabled, false) ? Settings::CustomCrop : Int(e, kCropType, Settings::NoCrop);
    return crop;
}

void ReadNaming(const QDomElement& naming, Settings& settings)
{
    settings.SetPrefixSeparator(Text(naming, kPrefixSeparator));
    settings.SetSuffixSeparator(Text(naming, kSuffixSeparator));
    for (QDomElement e = naming.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        Settings::NamingPart part;
        if (e.tagName() == QLatin1String(kPrefix))
            part = Settings::Prefix;
        else if (e.tagName() == QLatin1String(kMiddle))
            part = Settings::Middle;
        else if (e.tagName() == QLatin1String(kSuffix))
            part = Settings::Suffix;
        else
            continue;
        const Settings::NamingTemplate type = Settings::NamingTemplate(Int(e, kType, Settings::OriginalName));
        settings.SetNamingTemplate(part, type);
        if (type == Settings::Custom)
            settings.SetCustomTemplate(part, Text(e, kName));
        if (type == Settings::Number) {
            settings.SetStartNumber(part, Int(e, kStartAt, 0));
            settings.SetDigitsCount(part, Int(e, kCount, 0));
        }
    }
}

void ReadOutput(const QDomElement& output, Settings& settings)
{
    if (const QDomElement e = First(output, kImageSize); !e.isNull())
        settings.SetImageSizeSettings(ReadImageSize(e));
    if (const QDomElement e = First(output, kImageFormat); !e.isNull())
        settings.SetFormat(Text(e, kFormat), Bytes(e, kData));
    if (const QDomElement e = First(output, kFolder); !e.isNull())
        settings.SetPath(Text(e, kFileName));
    if (const QDomElement e = First(output, kFolderStructure); !e.isNull())
        settings.SetFolderStructure(Settings::FolderStructure(Int(e, kType, Settings::UseFromInput)));
    if (const QDomElement e = First(output, kNaming); !e.isNull())
        ReadNaming(e, settings);
    settings.SetTransformationSettings(ReadTransformation(First(output, kTransformation)));
    settings.SetCropSettings(ReadCrop(First(output, kCrop)));
    const QDomElement advanced = First(output, kAdvancedOutput);
    settings.SetICCProfile(advanced.isNull() ? QByteArray() : Bytes(advanced, kICCProfile));
}

// Builds the input tree of the text under `root`, breadth first; siblings
// take their sorted places whatever their order in the text (equal ones in
// text order), each folder's with one sort. The file counts are summed from
// the leaves up once the tree stands, so the work is linear in the entries
// whatever the depth.
void ReadInputTree(const QDomElement& input, Node& root)
{
    // The names as strings once, not once per entry and look-up; each
    // attribute is looked up once.
    const QString element = QLatin1String(kInputElement);
    const QString inputText = QLatin1String(kInputText);
    const QString inputInfo = QLatin1String(kInputInfo);
    const QString fileName = QLatin1String(kFileName);
    const QString lastModification = QLatin1String(kLastModification);
    const QString type = QLatin1String(kType);
    const auto text = [](QDomElement e, const QString& key) {
        const QDomAttr attribute = e.attributeNode(key);
        return attribute.isNull() ? QString() : attribute.value();
    };

    std::vector<Node*> made;
    std::deque<std::pair<QDomElement, Node*>> queue { { input, &root } };
    std::vector<Node*> children;
    while (!queue.empty()) {
        const auto [parentElement, parent] = queue.front();
        queue.pop_front();
        children.clear();
        for (QDomElement e = parentElement.firstChildElement(element); !e.isNull(); e = e.nextSiblingElement(element)) {
            Node* node = new Node;
            children.push_back(node);
            BatchNodeData& data = node->data;
            data.inputText = text(e, inputText);
            data.inputInfo = text(e, inputInfo);
            data.fileName = text(e, fileName);
            data.lastModification = text(e, lastModification);
            const QDomAttr kind = e.attributeNode(type);
            data.type = kind.isNull() ? int(BatchNodeData::FolderNode) : kind.value().toInt();
            data.enabled = true;
            if (data.type == BatchNodeData::FolderNode) {
                data.filesCount = 0;
                queue.emplace_back(e, node);
            } else {
                data.filesCount = 1;
            }
            if (parent == &root && QFileInfo::exists(data.fileName))
                data.bookmark = VLFileBookmark(data.fileName);
        }
        made.insert(made.end(), children.begin(), children.end());
        for (Node* child : children) {
            child->parent = parent;
            parent->children.append(child);
        }
        SortChildren(parent);
    }
    SumFileCounts(made);
}

} // namespace

QString KTBatchDocument::Serialize(QObject* log) const
{
    VL_ASSERT(m_inputModel && m_style && m_outputSettings);

    QDomDocument doc { QString::fromLatin1(kDocType) };
    QDomElement root = doc.createElement(QLatin1String(kRoot));
    root.setAttribute(kName, m_documentName);
    doc.appendChild(root);
    QDomElement input = AppendElement(doc, root, kInput);

    // Without a log every entry is written; the checks are made only when
    // their outcome matters.
    QStringList notFound;
    QStringList duplicates;
    const QStringList unsupported; // the batch program decides what it can read
    QSet<QString> written;
    std::deque<std::pair<QModelIndex, QDomElement>> queue { { QModelIndex(), input } };
    while (!queue.empty()) {
        auto [parentIndex, parentElement] = queue.front();
        queue.pop_front();
        const int rows = m_inputModel->rowCount(parentIndex);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = m_inputModel->index(row, 0, parentIndex);
            const BatchNodeData* data = m_inputModel->getNodeData(child);
            if (!child.isValid() || !data)
                continue;
            bool bad = false;
            if (log) {
                if (!QFileInfo::exists(data->fileName)) {
                    notFound << data->fileName;
                    bad = true;
                }
                if (written.contains(data->fileName)) {
                    duplicates << data->fileName;
                    bad = true;
                }
            }
            if (bad)
                continue;
            QDomElement element = AppendElement(doc, parentElement, kInputElement);
            element.setAttribute(kInputText, data->inputText);
            element.setAttribute(kInputInfo, data->inputInfo);
            element.setAttribute(kFileName, data->fileName);
            element.setAttribute(kType, data->type);
            element.setAttribute(kLastModification, data->lastModification);
            if (log)
                written.insert(data->fileName);
            if (data->type == BatchNodeData::FolderNode)
                queue.emplace_back(child, element);
        }
    }

    if (QTextBrowser* browser = qobject_cast<QTextBrowser*>(log)) {
        ShowWarnings(browser, tr("Warning! Some files are not found and skipped:"), notFound);
        ShowWarnings(browser, tr("Warning! There are duplicate files:"), duplicates);
        ShowWarnings(browser, tr("Warning! These files of unsupported format cannot be processed:"), unsupported);
    }

    QDomElement style = AppendElement(doc, root, kStyle);
    for (int i = 0; i < m_style->GetEffectCount(); ++i) {
        QDomElement effect = AppendElement(doc, style, kEffect);
        effect.setAttribute(kUID, m_style->EffectAt(i));
        effect.setAttribute(kData, QString::fromLatin1(m_style->DataAt(i).toHex()));
        effect.setAttribute(kEnabled, m_style->IsEnabled(i) ? 1 : 0);
    }

    WriteOutput(doc, root, *m_outputSettings);
    return doc.toString(4);
}

void KTBatchDocument::SetEntriesThroughDom(bool dom)
{
    g_entriesThroughDom.store(dom);
}

bool KTBatchDocument::Deserialize(const QString& text)
{
    // The entries, the bulk of a large batch, come from the streaming pass;
    // the DOM reads the rest, the text without the input's content. Where
    // the two readings could differ (the input holds an element that the DOM
    // looks up by name, or an entry's tag a tab or a line break) the DOM
    // reads the whole text, entries included, as it always did.
    InputScan scan;
    QDomDocument doc;
    const bool wellFormed = ScanText(text, kMaxDepth, &scan);
    const bool streamed = wellFormed && scan.hasInput && scan.cut && !scan.namedInside && !scan.blanksInTags &&
                          !g_entriesThroughDom.load();
    const QString rest = streamed ? text.left(scan.contentStart) + text.mid(scan.contentEnd) : text;
    if (!wellFormed || !doc.setContent(rest, false)) {
        VL_LOG(QStringLiteral("Error to parse a document content."));
        return false;
    }
    if (doc.doctype().name() != QLatin1String(kDocType)) {
        VL_LOG(QStringLiteral("Wrong document."));
        return false;
    }

    m_inputModel->removeRows(0, m_inputModel->rowCount(QModelIndex()), QModelIndex());
    const QDomElement input = First(doc, kInput);
    if (!input.isNull()) {
        Node dom;
        Node& root = streamed ? scan.root : dom;
        if (streamed)
            SumFileCounts(scan.made);
        else
            ReadInputTree(input, dom);
        m_inputModel->InsertBranches(root);
        emit m_inputModel->ModelUpdated();
    }

    m_style->Clear();
    const QDomElement style = First(doc, kStyle);
    for (QDomElement e = style.firstChildElement(QLatin1String(kEffect)); !e.isNull();
         e = e.nextSiblingElement(QLatin1String(kEffect))) {
        const QString uid = Text(e, kUID);
        if (uid.isEmpty())
            continue;
        m_style->AppendEffect(uid, Bytes(e, kData), Int(e, kEnabled, 0) != 0);
    }

    const QDomElement output = First(doc, kOutput);
    if (!output.isNull())
        ReadOutput(output, *m_outputSettings);

    m_modificationState = 0;
    emit ModificationStateChanged(0);
    emit DocumentRead();
    return true;
}
