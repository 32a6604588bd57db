/*
 * Converts batch messages to and from their names on the pipe, which are the decimal enum values,
 * and turns error codes into translated text.
 */
#include "KTBatchMessage.h"

#include <QObject>

KTBatchMessage::Message KTBatchMessage::FromName(const QString& name)
{
    bool ok = false;
    const int number = name.toInt(&ok);
    // Text that is no number, or a number outside Open to Quit, becomes NoMessage. The numbers are
    // the protocol, so inserting an enumerator shifts the names after it.
    if (!ok || number < Open || number > Quit)
        return NoMessage;
    return Message(number);
}

QString KTBatchMessage::Name(Message message)
{
    return QString::number(int(message));
}

QString KTBatchMessage::ErrorDescription(Error error)
{
    // Without a default label, compilers can warn about an unlisted enumerator; unlisted values
    // reach the final return.
    switch (error) {
    case NoError: return QObject::tr("No error.");
    case UnsupportedInputFormat: return QObject::tr("Unsupported input format.");
    case ErrorReadingFile: return QObject::tr("Error reading file.");
    case UnsupportedOutputFormat: return QObject::tr("Unsupported output format.");
    case ErrorWritingOutput: return QObject::tr("Error writing output format.");
    case EmptyBatchDocument: return QObject::tr("Empty batch document.");
    case ErrorReadingOutputSettings: return QObject::tr("Error reading output settings.");
    case AdjustmentManagerMissing: return QObject::tr("Adjustment manager does not exist.");
    case AdjustmentMissing: return QObject::tr("Adjustment does not exist.");
    case ApplyAdjustmentError: return QObject::tr("Apply adjustment error.");
    case ImageTooLarge: return QObject::tr("Image too large.");
    case FileNameExists: return QObject::tr("File name already exists.");
    }
    return QObject::tr("Unknown error.");
}
