#include "etdsfixture.h"
#include "platform/paths/paths.h"
#include "tax/etds/returnfile.h"
#include "tax/etds/etdsstatement.h"
#include "tax/etds/annexure.h"
#include "tax/etds/deductor.h"
#include "tax/etds/quarter.h"
#include "tax/etds/acknowledgements.h"
#include "platform/workbook/workbookreader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlRecord>
#include <cstring>
#include <functional>

using namespace zorv;
using namespace zorv::tax::etds;

namespace {

QStringList expectedLines(const char* name)
{
    QFile f(QStringLiteral(ZORV_SOURCE_DIR "/tests/tax/etds/data/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList fileLines(const QByteArray& text)
{
    EXPECT_TRUE(text.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

class ReturnFileTest : public test::EtdsFixture {
protected:
    void firstQuarter()
    {
        storeDeductor();
        asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
        vikram = employee(QStringLiteral("Vikram Shah"), QStringLiteral("BCDPS2345L"));
        june = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 3000, QDate(2025, 6, 30));
        share(june, asha, QDate(2025, 6, 1), 2000, 90000);
        share(june, vikram, QDate(2025, 6, 1), 1000, 60000);
    }
    void fourthQuarter()
    {
        storeDeductor();
        asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
        vikram = employee(QStringLiteral("Vikram Shah"), QStringLiteral("BCDPS2345L"));
        const int march = deposit(QDate(2026, 3, 1), sbi, QStringLiteral("00456"), QDate(2026, 4, 7), 4000);
        share(march, asha, QDate(2026, 3, 1), 4000, 90000);
        db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TGROSS_SALARY, EGROSS_SALARY, STANDARD_DEDUCTION, PTAX, SALARY_INCOME, "
                                 "HOUSE_INCOME, OTHER_INCOME, GTI, QFL_80C, QFL_80D, TAXABLE_INCOME, TDS, SC, CESS, TOT_89, TAX_PAYBLE, "
                                 "TDS_DED, BALANCE_TDS, RENT_HRA_EXEMPTION, TDS_REBATE, TAX_REGIME, TAXABLEYN, LANDLORD_NAME1, LANDLORD_PAN1) "
                                 "VALUES (20252026, ?, 1080000, 120000, 75000, 2500, 1077500, -150000, 20000, 872500, 150000, 25000, 697500, "
                                 "52000, 0, 2080, 0, 54080, 54080, 0, 96000, 0, 'OLD', 1, 'HDFC Ltd', 'AAACH1234F')"),
                  {asha});
        db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TGROSS_SALARY, STANDARD_DEDUCTION, SALARY_INCOME, GTI, TAXABLE_INCOME, "
                                 "TAX_REGIME, TAXABLEYN) VALUES (20252026, ?, 720000, 75000, 720000, 645000, 645000, 'NEW', 1)"),
                  {vikram});
        for (int m = 0; m < 12; ++m)
            db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, LANDLORD_NAME, LANDLORD_PAN) VALUES (20252026, ?, ?, 25000, "
                                     "'R. Kumar', 'AJKPK1111A')"),
                      {asha, QDate(2025, 4, 1).addMonths(m)});
        // Exactly one lakh in the year: the landlord's PAN is called for.
        for (int m = 0; m < 4; ++m)
            db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, LANDLORD_NAME, LANDLORD_PAN) VALUES (20252026, ?, ?, 25000, "
                                     "'Lata Devi', 'BBBPD2222B')"),
                      {vikram, QDate(2025, 4, 1).addMonths(m)});
    }
    ReturnRequest request(const QString& quarter, const QDate& created) const
    {
        ReturnRequest r;
        r.quarterText = quarter;
        r.creationDate = created;
        r.mayWrite = true;
        r.userName = QStringLiteral("ADMIN");
        return r;
    }
    QStringList writtenFiles() const
    {
        // The return files lie in the year's and the quarter's folders.
        QStringList files;
        QDirIterator it(paths::home() + QStringLiteral("PrintReport/ADMIN"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
    LayoutSet layouts = loadLayouts();
    int asha = 0, vikram = 0, june = 0;
};

TEST_P(ReturnFileTest, FirstQuarterMatchesTheFileWrittenByHand)
{
    firstQuarter();
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    const ReturnResult r = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.layout, QStringLiteral("Form 24Q version 6.2"));
    EXPECT_TRUE(r.checks.isEmpty());
    QFile f(r.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const QStringList got = fileLines(f.readAll());
    const QStringList want = expectedLines("q1-2025.txt");
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    EXPECT_EQ(r.lines, 5);
}

// The batch header takes its years from the deductor row: a row without them writes no file.
TEST_P(ReturnFileTest, ADeductorRowWithoutItsYearWritesNoFile)
{
    firstQuarter();
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    for (const auto& [column, message] : {std::pair{"FDATE", "From Date Not Found in Company File..."},
                                          std::pair{"TDATE", "To Date Not Found in Company File..."}}) {
        tax::etds::stampFinancialYear(db(), QDate(2025, 4, 1), QDate(2026, 3, 31));
        db().exec(QStringLiteral("UPDATE COMPANY SET %1 = NULL").arg(QLatin1String(column)));
        const ReturnResult r = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
        EXPECT_EQ(r.status, ReturnStatus::NoDeductorRow);
        EXPECT_EQ(r.message, QLatin1String(message));
    }
    EXPECT_TRUE(writtenFiles().isEmpty());
}

// Under the 1961 Act the deductee record carries the section code as the deductor details offer it.
TEST_P(ReturnFileTest, TheSectionCodeOfferedFor2025IsTheOneTheFileCarries)
{
    firstQuarter();
    const QList<SectionChoice> offered = sectionCodeChoices(QDate(2025, 4, 1));
    ASSERT_EQ(offered.size(), 2);
    for (const SectionChoice& choice : offered) {
        DeductorDetails d = deductor();
        d.sectionCode = choice.code;
        storeDeductor(d);
        ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
        QByteArray text;
        ASSERT_TRUE(buildReturnText(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts, &text).ok());
        EXPECT_EQ(fileLines(text).value(3).split(QLatin1Char('^')).value(32), choice.code);
    }
}

TEST_P(ReturnFileTest, FourthQuarterCarriesOneSalaryDetailPerEmployee)
{
    fourthQuarter();
    const PrepareResult prepared = prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20));
    ASSERT_TRUE(prepared.ok());
    // The fourth quarter's statement names its salary details.
    EXPECT_TRUE(prepared.message.isEmpty());
    EXPECT_EQ(prepared.salaryDetails, 2);
    QByteArray text;
    const ReturnResult r = buildReturnText(context(), request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)), layouts, &text);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.layout, QStringLiteral("Form 24Q version 7.3"));
    const QStringList got = fileLines(text);
    const QStringList want = expectedLines("q4-2025.txt");
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
    // Each salary detail agrees with the records that follow it and with its own figures: the
    // counts and totals of its section 16 and Chapter VI-A records, the taxable income, the tax
    // payable and the shortfall.
    int details = 0;
    for (int i = 0; i < got.size(); ++i) {
        const QStringList sd = got[i].split(QLatin1Char('^'));
        if (sd.value(1) != QLatin1String("SD"))
            continue;
        ++details;
        int s16 = 0, c6a = 0;
        double s16Total = 0, c6aTotal = 0;
        for (int j = i + 1; j < got.size(); ++j) {
            const QStringList item = got[j].split(QLatin1Char('^'));
            if (item.value(1) == QLatin1String("S16")) {
                ++s16;
                s16Total += item.value(6).toDouble();
            } else if (item.value(1) == QLatin1String("C6A")) {
                ++c6a;
                c6aTotal += item.value(6).toDouble();
            } else {
                break;
            }
            EXPECT_EQ(item.value(3), sd[3]) << got[j].toStdString();
        }
        const auto f = [&sd](int field) { return sd.value(field - 1).toDouble(); };
        EXPECT_EQ(sd[14].toInt(), s16) << got[i].toStdString();
        EXPECT_DOUBLE_EQ(f(16), s16Total) << got[i].toStdString();
        EXPECT_EQ(sd[20].toInt(), c6a) << got[i].toStdString();
        EXPECT_DOUBLE_EQ(f(22), c6aTotal) << got[i].toStdString();
        EXPECT_DOUBLE_EQ(f(23), f(19) - f(22)) << got[i].toStdString();
        EXPECT_DOUBLE_EQ(f(28), f(24) + f(25) + f(26) - f(27)) << got[i].toStdString();
        EXPECT_DOUBLE_EQ(f(30), f(28) - f(29)) << got[i].toStdString();
        EXPECT_DOUBLE_EQ(f(29), f(36) + f(37)) << got[i].toStdString();
    }
    EXPECT_EQ(details, prepared.salaryDetails);
}

