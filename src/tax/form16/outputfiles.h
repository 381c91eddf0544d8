#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zorv::workbook {
class WorkbookWriter;
}

// Where the certificates and statements of a user go: the user's own owner-only folder under
// PrintReport/, each file under a name no earlier run has taken, written whole before it appears.
namespace zorv::tax::form16 {

// PrintReport/<user>/, created owner-only; the user's name reduced to letters, digits, '_' and '-'.
QString userFolder(const QString& userName);
// "<folder><yyyyMMdd-HHmmss-zzz>_<tag><suffix>", with "-2", "-3" ... added while such a file exists.
// The tag keeps letters, digits, '_' and '-' only.
QString uniqueFile(const QString& folder, const QString& tag, const QString& suffix);
// The time stamp of a workbook's name: the date "dd-MMM-yyyy", "-" and the time "HH-mm-ss", for
// instance 05-Jun-2019-14-03-27.
QString fileStamp(const QDateTime& when);
// "<folder><stamp><suffix>" for the present moment, with "-2", "-3" ... added to the stamp while
// such a file exists.
QString stampedFile(const QString& folder, const QString& suffix);
// "<folder><tag><suffix>", the tag reduced as above: one file per tag, which a later run replaces.
QString namedFile(const QString& folder, const QString& tag, const QString& suffix);
// An employee code as a file name: the code as stored, with only the characters a file name cannot
// hold written as "%2F" ("/") and "%5C" ("\\"), "%" itself as "%25", and a code of dots alone
// with its dots as "%2E"; two codes never give one name. A blank code gives `otherwise`.
QString codeFileName(const QString& code, const QString& otherwise);
// Writes the workbook to `file` (complete before it appears; in the older .xls format when
// `xls`) and narrows it to its owner.
void saveOwnerOnly(const workbook::WorkbookWriter& book, const QString& file, bool xls = false);

// The files of one run: removed again unless the run commits, so that a run that fails leaves
// nothing behind.
class OutputBatch {
public:
    OutputBatch() = default;
    ~OutputBatch();
    OutputBatch(const OutputBatch&) = delete;
    OutputBatch& operator=(const OutputBatch&) = delete;
    void add(const QString& file) { m_files << file; }
    const QStringList& files() const { return m_files; }
    void commit() { m_committed = true; }

private:
    QStringList m_files;
    bool m_committed = false;
};

} // namespace zorv::tax::form16
