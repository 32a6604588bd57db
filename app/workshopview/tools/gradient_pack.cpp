// Packs the shipped gradient presets: reads the JSON source, checks that it
// is an object with a "gradients" array of objects each marked
// "is_default" (a preset without the mark would be copied into the user
// file at the next save and listed twice), and writes the presets file.
//
//   gradient_pack SOURCE.json OUTPUT.dat

#include "VLMaskedJsonFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gradient_pack SOURCE.json OUTPUT.dat\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gradient_pack: cannot read %s\n", argv[1]);
        return 1;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    const QJsonValue gradients = document.object().value(QStringLiteral("gradients"));
    if (error.error != QJsonParseError::NoError || !gradients.isArray()) {
        std::fprintf(stderr, "gradient_pack: %s holds no \"gradients\" array\n", argv[1]);
        return 1;
    }
    for (const QJsonValue gradient : gradients.toArray()) {
        if (!gradient.toObject().value(QStringLiteral("is_default")).toBool(false)) {
            std::fprintf(stderr, "gradient_pack: every shipped preset needs \"is_default\": true\n");
            return 1;
        }
    }
    if (!VLMaskedJsonFile::Write(QString::fromLocal8Bit(argv[2]), document)) {
        std::fprintf(stderr, "gradient_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
