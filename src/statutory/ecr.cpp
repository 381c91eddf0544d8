#include "statutory/ecr.h"
#include "foundation/checks/membername.h"
#include "foundation/context/sqllists.h"
#include "foundation/context/wagesmonth.h"
#include "foundation/money/money.h"
#include "foundation/statutory/pfceilings.h"
#include "foundation/statutory/statutorytables.h"
#include "payroll/engine/pfesirecord.h"
#include "platform/db/rowreader.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/workbookwriter.h"
#include "security/userrights.h"
#include "statutory/returnfiles.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <mutex>
#include <optional>

namespace zorv::returns {

namespace {

const QString kSeparator = QStringLiteral("#~#");

QString monthName(const QDate& month)
{
    return QLocale(QLocale::English).toString(month, QStringLiteral("MMMM yyyy"));
}

// Months from the birth month to the joining month, as calendar-month boundaries crossed.
int monthsBetween(const QDate& from, const QDate& to)
{
    return (to.year() * 12 + to.month()) - (from.year() * 12 + from.month());
}

bool mayPrint(const payroll::PayrollContext& ctx, const QString& item)
{
    return security::hasRight(ctx.db, ctx.userId, ctx.userName, item, security::Right::Print);
}

} // namespace

MemberEdliWages memberEdliWages(const statutory::PfMonthCeilings& ceilings, double epfWages, double pensionWages1,
                                double arrearPensionWages1, double arrearEpfWages, double arrearPfWages)
{
    MemberEdliWages w;
    w.month = std::max(0.0, std::min(epfWages, ceilings.edliWagesOf(pensionWages1 - arrearPensionWages1)));
    if (arrearPfWages > 0 && arrearEpfWages > 0)
        w.arrears = std::min(ceilings.edli.capped(arrearEpfWages), std::max(arrearPensionWages1, 0.0));
    return w;
}

QStringList rebuildPfEsi(const payroll::PayrollContext& ctx, const QDate& month)
{
    // The rebuild keeps to the employees of the user's allotted locations, and rebuilds a month
    // only where its rows differ from its salary lines, under the month's lock.
    const QDate first = month.isValid() ? month : ctx.fyStart;
    const QDate last = month.isValid() ? month : ctx.fyEnd;
    const payroll::engine::PfEsiCurrent current = payroll::engine::makePfEsiCurrent(ctx, first, last, true);
    if (!current.ok())
        throw ReturnsError(current.refusal);
    return current.notes;
}

void tellRebuild(const QStringList& problems, const std::function<void(const QString&)>& told, QStringList* notes)
{
    for (const QString& p : problems) {
        if (told)
            told(p);
        else if (notes)
            *notes << p;
    }
}

QString ecrNumber(double amount, money::Rule rule)
{
    const double whole = money::round(amount, 0, rule);
    return QString::number(qint64(whole));
}

QStringList ECR_Member_Line::fields() const
{
    return {uan,
            name,
            ecrNumber(gross),
            ecrNumber(epfWages),
            ecrNumber(epsWages),
            ecrNumber(edliWages),
            ecrNumber(epfContribution),
            ecrNumber(epsContribution),
            ecrNumber(epfEpsDifference),
            ecrNumber(ncpDays),
            ecrNumber(refund)};
}

QStringList ECR_Arrear_Line::fields() const
{
    return {uan,
            name,
            ecrNumber(epfWages, money::Rule::HalfEven),
            ecrNumber(epsWages, money::Rule::HalfEven),
            ecrNumber(edliWages, money::Rule::HalfEven),
            ecrNumber(epfContribution),
            ecrNumber(epfEpsDifference),
            ecrNumber(epsContribution)};
}

QString ecrMemberName(const QString& name)
{
    return payroll::pfPortalName(name);
}

QString ecrUanFault(const QString& uan)
{
    const QString t = uan.trimmed();
    if (t.isEmpty())
        return QStringLiteral("UAN is blank");
    QString digits;
    bool separatorsOnly = true;
    for (QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
        else if (!(c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char(',')))
            separatorsOnly = false;
    }
    if (digits.size() == t.size())
        return digits.size() == 12 ? QString() : QStringLiteral("UAN %1 is not 12 digits").arg(t);
    if (separatorsOnly && digits.size() == 12)
        return QStringLiteral("UAN %1 carries separators").arg(t);
    return QStringLiteral("UAN %1 is not 12 digits").arg(t);
}

QString ecrNameFault(const QString& name)
{
    return payroll::pfMemberNameFault(name);
}

QString EcrMemberFault::text() const
{
    return QStringLiteral("%1 %2: %3").arg(code, name, fault);
}

EcrLines readEcrLines(const payroll::PayrollContext& ctx, const EcrRequest& request)
{
    const QDate month = monthFirst(request.reportMonth.isValid() ? request.reportMonth : ctx.monthStart);
    const QDate last = monthLast(month);
    const bool exempted = request.kind == EcrKind::Exempted;
    EcrLines out;

    const statutory::Loaded pf = statutory::load(QStringLiteral("pf"));
    if (!pf.message.isEmpty())
        out.notes << pf.message;
    const std::optional<statutory::PfMonthCeilings> ceilings =
        statutory::PfMonthCeilings::of(pf.table, statutory::CompanyPfCeilings(), month);
    if (!ceilings)
        throw ReturnsError(QStringLiteral("No PF wage ceiling is in force for %1.").arg(monthName(month)));
    int ageLimit = 0;
    if (exempted) {
        const auto limit = pf.table.valueOn(QStringLiteral("eps_age_limit_months"), last);
        if (!limit)
            throw ReturnsError(QStringLiteral("No pension age limit is in force for %1.").arg(monthName(month)));
        ageLimit = int(*limit);
    }

    if (request.refreshPfEsi)
        tellRebuild(rebuildPfEsi(ctx, month), request.rebuildTold, &out.notes);

    db::Params params;
    // Gross wages: what the member was paid in the month filed, whenever the file is made: the
    // month's earnings on the payslip, or, for a member settled in the month, those the settlement
    // pays (the heads of the pay slip and those printed on the full and final settlement only, as
    // the settlement slip shows them); reimbursements never. A member settled in a later month
    // was paid his earlier months on the payslip.
    QString grossSql = QStringLiteral(
        "SELECT ATTS.EMP_ID, SUM(CASE WHEN COALESCE(EDPS.REM, 0) = 0 AND (EDPS.PAYSLIP = 1 "
        "OR (EDPS.FNF = 1 AND EMP.ACSET_DATE >= ? AND EMP.ACSET_DATE <= ?)) THEN ATTS.PAMOUNT ELSE 0 END) "
        "FROM EMP, ATTS, EDPS WHERE EMP.EMP_ID = ATTS.EMP_ID AND ATTS.EDPS_ID = EDPS.ID AND ATTS.MONTH >= ? "
        "AND EXISTS (SELECT 1 FROM ATT W WHERE W.EMP_ID = ATTS.EMP_ID AND W.MONTH = ATTS.MONTH%1) AND EDPS.E_D = 'E'");
    // The wages of the month filed: a settlement row moved into a later month (never an earlier
    // one) is filed with the month it came from.
    params = {month, last, month};
    grossSql = grossSql.arg(payroll::wagesMonthFilter(QStringLiteral("W"), month, last, params));
    grossSql += payroll::userLocationFilter(ctx, params);
    grossSql += QStringLiteral(" GROUP BY ATTS.EMP_ID");
    QHash<int, double> gross;
    {
        db::RowReader r(ctx.db, grossSql, params);
        while (r.next())
            gross.insert(r.value(0).toInt(), r.value(1).toDouble());
    }

    // The PF head's wage base, pay and their arrear parts of each employee-month (what VPF_ESI
    // sums), read for the month alone.
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.UAN_NO, EMP.EMP_NAMEP, EMP.EMP_NAME, EMP.EDLIYN, EMP.DOB, EMP.DOJ, ATT.LOP, "
        "P.PF_BASIC, P.PF_BASIC_PRV, P.PF, P.PF_PRV, PF_ESI.PENSION_BASIC_EMPLOYER, "
        "PF_ESI.PENSION_BASIC_EMPLOYER_PRV, PF_ESI.FPF_AMT, PF_ESI.FPF_AMT_PRV, PF_ESI.EPF_AMT, PF_ESI.EPF_AMT_PRV, "
        "P.VPF, P.VPF_PRV, PF_ESI.PF_BASIC_EMPLOYER, PF_ESI.PF_BASIC_EMPLOYER_PRV, PF_ESI.PENSION_BASIC_EMPLOYER_PRV1, "
        "PF_ESI.PENSION_BASIC_EMPLOYER1 "
        "FROM EMP INNER JOIN ATT ON ATT.EMP_ID = EMP.EMP_ID INNER JOIN PF_ESI ON PF_ESI.ATT_ID = ATT.ID "
        "INNER JOIN (SELECT ATTS.EMP_ID, ATTS.MONTH, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT ELSE 0 END) AS PF_BASIC, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.ON_AMT_PRV ELSE 0 END) AS PF_BASIC_PRV, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT ELSE 0 END) AS PF, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT_PRV ELSE 0 END) AS PF_PRV, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT ELSE 0 END) AS VPF, "
        "SUM(CASE WHEN ATTS.EDPS_ID IN (SELECT ID FROM EDPS WHERE EDPS = ?) THEN ATTS.PAMOUNT_PRV ELSE 0 END) AS VPF_PRV "
        "FROM ATTS WHERE ATTS.MONTH >= ? AND EXISTS (SELECT 1 FROM ATT W WHERE W.EMP_ID = ATTS.EMP_ID AND W.MONTH = ATTS.MONTH%1) "
        "GROUP BY ATTS.EMP_ID, ATTS.MONTH) P "
        "ON P.EMP_ID = ATT.EMP_ID AND P.MONTH = ATT.MONTH "
        "WHERE ATT.ID > 0");
    params = {ctx.headPF, ctx.headPF, ctx.headPF, ctx.headPF, ctx.headVPF, ctx.headVPF, month};
    sql = sql.arg(payroll::wagesMonthFilter(QStringLiteral("W"), month, last, params));
    sql += payroll::wagesMonthFilter(QStringLiteral("ATT"), month, last, params);
    ReturnPFApplicableQuery(ctx, QStringLiteral("EMP")).appendTo(sql, params);
    // The exempted establishment's file covers every location, whatever is picked.
    if (!exempted && !request.locations.isEmpty()) {
        sql += QStringLiteral(" AND EMP.LOCATION IN (%1)").arg(payroll::placeholders(request.locations.size()));
        for (int id : request.locations)
            params << id;
    }
    sql += payroll::userLocationFilter(ctx, params);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");

