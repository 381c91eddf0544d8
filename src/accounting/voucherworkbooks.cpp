/*
 * Turns one month's salary lines into debit and credit voucher lines in an .xls workbook, in one
 * of four layouts. writeVoucherWorkbook checks the print right and the heads the operator must
 * give, reads the month through select, filters the records for the layout, then sorts and sums
 * them and hands every resulting line to Lines, which fills the sheet's next row. Both sides of a
 * voucher are drawn from the same filtered records. The sheets come from a template, so
 * registerVoucherTemplate has to run first. A failed database read or workbook comes back as a
 * status with a message.
 */
#include "accounting/voucherworkbooks.h"
#include "accounting/paise.h"
#include "foundation/money/money.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "schema/views.h"
#include "security/userrights.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace zorv::accounting {

namespace {

// One salary line as the selection reads it.
struct Rec {
    int empId = 0;
    QString empName;
    QString empCode;
    int location = 0;
    QString ledger;               // MAP_EDPS.HEAD_NAME
    QString head;                 // EDPS.EDPS
    bool earning = false;
    QDate month;
    double amount = 0;            // as the salary line holds it
    QString remark;
    QString cheque;
    // Either flag of the employee's month sets it; only the Summary layout drops such records.
    bool heldOrStopped = false;
    // Taken from the month's NET_EARNING, not from this line's amount, so it is the same for all
    // lines of an employee's month.
    bool netPositive = false;
    bool chosen = false;          // MAP_EDPSYN
    // Blank in the line-wise layout, where the query supplies empty strings in their place.
    QString brand, unit, centre, region, bank;
};

// The order is that of result columns 15 to 19 in select, which are read by position into brand,
// unit, centre, region and bank.
const char* const kUdfColumns[] = {"BRAND", "BUSINESSUNIT", "COSTCENTER", "REGION", "BANK"};

bool hasColumn(const QStringList& columns, const QString& name)
{
    for (const QString& c : columns)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int cmp(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Orders by the keys in turn, each without regard to case, as the database orders text.
template <class... Keys>
bool lessBy(const Rec& a, const Rec& b, Keys... keys)
{
    // The first key that differs decides; with all keys equal the employee id does, so two
    // employees of the same name still have a fixed order. Records equal in that too compare as
    // equivalent, and the callers' stable_sort leaves them in the order of the query.
    for (const auto key : {keys...}) {
        const int c = cmp(a.*key, b.*key);
        if (c != 0)
            return c < 0;
    }
    return a.empId < b.empId;
}

// The line writer: a row counter from the heading row, columns by letter.
class Lines {
public:
    // Keeps references to the sheet and the settings, so both must outlive this object; the sheet
    // belongs to the workbook writer it was taken from.
    Lines(workbook::Worksheet& sheet, const WorkbookSettings& s) : m_sheet(sheet), m_settings(s) {}

    // Filled by position in braces throughout writeVoucherWorkbook: a field inserted or moved here
    // shifts the values of those initialisers, and neighbouring strings would swap without a
    // compile error.
    struct Line {
        QDate date;
        QString type;             // C
        QString account;          // D
        QString brand, unit, centre;   // E F G
        QString code;             // H
        QString region;           // K
        QString narration;        // O
        bool debit = true;
        double amount = 0;
        // When false, F, G and K are not touched at all, rather than written as blank text.
        bool analysis = true;     // F G K written
    };

    void add(const Line& l)
    {
        // The counter starts at 1, the heading row, and is raised before use, so the first line
        // lands in row 2.
        const int row = ++m_row;
        m_sheet.setDate(row, col("A"), l.date);
        m_sheet.setText(row, col("C"), l.type);
        m_sheet.setText(row, col("D"), l.account);
        m_sheet.setText(row, col("E"), l.brand);
        if (l.analysis) {
            m_sheet.setText(row, col("F"), l.unit);
            m_sheet.setText(row, col("G"), l.centre);
            m_sheet.setText(row, col("K"), l.region);
        }
        m_sheet.setText(row, col("H"), l.code);
        m_sheet.setText(row, col("I"), m_settings.companyCode);
        m_sheet.setText(row, col("O"), l.narration);
        // Only the column of the line's own side is written; the other one stays empty instead of
        // holding a zero.
        m_sheet.setNumber(row, col(l.debit ? "P" : "Q"), l.amount);   // summed in record order, unrounded
        m_sheet.setText(row, col("AD"), m_settings.currency);
    }
    // Leaves out the heading row: after three lines m_row is 4 and the count is 3.
    int count() const { return m_row - 1; }

private:
    // Reads the letters as a base-26 number with A as 1, giving columns counted from 1: "Q" is 17,
    // and "AD" is 1 * 26 + 4 = 30. Only capital letters give a valid column.
    static int col(const char* letters)
    {
        int n = 0;
        for (const char* p = letters; *p; ++p)
            n = n * 26 + (*p - 'A' + 1);
        return n;
    }
    workbook::Worksheet& m_sheet;
    const WorkbookSettings& m_settings;
    int m_row = 1;
};

// Decides between the account types VENDOR and LEDGER. Case is ignored but blanks are not, so a
// head with a trailing space stays a LEDGER line.
bool isMealVoucher(const QString& head)
{
    return head.toUpper() == QLatin1String("MEAL VOUCHER");
}

// The three sheets read the analysis columns of the user-defined fields, as the view spells
// them; in a company without one of these fields the statement fails. The line-wise voucher
// reads none of them.
std::vector<Rec> select(const payroll::PayrollContext& ctx, bool analysis)
{
    QString udf;
    QString join;
    if (analysis) {
        // The existence test comes first so that the column list is only asked of a table that is
        // there.
        const QStringList udfColumns = ctx.db.tableExists(QStringLiteral("VUDF")) ? ctx.db.columns(QStringLiteral("VUDF")) : QStringList();
        for (const char* c : kUdfColumns) {
            // A field that is not found keeps its plain name in the statement instead of being
            // skipped, so the positions of the columns after it never shift.
            const QString spelt = hasColumn(udfColumns, QLatin1String(c))
                ? schema::findViewColumn(ctx.db, QStringLiteral("VUDF"), QLatin1String(c))
                : QString();
            udf += QStringLiteral(", VUDF.") + schema::quoteIdentifier(spelt.isEmpty() ? QLatin1String(c) : spelt);
        }
        // A left join, so an employee without a row of user-defined fields is still selected, with
        // nulls that are read as blanks.
        join = QStringLiteral(" LEFT JOIN VUDF ON VUDF.EMP_ID = EMP.EMP_ID");
    } else {
        // Five empty columns stand in for the five fields, so the reading loop can use positions
        // 15 to 19 in both cases.
        udf = QStringLiteral(", '', '', '', '', ''");
    }
    // The inner join on MAP_EDPS lets a salary line through only if its head has a mapping row,
    // and once for each such row. The loop below reads the columns by position, so a change to the
    // select list must be carried into it. The final ordering makes the result repeatable, which
    // the stable sorts later rely on for ties.
    const QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_NAME, EMP.EMP_CODE, EMP.LOCATION, MAP_EDPS.HEAD_NAME, EDPS.EDPS, EDPS.E_D, ATTS.MONTH, "
        "ATTS.PAMOUNT, ATTS.HEAD_REMARK, ATT.CHEQUE_NO1, ATT.HOLDYN, ATT.STOPYN, ATT.NET_EARNING, EDPS.MAP_EDPSYN%1 "
        "FROM EMP INNER JOIN ATT ON EMP.EMP_ID = ATT.EMP_ID "
        "INNER JOIN ATTS ON ATTS.EMP_ID = EMP.EMP_ID AND ATTS.MONTH = ATT.MONTH "
        "INNER JOIN EDPS ON ATTS.EDPS_ID = EDPS.ID INNER JOIN MAP_EDPS ON EDPS.ID = MAP_EDPS.EDPS_ID%2 "
        "WHERE EDPS.PAYSLIP = 1 AND ATT.MONTH = ? ORDER BY EMP.EMP_ID, EDPS.ID, MAP_EDPS.ID").arg(udf, join);
    std::vector<Rec> out;
    auto text = [](const QSqlRecord& r, int i) { return r.value(i).isNull() ? QString() : r.value(i).toString(); };
    for (const QSqlRecord& r : ctx.db.rows(sql, {db::dateParam(ctx.monthStart)})) {
        Rec x;
        x.empId = r.value(0).toInt();
        x.empName = text(r, 1);
        x.empCode = text(r, 2);
        x.location = r.value(3).toInt();
        // Drops employees outside the user's locations here, at the one place where records are
        // read, so that all four layouts obey the same limit.
        if (!ctx.locationAllowed(x.location))
            continue;
        x.ledger = text(r, 4);
        x.head = text(r, 5);
        // Blanks and case are ignored, so " e " counts as an earning; anything else, null
        // included, is treated as a deduction.
        x.earning = text(r, 6).trimmed().toUpper() == QLatin1String("E");
        x.month = db::toDate(r.value(7));
        x.amount = r.value(8).toDouble();
        x.remark = text(r, 9);
        x.cheque = text(r, 10);
        x.heldOrStopped = r.value(11).toInt() == 1 || r.value(12).toInt() == 1;
        x.netPositive = r.value(13).toDouble() > 0;
        x.chosen = r.value(14).toInt() == 1;
        x.brand = text(r, 15);
        x.unit = text(r, 16);
        x.centre = text(r, 17);
        x.region = text(r, 18);
        x.bank = text(r, 19);
        out.push_back(x);
    }
    return out;
}

// Compares without case or surrounding blanks, so " ravi" matches "Ravi". An empty list matches
// nothing; callers that read an empty list as "everyone" have to test for that themselves.
bool containsName(const QStringList& list, const QString& name)
{
    for (const QString& n : list)
        if (cmp(n.trimmed(), name.trimmed()) == 0)
            return true;
    return false;
}

void layoutTemplate(workbook::WorkbookWriter& w)
{
    // The letters must agree with those in Lines::add, which writes its values by letter and not
    // by heading.
    static const std::pair<const char*, const char*> headings[] = {
        {"A", "Posting Date"}, {"C", "Account Type"}, {"D", "Account"}, {"E", "Brand"}, {"F", "Business Unit"},
        {"G", "Cost Centre"}, {"H", "Employee Code"}, {"I", "Company"}, {"K", "Region"}, {"O", "Narration"},
        {"P", "Debit"}, {"Q", "Credit"}, {"AD", "Currency"}};
    // The order fixes the sheet numbers: "Voucher" is sheet 0, which every layout fills, and
    // "Lines" is sheet 1, which only the line-wise layout fills.
    for (const char* name : {"Voucher", "Lines"}) {
        workbook::Worksheet& s = w.addSheet(QLatin1String(name));
        for (const auto& [col, text] : headings)
            s.setText(QLatin1String(col) + QLatin1Char('1'), QLatin1String(text));
        // Covers row 1 up to column 30, which is AD, the last heading.
        s.setBold(workbook::CellRange{1, 1, 1, 30});
        s.freezePanes(1);
    }
}

} // namespace

QString voucherMonthText(const QDate& month)
{
    // The C locale keeps the month name in English whatever the language of the machine, since the
    // text goes into the narrations.
    return QLocale::c().monthName(month.month(), QLocale::LongFormat) + QLatin1Char('\'') + QString::number(month.year());
}

void registerVoucherTemplate()
{
    workbook::registerTemplate(QLatin1String(kVoucherTemplate), layoutTemplate);
}

QString voucherWorkbookFile(const QString& userName)
{
    // A second run in the same minute replaces the first one's file.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("mmHHddMMyyyy"));
    // The stamp runs minute, hour, day, month, year: 14:05 on 3 April 2024 gives
    // MAP_ACCOUNT_051403042024.XLS. No separator is added after the folder, so the folder text has
    // to end with one.
    return paths::userOutputFolder(userName) + QStringLiteral("MAP_ACCOUNT_") + stamp + QStringLiteral(".XLS");
}

VoucherWorkbookResult writeVoucherWorkbook(const payroll::PayrollContext& ctx, VoucherSheet kind, const WorkbookCriteria& c,
                                           const WorkbookSettings& settings, const QString& file)
{
    VoucherWorkbookResult res;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(kMappingMenuItem), security::Right::Print)) {
        res.status = WorkbookStatus::NoRight;
        res.message = QStringLiteral("You have no right to export the voucher workbooks...");
        return res;
    }
    // A field holding only blanks counts as filled.
    res.status = WorkbookStatus::Refused;
    // The line-wise layout takes its bank account from the settings and its other accounts from
    // the mapping, so it needs no payable head.
    if (kind != VoucherSheet::LineWise && c.payableHead.isEmpty()) {
        res.message = QStringLiteral("Please enter the Salary Payable Head");
        return res;
    }
    if (kind == VoucherSheet::Deduction && c.deductionHead.isEmpty()) {
        res.message = QStringLiteral("Please enter the Deduction Head");
        return res;
    }

    std::vector<Rec> all;
    try {
        all = select(ctx, kind != VoucherSheet::LineWise);
    } catch (const db::DbError& e) {
        res.status = WorkbookStatus::Failed;
        res.message = e.dbText();
        return res;
    }
    std::vector<Rec> recs;
    for (const Rec& r : all) {
        // Line-wise takes every earning line and skips the filters below, so excluded codes, zero
        // amounts, held salaries and the operator's employee and bank lists have no effect on it.
        if (kind == VoucherSheet::LineWise) {
            if (r.earning)
                recs.push_back(r);
            continue;
        }
        if (r.empId <= 0 || containsName(settings.excludedCodes, r.empCode) || !r.chosen || !r.netPositive || r.amount == 0)
            continue;
        // An empty list lets everyone pass unless employeesNamed is set; then the empty list
        // matches nobody and the run ends in "Data not found.". The bank test works the same way.
        if ((c.employeesNamed || !c.employees.isEmpty()) && !containsName(c.employees, r.empName))
            continue;
        if ((c.banksNamed || !c.banks.isEmpty()) && !containsName(c.banks, r.bank))
            continue;
        if (kind == VoucherSheet::Salary && !r.earning)
            continue;
        // Only the one named deduction remains, which is why the layout can use the head of any
        // record in its narration.
        if (kind == VoucherSheet::Deduction && (r.earning || cmp(r.head.trimmed(), c.deductionHead.trimmed()) != 0))
            continue;
        if (kind == VoucherSheet::Summary && r.heldOrStopped)
            continue;
        recs.push_back(r);
    }
    // Tested before the workbook is begun, so a file already at that path is left as it was.
    if (recs.empty()) {
        res.status = WorkbookStatus::NoData;
        res.message = QStringLiteral("Data not found.");
        return res;
    }

    const QString month = voucherMonthText(ctx.monthStart);
    const QDate last = ctx.monthEnd;
    using L = Lines::Line;
    try {
        workbook::WorkbookWriter w = workbook::fromTemplate(QLatin1String(kVoucherTemplate));
        Lines lines(w.sheetAt(0), settings);
        auto byEmployee = [](const Rec& a, const Rec& b) {
            return lessBy(a, b, &Rec::empName, &Rec::ledger, &Rec::brand, &Rec::unit, &Rec::centre, &Rec::region);
        };
        switch (kind) {
        case VoucherSheet::Salary: {
            std::vector<Rec> d = recs;
            // Puts the grouping fields first, because the loop below only joins neighbouring
            // records, and the employee name last, so that it merely orders records inside a
            // group.
            std::stable_sort(d.begin(), d.end(), [](const Rec& a, const Rec& b) {
                return lessBy(a, b, &Rec::ledger, &Rec::brand, &Rec::unit, &Rec::centre, &Rec::region, &Rec::empName);
            });
            for (size_t i = 0; i < d.size();) {
                size_t j = i;
                double sum = 0;
                while (j < d.size() && d[j].ledger == d[i].ledger && d[j].brand == d[i].brand && d[j].unit == d[i].unit
                       && d[j].centre == d[i].centre && d[j].region == d[i].region)
                    sum += d[j++].amount;
                const Rec& lastOfGroup = d[j - 1];
                // The other-allowance ledger takes precedence over the head, and a blank setting
                // switches that rule off, so records with a blank ledger are not caught by it.
                // Otherwise the group is named after its last record: if that head is "Basic" the
                // narration says "Basic Salary", even when other heads share the ledger.
                const QString what = !settings.otherAllowanceLedger.isEmpty() && d[i].ledger == settings.otherAllowanceLedger
                    ? QStringLiteral("Other Allowance")
                    : lastOfGroup.head.toUpper() == QLatin1String("BASIC") ? QStringLiteral("Basic Salary") : lastOfGroup.head;
                // The employee code stays blank, since the line can sum several employees.
                lines.add(L{last, QStringLiteral("LEDGER"), d[i].ledger, d[i].brand, d[i].unit, d[i].centre, {}, d[i].region,
                            QStringLiteral("Being Amt Of ") + what + QStringLiteral(" For The Month Of ") + month, true, sum});
                i = j;
            }
            // The credit side starts again from the same records, sorted by employee: earnings of
            // 20,000 and 5,000 on two ledgers are debited separately above and credited here as
            // one 25,000.
            std::vector<Rec> k = recs;
            std::stable_sort(k.begin(), k.end(), byEmployee);
            for (size_t i = 0; i < k.size();) {
                size_t j = i;
                double sum = 0;
                while (j < k.size() && k[j].empId == k[i].empId)
                    sum += k[j++].amount;
                // Account type, analysis fields and code come from the first record of the run, so
                // the sort order decides which values stand for the employee.
                lines.add(L{last, isMealVoucher(k[i].head) ? QStringLiteral("VENDOR") : QStringLiteral("LEDGER"), c.payableHead,
                            k[i].brand, k[i].unit, k[i].centre, k[i].empCode, k[i].region,
                            QStringLiteral("Being Amt Of Salary For The Month Of ") + month, false, sum});
                i = j;
            }
            break;
        }
        case VoucherSheet::Deduction: {
            std::vector<Rec> k = recs;
            std::stable_sort(k.begin(), k.end(), byEmployee);
            auto narration = [&](const Rec& r) {
                return QStringLiteral("Being Amt Of ") + r.head + QStringLiteral(" Deducted For The Month Of ") + month;
            };
            for (size_t i = 0; i < k.size();) {
                size_t j = i;
                double sum = 0;
                while (j < k.size() && k[j].empId == k[i].empId)
                    sum += k[j++].amount;
                lines.add(L{last, QStringLiteral("LEDGER"), c.payableHead, k[i].brand, k[i].unit, k[i].centre, k[i].empCode,
                            k[i].region, narration(k[i]), true, sum});
                i = j;
            }
            // The credits are not summed: deductions of 300 and 200 for one employee make one
            // debit of 500 above and two credits here, each on its own ledger.
            for (const Rec& r : k)
                lines.add(L{last, isMealVoucher(r.head) ? QStringLiteral("VENDOR") : QStringLiteral("LEDGER"), r.ledger, r.brand,
                            r.unit, r.centre, r.empCode, r.region, narration(r), false, r.amount});
            break;
        }
        case VoucherSheet::Summary: {
            std::vector<Rec> k = recs;
            std::stable_sort(k.begin(), k.end(), byEmployee);
            for (size_t i = 0; i < k.size();) {
                size_t j = i;
                double net = 0;
                while (j < k.size() && k[j].empId == k[i].empId) {
                    // Earnings add and deductions subtract: 50,000 and 5,000 less 3,000 gives
                    // 52,000, used for both the payable and the bank line.
                    net += k[j].earning ? k[j].amount : -k[j].amount;
                    ++j;
                }
                const Rec& f = k[i];
                const QString narration = QStringLiteral("Being Amount Trf. Through Cheque No.") + f.cheque + QStringLiteral(" to ")
                    + f.empName + QStringLiteral(" Agst Salary For The Month Of ") + month;
                lines.add(L{last, QStringLiteral("LEDGER"), c.payableHead, f.brand, f.unit, f.centre, f.empCode, f.region, narration, true, net});
                lines.add(L{last, QStringLiteral("BANK"), f.bank, f.brand, f.unit, f.centre, f.empCode, f.region, narration, false, net});
                i = j;
            }
            break;
        }
        case VoucherSheet::LineWise: {
            // Each earning line debited to its ledger and credited to the bank ledger, dated as
            // the line's month is stored (the month's first day); the ledger lines again on the
            // second sheet.
            std::vector<Rec> k = recs;
            std::stable_sort(k.begin(), k.end(), [](const Rec& a, const Rec& b) { return lessBy(a, b, &Rec::empName, &Rec::head); });
            // Shared by both sheets so that their ledger lines cannot drift apart. The final false
            // leaves the analysis columns alone, and the brand comes from the settings, as the
            // query reads no such fields here.
            auto ledgerLine = [&](const Rec& r) {
                return L{r.month, QStringLiteral("LEDGER"), r.ledger, settings.lineWiseBrand, {}, {}, r.empCode, {}, r.remark, true, r.amount, false};
            };
            for (const Rec& r : k) {
                lines.add(ledgerLine(r));
                lines.add(L{r.month, QStringLiteral("BANK"), settings.bankLedger, settings.lineWiseBrand, {}, {}, r.empCode, {}, r.remark,
                            false, r.amount, false});
            }
            // A new writer with its own counter, so the second sheet also starts at row 2. Three
            // earning lines give six lines on the first sheet, three here, and a reported count of
            // six.
            Lines list(w.sheetAt(1), settings);
            for (const Rec& r : k)
                list.add(ledgerLine(r));
            break;
        }
        }
        res.lines = lines.count();
        // Saved only after every line is in place; a WorkbookError raised earlier skips this step,
        // and the result then carries no file name.
        w.saveXls(file);
    } catch (const workbook::WorkbookError& e) {
        res.status = WorkbookStatus::Failed;
        res.message = QString::fromStdString(e.what());
        return res;
    }
    res.status = WorkbookStatus::Written;
    res.file = file;
    return res;
}

} // namespace zorv::accounting
