#pragma once

// Helpers that every reader and writer of the codecs plug-in shares: the
// debug line of file-format code, the file's own EXIF elements, and emptying
// a document before a file is read into it.

#include <QList>
#include <QString>

#include <KTRGBA32i.h>
#include <VLEXIFElement.h>
#include <VLImage.h>

class KTDocumentInterface;
class QObject;

// Writes "[source:line] message" to the debug log; nothing else.
void LogDebug(const QString& message, const char* source, int line);

#define VL_CODECS_DEBUG(message) ::LogDebug((message), __FILE__, __LINE__)

// Dialogs belong to the GUI thread: true only when the owner lives there and
// the caller runs there too.
bool OnGuiThread(const QObject* owner);

// Whether a read that asked for dialogs may show them: only on the GUI
// thread (OnGuiThread); a prompt asked for elsewhere is logged and refused.
bool PromptAllowed(const QObject* owner, bool prompt);

// Appends the file's creation time (47) and modification time (22) unless the
// list has them, and always the file's suffix (80).
void AddFileExifElements(QList<VLEXIFElement>& elements, const QString& fileName);

// Removes paths, colour samples, the selection and every layer above the
// cache layer, and resets the style to an empty "Normal" one; channels,
// guides, size, profile and EXIF stay. Nothing for null.
void ResetDocumentContent(KTDocumentInterface* document);

// A new document (RGBA, through the factory) holding the image as its
// background, with the file's own EXIF elements added; its resolution is the
// image's when takeDPI, else the document's default. Null without a factory.
KTDocumentInterface* NewDocumentFromImage(VLImage<KTRGBA32i, 128, 128> image, const QString& fileName, bool takeDPI);
// Empties the document (ResetDocumentContent) and makes the image its
// background, its size the document's; the resolution as above.
void FillDocument(KTDocumentInterface* document, const VLImage<KTRGBA32i, 128, 128>& image, bool takeDPI);

// Draws a text layer's pixels from its settings (its render mode included).
void RenderText(KTDocumentInterface* document, uint index);