TEST_P(ReturnFileTest, PreviousEmployersAreReportedOnlyWhenTheSettingAsksForThem)
{
    fourthQuarter();
    db().exec(QStringLiteral("UPDATE FORM16 SET EX_TAXABLE = 200000, EX_TAX_PAID = 6000 WHERE EMP_ID = ?"), {asha});
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    struct Case {
        bool withPrevious;
        const char* currentTaxable; // field 34
        const char* previousTaxable; // 35
        const char* previousTds;     // 37
        const char* totalTds;        // 29
        const char* shortfall;       // 30
    } cases[] = {
        {false, "1080000.00", "0.00", "0.00", "54080.00", "0.00"},
        {true, "880000.00", "200000.00", "6000.00", "60080.00", "-6000.00"},
    };
    for (const Case& c : cases) {
        ReturnRequest req = request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20));
        req.withPreviousEmployer = c.withPrevious;
        QByteArray text;
        const ReturnResult r = buildReturnText(context(), req, layouts, &text);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QStringList sd = fileLines(text).value(4).split(QLatin1Char('^'));
        ASSERT_EQ(sd.size(), 88);
        EXPECT_EQ(sd[33], QLatin1String(c.currentTaxable)) << c.withPrevious;
        EXPECT_EQ(sd[34], QLatin1String(c.previousTaxable)) << c.withPrevious;
        EXPECT_EQ(sd[36], QLatin1String(c.previousTds)) << c.withPrevious;
        EXPECT_EQ(sd[28], QLatin1String(c.totalTds)) << c.withPrevious;
        EXPECT_EQ(sd[29], QLatin1String(c.shortfall)) << c.withPrevious;
    }
}

// The salary detail's field 79 answers, from the choice kept on the tax record, whether the
// employee's regime departs from the year's default: opting out of section 115BAC(1A) where the
// new regime is the default (from 2023-24), opting for section 115BAC where the old one is
// (2020-21 to 2022-23); N in a year without a choice. The old regime's house rent exemption
// (field 74) and travel concession (field 70) follow the same regime.
TEST_P(ReturnFileTest, TheOptingFieldFollowsTheKeptChoiceByTheYearsLaw)
{
    storeDeductor();
    const struct {
        int year;
        const char *kept, *opting, *travel, *hra;
    } cases[] = {
        {2025, "OLD", "Y", "0.00", "96000.00"}, {2025, "", "N", "", ""},         {2025, "NEW", "N", "", ""},
        {2021, "", "N", "0.00", "96000.00"},    {2021, "OLD", "N", "0.00", "96000.00"}, {2021, "NEW", "Y", "", ""},
        {2019, "NEW", "N", "0.00", "96000.00"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(c.year).arg(QLatin1String(c.kept)).toStdString());
        for (const char* t : {"TDSDEPE", "TDSDEP", "ATTS", "FORM16", "CHALLAN", "DEDUCTEE", "SALARYDETAIL"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        ++n;
        const int emp = employee(QStringLiteral("Employee %1").arg(n), QStringLiteral("ABCPR%1K").arg(1000 + n));
        const int march = deposit(QDate(c.year + 1, 3, 1), sbi, QStringLiteral("00456"), QDate(c.year + 1, 4, 7), 4000);
        share(march, emp, QDate(c.year + 1, 3, 1), 4000, 90000);
        db().exec(QStringLiteral("INSERT INTO FORM16 (FY_ID, EMP_ID, TGROSS_SALARY, EGROSS_SALARY, STANDARD_DEDUCTION, SALARY_INCOME, GTI, "
                                 "TAXABLE_INCOME, TDS, CESS, TAX_PAYBLE, TDS_DED, RENT_HRA_EXEMPTION, TAX_REGIME, TAXABLEYN) "
                                 "VALUES (?, ?, 984000, 96000, 50000, 984000, 934000, 934000, 104700, 4188, 108888, 4000, 96000, ?, 1)"),
                  {c.year * 10000 + c.year + 1, emp, QLatin1String(c.kept)});
        ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(c.year + 1, 4, 20), QStringLiteral("ALL EMPLOYEE"), c.year).ok());
        QByteArray text;
        const ReturnResult r = buildReturnText(context(c.year), request(QStringLiteral("4th Quarter"), QDate(c.year + 1, 4, 20)), layouts, &text);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QStringList sd = fileLines(text).value(4).split(QLatin1Char('^'));
        ASSERT_EQ(sd.size(), 88);
        ASSERT_EQ(sd[1], QStringLiteral("SD"));
        EXPECT_EQ(sd[78], QLatin1String(c.opting));
        EXPECT_EQ(sd[69], QLatin1String(c.travel));
        EXPECT_EQ(sd[73], QLatin1String(c.hra));
    }
}

TEST_P(ReturnFileTest, AQuarterPreparedTwiceGivesTheSameFile)
{
    firstQuarter();
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    const ReturnResult a = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
    ASSERT_TRUE(a.ok()) << a.message.toStdString();
    // The year's folder, the quarter's folder and the file named as it.
    EXPECT_TRUE(a.file.endsWith(QStringLiteral("/2025-2026/Q1/Q1.TXT"))) << a.file.toStdString();
    QFile fa(a.file);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    const QByteArray first = fa.readAll();
    fa.close();
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    const ReturnResult b = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
    ASSERT_TRUE(b.ok()) << b.message.toStdString();
    // The second run replaces the first's file with the same text.
    EXPECT_EQ(a.file, b.file);
    QFile fb(b.file);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(first, fb.readAll());
}

