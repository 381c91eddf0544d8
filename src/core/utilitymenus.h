#pragma once
#include <QString>
#include <QStringList>

// Logic of the Utility menu and the companion-program items of the main window.
namespace zorv {

class LoginContext;

// Companion programs, named inside the program folder.
inline constexpr const char* kAddonProgram = "ADDON\\ADDON.EXE";
inline constexpr const char* kAssetProgram = "ASSET.EXE";
inline constexpr const char* kVendorProgram = "TeamViewerQS.exe";
// The other-module program named by setting 29, followed by ".EXE"; blank when the setting is
// blank or is not a plain file name of the program folder.
QString otherModuleProgram(const LoginContext& c);
// The full path of a program of the program folder (names match without regard to case).
QString programPath(const QString& program);

// True for a bare file name: no folder part, no "..", nothing a path could climb out with.
bool isPlainFileName(const QString& name);

// The one argument of the other-module program: server, company code, database user and
// password, salary month, user id, financial-year start and end, and the salary cycle of the
// salary month, joined by commas; dates as dd/MM/yyyy.
QString otherModuleArgument(const LoginContext& c);

// The information text for a companion program that is missing.
QString notFoundText(const QString& path);

} // namespace zorv
