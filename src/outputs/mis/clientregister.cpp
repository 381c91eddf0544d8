#include "outputs/mis/clientregister.h"
#include "foundation/money/money.h"
#include "foundation/context/settingnumbers.h"
#include "platform/db/rowreader.h"
#include "platform/paths/paths.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookreader.h"
#include "outputs/mis/employercost.h"
#include "outputs/mis/misfiles.h"
#include "reports/registers/registerquery.h"
#include "reports/registers/reportcommon.h"
#include "security/userrights.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <mutex>
#include <vector>

namespace zorv::reports::mis {
using namespace detail;

namespace {

double r2(double v) { return money::twoDecimals(v); }

struct Head {
    int id = 0;
    bool earning = false;
    QString type;
    int srno = 0;
    QString name;
    // A head with a standard column: a salary, earning or deduction head, EL encashment aside.
    bool standard() const
    {
        const QString t = type.trimmed().toUpper();
        return (t == QLatin1String("S") || t == QLatin1String("E") || t == QLatin1String("D"))
            && name.compare(QLatin1String("EL ENCASHMENT"), Qt::CaseInsensitive) != 0;
    }
};

// Earnings before deductions, each side by head id.
bool headLess(const Head& a, const Head& b)
{
    if (a.earning != b.earning)
        return a.earning;
    return a.id < b.id;
}

struct Paid {
    double current = 0, arrear = 0;
};

struct Employee {
    int id = 0;
    QString code, name, dept, desig, step, location, state, payMode, bank, account, ifsc, father, pfNo, uan, esiNo, pan, aadhaar;
    QDate doj, dor, dob;
    double days = 0, lop = 0, arrearDays = 0;
    bool hasLines = false;   // any line of the month, on the payslip or not
    QHash<int, Paid> paid;   // the lines of heads with a column
    QHash<int, double> structure;
    QHash<QString, QString> udf;   // upper-cased field name -> value
};

enum class Kind { Text, Number, Date };
struct Column {
    QString heading;
    Kind kind = Kind::Number;
};

} // namespace

bool clientRegisterChosen(const payroll::PayrollContext& ctx)
{
    // The word as stored, letter case and blanks included: "KERU " or "keru" is not the client.
    return ctx.settings.text(Setting::ReportsFolderName) == kClientRegisterClient;
}

namespace {

// The titles of columns A to Z of the built-in template; E to G, L and P are left blank.
void builtInLayout(workbook::WorkbookWriter& book)
{
    workbook::Worksheet& sheet = book.addSheet(QStringLiteral("Salary Register"));
    const char* titles[26] = {"S#", "Emp Code", "Emp Name", "Department", "", "", "", "DOJ", "Designation", "Step", "DOR", "",
                              "Location", "State", "Pay Mode", "", "Bank Name", "Bank A/c", "IFSC Code", "Father Name",
                              "PF No", "UAN No", "ESIC No", "PAN", "Aadhaar No", "DOB"};
    for (int c = 0; c < 26; ++c)
        if (*titles[c])
            sheet.setText(4, c + 1, QString::fromLatin1(titles[c]));
    sheet.setBold(workbook::CellRange{1, 1, 2, 1});
    sheet.setColumnWidth(1, 5);
    sheet.setColumnWidth(2, 10);
    sheet.setColumnWidth(3, 26);
    sheet.setColumnWidth(4, 26, 13);
    sheet.freezePanes(4, 3);
}

struct ClientTemplate {
    workbook::WorkbookWriter book;
    QString udfNames[3];   // E1, F1, G1
};

// The installed template's first sheet, its values copied cell by cell, or the built-in layout.
ClientTemplate clientTemplate()
{
    ClientTemplate t;
    const QString installed = paths::resolve(QStringLiteral("REPORTS/") + kClientRegisterTemplate);
    if (!QFileInfo(installed).isFile()) {
        static std::once_flag once;
        std::call_once(once, [] { workbook::registerTemplate(kClientRegisterTemplate, builtInLayout); });
        t.book = workbook::fromTemplate(kClientRegisterTemplate);
        return t;
    }
    const workbook::Workbook source = workbook::Workbook::open(installed);
    if (source.sheetCount() == 0)
        throw workbook::WorkbookError(QStringLiteral("The template %1 has no sheet.").arg(installed));
    const workbook::Sheet& first = source.sheets().at(0);
    workbook::Worksheet& sheet = t.book.addSheet(first.name());
    for (const int r : first.rowNumbers())
        for (const int c : first.columnsOfRow(r)) {
            const workbook::Cell& cell = first.cell(r, c);
            if (cell.kind == workbook::CellKind::Time || cell.kind == workbook::CellKind::Error)
                sheet.setText(r, c, cell.toString());
            else
                sheet.setValue(r, c, cell.value);
        }
    for (int i = 0; i < 3; ++i)
        t.udfNames[i] = first.text(1, 5 + i);
    return t;
}

} // namespace

workbook::WorkbookWriter clientSalaryRegisterBook(const payroll::PayrollContext& ctx, const ReportRequest& req)
{
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    const QDate last(month.year(), month.month(), month.daysInMonth());

    // The employees of the criteria with a record of the month, whether or not it holds lines.
    RegisterLines lines(ctx, req);
    lines.from = month;
    lines.to = month;
    lines.leaverRule(true);
    lines.printableHeadsOnly = false;   // the register's heads are those on the payslip, whoever left
    const auto chosen = selection(ctx, req);
    QHash<int, Employee> byId;
    {
        db::Params params;
        const QString fromWhere = lines.fromWhere(chosen, false, params);
        db::RowReader r(ctx.db, QStringLiteral("SELECT DISTINCT EMP.EMP_ID ") + fromWhere, params);
        while (r.next())
            byId[r.value(0).toInt()].id = r.value(0).toInt();
    }
    if (byId.isEmpty())
        throw ReportInputError(QStringLiteral("Data not found."));
    // The heads on the payslip with a line of the month for one of them.
    QSet<int> headIds;
    {
        db::Params params;
        const QString fromWhere = lines.fromWhere(chosen, true, params);
        db::RowReader r(ctx.db, QStringLiteral("SELECT DISTINCT EDPS.ID ") + fromWhere + QStringLiteral(" AND EDPS.PAYSLIP = 1"), params);
        while (r.next())
            headIds.insert(r.value(0).toInt());
    }
    // Every line of their month; a line of a head without a column counts nowhere.
    {
        db::RowReader r(ctx.db,
                        QStringLiteral("SELECT ATTS.EMP_ID, ATTS.EDPS_ID, ATTS.PAMOUNT, ATTS.PAMOUNT_PRV FROM ATT INNER JOIN ATTS "
                                       "ON ATTS.EMP_ID = ATT.EMP_ID AND ATTS.MONTH = ATT.MONTH "
                                       "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? ORDER BY ATTS.EMP_ID, ATTS.ID"),
                        {month, last});
        while (r.next()) {
            const auto it = byId.find(r.value(0).toInt());
            if (it == byId.end())
                continue;
            it->hasLines = true;
            const int head = r.value(1).toInt();
            if (!headIds.contains(head))
                continue;
            const double total = r.value(2).toDouble(), arrear = r.value(3).toDouble();
            Paid& p = it->paid[head];
            p.current += total - arrear;
            p.arrear += arrear;
        }
    }
    std::vector<Head> heads;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, E_D, SALARY_TYPE, SRNO, EDPS FROM EDPS")))
        if (headIds.contains(r.value(0).toInt()))
            heads.push_back(Head{r.value(0).toInt(), r.value(1).toString().trimmed().compare(QLatin1String("E"), Qt::CaseInsensitive) == 0,
                                 r.value(2).toString(), r.value(3).toInt(), r.value(4).toString().trimmed()});
    std::sort(heads.begin(), heads.end(), headLess);

    // Particulars and days.
    {
        db::RowReader r(ctx.db,
                        QStringLiteral(
                            "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, VEMP.DEPT_NAME, VEMP.DESIG_NAME, EMP.UDF1, "
                            "VEMP.LOCATION_NAME, STATE.STATE, EMP.PYMT_MODE, VEMP.BANK_NAME_NAME, EMP.BANK_AC_NO, EMP.IFSC_CODE, "
                            "EMP.FATHER, EMP.PF_NO, EMP.UAN_NO, EMP.ESI_NO, EMP.PAN_NO, EMP.AADHAAR_NO, EMP.DOJ, EMP.DOR, EMP.DOB, "
                            "ATT.PRINT_DAYS, ATT.LOP, ATT.AREAR FROM EMP INNER JOIN VEMP ON VEMP.EMP_ID = EMP.EMP_ID "
                            "INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID LEFT JOIN LOCATION ON LOCATION.ID = EMP.LOCATION "
                            "LEFT JOIN STATE ON STATE.ID = LOCATION.STATE WHERE ATT.MONTH >= ? AND ATT.MONTH <= ? ORDER BY EMP.EMP_ID, ATT.ID"),
                        {month, last});
        QSet<int> seen;
        while (r.next()) {
            const int id = r.value(0).toInt();
            auto it = byId.find(id);
            if (it == byId.end() || seen.contains(id))
                continue;
            seen.insert(id);
            Employee& e = *it;
            QString* texts[] = {&e.code, &e.name, &e.dept, &e.desig, &e.step, &e.location, &e.state, &e.payMode, &e.bank,
                                &e.account, &e.ifsc, &e.father, &e.pfNo, &e.uan, &e.esiNo, &e.pan, &e.aadhaar};
            for (int i = 0; i < 17; ++i)
                *texts[i] = r.value(i + 1).toString().trimmed();
            e.aadhaar = maskedAadhaar(e.aadhaar);
            e.doj = db::toDate(r.value(18));
            e.dor = db::toDate(r.value(19));
            e.dob = db::toDate(r.value(20));
            e.days = r.value(21).toDouble();
            e.lop = r.value(22).toDouble();
            e.arrearDays = r.value(23).toDouble();
        }
    }
    // Salary structures and user-defined values.
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_ID, EDPS_ID, AMOUNT FROM EMPS ORDER BY EMP_ID, ID"))) {
        auto it = byId.find(r.value(0).toInt());
        if (it != byId.end())
            it->structure[r.value(1).toInt()] += r.value(2).toDouble();
    }
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT EMP_UDF.EMP_ID, UDF_MST.UDF_NAME, EMP_UDF.UDF_VALUE FROM EMP_UDF "
                                                          "INNER JOIN UDF_MST ON UDF_MST.ID = EMP_UDF.UDF_ID ORDER BY EMP_UDF.ID"))) {
        auto it = byId.find(r.value(0).toInt());
        const QString name = r.value(1).toString().trimmed().toUpper();
        if (it != byId.end() && !it->udf.contains(name))
            it->udf.insert(name, r.value(2).toString().trimmed());
    }
    const QHash<int, EmployerCost> costs = employerCosts(ctx, month);
    // The employees with a PF and ESI record of the month: the others get no employer figures.
    QSet<int> withPfRecord;
    for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT DISTINCT ATT.EMP_ID FROM ATT INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
                                                          "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?"),
                                           {month, last}))
        withPfRecord.insert(r.value(0).toInt());

    std::vector<Employee> employees;
    for (const Employee& e : std::as_const(byId))
        employees.push_back(e);
    // By code as text, without regard to letter case ("10" before "2").
    std::sort(employees.begin(), employees.end(), [](const Employee& a, const Employee& b) {
        const int order = a.code.compare(b.code, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.id < b.id;
    });

    // The columns from AA on, laid out once for every row; A to Z are the particulars.
    std::vector<Column> cols(26);
    const auto add = [&cols](const QString& heading, Kind kind = Kind::Number) {
        cols.push_back(Column{heading, kind});
        return int(cols.size());
    };
    const int firstStandard = 27;
    QHash<int, int> standardCol, paidCol;
    // The gross total stands where the earnings give way to the deductions, else after the last
    // head of the block.
    int cStdGross = 0;
    for (size_t i = 0; i < heads.size(); ++i) {
        const Head& h = heads[i];
        if (i > 0 && h.earning != heads[i - 1].earning)
            cStdGross = add(QStringLiteral("Standard Gross Total"));
        if (h.standard())
            standardCol.insert(h.id, add(QStringLiteral("Standard ") + h.name));
    }
    if (!cStdGross)
        cStdGross = add(QStringLiteral("Standard Gross Total"));
    // The standard deductions, net, employer figures and cost the client keeps in user-defined
    // fields of these names.
    for (const char* t : {"Standard Total Deduction", "Standard Net Payable", "Standard PF EMPLR", "Standard PF ADMIN",
                          "Standard ESI EMPLR", "Standard Total Monthly CTC", "Standard Total Annual CTC"})
        add(QString::fromLatin1(t));
    const int cMonth = add(QStringLiteral("Month"), Kind::Text);
    add(QStringLiteral("Pay Days"));
    add(QStringLiteral("LOP"));
    add(QStringLiteral("Arrear Days"));
    int cEarning = 0;
    for (size_t i = 0; i < heads.size(); ++i) {
        const Head& h = heads[i];
        if (i > 0 && h.earning != heads[i - 1].earning)
            cEarning = add(QStringLiteral("Total Earning"));
        paidCol.insert(h.id, add(h.name));
        add(QStringLiteral("Arrear ") + h.name);
    }
    if (!cEarning)
        cEarning = add(QStringLiteral("Total Earning"));
    const int cDeduction = add(QStringLiteral("Total Deduction"));
    const int cNet = add(QStringLiteral("Net Payable"));
    const int cPf = add(QStringLiteral("PF EMPLR"));
    const int cAdmin = add(QStringLiteral("PF ADMIN"));
    const int cEsi = add(QStringLiteral("ESI EMPLR"));
    const int cCtc = add(QStringLiteral("Total Monthly CTC"));
    const int cAnnual = add(QStringLiteral("Total Annual CTC"));
    if (int(cols.size()) > workbook::kMaxColumns)
        throw workbook::WorkbookError(QStringLiteral("The register needs %1 columns, more than a sheet holds.").arg(cols.size()));
    // The particulars: texts, and the dates of joining, leaving and birth.
    for (const int c : {2, 3, 4, 5, 6, 7, 9, 10, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25})
        cols[size_t(c) - 1].kind = Kind::Text;
    for (const int c : {8, 11, 26})
        cols[size_t(c) - 1].kind = Kind::Date;

    ClientTemplate tpl = clientTemplate();
    workbook::WorkbookWriter book = std::move(tpl.book);
    workbook::Worksheet& sheet = book.sheetAt(0);
    sheet.setText(1, 1, ctx.companyName);
    sheet.setText(2, 1, QStringLiteral("Salary Register For the Month Of ")
                            + QLocale(QLocale::English).toString(month, QStringLiteral("MMM-yyyy")));
    for (size_t c = size_t(firstStandard) - 1; c < cols.size(); ++c)
        sheet.setText(4, int(c) + 1, cols[c].heading);
    workbook::CellStyle head;
    head.bold = true;
    head.border = true;
    head.wrap = true;
    head.fillColor = QColor(0xe8, 0xe8, 0xe8);
    sheet.setStyle(workbook::CellRange{4, firstStandard, 4, int(cols.size())}, head);

    int row = 5;
    for (const Employee& e : employees) {
        std::vector<QVariant> cells(cols.size() + 1);
        cells[1] = row - 4;
        cells[2] = e.code;
        cells[3] = e.name;
        cells[4] = e.dept;
        // E to G: the employee's value of the user-defined field named in row 1 of the column.
        for (int i = 0; i < 3; ++i) {
            const QString field = tpl.udfNames[i].trimmed().toUpper();
            const auto value = field.isEmpty() ? e.udf.constEnd() : e.udf.constFind(field);
            if (value != e.udf.constEnd())
                cells[size_t(5 + i)] = *value;
        }
        cells[8] = e.doj;
        cells[9] = e.desig;
        cells[10] = e.step;
        cells[11] = e.dor;
        cells[13] = e.location;   // L is not written
        cells[14] = e.state;
        cells[15] = e.payMode;
        cells[17] = e.bank;       // nor is P
        cells[18] = e.account;
        cells[19] = e.ifsc;
        cells[20] = e.father;
        cells[21] = e.pfNo;
        cells[22] = e.uan;
        cells[23] = e.esiNo;
        cells[24] = e.pan;
        cells[25] = e.aadhaar;
        cells[26] = e.dob;

        // The standard block: the structure's full-month amounts of the heads with a column, the
        // gross of its earnings; empty without a structure.
        if (!e.structure.isEmpty()) {
            double stdGross = 0;
            bool pfMark = false, esicMark = false;   // the structure has a line of the head "PF" / "ESIC"
            for (const Head& h : heads) {
                const auto amount = e.structure.constFind(h.id);
                if (!standardCol.contains(h.id) || amount == e.structure.constEnd())
                    continue;
                cells[size_t(standardCol[h.id])] = r2(*amount);
                if (h.earning) {
                    stdGross += *amount;
                } else {
                    pfMark = pfMark || h.name == QLatin1String("PF");
                    esicMark = esicMark || h.name == QLatin1String("ESIC");
                }
            }
            cells[size_t(cStdGross)] = r2(stdGross);
            // The standard figures the client keeps per employee in user-defined fields named
            // like the column (without letter case): the PF ones only with a PF line in the
            // structure, the ESI ones only with an ESIC line. A field the employee lacks leaves
            // the cell as it is: the structure's PF or ESIC, else empty.
            for (int c = firstStandard; c < cMonth; ++c) {
                const QString title = cols[size_t(c) - 1].heading;
                bool applies = false;
                if (title == QLatin1String("Standard PF") || title == QLatin1String("Standard PF EMPLR")
                    || title == QLatin1String("Standard PF ADMIN"))
                    applies = pfMark;
                else if (title == QLatin1String("Standard ESIC") || title == QLatin1String("Standard ESI EMPLR"))
                    applies = esicMark;
                else if (title == QLatin1String("Standard Total Deduction") || title == QLatin1String("Standard Net Payable")
                         || title == QLatin1String("Standard Total Monthly CTC") || title == QLatin1String("Standard Total Annual CTC"))
                    applies = true;
                if (!applies)
                    continue;
                const auto kept = e.udf.constFind(title.toUpper());
                if (kept == e.udf.constEnd())
                    continue;
                bool ok = false;
                const double v = kept->trimmed().toDouble(&ok);
                cells[size_t(c)] = ok ? QVariant(v) : QVariant(*kept);   // a value that is no number shows as typed
            }
        }

        // Days, the month's pay and the totals, only for an employee with lines in the month: the
        // cells of the heads he has lines of, each split into the month's own part and the arrear;
        // the gross of every earning, the deductions, and the cost of the earnings, the deduction
        // "LWF" and the employer's figures, which he has only with a PF and ESI record.
        if (e.hasLines) {
            cells[size_t(cMonth)] = QLocale(QLocale::English).monthName(month.month());
            cells[size_t(cMonth) + 1] = e.days;
            cells[size_t(cMonth) + 2] = e.lop;
            cells[size_t(cMonth) + 3] = e.arrearDays;
            double earnings = 0, deductions = 0, ctc = 0;
            for (const Head& h : heads) {
                const auto p = e.paid.constFind(h.id);
                if (p == e.paid.constEnd())
                    continue;
                const int c = paidCol[h.id];
                cells[size_t(c)] = r2(p->current);
                cells[size_t(c) + 1] = r2(p->arrear);
                const double total = p->current + p->arrear;
                if (h.earning) {
                    earnings += total;
                    ctc += total;
                } else {
                    deductions += total;
                    if (h.name == QLatin1String("LWF"))
                        ctc += total;
                }
            }
            cells[size_t(cEarning)] = r2(earnings);
            cells[size_t(cDeduction)] = r2(deductions);
            cells[size_t(cNet)] = r2(earnings - deductions);
            if (withPfRecord.contains(e.id)) {
                const EmployerCost cost = costs.value(e.id);
                const double pf = r2(cost.pf + cost.pension), admin = r2(cost.edli + cost.admin), esi = r2(cost.esi);
                cells[size_t(cPf)] = pf;
                cells[size_t(cAdmin)] = admin;
                cells[size_t(cEsi)] = esi;
                ctc += pf + admin + esi;
            }
            cells[size_t(cCtc)] = r2(ctc);
            cells[size_t(cAnnual)] = r2(ctc * 12);
        }

        for (size_t c = 1; c < cells.size(); ++c) {
            const QVariant& v = cells[c];
            if (!v.isValid() || v.isNull())
                continue;
            switch (cols[c - 1].kind) {
            case Kind::Date:
                if (v.toDate().isValid())
                    sheet.setDate(row, int(c), v.toDate());
                break;
            case Kind::Text:
                if (!v.toString().isEmpty())
                    sheet.setText(row, int(c), v.toString());
                break;
            case Kind::Number:
                if (v.typeId() == QMetaType::QString)
                    sheet.setText(row, int(c), v.toString());
                else
                    sheet.setNumber(row, int(c), v.toDouble());
                break;
            }
        }
        ++row;
    }
    --row;   // the last employee's
    for (const int c : {8, 11, 26})
        sheet.setNumberFormat(workbook::CellRange{5, c, std::max(5, row), c}, QStringLiteral("dd/mmm/yyyy"));
    sheet.setNumberFormat(workbook::CellRange{5, firstStandard, std::max(5, row), int(cols.size())}, QStringLiteral("#,##0.00"));
    sheet.setColumnWidth(firstStandard, int(cols.size()), 13);
    return book;
}

QString clientRegisterFileName(const QDate& month)
{
    return QStringLiteral("SALARY_") + monthTag(month) + QStringLiteral(".XLS");
}

QString Client_Salary_Register_Excel(const payroll::PayrollContext& ctx, const ReportRequest& req, const QString& menuItem)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, menuItem, security::Right::Print))
        throw ReportInputError(security::rightRefusedText());
    const workbook::WorkbookWriter book = clientSalaryRegisterBook(ctx, req);
    const QDate month = firstOfMonth(req.month.isValid() ? req.month : ctx.monthStart);
    // Named by the month alone, in the user's own folder: a later run of the month replaces it.
    const QString file = paths::userOutputFolder(ctx.userName) + clientRegisterFileName(month);
    book.saveXls(file);
    paths::restrictToOwner(file);
    return file;
}

} // namespace zorv::reports::mis
