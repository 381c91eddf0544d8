#include "tests/attendance/attendancefixture.h"
#include "platform/workbook/workbookwriter.h"
#include "schema/maindb.h"
#include "schema/tables.h"
#include "schema/upgrade.h"
#include "tests/support/upgraderecipe.h"

namespace zorv::test {

void AttendanceTest::SetUp()
{
    BackendTest::SetUp();
    if (IsSkipped())
        return;
    schema::UpgradeContext u;
    u.companyName = QStringLiteral("Test Company");
    u.fyStart = QDate(2024, 4, 1);
    u.fyEnd = QDate(2025, 3, 31);
    u.monthStart = june;
    u.companyCode = company().code();
    makeUpgradedCompany(company(), "attendance", u, 2);
}

payroll::PayrollContext AttendanceTest::june2024(const QList<QPair<int, QString>>& settings) const
{
    payroll::PayrollContext c = context(june);
    c.companyName = QStringLiteral("Test Company");
    for (const auto& [n, v] : settings)
        c.settings.setText(n, v);
    return c;
}

qint64 AttendanceTest::addSalaryHead(const QString& name, const QString& ed, bool ot, bool esi, const QString& nature, double defaultRate)
{
    return db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D, OT, ESI, EDPS_NATURE, EDPS_RATE) VALUES (?, ?, ?, ?, ?, ?)"),
                       {name, ed, ot ? 1 : 0, esi ? 1 : 0, nature.isNull() ? QStringLiteral("") : nature, defaultRate});
}

void AttendanceTest::structure(qint64 emp, qint64 head, double amount)
{
    db().insert(QStringLiteral("INSERT INTO EMPS (EMP_ID, EDPS_ID, AMOUNT) VALUES (?, ?, ?)"), {emp, head, amount});
}

qint64 AttendanceTest::addLine(qint64 emp, qint64 head, const QDate& month, double amount, int group)
{
    return db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, EDPS_ID, MONTH, AMOUNT, PAMOUNT, GROUP_NO) VALUES (?, ?, ?, ?, ?, ?)"),
                       {emp, head, db::dateParam(month), amount, amount, group});
}

void AttendanceTest::setLeaveCode(const QString& head, const QString& code, bool weeklyOff, bool holiday)
{
    const qint64 id = headId(head) > 0 ? headId(head) : addHead(head, QStringLiteral("Full Paid"));
    db().execute(QStringLiteral("UPDATE LEAVEMST SET LEAVE_CODE = ?, WEEKLY_OFF = ?, HOLIDAY = ? WHERE ID = ?"),
                 {code, weeklyOff ? 1 : 0, holiday ? 1 : 0, id});
}

void AttendanceTest::lockMonth(int month)
{
    db().insert(QStringLiteral("INSERT INTO MONTH_LOCK (MONTH_ID, MONTH_NAME, LOCKYN) VALUES (?, ?, 1)"), {month, QStringLiteral("M")});
}

double AttendanceTest::value(const QString& sql, const db::Params& params) const
{
    return db().scalar(sql, params).toDouble();
}

workbook::Sheet AttendanceTest::sheet(const std::function<void(workbook::Worksheet&)>& fill)
{
    static int n = 0;
    workbook::WorkbookWriter book;
    fill(book.addSheet(QStringLiteral("Sheet1")));
    const QString file = m_dir.filePath(QStringLiteral("book%1.xlsx").arg(++n));
    book.save(file);
    return workbook::Workbook::open(file).sheets().front();
}

} // namespace zorv::test
