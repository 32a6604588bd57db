/*
 * Supplies the blend mode names shown to the user, translated on each call so that they follow the
 * translators installed at that moment.
 */
#include "VLGUI.h"

#include <QCoreApplication>

namespace VLGUI {

QStringList GetSupportedBlendingModes()
{
    // The order matters: VLGroupDialog::FillModes pairs name i with key i of BlendingMode, so
    // moving an entry would put a label on the wrong mode.
    static const char* const names[] = {
        QT_TRANSLATE_NOOP("QObject", "Normal"),          QT_TRANSLATE_NOOP("QObject", "Multiply"),
        QT_TRANSLATE_NOOP("QObject", "Screen"),          QT_TRANSLATE_NOOP("QObject", "Overlay"),
        QT_TRANSLATE_NOOP("QObject", "Difference"),      QT_TRANSLATE_NOOP("QObject", "Exclusion"),
        QT_TRANSLATE_NOOP("QObject", "Lighten colours"), QT_TRANSLATE_NOOP("QObject", "Darken colours"),
        QT_TRANSLATE_NOOP("QObject", "Soft light"),      QT_TRANSLATE_NOOP("QObject", "Hard light"),
        QT_TRANSLATE_NOOP("QObject", "Color dodge"),     QT_TRANSLATE_NOOP("QObject", "Color burn"),
        QT_TRANSLATE_NOOP("QObject", "Addition")};
    QStringList list;
    for (const char* name : names)
        list.append(QCoreApplication::translate("QObject", name));
    return list;
}

QString GetTranslatedPassThroughMode()
{
    return QCoreApplication::translate("QObject", "Pass-Through");
}

} // namespace VLGUI