TEST_P(ReturnFileTest, TheStateChosenFromTheListIsTheCodeTheFileCarries)
{
    firstQuarter();
    const auto layout = layoutFor(layouts, QDate(2025, 4, 1), 1);
    ASSERT_TRUE(layout);
    const QList<FieldSpec> batch = layout->records.value(QStringLiteral("BH"));
    const auto fieldOf = [&batch](const char* source) {
        for (int i = 0; i < batch.size(); ++i)
            if (batch[i].source == QLatin1String(source))
                return i;
        return -1;
    };
    const int deductorState = fieldOf("company.STATE");
    const int personState = fieldOf("company.PERSON_STATE");
    ASSERT_GE(deductorState, 0);
    ASSERT_GE(personState, 0);
    const struct {
        const char* deductor;
        const char* person;
        const char* deductorCode;
        const char* personCode;
    } cases[] = {{"TAMIL NADU", "TELANGANA", "29", "36"}, {"DADRA AND NAGAR HAVELI AND DAMAN AND DIU", "ANDAMAN AND NICOBAR ISLANDS", "07", "01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deductor);
        DeductorDetails d = deductor();
        for (const StateChoice& s : stateChoices(layouts, QDate(2026, 3, 31))) {
            if (s.name == QLatin1String(c.deductor))
                d.state = s.code;
            if (s.name == QLatin1String(c.person))
                d.personState = s.code;
        }
        storeDeductor(d);
        ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
        const ReturnResult r = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        QFile f(r.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList header = fileLines(f.readAll()).value(1).split(QLatin1Char('^'));
        ASSERT_EQ(header.value(1), QStringLiteral("BH"));
        EXPECT_EQ(header.value(deductorState), QLatin1String(c.deductorCode));
        EXPECT_EQ(header.value(personState), QLatin1String(c.personCode));
        f.close();
        QFile::remove(r.file);
    }
}

// A state's code is taken as it stands on the quarter's last day. Ladakh (37) was formed on 31
// October 2019: a deductor there files the third quarter of 2019-20 (October to December) with
// its code, and is refused it for the second (July to September).
TEST_P(ReturnFileTest, AStateCodeIsTheOneInForceOnTheQuartersLastDay)
{
    const struct {
        const char* quarter;
        QDate month, deposited, created;
        bool written;
    } cases[] = {
        {"3rd Quarter", QDate(2019, 12, 1), QDate(2020, 1, 7), QDate(2020, 1, 15), true},
        {"2nd Quarter", QDate(2019, 9, 1), QDate(2019, 10, 7), QDate(2019, 10, 15), false},
    };
    DeductorDetails d = deductor();
    d.state = 37;
    storeDeductor(d);
    asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    const int deductorState = [&] {
        const QList<FieldSpec> batch = layoutFor(layouts, QDate(2019, 4, 1), 3)->records.value(QStringLiteral("BH"));
        for (int i = 0; i < batch.size(); ++i)
            if (batch[i].source == QLatin1String("company.STATE"))
                return i;
        return -1;
    }();
    ASSERT_GE(deductorState, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quarter);
        const int dep = deposit(c.month, sbi, QStringLiteral("00123"), c.deposited, 2000, c.month.addMonths(1).addDays(-1));
        share(dep, asha, c.month, 2000, 90000);
        ASSERT_TRUE(prepare(QLatin1String(c.quarter), c.created, QStringLiteral("ALL EMPLOYEE"), 2019).ok());
        QByteArray text;
        const ReturnResult r = buildReturnText(context(2019), request(QLatin1String(c.quarter), c.created), layouts, &text);
        if (c.written) {
            ASSERT_TRUE(r.ok()) << r.message.toStdString();
            EXPECT_EQ(fileLines(text).value(1).split(QLatin1Char('^')).value(deductorState), QStringLiteral("37"));
        } else {
            EXPECT_EQ(r.status, ReturnStatus::Refused);
            ASSERT_FALSE(r.refusals.isEmpty());
            EXPECT_TRUE(r.refusals.front().who.startsWith(QLatin1String("deductor"))) << r.refusals.front().who.toStdString();
            EXPECT_EQ(r.refusals.front().field, QStringLiteral("STATE"));
        }
    }
}

TEST_P(ReturnFileTest, ARefusedFieldNamesItsOwnerAndNothingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(const db::Database&, int)> spoil;
        const char* who;
        const char* field;
    } cases[] = {
        {"deductee PAN", [](const db::Database& db, int asha) { db.exec(QStringLiteral("UPDATE EMP SET PAN_NO = 'ABCPR1234' WHERE EMP_ID = ?"), {asha}); },
         "employee Asha Rao", "PAN_NO"},
        {"caret in a name", [](const db::Database& db, int asha) { db.exec(QStringLiteral("UPDATE EMP SET EMP_NAME = 'Asha^Rao' WHERE EMP_ID = ?"), {asha}); },
         "employee Asha^Rao", "EMP_NAME"},
        {"line break in a name",
         [](const db::Database& db, int asha) { db.exec(QStringLiteral("UPDATE EMP SET EMP_NAME = ? WHERE EMP_ID = ?"), {QStringLiteral("Asha\nRao"), asha}); },
         "employee Asha\nRao", "EMP_NAME"},
        {"BSR of 5", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE BANK SET BSR = '05103'")); }, "challan 00123", "BSR"},
        {"challan serial of 3", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE TDSDEP SET CHALLAN_NO = '123'")); }, "challan 123", "CHALLAN_NO"},
        {"no deposit date", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE TDSDEP SET DEPOSIT_DATE = NULL")); }, "challan 00123", "DEPOSIT_DATE"},
        {"TAN pattern", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE COMPANY SET TAN_NO = 'MUM1234567'")); }, "deductor", "TAN_NO"},
        {"deductor PAN", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE COMPANY SET PAN_NO = 'aaacz1234q'")); }, "deductor", "PAN_NO"},
        {"PIN code", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE COMPANY SET PIN_NO = '40001'")); }, "deductor", "PIN_NO"},
        // Daman and Diu's own code ended with the merger of January 2020.
        {"state code no longer published", [](const db::Database& db, int) { db.exec(QStringLiteral("UPDATE COMPANY SET STATE = 8")); },
         "deductor", "STATE"},
    };
    firstQuarter();
    for (const Case& c : cases) {
        db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = 'ABCPR1234K', EMP_NAME = 'Asha Rao' WHERE EMP_ID = ?"), {asha});
        db().exec(QStringLiteral("UPDATE BANK SET BSR = '0510308'"));
        db().exec(QStringLiteral("UPDATE TDSDEP SET BANK_NAME = ?, CHALLAN_NO = '00123', DEPOSIT_DATE = ?"), {sbi, QDate(2025, 7, 7)});
        storeDeductor();
        c.spoil(db(), asha);
        ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok()) << c.name;
        const ReturnResult r = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
        EXPECT_EQ(r.status, ReturnStatus::Refused) << c.name;
        ASSERT_FALSE(r.refusals.isEmpty()) << c.name;
        EXPECT_TRUE(r.refusals.front().who.startsWith(QLatin1String(c.who))) << c.name << ": " << r.refusals.front().who.toStdString();
        EXPECT_EQ(r.refusals.front().field, QLatin1String(c.field)) << c.name;
        EXPECT_TRUE(r.file.isEmpty()) << c.name;
        EXPECT_TRUE(writtenFiles().isEmpty()) << c.name;
    }
    // A deposit that names no bank: its challan stands alone, without deductee rows, and no file
    // is written.
    db().exec(QStringLiteral("UPDATE TDSDEP SET BANK_NAME = 0"));
    storeDeductor();
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    const ReturnResult noBank = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
    EXPECT_EQ(noBank.status, ReturnStatus::NotPrepared);
    EXPECT_TRUE(noBank.file.isEmpty());
    EXPECT_TRUE(writtenFiles().isEmpty());
}

TEST_P(ReturnFileTest, OutputStopsWithoutPreparedRowsOrAPublishedLayout)
{
    firstQuarter();
    ReturnResult r = writeReturnFile(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts);
    EXPECT_EQ(r.status, ReturnStatus::NotPrepared);
    ReturnRequest noRight = request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15));
    noRight.mayWrite = false;
    EXPECT_EQ(writeReturnFile(context(), noRight, layouts).status, ReturnStatus::NoRight);
    // From the tax year 2026-27 the statement is Form 138, whose fourth-quarter layout is not out.
    r = writeReturnFile(context(2026), request(QStringLiteral("4th Quarter"), QDate(2027, 4, 20)), layouts);
    EXPECT_EQ(r.status, ReturnStatus::LayoutNotPublished);
    EXPECT_EQ(r.layout, QStringLiteral("Form 138"));
    EXPECT_TRUE(r.message.contains(QStringLiteral("not published"))) << r.message.toStdString();
    // A layout entry without its field list writes nothing either.
    LayoutSet bare = layouts;
    for (ReturnLayout& l : bare.layouts)
        if (l.form == QLatin1String("138"))
            l.records.clear();
    r = writeReturnFile(context(2026), request(QStringLiteral("2nd Quarter"), QDate(2026, 10, 20)), bare);
    EXPECT_EQ(r.status, ReturnStatus::LayoutNotHeld);
    EXPECT_EQ(r.layout, QStringLiteral("Form 138 version 1.2"));
    EXPECT_TRUE(writtenFiles().isEmpty());
}

class Form138Test : public ReturnFileTest {
protected:
    void secondQuarter2026()
    {
        storeDeductor();
        asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
        const int september = deposit(QDate(2026, 9, 1), sbi, QStringLiteral("00789"), QDate(2026, 10, 7), 5000);
        share(september, asha, QDate(2026, 9, 1), 5000, 100000);
        writeAcknowledgements(db(), {QStringLiteral("123456789012345"), QString(), QString(), QString()});
    }
    ReturnResult secondQuarterText(QByteArray* text)
    {
        EXPECT_TRUE(prepare(QStringLiteral("2nd Quarter"), QDate(2026, 10, 20), QStringLiteral("ALL EMPLOYEE"), 2026).ok());
        return buildReturnText(context(2026), request(QStringLiteral("2nd Quarter"), QDate(2026, 10, 20)), layouts, text);
    }
};

TEST_P(Form138Test, ASecondQuarterOf2026MatchesTheForm138FileWrittenByHand)
{
    secondQuarter2026();
    QByteArray text;
    const ReturnResult r = secondQuarterText(&text);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.layout, QStringLiteral("Form 138 version 1.2"));
    const QStringList got = fileLines(text);
    const QStringList want = expectedLines("q2-2026-form138.txt");
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "line " << i + 1;
}

TEST_P(Form138Test, TheEarlierStatementAndTheSalarySectionFollowTheRecords)
{
    secondQuarter2026();
    struct Case {
        const char* name;
        const char* token;
        const char* section;
        const char* fieldRefused; // empty: written
        const char* earlier;      // batch header field 52 when written
        const char* written;      // deductee field 15 when written
    } cases[] = {
        {"no earlier token", "", "92B", "", "N", "1002"},
        {"a token of 15 digits", "123456789012345", "92A", "", "Y", "1001"},
        {"the payment code offered for 2026-27", "123456789012345", "1002", "", "Y", "1002"},
        {"the other payment code offered", "123456789012345", "1001", "", "Y", "1001"},
        {"Union Government, set by hand", "123456789012345", "92C", "", "Y", "1003"},
        {"a short token", "12345", "92B", "previousToken", "", ""},
        {"a section that is not a salary section", "123456789012345", "94J", "SECTION_CODE", "", ""},
    };
    for (const Case& c : cases) {
        writeAcknowledgements(db(), {QLatin1String(c.token), QString(), QString(), QString()});
        tax::etds::DeductorDetails d = deductor();
        d.sectionCode = QLatin1String(c.section);
        storeDeductor(d);
        QByteArray text;
        const ReturnResult r = secondQuarterText(&text);
        if (*c.fieldRefused) {
            EXPECT_EQ(r.status, ReturnStatus::Refused) << c.name;
            ASSERT_FALSE(r.refusals.isEmpty()) << c.name;
            EXPECT_EQ(r.refusals.front().field, QLatin1String(c.fieldRefused)) << c.name;
            EXPECT_TRUE(text.isEmpty()) << c.name;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.message.toStdString();
        const QStringList lines = fileLines(text);
        const QStringList bh = lines.value(1).split(QLatin1Char('^'));
        ASSERT_EQ(bh.size(), 72) << c.name;
        EXPECT_EQ(bh[8], QLatin1String(c.token)) << c.name;
        EXPECT_EQ(bh[51], QLatin1String(c.earlier)) << c.name;
        const QStringList dd = lines.value(3).split(QLatin1Char('^'));
        ASSERT_EQ(dd.size(), 45) << c.name;
        EXPECT_EQ(dd[14], QLatin1String(c.written)) << c.name;
        EXPECT_EQ(dd[31], QString()) << c.name;
    }
    // Whatever the deductor details offer for the tax year is what the file carries.
    const QList<SectionChoice> offered = sectionCodeChoices(QDate(2026, 4, 1));
    ASSERT_EQ(offered.size(), 2);
    for (const SectionChoice& choice : offered) {
        tax::etds::DeductorDetails d = deductor();
        d.sectionCode = choice.code;
        storeDeductor(d);
        QByteArray text;
        ASSERT_TRUE(secondQuarterText(&text).ok()) << choice.code.toStdString();
        EXPECT_EQ(fileLines(text).value(3).split(QLatin1Char('^')).value(14), choice.code);
    }
    // Without a PAN the deduction is at the higher rate, which the deductee record says.
    db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = 'PANNOTAVBL' WHERE EMP_ID = ?"), {asha});
    storeDeductor();
    writeAcknowledgements(db(), {QString(), QString(), QString(), QString()});
    QByteArray text;
    ASSERT_TRUE(secondQuarterText(&text).ok());
    const QStringList dd = fileLines(text).value(3).split(QLatin1Char('^'));
    ASSERT_EQ(dd.size(), 45);
    EXPECT_EQ(dd[7], QStringLiteral("PANNOTAVBL"));
    EXPECT_EQ(dd[31], QStringLiteral("C"));
    // Where no tax was deducted there was no rate to be higher: no mark.
    db().exec(QStringLiteral("UPDATE TDSDEPE SET TDS_AMT = 0, SC_AMT = 0, CESS_AMT = 0, TOT_AMT = 0 WHERE ATTS_ID IN (SELECT ID FROM ATTS WHERE EMP_ID = ?)"),
              {asha});
    QByteArray nothing;
    ASSERT_TRUE(secondQuarterText(&nothing).ok());
    const QStringList none = fileLines(nothing).value(3).split(QLatin1Char('^'));
    ASSERT_EQ(none.size(), 45);
    EXPECT_EQ(none[7], QStringLiteral("PANNOTAVBL"));
    EXPECT_EQ(none[31], QString());
}

// The date of payment is the salary's, never the challan's deposit: a June salary stored as paid
// in July is shown paid on the day its tax was deducted, and the preparation says so.
TEST_P(Form138Test, TheDateOfPaymentLiesInTheQuarterAndNotAfterTheDeduction)
{
    storeDeductor();
    asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    vikram = employee(QStringLiteral("Vikram Shah"), QStringLiteral("BCDPS2345L"));
    const int june = deposit(QDate(2026, 6, 1), sbi, QStringLiteral("00123"), QDate(2026, 7, 7), 3000, QDate(2026, 7, 7));
    share(june, asha, QDate(2026, 6, 1), 3000, 90000);
    const int may = deposit(QDate(2026, 5, 1), sbi, QStringLiteral("00124"), QDate(2026, 6, 7), 1000, QDate(2026, 5, 25));
    share(may, vikram, QDate(2026, 5, 1), 1000, 60000);
    const PrepareResult p = prepare(QStringLiteral("1st Quarter"), QDate(2026, 7, 15), QStringLiteral("ALL EMPLOYEE"), 2026);
    ASSERT_TRUE(p.ok()) << p.message.toStdString();
    ASSERT_EQ(p.report.size(), 1) << p.report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(p.report.front().startsWith(QStringLiteral("Challan 00123 of 07/07/2026: salary paid/credited on 07/07/2026")))
        << p.report.front().toStdString();
    QByteArray text;
    const ReturnResult r = buildReturnText(context(2026), request(QStringLiteral("1st Quarter"), QDate(2026, 7, 15)), layouts, &text);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    QHash<QString, QString> paid;   // PAN -> date of payment (DD field 19)
    for (const QString& line : fileLines(text)) {
        const QStringList dd = line.split(QLatin1Char('^'));
        if (dd.value(1) == QLatin1String("DD"))
            paid.insert(dd.value(7), dd.value(18));
    }
    EXPECT_EQ(paid.value(QStringLiteral("ABCPR1234K")), QStringLiteral("30062026"));
    EXPECT_EQ(paid.value(QStringLiteral("BCDPS2345L")), QStringLiteral("25052026"));
}

// Two challans of the second quarter: Asha and Ravi (who has no PAN) under the first, Vikram under
// the second. Form 24Q names the challan in deductee field 4 and the deductee's serial under it in
// field 5; Form 138 the other way round, as Protean's sample file for Form 138 numbers its rows.
// Tax with 4% cess: 2000 -> 2080.00, 1000 -> 1040.00, 1500 -> 1560.00. The second challan also
// paid 45 of interest and 10 of others: 1560 + 45 + 10 = 1615.00, which Form 138 allocates again
// in its challan fields 24 and 25.
TEST_P(Form138Test, EachDeducteeRecordNamesItsChallanInTheOrderOfTheYearsForm)
{
    storeDeductor();
    asha = employee(QStringLiteral("Asha Rao"), QStringLiteral("ABCPR1234K"));
    vikram = employee(QStringLiteral("Vikram Shah"), QStringLiteral("BCDPS2345L"));
    const int ravi = employee(QStringLiteral("Ravi Nair"), QStringLiteral(""));
    using Fields = std::vector<std::pair<int, const char*>>; // field number (from 1) -> value
    const struct Case {
        int fy;
        const char* form;
        int ddFields;
        int challanField;   // the deductee field that names the challan
        std::vector<std::pair<int, Fields>> lines; // line number (from 1) -> fields
    } cases[] = {
        {2025, "24Q", 54, 4,
         {{3, {{2, "CD"}, {4, "1"}, {5, "2"}}},
          {4, {{3, "1"}, {4, "1"}, {5, "1"}, {10, "ABCPR1234K"}, {13, "Asha Rao"}, {17, "2080.00"}, {18, ""}, {25, "07082025"}, {30, ""}}},
          {5, {{3, "1"}, {4, "1"}, {5, "2"}, {10, "PANNOTAVBL"}, {13, "Ravi Nair"}, {17, "1040.00"}, {18, ""}, {25, "07082025"}, {30, "C"}}},
          {6, {{2, "CD"}, {4, "2"}, {5, "1"}, {25, "45.00"}, {26, "10.00"}, {27, "1615.00"}, {34, "45.00"}, {35, "10.00"}}},
          {7, {{3, "1"}, {4, "2"}, {5, "1"}, {10, "BCDPS2345L"}, {13, "Vikram Shah"}, {17, "1560.00"}, {18, ""}, {25, "07092025"}, {30, ""}}}}},
        {2026, "138", 45, 5,
         {{3, {{2, "CD"}, {4, "1"}, {5, "2"}, {12, "3120.00"}, {19, "07082026"}, {24, "0.00"}, {25, "0.00"}}},
          {4, {{3, "1"}, {4, "1"}, {5, "1"}, {8, "ABCPR1234K"}, {9, "Asha Rao"}, {18, "Y"}, {24, "2080.00"}, {25, "2080.00"}, {29, "07082026"}, {32, ""}}},
          {5, {{3, "1"}, {4, "2"}, {5, "1"}, {8, "PANNOTAVBL"}, {9, "Ravi Nair"}, {18, "Y"}, {24, "1040.00"}, {25, "1040.00"}, {29, "07082026"}, {32, "C"}}},
          {6, {{2, "CD"}, {4, "2"}, {5, "1"}, {8, "1560.00"}, {9, "45.00"}, {11, "10.00"}, {12, "1615.00"}, {19, "07092026"}, {24, "45.00"}, {25, "10.00"}}},
          {7, {{3, "1"}, {4, "1"}, {5, "2"}, {8, "BCDPS2345L"}, {9, "Vikram Shah"}, {18, "Y"}, {24, "1560.00"}, {25, "1560.00"}, {29, "07092026"}, {32, ""}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const int july = deposit(QDate(c.fy, 7, 1), sbi, QStringLiteral("00701"), QDate(c.fy, 8, 7), 3000);
        share(july, asha, QDate(c.fy, 7, 1), 2000, 90000);
        share(july, ravi, QDate(c.fy, 7, 1), 1000, 30000);
        const int august = deposit(QDate(c.fy, 8, 1), sbi, QStringLiteral("00801"), QDate(c.fy, 9, 7), 1500);
        share(august, vikram, QDate(c.fy, 8, 1), 1500, 60000);
        db().exec(QStringLiteral("UPDATE TDSDEP SET INT_AMT = 45, OTH_AMT = 10, NET_AMT = NET_AMT + 55 WHERE ID = ?"), {august});
        ASSERT_TRUE(prepare(QStringLiteral("2nd Quarter"), QDate(c.fy, 10, 20), QStringLiteral("ALL EMPLOYEE"), c.fy).ok());
        QByteArray text;
        const ReturnResult r = buildReturnText(context(c.fy), request(QStringLiteral("2nd Quarter"), QDate(c.fy, 10, 20)), layouts, &text);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        EXPECT_EQ(r.layout.section(QLatin1Char(' '), 1, 1), QLatin1String(c.form));
        const QStringList lines = fileLines(text);
        ASSERT_EQ(lines.size(), 7);
        for (const auto& [line, fields] : c.lines) {
            const QStringList f = lines[line - 1].split(QLatin1Char('^'));
            if (f.value(1) == QLatin1String("DD")) {
                ASSERT_EQ(f.size(), c.ddFields) << "line " << line;
            }
            for (const auto& [n, want] : fields)
                EXPECT_EQ(f.value(n - 1).toStdString(), want) << "line " << line << " field " << n;
        }
        // Every deductee record names the challan record it follows, and no other.
        QString challan;
        for (const QString& l : lines) {
            const QStringList f = l.split(QLatin1Char('^'));
            if (f.value(1) == QLatin1String("CD"))
                challan = f.value(3);
            else if (f.value(1) == QLatin1String("DD")) {
                EXPECT_EQ(f.value(c.challanField - 1).toStdString(), challan.toStdString()) << l.toStdString();
            }
        }
    }
}

ZORV_INSTANTIATE_BACKENDS(Form138Test);

TEST_P(ReturnFileTest, TheFormCommandWritesNoFileWhenThePreparationIsRefused)
{
    firstQuarter();
    StatementRequest req;
    req.quarterText = QStringLiteral("1st Quarter");
    req.creationDate = QDate(2025, 6, 29); // before the quarter's end
    req.printedName = QStringLiteral("Zorv Printed");
    req.userName = QStringLiteral("ADMIN");
    req.mayPrepare = req.mayWrite = true;
    StatementOutcome out = generateStatement(context(), req, layouts);
    EXPECT_EQ(out.prepared.status, PrepareStatus::CreationBeforeQuarterEnd);
    EXPECT_FALSE(out.file);
    EXPECT_TRUE(writtenFiles().isEmpty());
    req.creationDate = QDate(2025, 7, 15);
    req.mayWrite = false;
    out = generateStatement(context(), req, layouts);
    EXPECT_EQ(out.prepared.status, PrepareStatus::NoRight);
    EXPECT_FALSE(out.file);
    req.mayWrite = true;
    out = generateStatement(context(), req, layouts);
    ASSERT_TRUE(out.prepared.ok());
    ASSERT_TRUE(out.file && out.file->ok()) << out.file->message.toStdString();
    EXPECT_EQ(writtenFiles().size(), 1);
    EXPECT_EQ(readDeductor(db())->compName, QStringLiteral("Zorv Printed"));
}

TEST_P(ReturnFileTest, TheAnnexureWorkbookCarriesTheQuartersRows)
{
    fourthQuarter();
    db().exec(QStringLiteral("UPDATE FORM16 SET RENT_TOTAL_PAID = 300000, GAMOUNT = 1100000, GGROSS_SALARY = 1200000, "
                             "LANDLORD_NAME1 = 'HDFC Ltd', LANDLORD_PAN1 = 'AAACH1234F', LANDLORD_NAME2 = '', LANDLORD_PAN2 = '', "
                             "LANDLORD_NAME3 = 'SBI', LANDLORD_PAN3 = 'AAACS5678G', LANDLORD_NAME4 = '', LANDLORD_PAN4 = '' WHERE EMP_ID = ?"),
              {asha});
    db().exec(QStringLiteral("UPDATE FORM16 SET RENT_TOTAL_PAID = 100000 WHERE EMP_ID = ?"), {vikram});
    const PrepareResult p = prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20));
    ASSERT_TRUE(p.ok());
    const QString file = annexureFileName(QStringLiteral("ADMIN"), context().fyStart);
    EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/ADMIN/WK24Q_"))) << file.toStdString();
    const AnnexureResult r = writeAnnexureWorkbook(context(), p.quarter, false, file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.salaryRows, 2);
    EXPECT_EQ(r.challanRows, 1);
    EXPECT_EQ(r.deducteeRows, 1);
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    const workbook::Workbook book = workbook::Workbook::open(file);
    const workbook::Sheet* salary = book.sheet(QStringLiteral("Salary Details"));
    const workbook::Sheet* challan = book.sheet(QStringLiteral("Challan Details"));
    const workbook::Sheet* deductee = book.sheet(QStringLiteral("Deductee Details"));
    ASSERT_TRUE(salary && challan && deductee);
    EXPECT_EQ(salary->text(QStringLiteral("B3")), QStringLiteral("ABCPR1234K"));
    EXPECT_EQ(salary->text(QStringLiteral("F3")), QStringLiteral("01/Apr/2025"));
    EXPECT_DOUBLE_EQ(salary->value(QStringLiteral("H3")).toDouble(), 1100000);
    EXPECT_DOUBLE_EQ(salary->value(QStringLiteral("X3")).toDouble(), 1200000 - 120000 - 2500 - 75000);
    EXPECT_EQ(salary->text(QStringLiteral("R3")), QStringLiteral("Y"));
    EXPECT_EQ(salary->text(QStringLiteral("R4")), QStringLiteral("N")); // exactly one lakh does not exceed it
    EXPECT_EQ(salary->text(QStringLiteral("AO3")), QStringLiteral("AJKPK1111A"));
    EXPECT_EQ(salary->text(QStringLiteral("AP3")), QStringLiteral("R. Kumar"));
    EXPECT_EQ(salary->text(QStringLiteral("AY3")), QStringLiteral("HDFC Ltd"));
    // Column A is left empty; the lenders stand slot for slot, counted by their PANs.
    EXPECT_TRUE(salary->text(QStringLiteral("A3")).isEmpty());
    EXPECT_DOUBLE_EQ(salary->value(QStringLiteral("AW3")).toDouble(), 2);
    EXPECT_EQ(salary->text(QStringLiteral("AX3")), QStringLiteral("AAACH1234F"));
    EXPECT_TRUE(salary->text(QStringLiteral("AZ3")).isEmpty());
    EXPECT_EQ(salary->text(QStringLiteral("BB3")), QStringLiteral("AAACS5678G"));
    EXPECT_EQ(salary->text(QStringLiteral("BC3")), QStringLiteral("SBI"));
    EXPECT_DOUBLE_EQ(challan->value(QStringLiteral("B4")).toDouble(), 4000);
    EXPECT_EQ(challan->text(QStringLiteral("J4")), QStringLiteral("0510308"));
    EXPECT_EQ(challan->text(QStringLiteral("K4")), QStringLiteral("07/Apr/2026"));
    EXPECT_EQ(challan->text(QStringLiteral("M4")), QStringLiteral("00456"));
    EXPECT_EQ(deductee->text(QStringLiteral("D3")), QStringLiteral("ABCPR1234K"));
    EXPECT_DOUBLE_EQ(deductee->value(QStringLiteral("G3")).toDouble(), 90000);
    EXPECT_DOUBLE_EQ(deductee->value(QStringLiteral("L3")).toDouble(), 1);

}

// The salary sheet's landlords: names and PANs each take the first of four slots that holds them
// exactly or is empty, in month order, so a landlord without a PAN leaves the next one's PAN
// beside his name; the count is of the PANs.
TEST_P(ReturnFileTest, TheAnnexureSlotsLandlordNamesAndPansEachOnTheirOwn)
{
    fourthQuarter();
    const PrepareResult p = prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20));
    ASSERT_TRUE(p.ok());
    using Rows = std::vector<std::pair<const char*, const char*>>;   // name, PAN by month
    const struct {
        const char* what;
        Rows rent;
        const char* count;
        const char* slots;   // AO to AV: PAN 1, name 1, ... PAN 4, name 4
    } cases[] = {
        {"one landlord all year", Rows(12, {"R. Kumar", "AJKPK1111A"}), "1", "AJKPK1111A|R. Kumar||||||"},
        {"no PAN, then a landlord with one", {{"S. Nair", ""}, {"R. Kumar", "AJKPK1111A"}}, "1", "AJKPK1111A|S. Nair||R. Kumar||||"},
        {"letter case and a trailing blank", {{"R. Kumar", "AJKPK1111A"}, {"r. kumar", "AJKPK1111A "}}, "2",
         "AJKPK1111A|R. Kumar|AJKPK1111A |r. kumar||||"},
        {"a fifth landlord left out",
         {{"A", "AAAPA1111A"}, {"B", "BBBPB2222B"}, {"C", "CCCPC3333C"}, {"D", "DDDPD4444D"}, {"E", "EEEPE5555E"}}, "4",
         "AAAPA1111A|A|BBBPB2222B|B|CCCPC3333C|C|DDDPD4444D|D"},
        {"no rent", {}, "0", "|||||||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM RENT WHERE EMP_ID = ?"), {asha});
        for (size_t m = 0; m < c.rent.size(); ++m)
            db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, LANDLORD_NAME, LANDLORD_PAN) VALUES (20252026, ?, ?, 9000, ?, ?)"),
                      {asha, QDate(2025, 4, 1).addMonths(int(m)), QString::fromLatin1(c.rent[m].first), QString::fromLatin1(c.rent[m].second)});
        const QString file = annexureFileName(QStringLiteral("ADMIN"), context().fyStart);
        ASSERT_TRUE(writeAnnexureWorkbook(context(), p.quarter, false, file).ok);
        const workbook::Workbook book = workbook::Workbook::open(file);
        const workbook::Sheet* salary = book.sheet(QStringLiteral("Salary Details"));
        ASSERT_TRUE(salary);
        const int row = salary->text(QStringLiteral("B3")) == QLatin1String("ABCPR1234K") ? 3 : 4;
        EXPECT_EQ(salary->text(QStringLiteral("AN%1").arg(row)), QLatin1String(c.count));
        QStringList slots;
        for (const char* column : {"AO", "AP", "AQ", "AR", "AS", "AT", "AU", "AV"})
            slots << salary->text(QStringLiteral("%1%2").arg(QLatin1String(column)).arg(row));
        EXPECT_EQ(slots.join(QLatin1Char('|')), QLatin1String(c.slots));
        QFile::remove(file);
    }
}

