#include "tests/portal/documents/documentfixture.h"

#include "foundation/context/settingnumbers.h"
#include "platform/paths/paths.h"
#include "portal/documents/writers/documentwriters.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

namespace zorv::test {
namespace {

using portal::UploadContext;
using portal::UploadOutcome;

TEST_P(DocumentUploadTest, SettingFortySixSelectsTheHtmlSlipOnlyWhenItIsACapitalY)
{
    FakeWriter fake;
    portal::registerDocumentUploadRoutines({fake.writer(), {}, {}});
    const portal::UploadRoutine routine = portal::uploadRoutine(QStringLiteral("OSALARY_SLIP"));
    ASSERT_TRUE(bool(routine));
    startFtp();
    const std::pair<const char*, bool> cases[] = {{"Y", true}, {"y", false}, {"YES", false}, {"", false}, {"N", false}};
    for (const auto& [value, html] : cases) {
        portalDb.execute(QStringLiteral("DELETE FROM SSLIP"));
        fake.asked->clear();
        UploadContext u = upload();
        u.payroll.settings.setText(Setting::SalarySlipUploadOnWebInHTMLFormatYN, QString::fromLatin1(value));
        const UploadOutcome out = routine(u);
        EXPECT_TRUE(out.ok) << value << said(out);
        EXPECT_EQ(out.written, 4) << value;
        EXPECT_EQ(fake.asked->isEmpty(), html) << value;
        const int pages = portalDb.scalar(QStringLiteral("SELECT COUNT(*) FROM SSLIP WHERE FILE_PATH = '' AND REMARK <> ''")).toInt();
        EXPECT_EQ(pages, html ? 4 : 0) << value;
    }
}

TEST_P(DocumentUploadTest, TheHtmlSlipShowsTheMonthsOwnAmountsAndReplacesThePdfRow)
{
    db().execute(QStringLiteral("UPDATE ATT SET NET_EARNING = ? WHERE EMP_ID = ?"), {1282567.5, asha});
    db().execute(QStringLiteral("UPDATE EMP SET FATHER = ? WHERE EMP_ID = ?"), {QStringLiteral("R. Rao <b>&"), asha});
    portalDb.execute(QStringLiteral("INSERT INTO SSLIP (COMPANY_CODE, MONTH, EMP_ID, FILE_PATH) VALUES ('AB', ?, ?, '../zorv/old.PDF')"),
                     {june, asha});
    UploadContext u = upload();
    const UploadOutcome out = portal::uploadSalarySlipPages(u);
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 4);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 4);
    const auto row = portalDb.row(QStringLiteral("SELECT FILE_PATH, REMARK FROM SSLIP WHERE COMPANY_CODE = 'AB' AND EMP_ID = ?"), {asha});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(0).toString(), QString());
    const QString page = row->value(1).toString();
    EXPECT_EQ(page, page.trimmed());
    EXPECT_TRUE(page.contains(QStringLiteral("R. Rao &lt;b&gt;&amp;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>&")));
    // HRA paid 50,000.50 of which 500 are arrears: the earning shown is the month's own 49,500.50,
    // and every line is listed, the notional conveyance too; the net is the stored net.
    EXPECT_EQ(cellAfter(page, QStringLiteral("HRA")), QStringLiteral("50000.50"));
    EXPECT_EQ(cellAfter(page, QStringLiteral("50000.50")), QStringLiteral("49500.50"));
    const double earnings = cellAfter(page, QStringLiteral("Total Earnings")).toDouble();
    const double deductions = cellAfter(page, QStringLiteral("Total Deductions")).toDouble();
    EXPECT_DOUBLE_EQ(earnings, 1234567 + 49500.5 + 1600);
    EXPECT_DOUBLE_EQ(deductions, 1800 + 200);
    EXPECT_DOUBLE_EQ(cellAfter(page, QStringLiteral("Net Salary:")).toDouble(), 1282567.5);

    // A second run rewrites the same rows.
    ASSERT_TRUE(portal::uploadSalarySlipPages(u).ok);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 4);
}