    db::RowReader r(ctx.db, sql, params);
    while (r.next()) {
        const auto num = [&](int c) { return r.value(c).toDouble(); };
        const int emp = r.value(0).toInt();
        const QString code = r.value(1).toString();
        // The line carries the print name as stored; a blank one is not replaced by the name.
        const QString printName = r.value(3).toString();
        // The member is named to the operator by his print name, or his name while that is blank.
        const QString named = printName.trimmed().isEmpty() ? r.value(4).toString() : printName.trimmed();
        if (exempted) {
            const QDate dob = db::toDate(r.value(6)), doj = db::toDate(r.value(7));
            // Members without both dates, or who joined at 58 or later, have no line.
            if (!dob.isValid() || !doj.isValid() || monthsBetween(dob, doj) >= ageLimit)
                continue;
        }
        // A member the portal would refuse, or take with a wrong UAN or name, is listed instead.
        const QString rawUan = r.value(2).toString();
        bool faulty = false;
        for (const auto& [field, fault] : {std::pair{QStringLiteral("UAN"), ecrUanFault(rawUan)},
                                           std::pair{QStringLiteral("Member name"), ecrNameFault(printName)}})
            if (!fault.isEmpty()) {
                out.faults.push_back({code, named, field, fault});
                faulty = true;
            }
        if (faulty)
            continue;
        ECR_Member_Line m;
        m.uan = rawUan.trimmed();
        m.name = ecrMemberName(printName);
        const bool edliExempt = !exempted && r.value(5).toInt() != 0;
        const double pfBasicPrv = num(10);
        m.gross = gross.value(emp, 0);
        // The wages the administration charges are due on (see EcrLines).
        m.epfWages = num(21);
        m.epsWages = num(13) - num(14);
        // The insurance wages: the month's own pension wages as the month was charged (before the
        // pension-age and pension-scheme rules), under each day's insurance ceiling, and never
        // above the EPF wages; whatever the PF ceiling setting holds today.
        const MemberEdliWages edli = memberEdliWages(*ceilings, m.epfWages, num(24), num(23), num(22), pfBasicPrv);
        m.edliWages = edliExempt ? 0 : edli.month;
        // The employee's whole contribution: PF and voluntary PF.
        m.epfContribution = exempted ? 0 : (num(11) - num(12)) + (num(19) - num(20));
        m.epsContribution = num(15) - num(16);
        m.epfEpsDifference = exempted ? 0 : num(17) - num(18);
        m.ncpDays = num(8);
        if (!exempted && pfBasicPrv > 0) {
            ECR_Arrear_Line a;
            a.uan = m.uan;
            a.name = m.name;
            // The arrear wages the administration charges are due on, as on the member's line:
            // what fits under the ceiling beside the wages of the months the arrears belong to
            // when the employee alone pays on more (the whole arrear wage on the days the law
            // charges the employer on it), the whole arrear wage when both pay on it. The pension
            // and insurance wages only what fits under the ceiling (memberEdliWages).
            a.epfWages = num(22);
            a.epsWages = num(14);
            a.edliWages = edliExempt ? 0 : edli.arrears;
            a.epfContribution = num(12) + num(20);
            a.epfEpsDifference = num(18);
            a.epsContribution = num(16);
            out.arrears.push_back(a);
        }
        out.members.push_back(m);
    }
    return out;
}