// The landlord's PAN is called for where the rent of the year exceeds one lakh (2013-14 on):
// the annexure workbook and the return file answer alike, at the limit and on either side of it.
TEST_P(ReturnFileTest, RentAboveOneLakhIsTheSameRuleInTheAnnexureAndTheReturnFile)
{
    fourthQuarter();
    const struct {
        double rent;
        const char *mark, *landlords, *landlordPan;
    } cases[] = {
        {99999.99, "N", "0", ""},
        {100000, "N", "0", ""},
        {100000.01, "Y", "1", "BBBPD2222B"},
        {300000, "Y", "1", "BBBPD2222B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.rent, 'f', 2).toStdString());
        // Vikram's rent of the year, as the rent rows and as his tax record hold it.
        db().exec(QStringLiteral("DELETE FROM RENT WHERE EMP_ID = ?"), {vikram});
        db().exec(QStringLiteral("INSERT INTO RENT (FY_ID, EMP_ID, MONTH, AMOUNT, LANDLORD_NAME, LANDLORD_PAN) VALUES (20252026, ?, ?, ?, "
                                 "'Lata Devi', 'BBBPD2222B')"),
                  {vikram, QDate(2025, 4, 1), c.rent});
        db().exec(QStringLiteral("UPDATE FORM16 SET RENT_TOTAL_PAID = ? WHERE EMP_ID = ?"), {c.rent, vikram});
        const PrepareResult p = prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20));
        ASSERT_TRUE(p.ok());
        const QString file = annexureFileName(QStringLiteral("ADMIN"), context().fyStart);
        ASSERT_TRUE(writeAnnexureWorkbook(context(), p.quarter, false, file).ok);
        EXPECT_EQ(workbook::Workbook::open(file).sheet(QStringLiteral("Salary Details"))->text(QStringLiteral("R4")), QLatin1String(c.mark));
        QByteArray text;
        const ReturnResult r = buildReturnText(context(), request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)), layouts, &text);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QStringList sd = fileLines(text).value(9).split(QLatin1Char('^'));
        ASSERT_EQ(sd.value(8), QStringLiteral("Vikram Shah"));
        EXPECT_EQ(sd.value(38), QLatin1String(c.mark));          // SD field 39
        EXPECT_EQ(sd.value(39), QLatin1String(c.landlords));     // field 40
        EXPECT_EQ(sd.value(40), QLatin1String(c.landlordPan));   // field 41
    }
}

