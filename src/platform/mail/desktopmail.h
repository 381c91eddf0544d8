#pragma once
#include <QString>

#include <functional>

// Handing a mail to the desktop's mail program.
namespace zorv::mail {

struct DesktopMailResult {
    bool ok = false;
    QString error;        // blank when the mail program took the mail
    bool stopped = false; // the wait was given up at the operator's request: not handed over as far
                          // as is known (the mail program may still show it)
    explicit operator bool() const { return ok; }
};

// Opens a new mail in the desktop's mail program through xdg-email, with the recipient,
// subject, body and one attachment (none when blank). The user sends it from there. The mail
// counts as handed over only when xdg-email ends with status 0, the one sign that a mail program
// took it; xdg-email may stay until the mail program it started is closed, and is waited for
// that long. Any other end (no mail program set up, an attachment it cannot read, a crash ...)
// is not ok, with the reason in words; the mail's texts never appear in it. `stop` is asked
// about several times a second while xdg-email runs: true ends xdg-email and the call, stopped.
DesktopMailResult composeInMailClient(const QString& to, const QString& subject, const QString& body,
                                      const QString& attachment = {}, const std::function<bool()>& stop = {});

} // namespace zorv::mail
