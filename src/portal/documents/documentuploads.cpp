#include "portal/documents/documentuploads.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "portal/portaldb/portaltables.h"
#include "foundation/money/moneytext.h"
#include "platform/paths/paths.h"
#include "outputs/html/htmlslip.h"
#include "tax/taxrun.h"
#include "tax/taxtables.h"

#include <QDir>
#include <QFile>
#include <stdexcept>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QSqlRecord>
#include <QSysInfo>
#include <QTemporaryDir>

#include <memory>

namespace zorv::portal {

namespace {

const QString kNoEmployees = QStringLiteral("Record Not Found in Transaction File...");
const QString kPortalClosed = QStringLiteral("The portal database is not open.");
const QString kNoPortalCode = QStringLiteral("The portal company code (setting 12) is blank.");
const QString kStopped = QStringLiteral("The upload was stopped.");

// Employees handed to the writers at a time: one fill of the report rows serves them all.
constexpr int kBatch = 25;

struct Person {
    int empId = 0;
    QString code, name;
    QString storedName;  // EMP_NAME as stored, blanks kept
};

// The file name of one employee's document of the salary month: the company's prefix (setting
// 12), the employee id twice, then parts of his dates of birth and joining, designation,
// father's name, department and name, the kind letter, the months from birth to joining and the
// month as "YYMMDD"; every "." and blank removed, ".PDF" appended. Nothing without both dates.
std::optional<QString> employeeDocumentName(const UploadContext& ctx, int empId, const QString& kind)
{
    const auto r = ctx.payroll.db.row(QStringLiteral("SELECT DOJ, DOB, EMP_NAME, DEPT, DESIG, FATHER FROM EMP WHERE EMP_ID = ?"), {empId});
    if (!r)
        return std::nullopt;
    const QDate joined = db::toDate(r->value(0));
    const QDate born = db::toDate(r->value(1));
    if (!joined.isValid() || !born.isValid())
        return std::nullopt;
    const QString name = r->value(2).toString();
    const QString father = r->value(5).toString();
    const QString id = QString::number(empId);
    const QString yy = joined.toString(QStringLiteral("yy"));
    const QString mm = born.toString(QStringLiteral("MM"));
    QString out = ctx.payroll.settings.text(Setting::CompanyCodeToPrintWithEmployeeCode) + id + id + born.toString(QStringLiteral("dd")) + yy
        + QString::number(r->value(4).toLongLong()) + mm + father.left(1) + yy + QString::number(r->value(3).toLongLong()) + mm
        + name.mid(3, 1) + kind + QString::number(12 * (joined.year() - born.year()) + joined.month() - born.month())
        + ctx.payroll.monthStart.toString(QStringLiteral("yyMMdd"));
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char(' '));
    // A separator of a name or prefix would point the file into another folder.
    out.replace(QLatin1Char('/'), QLatin1Char('_'));
    out.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return out + QStringLiteral(".PDF");
}

// The employees of `ids` with their code, name and PAN, in the order of `ids`.
std::vector<Person> people(const UploadContext& ctx, const QList<int>& ids)
{
    QMap<int, Person> found;
    for (qsizetype from = 0; from < ids.size(); from += 500) {
        const QList<int> part = ids.mid(from, 500);
        db::Params params;
        for (int id : part)
            params << id;
        const QString sql = QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME FROM EMP WHERE EMP_ID IN (%1)")
                                .arg(payroll::placeholders(part.size()));
        for (const QSqlRecord& r : ctx.payroll.db.rows(sql, params))
            found.insert(r.value(0).toInt(), {r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed(),
                                              r.value(2).toString()});
    }
    std::vector<Person> out;
    for (int id : ids)
        if (found.contains(id))
            out.push_back(found.value(id));
    return out;
}

// The company's rows of a portal document table whose MONTH lies between `from` and `to`: the
// first row (lowest ID) of each employee.
QMap<int, int> portalRows(const UploadContext& ctx, const QString& table, const QDate& from, const QDate& to)
{
    QMap<int, int> rows;
    const QString sql = QStringLiteral("SELECT ID, EMP_ID FROM %1 WHERE COMPANY_CODE = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID").arg(table);
    for (const QSqlRecord& r : ctx.portal.rows(sql, {ctx.portalCode, from, to})) {
        const int emp = r.value(1).toInt();
        if (!rows.contains(emp))
            rows.insert(emp, r.value(0).toInt());
    }
    return rows;
}

// The portal code of the client whose documents go into a folder of its own network rather
// than by FTP; compared as the document put compares it.
bool copiesIntoFolder(const UploadContext& ctx)
{
    return ctx.portalCode == QLatin1String("MORVA");
}

// The failures of a run and whether it must stop: without "Skip Upload Errors" the first one
// ends the routine with its reason.
class Failures {
public:
    Failures(const UploadContext& ctx, UploadOutcome& out) : m_ctx(ctx), m_out(out) {}
    void add(const Person& p, const QString& why)
    {
        const QString line = QStringLiteral("%1 %2: %3").arg(p.code, p.name, why);
        m_out.failures << line;
        if (!m_ctx.choices.skipErrors) {
            m_out.ok = false;
            m_out.message = line;
            m_stopped = true;
        }
    }
    // A document the portal folder did not take: the employee gets no row and the run goes on
    // with the next one, whatever "Skip Upload Errors" says.
    void passOver(const Person& p, const QString& why)
    {
        m_out.failures << QStringLiteral("%1 %2: %3").arg(p.code, p.name, why);
    }
    bool stopped()
    {
        if (!m_stopped && m_ctx.stopRequested()) {
            m_out.ok = false;
            m_out.message = kStopped;
            m_stopped = true;
        }
        return m_stopped;
    }

private:
    const UploadContext& m_ctx;
    UploadOutcome& m_out;
    bool m_stopped = false;
};

// What stops a routine before its first employee; blank when it may go on.
QString portalRefusal(const UploadContext& ctx)
{
    if (!ctx.portal.isOpen())
        return kPortalClosed;
    if (ctx.portalCode.trimmed().isEmpty())
        return kNoPortalCode;
    return {};
}

// The month's documents read and write the portal table whatever "Save Local" says: without the
// portal the routine ends in the run's error box.
void requireOpenPortal(const UploadContext& ctx)
{
    if (!ctx.portal.isOpen())
        throw db::DbError(kPortalClosed, QStringLiteral("portal"));
}

UploadOutcome refused(const QString& why)
{
    UploadOutcome out;
    out.ok = false;
    out.message = why;
    return out;
}

// No employee of the month passes the filter: told, and the run ends as uploaded (nothing failed).
UploadOutcome nobody()
{
    UploadOutcome out;
    out.message = kNoEmployees;
    return out;
}

// A per-employee PDF document and where it goes.
struct PdfDocument {
    QString table;          // the portal table: SSLIP, COMPSHEET, LEAVE_STMT
    QString kind;           // the file name's kind: SLP, CMP, LST
    QString folder;         // below the portal document folder: "" or "leave_stmt/"
    bool skipExisting = true;
    bool localOnly = false; // "Save Local": into the user's own folder, the portal untouched
    QString localKind;      // the kind letter of the local file's name
    mailing::DocumentWriter writer;
    // A document that cannot be written or recorded ends the run as its error (the upload
    // command's error box), whatever "Skip Upload Errors" says; what was recorded before stays.
    bool failureEndsRun = false;
    // A document the client's own folder does not take (the "MORVA" copy) passes without a word:
    // no row, nothing listed, the run goes on.
    bool folderCopyUnlisted = false;
};

UploadOutcome uploadPdfDocuments(UploadContext& ctx, const PdfDocument& doc)
{
    if (!doc.writer)
        return refused(QStringLiteral("No writer of the %1 documents is set.").arg(doc.table));
    if (!doc.localOnly) {
        requireOpenPortal(ctx);
        const QString why = portalRefusal(ctx);
        if (!why.isEmpty())
            return refused(why);
    }
    const std::vector<Person> all = people(ctx, uploadEmployees(ctx, true));
    if (all.empty())
        return nobody();

    UploadOutcome out;
    const QMap<int, int> rows = doc.localOnly ? QMap<int, int>() : portalRows(ctx, doc.table, ctx.payroll.monthStart, ctx.payroll.monthEnd);
    const int total = int(all.size());
    int done = 0;
    std::vector<Person> todo;
    for (const Person& p : all) {
        if (rows.contains(p.empId) && doc.skipExisting) {
            ++out.skipped;
            ctx.step(++done, total);
        } else {
            todo.push_back(p);
        }
    }
    if (todo.empty())
        return out;

    // Each document is written fresh into a folder only this run knows, removed at its end, so
    // no file of an earlier run or of another employee can ever be sent in its place.
    QTemporaryDir work(paths::userOutputFolder(ctx.payroll.userName) + QStringLiteral("upload-XXXXXX"));
    if (!work.isValid())
        return refused(QStringLiteral("Cannot make a private temporary folder : %1").arg(work.errorString()));
    const QString folder = work.path() + QLatin1Char('/');
    const QString saveFolder = doc.localOnly ? paths::userOutputFolder(ctx.payroll.userName) : QString();
    const bool inFolder = copiesIntoFolder(ctx);
    const PortalDocumentTarget target{QStringLiteral("myzorv/zorv/") + doc.folder,
                                      QStringLiteral("../zorv/") + (inFolder ? QString() : doc.folder)};

    Failures failures(ctx, out);
    for (size_t from = 0; from < todo.size() && !failures.stopped(); from += kBatch) {
        const size_t to = std::min(todo.size(), from + kBatch);
        std::vector<mailing::DocumentFile> files;
        for (size_t i = from; i < to; ++i)
            files.push_back({todo[i].empId, QStringLiteral("doc_%1.pdf").arg(todo[i].empId)});
        std::vector<mailing::WrittenFile> written;
        try {
            written = doc.writer(ctx.payroll, files, folder);
        } catch (const std::exception& e) {
            written.assign(files.size(), {false, {}, QString::fromStdString(e.what())});
        }
        written.resize(files.size());

        for (size_t i = from; i < to; ++i) {
            const Person& p = todo[i];
            const mailing::WrittenFile& w = written[i - from];
            // Whatever happens to this employee, his document does not outlive his turn.
            struct Cleanup {
                QString file;
                ~Cleanup()
                {
                    if (!file.isEmpty())
                        QFile::remove(file);
                }
            } cleanup{w.path};
            if (failures.stopped())
                continue;
            ctx.step(++done, total);
            if (!w.ok || w.path.isEmpty() || !QFileInfo(w.path).isFile()) {
                const QString why = w.error.isEmpty() ? QStringLiteral("The document could not be written") : w.error;
                if (doc.failureEndsRun)
                    throw std::runtime_error(why.toStdString());
                failures.add(p, why);
                continue;
            }
            if (doc.localOnly) {
                // The document's own name, in the user's folder; the same employee and month
                // write the same file again.
                const std::optional<QString> local = employeeDocumentName(ctx, p.empId, doc.localKind);
                if (!local) {
                    failures.add(p, QStringLiteral("The dates of birth and joining are needed to name the file"));
                    continue;
                }
                const QString saved = saveFolder + *local;
                QFile::remove(saved);
                QFile written(w.path);
                if (!written.open(QIODevice::ReadOnly) || paths::writeNewOwnerOnlyFile(saved, written.readAll()) != paths::NewFile::Written) {
                    failures.add(p, QStringLiteral("Cannot save %1").arg(saved));
                    continue;
                }
                out.files << saved;
                continue;
            }
            const QString name = randomDocumentName(doc.kind);
            const PutOutcome sent = putPortalDocument(ctx, w.path, target, name);
            if (sent.told) {
                ++out.toldFailures;
                continue;
            }
            if (!sent.ok()) {
                if (!(inFolder && doc.folderCopyUnlisted))
                    failures.passOver(p, sent.why);
                continue;
            }
            try {
                recordPortalDocument(ctx, doc.table, rows.value(p.empId, 0), ctx.payroll.monthStart, p.empId, target.pagePath + name);
            } catch (const std::exception& e) {
                if (doc.failureEndsRun)
                    throw;
                failures.add(p, QString::fromStdString(e.what()));
                continue;
            }
            ++out.written;
            out.files << name;
        }
    }
    return out;
}

// Writes an HTML page into the employee's row of the month (found or added); FILE_PATH emptied.
void writePage(const UploadContext& ctx, const QString& table, const QMap<int, int>& rows, int empId, const QString& page)
{
    if (rows.contains(empId))
        ctx.portal.execute(QStringLiteral("UPDATE %1 SET FILE_PATH = '', REMARK = ? WHERE ID = ? AND COMPANY_CODE = ?").arg(table),
                           {page, rows.value(empId), ctx.portalCode});
    else
        ctx.portal.execute(
            QStringLiteral("INSERT INTO %1 (COMPANY_CODE, MONTH, EMP_ID, FILE_PATH, REMARK) VALUES (?, ?, ?, '', ?)").arg(table),
            {ctx.portalCode, ctx.payroll.monthStart, empId, page});
}

using PageMaker = std::function<QString(int empId)>;

UploadOutcome uploadPages(UploadContext& ctx, const QString& table, const std::vector<Person>& all, const PageMaker& page,
                          const QString& procedure)
{
    UploadOutcome out;
    const QMap<int, int> rows = portalRows(ctx, table, ctx.payroll.monthStart, ctx.payroll.monthEnd);
    Failures failures(ctx, out);
    const int total = int(all.size());
    int done = 0;
    for (const Person& p : all) {
        if (failures.stopped())
            break;
        ctx.step(++done, total);
        // A page that cannot be made is that employee's failure alone, told in its procedure's
        // error box: he gets no row and the run goes on. A row the portal does not take follows
        // "Skip Upload Errors": ticked, that employee is passed over; unticked, it ends the run in
        // the upload's error box, the rows saved before staying.
        QString text;
        try {
            text = page(p.empId).trimmed();
        } catch (const std::exception& e) {
            if (ctx.tellProcedureError) {
                ctx.tellProcedureError(e, procedure);
                ++out.toldFailures;
            } else {
                failures.passOver(p, QString::fromStdString(e.what()));
            }
            continue;
        }
        // No salary month of his to show: no page, and his row of the month stays as it is.
        if (text.isEmpty()) {
            ++out.skipped;
            continue;
        }
        try {
            writePage(ctx, table, rows, p.empId, text);
        } catch (const std::exception& e) {
            if (!ctx.choices.skipErrors)
                throw;
            failures.add(p, QString::fromStdString(e.what()));
            continue;
        }
        ++out.written;
    }
    return out;
}

} // namespace