// Tax deducted at the higher rate for want of a PAN is marked "C" in the deductee record's
// first remark (field 30) in every quarter; a deductee with a PAN, or without tax, has none.
TEST_P(ReturnFileTest, TheDeducteeRecordMarksTaxAtTheHigherRateForWantOfAPan)
{
    const struct {
        const char* quarter;
        QDate created;
    } quarters[] = {{"1st Quarter", QDate(2025, 7, 15)}, {"4th Quarter", QDate(2026, 4, 20)}};
    for (const auto& q : quarters) {
        SCOPED_TRACE(q.quarter);
        for (const char* t : {"TDSDEPE", "TDSDEP", "ATTS", "EMP", "FORM16", "RENT", "CHALLAN", "DEDUCTEE", "SALARYDETAIL"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        if (q.created.year() == 2025)
            firstQuarter();
        else
            fourthQuarter();
        // Asha has no PAN and suffered tax; Ravi has none and suffered none.
        db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = '' WHERE EMP_ID = ?"), {asha});
        const int ravi = employee(QStringLiteral("Ravi Kumar"), QStringLiteral(""));
        const QDate month = q.created.year() == 2025 ? QDate(2025, 6, 1) : QDate(2026, 3, 1);
        const int nothing = deposit(month, sbi, QStringLiteral("00999"), month.addMonths(1).addDays(6), 0);
        share(nothing, ravi, month, 0, 20000);
        ASSERT_TRUE(prepare(QLatin1String(q.quarter), q.created).ok());
        QByteArray text;
        const ReturnResult r = buildReturnText(context(), request(QLatin1String(q.quarter), q.created), layouts, &text);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        QHash<QString, QString> remark;
        for (const QString& l : fileLines(text)) {
            const QStringList f = l.split(QLatin1Char('^'));
            if (f.value(1) == QLatin1String("DD")) {
                ASSERT_EQ(f.size(), 54);
                remark.insert(f.value(12), f.value(29));
            }
        }
        EXPECT_EQ(remark.value(QStringLiteral("Asha Rao"), QStringLiteral("?")), QStringLiteral("C"));
        EXPECT_EQ(remark.value(QStringLiteral("Ravi Kumar"), QStringLiteral("?")), QString());
        // The log says of each what is true: Asha's tax is at the higher rate, Ravi suffered none.
        auto warned = [&](const char* name) {
            QStringList said;
            for (const QString& w : r.warnings)
                if (w.contains(QLatin1String(name)))
                    said << w;
            return said;
        };
        const QStringList ashaSaid = warned("Asha Rao"), raviSaid = warned("Ravi Kumar");
        ASSERT_EQ(ashaSaid.size(), 1) << ashaSaid.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(raviSaid.size(), 1) << raviSaid.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ashaSaid[0].endsWith(QLatin1String(" has no PAN: the statement shows PANNOTAVBL (PAN not available), and tax is due at the higher rate.")))
            << ashaSaid[0].toStdString();
        EXPECT_TRUE(raviSaid[0].endsWith(QLatin1String(" has no PAN: the statement shows PANNOTAVBL (PAN not available); no tax was deducted.")))
            << raviSaid[0].toStdString();
        if (q.created.year() == 2025) {
            EXPECT_EQ(remark.value(QStringLiteral("Vikram Shah"), QStringLiteral("?")), QString());
        }
    }
}

// The annexure workbook is named for the statement of its year: Form 24Q up to 2025-26, Form
// 138 from the tax year 2026-27.
TEST_P(ReturnFileTest, TheAnnexureWorkbookIsNamedForTheStatementOfItsYear)
{
    const struct {
        QDate fyStart;
        const char* prefix;
    } cases[] = {{QDate(2024, 4, 1), "WK24Q_"}, {QDate(2025, 4, 1), "WK24Q_"}, {QDate(2026, 4, 1), "WK138_"}, {QDate(2027, 4, 1), "WK138_"}};
    for (const auto& c : cases) {
        const QString file = annexureFileName(QStringLiteral("ADMIN"), c.fyStart);
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QLatin1String(c.prefix))) << file.toStdString();
        EXPECT_TRUE(file.endsWith(QStringLiteral(".XLS"))) << file.toStdString();
        EXPECT_TRUE(file.contains(QStringLiteral("/PrintReport/ADMIN/"))) << file.toStdString();
    }
}

