// The quarterly TDS statement on salaries for 10,000 employees on SQLite: the fourth quarter's
// preparation (three deposits with a share of every employee, the year's income-tax records and
// rent) and its return text file with one salary detail record per employee.
#include "bench/support/benchsize.h"
#include "foundation/context/payrollcontext.h"
#include "platform/db/bulkwriter.h"
#include "platform/db/database.h"
#include "schema/tables.h"
#include "schema/upgradesteps.h"
#include "tax/etds/deductor.h"
#include "tax/etds/preparation.h"
#include "tax/etds/returnfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

using namespace zorv;

namespace {

const int kEmployees = bench::runSize("BENCH_N", 10000, 200);
constexpr int kFyId = 20252026;

QString panOf(int e)
{
    return QStringLiteral("ABCP%1%2").arg(QChar(QLatin1Char('A' + e % 26))).arg(e % 10000, 4, 10, QLatin1Char('0')) + QLatin1Char('K');
}

void build(const db::Database& db)
{
    QSet<QString> made;
    for (const char* table : {"EMP", "ATTS", "TDSDEP", "TDSDEPE", "BANK", "RENT", "FORM16", "COMPANY", "CHALLAN", "DEDUCTEE", "SALARYDETAIL", "ALLMST"}) {
        db.exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), db.backend()));
        made.insert(QLatin1String(table));
    }
    // The indexes a company's upgrade makes on these tables.
    for (const schema::UpgradeStep& s : schema::upgradeSteps())
        if ((s.kind == schema::UpgradeStep::Kind::Key || s.kind == schema::UpgradeStep::Kind::Index) && made.contains(s.table.toUpper())
            && !schema::keyRepeatsRowid(s, db.backend()))
            db.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                        .arg(s.kind == schema::UpgradeStep::Kind::Index ? QStringLiteral("UNIQUE ") : QString(), s.name, s.table,
                             s.columns.join(QLatin1Char(','))));
    db::Transaction t(db);
    tax::etds::DeductorDetails d;
    d.companyName = QStringLiteral("Bench Industries Limited");
    d.tanNo = QStringLiteral("MUMB12345C");
    d.panNo = QStringLiteral("AAACB1234Q");
    d.deductorType = QStringLiteral("K");
    d.add[0] = QStringLiteral("1 Bench Road");
    d.state = 27;
    d.pinNo = QStringLiteral("400001");
    d.addChange = QStringLiteral("N");
    d.person = QStringLiteral("Bench Person");
    d.desig = QStringLiteral("Director");
    d.personAdd[0] = QStringLiteral("1 Bench Road");
    d.personState = 27;
    d.personPinNo = QStringLiteral("400001");
    d.personPanNo = QStringLiteral("ABCPB1234M");
    d.personAddChange = QStringLiteral("N");
    d.sectionCode = QStringLiteral("92B");
    d.fdate = QDate(2025, 4, 1);   // the open year, as the e-TDS form stamps it
    d.tdate = QDate(2026, 3, 31);
    tax::etds::writeDeductor(db, d);
    db.exec(QStringLiteral("INSERT INTO BANK (ID, BANK_NAME, BSR) VALUES (1, 'State Bank', '0510308')"));
    for (int m = 0; m < 3; ++m)
        db.exec(QStringLiteral("INSERT INTO TDSDEP (ID, MONTH, BANK_NAME, DEPOSIT_DATE, CHALLAN_NO, TDS_AMT, NET_AMT, NO_REC) VALUES (?, ?, 1, ?, ?, ?, ?, ?)"),
                {m + 1, QDate(2026, 1, 1).addMonths(m), QDate(2026, 2, 7).addMonths(m), QStringLiteral("%1").arg(m + 101, 5, 10, QLatin1Char('0')),
                 kEmployees * 2000.0, kEmployees * 2080.0, kEmployees});
    db::BulkWriter emp(db, QStringLiteral("EMP"), QStringLiteral("EMP_ID EMP_CODE EMP_NAME PAN_NO DOB DOJ").split(QLatin1Char(' ')));
    db::BulkWriter f16(db, QStringLiteral("FORM16"),
                       QStringLiteral("FY_ID EMP_ID TGROSS_SALARY STANDARD_DEDUCTION PTAX SALARY_INCOME GTI QFL_80C QFL_80D TAXABLE_INCOME TDS "
                                      "CESS TAX_PAYBLE TDS_DED TAXABLEYN TAX_REGIME LANDLORD_NAME1 LANDLORD_PAN1")
                           .split(QLatin1Char(' ')));
    db::BulkWriter atts(db, QStringLiteral("ATTS"), QStringLiteral("ID EMP_ID MONTH EDPS_ID AMOUNT").split(QLatin1Char(' ')));
    db::BulkWriter share(db, QStringLiteral("TDSDEPE"), QStringLiteral("TDSDEP_ID ATTS_ID SALARY TDS_AMT CESS_AMT TOT_AMT").split(QLatin1Char(' ')));
    db::BulkWriter rent(db, QStringLiteral("RENT"), QStringLiteral("FY_ID EMP_ID MONTH AMOUNT LANDLORD_NAME LANDLORD_PAN").split(QLatin1Char(' ')));
    qint64 attsId = 0;
    for (int e = 1; e <= kEmployees; ++e) {
        const double gross = 600000.0 + (e % 50) * 20000;
        emp.addRow({e, QStringLiteral("E%1").arg(e), QStringLiteral("Employee %1").arg(e), panOf(e), QDate(1960 + e % 40, 1 + e % 12, 1 + e % 28),
                    QDate(2015, 1, 1)});
        f16.addRow({kFyId, e, gross, 75000.0, 2500.0, gross - 2500, gross - 77500, 150000.0, 25000.0, gross - 252500, 24000.0, 960.0, 24960.0,
                    24960.0, 1, e % 3 == 0 ? QStringLiteral("OLD") : QStringLiteral("NEW"), e % 5 == 0 ? QStringLiteral("HDFC Ltd") : QStringLiteral(""),
                    e % 5 == 0 ? QStringLiteral("AAACH1234F") : QStringLiteral("")});
        for (int m = 0; m < 3; ++m) {
            atts.addRow({++attsId, e, QDate(2026, 1, 1).addMonths(m), 1, gross / 12});
            share.addRow({m + 1, attsId, gross / 12, 2000.0, 80.0, 2080.0});
        }
        if (e % 2 == 0)
            for (int m = 0; m < 12; ++m)
                rent.addRow({kFyId, e, QDate(2025, 4, 1).addMonths(m), 15000.0, QStringLiteral("Landlord %1").arg(e), panOf(e + 1)});
    }
    emp.flush();
    f16.flush();
    atts.flush();
    share.flush();
    rent.flush();
    t.commit();
}