DocumentIdentity documentIdentity(const payroll::PayrollContext& ctx)
{
    DocumentIdentity id;
    id.companyName = printedCompanyName(ctx);
    const auto company = ctx.db.row(QStringLiteral("SELECT ADD1, ADD2, ADD3, PIN_NO FROM COMPANY ORDER BY ID"));
    if (company) {
        QStringList lines;
        for (int i = 0; i < 3; ++i) {
            const QString line = company->value(i).toString().trimmed();
            if (!line.isEmpty())
                lines << line;
        }
        id.address = lines.join(QLatin1Char(' '));
        const QString pin = company->value(3).toString().trimmed();
        if (!pin.isEmpty() && pin != QLatin1String("0"))
            id.address += QLatin1Char('-') + pin;
    }
    id.workstation = QSysInfo::machineHostName().trimmed().left(15);
    return id;
}

UploadOutcome uploadSalarySlipPdfs(UploadContext& ctx, const DocumentWriters& writers)
{
    PdfDocument doc;
    doc.table = QStringLiteral("SSLIP");
    doc.kind = QStringLiteral("SLP");
    doc.skipExisting = !ctx.choices.overwriteSlips;
    doc.writer = writers.salarySlip;
    return uploadPdfDocuments(ctx, doc);
}

UploadOutcome uploadComputationPdfs(UploadContext& ctx, const DocumentWriters& writers)
{
    PdfDocument doc;
    doc.table = QStringLiteral("COMPSHEET");
    doc.kind = QStringLiteral("CMP");
    doc.localOnly = ctx.choices.saveLocal;
    doc.localKind = QStringLiteral("C");
    doc.writer = writers.computationSheet;
    return uploadPdfDocuments(ctx, doc);
}