TEST_P(ReturnFileTest, NothingPreparedGivesFirstGenerateAndNoWorkbook)
{
    fourthQuarter();
    const QString none = annexureFileName(QStringLiteral("ADMIN"), context().fyStart);
    // No challan prepared at all.
    AnnexureResult r = writeAllQuartersWorkbook(context(), none);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("First Generate E-TDS "));
    EXPECT_FALSE(QFile::exists(none));
    // The fourth quarter is prepared; the first has no salary detail row.
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    const std::optional<Quarter> first = quarterOf(QStringLiteral("1st Quarter"), QDate(2025, 4, 1), QDate(2026, 3, 31));
    ASSERT_TRUE(first);
    r = writeAnnexureWorkbook(context(), *first, false, none);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("First Generate E-TDS "));
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(writtenFiles().isEmpty());
}

TEST_P(ReturnFileTest, TheAllQuartersWorkbookCarriesEveryPreparedQuarterWithTheDeductor)
{
    fourthQuarter();
    db().exec(QStringLiteral("INSERT INTO STATE (STATE, CODE) VALUES ('Maharashtra', 27)"));
    stampFinancialYear(db(), QDate(2025, 4, 1), QDate(2026, 3, 31));
    const int juneDeposit = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 1234.5, QDate(2025, 6, 30));
    share(juneDeposit, vikram, QDate(2025, 6, 1), 1234.5, 60000);
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    const QString file = annexureFileName(QStringLiteral("ADMIN"), context().fyStart);
    const AnnexureResult r = writeAllQuartersWorkbook(context(), file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.challanRows, 2);
    EXPECT_EQ(r.deducteeRows, 2);
    EXPECT_EQ(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions{});
    const workbook::Workbook book = workbook::Workbook::open(file);
    const workbook::Sheet* challan = book.sheet(QStringLiteral("Challan Details"));
    const workbook::Sheet* deductee = book.sheet(QStringLiteral("Deductee Details"));
    const workbook::Sheet* deductor = book.sheet(QStringLiteral("Deductor Details"));
    ASSERT_TRUE(challan && deductee && deductor);
    EXPECT_EQ(book.sheet(QStringLiteral("Salary Details")), nullptr);
    // Both quarters' challans, each with its own serial number, amounts whole (half to even).
    EXPECT_DOUBLE_EQ(challan->value(QStringLiteral("A4")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(challan->value(QStringLiteral("B4")).toDouble(), 1234);
    EXPECT_EQ(challan->text(QStringLiteral("I4")), QStringLiteral("0510308"));
    EXPECT_EQ(challan->value(QStringLiteral("J4")).toDate(), QDate(2025, 7, 7));
    EXPECT_EQ(challan->text(QStringLiteral("K4")), QStringLiteral("N"));
    EXPECT_EQ(challan->text(QStringLiteral("L4")), QStringLiteral("00123"));
    EXPECT_DOUBLE_EQ(challan->value(QStringLiteral("A5")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(challan->value(QStringLiteral("B5")).toDouble(), 4000);
    EXPECT_EQ(challan->text(QStringLiteral("L5")), QStringLiteral("00456"));
    // The deductees numbered across both quarters, amounts as stored.
    EXPECT_DOUBLE_EQ(deductee->value(QStringLiteral("A3")).toDouble(), 1);
    EXPECT_DOUBLE_EQ(deductee->value(QStringLiteral("A4")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(deductee->value(QStringLiteral("H3")).toDouble(), 1234.5);
    EXPECT_EQ(deductee->text(QStringLiteral("D4")), QStringLiteral("ABCPR1234K"));
    // The deductor sheet: the row, the year, the latest quarter, the sums and counts of what
    // the other two sheets carry, checked against the prepared rows.
    const double paid = db().scalar(QStringLiteral("SELECT SUM(PAID_AMOUNT) FROM DEDUCTEE")).toDouble();
    const double gross = db().scalar(QStringLiteral("SELECT SUM(GTI) FROM DEDUCTEE")).toDouble();
    const double tax = db().scalar(QStringLiteral("SELECT SUM(TOT_AMT) FROM DEDUCTEE")).toDouble();
    EXPECT_DOUBLE_EQ(paid, 150000);
    EXPECT_EQ(deductor->text(QStringLiteral("B1")), QStringLiteral("MUMZ12345B"));
    EXPECT_EQ(deductor->text(QStringLiteral("B2")), QStringLiteral("AAACZ1234Q"));
    EXPECT_EQ(deductor->text(QStringLiteral("B3")), QStringLiteral("Zorv Test Industries Private Limited"));
    EXPECT_EQ(deductor->text(QStringLiteral("B5")), QStringLiteral("12 Marine Lines"));
    EXPECT_EQ(deductor->text(QStringLiteral("B10")), QStringLiteral("Maharashtra"));
    EXPECT_EQ(deductor->text(QStringLiteral("B11")), QStringLiteral("400001"));
    EXPECT_EQ(deductor->text(QStringLiteral("B16")), QStringLiteral("K"));
    EXPECT_EQ(deductor->text(QStringLiteral("B17")), QStringLiteral("Meera Iyer"));
    EXPECT_EQ(deductor->text(QStringLiteral("B24")), QStringLiteral("Maharashtra"));
    EXPECT_EQ(deductor->text(QStringLiteral("B29")), QStringLiteral("2025-2026"));
    EXPECT_EQ(deductor->value(QStringLiteral("B30")).toDate(), QDate(2026, 3, 31));
    EXPECT_EQ(deductor->text(QStringLiteral("B31")), QStringLiteral("2025-2026"));
    EXPECT_EQ(deductor->text(QStringLiteral("B32")), QStringLiteral("4th Quarter"));
    EXPECT_DOUBLE_EQ(deductor->value(QStringLiteral("B33")).toDouble(), paid);
    EXPECT_DOUBLE_EQ(deductor->value(QStringLiteral("B34")).toDouble(), gross);
    EXPECT_DOUBLE_EQ(deductor->value(QStringLiteral("B35")).toDouble(), tax);
    EXPECT_DOUBLE_EQ(deductor->value(QStringLiteral("B36")).toDouble(), 2);
    EXPECT_DOUBLE_EQ(deductor->value(QStringLiteral("B37")).toDouble(), 2);
}

// The field counts of each record of each layout as the published formats give them. The file's
// general note: one caret fewer than the fields in every record.
struct PublishedRecord {
    const char* form;
    int quarter;
    const char* record;
    int fields;
};
const PublishedRecord kPublished[] = {
    {"24Q", 1, "FH", 18}, {"24Q", 1, "BH", 72}, {"24Q", 1, "CD", 41}, {"24Q", 1, "DD", 54},
    {"24Q", 4, "FH", 18}, {"24Q", 4, "BH", 72}, {"24Q", 4, "CD", 41}, {"24Q", 4, "DD", 54},
    {"24Q", 4, "SD", 88}, {"24Q", 4, "S16", 8},  {"24Q", 4, "C6A", 10},
    {"138", 2, "FH", 18}, {"138", 2, "BH", 72}, {"138", 2, "CD", 30}, {"138", 2, "DD", 45},
};

TEST_P(ReturnFileTest, EveryRecordHasTheFieldsOfThePublishedFormat)
{
    // The layouts hold exactly the published records, field for field.
    for (const auto& [fy, quarter] : {std::pair{2025, 1}, std::pair{2025, 4}, std::pair{2026, 2}}) {
        const auto layout = layoutFor(layouts, QDate(fy, 4, 1), quarter);
        ASSERT_TRUE(layout) << fy << " Q" << quarter;
        QStringList published;
        for (const PublishedRecord& p : kPublished)
            if (layout->form == QLatin1String(p.form) && p.quarter == quarter) {
                published << QLatin1String(p.record);
                EXPECT_EQ(layout->records.value(QLatin1String(p.record)).size(), p.fields) << p.form << " Q" << quarter << " " << p.record;
            }
        QStringList held = layout->records.keys();
        held.sort();
        published.sort();
        EXPECT_EQ(held, published) << layout->form.toStdString() << " Q" << quarter;
    }
    // Every line written has one caret fewer than its record's fields.
    QHash<QString, int> counted;
    auto check = [&](const char* form, int quarter, const QByteArray& text) {
        for (const QString& line : fileLines(text)) {
            const QString type = line.section(QLatin1Char('^'), 1, 1);
            const PublishedRecord* p = nullptr;
            for (const PublishedRecord& r : kPublished)
                if (QLatin1String(r.form) == QLatin1String(form) && r.quarter == quarter && type == QLatin1String(r.record))
                    p = &r;
            ASSERT_TRUE(p) << form << " Q" << quarter << ": " << line.toStdString();
            EXPECT_EQ(line.count(QLatin1Char('^')), p->fields - 1) << form << " Q" << quarter << ": " << line.toStdString();
            ++counted[QStringLiteral("%1 %2 %3").arg(QLatin1String(form)).arg(quarter).arg(type)];
        }
    };
    fourthQuarter();
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    QByteArray text;
    ASSERT_TRUE(buildReturnText(context(), request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)), layouts, &text).ok());
    check("24Q", 4, text);
    const int june = deposit(QDate(2025, 6, 1), sbi, QStringLiteral("00123"), QDate(2025, 7, 7), 3000, QDate(2025, 6, 30));
    share(june, asha, QDate(2025, 6, 1), 3000, 90000);
    ASSERT_TRUE(prepare(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)).ok());
    ASSERT_TRUE(buildReturnText(context(), request(QStringLiteral("1st Quarter"), QDate(2025, 7, 15)), layouts, &text).ok());
    check("24Q", 1, text);
    const int september = deposit(QDate(2026, 9, 1), sbi, QStringLiteral("00789"), QDate(2026, 10, 7), 5000);
    share(september, asha, QDate(2026, 9, 1), 5000, 100000);
    ASSERT_TRUE(prepare(QStringLiteral("2nd Quarter"), QDate(2026, 10, 20), QStringLiteral("ALL EMPLOYEE"), 2026).ok());
    ASSERT_TRUE(buildReturnText(context(2026), request(QStringLiteral("2nd Quarter"), QDate(2026, 10, 20)), layouts, &text).ok());
    check("138", 2, text);
    // Each record type of each layout was written at least once.
    for (const PublishedRecord& p : kPublished)
        EXPECT_GT(counted.value(QStringLiteral("%1 %2 %3").arg(QLatin1String(p.form)).arg(p.quarter).arg(QLatin1String(p.record))), 0)
            << p.form << " Q" << p.quarter << " " << p.record;
}

// Income chargeable under the head salaries is one figure in the salary detail row and its record
// in the return file: the salary from the current employer plus the other employers' salary less
// the section 16 deductions. The annexure workbook works its own from the record's gross salary
// and rounds nothing.
TEST_P(ReturnFileTest, IncomeChargeableIsOneFigureInTheSalaryDetailAndTheFileWhileTheWorkbookWorksItsOwn)
{
    fourthQuarter();
    // Gross and exempt salary that do not add up to the taxable salary, and half a rupee.
    db().exec(QStringLiteral("UPDATE FORM16 SET GGROSS_SALARY = 1250000.5, TGROSS_SALARY = 1080000.5, EX_TAXABLE = 200000, "
                             "EX_TAX_PAID = 6000 WHERE EMP_ID = ?"),
              {asha});
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    QHash<int, double> stored;
    for (const QSqlRecord& r : db().rows(QStringLiteral("SELECT EMP_ID, INCOME_CHARGABLE FROM SALARYDETAIL")))
        stored.insert(r.value(0).toInt(), r.value(1).toDouble());
    EXPECT_DOUBLE_EQ(stored.value(asha), 1080000 - 75000 - 2500);
    EXPECT_DOUBLE_EQ(stored.value(vikram), 720000 - 75000);
    for (bool withPrevious : {false, true}) {
        ReturnRequest req = request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20));
        req.withPreviousEmployer = withPrevious;
        QByteArray text;
        ASSERT_TRUE(buildReturnText(context(), req, layouts, &text).ok());
        int records = 0;
        for (const QString& line : fileLines(text)) {
            const QStringList sd = line.split(QLatin1Char('^'));
            if (sd.value(1) != QLatin1String("SD"))
                continue;
            ++records;
            const int emp = sd[6] == QLatin1String("ABCPR1234K") ? asha : vikram;
            // Field 17 = field 13 + field 35 - field 16, and it is the stored figure.
            EXPECT_DOUBLE_EQ(sd[16].toDouble(), sd[12].toDouble() + sd[34].toDouble() - sd[15].toDouble()) << line.toStdString();
            EXPECT_EQ(sd[16], QString::number(stored.value(emp), 'f', 2)) << withPrevious;
            // Gross total income = income chargeable + other heads.
            EXPECT_DOUBLE_EQ(sd[18].toDouble(), sd[16].toDouble() + sd[17].toDouble()) << line.toStdString();
        }
        EXPECT_EQ(records, 2);
    }
    const QString file = annexureFileName(QStringLiteral("ADMIN"), context().fyStart);
    const AnnexureResult r = writeAnnexureWorkbook(context(), prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).quarter, true, file);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const workbook::Workbook book = workbook::Workbook::open(file);
    const workbook::Sheet* salary = book.sheet(QStringLiteral("Salary Details"));
    ASSERT_TRUE(salary);
    const int row = salary->text(QStringLiteral("B3")) == QLatin1String("ABCPR1234K") ? 3 : 4;
    ASSERT_EQ(salary->text(QStringLiteral("B%1").arg(row)), QStringLiteral("ABCPR1234K"));
    // X: 1,250,000.50 less the exempt 120,000, tax on employment 2,500 and the standard deduction
    // 75,000, the half rupee kept; AA adds house property -150,000 and other sources 20,000; AC
    // takes off Chapter VI-A's 150,000 + 25,000.
    const struct {
        const char* column;
        double value;
    } worked[] = {{"X", 1052500.5}, {"AA", 922500.5}, {"AB", 175000}, {"AC", 747500.5}};
    for (const auto& w : worked)
        EXPECT_DOUBLE_EQ(salary->value(QStringLiteral("%1%2").arg(QLatin1String(w.column)).arg(row)).toDouble(), w.value) << w.column;
}

