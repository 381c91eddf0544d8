/*
 * Turns an employee's PF trust documents into a one-sheet account workbook, and sums the same
 * accounts into one summary per employee. A builder collects particulars and lines into a
 * MemberAccount, fillAccountSheet lays them out on a registered template, and the saved file's
 * name goes into an AccountResult. The two builders share the particulars and month totals but
 * take rows, dates and loans from different places. An empId of 0 marks an employee not found or
 * not permitted. The summaries come from one grouped query and write no file.
 */
#include "pftrust/pftrustaccount.h"

#include "foundation/context/sqllists.h"
#include "pftrust/pftrustledger.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "payroll/engine/pfesirecord.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QVariant>
#include <mutex>

namespace zorv::pftrust {

namespace {

const QString kTemplate = QStringLiteral("WKINT.XLS");

// Folds a date to its month, so rows dated on different days meet under one key: 15 April 2024
// gives 2024 * 100 + 4 = 202404. PF rows, loans and account lines must all use it to find each
// other.
int monthKey(const QDate& d)
{
    return d.year() * 100 + d.month();
}

QString dateText(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

AccountResult refusedResult(AccountStatus status, const QString& message)
{
    AccountResult r;
    r.status = status;
    r.message = message;
    return r;
}

// Writes one member's account to a new file; the file name, or throws WorkbookError.
QString writeAccount(const payroll::PayrollContext& ctx, const MemberAccount& account)
{
    // Registration comes first because fromTemplate asks for the layout by name.
    registerAccountTemplate();
    workbook::WorkbookWriter book = workbook::fromTemplate(kTemplate);
    fillAccountSheet(book.sheetAt(0), ctx.companyName, account);
    // The member's one file, replaced by his next statement or account.
    const QString file = accountFileName(ctx.userName, account.empId);
    book.saveXls(file);
    paths::restrictToOwner(file);
    return file;
}

} // namespace

namespace {

// The member's particulars; empId 0 when he is no employee of the user's locations.
MemberAccount particulars(const payroll::PayrollContext& ctx, int empId)
{
    MemberAccount a;
    const auto emp = ctx.db.row(QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.ADDRESS, VEMP.CITY_NAME, "
                                               "VEMP.LOCATION_NAME, EMP.DOJ, EMP.DOB, EMP.LOCATION FROM EMP INNER JOIN VEMP "
                                               "ON EMP.EMP_ID = VEMP.EMP_ID WHERE EMP.EMP_ID = ? AND EMP.EMP_ID > 0"),
                                {empId});
    // Column 8 is EMP.LOCATION. An unknown id and a location closed to the user end alike, with
    // empId still 0, which the builders test before reading anything else.
    if (!emp || !ctx.locationAllowed(emp->value(8).toInt()))
        return a;
    a.empId = empId;
    a.empName = emp->value(1).toString();
    a.empCode = emp->value(2).toString();
    a.address = emp->value(3).toString();
    a.cityName = emp->value(4).toString();
    a.locationName = emp->value(5).toString();
    a.doj = db::toDate(emp->value(6));
    a.dob = db::toDate(emp->value(7));
    return a;
}

struct Month {
    double wages = 0, emp = 0, empl = 0;
};

// The member's PF rows by month: wages, the employee's PF (with the voluntary PF when `withVpf`)
// and the employer's share credited to the PF account.
QHash<int, Month> pfMonths(const db::Database& db, int empId, bool withVpf)
{
    QHash<int, Month> months;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT VPF_ESI.MONTH, VPF_ESI.PF_BASIC, VPF_ESI.PF, VPF_ESI.VPF, PF_ESI.EPF_AMT "
                                                      "FROM VPF_ESI INNER JOIN PF_ESI ON VPF_ESI.ATT_ID = PF_ESI.ATT_ID "
                                                      "WHERE VPF_ESI.EMP_ID = ?"),
                                       {empId})) {
        // operator[] creates a zeroed month on first sight and later rows add to it: two rows with
        // PF 600 and 400 give emp 1000, or 1100 when withVpf is set and one of them has a VPF of
        // 100.
        Month& m = months[monthKey(db::toDate(r.value(0)))];
        m.wages += r.value(1).toDouble();
        m.emp += r.value(2).toDouble() + (withVpf ? r.value(3).toDouble() : 0);
        m.empl += r.value(4).toDouble();
    }
    return months;
}

