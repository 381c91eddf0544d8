#pragma once
#include <QByteArray>
#include <QString>

class QObject;

namespace zorv {
class LoginContext;
}

// The hand-off file through which companion programs learn the open company, month and user:
// "PRINTREPORT/ETDSCON.TXT" in the work folder, copied to "ETDSCON.TXT" in the program folder.
// It holds the database password, so both copies are readable by the user only (mode 0600);
// delete them once the companion program has started.
namespace zorv {

// Our layout description, written as "LAYOUT.TXT" into the program folder when it is missing.
extern const char* const kAddonLayoutText;

// The work-folder copy and the program-folder copy of the file.
QString addonFilePath();
QString addonFileCopyPath();

// The thirteen value lines of the file (each ending in CR LF), from the log-on state.
// Shows "Please Go in Leave Master Create New Leave with Name LWP" when an open company has
// no such leave head (the id line then holds 0).
QByteArray addonValueLines(const LoginContext& login);

// Writes both copies: the bytes of LAYOUT.TXT, then the thirteen lines. Failures are passed over
// (a failed deletion of the old file shows its description). Returns true when the work-folder
// copy was written.
bool Write_Addon_Connection_File(const LoginContext& login);

// Deletes both copies (after the companion program has started).
void Delete_Addon_Connection_File();
// Deletes both copies after `delayMs`, giving the companion program time to read them.
void Delete_Addon_Connection_File_Later(QObject* context, int delayMs = 15000);

} // namespace zorv