// An employee without a PAN: the statement is written with the marker of the law and says so.
TEST_P(ReturnFileTest, ABlankPanIsWrittenAsPanNotAvailableWithAWarning)
{
    fourthQuarter();
    db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = '' WHERE EMP_ID = ?"), {asha});
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    const ReturnResult r = writeReturnFile(context(), request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)), layouts);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(r.warnings.size(), 1) << r.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.warnings.front().startsWith(QStringLiteral("employee Asha Rao"))) << r.warnings.front().toStdString();
    EXPECT_TRUE(r.warnings.front().contains(QStringLiteral("PANNOTAVBL"))) << r.warnings.front().toStdString();
    QFile f(r.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = fileLines(f.readAll());
    EXPECT_EQ(lines.value(3).split(QLatin1Char('^')).value(9), QStringLiteral("PANNOTAVBL"));   // DD field 10
    const QStringList sd = lines.value(4).split(QLatin1Char('^'));
    EXPECT_EQ(sd.value(6), QStringLiteral("PANNOTAVBL"));   // SD field 7
    EXPECT_EQ(sd.value(37), QStringLiteral("Y"));           // deducted at the higher rate
    // Nothing deducted in the year: no rate to be higher, whatever the PAN.
    db().exec(QStringLiteral("UPDATE FORM16 SET TDS_DED = 0 WHERE EMP_ID = ?"), {asha});
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    const ReturnResult nil = writeReturnFile(context(), request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)), layouts);
    ASSERT_TRUE(nil.ok()) << nil.message.toStdString();
    QFile g(nil.file);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QStringList nilSd = fileLines(g.readAll()).value(4).split(QLatin1Char('^'));
    EXPECT_EQ(nilSd.value(6), QStringLiteral("PANNOTAVBL"));
    EXPECT_EQ(nilSd.value(37), QStringLiteral("N"));
    // The other employee's PAN is his own, and a PAN of the wrong form is still refused.
    EXPECT_EQ(lines.value(9).split(QLatin1Char('^')).value(6), QStringLiteral("BCDPS2345L"));
    db().exec(QStringLiteral("UPDATE EMP SET PAN_NO = 'ABCPR12' WHERE EMP_ID = ?"), {asha});
    ASSERT_TRUE(prepare(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)).ok());
    EXPECT_EQ(writeReturnFile(context(), request(QStringLiteral("4th Quarter"), QDate(2026, 4, 20)), layouts).status, ReturnStatus::Refused);
}

