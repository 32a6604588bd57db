#pragma once

// Hands a link to the desktop: a web page to the browser, a "mailto:" link
// to the mail program, a local file to the program that opens its kind.
// Every link the shell's dialogs open goes through here, so tests can put a
// handler of their own in the desktop's place (one that records the links,
// or one that fails as a desktop without a mail program does).

#include <QUrl>

#include <functional>

class VLUrlOpener
{
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // True when the desktop took the link. On this platform the desktop's
    // opener is xdg-open, started with the link as its one argument; a
    // "mailto:" link fails at once when no mail program is registered, a
    // local file when no program is registered for its type.
    static bool Open(const QUrl& url);

    // Puts a handler in the desktop's place; an empty one brings the desktop
    // back.
    static void SetHandler(Handler handler);

private:
    static bool OpenWithDesktop(const QUrl& url);
};
