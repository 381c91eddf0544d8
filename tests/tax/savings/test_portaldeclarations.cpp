#include "platform/workbook/workbookreader.h"
#include "portalfixture.h"
#include "savingsfixture.h"
#include "portal/declarations/portaldeclarations.h"
#include "tax/savings/savingslimits.h"
#include "tax/savings/savingsmodels.h"
#include "tax/savings/savingsworkbook.h"

#include <QFile>
#include <QTemporaryDir>

using namespace zorv;
using namespace zorv::test;
using namespace zorv::tax::savings;

namespace {

// A company and a portal database shared with another company ("XYZ").
class PortalDeclarationTest : public SavingsFixture {
protected:
    void SetUp() override
    {
        SavingsFixture::SetUp();
        if (IsSkipped())
            return;
        portalSettings = portalSettingsOn(backend(), uniqueCode("portal"));
        portalDb = portal::openPortalDatabase(portalSettings);
        ASSERT_TRUE(portal::upgradePortalDatabase(portalDb).failures.isEmpty());
        db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME) VALUES ('DESIG', 'Accountant')"));
        const int accountant = count(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'DESIG'"));
        asha = employee(QStringLiteral("ASHA0001"), QDate(1980, 5, 10));
        bina = employee(QStringLiteral("BINA0002"), QDate(1990, 1, 1));
        chet = employee(QStringLiteral("CHET0003"), QDate(1985, 3, 3), QDate(2020, 1, 1), {}, 2);
        dev = employee(QStringLiteral("DEV00004"), QDate(1970, 2, 2), QDate(2010, 1, 1), QDate(2025, 1, 31));
        db().exec(QStringLiteral("UPDATE EMP SET FATHER = 'Mohan', DESIG = ?, GENDER = 'F', PAN_NO = 'ABCPA1111A' WHERE EMP_ID = ?"), {accountant, asha});
        ASSERT_TRUE(dir.isValid());
    }

    void TearDown() override
    {
        if (portalDb.isOpen()) {
            portalDb.close();
            db::Database::dropCompany(portalSettings.location());
        }
        SavingsFixture::TearDown();
    }

    payroll::PayrollContext ctxFor(int fyYear, const QString& code = QStringLiteral("PQR"), const QList<int>& locations = {}) const
    {
        payroll::PayrollContext c = context(fyYear);
        c.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, code);
        c.userLocations = locations;
        c.userName = QStringLiteral("CLERK");
        return c;
    }

