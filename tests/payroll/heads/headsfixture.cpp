#include "tests/payroll/heads/headsfixture.h"
#include "core/payrollcontextbuilder.h"
#include "ui/uiservices.h"
#include "foundation/context/salarycalendar.h"
#include "payroll/heads/formulatext.h"

#include <QApplication>
#include <QWidget>

namespace zorv::test {

void HeadsTest::SetUp()
{
    MastersTest::SetUp();
    if (IsSkipped())
        return;
    // The forms see the company through the session.
    publishLoginSession();
}

void HeadsTest::TearDown()
{
    UiServices::current().sessions().publish(std::make_shared<Session>());
    MastersTest::TearDown();
}

payroll::PayrollContext HeadsTest::context() const
{
    payroll::PayrollContext c;
    c.db = db();
    c.fyStart = QDate(2024, 4, 1);
    c.fyEnd = QDate(2025, 3, 31);
    c.monthStart = QDate(2024, 6, 1);
    c.monthEnd = QDate(2024, 6, 30);
    c.cycles = payroll::salaryCycleTable(2024, QDate());
    return c;
}

qint64 HeadsTest::addHead(const QString& name, const QStringList& formula, int priority, const QString& type)
{
    return db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, SALARY_TYPE, E_D, CAL_FREQ, EDPS_NATURE, SRNO, FORMULA1, FPRIORITY) "
                                      "VALUES (?, ?, ?, 'MONTHLY', 'N.A.', 10, ?, ?)"),
                       {name, type, type == "D" ? "D" : "E", QString(payroll::heads::joinFormula(formula) + QStringLiteral("")), priority});
}

qint64 HeadsTest::addLocation(const QString& name)
{
    return db().insert(QStringLiteral("INSERT INTO LOCATION (LOCATION) VALUES (?)"), {name});
}

void HeadsTest::addMonth(qint64 empId, double lop, double workDays, double printDays,
                         const QList<std::array<double, 4>>& lines)
{
    const QVariant month = db::dateParam(QDate(2024, 6, 1));
    db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP, WORK_DAYS, PRINT_DAYS) VALUES (?, ?, ?, ?, ?)"),
                {empId, month, lop, workDays, printDays});
    for (const auto& l : lines)
        db().insert(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, BASE_AMOUNT, PAMOUNT, PAMOUNT_PRV) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    {empId, month, qint64(l[0]), l[1], l[2], l[3]});
}

QString HeadsTest::formulaOf(qint64 headId) const
{
    return db().scalar(QStringLiteral("SELECT FORMULA1 FROM EDPS WHERE ID = ?"), {headId}).toString();
}

void grab(QWidget& form, const char* name)
{
    const QString dir = qEnvironmentVariable("ZORV_GRAB_DIR");
    if (dir.isEmpty())
        return;
    form.show();
    QApplication::processEvents();
    form.grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    form.hide();
}

} // namespace zorv::test
