#include "platform/report/report.h"
#include "platform/paths/paths.h"
#include "platform/report/reportlayout.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/reportviewer.h"

#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace zorv::report {

struct Report::Impl {
    std::shared_ptr<const ReportDef> def;
    db::Database db;
    bool hasDb = false;
    QString sql;
    QVariantList params;
    QHash<QString, QVariant> formulas;
    QHash<QString, QString> subSql;
    QHash<QString, QVariantList> subParams;
    std::shared_ptr<const Document> doc;
};

Report::Report() : d(std::make_unique<Impl>()) {}
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

Report Report::fromFile(const QString& path)
{
    QFileInfo info(path);
    QString file = path;
    if (info.suffix().compare(QLatin1String("rpt"), Qt::CaseInsensitive) == 0)
        file = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".json");
    const QString name = QFileInfo(file).completeBaseName();
    QFile f(file);
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        throw ReportError(name, file, QStringLiteral("the template file is missing or cannot be read"));
    Report r;
    r.d->def = parseTemplate(f.readAll(), name);
    return r;
}

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

Report Report::fromReportsFolder(const QString& name)
{
    QString base = name.trimmed();
    if (!isPlainName(base))
        throw ReportError(name, {}, QStringLiteral("a report name may not name a folder"));
    for (const char* ext : {".json", ".rpt"})
        if (base.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            base.chop(int(qstrlen(ext)));
    return fromFile(paths::resolve(QStringLiteral("REPORTS/") + base + QStringLiteral(".json")));
}

QString Report::name() const { return d->def->name; }
QString Report::title() const { return d->def->title.isEmpty() ? d->def->name : d->def->title; }

void Report::setDatabase(const db::Database& db)
{
    d->db = db;
    d->hasDb = true;
    d->doc.reset();
}

void Report::setSql(const QString& sql, const QVariantList& params)
{
    d->sql = sql;
    d->params = params;
    d->doc.reset();
}

void Report::setFormula(const QString& name, const QVariant& value)
{
    d->formulas.insert(name.toLower(), value);
    d->doc.reset();
}

void Report::setSubreportSql(const QString& subreport, const QString& sql, const QVariantList& params)
{
    bool found = false;
    const auto scan = [&](const Band& b) {
        for (const ReportObject& o : b.objects)
            found = found || (o.kind == ObjectKind::Subreport && o.name.compare(subreport, Qt::CaseInsensitive) == 0);
    };
    const ReportDef& def = *d->def;
    for (const Band* b : {&def.reportHeader, &def.detail, &def.reportFooter})
        scan(*b);
    for (const Group& g : def.groups) {
        scan(g.header);
        scan(g.footer);
    }
    if (!found)
        throw ReportError(def.name, subreport, QStringLiteral("the template has no such subreport"));
    d->subSql.insert(subreport.toLower(), sql);
    d->subParams.insert(subreport.toLower(), params);
    d->doc.reset();
}

std::shared_ptr<const Document> Report::document()
{
    if (!d->doc) {
        // Fonts are measured and PDFs written through the GUI module.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw ReportError(d->def->name, {}, QStringLiteral("reports need a running graphical application"));
        RunInput in;
        in.def = d->def;
        in.db = d->hasDb ? &d->db : nullptr;
        in.sql = d->sql;
        in.params = d->params;
        in.subreportParams = d->subParams;
        in.formulas = d->formulas;
        in.subreportSql = d->subSql;
        d->doc = layoutReport(in);
    }
    return d->doc;
}

int Report::pageCount() { return int(document()->pages.size()); }

void Report::renderPdf(const QString& file)
{
    const auto doc = document();
    writePdf(*doc, file);
}

bool Report::separatesByOuterGroup() const { return report::separatesByOuterGroup(*d->def); }

std::vector<PdfSection> Report::renderPdfByOuterGroup(const QString& file)
{
    if (!separatesByOuterGroup())
        throw ReportError(d->def->name, file, QStringLiteral("the report's pages do not separate by its first group"));
    const auto doc = document();
    const std::vector<PageRun> runs = outerGroupRuns(*doc);
    writePdf(*doc, file, runs);
    std::vector<PdfSection> sections;
    sections.reserve(runs.size());
    for (const PageRun& r : runs)
        sections.push_back({doc->pages[size_t(r.first)].outerGroupValue, r.first, r.count});
    return sections;
}

void Report::print(QPrinter& printer)
{
    const auto doc = document();
    printDocument(*doc, printer);
}

ReportViewer* Report::preview(QWidget* parent) { return new ReportViewer(document(), parent); }

void writePdf(const Document& doc, const QString& file, const std::vector<PageRun>& runs)
{
    keepLargeBlocksOnHeap();
    QFile::remove(file);
    {
        // A report holds personal data: the file is its owner's alone from its first byte.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw ReportError(doc.name, file, QStringLiteral("the PDF file cannot be written"));
        QPdfWriter writer(&out);
        writer.setResolution(1200);
        writer.setTitle(doc.title);
        writer.setCreator(QStringLiteral("Zorv"));
        preparePdfDevice(writer, doc);
        QPainter p;
        if (!p.begin(&writer))
            throw ReportError(doc.name, file, QStringLiteral("the PDF file cannot be written"));
        paintDocument(p, writer, doc, 0, int(doc.pages.size()) - 1, runs);
        if (!p.end())
            throw ReportError(doc.name, file, QStringLiteral("the PDF file cannot be written"));
    }
    if (QFileInfo(file).size() <= 0)
        throw ReportError(doc.name, file, QStringLiteral("the PDF file cannot be written"));
}

void printDocument(const Document& doc, QPrinter& printer)
{
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? printer.toPage() - 1 : int(doc.pages.size()) - 1;
    preparePrinter(printer, doc);
    QPainter p;
    if (!p.begin(&printer))
        throw ReportError(doc.name, printer.printerName(), QStringLiteral("the printer cannot be opened"));
    paintDocument(p, printer, doc, from, to);
    p.end();
}

} // namespace zorv::report
