#include "tests/portal/documents/documentfixture.h"
#include "tests/portal/refuserows.h"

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
    // The page heads with the company's own name; the print name of setting 21 is not the page's.
    u.payroll.companyName = QStringLiteral("Own Name Pvt Ltd");
    u.payroll.settings.setText(Setting::PrintCompanyName, QStringLiteral("Printed Name Ltd"));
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
    EXPECT_TRUE(page.contains(QStringLiteral("Own Name Pvt Ltd")));
    EXPECT_FALSE(page.contains(QStringLiteral("Printed Name Ltd")));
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

// A computation page that cannot be made (no taxable head: the run computed nobody) is told in
// the error box of GenerateComputationHTML as it happens, the employee gets no row, and the run
// goes on with the next.
TEST_P(DocumentUploadTest, AComputationPageThatFailsIsToldInItsProceduresErrorBox)
{
    UploadContext u = upload();
    u.filter.employees = {QStringLiteral("Asha Rao"), QStringLiteral("Meena Shah")};
    QStringList told;
    u.tellProcedureError = [&](const std::exception& e, const QString& procedure) {
        told << procedure + QStringLiteral(": ") + QString::fromUtf8(e.what());
    };
    const UploadOutcome out = portal::uploadComputationPages(u);
    const QString why = QStringLiteral("GenerateComputationHTML: No income-tax computation of this computer's last run for this employee.");
    EXPECT_EQ(told.join(QLatin1Char('|')).toStdString(), QStringList({why, why}).join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(out.toldFailures, 2);
    EXPECT_TRUE(out.failures.isEmpty()) << said(out);
    EXPECT_EQ(out.written, 0);
    EXPECT_EQ(rowCount(QStringLiteral("COMPSHEET")), 0);
}

// An HTML salary slip that cannot be made (its leave query fails) is told in the error box of
// GenerateSalarySlipHTML as it happens; the employee gets no row and the run goes on.
TEST_P(DocumentUploadTest, ASlipPageThatFailsIsToldInItsProceduresErrorBox)
{
    db().execute(QStringLiteral("ALTER TABLE LEAVETRAN RENAME TO LEAVETRAN_AWAY"));
    UploadContext u = upload();
    u.filter.employees = {QStringLiteral("Asha Rao")};
    QStringList told;
    u.tellProcedureError = [&](const std::exception&, const QString& procedure) { told << procedure; };
    const UploadOutcome out = portal::uploadSalarySlipPages(u);
    EXPECT_EQ(told, QStringList{QStringLiteral("GenerateSalarySlipHTML")});
    EXPECT_EQ(out.toldFailures, 1);
    EXPECT_TRUE(out.failures.isEmpty()) << said(out);
    EXPECT_EQ(out.written, 0);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 0);
}