// A month without a PF row leaves hasContribution false, which is not the same as totals of 0:
// fillAccountSheet leaves the cells blank for the first and writes zeros for the second.
void takeContribution(AccountLine& l, const QHash<int, Month>& months, const QDate& month)
{
    const auto it = months.constFind(monthKey(month));
    if (it == months.constEnd())
        return;
    l.hasContribution = true;
    l.pfWages = it->wages;
    l.empPf = it->emp;
    l.emplPf = it->empl;
}

} // namespace

// The PFTRUST documents give the lines and their order; the figures of an interest line are looked
// up by month in the PF rows and loans, both loaded before the loop so that no line needs a query
// of its own.
MemberAccount memberAccount(const payroll::PayrollContext& ctx, int empId)
{
    MemberAccount a = particulars(ctx, empId);
    if (a.empId == 0)
        return a;
    const db::Database& db = ctx.db;
    const QHash<int, Month> months = pfMonths(db, empId, true);
    // The member's non-repayable PF loans by the month of their loan date.
    QHash<int, double> loans;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT LOAN_DATE, LOAN_AMT FROM LOAN WHERE EMP_ID = ? AND LOAN_TYPE = ?"),
                                       {empId, QLatin1String(kNonRepayableLoan)}))
        loans[monthKey(db::toDate(r.value(0)))] += r.value(1).toDouble();

    // The CASE ranks the types within one day because their names do not sort that way by alphabet
    // (INT would precede OPEN); ID settles the remaining ties.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DOC_TYPE, DOC_DATE, TOT_AMT, EMP_PF, EMPL_PF, LOAN_AMT, INT_AMT FROM PFTRUST "
                                                      "WHERE EMP_ID = ? AND DOC_TYPE IN ('OPEN', 'TRANSFER', 'INT') "
                                                      "ORDER BY DOC_DATE, CASE WHEN DOC_TYPE = 'OPEN' THEN 1 "
                                                      "WHEN DOC_TYPE = 'TRANSFER' THEN 2 ELSE 3 END, ID"),
                                       {empId})) {
        AccountLine l;
        // The comparisons here and in fillAccountSheet are case-sensitive, so the stored type is
        // folded to upper case once.
        l.docType = r.value(0).toString().toUpper();
        l.date = db::toDate(r.value(1));
        l.interest = r.value(6).toDouble();
        if (l.docType == QLatin1String(kInterest)) {
            // The document's own EMP_PF and EMPL_PF are passed over: runInterest stores the sums
            // of earlier months and transfers there, not this month's contribution.
            takeContribution(l, months, l.date);
            l.loan = loans.value(monthKey(l.date));
        } else {
            l.total = l.docType == QLatin1String(kOpen) ? r.value(2).toDouble() : 0;
            l.empPf = r.value(3).toDouble();
            l.emplPf = r.value(4).toDouble();
            l.loan = r.value(5).toDouble();
        }
        a.lines.push_back(l);
    }
    return a;
}

