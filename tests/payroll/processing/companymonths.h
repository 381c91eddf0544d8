#pragma once
#include "foundation/context/settingnumbers.h"
#include "masters/locationlogic.h"
#include "payroll/inputs/roadintake.h"
#include "payroll/processing/processingroad.h"
#include "revisions/increments/incrementstore.h"
#include "schema/upgradecontext.h"
#include "schema/views.h"
#include "tests/payroll/processing/processingfixture.h"
#include "tests/payroll/processing/roadshown.h"

#include <QSqlRecord>
#include <gtest/gtest.h>

// A company followed month by month through the real run, as the company-year tests do: the
// company's stored settings, a Pune location saved as the location form saves it, increments
// entered as documents, and the month's amount of a head read back.
namespace zorv::test {

class CompanyMonthsTest : public ProcessingTest {
protected:
    // The salary month's context with the company's stored settings, as the log-on reads them,
    // where the test sets none.
    payroll::PayrollContext storedSettingsContext(const QDate& month) const
    {
        payroll::PayrollContext c = context(month);
        for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT FIELD_NAME, FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' "
                                                            "ORDER BY ID"))) {
            const int n = settingNumberOf(r.value(0).toString());
            if (n >= 0 && c.settings.text(n).isEmpty())
                c.settings.setText(n, r.value(1).toString());
        }
        return c;
    }

    // The month's run with the monthly input grid; the run is expected to be done.
    payroll::processing::RoadResult runRoad(const payroll::PayrollContext& ctx)
    {
        payroll::processing::RoadRequest r;
        r.intake = payroll::inputs::roadIntake();
        shown = RoadShown{};
        r.dialogs = shown.dialogs();
        payroll::processing::RoadResult res = payroll::processing::runProcessingRoad(ctx, r);
        EXPECT_EQ(res.status, payroll::processing::RoadStatus::Done) << res.message.toStdString();
        return res;
    }

    // What the month's run showed, in order: its boxes, and the employees it could not process.
    QStringList shownBy(const payroll::PayrollContext& ctx)
    {
        const payroll::processing::RoadResult r = runRoad(ctx);
        return shown.order + r.notProcessed;
    }
    RoadShown shown;   // what the last run showed

    // The amount paid on a head in the calendar month of `month`, every line of the employee.
    double paid(const QString& code, const QDate& month, int headId) const
    {
        const QDate m(month.year(), month.month(), 1);
        return number(QStringLiteral("SELECT COALESCE(SUM(ATTS.PAMOUNT), 0) FROM ATTS INNER JOIN EMP ON EMP.EMP_ID = ATTS.EMP_ID "
                                     "WHERE EMP.EMP_CODE = ? AND ATTS.EDPS_ID = ? AND ATTS.MONTH >= ? AND ATTS.MONTH <= ?"),
                      {code, headId, m, m.addMonths(1).addDays(-1)});
    }

    // The PF and ESI views name the heads by key: made again once the heads stand, as the
    // company's upgrade does.
    void remakePfViews() const
    {
        schema::UpgradeContext u;
        u.companyCode = const_cast<CompanyMonthsTest*>(this)->company().code();
        u.fyStart = QDate(fyStartYear, 4, 1);
        u.fyEnd = QDate(fyStartYear + 1, 3, 31);
        u.monthStart = QDate(fyStartYear, 6, 1);
        schema::Create_PF_Location_Emp_Views(db(), u);
    }

    // A location saved as the location form saves it (its state's slabs and welfare fund come
    // with it), in a city added to the list; its key, 0 when the save was refused.
    int saveLocationOf(const QString& name, const QString& city, const QString& state, const QString& cityType)
    {
        db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('CITY', ?)"), {city});
        LocationFields f;
        f.name = name;
        f.city = city;
        f.state = state;
        f.cityType = cityType;
        const LocationSaveResult saved = saveLocation(db(), f);
        EXPECT_TRUE(saved.saved) << saved.message.toStdString();
        return saved.saved ? f.id.toInt() : 0;
    }

    // The Pune location in Maharashtra, saved as the location form saves it; it becomes the
    // fixture's location.
    void savePuneWorks()
    {
        location = saveLocationOf(QStringLiteral("Pune Works"), QStringLiteral("Pune"), QStringLiteral("MAHARASHTRA"), QStringLiteral("Non-Metro"));
        ASSERT_NE(location, 0);
    }

    // An increment document raising the employee's `headId` to `newAmount` from `effect`, whose
    // arrears of `days` days are paid with the month of `ctx`; `docNo` numbers the document.
    void raiseByDocument(const payroll::PayrollContext& ctx, int emp, int headId, double newAmount, const QDate& effect, double days,
                         int docNo = 1)
    {
        revisions::increments::Document d;
        d.docNo = docNo;
        d.docDate = ctx.monthStart;
        d.effectDate = effect;
        d.employeeId = emp;
        d.arrearMonth = ctx.monthStart;
        d.arrearDays = days;
        d.earnings = revisions::increments::structureLines(db(), emp, revisions::increments::Side::Earnings);
        d.deductions = revisions::increments::structureLines(db(), emp, revisions::increments::Side::Deductions);
        for (auto& g : d.earnings)
            if (g.headId == headId)
                g.newAmount = newAmount;
        revisions::increments::Rights rights;
        rights.add = rights.edit = rights.remove = rights.import = rights.print = true;
        const auto r = revisions::increments::saveDocument(ctx, d, rights);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }
};

} // namespace zorv::test