UploadOutcome uploadLeaveStatements(UploadContext& ctx, const DocumentWriters& writers)
{
    PdfDocument doc;
    doc.table = QStringLiteral("LEAVE_STMT");
    doc.kind = QStringLiteral("LST");
    doc.folder = QStringLiteral("leave_stmt/");
    doc.writer = writers.leaveStatement;
    doc.failureEndsRun = true;
    doc.folderCopyUnlisted = true;
    return uploadPdfDocuments(ctx, doc);
}

UploadOutcome uploadSalarySlipPages(UploadContext& ctx)
{
    requireOpenPortal(ctx);
    const QString why = portalRefusal(ctx);
    if (!why.isEmpty())
        return refused(why);
    const std::vector<Person> all = people(ctx, uploadEmployees(ctx, true));
    if (all.empty())
        return nobody();
    // The pages head with the company's own name, not the print name of the setting.
    const DocumentIdentity id = documentIdentity(ctx.payroll);
    const reports::html::HtmlCompany company{ctx.payroll.companyName, id.address};
    return uploadPages(ctx, QStringLiteral("SSLIP"), all,
                       [&](int empId) { return reports::html::GenerateSalarySlipHTML(ctx.payroll, company, empId); },
                       QStringLiteral("GenerateSalarySlipHTML"));
}