TEST_P(DocumentUploadTest, ComputationSheetsAsPagesComeFromOneTaxRun)
{
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
    UploadContext u = upload();
    u.filter.employees = {QStringLiteral("Asha Rao")};
    const UploadOutcome out = portal::uploadComputationPages(u);
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 1);
    const auto row = portalDb.row(QStringLiteral("SELECT FILE_PATH, REMARK, EMP_ID FROM COMPSHEET WHERE COMPANY_CODE = 'AB'"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(2).toInt(), asha);
    EXPECT_EQ(row->value(0).toString(), QString());
    const QString page = row->value(1).toString();
    EXPECT_TRUE(page.contains(QStringLiteral("Computation Sheet For The Financial Year 2024-2025")));
    EXPECT_FALSE(page.contains(QStringLiteral("No income-tax computation of the year for this employee.")));
    EXPECT_TRUE(page.contains(QStringLiteral("Health and Education Cess")));
}

TEST_P(DocumentUploadTest, ComputationSheetsSavedLocallyLeaveThePortalAlone)
{
    db().execute(QStringLiteral("UPDATE EDPS SET TAXABLE = 1 WHERE E_D = 'E'"));
    UploadContext u = upload();
    u.portal = db::Database();   // "Save Local": the run does not open the portal
    u.choices.saveLocal = true;
    u.filter.employees = {QStringLiteral("Asha Rao"), QStringLiteral("Meena Shah")};
    // The file is named as every employee document of the month: prefix, id twice, birth day,
    // joining year, designation, birth month, father's initial, joining year, department, birth
    // month, the name's fourth letter, "C", the months from birth to joining (12 x 30 - 4 = 356),
    // the month; dots and blanks gone.
    u.payroll.settings.setText(Setting::CompanyCodeToPrintWithEmployeeCode, QStringLiteral("P.Q R"));
    db().execute(QStringLiteral("UPDATE EMP SET DOB = ?, DOJ = ?, DESIG = 7, DEPT = 3, FATHER = 'Mohan' WHERE EMP_ID IN (?, ?)"),
                 {db::dateParam(QDate(1990, 8, 15)), db::dateParam(QDate(2020, 4, 1)), asha, meena});
    const QString id = QString::number(asha);
    const QString ashaFile = QStringLiteral("PQR") + id + id + QStringLiteral("15207") + QStringLiteral("08M203") + QStringLiteral("08aC356240601.PDF");
    const UploadOutcome out = portal::uploadComputationPdfs(u, portal::reportDocumentWriters());
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 0);
    ASSERT_EQ(out.files.size(), 2);
    EXPECT_EQ(out.files.first(), paths::userOutputFolder(QStringLiteral("CLERK")) + ashaFile);
    for (const QString& f : out.files) {
        EXPECT_TRUE(f.startsWith(paths::userOutputFolder(QStringLiteral("CLERK")))) << f.toStdString();
        EXPECT_TRUE(pdfText(f).contains(QStringLiteral("Computation"))) << f.toStdString();
    }
    const QString sheet = pdfText(out.files.first());
    EXPECT_TRUE(sheet.contains(QStringLiteral("Asha Rao")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("Meena Shah")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Computation Sheet For The Financial Year 2024-2025")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Salary slip for the month of June - 2024"))) << "the sheet carries the month's slip";
    EXPECT_EQ(rowCount(QStringLiteral("COMPSHEET")), 0);
    EXPECT_TRUE(workFoldersLeft().isEmpty());
}