    void decl(const QString& code, int emp, const QString& extraColumns = {}, const db::Params& extra = {})
    {
        db::Params p{code, emp};
        p += extra;
        portalDb.exec(QStringLiteral("INSERT INTO DECL (COMPANY_CODE, EMP_ID%1) VALUES (?, ?%2)")
                          .arg(extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns,
                               QStringLiteral(", ?").repeated(int(extra.size()))),
                      p);
    }
    void portalEmp(const QString& code, int emp, const QString& name, const QDate& dor = {})
    {
        portalDb.exec(QStringLiteral("INSERT INTO EMP (COMPANY_CODE, EMP_ID, EMP_NAME, DOR) VALUES (?, ?, ?, ?)"), {code, emp, name, db::dateParam(dor)});
    }
    void invest(const QString& code, int emp, int head, const QVariant& amount)
    {
        portalDb.exec(QStringLiteral("INSERT INTO DECLINVEST (COMPANY_CODE, EMP_ID, HEAD_ID, AMOUNT) VALUES (?, ?, ?, ?)"), {code, emp, head, amount});
    }
    void rent(const QString& code, int emp, const QDate& month, double amount, const QString& pan = QStringLiteral("ABCPE1234F"))
    {
        portalDb.exec(QStringLiteral("INSERT INTO DECLRENT (COMPANY_CODE, EMP_ID, MONTH, AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN) "
                                     "VALUES (?, ?, ?, ?, 'M', 'Ravi Kumar', ?)"),
                      {code, emp, month, amount, pan});
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    portal::PortalSettings portalSettings;
    db::Database portalDb;
    QTemporaryDir dir;
    int asha = 0, bina = 0, chet = 0, dev = 0;
};

// The list holds the company's declarations, the same whichever financial year is open.
TEST_P(PortalDeclarationTest, ListHoldsTheCompanysDeclarationsWhateverTheYear)
{
    decl(QStringLiteral("PQR"), dev);
    decl(QStringLiteral("PQR"), chet);
    decl(QStringLiteral("PQR"), asha);
    decl(QStringLiteral("PQR"), 9999);   // not an employee of this company
    decl(QStringLiteral("XYZ"), bina);
    decl(QStringLiteral("pqr2"), bina);

    struct Case {
        const char* name;
        int year;
        const char* code;
        QList<int> locations;
        QList<int> expected;
    };
    const Case cases[] = {
        {"open year, own code, ordered by code; who has left is listed", 2026, "PQR", {}, {asha, chet, dev}},
        {"the year before", 2025, "PQR", {}, {asha, chet, dev}},
        {"the year after", 2027, "PQR", {}, {asha, chet, dev}},
        {"the other company on the same portal", 2026, "XYZ", {}, {bina}},
        {"allotted location 1 only", 2026, "PQR", {1}, {asha, dev}},
    };
    for (const Case& c : cases) {
        PortalDeclarationListModel model;
        EXPECT_EQ(model.load(ctxFor(c.year, QString::fromLatin1(c.code), c.locations), portalDb, true), PortalDeclStatus::Done) << c.name;
        EXPECT_EQ(model.ids(), c.expected) << c.name;
    }

    PortalDeclarationListModel model;
    ASSERT_EQ(model.load(ctxFor(2026), portalDb, true), PortalDeclStatus::Done);
    const int row = model.rowOfName(QStringLiteral(" asha0001 "));
    ASSERT_EQ(row, 0);
    EXPECT_EQ(model.data(model.index(row, PortalDeclarationListModel::EmpCode)).toString(), QStringLiteral("ASHA0001"));
    EXPECT_EQ(model.data(model.index(row, PortalDeclarationListModel::Father)).toString(), QStringLiteral("Mohan"));
    EXPECT_EQ(model.data(model.index(row, PortalDeclarationListModel::Designation)).toString(), QStringLiteral("Accountant"));
    EXPECT_EQ(model.data(model.index(1, PortalDeclarationListModel::Designation)).toString(), QString());
    EXPECT_EQ(model.headerData(PortalDeclarationListModel::EmpName, Qt::Horizontal).toString(), QStringLiteral("Emp Name"));

    EXPECT_EQ(model.load(ctxFor(2026), portalDb, false), PortalDeclStatus::NoRight);
    EXPECT_EQ(model.rowCount(), 0);
}

// A portal whose declaration rows were written with a year of their own (an earlier layout of these
// tables, or a site that writes one) is read the same: the year column is neither needed nor read.
TEST_P(PortalDeclarationTest, RowsWrittenWithAYearColumnAreReadWhateverTheYear)
{
    for (const char* table : {"DECL", "DECLINVEST", "DECLRENT"})
        portalDb.exec(QStringLiteral("ALTER TABLE %1 ADD FIN_YEAR INT").arg(QLatin1String(table)));
    ASSERT_TRUE(portal::upgradePortalDatabase(portalDb).failures.isEmpty());
    portalDb.exec(QStringLiteral("INSERT INTO DECL (COMPANY_CODE, FIN_YEAR, EMP_ID, LIC_AMT) VALUES ('PQR', 2024, ?, 4000)"), {asha});
    portalDb.exec(QStringLiteral("INSERT INTO DECL (COMPANY_CODE, EMP_ID, LIC_AMT) VALUES ('PQR', ?, 5000)"), {bina});
    for (const int year : {2025, 2026}) {
        PortalDeclarationListModel model;
        ASSERT_EQ(model.load(ctxFor(year), portalDb, true), PortalDeclStatus::Done);
        EXPECT_EQ(model.ids(), (QList<int>{asha, bina})) << year;
        EXPECT_EQ(readPortalDeclaration(ctxFor(year), portalDb, SavingsRules::load(), asha, true).detail.values.value(QStringLiteral("LIC_AMT")),
                  QStringLiteral("4000"))
            << year;
    }
}

TEST_P(PortalDeclarationTest, DetailReadsTheDeclarationBack)
{
    decl(QStringLiteral("PQR"), asha,
         QStringLiteral("RENT_NAME1, RENT_CITY1, RENT_TOTAL1, RENT_MONTH1, RENT_AMT1, RENTYN1, HOUSE_PURCH_DATE, HOUSE_INT_AMT2, LIC_AMT, YN3, EMAIL"),
         {QStringLiteral("Ravi Kumar, Pune"), QStringLiteral("PUNE"), 8000, 12, 96000, QStringLiteral("Y"), QDate(2019, 7, 15), 1234.5, 25000,
          QStringLiteral("N"), QStringLiteral("asha@example.in")});
    decl(QStringLiteral("PQR"), asha, QStringLiteral("LIC_AMT"), {11111});   // a later row of the same employee: the first stands
    decl(QStringLiteral("XYZ"), asha, QStringLiteral("LIC_AMT"), {22222});
    decl(QStringLiteral("XYZ"), bina, QStringLiteral("LIC_AMT"), {33333});
    record(asha, kFy26, QStringLiteral("New"));
    const SavingsRules rules = SavingsRules::load();

    const PortalDetailResult r = readPortalDeclaration(ctxFor(2026), portalDb, rules, asha, true);
    ASSERT_EQ(r.status, PortalDeclStatus::Done);
    const PortalDeclarationDetail& d = r.detail;
    EXPECT_EQ(d.empName, QStringLiteral("ASHA0001"));
    EXPECT_EQ(d.gender, QStringLiteral("F"));
    EXPECT_EQ(d.pan, QStringLiteral("ABCPA1111A"));
    ASSERT_TRUE(d.declared);
    const std::pair<const char*, const char*> shown[] = {
        {"RENT_NAME1", "Ravi Kumar, Pune"}, {"RENT_CITY1", "PUNE"}, {"RENT_TOTAL1", "8000"}, {"RENT_MONTH1", "12"},
        {"RENT_AMT1", "96000"}, {"RENTYN1", "Y"}, {"HOUSE_PURCH_DATE", "15/07/2019"}, {"HOUSE_LOAN_DATE", ""},
        {"HOUSE_INT_AMT2", "1234.5"}, {"LIC_AMT", "25000"}, {"PF_AMT", "0"}, {"YN3", "N"}, {"EMAIL", "asha@example.in"},
    };
    for (const auto& [column, text] : shown)
        EXPECT_EQ(d.values.value(QLatin1String(column), QStringLiteral("<missing>")), QString::fromUtf8(text)) << column;
    EXPECT_EQ(d.values.size(), portalDetailColumns().size());

    // The note is the one the savings entry form shows for the employee.
    SavingsEntryModel entry;
    ASSERT_TRUE(entry.load(ctxFor(2026), rules, asha));
    EXPECT_FALSE(entry.ignoredNote().isEmpty());
    EXPECT_EQ(d.regimeNote, entry.ignoredNote());

    // Bina declared only for another company: general information, no declaration.
    record(bina, kFy26, QStringLiteral("Old"));
    const PortalDetailResult b = readPortalDeclaration(ctxFor(2026), portalDb, rules, bina, true);
    // The captions follow the open year and the law in force, with the 2025 Act's sections beside the old ones.
    const std::pair<const char*, const char*> captions[] = {
        {"year80C", "To be paid/ invested during the F.Y.2026-27"},
        {"reimbursementHeading", "Gross Amount To Be Paid/Availed Up to 31.03.2027 "},
        {"limit80C", "( Subject to maximum of Rs 1,50,000 )"},
        {"line80D", "Medi claim policy premium payable   (U/s 80D)- up to Rs. 25,000/- "},
        {"frame5", "5. Deduction Claimed U/sec. , 80C / 123, 80CCC."},
    };
    for (const auto& [k, text] : captions)
        EXPECT_EQ(b.detail.captions.value(QLatin1String(k)), QString::fromUtf8(text)) << k;
    EXPECT_TRUE(b.detail.regimeNote.isEmpty());
    ASSERT_EQ(b.status, PortalDeclStatus::Done);
    EXPECT_EQ(b.detail.empName, QStringLiteral("BINA0002"));
    EXPECT_FALSE(b.detail.declared);
    EXPECT_TRUE(b.detail.values.isEmpty());
    // Another year's company database shows the same declaration.
    for (const int year : {2025, 2027})
        EXPECT_EQ(readPortalDeclaration(ctxFor(year), portalDb, rules, asha, true).detail.values.value(QStringLiteral("LIC_AMT")), QStringLiteral("25000"))
            << year;
}

TEST_P(PortalDeclarationTest, DetailRefusesWithoutRightOrLocation)
{
    decl(QStringLiteral("PQR"), chet, QStringLiteral("LIC_AMT"), {5000});
    const SavingsRules rules = SavingsRules::load();
    struct Case {
        const char* name;
        int emp;
        QList<int> locations;
        bool mayView;
        PortalDeclStatus expected;
    };
    const Case cases[] = {
        {"allowed", 0, {2}, true, PortalDeclStatus::Done},
        {"no right to view", 0, {}, false, PortalDeclStatus::NoRight},
        {"employee outside the allotted locations", 0, {1}, true, PortalDeclStatus::NotFound},
        {"no such employee", 9999, {}, true, PortalDeclStatus::NotFound},
    };
    for (const Case& c : cases) {
        const PortalDetailResult r = readPortalDeclaration(ctxFor(2026, QStringLiteral("PQR"), c.locations), portalDb, rules, c.emp ? c.emp : chet, c.mayView);
        EXPECT_EQ(r.status, c.expected) << c.name;
        EXPECT_EQ(r.detail.values.value(QStringLiteral("LIC_AMT")), c.expected == PortalDeclStatus::Done ? QStringLiteral("5000") : QString()) << c.name;
    }
}

TEST_P(PortalDeclarationTest, DetailShowsTextAmountsAsWritten)
{
    if (backend() != db::Backend::SQLite)
        GTEST_SKIP() << "a PostgreSQL float column holds no text";
    decl(QStringLiteral("PQR"), asha, QStringLiteral("LIC_AMT, PF_AMT"), {QStringLiteral("1,50,000"), QStringLiteral("about 5000")});
    const PortalDetailResult r = readPortalDeclaration(ctxFor(2026), portalDb, SavingsRules::load(), asha, true);
    EXPECT_EQ(r.detail.values.value(QStringLiteral("LIC_AMT")), QStringLiteral("1,50,000"));
    EXPECT_EQ(r.detail.values.value(QStringLiteral("PF_AMT")), QStringLiteral("about 5000"));
}

// The portal of the export test: Asha and Bina declared under PQR; Dev has left before 2026-27;
// Chet lies in location 2; employee 9999 is no employee here.
class PortalExportTest : public PortalDeclarationTest {
protected:
    void SetUp() override
    {
        PortalDeclarationTest::SetUp();
        if (IsSkipped())
            return;
        // The previous year's heads were made first, as a company's years come.
        oldPpf = investHead(kFy25, QStringLiteral("PPF"), QStringLiteral("80C"));
        oldMediclaim = investHead(kFy25, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"));
        ppf = investHead(kFy26, QStringLiteral("PPF"), QStringLiteral("80C"));
        lta = investHead(kFy26, QStringLiteral("Leave Travel"), QStringLiteral("Section-10"));
        nps = investHead(kFy26, QStringLiteral("NPS Own"), QStringLiteral("80CCD(1B)"));
        mediclaim = investHead(kFy26, QStringLiteral("Mediclaim"), QStringLiteral("80D To 80U"), 25000);
        eduLoan = investHead(kFy26, QStringLiteral("Education Loan"), QStringLiteral("80D To 80U"));
        donation = investHead(kFy26, QStringLiteral("Donation"), QStringLiteral("80D To 80U"));

        for (int emp : {asha, bina, chet, dev, 9999})
            portalEmp(QStringLiteral("PQR"), emp, QStringLiteral("Portal %1").arg(emp), emp == dev ? QDate(2025, 1, 31) : QDate());
        portalEmp(QStringLiteral("XYZ"), asha, QStringLiteral("Other Company Asha"));
        decl(QStringLiteral("PQR"), asha, QStringLiteral("HOUSE_INT_AMT1, HOUSE_INT_AMT2, HOUSE_INT_AMT4, LTC_AMT, LTC_REMARK"),
             {100000, 50000, 25000, 18000, QStringLiteral(" Trip to Kochi ")});
        decl(QStringLiteral("PQR"), bina);
        decl(QStringLiteral("PQR"), chet);
        decl(QStringLiteral("PQR"), dev);
        decl(QStringLiteral("PQR"), 9999);
        decl(QStringLiteral("PQR"), asha, QStringLiteral("LTC_AMT"), {77777});   // a later row of the same employee: the first stands
        decl(QStringLiteral("XYZ"), asha, QStringLiteral("LTC_AMT"), {88888});

        invest(QStringLiteral("PQR"), asha, ppf, 150000);
        invest(QStringLiteral("PQR"), asha, ppf, 1);          // a second row of the head: the first stands
        invest(QStringLiteral("PQR"), asha, nps, 50000);      // a section the first worksheet does not hold
        invest(QStringLiteral("PQR"), asha, donation, 6000);
        invest(QStringLiteral("PQR"), asha, mediclaim, 30000);
        invest(QStringLiteral("PQR"), asha, oldPpf, 44444);   // another year's head
        invest(QStringLiteral("XYZ"), asha, lta, 66666);      // another company's declaration
        invest(QStringLiteral("PQR"), bina, lta, 20000);
        invest(QStringLiteral("PQR"), chet, ppf, 9000);

        rent(QStringLiteral("PQR"), asha, QDate(2026, 5, 1), 12000);
        rent(QStringLiteral("PQR"), asha, QDate(2027, 3, 1), 13000, QStringLiteral("BCDPF2345G"));
        rent(QStringLiteral("PQR"), asha, QDate(2026, 3, 1), 99999);   // a month of the year before
        rent(QStringLiteral("XYZ"), asha, QDate(2026, 7, 1), 88888);
    }

    int ppf = 0, lta = 0, nps = 0, mediclaim = 0, eduLoan = 0, donation = 0, oldPpf = 0, oldMediclaim = 0;
};

TEST_P(PortalExportTest, WritesTheSavingsLayoutCellByCell)
{
    // Era is on the portal but declared nothing: she is not listed.
    const int era = employee(QStringLiteral("ERA00005"), QDate(1992, 2, 2));
    portalEmp(QStringLiteral("PQR"), era, QStringLiteral("Portal Era"));
    // Fay left the company before the year, while the portal has her in service: she is listed
    // with her code cell empty, as is 9999, whom the company does not hold.
    const int fay = employee(QStringLiteral("FAY00006"), QDate(1991, 1, 1), QDate(2015, 1, 1), QDate(2026, 3, 31));
    portalEmp(QStringLiteral("PQR"), fay, QStringLiteral("Portal Fay"));
    decl(QStringLiteral("PQR"), fay, QStringLiteral("LTC_AMT"), {4000});
    invest(QStringLiteral("PQR"), fay, ppf, 7000);
    ASSERT_LT(fay, 9999);
    // The portal's texts travel as held, blanks and letter case included.
    portalDb.exec(QStringLiteral("INSERT INTO DECLRENT (COMPANY_CODE, EMP_ID, MONTH, AMOUNT, CITY_TYPE, LANDLORD_NAME, LANDLORD_PAN) "
                                 "VALUES ('PQR', ?, ?, 9000, ' n ', ' Sita Devi ', 'bcdpf2345g ')"),
                  {bina, QDate(2026, 6, 1)});
    const QString out = file("portal.xlsx");
    const PortalExportResult r = exportPortalDeclarations(ctxFor(2026), portalDb, {out, true});
    ASSERT_EQ(r.status, PortalDeclStatus::Done) << r.message.toStdString() << "";
    EXPECT_EQ(r.employees, 5);   // Asha, Bina, Chet, Fay, 9999
    // Dev had left before the year in the portal too: he is not listed.
    EXPECT_EQ(QFile::permissions(out) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    const workbook::Workbook book = workbook::Workbook::open(out);
    ASSERT_GE(book.sheetCount(), 5);
    const auto& s1 = book.sheets()[0];
    const auto& s2 = book.sheets()[1];
    const auto& s3 = book.sheets()[2];
    const auto& s4 = book.sheets()[3];
    const auto& s5 = book.sheets()[4];
    struct CellCase {
        const workbook::Sheet* sheet;
        const char* address;
        QVariant expected;   // null: the cell is empty
    };
    const CellCase cells[] = {
        // Worksheet 1: the year's heads of 80C, 80CCC, 80CCF and Section-10, by name.
        {&s1, "I1", QStringLiteral("LEAVE TRAVEL")}, {&s1, "J1", QStringLiteral("PPF")}, {&s1, "K1", {}},
        {&s1, "A2", QStringLiteral("ASHA0001")}, {&s1, "B2", QStringLiteral("Portal %1").arg(asha)}, {&s1, "I2", {}}, {&s1, "J2", 150000.0},
        {&s1, "A3", QStringLiteral("BINA0002")}, {&s1, "I3", 20000.0}, {&s1, "J3", {}},
        {&s1, "A4", QStringLiteral("CHET0003")}, {&s1, "J4", 9000.0},
        {&s1, "A5", {}}, {&s1, "B5", QStringLiteral("Portal Fay")}, {&s1, "J5", 7000.0},
        {&s1, "A6", {}}, {&s1, "B6", QStringLiteral("Portal 9999")}, {&s1, "A7", {}}, {&s1, "B7", {}},
        {&s2, "A6", {}}, {&s2, "B6", QStringLiteral("Portal Fay")}, {&s2, "A7", {}}, {&s2, "B7", QStringLiteral("Portal 9999")},
        {&s3, "A6", {}}, {&s3, "B6", QStringLiteral("Portal Fay")}, {&s3, "A7", {}}, {&s3, "B7", QStringLiteral("Portal 9999")},
        {&s5, "A6", {}}, {&s5, "B6", QStringLiteral("Portal Fay")}, {&s5, "AD6", 4000.0},
        {&s5, "A7", {}}, {&s5, "B7", QStringLiteral("Portal 9999")}, {&s5, "B8", {}},
        // Worksheet 2: 80D to 80U by name, each amount in its head's first column.
        // Every 80D to 80U head of the company database, of whichever year: 2025-26's Mediclaim
        // (made first) before 2026-27's.
        {&s2, "I1", QStringLiteral("DONATION")}, {&s2, "L1", QStringLiteral("EDUCATION LOAN")}, {&s2, "O1", QStringLiteral("MEDICLAIM")},
        {&s2, "R1", QStringLiteral("MEDICLAIM")}, {&s2, "U1", {}}, {&s2, "A3", QStringLiteral("ASHA0001")}, {&s2, "I3", 6000.0},
        {&s2, "J3", {}}, {&s2, "L3", {}}, {&s2, "O3", {}}, {&s2, "R3", 30000.0},
        // One amount per head: row 2 carries no amount captions.
        {&s2, "I2", {}}, {&s2, "J2", {}}, {&s2, "K2", {}}, {&s2, "R2", {}}, {&s2, "A2", QStringLiteral("Emp Code")},
        // Worksheet 3: each month in its own block; the other year's and company's rows stay out.
        {&s3, "A3", QStringLiteral("ASHA0001")}, {&s3, "I3", {}}, {&s3, "M3", 12000.0}, {&s3, "N3", QStringLiteral("M")},
        {&s3, "O3", QStringLiteral("Ravi Kumar")}, {&s3, "P3", QStringLiteral("ABCPE1234F")}, {&s3, "Q3", {}}, {&s3, "U3", {}},
        {&s3, "BA3", 13000.0}, {&s3, "BD3", QStringLiteral("BCDPF2345G")}, {&s3, "A4", QStringLiteral("BINA0002")}, {&s3, "M4", {}},
        {&s3, "Q4", 9000.0}, {&s3, "R4", QStringLiteral(" n ")}, {&s3, "S4", QStringLiteral(" Sita Devi ")}, {&s3, "T4", QStringLiteral("bcdpf2345g ")},
        // Worksheet 4 is not written.
        {&s4, "A3", {}},
        // Worksheet 5: the interest as a loss from house property, the leave travel after the imported columns.
        {&s5, "A3", QStringLiteral("ASHA0001")}, {&s5, "J3", -175000.0}, {&s5, "I3", {}}, {&s5, "R3", {}}, {&s5, "S3", {}},
        {&s5, "AD3", 18000.0}, {&s5, "AE3", QStringLiteral(" Trip to Kochi ")}, {&s5, "J4", 0.0}, {&s5, "AD4", 0.0}, {&s5, "AE4", {}},
        {&s5, "AD2", QStringLiteral("LTC Amount")},
    };
    for (const CellCase& c : cells) {
        const workbook::Cell& cell = c.sheet->cell(QString::fromLatin1(c.address));
        if (c.expected.isNull()) {
            EXPECT_TRUE(cell.isEmpty() || cell.toString().isEmpty()) << c.address << " holds " << cell.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::Double) {
            EXPECT_EQ(cell.kind, workbook::CellKind::Number) << c.address;
            EXPECT_DOUBLE_EQ(cell.value.toDouble(), c.expected.toDouble()) << c.address;
        } else {
            EXPECT_EQ(cell.toString(), c.expected.toString()) << c.address;
        }
    }
}

// Another financial year's company database exports the same declarations: under that year's
// heads, with the rent of that year's months.
TEST_P(PortalExportTest, AnotherYearsDatabaseExportsTheSameDeclarations)
{
    const QString out = file("portal-2025.xlsx");
    const PortalExportResult r = exportPortalDeclarations(ctxFor(2025), portalDb, {out, true});
    ASSERT_EQ(r.status, PortalDeclStatus::Done) << r.message.toStdString();
    EXPECT_EQ(r.employees, 4);   // Asha, Bina, Chet and 9999; Dev had left before this year too
    const workbook::Workbook book = workbook::Workbook::open(out);
    const auto& s1 = book.sheets()[0];
    const auto& s3 = book.sheets()[2];
    const auto& s5 = book.sheets()[4];
    EXPECT_EQ(s1.text(QStringLiteral("I1")), QStringLiteral("PPF"));             // the year's one head of the first sheet
    EXPECT_DOUBLE_EQ(s1.cell(QStringLiteral("I2")).value.toDouble(), 44444);      // Asha's amount of that head
    EXPECT_DOUBLE_EQ(s3.cell(QStringLiteral("BA3")).value.toDouble(), 99999);     // March 2026
    EXPECT_TRUE(s3.cell(QStringLiteral("M3")).isEmpty());                         // May 2026 is the next year's
    EXPECT_DOUBLE_EQ(s5.cell(QStringLiteral("J3")).value.toDouble(), -175000);    // the same declaration
    EXPECT_DOUBLE_EQ(s5.cell(QStringLiteral("AD3")).value.toDouble(), 18000);
}

TEST_P(PortalExportTest, TheSavingsImportReadsTheExportBack)
{
    const QString out = file("portal.xlsx");
    ASSERT_EQ(exportPortalDeclarations(ctxFor(2026), portalDb, {out, true}).status, PortalDeclStatus::Done);
    const ImportResult in = importSavings(ctxFor(2026), {out, true});
    ASSERT_EQ(in.status, WorkbookStatus::Done) << in.message.toStdString() << (in.refused.isEmpty() ? "" : in.refused.first().reason.toStdString());
    EXPECT_EQ(in.employees, 3);
    Declaration d = readDeclaration(ctxFor(2026), asha).value();
    EXPECT_DOUBLE_EQ(headNamed(d, QStringLiteral("PPF")).amount, 150000);
    EXPECT_DOUBLE_EQ(headNamed(d, QStringLiteral("Mediclaim")).gross, 30000);
    EXPECT_DOUBLE_EQ(d.rent[1].amount, 12000);   // May
    EXPECT_EQ(d.rent[1].landlordPan, QStringLiteral("ABCPE1234F"));
    EXPECT_DOUBLE_EQ(d.rent[2].amount, 0);       // June: declared for nobody
    EXPECT_DOUBLE_EQ(d.rent[0].amount, 0);       // April: the year before's March stayed out
    EXPECT_DOUBLE_EQ(d.rent[11].amount, 13000);  // March
    EXPECT_DOUBLE_EQ(f16(asha, "HOUSE_INCOME", kFy26), -175000);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAVING WHERE FY_ID = ?"), {kFy25}), 0);
}

TEST_P(PortalExportTest, RefusesWithoutRightAndKeepsToTheLocations)
{
    const QString none = file("none.xlsx");
    EXPECT_EQ(exportPortalDeclarations(ctxFor(2026), portalDb, {none, false}).status, PortalDeclStatus::NoRight);
    EXPECT_FALSE(QFile::exists(none));

    const QString out = file("loc1.xlsx");
    const PortalExportResult r = exportPortalDeclarations(ctxFor(2026, QStringLiteral("PQR"), {1}), portalDb, {out, true});
    ASSERT_EQ(r.status, PortalDeclStatus::Done);
    EXPECT_EQ(r.employees, 2);
    const workbook::Workbook book = workbook::Workbook::open(out);
    for (int s : {0, 1, 2, 4}) {
        const workbook::Sheet& sheet = book.sheets()[size_t(s)];
        const int first = firstDataRow(s + 1);
        EXPECT_EQ(sheet.text(first, 1), QStringLiteral("ASHA0001")) << s;
        EXPECT_EQ(sheet.text(first + 1, 1), QStringLiteral("BINA0002")) << s;
        EXPECT_EQ(sheet.text(first + 2, 1), QString()) << s;
    }

    // A user whose locations hold nobody who declared gets the headings alone.
    const QString empty = file("loc99.xlsx");
    const PortalExportResult e = exportPortalDeclarations(ctxFor(2026, QStringLiteral("PQR"), {99}), portalDb, {empty, true});
    ASSERT_EQ(e.status, PortalDeclStatus::Done) << e.message.toStdString();
    EXPECT_EQ(e.employees, 0);
    const workbook::Workbook headings = workbook::Workbook::open(empty);
    EXPECT_FALSE(headings.sheets()[0].text(1, kFirstValueColumn).isEmpty());
    for (int s : {0, 1, 2, 4})
        EXPECT_TRUE(headings.sheets()[size_t(s)].text(firstDataRow(s + 1), 1).isEmpty()) << s;

    // The other company on the same portal exports only its own declaration.
    const QString other = file("xyz.xlsx");
    const PortalExportResult x = exportPortalDeclarations(ctxFor(2026, QStringLiteral("XYZ")), portalDb, {other, true});
    ASSERT_EQ(x.status, PortalDeclStatus::Done);
    EXPECT_EQ(x.employees, 1);
    const workbook::Workbook xbook = workbook::Workbook::open(other);
    EXPECT_EQ(xbook.sheets()[4].text(3, 2), QStringLiteral("Other Company Asha"));
    EXPECT_DOUBLE_EQ(xbook.sheets()[4].cell(QStringLiteral("AD3")).value.toDouble(), 88888);
    EXPECT_DOUBLE_EQ(xbook.sheets()[0].cell(QStringLiteral("I2")).value.toDouble(), 66666);
    EXPECT_DOUBLE_EQ(xbook.sheets()[2].cell(QStringLiteral("U3")).value.toDouble(), 88888);   // July
    EXPECT_TRUE(xbook.sheets()[2].cell(QStringLiteral("M3")).isEmpty());
}

TEST_P(PortalExportTest, ReadsGroupedTextAmountsAndWritesOthersAsTheyAre)
{
    if (backend() != db::Backend::SQLite)
        GTEST_SKIP() << "a PostgreSQL float column holds no text";
    portalDb.exec(QStringLiteral("UPDATE DECLINVEST SET AMOUNT = '1,50,000' WHERE EMP_ID = ? AND HEAD_ID = ? AND AMOUNT = 20000"), {bina, lta});
    const QString good = file("grouped.xlsx");
    ASSERT_EQ(exportPortalDeclarations(ctxFor(2026), portalDb, {good, true}).status, PortalDeclStatus::Done);
    EXPECT_DOUBLE_EQ(workbook::Workbook::open(good).sheets()[0].cell(QStringLiteral("I3")).value.toDouble(), 150000);

    // Any other text is the number it begins with; a figure beyond the amount limit goes in as
    // the portal holds it.
    portalDb.exec(QStringLiteral("UPDATE DECLINVEST SET AMOUNT = '1.50 lakh' WHERE EMP_ID = ? AND HEAD_ID = ?"), {bina, lta});
    const QString lakh = file("lakh.xlsx");
    ASSERT_EQ(exportPortalDeclarations(ctxFor(2026), portalDb, {lakh, true}).status, PortalDeclStatus::Done);
    EXPECT_EQ(workbook::Workbook::open(lakh).sheets()[0].cell(QStringLiteral("I3")).kind, workbook::CellKind::Number);
    EXPECT_DOUBLE_EQ(workbook::Workbook::open(lakh).sheets()[0].cell(QStringLiteral("I3")).value.toDouble(), 1.5);

    portalDb.exec(QStringLiteral("UPDATE DECLINVEST SET AMOUNT = '5000000000 Rs' WHERE EMP_ID = ? AND HEAD_ID = ?"), {bina, lta});
    const QString bad = file("bad.xlsx");
    const PortalExportResult r = exportPortalDeclarations(ctxFor(2026), portalDb, {bad, true});
    ASSERT_EQ(r.status, PortalDeclStatus::Done) << r.message.toStdString();
    const workbook::Workbook book = workbook::Workbook::open(bad);
    EXPECT_EQ(book.sheets()[0].text(3, 1), QStringLiteral("BINA0002"));
    EXPECT_EQ(book.sheets()[0].cell(QStringLiteral("I3")).kind, workbook::CellKind::Text);
    EXPECT_EQ(book.sheets()[0].text(QStringLiteral("I3")), QStringLiteral("5000000000 Rs"));

    // The savings import names that row and stores the others.
    const ImportResult in = importSavings(ctxFor(2026), {bad, true});
    ASSERT_EQ(in.status, WorkbookStatus::Done) << in.message.toStdString();
    ASSERT_EQ(in.refused.size(), 1);
    EXPECT_EQ(in.refused.first().sheet, 1);
    EXPECT_EQ(in.refused.first().row, 3);
    EXPECT_TRUE(in.refused.first().reason.contains(QStringLiteral("Leave Travel"), Qt::CaseInsensitive)) << in.refused.first().reason.toStdString();
    EXPECT_TRUE(in.refused.first().reason.contains(QStringLiteral("can't be above 999999999.99..."))) << in.refused.first().reason.toStdString();
}

// The regime an employee chooses on the portal: the detail view shows it by the
// year's law and notes what it ignores; the export carries it in AF, and the savings import keeps
// it on the tax record for the tax run.
TEST_P(PortalExportTest, TheRegimeChosenOnThePortalReachesTheTaxRecord)
{
    portalDb.exec(QStringLiteral("UPDATE DECL SET TAX_REGIME = 'OLD' WHERE COMPANY_CODE = 'PQR' AND EMP_ID = ?"), {asha});
    portalDb.exec(QStringLiteral("UPDATE DECL SET TAX_REGIME = 'new' WHERE COMPANY_CODE = 'PQR' AND EMP_ID = ?"), {bina});
    record(asha, kFy26);   // nothing kept yet: the new regime of the year would apply
    const SavingsRules rules = SavingsRules::load();

    const PortalDetailResult d = readPortalDeclaration(ctxFor(2026), portalDb, rules, asha, true);
    ASSERT_EQ(d.status, PortalDeclStatus::Done);
    EXPECT_EQ(d.detail.values.value(QStringLiteral("TAX_REGIME")), QStringLiteral("Old"));
    EXPECT_TRUE(d.detail.regimeNote.isEmpty()) << d.detail.regimeNote.toStdString();   // the old regime counts everything
    const PortalDetailResult b = readPortalDeclaration(ctxFor(2026), portalDb, rules, bina, true);
    EXPECT_EQ(b.detail.values.value(QStringLiteral("TAX_REGIME")), QStringLiteral("New (section 202)"));
    EXPECT_TRUE(b.detail.regimeNote.contains(QStringLiteral("Chapter VI-A"))) << b.detail.regimeNote.toStdString();

    const QString out = file("regime.xlsx");
    const PortalExportResult r = exportPortalDeclarations(ctxFor(2026), portalDb, {out, true});
    ASSERT_EQ(r.status, PortalDeclStatus::Done) << r.message.toStdString() << "";
    {
        const workbook::Workbook book = workbook::Workbook::open(out);
        const workbook::Sheet& s5 = book.sheets()[4];
        EXPECT_EQ(s5.text(2, kRegimeColumn), QStringLiteral("Tax Regime [Old/New]"));
        EXPECT_EQ(s5.text(3, 1), QStringLiteral("ASHA0001"));
        EXPECT_EQ(s5.text(3, kRegimeColumn), QStringLiteral("Old"));
        EXPECT_EQ(s5.text(4, kRegimeColumn), QStringLiteral("New"));
        EXPECT_TRUE(s5.cell(5, kRegimeColumn).isEmpty());   // Chet chose nothing
    }
    const ImportResult in = importSavings(ctxFor(2026), {out, true});
    ASSERT_EQ(in.status, WorkbookStatus::Done) << in.message.toStdString() << (in.refused.isEmpty() ? "" : in.refused.first().reason.toStdString());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ? AND FY_ID = ?"), {asha, kFy26}).toString(), QStringLiteral("OLD"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ? AND FY_ID = ?"), {bina, kFy26}).toString(), QStringLiteral("NEW"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ? AND FY_ID = ?"), {chet, kFy26}).toString(), QString());

    // A regime that is neither goes in as the portal holds it; the import names the row and
    // leaves the regime kept.
    portalDb.exec(QStringLiteral("UPDATE DECL SET TAX_REGIME = 'MAYBE' WHERE COMPANY_CODE = 'PQR' AND EMP_ID = ?"), {bina});
    const QString bad = file("bad-regime.xlsx");
    const PortalExportResult written = exportPortalDeclarations(ctxFor(2026), portalDb, {bad, true});
    ASSERT_EQ(written.status, PortalDeclStatus::Done) << written.message.toStdString();
    EXPECT_EQ(workbook::Workbook::open(bad).sheets()[4].text(4, kRegimeColumn), QStringLiteral("MAYBE"));
    const ImportResult again = importSavings(ctxFor(2026), {bad, true});
    ASSERT_EQ(again.refused.size(), 1);
    EXPECT_EQ(again.refused.first().sheet, 5);
    EXPECT_TRUE(again.refused.first().reason.contains(QStringLiteral("MAYBE"))) << again.refused.first().reason.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TAX_REGIME FROM FORM16 WHERE EMP_ID = ? AND FY_ID = ?"), {bina, kFy26}).toString(), QStringLiteral("NEW"));
}

ZORV_INSTANTIATE_BACKENDS(PortalDeclarationTest);
ZORV_INSTANTIATE_BACKENDS(PortalExportTest);

} // namespace
