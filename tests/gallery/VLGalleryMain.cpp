// The main() of a gallery whose sources register their entries
// (VLGallery::Registrar): the gallery's name is the program's name without
// its "_gallery" ending. Such galleries are those of the libraries over the
// application core: without the application object, the code that picks
// colours by theme is told each look's theme.

#include "VLApplication.h"
#include "VLGallery.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char** argv)
{
    VLGallery::Folders folders;
    if (!folders.IsValid())
        return 2;
    QApplication app(argc, argv);
    QString name = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName();
    name.remove(QStringLiteral("_gallery"));
    VLGallery::SetLookHook([](const VLGallery::Look& look) {
        for (VLTheme theme : {Dark, Light, Medium}) {
            if (VLApplication::GetName(theme) == QStringLiteral(":/") + look.theme)
                VLApplication::SetThemeWithoutObject(theme);
        }
    });
    return VLGallery::Run(app, argc, argv, name, VLGallery::RegisteredEntries(), VLGallery::RegisteredRules());
}
