// The month's CTC, attendance and reimbursement statements on the portal: one PDF per employee.
#include "portal/moreuploads/moreuploads.h"

#include "portal/portaldb/portaltables.h"
#include "outputs/mis/currentctc.h"
#include "reports/registers/registers.h"
#include "platform/db/dberror.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace zorv::portal {

namespace {

struct StatementRule {
    QString table;        // the portal table of the rows
    QString kind;         // the document name's kind letter
    QString option;       // the reports form's option
    bool keepExisting;    // an employee who has a row of the month is passed over
    bool stopAtFirstFailure;
    bool usesFilter;      // the upload form's filter narrows the employees
    bool reimbursementHeadsOnly;
};

StatementRule ruleFor(StatementKind kind, bool annualSheet)
{
    switch (kind) {
    case StatementKind::Ctc:
        return {QStringLiteral("CTC"), QStringLiteral("T"),
                annualSheet ? QStringLiteral("OSALARY_REGISTER1") : QStringLiteral("OCTC"), true, true, false, false};
    case StatementKind::Attendance:
        return {QStringLiteral("ATTENDANCE"), QStringLiteral("A"), QStringLiteral("OATTENDANCE"), false, false, true, false};
    case StatementKind::Reimbursement:
        break;
    }
    return {QStringLiteral("REIMB"), QStringLiteral("R"), QStringLiteral("OREIMBURSMENT_BALANCE"), true, true, true, true};
}

bool isMorva(const UploadContext& ctx) { return ctx.portalCode == QLatin1String("MORVA"); }

struct StatementEmployee {
    int id = 0;
    QString code, name;
};

// The employees of the salary month (an employee-month in it, a leaver's settlement month
// included), within the allotted locations and, where the statement takes it, the upload filter.
std::vector<StatementEmployee> statementEmployees(const UploadContext& ctx, const StatementRule& rule)
{
    UploadContext scope = ctx;
    if (!rule.usesFilter)
        scope.filter = {};
    db::Params p{ctx.payroll.monthStart, ctx.payroll.monthEnd};
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME FROM EMP INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                 "WHERE EMP.EMP_ID > 0 AND EXISTS (SELECT 1 FROM ATT WHERE ATT.EMP_ID = EMP.EMP_ID "
                                 "AND ATT.MONTH >= ? AND ATT.MONTH <= ?)");
    if (rule.reimbursementHeadsOnly)
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM EMPREMB WHERE EMPREMB.EMP_ID = EMP.EMP_ID)");
    sql += uploadEmployeeCondition(scope, p);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    std::vector<StatementEmployee> list;
    for (const QSqlRecord& r : ctx.payroll.db.rows(sql, p))
        list.push_back({r.value(0).toInt(), r.value(1).toString().trimmed(), r.value(2).toString().trimmed()});
    return list;
}

// `type`: the reimbursement statement's answer to the type question (other statements: unused).
reports::ReportJob statementJob(const UploadContext& ctx, const StatementRule& rule, int employee, const QString& type)
{
    reports::ReportRequest req;
    req.option = rule.option;
    req.month = ctx.payroll.monthStart;
    req.fromDate = ctx.payroll.fyStart;
    req.toDate = ctx.payroll.monthEnd;
    req.employeeIds = {employee};
    req.answers.insert(reports::kAnswerOnlyPickedEmployees, true);
    req.answers.insert(reports::kAnswerCompanyName, printedCompanyName(ctx.payroll));
    if (rule.option == QLatin1String("OCTC"))
        return reports::buildCurrentCtc(ctx.payroll, req);
    if (rule.option == QLatin1String("OSALARY_REGISTER1"))
        return reports::buildAnnualEmployeeWise(ctx.payroll, req);
    if (rule.option == QLatin1String("OATTENDANCE")) {
        req.answers.insert(QStringLiteral("startDate"), ctx.attendanceStart);
        return reports::buildAttendance(ctx.payroll, req);
    }
    req.answers.insert(QStringLiteral("type"), type);
    return reports::buildReimbursementBalance(ctx.payroll, req);
}

} // namespace

QString attendanceStartRefusal(const QDate& start, const QDate& monthStart)
{
    if (!start.isValid())
        return QStringLiteral("Please enter a valid date.");
    const QDate first(monthStart.year(), monthStart.month(), 1);
    if (start < first.addMonths(-1))
        return QStringLiteral("Date can't be earlier than the previous month.");
    return {};
}