// A slip page the portal does not take: with "Skip Upload Errors" unticked the run ends there in
// the upload's error box, the rows saved before staying; ticked, that employee is passed over and
// the others are written.
TEST_P(DocumentUploadTest, ASlipPageThePortalDoesNotTakeFollowsSkipUploadErrors)
{
    refuseRows(portalDb, QStringLiteral("SSLIP"), ravi);
    UploadContext ends = upload();
    ends.choices.skipErrors = false;
    EXPECT_THROW(portal::uploadSalarySlipPages(ends), db::DbError);
    EXPECT_FALSE(paths(QStringLiteral("SSLIP"), june).contains(ravi));
    EXPECT_LT(rowCount(QStringLiteral("SSLIP")), 4);

    UploadContext goesOn = upload();
    goesOn.choices.skipErrors = true;
    const UploadOutcome out = portal::uploadSalarySlipPages(goesOn);
    allowRows(portalDb, QStringLiteral("SSLIP"));
    EXPECT_EQ(out.written, 3);
    ASSERT_EQ(out.failures.size(), 1) << said(out);
    EXPECT_TRUE(out.failures.first().startsWith(QLatin1String("E002 Ravi Kumar: "))) << said(out);
    EXPECT_EQ(rowCount(QStringLiteral("SSLIP")), 3);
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

TEST_P(DocumentUploadTest, Form16FilesOfThePanelsListAreMatchedByTheEmployeesName)
{
    startFtp();
    db().execute(QStringLiteral("UPDATE EMP SET PAN_NO = 'AAAPA1111A' WHERE EMP_ID = ?"), {asha});
    const QString folder = home().path() + QStringLiteral("form16/");
    QDir().mkpath(folder);
    const std::pair<const char*, QByteArray> onDisk[] = {
        {"ASHA RAO.pdf", "%PDF asha"},
        {"asha rao.PDF", "%PDF asha again"},              // a second match of Asha, later in the list
        {"AAAPA1111A_2024-25.pdf", "%PDF asha by PAN"},   // a PAN and year name no employee
        {"RAVI KUMAR.pdf", "%PDF ravi"},
        {"Ravi  Kumar.pdf", "%PDF doubled blank"},
        {"Meena Shah (1).pdf", "%PDF copy number"},
        {"Meena Shah.pdf", "%PDF meena"},
        {"John D'Souza.PDF", "%PDF john, not in the list"},
        {"notes.txt", "not a pdf"},
    };
    for (const auto& [name, bytes] : onDisk)
        writeFile(folder + QLatin1String(name), bytes);
    // The panel's list, in its own order; John's file is in the folder but not in the list.
    const QStringList list{QStringLiteral("AAAPA1111A_2024-25.pdf"), QStringLiteral("ASHA RAO.pdf"), QStringLiteral("Meena Shah (1).pdf"),
                           QStringLiteral("Meena Shah.pdf"), QStringLiteral("RAVI KUMAR.pdf"), QStringLiteral("Ravi  Kumar.pdf"),
                           QStringLiteral("asha rao.PDF"), QStringLiteral("notes.txt")};

    UploadContext u = upload();
    u.form16Folder = folder;
    u.form16Files = list;
    u.filter.locations = {QStringLiteral("Pune")};   // the panel takes every employee of the user's locations
    QList<int> bar;
    int barMaximum = 0;
    u.progress = [&](int done, int total) {
        bar << done;
        barMaximum = total;
    };
    const UploadOutcome out = portal::uploadForm16Files(u);
    ASSERT_TRUE(out.ok) << said(out);
    EXPECT_EQ(out.written, 3);
    // The bar counts the employees handled, from 0 before the first to all of them at the end.
    ASSERT_GT(barMaximum, 0);
    QList<int> counted;
    for (int i = 0; i <= barMaximum; ++i)
        counted << i;
    EXPECT_EQ(bar, counted);
    const QMap<int, QString> rows = paths(QStringLiteral("FORM16"), QDate(2025, 3, 1));
    ASSERT_EQ(rows.keys(), (QList<int>{asha, ravi, meena}));
    EXPECT_EQ(db::toDate(portalDb.scalar(QStringLiteral("SELECT MONTH FROM FORM16 WHERE EMP_ID = ?"), {asha})), QDate(2025, 3, 31));
    const std::pair<int, QByteArray> contents[] = {{asha, "%PDF asha"}, {ravi, "%PDF ravi"}, {meena, "%PDF meena"}};
    for (const auto& [emp, bytes] : contents) {
        const QString path = rows.value(emp);
        ASSERT_TRUE(path.startsWith(QLatin1String("../zorv/Form16/F16_"))) << path.toStdString();
        EXPECT_EQ(ftp->file(QStringLiteral("myzorv/zorv/Form16/") + path.mid(15)), bytes);
    }
    EXPECT_EQ(ftp->files(QStringLiteral("myzorv/zorv/Form16")).size(), 3);
    // Every file of the list not sent is counted and passed over without a word.
    EXPECT_EQ(out.skipped, 5);
    EXPECT_TRUE(out.notices.isEmpty()) << out.notices.join(QLatin1Char('\n')).toStdString();

    // A rerun sends nothing and adds nothing; the run ends as any other.
    const UploadOutcome again = portal::uploadForm16Files(u);
    EXPECT_TRUE(again.ok) << said(again);
    EXPECT_TRUE(again.message.isEmpty()) << again.message.toStdString();
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.skipped, 8);
    EXPECT_TRUE(again.notices.isEmpty());
    EXPECT_EQ(rowCount(QStringLiteral("FORM16")), 3);

    // An empty list (the folder box never changed) sends nothing, however many files the folder
    // holds, and so does a folder never chosen: the run ends as any other.
    for (const QString& chosen : {folder, QString()}) {
        SCOPED_TRACE(chosen.toStdString());
        UploadContext unlisted = upload(QStringLiteral("GH"));
        unlisted.form16Folder = chosen;
        if (chosen.isEmpty())
            unlisted.form16Files = list;
        const UploadOutcome nothing = portal::uploadForm16Files(unlisted);
        EXPECT_TRUE(nothing.ok) << said(nothing);
        EXPECT_EQ(nothing.written, 0);
        EXPECT_TRUE(nothing.message.isEmpty()) << nothing.message.toStdString();
        EXPECT_TRUE(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("GH")).isEmpty());
        EXPECT_EQ(ftp->files(QStringLiteral("myzorv/zorv/Form16")).size(), 3);
    }

    // The user's locations narrow the employees.
    UploadContext pune = upload(QStringLiteral("CD"));
    pune.form16Folder = folder;
    pune.form16Files = list;
    pune.payroll.userLocations = {this->pune};
    const UploadOutcome own = portal::uploadForm16Files(pune);
    EXPECT_EQ(own.written, 2);
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("CD")).keys(), (QList<int>{asha, ravi}));

    // A transfer that fails leaves that employee without a row and the run goes on with the next,
    // "Skip Upload Errors" or not: each one is listed, and tried again by the next run.
    UploadContext refusedFtp = upload(QStringLiteral("IJ"));
    refusedFtp.form16Folder = folder;
    refusedFtp.form16Files = list;
    refusedFtp.choices.skipErrors = false;
    refusedFtp.payroll.settings.setText(Setting::FTPPassword, QStringLiteral("wrong"));
    const UploadOutcome failed = portal::uploadForm16Files(refusedFtp);
    EXPECT_EQ(failed.written, 0);
    ASSERT_EQ(failed.failures.size(), 3) << said(failed);
    for (const QString& f : failed.failures)
        EXPECT_TRUE(f.contains(QLatin1String(": Internet - Failed!"))) << f.toStdString();
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("IJ")).size(), 0);

    // A row the portal does not take ends the run, "Skip Upload Errors" ticked or not; the rows
    // saved before stay.
    refuseRows(portalDb, QStringLiteral("FORM16"), ravi);
    UploadContext refusedRow = upload(QStringLiteral("MN"));
    refusedRow.form16Folder = folder;
    refusedRow.form16Files = list;
    refusedRow.choices.skipErrors = true;
    EXPECT_THROW(portal::uploadForm16Files(refusedRow), db::DbError);
    allowRows(portalDb, QStringLiteral("FORM16"));
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("MN")).keys(), QList<int>{asha});

    // A namesake later in the employee order does not get the certificate the first one took.
    employee({QStringLiteral("E010"), QStringLiteral("Meena Shah"), mumbai, gradeA});
    UploadContext twice = upload(QStringLiteral("KL"));
    twice.form16Folder = folder;
    twice.form16Files = {QStringLiteral("Meena Shah.pdf")};
    EXPECT_EQ(portal::uploadForm16Files(twice).written, 1);
    EXPECT_EQ(paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("KL")).keys(), QList<int>{meena});

    // The folder client's certificates go by FTP into the Form16 folder as every client's do.
    UploadContext morva = upload(QStringLiteral("MORVA"));
    morva.form16Folder = folder;
    morva.form16Files = {QStringLiteral("ASHA RAO.pdf")};
    const UploadOutcome copied = portal::uploadForm16Files(morva);
    ASSERT_TRUE(copied.ok) << said(copied);
    EXPECT_EQ(copied.written, 1);
    const QString morvaPath = paths(QStringLiteral("FORM16"), QDate(2025, 3, 1), QStringLiteral("MORVA")).value(asha);
    ASSERT_TRUE(morvaPath.startsWith(QLatin1String("../zorv/Form16/F16_"))) << morvaPath.toStdString();
    EXPECT_EQ(ftp->file(QStringLiteral("myzorv/zorv/Form16/") + morvaPath.mid(15)), QByteArray("%PDF asha"));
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
