#include "revisions/incentives/incentiveworkbook.h"
#include "foundation/context/typednumber.h"
#include "foundation/context/monthguard.h"

#include "foundation/context/sqllists.h"
#include "foundation/entry/entryvalues.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "platform/workbook/workbookwriter.h"

#include <algorithm>
#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>

namespace zorv::revisions::incentives {

using payroll::PayrollContext;

namespace {

QDate salaryMonthOf(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

db::Params monthParams(const PayrollContext& ctx)
{
    return {db::dateParam(salaryMonthOf(ctx.monthStart)), db::dateParam(ctx.monthEnd)};
}

// A head's name as the import compares it: trimmed, letter case included.
QString key(const QString& s)
{
    return s.trimmed();
}

void bordered(workbook::Worksheet& s, int row, int lastColumn, bool bold)
{
    const workbook::CellRange range{row, 1, row, lastColumn};
    s.formatRange(range, [bold](workbook::CellStyle& c) {
        c.border = true;
        c.bold = bold;
        c.hAlign = workbook::HAlign::Left;
    });
}

void title(workbook::Worksheet& s, int lastColumn, const QString& text)
{
    s.setText(1, 1, text);
    s.merge(workbook::CellRange{1, 1, 1, lastColumn});
    bordered(s, 1, lastColumn, true);
}

void headings(workbook::Worksheet& s, const QStringList& names)
{
    for (int c = 0; c < names.size(); ++c)
        s.setText(2, c + 1, names[c]);
    bordered(s, 2, int(names.size()), true);
}

// A cell of the import sheet as text, trimmed.
QString cellText(const workbook::Sheet& s, int row, int column)
{
    return s.cell(row, column).toString().trimmed();
}

// An amount cell: a number, or text read as an amount ("1,500" is 1500). Blank is 0.
struct CellAmount {
    bool ok = true;
    bool blank = false;
    double value = 0;
    QString error;
};
CellAmount cellAmount(const workbook::Sheet& s, int row, int column, const QString& caption, bool negativeAllowed)
{
    CellAmount out;
    const workbook::Cell& c = s.cell(row, column);
    const entry::Field field = entry::field(caption, negativeAllowed ? entry::Kind::Number : entry::Kind::Amount);
    if (c.isEmpty() || c.toString().trimmed().isEmpty()) {
        out.blank = true;
        return out;
    }
    if (c.kind == workbook::CellKind::Number) {
        const entry::Value v = entry::read(c.value.toDouble(), field);
        out.ok = v.ok;
        out.value = v.number;
        out.error = v.error;
        return out;
    }
    const QString text = c.toString().trimmed();
    if (negativeAllowed) {
        // Text is read as the panel reads a typed figure: a grouped figure in full, otherwise the
        // number it begins with ("12abc" is 12), none as 0.
        const payroll::TypedNumber n = payroll::typedNumber(text, caption);
        out.ok = n.ok;
        out.value = n.number;
        out.error = n.error;
        return out;
    }
    const entry::Value v = entry::read(text, field);
    out.ok = v.ok;
    out.value = v.number;
    out.error = v.error;
    return out;
}

} // namespace

std::vector<HeadChoice> registerHeads(const PayrollContext& ctx)
{
    db::Params p = monthParams(ctx);
    QString sql = QStringLiteral("SELECT DISTINCT EDPS.ID, EDPS.EDPS FROM EDPS, COMM, EMP WHERE EDPS.ID = COMM.EDPS_ID AND COMM.EMP_ID = EMP.EMP_ID "
                                 "AND COMM.EDPS_ID > 0 AND COMM.MONTH >= ? AND COMM.MONTH <= ?");
    sql += payroll::userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY EDPS.EDPS");
    std::vector<HeadChoice> out;
    for (const QSqlRecord& r : ctx.db.rows(sql, p))
        out.push_back({r.value(0).toInt(), r.value(1).toString()});
    return out;
}

QString registerFileName(const QString& userName)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    return paths::freshFileName(paths::userOutputFolder(userName), QStringLiteral("INCENTIVE-") + stamp, QStringLiteral(".xlsx"));
}

RegisterResult writeRegister(const PayrollContext& ctx, const RegisterRequest& request)
{
    RegisterResult out;
    if (!request.mayPrint) {
        out.status = RegisterStatus::NoRight;
        out.message = QStringLiteral("You have no right to print the incentive register.");
        return out;
    }
    const db::Database& db = ctx.db;
    const QString head = headName(db, request.headId);
    db::Params p = monthParams(ctx);
    p << request.headId;
    QString sql = QStringLiteral("SELECT VEMP.LOCATION_NAME, EMP.EMP_CODE, EMP.EMP_NAME, EMP.IFSC_CODE, EMP.BANK_AC_NO, EMP.EMP_NAMEP, "
                                 "VEMP.BANK_NAME_NAME, COMM.COMMISSION, COMM.TDS, COMM.LESS_ADVANCE, COMM.ESI_AMT, COMM.NET_AMT "
                                 "FROM EMP INNER JOIN COMM ON EMP.EMP_ID = COMM.EMP_ID INNER JOIN VEMP ON EMP.EMP_ID = VEMP.EMP_ID "
                                 "WHERE COMM.COMMISSION <> 0 AND COMM.MONTH >= ? AND COMM.MONTH <= ? AND COMM.EDPS_ID = ?");
    sql += payroll::userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY VEMP.BANK_NAME_NAME, EMP.EMP_NAME, COMM.ID");
    const auto rows = db.rows(sql, p);

    const QString month = QLocale(QLocale::English).toString(salaryMonthOf(ctx.monthStart), QStringLiteral("MMMM-yy"));
    workbook::WorkbookWriter book;
    workbook::Worksheet& reg = book.addSheet(QStringLiteral("Register"));
    workbook::Worksheet& bank = book.addSheet(QStringLiteral("Bank Statement"));
    title(reg, 8, head + QStringLiteral(" Register For The Month of ") + month);
    headings(reg, {QStringLiteral("Emp. Code"), QStringLiteral("Emp Name"), QStringLiteral("Amount"), QStringLiteral("TDS"),
                   QStringLiteral("Less Imprest"), QStringLiteral("ESI"), QStringLiteral("Net Payable"), QStringLiteral("Location")});
    title(bank, 11, head + QStringLiteral(" Bank Transfer For The Month of ") + month);
    headings(bank, {QStringLiteral("E Code"), QStringLiteral("Name"), QStringLiteral("IFSC Code"), QStringLiteral("Bank Name"),
                    QStringLiteral("A/c No."), QStringLiteral("Sol_Id"), QStringLiteral("Cur_Code"), QStringLiteral("Cr_Dr"),
                    QStringLiteral("Tran_Amt"), QStringLiteral("Tran_Part"), QStringLiteral("Location")});
    int row = 3;
    for (const QSqlRecord& r : rows) {
        const QString location = r.value(0).toString();
        const QString ifsc = r.value(3).toString();
        reg.setText(row, 1, r.value(1).toString());
        reg.setText(row, 2, r.value(2).toString());
        reg.setNumber(row, 3, r.value(7).toDouble());
        reg.setNumber(row, 4, r.value(8).toDouble());
        reg.setNumber(row, 5, r.value(9).toDouble());
        reg.setNumber(row, 6, r.value(10).toDouble());
        reg.setNumber(row, 7, r.value(11).toDouble());
        reg.setText(row, 8, location);
        bordered(reg, row, 8, false);

        bank.setText(row, 1, r.value(1).toString());
        bank.setText(row, 2, r.value(5).toString());
        bank.setText(row, 3, ifsc);
        bank.setText(row, 4, r.value(6).toString());
        bank.setText(row, 5, r.value(4).toString());
        bank.setFormula(row, 6, QStringLiteral("LEFT(C%1,4)").arg(row), ifsc.left(4));
        bank.setText(row, 7, QStringLiteral("INR"));
        bank.setText(row, 8, QStringLiteral("C"));
        bank.setNumber(row, 9, r.value(11).toDouble());
        bank.setText(row, 10, QStringLiteral("Salary"));
        bank.setText(row, 11, location);
        bordered(bank, row, 11, false);
        ++row;
    }
    reg.autoFitColumns();
    bank.autoFitColumns();
    try {
        book.save(request.file);
    } catch (const workbook::WorkbookError& e) {
        out.status = RegisterStatus::Failed;
        out.message = QString::fromUtf8(e.what());
        return out;
    }
    paths::restrictToOwner(request.file);
    out.rows = int(rows.size());
    return out;
}

void registerIncentiveTemplate()
{
    workbook::registerTemplate(QLatin1String(kIncentiveTemplate), [](workbook::WorkbookWriter& book) {
        workbook::Worksheet& s = book.addSheet(QLatin1String(kIncentiveSheet));
        const QStringList names{QStringLiteral("Emp. Code"), QStringLiteral("Emp Name"), QStringLiteral("Amount"), QStringLiteral("EDPS Head"),
                                QStringLiteral("TDS (blank: computed, NA: none)")};
        for (int c = 0; c < names.size(); ++c)
            s.setText(1, c + 1, names[c]);
        s.setBold(workbook::CellRange{1, 1, 1, int(names.size())});
        s.freezePanes(1);
        s.setColumnWidth(1, 5, 18);
    });
}

namespace {

// A copy of the sheet read, with the code and name of each refused row in bold red, for the
// desktop to show: the workbook itself is not written to.
QString markedCopy(const PayrollContext& ctx, const workbook::Sheet& s, const QList<int>& redRows)
{
    workbook::WorkbookWriter book;
    workbook::Worksheet& out = book.addSheet(s.name().trimmed().isEmpty() ? QStringLiteral("Sheet1") : s.name());
    for (const int row : s.rowNumbers())
        for (const int column : s.columnsOfRow(row)) {
            const workbook::Cell& c = s.cell(row, column);
            if (c.kind != workbook::CellKind::Error)
                out.setValue(row, column, c.value);
            else
                out.setText(row, column, c.toString());
        }
    for (const int row : redRows)
        out.formatRange(workbook::CellRange{row, 1, row, 2}, [](workbook::CellStyle& c) {
            c.bold = true;
            c.fontColor = QColor(255, 0, 0);
        });
    const QString file = paths::freshFileName(paths::userOutputFolder(ctx.userName), QStringLiteral("INCENTIVE-IMPORT-")
                                                  + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                                              QStringLiteral(".xlsx"));
    book.save(file);
    paths::restrictToOwner(file);
    return file;
}

} // namespace

ImportResult importIncentives(const PayrollContext& ctx, const tax::TaxTables& tables, const statutory::Table& esi, const ImportRequest& request)
{
    ImportResult out;
    if (!request.mayImport) {
        out.status = ImportStatus::NoRight;
        out.message = QStringLiteral("You have no right to import incentive entries.");
        return out;
    }
    // The blank incentive workbook is handed out in the older .xls format, and only that is read.
    if (request.file.right(4).toUpper() != QLatin1String(".XLS")) {
        out.status = ImportStatus::BadFile;
        out.message = QStringLiteral("File Extension Should Only .XLS");
        return out;
    }
    workbook::Workbook book;
    try {
        book = workbook::Workbook::open(request.file);
    } catch (const workbook::WorkbookError& e) {
        out.status = ImportStatus::BadFile;
        out.message = QString::fromUtf8(e.what());
        return out;
    }
    if (book.sheets().empty()) {
        out.status = ImportStatus::BadFile;
        out.message = QStringLiteral("The workbook %1 has no worksheet.").arg(request.file);
        return out;
    }
    const workbook::Sheet& s = book.sheets().front();
    const payroll::MonthGuard month = payroll::guardMonthWrite(ctx, {}, payroll::MonthRules::FiledMonths);
    if (!month.ok()) {
        out.status = ImportStatus::MonthClosed;
        out.message = month.message();
        return out;
    }
    const db::Database& db = ctx.db;

    struct Employee {
        int id = 0, location = 0;
        QString name;
    };
    QHash<QString, Employee> byCode;
    // An employee code is compared as the cell holds it: untrimmed, letter case included.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, EMP_CODE, EMP_NAME, LOCATION FROM EMP ORDER BY EMP_ID"))) {
        const QString k = r.value(1).toString();
        if (!k.isEmpty() && !byCode.contains(k))
            byCode.insert(k, {r.value(0).toInt(), r.value(3).toInt(), r.value(2).toString()});
    }
    QHash<QString, int> headByName;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT ID, EDPS FROM EDPS ORDER BY ID"))) {
        const QString k = key(r.value(1).toString());
        if (!headByName.contains(k))
            headByName.insert(k, r.value(0).toInt());
    }

    // The heads first: a row with an amount must name a head of the master, or nothing is
    // imported. Every such row is checked (a head missed here would be saved as no head).
    QString invalidHeads;
    for (int row = 2; row <= 9999; ++row) {
        if (cellText(s, row, 1).isEmpty())
            break;
        const CellAmount amount = cellAmount(s, row, 3, QStringLiteral("Amount"), true);
        const QString head = cellText(s, row, 4);
        if (amount.ok && amount.value > 0 && !headByName.contains(key(head)))
            invalidHeads += QLatin1Char('-') + head;
    }
    if (!invalidHeads.isEmpty()) {
        out.status = ImportStatus::Refused;
        out.message = QStringLiteral("Some Invalid Salary Head Found \n") + invalidHeads + QStringLiteral("\n Please Update in Master  then try to import...");
        return out;
    }

    const db::Params monthOf = monthParams(ctx);
    QList<int> redRows;
    db::Transaction tx(db);
    for (int row = 2; row <= 99999; ++row) {
        if (s.cell(row, 1).toString().isEmpty())
            break;
        const QString code = s.cell(row, 1).toString();
        ImportLine line;
        line.row = row;
        auto note = [&](MessageKind kind, const QString& text) { out.messages.push_back({row, kind, text}); };
        const CellAmount amount = cellAmount(s, row, 3, QStringLiteral("Amount"), true);
        if (!amount.ok) {
            line.text = amount.error;
            note(MessageKind::Information, amount.error);
            out.lines << line;
            continue;
        }
        if (amount.value <= 0) {
            line.ok = true;
            line.skipped = true;
            out.lines << line;
            continue;
        }
        const auto emp = byCode.constFind(code);
        if (emp == byCode.cend() || !ctx.locationAllowed(emp->location)) {
            redRows << row;
            out.lines << line;
            continue;
        }
        const int headId = headByName.value(key(cellText(s, row, 4)));
        if (db.row(QStringLiteral("SELECT ID FROM COMM WHERE EMP_ID = ? AND EDPS_ID = ? AND MONTH >= ? AND MONTH <= ?"),
                   db::Params{emp->id, headId} + monthOf)) {
            line.text = QStringLiteral("Already Exists in Current Month\n") + emp->name;
            note(MessageKind::Critical, line.text);
            out.lines << line;
            continue;
        }

        IncentiveEntry e;
        e.empId = emp->id;
        e.headId = headId;
        e.commission = amount.value;
        const EsiAmounts esiAmounts = incentiveEsi(ctx, esi, e.empId, headId, e.commission);
        if (esiAmounts.status == EsiStatus::NoRate)
            note(MessageKind::Information, esiAmounts.message);
        e.esiAmt = esiAmounts.employee;
        e.esiAmtr = esiAmounts.employer;
        // E: a TDS above 0 is taken, "NA" asks for none, anything else for the tax worked out.
        const QString tdsText = cellText(s, row, 5);
        bool computeTax = false;
        if (tdsText.compare(QLatin1String("NA"), Qt::CaseInsensitive) != 0) {
            const CellAmount tds = cellAmount(s, row, 5, QStringLiteral("TDS"), true);
            if (tds.ok && tds.value > 0)
                e.tds = tds.value;
            else
                computeTax = true;
        }
        if (computeTax) {
            const TdsResult t = incentiveTds(ctx, tables, e.empId, headId, e.commission);
            if (t.status == TdsStatus::Done)
                e.tds = t.tds;
            else
                note(MessageKind::Information, t.message);
        }
        e.netAmt = netPayable(e.commission, e.tds, 0, e.esiAmt);
        writeEntry(ctx, e);
        ++out.saved;
        line.ok = true;
        out.lines << line;
    }
    tx.commit();
    if (!redRows.isEmpty()) {
        out.invalidCodes = true;
        try {
            out.markedFile = markedCopy(ctx, s, redRows);
        } catch (const workbook::WorkbookError&) {
            // The rows stay named by their codes in the workbook; the copy is only a view.
        }
    }
    out.message = QStringLiteral("Successfully Uploaded");
    return out;
}

} // namespace zorv::revisions::incentives
