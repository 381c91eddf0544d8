#pragma once
#include <QString>

// The program folder and the mapping of Windows paths into it. The only place that builds such paths.
namespace zorv::paths {

// The program folder, always ending in '/': $ZORV_HOME, else ~/.local/share/zorv/.
QString home();
// Overrides the program folder (tests); blank returns to the environment's choice.
void setHome(const QString& folder);
// Creates the program folder when missing and returns it.
QString ensureHome();

// A path inside the program folder, "PrintReport/a1.txt" or "ADDON\\ADDON.EXE"; each existing
// component is matched without regard to case, missing ones keep the given spelling.
QString resolve(const QString& relative);
// A Windows path "C:\\X\\Y" (any drive) as <program folder>/X/Y; a relative path as resolve().
QString fromWindows(const QString& windowsPath);
// Creates the folder (inside the program folder) when missing and returns it, ending in '/'.
QString folder(const QString& relative);

QString mainDatabaseFile();                      // MAINDB.db
QString dataFolder();                            // DATA/
QString companyDatabaseFile(const QString& code); // DATA/<code>.db
QString workFolder();                            // PrintReport/
QString reportsFolder();                         // REPORTS/
QString backupFolder();                          // BACKUP/

// Case-insensitive equality of two paths of the program.
bool samePath(const QString& a, const QString& b);

} // namespace zorv::paths
