#include "foundation/context/settingnumbers.h"
#include "schema/tables.h"
#include "schema/views.h"
#include "statutory/form3a.h"
#include "statutory/returnfiles.h"
#include "platform/paths/paths.h"
#include "tests/statutory/statutoryfixture.h"
#include "tests/statutory/writtenfile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::returns;

namespace {

class Form3ATest : public test::StatutoryTest {
protected:
    payroll::PayrollContext ctx3a() const
    {
        auto c = context();
        c.settings.setText(Setting::PFCode, QStringLiteral("MHBAN0012345000"));
        c.settings.setText(Setting::PFPercent, QStringLiteral("12"));
        return c;
    }
    Form3ARequest request() const
    {
        Form3ARequest r;
        r.refreshPfEsi = false;
        r.runDate = QDate(2026, 12, 14);
        return r;
    }
    static QStringList fields(const QString& line) { return line.split(QStringLiteral("#~#")); }
};

TEST_P(Form3ATest, TwelveLinesAMemberWithTheYearsTotals)
{
    db().execute(QStringLiteral("UPDATE EMP SET PF_NO = '45' WHERE EMP_ID = ?"), {asha});
    db().execute(QStringLiteral("UPDATE EMP SET PF_NO = 'TRF/9' WHERE EMP_ID = ?"), {ravi});
    member(asha, QDate(2024, 5, 1), 12000, 12000, 0, 1440, 0, {12000, 0, 999.6, 0, 440.4, 0});
    QStringList notes;
    const QStringList lines = form3ALines(ctx3a(), request(), &notes);
    ASSERT_EQ(lines.size(), 1 + 5 * 12);
    EXPECT_EQ(lines[0], QStringLiteral("MHBAN0012345000#~#5#~#042024#~#79500.5#~#9540.06#~#4374.46#~#5165.6#~#0#~#0#~#0"));
    // Asha: May and June, then the ten months without wages from March to February.
    EXPECT_EQ(lines[1], QStringLiteral("MHBAN00123450000000045#~#052024#~#0#~#0#~##~#12000#~#12000#~#0#~#1440#~#440.4#~#999.6#~#Y#~##~##~#"
                                       "#~#N#~#N#~##~#12#~##~#1#~#Asha D'Souza-Rao#~#24000#~#0#~#0#~#0#~#0#~#0"));
    EXPECT_EQ(fields(lines[2]).mid(1, 10), (QStringList{"062024", "0", "0", "", "12000", "12000", "2", "1440", "440.4", "999.6"}));
    QStringList zeroMonths;
    for (int i = 3; i <= 12; ++i) {
        const QStringList f = fields(lines[i]);
        ASSERT_EQ(f.size(), 28);
        zeroMonths << f[1];
        EXPECT_EQ(f[5], QStringLiteral("0"));
        EXPECT_EQ(f[21], QStringLiteral("ASHA D'SOUZA-RAO"));
        EXPECT_EQ(f[22], QStringLiteral("24000"));
    }
    EXPECT_EQ(zeroMonths, (QStringList{"032024", "042024", "072024", "082024", "092024", "102024", "112024", "122024", "012025", "022025"}));
    // Ravi's 20,000 is above June's 15,000 ceiling; a PF number that is no number stays as it is.
    const QStringList r = fields(lines[13]);
    EXPECT_EQ(r[0], QStringLiteral("MHBAN0012345000TRF/9"));
    EXPECT_EQ(r[15], QStringLiteral("Y"));
    EXPECT_EQ(r[16], QStringLiteral("Y"));
    EXPECT_EQ(notes.filter(QStringLiteral("March 2024")).size(), 1);
}

TEST_P(Form3ATest, MarchComesFromThePreviousCompanyYear)
{
    test::TempCompany previous(backend());
    for (const char* table : {"EMP", "EDPS", "ATT", "ATTS", "PF_ESI"})
        previous.db().exec(schema::createTableSql(*schema::findTable(QLatin1String(table)), backend()));
    previous.db().exec(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('Basic', 'E')"));
    const int oldPf = int(previous.db().insert(QStringLiteral("INSERT INTO EDPS (EDPS, E_D) VALUES ('PF', 'D')"), {}));
    const QDate march(2024, 3, 1);
    const qint64 att = previous.db().insert(QStringLiteral("INSERT INTO ATT (EMP_ID, MONTH, LOP) VALUES (?, ?, 2.5)"), {john, march});
    previous.db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, PAMOUNT, ON_AMT) VALUES (?, ?, ?, 1800, 15000)"),
                       {john, march, oldPf});
    previous.db().exec(QStringLiteral("INSERT INTO PF_ESI (ATT_ID, PENSION_BASIC_EMPLOYER, FPF_AMT, EPF_AMT) VALUES (?, 15000, 1250, 550)"),
                       {att});
    // February of this year's file lies in this year's database; the previous year's April does not count.
    previous.db().exec(QStringLiteral("INSERT INTO ATTS (EMP_ID, MONTH, EDPS_ID, PAMOUNT, ON_AMT) VALUES (?, ?, ?, 1, 1)"),
                       {john, QDate(2023, 4, 1), oldPf});

    Form3ARequest r = request();
    r.locations = {mumbai};
    r.previous = PreviousYear{previous.db()};
    db().execute(QStringLiteral("UPDATE LOCATION SET LOCATION_PF_NO = 'MHBOM0054321000' WHERE ID = ?"), {mumbai});
    const ReturnFileResult res = FORM3A(ctx3a(), r);
    ASSERT_EQ(res.outcome, ReturnFileResult::Outcome::Written) << res.message.toStdString();
    EXPECT_EQ(res.members, 1);
    const QString path = paths::home() + QStringLiteral("ZORVFILES/") + monthTag(QDate(2024, 6, 1)) + QStringLiteral("/FORM3A_") + companyFileCode(company().code()) + QStringLiteral("_141226.txt");
    EXPECT_EQ(res.files, QStringList{path});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 13);
    // The picked location's own code; John's March (2.5 days lost: 3) and June.
    EXPECT_EQ(fields(lines[0]).mid(0, 4), (QStringList{"MHBOM0054321000", "1", "042024", "32500.5"}));
    EXPECT_EQ(fields(lines[1]).mid(1, 11), (QStringList{"032024", "0", "0", "", "15000", "15000", "3", "1800", "550", "1250", "Y"}));
    EXPECT_EQ(fields(lines[1])[15], QStringLiteral("N"));
    EXPECT_EQ(fields(lines[2])[1], QStringLiteral("062024"));
    EXPECT_EQ(fields(lines[2])[15], QStringLiteral("Y"));
    EXPECT_TRUE(res.notes.filter(QStringLiteral("March")).isEmpty());
}

TEST_P(Form3ATest, NoMemberWritesTheHeaderAloneAndTheRightIsChecked)
{
    auto c = ctx3a();
    c.userLocations = {location(QStringLiteral("Nagpur"))};
    EXPECT_EQ(test::writtenFileText(FORM3A(c, request()), 0),
              c.settings.text(Setting::PFCode).trimmed() + QStringLiteral("#~#0#~#042024#~##~##~##~##~#0#~#0#~#0\r\n"));
    auto clerk = ctx3a();
    clerk.userId = 77;
    clerk.userName = QStringLiteral("clerk");
    EXPECT_EQ(FORM3A(clerk, request()).outcome, ReturnFileResult::Outcome::Refused);
}

ZORV_INSTANTIATE_BACKENDS(Form3ATest);

} // namespace