// Works from the interest documents, with the opening put in front. Unlike memberAccount it sets
// the sheet row of each line itself and takes the loan from the document instead of LOAN.
MemberAccount interestAccount(const payroll::PayrollContext& ctx, int empId)
{
    MemberAccount a = particulars(ctx, empId);
    if (a.empId == 0)
        return a;
    const db::Database& db = ctx.db;
    const std::vector<QSqlRecord> documents = db.rows(
        QStringLiteral("SELECT DOC_DATE, LOAN_AMT, INT_AMT FROM PFTRUST WHERE EMP_ID = ? AND DOC_TYPE = ? ORDER BY DOC_DATE, ID"),
        {empId, QLatin1String(kInterest)});
    if (documents.empty())
        return a;   // particulars and opening come only with an interest document
    if (const auto o = db.row(QStringLiteral("SELECT DOC_DATE, TOT_AMT, EMP_PF, EMPL_PF, LOAN_AMT, INT_AMT FROM PFTRUST "
                                             "WHERE EMP_ID = ? AND DOC_TYPE = ? ORDER BY ID"),
                              {empId, QLatin1String(kOpen)})) {
        AccountLine l;
        l.docType = QLatin1String(kOpen);
        l.row = 11;
        l.date = db::toDate(o->value(0));
        l.total = o->value(1).toDouble();
        l.empPf = o->value(2).toDouble();
        l.emplPf = o->value(3).toDouble();
        l.loan = o->value(4).toDouble();
        l.interest = o->value(5).toDouble();
        a.lines.push_back(l);
    }
    const QHash<int, Month> months = pfMonths(db, empId, false);
    // Starts on the opening's row and is incremented before use, so the first interest line is on
    // row 12 even without an opening; row 11 then stays empty.
    int row = 11;
    for (const QSqlRecord& r : documents) {
        AccountLine l;
        l.docType = QLatin1String(kInterest);
        l.row = ++row;
        const QDate month = db::toDate(r.value(0));
        // The shown date moves on a month, but the contribution lookup must keep the document's
        // month: a document of 1 April 2024 is dated 1 May 2024 and carries April's wages and PF.
        l.date = month.addMonths(1);
        takeContribution(l, months, month);
        // In a document written by runInterest this is the loan withdrawals up to the month's end
        // plus that month's non-repayable instalments.
        l.loan = r.value(1).toDouble();
        l.interest = r.value(2).toDouble();
        a.lines.push_back(l);
    }
    return a;
}

void fillAccountSheet(workbook::Worksheet& s, const QString& companyName, const MemberAccount& a)
{
    s.setText(QStringLiteral("A1"), companyName);
    if (a.lines.isEmpty())
        return;
    s.setText(QStringLiteral("A5"), a.empName);
    s.setText(QStringLiteral("A6"), a.address);
    s.setText(QStringLiteral("D6"), QStringLiteral("DATE OF JOINING COMPANY    ") + dateText(a.doj));
    s.setText(QStringLiteral("A7"), a.cityName);
    s.setText(QStringLiteral("D7"), QStringLiteral("DATE OF JOINING FUND  ") + dateText(a.doj));
    s.setText(QStringLiteral("A8"), a.locationName);
    s.setText(QStringLiteral("D8"), QStringLiteral("DATE OF BIRTH  ") + dateText(a.dob));
    int row = 10;
    for (const AccountLine& l : a.lines) {
        // A positive row is taken as it stands; 0 means the next one down. Starting from 10, lines
        // without a row land on 11, 12, 13 and so on.
        row = l.row > 0 ? l.row : row + 1;
        s.setDate(row, 2, l.date);
        if (l.docType == QLatin1String(kOpen)) {
            s.setNumber(row, 4, l.total);
        } else if (l.docType == QLatin1String(kTransfer)) {
            s.setText(row, 1, QStringLiteral("Transfer"));
        } else if (l.hasContribution) {
            s.setNumber(row, 3, l.pfWages);
        }
        // Openings and transfers carry their shares in the document itself; an interest line has
        // them just when its month had a PF row.
        if (l.docType != QLatin1String(kInterest) || l.hasContribution) {
            s.setNumber(row, 5, l.empPf);
            s.setNumber(row, 6, l.emplPf);
        }
        s.setNumber(row, 8, l.loan);
        s.setNumber(row, 9, l.interest);
    }
}