UploadOutcome uploadComputationPages(UploadContext& ctx)
{
    requireOpenPortal(ctx);
    const QString why = portalRefusal(ctx);
    if (!why.isEmpty())
        return refused(why);
    const std::vector<Person> all = people(ctx, uploadEmployees(ctx, true));
    if (all.empty())
        return nobody();
    const DocumentIdentity id = documentIdentity(ctx.payroll);

    // One computation of the employees first: the pages read the tax records and work rows it
    // leaves on this workstation. When it cannot run, no page is written from older figures.
    tax::RunRequest req;
    req.reportMonth = ctx.payroll.monthStart;
    for (const Person& p : all)
        req.employeeIds << p.empId;
    req.workstation = id.workstation;
    req.mayWrite = true;
    req.amountInWords = [](double v) { return money::inWords(v); };
    try {
        const tax::RunResult run = tax::runTaxComputation(ctx.payroll, tax::TaxTables::load(), req);
        if (run.status != tax::RunStatus::Done)
            return refused(run.message);
    } catch (const std::exception& e) {
        return refused(QString::fromStdString(e.what()));
    }
    const reports::html::HtmlCompany company{ctx.payroll.companyName, id.address};
    return uploadPages(
        ctx, QStringLiteral("COMPSHEET"), all,
        [&](int empId) { return reports::html::GenerateComputationHTML(ctx.payroll, company, empId, id.workstation); },
        QStringLiteral("GenerateComputationHTML"));
}