namespace {

ReturnFileResult refused(const QString& text)
{
    ReturnFileResult res;
    res.outcome = ReturnFileResult::Outcome::Refused;
    res.message = text;
    return res;
}

ReturnFileResult noData(const EcrLines& lines)
{
    ReturnFileResult res;
    res.outcome = ReturnFileResult::Outcome::NoData;
    res.message = QStringLiteral("Data not found");
    res.notes = lines.notes;
    return res;
}

// Members that cannot be written: nothing is written until they are mended, or the operator
// says to write the others.
std::optional<ReturnFileResult> faultsFirst(const EcrLines& lines, const EcrRequest& request)
{
    if (lines.faults.empty())
        return std::nullopt;
    QStringList listed;
    for (const EcrMemberFault& f : lines.faults)
        listed << f.text();
    ReturnFileResult res;
    res.notes = lines.notes;
    if (lines.members.empty()) {
        res.outcome = ReturnFileResult::Outcome::Refused;
        res.message = QStringLiteral("No member can be written to the ECR until the employee master is mended:\n") +
                      listed.join(QLatin1Char('\n'));
        return res;
    }
    if (request.writeOthers)
        return std::nullopt;
    res.outcome = ReturnFileResult::Outcome::MembersToMend;
    res.message = QStringLiteral("%1 member line(s) cannot be written to the ECR until the employee master is mended:\n")
                      .arg(lines.faults.size()) +
                  listed.join(QLatin1Char('\n'));
    return res;
}

// The members left out at the operator's word, for the success box.
QString leftOutText(const EcrLines& lines)
{
    if (lines.faults.empty())
        return {};
    QStringList listed;
    for (const EcrMemberFault& f : lines.faults)
        listed << f.text();
    return QStringLiteral("\nLeft out until mended:\n") + listed.join(QLatin1Char('\n'));
}

// The exempted establishment's file is offered by both E-PF Returns and the trust's E-Return.
bool mayWrite(const payroll::PayrollContext& ctx, EcrKind kind)
{
    return mayPrint(ctx, kEcrMenuItem) || (kind == EcrKind::Exempted && mayPrint(ctx, kEcrExemptMenuItem));
}

} // namespace

