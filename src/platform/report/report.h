#pragma once
#include "platform/report/reporterror.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace zorv::db {
class Database;
}

// The band-report engine. A report template is a JSON file (REPORTS/<name>.json in the program
// folder) holding the page, the bands (report header and footer, page header and footer, group
// headers and footers, detail) and their objects; the program hands over the SQL, the values of
// the formula fields and the database connection, then renders to PDF, a printer or the viewer.
//
//     auto r = Report::fromReportsFolder("SREG");
//     r.setDatabase(company);
//     r.setSql("SELECT ... ORDER BY DEPT, EMP_NAME");
//     r.setFormula("COMPANY_NAME", companyName);
//     r.renderPdf(paths::workFolder() + "SREG.pdf");
//
// Every failure throws ReportError naming the template and the field, formula or file at fault:
// a missing or bad template, a field the SQL does not return, a formula field without value,
// failing SQL, an unwritable PDF file.
namespace zorv::report {

class ReportViewer;
struct ReportDef;
struct Document;

// The pages of one value of a report's outermost group.
struct PdfSection {
    QVariant groupValue;
    int firstPage = 0;  // 0-based
    int pageCount = 0;
};

// True for one plain file or folder name that stays inside the folder it is looked up in: not
// blank, no separator, no drive colon, and not starting with '.' (so neither "." nor "..").
bool isPlainName(const QString& name);

class Report {
public:
    // Reads the template file. A path ending in ".RPT" stands for the ".json" template of the same name.
    static Report fromFile(const QString& path);
    // Reads REPORTS/<name>.json of the program folder (names compare without regard to case).
    // `name` is a plain file name, with or without ".json" or ".RPT"; a folder in it is refused.
    static Report fromReportsFolder(const QString& name);

    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;
    ~Report();

    QString name() const;    // the template's file name without extension
    QString title() const;   // the template's title, else its name

    // The connection the SQL runs on (the report keeps its own handle to it).
    void setDatabase(const db::Database& db);
    // Replaces the template's own SQL; `params` are bound to its '?' placeholders in order.
    void setSql(const QString& sql, const QVariantList& params = {});
    // Sets a formula field by name (without regard to case); replaces the template's default.
    void setFormula(const QString& name, const QVariant& value);
    // Replaces the SQL of a subreport; its rows are matched to the main row by the template's link fields.
    // Throws when the template has no subreport of that name.
    void setSubreportSql(const QString& subreport, const QString& sql, const QVariantList& params = {});

    // Runs the SQL and lays out the pages (again after any setter); returns the page count.
    int pageCount();
    // Writes the report to a PDF file without asking anything; overwrites an existing file.
    void renderPdf(const QString& file);
    // True when each value of the outermost group starts a new page and its pages read as in a
    // report of that value alone (nothing spans the groups: no report header or footer, no
    // report-wide or unreset running total).
    bool separatesByOuterGroup() const;
    // Writes the report to one PDF file in which the page numbers ("Page 1 of 2") count within each
    // value of the outermost group; returns those values' pages in order. Throws ReportError when
    // the report does not separate by that group.
    std::vector<PdfSection> renderPdfByOuterGroup(const QString& file);
    // Prints on a configured printer (its page range is honoured; 0 to 0 prints every page).
    void print(QPrinter& printer);
    // A new viewer window over the laid-out report (zoom, pages, print, export to PDF); the caller
    // shows it or adds it to the MDI area. It deletes itself when closed.
    ReportViewer* preview(QWidget* parent = nullptr);

private:
    Report();
    std::shared_ptr<const Document> document();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace zorv::report