TEST_P(DocumentUploadTest, Form16FilesAreMatchedByPanAndYearOrByTheEmployeesName)
{
    startFtp();
    const std::pair<int, const char*> pans[] = {{asha, "AAAPA1111A"}, {ravi, "BBBPB2222B"}, {meena, "CCCPC3333C"}, {john, "DDDPD4444D"}};
    for (const auto& [emp, pan] : pans)
        db().execute(QStringLiteral("UPDATE EMP SET PAN_NO = ? WHERE EMP_ID = ?"), {QString::fromLatin1(pan), emp});
    const QString folder = home().path() + QStringLiteral("form16/");
    QDir().mkpath(folder);
    writeFile(folder + QStringLiteral("AAAPA1111A_2024-25.pdf"), "%PDF asha");
    writeFile(folder + QStringLiteral("BBBPB2222B_2023-24.pdf"), "%PDF ravi of last year");
    writeFile(folder + QStringLiteral("cccpc3333c_202425.PDF"), "%PDF meena");
    writeFile(folder + QStringLiteral("ravi kumar.PDF"), "%PDF named");
    writeFile(folder + QStringLiteral("Ravi  Kumar.pdf"), "%PDF doubled blank");
    writeFile(folder + QStringLiteral("AAAPA1111A_FY_2024-25_copy.pdf"), "%PDF asha again");
    writeFile(folder + QStringLiteral("DDDPD4444D_2024-25.txt"), "not a pdf");

    UploadContext u = upload();
    u.form16Folder = folder;
    u.filter.locations = {QStringLiteral("Pune")};   // the panel takes every employee of the user's locations
    const UploadOutcome out = portal::uploadForm16Files(u);
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 3);
    const QMap<int, QString> rows = paths(QStringLiteral("FORM16"), QDate(2025, 3, 1));
    ASSERT_EQ(rows.keys(), (QList<int>{asha, ravi, meena}));
    EXPECT_EQ(db::toDate(portalDb.scalar(QStringLiteral("SELECT MONTH FROM FORM16 WHERE EMP_ID = ?"), {asha})), QDate(2025, 3, 31));
    const std::pair<int, QByteArray> contents[] = {{asha, "%PDF asha"}, {ravi, "%PDF named"}, {meena, "%PDF meena"}};
    for (const auto& [emp, bytes] : contents) {
        const QString path = rows.value(emp);
        ASSERT_TRUE(path.startsWith(QLatin1String("../zorv/Form16/F16_"))) << path.toStdString();
        EXPECT_EQ(ftp->file(QStringLiteral("myzorv/zorv/Form16/") + path.mid(15)), bytes);
    }
    EXPECT_EQ(ftp->files(QStringLiteral("myzorv/zorv/Form16")).size(), 3);
    // Every file not sent is listed with its reason and counted.
    EXPECT_EQ(out.skipped, 4);
    const QStringList expected{
        QStringLiteral("Skipped DDDPD4444D_2024-25.txt : not a PDF file"),
        QStringLiteral("Skipped AAAPA1111A_FY_2024-25_copy.pdf : a second file of E001 Asha Rao; AAAPA1111A_2024-25.pdf was taken"),
        QStringLiteral("Skipped BBBPB2222B_2023-24.pdf : names no employee: neither a PAN with the year 2024-25 nor an employee's name"),
        QStringLiteral("Skipped Ravi  Kumar.pdf : names no employee: neither a PAN with the year 2024-25 nor an employee's name"),
    };
    EXPECT_EQ(out.notices, expected);

    // A rerun sends nothing and says so, each file with its reason; nothing is added.
    const UploadOutcome again = portal::uploadForm16Files(u);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.message, QStringLiteral("No Form 16 file was uploaded."));
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.skipped, 7);
    EXPECT_TRUE(again.notices.contains(QStringLiteral("Skipped ravi kumar.PDF : the Form 16 of E002 Ravi Kumar for the year is already on the portal")))
        << again.notices.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rowCount(QStringLiteral("FORM16")), 3);

    // The user's locations narrow the employees.
    UploadContext pune = upload(QStringLiteral("CD"));
    pune.form16Folder = folder;
    pune.payroll.userLocations = {this->pune};
    const UploadOutcome own = portal::uploadForm16Files(pune);
    EXPECT_EQ(own.written, 2);
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("CD")).keys(), (QList<int>{asha, ravi}));

    // Only the files of the panel's list are looked at.
    UploadContext listed = upload(QStringLiteral("EF"));
    listed.form16Folder = folder;
    listed.form16Files = {QStringLiteral("cccpc3333c_202425.PDF")};
    EXPECT_EQ(portal::uploadForm16Files(listed).written, 1);
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("EF")).keys(), QList<int>{meena});

    // A transfer that fails leaves that employee without a row and the run goes on with the next,
    // "Skip Upload Errors" or not: each one is listed, and tried again by the next run.
    UploadContext refusedFtp = upload(QStringLiteral("IJ"));
    refusedFtp.form16Folder = folder;
    refusedFtp.choices.skipErrors = false;
    refusedFtp.payroll.settings.setText(Setting::FTPPassword, QStringLiteral("wrong"));
    const UploadOutcome failed = portal::uploadForm16Files(refusedFtp);
    EXPECT_EQ(failed.written, 0);
    ASSERT_EQ(failed.failures.size(), 3) << said(failed);
    for (const QString& f : failed.failures)
        EXPECT_TRUE(f.contains(QLatin1String(": Internet - Failed!"))) << f.toStdString();
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("IJ")).size(), 0);

    // A folder with nothing of the year is not a success.
    const QString empty = home().path() + QStringLiteral("empty16/");
    QDir().mkpath(empty);
    UploadContext none = upload(QStringLiteral("GH"));
    none.form16Folder = empty;
    const UploadOutcome nothing = portal::uploadForm16Files(none);
    EXPECT_FALSE(nothing.ok);
    EXPECT_EQ(nothing.written, 0);
    EXPECT_TRUE(nothing.message.startsWith(QStringLiteral("No Form 16 file was found in "))) << nothing.message.toStdString();
}