UploadOutcome uploadStatements(UploadContext& ctx, StatementKind kind, const StatementWriter& writer)
{
    UploadOutcome out;
    const auto refuse = [&out](const QString& message) {
        out.ok = false;
        out.message = message;
        return out;
    };
    if (!writer)
        return refuse(QStringLiteral("No report writer is available for the statements."));
    // Told, nothing written; the run still closes with its own closing words.
    const auto tell = [&out](const QString& message) {
        out.message = message;
        return out;
    };
    if (kind == StatementKind::Attendance) {
        // The start date is asked now, once the portal holds the company and the month.
        if (ctx.askAttendanceStart)
            ctx.attendanceStart = ctx.askAttendanceStart();
        const QString why = attendanceStartRefusal(ctx.attendanceStart, ctx.payroll.monthStart);
        if (!why.isEmpty())
            return tell(why);
    }
    // The month's rows are read from the portal whatever "Save Local" says: without it the
    // routine ends in the run's error box.
    if (!ctx.portal.isOpen())
        throw db::DbError(QStringLiteral("The portal database is not open."), QStringLiteral("portal"));
    const bool morva = isMorva(ctx);
    const StatementRule rule = ruleFor(kind, morva);
    // The CTC statements have a folder of their own; the annual sheet and the others go to the root.
    const bool ctcFolder = kind == StatementKind::Ctc && !morva;
    const PortalDocumentTarget target{ctcFolder ? QStringLiteral("myzorv/zorv/CTC/") : QStringLiteral("myzorv/zorv/"),
                                      ctcFolder ? QStringLiteral("../zorv/CTC/") : QStringLiteral("../zorv/")};

    try {
        const std::vector<StatementEmployee> employees = statementEmployees(ctx, rule);
        if (employees.empty())
            return tell(QStringLiteral("Record Not Found in Transaction File..."));

        const QString table = rule.table;  // one of three constant names
        QHash<int, qint64> existing;
        for (const QSqlRecord& r : ctx.portal.rows(QStringLiteral("SELECT ID, EMP_ID FROM ") + table
                                                       + QStringLiteral(" WHERE COMPANY_CODE = ? AND MONTH >= ? AND MONTH <= ? ORDER BY ID"),
                                                   {ctx.portalCode, ctx.payroll.monthStart, ctx.payroll.monthEnd}))
            if (!existing.contains(r.value(1).toInt()))
                existing.insert(r.value(1).toInt(), r.value(0).toLongLong());

        // Each document is written fresh into a private folder that goes with the run.
        const QString privateRoot = paths::folder(QStringLiteral("PrintReport/PRIVATE"));
        QFile::setPermissions(privateRoot, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QTemporaryDir work(QDir(privateRoot).filePath(QStringLiteral("portal-XXXXXX")));
        if (!work.isValid())
            return refuse(QStringLiteral("Cannot make a private work folder: %1").arg(work.errorString()));

        const int total = int(employees.size());
        int done = 0;
        for (const StatementEmployee& e : employees) {
            ctx.step(++done, total);
            if (ctx.stopRequested())
                break;
            const auto row = existing.constFind(e.id);
            if (row != existing.constEnd() && rule.keepExisting) {
                ++out.skipped;
                continue;
            }
            const QString name = randomDocumentName(rule.kind);
            const QString file = QDir(work.path()).filePath(name);
            QString why;
            bool stops = false;
            // The reimbursement statement's type is asked for each employee, "R" proposed; no
            // answer makes no statement, and the employee goes without one.
            QString type = reports::kReimbursementTypeProposed;
            if (kind == StatementKind::Reimbursement && ctx.askReimbursementType)
                type = ctx.askReimbursementType().trimmed().toUpper();
            if (type.isEmpty()) {
                why = QStringLiteral("The statement was not written");
            } else {
                try {
                    const reports::ReportJob job = statementJob(ctx, rule, e.id, type);
                    why = writer(ctx.payroll, job, file);
                    if (why.isEmpty() && !QFileInfo::exists(file))
                        why = QStringLiteral("The statement was not written");
                } catch (const std::exception& ex) {
                    why = QString::fromStdString(ex.what());
                    stops = true;
                }
            }
            if (why.isEmpty()) {
                const PutOutcome put = putPortalDocument(ctx, file, target, name);
                if (put.told) {
                    // Told as it happened: the employee gets no row and the run goes on.
                    QFile::remove(file);
                    ++out.toldFailures;
                    continue;
                }
                why = put.why;
            }
            QFile::remove(file);
            if (!why.isEmpty()) {
                out.failures << QStringLiteral("%1 %2: %3").arg(e.code, e.name, why);
                // A report that wrote no file, or a file the portal folder did not take, leaves
                // the employee without a row and the run goes on; any other failure ends it (the
                // attendance upload goes on with "Skip Upload Errors").
                if (stops && (rule.stopAtFirstFailure || !ctx.choices.skipErrors)) {
                    out.ok = false;
                    out.message = out.failures.constLast();
                    return out;
                }
                continue;
            }
            try {
                recordPortalDocument(ctx, table, row != existing.constEnd() ? *row : 0, ctx.payroll.monthStart, e.id, target.pagePath + name);
            } catch (const std::exception& ex) {
                // A row the portal does not take ends the run, except an attendance upload with
                // "Skip Upload Errors", which passes over that employee.
                out.failures << QStringLiteral("%1 %2: %3").arg(e.code, e.name, QString::fromStdString(ex.what()));
                if (rule.stopAtFirstFailure || !ctx.choices.skipErrors) {
                    out.ok = false;
                    out.message = out.failures.constLast();
                    return out;
                }
                continue;
            }
            out.files << name;
            ++out.written;
        }
    } catch (const std::exception& ex) {
        return refuse(QString::fromStdString(ex.what()));
    }
    if (!out.failures.isEmpty())
        out.ok = false;
    return out;
}

} // namespace zorv::portal