void BM_EtdsQuarter10k(benchmark::State& state)
{
    QTemporaryDir dir;
    const db::Database db = db::Database::openSqlite(dir.path() + QStringLiteral("/bench.db"), QStringLiteral("bench"));
    build(db);
    payroll::PayrollContext c;
    c.db = db;
    c.fyStart = QDate(2025, 4, 1);
    c.fyEnd = QDate(2026, 3, 31);
    c.fyId = kFyId;
    const tax::etds::LayoutSet layouts = tax::etds::loadLayouts();
    tax::etds::PrepareRequest p;
    p.quarterText = QStringLiteral("4th Quarter");
    p.creationDate = QDate(2026, 4, 20);
    p.mayPrepare = true;
    tax::etds::ReturnRequest r;
    r.quarterText = p.quarterText;
    r.creationDate = p.creationDate;
    r.mayWrite = true;
    std::vector<double> seconds;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const tax::etds::PrepareResult prepared = tax::etds::prepareStatement(c, p);
        QByteArray text;
        const tax::etds::ReturnResult file = tax::etds::buildReturnText(c, r, layouts, &text);
        seconds.push_back(timer.nsecsElapsed() / 1e9);
        if (!prepared.ok() || prepared.deductees != 3 * kEmployees)
            state.SkipWithError(prepared.message.toUtf8().constData());
        // Each salary detail carries two section 16 and two Chapter VI-A lines.
        else if (!file.ok() || file.lines != 2 + 3 + 3 * kEmployees + kEmployees * 5)
            state.SkipWithError(file.message.left(300).toUtf8().constData());
    }
    if (!seconds.empty())
        state.counters["seconds_10k"] = seconds.back();
}
BENCHMARK(BM_EtdsQuarter10k)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