TEST_P(DocumentUploadTest, LeaveStatementsGoIntoTheirOwnFolderOncePerMonth)
{
    startFtp();
    const int cl = int(db().insert(QStringLiteral("INSERT INTO LEAVEMST (LEAVE_HEAD, LEAVE_TYPE) VALUES ('CL', 'Paid')"), {}));
    for (int emp : {asha, ravi, meena, john})
        db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'O/B', ?, ?, 12, 12)"),
                    {emp, QDate(2024, 4, 1), cl});
    db().insert(QStringLiteral("INSERT INTO LEAVETRAN (EMP_ID, DOC_TYPE, DOC_DATE, LEAVE_HEAD_ID, QTY, AQTY) VALUES (?, 'TAKEN', ?, ?, 2, -2)"),
                {asha, QDate(2024, 6, 10), cl});
    UploadContext u = upload();
    u.filter.locations = {QStringLiteral("Pune")};
    const UploadOutcome out = portal::uploadLeaveStatements(u, portal::reportDocumentWriters());
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 2);
    const QMap<int, QString> rows = paths(QStringLiteral("LEAVE_STMT"), june);
    ASSERT_EQ(rows.keys(), (QList<int>{asha, ravi}));
    const QStringList sent = ftp->files(QStringLiteral("myzorv/zorv/leave_stmt"));
    EXPECT_EQ(sent.size(), 2);
    for (int emp : rows.keys()) {
        const QString path = rows.value(emp);
        ASSERT_TRUE(path.startsWith(QLatin1String("../zorv/leave_stmt/LST_"))) << path.toStdString();
        EXPECT_TRUE(sent.contains(path.mid(19)));
    }
    const QString asha = pdfText(ftp->root() + QStringLiteral("/myzorv/zorv/leave_stmt/") + rows.value(this->asha).mid(19));
    EXPECT_TRUE(asha.contains(QStringLiteral("Asha Rao")));
    EXPECT_FALSE(asha.contains(QStringLiteral("Ravi Kumar")));

    u.filter = {};
    const UploadOutcome again = portal::uploadLeaveStatements(u, portal::reportDocumentWriters());
    EXPECT_TRUE(again.ok) << said(again);
    EXPECT_EQ(again.skipped, 2);
    EXPECT_EQ(again.written, 2);
    EXPECT_EQ(rowCount(QStringLiteral("LEAVE_STMT")), 4);
}

TEST_P(DocumentUploadTest, TheFolderClientGetsItsDocumentsCopiedNotSent)
{
    FakeWriter fake;
    UploadContext u = upload(QStringLiteral("MORVA"));
    const QString folder = home().path() + QStringLiteral("portal-docs/");
    u.payroll.settings.setText(Setting::FTPIP, folder);
    const UploadOutcome out = portal::uploadLeaveStatements(u, {{}, {}, fake.writer()});
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 4);
    const QMap<int, QString> rows = paths(QStringLiteral("LEAVE_STMT"), june, QStringLiteral("MORVA"));
    ASSERT_EQ(rows.size(), 4);
    for (const QString& path : rows) {
        ASSERT_TRUE(path.startsWith(QLatin1String("../zorv/LST_"))) << path.toStdString();
        EXPECT_TRUE(QFile::exists(folder + path.mid(8))) << path.toStdString();
    }
}

ZORV_INSTANTIATE_BACKENDS(DocumentUploadTest);

TEST(DocumentUploadRoutines, EachOptionIsRegistered)
{
    portal::registerDocumentUploadRoutines();
    for (const char* option : {"OSALARY_SLIP", "OCOMPUTATION", "OLEAVE_STMT", "OFORM16"})
        EXPECT_TRUE(bool(portal::uploadRoutine(QString::fromLatin1(option)))) << option;
}

} // namespace
} // namespace zorv::test
