#pragma once
#include "platform/db/database.h"
#include "platform/report/reporttemplate.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;
class QPrinter;

// Inside the report engine: the layout pass that runs the SQL and cuts the report into pages,
// and the drawing pass that paints those pages on any paged device.
namespace zorv::report {

struct DrawItem {
    enum Kind { Text, Special, Line, Box, Image } kind = Text;
    QRectF rect;            // mm on the paper
    QString text;
    QFont font;
    int flags = 0;          // Qt alignment and wrapping flags
    SpecialKind special = SpecialKind::PageNumber;
    double pen = 0.2;       // mm
    QColor color;
    QColor fill;
    QImage image;
};

struct LaidOutPage {
    std::vector<DrawItem> items;
    QVariant outerGroupValue; // the outermost group's value at the row the page starts with
};

struct Document {
    QString name;
    QString title;
    PageSetup page;
    std::vector<LaidOutPage> pages;
};

struct RunInput {
    std::shared_ptr<const ReportDef> def;
    const db::Database* db = nullptr;
    QString sql;                          // blank: the template's own
    db::Params params;                    // bound to the SQL's placeholders
    QHash<QString, QVariant> formulas;    // keys in lower case
    QHash<QString, QString> subreportSql; // keys in lower case
    QHash<QString, db::Params> subreportParams;
};

// Laying out and drawing a report allocate and free many blocks of a few hundred kilobytes (Qt's
// PDF engine does so for every page). With glibc's default thresholds each is mapped from and
// handed back to the kernel, and the page faults and zeroing cost more than the drawing itself:
// this keeps such blocks on the heap for the rest of the process. Called by the layout and the
// PDF writer.
void keepLargeBlocksOnHeap();

// Runs the SQL and lays the report out. Throws ReportError.
std::shared_ptr<Document> layoutReport(const RunInput& input);

// Sets the device's paper to the document's, without margins.
void preparePdfDevice(QPagedPaintDevice& device, const Document& doc);
void preparePrinter(QPrinter& printer, const Document& doc);
// A run of pages numbered on its own ("Page 1 of 2" counts within it).
struct PageRun {
    int first = 0;  // 0-based
    int count = 0;
};
// Paints pages [from, to] (0-based, inclusive) on the painter's device, a new page between each.
// Page numbers count within each of `runs` (sorted, covering the pages), else within the document.
void paintDocument(QPainter& painter, QPagedPaintDevice& device, const Document& doc, int from, int to,
                   const std::vector<PageRun>& runs = {});
// Writes the whole document to a PDF file; throws ReportError when the file cannot be written.
void writePdf(const Document& doc, const QString& file, const std::vector<PageRun>& runs = {});
// True when every page of the template's reports shows one value of the outermost group and reads
// as it would in a report of that value alone: the group starts a new page, and nothing spans the
// groups (no report header or footer, no report-wide total, no running total across groups).
bool separatesByOuterGroup(const ReportDef& def);
// The runs of consecutive pages with one value of the outermost group.
std::vector<PageRun> outerGroupRuns(const Document& doc);
// Prints the printer's page range (every page when it has none); throws when it cannot be opened.
void printDocument(const Document& doc, QPrinter& printer);

} // namespace zorv::report