ReturnFileResult Generate_ECR_Text(const payroll::PayrollContext& ctx, const EcrRequest& request)
{
    if (!mayWrite(ctx, request.kind))
        return refused(security::rightRefusedText());
    // The files' names and their month folder come first: without the folder nothing is read.
    const bool exempted = request.kind == EcrKind::Exempted;
    const QString code = companyFileCode(ctx.companyCode);
    const QString mainPath = returnFilePath(ctx, exempted ? QStringLiteral("ECRexempt_") : QStringLiteral("ECR_"), code, request.runDate);
    const QString arrearPath = exempted ? QString() : returnFilePath(ctx, QStringLiteral("ECR__ARR_"), code, request.runDate);
    const EcrLines lines = readEcrLines(ctx, request);
    if (auto held = faultsFirst(lines, request))
        return *held;
    // A month without members writes its files empty, as any other.
    QStringList memberText;
    memberText.reserve(qsizetype(lines.members.size()));
    for (const ECR_Member_Line& m : lines.members)
        memberText << m.text();
    std::vector<PendingFile> files{{mainPath, textFileContent(memberText)}};
    ReturnFileResult res;
    res.files << mainPath;
    if (!exempted) {
        // Written also when the month has no arrears: an empty file replaces an earlier run's of the day.
        QStringList arrearText;
        for (const ECR_Arrear_Line& a : lines.arrears)
            arrearText << a.text();
        files.push_back({arrearPath, textFileContent(arrearText)});
        res.files << arrearPath;
    }
    writeFilesTogether(files);
    res.outcome = ReturnFileResult::Outcome::Written;
    res.members = int(lines.members.size());
    res.arrears = exempted ? 0 : int(lines.arrears.size());
    res.notes = lines.notes;
    res.message = successText(mainPath) + leftOutText(lines);
    return res;
}

