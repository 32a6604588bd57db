// Packs the default templates (JSON in the source tree) into the template
// file the program installs: the same container the program reads and
// writes. Refuses a source that is not a JSON object.
#include "VLTemplateFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: template_pack SOURCE.json OUTPUT.dat\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "template_pack: cannot read %s\n", argv[1]);
        return 1;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(source.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        std::fprintf(stderr, "template_pack: %s is not a JSON object: %s\n", argv[1],
                     qPrintable(error.errorString()));
        return 1;
    }
    QSaveFile output(QString::fromLocal8Bit(argv[2]));
    const QByteArray bytes = VLTemplateFile::Pack(document.object());
    const bool written = output.open(QIODevice::WriteOnly) && output.write(bytes) == bytes.size() && output.flush();
    if (!written)
        output.cancelWriting();
    if (!written || !output.commit()) {
        std::fprintf(stderr, "template_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