ZORV_INSTANTIATE_BACKENDS(ReturnFileTest);

TEST(EtdsLayouts, TheBuiltInLayoutsParseAndAMalformedFileIsRefusedWithItsLine)
{
    const LayoutSet set = loadLayouts();
    ASSERT_GE(set.layouts.size(), 4);
    const auto q4 = layoutFor(set, QDate(2025, 4, 1), 4);
    ASSERT_TRUE(q4);
    EXPECT_EQ(q4->version, QStringLiteral("7.3"));
    EXPECT_TRUE(q4->records.contains(QStringLiteral("SD")));
    EXPECT_FALSE(layoutFor(set, QDate(2025, 4, 1), 1)->records.contains(QStringLiteral("SD")));
    QString error;
    EXPECT_FALSE(parseLayouts("{\n \"layouts\": [\n  {\"form\": \"24Q\",, }\n ]\n}", &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 3"))) << error.toStdString();
}

TEST(EtdsLayouts, AnOverrideInTheProgramFolderReplacesTheBuiltInLayoutsUnlessMalformed)
{
    test::TempHome home;
    QDir().mkpath(home.path() + QStringLiteral("STATUTORY/etds"));
    QFile f(home.path() + QStringLiteral("STATUTORY/etds/returnlayouts.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"layouts\": [{\"form\": \"138\", \"quarters\": [4], \"from\": \"2026-04-01\", \"version\": \"1.0\", \"published\": true,\n"
            "  \"records\": {\"FH\": [\"line\", \"'FH\"]}}]}");
    f.close();
    LayoutSet set = loadLayouts();
    EXPECT_TRUE(set.message.isEmpty()) << set.message.toStdString();
    const auto q4 = layoutFor(set, QDate(2026, 4, 1), 4);
    ASSERT_TRUE(q4);
    EXPECT_TRUE(q4->published && q4->held());
    // It brings no state codes: the built-in ones stay.
    EXPECT_EQ(stateChoices(set, QDate(2026, 4, 1)).size(), 37);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\n\"layouts\": [\n");
    f.close();
    set = loadLayouts();
    EXPECT_TRUE(set.message.contains(QStringLiteral("line 3"))) << set.message.toStdString();
    EXPECT_FALSE(layoutFor(set, QDate(2026, 4, 1), 4)->published);
}

} // namespace
