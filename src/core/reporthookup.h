#pragma once
#include <QString>

namespace zorv::report {
class Report;
}

// Between the forms and the report engine: where a report's template is found and which
// database it reads.
namespace zorv {

// The client template of a report: REPORTS/<setting "Reports Folder Name">/[<sub-folder>/]<name>.json
// (the sub-folder is used when it is one name and holds the template); "ERR" when the path
// cannot be built (no client folder, or a folder name that is not a plain name).
QString Report_File_Path_Default(const QString& reportName, const QString& subFolder);
// The template file of a report: the client template when a client folder is set and the file
// exists there, else REPORTS/<name>.json. Apostrophes are removed from the sub-folder, and the
// caller's variable holds the cleaned text afterwards. A name that is not a plain file name (a
// folder in it, "..") throws report::ReportError.
QString Report_File_Path(const QString& reportName, QString& subFolder);

// Points the report (and its subreports) at the open company database. A failure shows the
// standard error box; the caller goes on.
void prcConnectSubReport(report::Report& report);

} // namespace zorv