UploadOutcome uploadForm16Files(UploadContext& ctx)
{
    const QString why = portalRefusal(ctx);
    if (!why.isEmpty())
        return refused(why);
    // A folder the panel never opened lists no file: nothing is sent.
    const QString folder = ctx.form16Folder.trimmed();
    const QDate fyEnd = ctx.payroll.fyEnd;

    // Every employee of the user's locations, in service or not; the upload filter's boxes do
    // not narrow the certificates of the year.
    UploadContext scope = ctx;
    scope.filter = {};
    const std::vector<Person> all = people(ctx, uploadEmployees(scope, false));
    if (all.empty())
        return refused(kNoEmployees);

    // The files of the panel's list, in its order (an empty list sends nothing). A file that is
    // not sent is passed over without a word.
    UploadOutcome out;
    const auto skip = [&out] { ++out.skipped; };
    const QDir dir(folder);
    QStringList files;
    for (const QString& n : ctx.form16Files) {
        const QString plain = n.trimmed();
        if (plain.isEmpty())
            continue;
        if (folder.isEmpty() || plain.contains(QLatin1Char('/')) || plain.contains(QLatin1Char('\\'))
            || !QFileInfo(dir.filePath(plain)).isFile() || !plain.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            skip();
        else if (!files.contains(plain))
            files << plain;
    }

    // A file belongs to the employee whose name followed by ".PDF" is the whole file name, in
    // upper case both.
    const auto belongs = [](const QString& file, const Person& p) {
        return !p.name.isEmpty() && file.toUpper() == (p.storedName + QStringLiteral(".PDF")).toUpper();
    };

    const QMap<int, int> rows = portalRows(ctx, QStringLiteral("FORM16"), QDate(fyEnd.year(), fyEnd.month(), 1), fyEnd);
    const PortalDocumentTarget target{QStringLiteral("myzorv/zorv/Form16/"), QStringLiteral("../zorv/Form16/"), true};
    Failures failures(ctx, out);
    QSet<QString> claimed;
    const int total = int(all.size());
    int done = 0;
    for (const Person& p : all) {
        if (failures.stopped())
            break;
        // The bar counts the employees handled: 0 before the first, one more after each.
        ctx.step(done++, total);
        // A file taken by an employee is not looked at again: a namesake later in the list
        // would otherwise get the same certificate under his own id.
        QStringList mine;
        for (const QString& f : files)
            if (!claimed.contains(f) && belongs(f, p))
                mine << f;
        if (mine.isEmpty())
            continue;
        for (const QString& f : mine)
            claimed.insert(f);
        if (rows.contains(p.empId)) {
            for (qsizetype k = 0; k < mine.size(); ++k)
                skip();
            continue;
        }
        for (qsizetype k = 1; k < mine.size(); ++k)
            skip();
        const QString match = mine.first();
        const QString name = randomDocumentName(QStringLiteral("F16"));
        const PutOutcome sent = putPortalDocument(ctx, dir.filePath(match), target, name);
        if (sent.told) {
            ++out.toldFailures;
            continue;
        }
        if (!sent.ok()) {
            failures.passOver(p, sent.why);
            continue;
        }
        // A row the portal does not take ends the run with its error, "Skip Upload Errors" or
        // not; the rows saved before stay.
        recordPortalDocument(ctx, QStringLiteral("FORM16"), 0, fyEnd, p.empId, target.pagePath + name);
        ++out.written;
        out.files << name;
    }
    if (done > 0)
        ctx.step(done, total);
    if (!failures.stopped()) {
        for (const QString& f : files)
            if (!claimed.contains(f))
                skip();
    }
    return out;
}

void registerDocumentUploadRoutines(const DocumentWriters& writers)
{
    // Setting 46 selects the HTML pages only when it holds the single capital letter Y.
    const auto html = [](const UploadContext& c) {
        return c.payroll.settings.text(Setting::SalarySlipUploadOnWebInHTMLFormatYN) == QLatin1String("Y");
    };
    registerUploadRoutine(QStringLiteral("OSALARY_SLIP"), [writers, html](UploadContext& c) {
        return html(c) ? uploadSalarySlipPages(c) : uploadSalarySlipPdfs(c, writers);
    });
    registerUploadRoutine(QStringLiteral("OCOMPUTATION"), [writers, html](UploadContext& c) {
        return html(c) ? uploadComputationPages(c) : uploadComputationPdfs(c, writers);
    });
    registerUploadRoutine(QStringLiteral("OLEAVE_STMT"), [writers](UploadContext& c) { return uploadLeaveStatements(c, writers); });
    registerUploadRoutine(QStringLiteral("OFORM16"), [](UploadContext& c) { return uploadForm16Files(c); });
}

} // namespace zorv::portal
