// The main() of a gallery whose sources register their entries
// (VLGallery::Registrar): the gallery's name is the program's name without
// its "_gallery" ending.

#include "VLGallery.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    name.remove(QStringLiteral("_gallery"));
    return VLGallery::Run(app, argc, argv, name, VLGallery::RegisteredEntries(), VLGallery::RegisteredRules());
}