void registerEcrTemplates()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const auto layout = [](QStringList headings) {
            return [headings](workbook::WorkbookWriter& w) {
                workbook::Worksheet& s = w.addSheet(QStringLiteral("Sheet1"));
                for (int c = 0; c < headings.size(); ++c) {
                    s.setText(1, c + 1, headings[c]);
                    s.setColumnWidth(c + 1, c == 1 ? 32 : 14);
                }
                s.setBold(workbook::CellRange{1, 1, 1, int(headings.size())});
                s.freezePanes(1);
            };
        };
        workbook::registerTemplate(QStringLiteral("WKPFRET.XLS"),
                                   layout({QStringLiteral("UAN"), QStringLiteral("MEMBER NAME"), QStringLiteral("GROSS WAGES"),
                                           QStringLiteral("EPF WAGES"), QStringLiteral("EPS WAGES"), QStringLiteral("EDLI WAGES"),
                                           QStringLiteral("EPF CONTRIBUTION REMITTED"), QStringLiteral("EPS CONTRIBUTION REMITTED"),
                                           QStringLiteral("EPF EPS DIFFERENCE REMITTED"), QStringLiteral("NCP DAYS"),
                                           QStringLiteral("REFUND OF ADVANCES")}));
        workbook::registerTemplate(QStringLiteral("WKPFRET_ARR.XLS"),
                                   layout({QStringLiteral("UAN"), QStringLiteral("MEMBER NAME"), QStringLiteral("EPF ARREAR WAGES"),
                                           QStringLiteral("EPS ARREAR WAGES"), QStringLiteral("EDLI ARREAR WAGES"),
                                           QStringLiteral("EPF ARREAR CONTRIBUTION (EE)"),
                                           QStringLiteral("EPF EPS DIFFERENCE ARREAR (ER)"), QStringLiteral("EPS ARREAR CONTRIBUTION")}));
    });
}

ReturnFileResult Generate_ECR_Excel(const payroll::PayrollContext& ctx, const EcrRequest& request)
{
    if (!mayPrint(ctx, kEcrMenuItem))
        return refused(security::rightRefusedText());
    EcrRequest unexempted = request;
    unexempted.kind = EcrKind::Unexempted;
    const EcrLines lines = readEcrLines(ctx, unexempted);
    if (auto held = faultsFirst(lines, request))
        return *held;
    if (lines.members.empty())
        return noData(lines);
    registerEcrTemplates();
    const QString code = companyFileCode(ctx.companyCode);
    const QString mainPath = returnFilePath(ctx, QStringLiteral("ECR_"), code, request.runDate, QStringLiteral(".XLS"));
    const QString arrearPath = returnFilePath(ctx, QStringLiteral("ECR_ARR_"), code, request.runDate, QStringLiteral(".XLS"));

    const auto fill = [](workbook::Worksheet& s, int row, const QStringList& fields) {
        s.setText(row, 1, fields[0]);
        s.setText(row, 2, fields[1]);
        for (int c = 2; c < fields.size(); ++c)
            s.setNumber(row, c + 1, fields[c].toDouble());
    };
    workbook::WorkbookWriter book = workbook::fromTemplate(QStringLiteral("WKPFRET.XLS"));
    int row = 2;
    for (const ECR_Member_Line& m : lines.members)
        fill(book.sheetAt(0), row++, m.fields());
    workbook::WorkbookWriter arrears = workbook::fromTemplate(QStringLiteral("WKPFRET_ARR.XLS"));
    row = 2;
    for (const ECR_Arrear_Line& a : lines.arrears)
        fill(arrears.sheetAt(0), row++, a.fields());
    try {
        book.saveXls(mainPath);
        arrears.saveXls(arrearPath);
    } catch (const workbook::WorkbookError& e) {
        throw ReturnFileError(e.text());
    }
    ReturnFileResult res;
    res.outcome = ReturnFileResult::Outcome::Written;
    res.files = {mainPath, arrearPath};
    res.members = int(lines.members.size());
    res.arrears = int(lines.arrears.size());
    res.notes = lines.notes;
    // The box names the arrear workbook, the last one written.
    res.message = successText(arrearPath) + leftOutText(lines);
    return res;
}

} // namespace zorv::returns
