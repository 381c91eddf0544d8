#pragma once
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
// "<folder><tag><suffix>", the tag reduced as above: one file per tag, which a later run replaces.
QString namedFile(const QString& folder, const QString& tag, const QString& suffix);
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
