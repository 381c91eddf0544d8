/*
 * Maps PFTRUST rows to Document values and back, and picks the interest rate of a financial year.
 * The row readers share one column list and one record mapper. A write inserts or updates by the
 * document's id, so a caller that means to overwrite fetches the member's row first. The rates
 * come from a table loaded anew at each call.
 */
#include "pftrust/pftrustledger.h"
#include "platform/workbook/workbookerror.h"

#include "foundation/statutory/statutorytables.h"
#include "security/userrights.h"

#include <QSqlRecord>
#include <QVariant>

namespace zorv::pftrust {

namespace {

const QString kColumns = QStringLiteral("ID, DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, LOAN_AMTL, TOT_AMT");

// Fields are taken by position, so indexes 0 to 10 must follow kColumns; a column inserted there
// shifts the values after it here.
Document fromRecord(const QSqlRecord& r)
{
    Document d;
    d.id = r.value(0).toLongLong();
    d.docNo = r.value(1).toInt();
    d.docDate = db::toDate(r.value(2));
    d.docType = r.value(3).toString();
    d.empId = r.value(4).toInt();
    d.empPf = r.value(5).toDouble();
    d.emplPf = r.value(6).toDouble();
    d.intAmt = r.value(7).toDouble();
    d.loanAmt = r.value(8).toDouble();
    d.loanAmtl = r.value(9).toDouble();
    d.totAmt = r.value(10).toDouble();
    return d;
}

// Read on each use, so that a table the operator adds to the program folder counts at once.
statutory::Table rates()
{
    return statutory::load(QStringLiteral("pftrust")).table;
}

} // namespace

std::optional<Document> readDocument(const db::Database& db, qint64 id)
{
    if (auto r = db.row(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM PFTRUST WHERE ID = ?"), {id}))
        return fromRecord(*r);
    return std::nullopt;
}

qint64 writeDocument(const db::Database& db, const Document& d)
{
    // One order serves both statements below. The type is stored in upper case because
    // memberDocument searches for it in upper case.
    const db::Params values{d.docNo, db::dateParam(d.docDate), d.docType.toUpper(), d.empId, d.empPf, d.emplPf,
                            d.intAmt, d.loanAmt, d.loanAmtl, d.totAmt};
    if (d.id == 0)
        return db.insert(QStringLiteral("INSERT INTO PFTRUST (DOC_NO, DOC_DATE, DOC_TYPE, EMP_ID, EMP_PF, EMPL_PF, INT_AMT, LOAN_AMT, "
                                        "LOAN_AMTL, TOT_AMT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         values);
    db::Params p = values;
    p.push_back(d.id);
    db.execute(QStringLiteral("UPDATE PFTRUST SET DOC_NO = ?, DOC_DATE = ?, DOC_TYPE = ?, EMP_ID = ?, EMP_PF = ?, EMPL_PF = ?, "
                              "INT_AMT = ?, LOAN_AMT = ?, LOAN_AMTL = ?, TOT_AMT = ? WHERE ID = ?"),
               p);
    return d.id;
}

std::optional<Document> memberDocument(const db::Database& db, const QString& docType, int empId)
{
    // Should a member have several rows of the type, the order makes the one with the lowest id
    // the answer each time.
    if (auto r = db.row(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM PFTRUST WHERE DOC_TYPE = ? AND EMP_ID = ? ORDER BY ID"),
                        {docType.toUpper(), empId}))
        return fromRecord(*r);
    return std::nullopt;
}

bool allowed(const payroll::PayrollContext& ctx, const char* menuItem, security::Right right)
{
    return security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(menuItem), right);
}

// The settled rate is tried first; a year without one falls through to the general rate.
std::optional<double> epfoRate(const QDate& fyStart, bool settled)
{
    const statutory::Table table = rates();
    if (settled)
        if (auto r = table.valueOn(QStringLiteral("trust_interest_rate_settled"), fyStart))
            return r;
    return table.valueOn(QStringLiteral("trust_interest_rate"), fyStart);
}

double interestRate(const QDate& fyStart, bool settled)
{
    const statutory::Table table = rates();
    std::optional<double> own;
    if (settled)
        own = table.valueOn(QStringLiteral("trust_table_rate_settled"), fyStart);
    if (!own)
        own = table.valueOn(QStringLiteral("trust_table_rate"), fyStart);
    // Without an entry of its own the trust counts as 0 percent, which leaves the EPF rate to
    // decide.
    const double trust = own.value_or(0);
    // The trust may not credit less than the EPF rate declared for the same year.
    const std::optional<double> epfo = epfoRate(fyStart, settled);
    // With 8.5 of its own against an EPF rate of 8.65 the result is 8.65; with 9 it stays 9. An
    // undeclared EPF rate leaves the trust's own.
    return epfo && *epfo > trust ? *epfo : trust;
}

// `error` must point to a string: both failure paths write to it, and success leaves it untouched.
std::optional<workbook::Workbook> openImportWorkbook(const QString& file, QString* error)
{
    try {
        workbook::Workbook book = workbook::Workbook::open(file);
        if (book.sheetCount() > 0)
            return book;
        *error = QStringLiteral("The workbook has no worksheet...");
    } catch (const workbook::WorkbookError& e) {
        *error = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

} // namespace zorv::pftrust