void registerAccountTemplate()
{
    static std::once_flag once;
    // The flag lasts for the whole process, so the template is registered once even when several
    // threads export together.
    std::call_once(once, [] {
        workbook::registerTemplate(kTemplate, [](workbook::WorkbookWriter& w) {
            workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
            s.setText(QStringLiteral("A3"), QStringLiteral("STAFF PROVIDENT FUND: SUBSCRIBER'S ACCOUNT"));
            // The empty seventh heading keeps column G free, which puts Withdrawals in column 8
            // and Interest in column 9, where fillAccountSheet writes them.
            const QStringList headings{QStringLiteral("Particulars"), QStringLiteral("Date"), QStringLiteral("PF Wages"),
                                       QStringLiteral("Opening Balance"), QStringLiteral("Employee's Contribution"),
                                       QStringLiteral("Employer's Contribution"), QString(), QStringLiteral("Withdrawals"),
                                       QStringLiteral("Interest")};
            for (int c = 0; c < headings.size(); ++c) {
                s.setText(10, c + 1, headings[c]);
                s.setColumnWidth(c + 1, c == 0 ? 30 : 16);
            }
            s.setBold(workbook::CellRange{3, 1, 3, 1});
            s.setBold(workbook::CellRange{10, 1, 10, int(headings.size())});
            s.setNumberFormat(workbook::CellRange{11, 3, 200, 9}, QStringLiteral("#,##0.00"));
            s.setNumberFormat(workbook::CellRange{11, 2, 200, 2}, QLatin1String(workbook::kDateFormat));
        });
    });
}

QString accountFileName(const QString& userName, int empId)
{
    // Folder and number are joined without a separator, so the folder text must end in one.
    // Employee 57 gets 57_WKINT.XLS.
    return paths::userOutputFolder(userName) + QString::number(empId) + QStringLiteral("_WKINT.XLS");
}

AccountResult interestStatement(const payroll::PayrollContext& ctx, int empId)
{
    if (!allowed(ctx, kMenuInterest, security::Right::Print))
        return refusedResult(AccountStatus::NoRight, security::rightRefusedText());
    // No employee (an empty row of the list, or none of the user's locations): a copy with the
    // company alone, "0_WKINT.XLS".
    const MemberAccount a = interestAccount(ctx, empId);
    AccountResult r;
    try {
        r.files << writeAccount(ctx, a);
    } catch (const workbook::WorkbookError& e) {
        return refusedResult(AccountStatus::Failed, QString::fromUtf8(e.what()));
    }
    return r;
}

AccountResult subscriberAccounts(const payroll::PayrollContext& ctx, const QList<int>& empIds)
{
    if (!allowed(ctx, kMenuSubscriber, security::Right::Print))
        return refusedResult(AccountStatus::NoRight, security::rightRefusedText());
    // The PF record of the salary month is brought up to its salary lines first: where they were
    // changed after processing, the month is rebuilt under its lock, or the accounts are refused.
    const payroll::engine::PfEsiCurrent current = payroll::engine::makePfEsiCurrent(ctx, ctx.monthStart, ctx.monthStart, true);
    if (!current.ok())
        return refusedResult(AccountStatus::Failed, current.refusal);
    db::Params p;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID FROM EMP WHERE EMP.EMP_ID > 0");
    // The SQL text and p must grow in the same order, since each ? takes the next value: the
    // location filter first, then the ids.
    sql += payroll::userLocationFilter(ctx, p);
    if (!empIds.isEmpty()) {
        sql += QStringLiteral(" AND EMP.EMP_ID IN (") + payroll::placeholders(empIds.size()) + QLatin1Char(')');
        for (int id : empIds)
            p.push_back(id);
    }
    sql += QStringLiteral(" AND EMP.EMP_ID IN (SELECT DISTINCT EMP_ID FROM VPFTRUST WHERE EMP_PF + EMPL_PF + LOAN_AMT + INT_AMT <> 0) "
                          "ORDER BY EMP.EMP_NAME, EMP.EMP_ID");
    AccountResult r;
    try {
        for (const QSqlRecord& row : ctx.db.rows(sql, p))
            r.files << writeAccount(ctx, memberAccount(ctx, row.value(0).toInt()));
    } catch (const workbook::WorkbookError& e) {
        // The members done before the failure keep their accounts; the rest are skipped.
        AccountResult failed = refusedResult(AccountStatus::Failed, QString::fromUtf8(e.what()));
        failed.files = r.files;
        return failed;
    }
    // A row found either adds a file or throws, so an empty list here means that the query matched
    // no one.
    if (r.files.isEmpty())
        return refusedResult(AccountStatus::NotFound, QStringLiteral("SOURCE REOCRD NOT FOUND..."));
    return r;
}

} // namespace zorv::pftrust

