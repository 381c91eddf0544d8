#pragma once
#include "foundation/context/payrollcontext.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// Where the PF return files of a salary month go and how they are written: the month folder
// ZORVFILES/<MMMyy>/ of the program folder (owner-only: the files hold names and wages), one
// name per return, company and day of the run, each file written whole under a temporary name
// and then renamed into place.
namespace zorv::returns {

// "MMMyy" of the salary month: the month's short name as the user's locale writes it, then the
// year's last two digits ("Jun24" under an English locale).
QString monthTag(const QDate& month);
// The month folder of the salary month, made owner-only when missing; ends in '/'. It is made
// when the PF returns are asked for; the writers only rely on it.
QString monthFilesFolder(const payroll::PayrollContext& ctx);
// The company's part of a return file's name: its whole code, keeping only the characters that
// may stand in a file name (ASCII letters and digits, '_' and '-'). Every PF return file of a
// company carries the same part, so two companies whose codes begin alike never share a name.
QString companyFileCode(const QString& companyCode);
// <folder><prefix><code part>_<ddMMyy of runDate><suffix>, in the month folder, which is not made
// here: a month folder that is missing ends the run with ReturnFileError.
QString returnFilePath(const payroll::PayrollContext& ctx, const QString& prefix, const QString& codePart,
                       const QDate& runDate, const QString& suffix = QStringLiteral(".txt"));

// Lines joined by CR LF (each line ended by one), in Latin-1.
QByteArray textFileContent(const QStringList& lines);

// A return file that could not be written (its folder gone, the target held by another program):
// a failure of the run, which the screen shows in the error box, not a refusal.
class ReturnFileError : public std::runtime_error {
public:
    explicit ReturnFileError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Files written together: each is first written complete beside its target, then all are renamed
// into place; on a failure none replaces its target and the temporary files are removed.
// Throws ReturnFileError naming the file.
struct PendingFile {
    QString path;
    QByteArray content;
};
void writeFilesTogether(const std::vector<PendingFile>& files);

// The text of the success box of a return file.
QString successText(const QString& path);

} // namespace zorv::returns
