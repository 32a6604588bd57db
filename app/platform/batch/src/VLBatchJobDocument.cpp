#include "VLBatchJobDocument.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

constexpr int kMaxDepth = 2048;

int IntOf(const QXmlStreamAttributes& a, const char* name, int missing)
{
    const QString key = QLatin1String(name);
    return a.hasAttribute(key) ? a.value(key).toInt() : missing;
}

QString TextOf(const QXmlStreamAttributes& a, const char* name)
{
    return a.value(QLatin1String(name)).toString();
}

} // namespace

VLBatchJobSettings::VLBatchJobSettings()
{
    parts[0] = { Empty, QString(), 0, 1 };
    parts[1] = { Custom, QStringLiteral("Image"), 0, 1 };
    parts[2] = { Number, QString(), 1, 3 };
}

bool VLBatchJobDocument::Read(const QString& text, QString* why)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    bool typed = false;
    int depth = 0;
    // Per open "inputElement": whether it is a folder, and its name. The
    // children of a file are not read.
    struct Open
    {
        bool folder;
        QString name;
    };
    QVector<Open> open;
    int ignoredDepth = 0; // elements nested inside a file element
    bool insideInput = false;
    bool insideOutput = false;
    bool insideStyle = false;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            typed = reader.dtdName() == QLatin1String("batch");
            continue;
        }
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            const QStringRef name = reader.name();
            if (ignoredDepth > 0) {
                --ignoredDepth;
            } else if (name == QLatin1String("inputElement") && !open.isEmpty()) {
                open.removeLast();
            } else if (name == QLatin1String("input")) {
                insideInput = false;
            } else if (name == QLatin1String("output")) {
                insideOutput = false;
            } else if (name == QLatin1String("style")) {
                insideStyle = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++depth > kMaxDepth) {
            *why = QStringLiteral("The batch document nests deeper than %1 levels").arg(kMaxDepth);
            return false;
        }
        if (ignoredDepth > 0) {
            ++ignoredDepth;
            continue;
        }
        const QStringRef name = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (name == QLatin1String("input")) {
            insideInput = true;
        } else if (name == QLatin1String("output")) {
            insideOutput = true;
        } else if (name == QLatin1String("style")) {
            insideStyle = true;
        } else if (insideInput && name == QLatin1String("inputElement")) {
            if (!open.isEmpty() && !open.last().folder) {
                ignoredDepth = 1;
                continue;
            }
            const QString path = TextOf(a, "fileName");
            if (IntOf(a, "type", 0) == 0) {
                open.append({ true, QFileInfo(path).fileName() });
            } else {
                QStringList folders;
                for (const Open& folder : qAsConst(open))
                    folders << folder.name;
                items.append({ path, folders });
                open.append({ false, QString() });
            }
        } else if (insideStyle && name == QLatin1String("effect")) {
            if (!TextOf(a, "UID").isEmpty())
                ++settings.effects;
        } else if (insideOutput) {
            if (name == QLatin1String("imageSize")) {
                settings.restriction = IntOf(a, "restriction", 0);
                if (settings.restriction != VLBatchJobSettings::OriginalSize) {
                    settings.size = TextOf(a, "size").toDouble();
                    settings.side = IntOf(a, "side", 0);
                    settings.unit = IntOf(a, "unit", 0);
                }
                settings.resolution = IntOf(a, "resolution", 0);
            } else if (name == QLatin1String("imageFormat")) {
                settings.format = TextOf(a, "format");
            } else if (name == QLatin1String("folder")) {
                settings.outputPath = TextOf(a, "fileName");
            } else if (name == QLatin1String("folderStructure")) {
                settings.folderStructure = IntOf(a, "type", 0);
            } else if (name == QLatin1String("naming")) {
                settings.prefixSeparator = TextOf(a, "prefixSeparator");
                settings.suffixSeparator = TextOf(a, "suffixSeparator");
            } else if (name == QLatin1String("prefix") || name == QLatin1String("middle")
                       || name == QLatin1String("suffix")) {
                VLBatchNamingPart& part = settings.parts[name == QLatin1String("prefix") ? 0
                                                         : name == QLatin1String("middle") ? 1 : 2];
                part.type = IntOf(a, "type", 0);
                if (part.type == VLBatchJobSettings::Custom)
                    part.custom = TextOf(a, "name");
                if (part.type == VLBatchJobSettings::Number) {
                    part.start = IntOf(a, "startAt", 0);
                    part.digits = IntOf(a, "count", 0);
                }
            } else if (name == QLatin1String("transformation")) {
                settings.transformation = IntOf(a, "transformationState", 0) != 0;
            } else if (name == QLatin1String("crop")) {
                settings.cropType = IntOf(a, "cropEnabled", 0) != 0 ? 5 : IntOf(a, "cropType", 0);
            } else if (name == QLatin1String("advancedOutput")) {
                settings.iccProfile = !TextOf(a, "ICCProfile").isEmpty();
            }
        }
    }
    if (reader.hasError()) {
        *why = QStringLiteral("The batch document is not well-formed: %1").arg(reader.errorString());
        return false;
    }
    if (!typed) {
        *why = QStringLiteral("The text is not a batch document");
        return false;
    }
    return true;
}