namespace zorv::pftrust {

// Each CASE picks the documents of its type, and the grouping collapses a member's rows into one
// summary. Filter, locations and ids are appended as further conditions, which is why GROUP BY is
// added last.
QList<AccountSummary> statementOfAccounts(const payroll::PayrollContext& ctx, SettlementFilter filter, const QList<int>& empIds)
{
    db::Params p;
    // MAX around code and name satisfies the grouping, as a group holds one employee. An opening
    // with shares of 1,000 and 800, interest 50 and loan 200 counts as 1,650. The pension part is
    // half the PF total less the employer's share in the account: TOT_AMT 3,600 and EMPL_PF 550
    // give 1,800 - 550 = 1,250.
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, MAX(EMP.EMP_CODE), MAX(EMP.EMP_NAME), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE = 'OPEN' THEN VPFTRUST.EMP_PF + VPFTRUST.EMPL_PF + VPFTRUST.INT_AMT - VPFTRUST.LOAN_AMT ELSE 0 END), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE = 'TRANSFER' THEN VPFTRUST.EMP_PF + VPFTRUST.EMPL_PF + VPFTRUST.INT_AMT - VPFTRUST.LOAN_AMT ELSE 0 END), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE = 'PF' THEN VPFTRUST.EMP_PF ELSE 0 END), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE = 'PF' THEN VPFTRUST.EMPL_PF ELSE 0 END), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE = 'PF' THEN VPFTRUST.TOT_AMT / 2 - VPFTRUST.EMPL_PF ELSE 0 END), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE IN ('LOAN', 'NRL') THEN VPFTRUST.LOAN_AMT ELSE 0 END), "
        "SUM(CASE WHEN VPFTRUST.DOC_TYPE = 'INT' THEN VPFTRUST.INT_AMT ELSE 0 END) "
        "FROM EMP INNER JOIN VPFTRUST ON EMP.EMP_ID = VPFTRUST.EMP_ID "
        "WHERE EMP.EMP_ID > 0 AND VPFTRUST.EMP_PF + VPFTRUST.EMPL_PF + VPFTRUST.INT_AMT + VPFTRUST.LOAN_AMT <> 0");
    // NotSettled and Settled ask whether a settlement date exists, whatever its month, unlike the
    // interest run. OnlyOpening narrows the rows, not just the members, so the other totals are 0
    // and closing() equals the opening.
    switch (filter) {
    case SettlementFilter::NotSettled:
        sql += QStringLiteral(" AND EMP.PF_SET_DATE IS NULL");
        break;
    case SettlementFilter::Settled:
        sql += QStringLiteral(" AND EMP.PF_SET_DATE IS NOT NULL");
        break;
    case SettlementFilter::OnlyOpening:
        sql += QStringLiteral(" AND VPFTRUST.DOC_TYPE = 'OPEN'");
        break;
    case SettlementFilter::All:
        break;
    }
    sql += payroll::userLocationFilter(ctx, p);
    if (!empIds.isEmpty()) {
        sql += QStringLiteral(" AND EMP.EMP_ID IN (") + payroll::placeholders(empIds.size()) + QLatin1Char(')');
        for (int id : empIds)
            p.push_back(id);
    }
    QList<AccountSummary> out;
    for (const QSqlRecord& r : ctx.db.rows(sql + QStringLiteral(" GROUP BY EMP.EMP_ID ORDER BY MAX(EMP.EMP_NAME), EMP.EMP_ID"), p)) {
        AccountSummary s;
        s.empId = r.value(0).toInt();
        s.empCode = r.value(1).toString();
        s.empName = r.value(2).toString();
        s.opening = r.value(3).toDouble();
        s.transfers = r.value(4).toDouble();
        s.employee = r.value(5).toDouble();
        s.employer = r.value(6).toDouble();
        s.pension = r.value(7).toDouble();
        s.withdrawals = r.value(8).toDouble();
        s.interest = r.value(9).toDouble();
        out.push_back(s);
    }
    return out;
}

} // namespace zorv::pftrust
