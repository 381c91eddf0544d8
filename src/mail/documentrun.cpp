#include "mail/documentrun.h"

#include "mail/ftpfolders.h"

#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "platform/crypto/secretbox.h"
#include "platform/ftp/ftpupload.h"
#include "platform/ftp/ftpsettings.h"
#include "platform/mail/desktopmail.h"
#include "platform/mail/smtpmailer.h"
#include "platform/paths/paths.h"
#include "platform/pdf/pdfpassword.h"
#include "security/userrights.h"
#include "tax/taxformnames.h"

#include <QCryptographicHash>
#include <QSet>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

namespace zorv::mailing {

namespace {

const QString kMenu = QStringLiteral("MailSalarySlipm");

// Employees whose documents are written in one go before they are mailed: bounds the files the
// private folder holds at any moment.
constexpr size_t kBatch = 200;

QString monthText(const QDate& month, const char* format)
{
    return QLocale::c().toString(month, QLatin1String(format));
}

QString safeFilePart(const QString& text)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    QString s = text.trimmed();
    s.replace(unsafe, QStringLiteral("_"));
    return s;
}

bool isPlainFileChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'.' || u == u'_' || u == u'-';
}

// An employee code as it stands in a file name. A code of letters, digits, ".", "_" and "-" that
// does not begin with "." stands as it is: the names of ordinary codes do not change. Any other
// character, a leading "." and "~" itself become "~" and the two hex digits of each of its UTF-8
// bytes ("a/b" gives "a~2Fb", "a b" "a~20b", ".5" "~2E5"), so two codes never give one name and
// no name is hidden. A blank code is "~". A code whose part would be longer than 80 characters
// keeps its first 40 plain characters, "~~" and 16 hex digits of its SHA-256 digest ("~~" stands
// in no other part).
QString codeFilePart(const QString& empCode)
{
    const QString code = empCode.trimmed();
    if (code.isEmpty())
        return QStringLiteral("~");
    QString part;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (isPlainFileChar(c) && !(i == 0 && c == QLatin1Char('.'))) {
            part += c;
            continue;
        }
        // A character beyond the first plane is a pair of UTF-16 units: encode the pair whole.
        QString unit(c);
        if (c.isHighSurrogate() && i + 1 < code.size() && code.at(i + 1).isLowSurrogate())
            unit += code.at(++i);
        for (const char byte : unit.toUtf8())
            part += QStringLiteral("~%1").arg(uchar(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    if (part.size() <= 80)
        return part;
    QString plain = safeFilePart(code).left(40);
    if (plain.startsWith(QLatin1Char('.')))
        plain[0] = QLatin1Char('_');
    return plain + QStringLiteral("~~")
        + QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex().left(16)).toUpper();
}

// The sent flag of the document for the employee's month.
void setSentFlag(const payroll::PayrollContext& ctx, Document document, int empId)
{
    ctx.db.execute(QStringLiteral("UPDATE ATT SET %1 = 1 WHERE EMP_ID = ? AND MONTH >= ? AND MONTH <= ?").arg(sentFlagColumn(document)),
                   {empId, ctx.monthStart, ctx.monthEnd});
}

// What tells the documents apart in their mails and files.
struct DocumentTexts {
    const char* subject;      // followed by the month as MMM-YY
    const char* announcement; // followed by the month as MMM-YY and "."
    const char* fileStem;     // of the delivery file in the document folder
    const char* exportStem;   // of the document as written, before its password
    const char* kobaraStem;   // of the delivery file for the client KOBARA
};

DocumentTexts textsOf(Document document)
{
    switch (document) {
    case Document::SalarySlipWithComputation:
        // The slip with its computation is announced as the salary slip is.
        return {"Computation With Salary Slip For The Month Of ", "Please find  enclosed  your salary slip for the month of ", "COMP_",
                "SCOMP_", "COMP"};
    case Document::ComputationSheet:
        return {"Computation sheet For The Month Of ", "Please find  enclosed  your Computation sheet for the month of ", "COMPUTE_",
                "SCOMPUTE_", "COMPUTE"};
    case Document::Form16:
        // The subject and the announcement name the certificate as the law of the year names it
        // (form16MailName, form16Name).
        return {"%1 For The Month Of ", "Please find  enclosed  your %1 for the month of ", "FORM16_", "SFORM16_", "FORM16"};
    case Document::SalarySlip:
        break;
    }
    return {"Salary Slip For The Month Of ", "Please find  enclosed  your salary slip for the month of ", "SSLIP_", "SSLIP_", "SSLIP_"};
}

// The clients whose files are named their own way, by the setting "Reports Folder Name".
enum class ClientNaming { General, Kobara, Vedra };

ClientNaming clientNaming(const QString& client)
{
    const QString word = client.trimmed().toUpper();
    if (word == QLatin1String("KOBARA"))
        return ClientNaming::Kobara;
    if (word == QLatin1String("VEDRA"))
        return ClientNaming::Vedra;
    return ClientNaming::General;
}

// A numeric code of one or two digits padded with zeros to three (7 gives 007); any other code
// as it is.
QString codeToThreeDigits(const QString& code)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
    return digits.match(code).hasMatch() ? code.rightJustified(3, QLatin1Char('0')) : code;
}

// Copies `from` into the document folder as `name`: written to a temporary name and renamed
// when whole, owner-only.
QString saveIntoFolder(const QString& from, const QString& folder, const QString& name, QString& error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot read the file : %1").arg(in.errorString());
        return {};
    }
    const QString target = folder + name;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit()) {
        error = QStringLiteral("Cannot write the file %1 : %2").arg(target, out.errorString());
        return {};
    }
    paths::restrictToOwner(target);
    return target;
}

// A copy of a saved file into the employee's own folder on the FTP server; the document counts as
// delivered, and is flagged, only once the server took the whole file. The reason when it was not.
QString copyToFtp(const ftp::FtpAccount& account, const QString& saved, const QString& empCode,
                  const std::function<void(const ftp::StateReport&)>& onState, const std::function<void()>& starts)
{
    // The folder the "Create Folder" run makes for the code; a code that cannot name one is not
    // copied anywhere else.
    const QString remoteFolder = employeeFolderName(empCode);
    if (remoteFolder.isEmpty())
        return QStringLiteral("Saved, not copied: the employee code cannot name a folder on the FTP server");
    if (starts)
        starts();
    const ftp::FtpResult copied = ftp::uploadFile(account, saved, remoteFolder, QFileInfo(saved).fileName(), ftp::TransferMode::Binary,
                                                  ftp::FolderUse::CreateAndRequire, onState);
    if (!copied)
        return QStringLiteral("Saved, not copied to the FTP server: ") + copied.error;
    return {};
}

} // namespace

namespace {
std::atomic<int> mailFtpPortValue{21};
} // namespace

int setMailFtpPort(int port)
{
    return mailFtpPortValue.exchange(port > 0 ? port : 21);
}

std::optional<ftp::FtpAccount> ftpAccountOf(const payroll::PayrollContext& ctx)
{
    // The setting "FTP PORT" belongs to the portal's transfers; the mail window's requests always
    // go to port 21 (SSH file transfer, which the host may name, to its own port 22).
    std::optional<ftp::FtpAccount> account = ftp::accountFromSettings(ctx.settings.text(Setting::FTPIP), QString(),
                                                                      ctx.settings.text(Setting::FTPUserName),
                                                                      ctx.settings.text(Setting::FTPPassword));
    if (account && account->protocol != ftp::Protocol::Sftp)
        account->port = mailFtpPortValue.load();
    return account;
}

bool mailsThroughSmtp(const payroll::PayrollContext& ctx)
{
    return ctx.settings.isYes(Setting::MailSendThroughSMTPOption);
}

namespace {
std::mutex defaultClockMutex;
PauseClock& defaultClock()
{
    static PauseClock clock;
    return clock;
}
} // namespace

PauseClock setDefaultPauseClock(PauseClock clock)
{
    const std::lock_guard<std::mutex> lock(defaultClockMutex);
    std::swap(defaultClock(), clock);
    return clock;
}

int deliveryPauseSeconds(const QString& setting)
{
    bool isNumber = false;
    const double value = setting.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value) || value < 10)
        return 10;
    // std::nearbyint rounds to nearest with a half to the even neighbour.
    return int(std::nearbyint(std::min(value, double(std::numeric_limits<int>::max() / 1000))));
}

bool waitSeconds(int seconds, const PauseClock& clock, const std::function<bool()>& stop)
{
    QElapsedTimer steady;
    steady.start();
    PauseClock now = clock;
    if (!now) {
        const std::lock_guard<std::mutex> lock(defaultClockMutex);
        now = defaultClock();
    }
    if (!now)
        now = [&steady] { return steady.elapsed(); };
    const qint64 until = now() + qint64(seconds) * 1000;
    for (qint64 t = now(); t < until; t = now()) {
        if (stop && stop())
            return false;
        QThread::msleep(ulong(std::min<qint64>(until - t, 20)));
    }
    return true;
}

int pauseAfterSmtpMail(Document document)
{
    return document == Document::SalarySlip ? 0 : 60;
}

bool isSalaryMonthDocument(Document document)
{
    return document == Document::SalarySlip || document == Document::SalarySlipWithComputation;
}

QString sentFlagColumn(Document document)
{
    switch (document) {
    case Document::SalarySlipWithComputation:
        return QStringLiteral("MAILYN_COMP");
    case Document::ComputationSheet:
        return QStringLiteral("MAILYN_COMPUTE");
    case Document::Form16:
        return QStringLiteral("MAILYN_FORM16");
    case Document::SalarySlip:
        break;
    }
    return QStringLiteral("MAILYN_SLIP");
}

QString runProcedure(Document document)
{
    switch (document) {
    case Document::SalarySlipWithComputation:
        return QStringLiteral("SalarySlipWithCompExport");
    case Document::ComputationSheet:
        return QStringLiteral("ComputationExport");
    case Document::Form16:
        return QStringLiteral("FORM16_Export");
    case Document::SalarySlip:
        break;
    }
    return QStringLiteral("SalarySlipExport");
}

namespace {

// The names of the law in force for the month's financial year.
std::optional<tax::TaxFormNames> namesOfMonth(const QDate& month)
{
    return tax::taxFormNames(QDate(month.month() >= 4 ? month.year() : month.year() - 1, 4, 1));
}

// The salary TDS certificate's name in the law in force for the month's financial year: "Form
// No. 16" up to 2025-26, "Form No. 130" from the tax year 2026-27.
QString form16Name(const QDate& month)
{
    const std::optional<tax::TaxFormNames> names = namesOfMonth(month);
    return names ? names->form16 : QStringLiteral("Form 16");
}

} // namespace

QString form16MailName(const tax::TaxFormNames& names, const QString& ownName)
{
    return names.form16 == QLatin1String("Form No. 16") ? ownName : names.form16;
}

QString documentSubject(Document document, const QDate& month)
{
    QString subject = QString::fromLatin1(textsOf(document).subject);
    if (document == Document::Form16) {
        const std::optional<tax::TaxFormNames> names = namesOfMonth(month);
        subject = subject.arg(names ? form16MailName(*names, QStringLiteral("Form16")) : QStringLiteral("Form16"));
    }
    return subject + monthText(month, "MMM-yy");
}

QString documentBody(Document document, const QString& printName, const QDate& month, const QString& signature)
{
    const QString crlf = QStringLiteral("\r\n");
    // The salary slip's greeting ends with a comma and a blank line; the others' with the name.
    const QString greeting = document == Document::SalarySlip ? QStringLiteral("Dear ") + printName + QLatin1Char(',') + crlf + crlf
                                                              : QStringLiteral("Dear ") + printName + crlf;
    QString announcement = QString::fromLatin1(textsOf(document).announcement);
    if (document == Document::Form16)
        announcement = announcement.arg(form16Name(month));
    return greeting + announcement + monthText(month, "MMM-yy") + QLatin1Char('.') + crlf + crlf + signature;
}

QString mailSignature()
{
    QFile f(paths::resolve(QStringLiteral("signature.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

SavedDocumentFiles savedDocumentFiles(Document document, const QString& client, bool pdfFolderNamed, const QString& companyCode,
                                      const QString& empCode, const QDate& month)
{
    const DocumentTexts texts = textsOf(document);
    const QString code = empCode.trimmed();
    const QString pdf = QStringLiteral(".pdf");
    SavedDocumentFiles files;
    switch (clientNaming(client)) {
    case ClientNaming::Kobara:
        files.exportName = QString::fromLatin1(texts.exportStem) + codeFilePart(codeToThreeDigits(code)) + QLatin1Char('_')
            + monthText(month, "MMM-yy") + pdf;
        files.deliveryName = QString::fromLatin1(texts.kobaraStem) + codeFilePart(code) + QLatin1Char('_') + monthText(month, "MMM-yyyy") + pdf;
        return files;
    case ClientNaming::Vedra:
        files.exportName = files.deliveryName = codeFilePart(code) + pdf;
        return files;
    case ClientNaming::General:
        break;
    }
    if (document == Document::SalarySlip && pdfFolderNamed) {
        files.exportName = files.deliveryName = payslipFileName(code, month);
        files.inPdfFolder = true;
        return files;
    }
    const QString key = safeFilePart(companyCode) + QLatin1Char('_') + codeFilePart(code) + QLatin1Char('_');
    files.exportName = QString::fromLatin1(texts.exportStem) + key + monthText(month, "MMM-yy") + pdf;
    files.deliveryName = QString::fromLatin1(texts.fileStem) + key + monthText(month, "MMM-yyyy") + pdf;
    return files;
}

QString savedDocumentName(Document document, const QString& companyCode, const QString& empCode, const QDate& month)
{
    return savedDocumentFiles(document, {}, false, companyCode, empCode, month).deliveryName;
}

QString mailedDocumentName(const QString& client, const QString& companyCode, const QString& empCode, const QDate& month)
{
    const QString code = empCode.trimmed();
    QString key;
    switch (clientNaming(client)) {
    case ClientNaming::Kobara:
        key = codeFilePart(codeToThreeDigits(code));
        break;
    case ClientNaming::Vedra:
        key = codeFilePart(code);
        break;
    case ClientNaming::General:
        key = safeFilePart(companyCode) + QLatin1Char('_') + codeFilePart(code);
        break;
    }
    return key + QLatin1Char('_') + monthText(month, "MMM-yy") + QStringLiteral("_1.pdf");
}

QString payslipFileName(const QString& empCode, const QDate& month)
{
    return codeFilePart(empCode) + QLatin1Char('_') + monthText(month, "yyyy") + QLatin1Char('_') + monthText(month, "MMMM")
        + QStringLiteral("_Payslip.pdf");
}

QString noRightText()
{
    return security::rightRefusedText();
}

namespace {

// The picked employees and locations narrow the selection; without a pick of employees,
// `unpickedFilter` (if any) applies instead.
void appendPicks(QString& sql, db::Params& p, const RunRequest& request, const QString& unpickedFilter = {})
{
    if (!request.pickedEmployees.isEmpty()) {
        sql += QStringLiteral(" AND EMP.EMP_ID IN (") + payroll::placeholders(request.pickedEmployees.size()) + QLatin1Char(')');
        for (int id : request.pickedEmployees)
            p << id;
    } else {
        sql += unpickedFilter;
    }
    if (!request.pickedLocations.isEmpty()) {
        sql += QStringLiteral(" AND EMP.LOCATION IN (") + payroll::placeholders(request.pickedLocations.size()) + QLatin1Char(')');
        for (int id : request.pickedLocations)
            p << id;
    }
}

// Reads "EMP_ID, EMP_CODE, EMP_NAME, EMP_NAMEP, EMAIL, PAN_NO, DOB" from the start of a row.
Recipient readRecipient(const QSqlRecord& r)
{
    Recipient x;
    x.empId = r.value(0).toInt();
    x.code = r.value(1).toString();
    x.name = r.value(2).toString();
    x.printName = r.value(3).toString();   // the greeting's name as stored, blank included
    x.email = r.value(4).toString().trimmed();
    x.pan = r.value(5).toString().trimmed();
    x.dob = db::toDate(r.value(6));
    return x;
}

} // namespace

namespace {

std::vector<Recipient> salaryMonthRecipients(const payroll::PayrollContext& ctx, const RunRequest& request)
{
    db::Params p{ctx.monthStart, ctx.monthEnd};
    QString sql = QStringLiteral(
        "SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.EMAIL, EMP.PAN_NO, EMP.DOB "
        "FROM ATT INNER JOIN EMP ON ATT.EMP_ID = EMP.EMP_ID "
        "WHERE ATT.MONTH >= ? AND ATT.MONTH <= ?");
    appendPicks(sql, p, request, QStringLiteral(" AND ATT.%1 = 0").arg(sentFlagColumn(request.document)));
    sql += payroll::userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    std::vector<Recipient> out;
    QSet<int> seen;
    for (const QSqlRecord& r : ctx.db.rows(sql, p)) {
        Recipient x = readRecipient(r);
        if (seen.contains(x.empId))
            continue;
        seen.insert(x.empId);
        out.push_back(std::move(x));
    }
    return out;
}

// Every employee of the master, whatever the month, his service and the document's flag: the
// flag of these two documents is only recorded.
std::vector<Recipient> yearRecipients(const payroll::PayrollContext& ctx, const RunRequest& request)
{
    db::Params p;
    QString sql = QStringLiteral("SELECT EMP.EMP_ID, EMP.EMP_CODE, EMP.EMP_NAME, EMP.EMP_NAMEP, EMP.EMAIL, EMP.PAN_NO, EMP.DOB FROM EMP "
                                 "WHERE EMP.EMP_ID > 0");
    appendPicks(sql, p, request);
    sql += payroll::userLocationFilter(ctx, p);
    sql += QStringLiteral(" ORDER BY EMP.EMP_CODE, EMP.EMP_ID");
    std::vector<Recipient> out;
    for (const QSqlRecord& r : ctx.db.rows(sql, p))
        out.push_back(readRecipient(r));
    return out;
}

} // namespace

std::vector<Recipient> documentRecipients(const payroll::PayrollContext& ctx, const RunRequest& request)
{
    return isSalaryMonthDocument(request.document) ? salaryMonthRecipients(ctx, request) : yearRecipients(ctx, request);
}

RunResult runSalarySlipMailing(const payroll::PayrollContext& ctx, const RunRequest& request, const DocumentWriter& writer,
                               const std::function<void(int, int)>& progress)
{
    RunRequest slips = request;
    slips.document = Document::SalarySlip;
    return runDocumentMailing(ctx, slips, writer, progress);
}

RunResult runDocumentMailing(const payroll::PayrollContext& ctx, const RunRequest& request, const DocumentWriter& writer,
                             const std::function<void(int, int)>& progress)
{
    RunResult result;
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, kMenu, security::Right::Print)) {
        result.refusal = noRightText();
        return result;
    }

    RunSender sender;
    PasswordRule rule = loadMailAccount(ctx.db).passwordRule;
    // Without the SMTP option each mail is opened in the desktop's mail program instead.
    const bool desktop = request.output == Output::Mail && !mailsThroughSmtp(ctx);
    if (request.output == Output::Mail && !desktop) {
        sender = runSender(ctx.db, ctx.settings.text(Setting::SMTPServerName), result.refusal);
        if (!result.refusal.isEmpty())
            return result;
        if (sender.account)
            rule = sender.account->passwordRule;
    }

    // The FTP account is read before anything is written: a stored password that does not open
    // stops the run with a message instead of leaving files saved and never copied.
    std::optional<ftp::FtpAccount> ftpAccount;
    if (request.output == Output::SavePdf) {
        try {
            ftpAccount = ftpAccountOf(ctx);
            if (ftpAccount) {
                ftpAccount->askNewHostKey = request.askNewHostKey;
                result.ftpNotice = ftp::plainFtpWarning(*ftpAccount);
            }
        } catch (const crypto::SecretError&) {
            result.refusal = QStringLiteral("The stored FTP password cannot be opened: enter it again in the settings.");
            return result;
        } catch (const ftp::FtpSettingError& e) {
            result.refusal = e.text();
            return result;
        }
    }

    const std::vector<Recipient> recipients = documentRecipients(ctx, request);
    if (recipients.empty()) {
        // Nobody to take, also when everyone of the month already has the document.
        result.refusal = QStringLiteral("Record Not Found in Transaction File...");
        return result;
    }
    result.total = int(recipients.size());
    // The warning comes before the first byte goes out, not after the copies.
    if (!result.ftpNotice.isEmpty() && request.warnPlainFtp)
        request.warnPlainFtp(result.ftpNotice);

    QTemporaryDir work;
    if (!work.isValid()) {
        result.refusal = QStringLiteral("Cannot make a private temporary folder : %1").arg(work.errorString());
        return result;
    }
    const QString folder = work.path() + QLatin1Char('/');
    // The protected copies are made beside the documents as written, in a folder of their own:
    // a client's export and delivery file may carry one name.
    const QString protectedFolder = folder + QStringLiteral("protected/");
    if (!QDir().mkpath(protectedFolder)) {
        result.refusal = QStringLiteral("Cannot make a private temporary folder : %1").arg(QDir::toNativeSeparators(protectedFolder));
        return result;
    }
    const QString client = ctx.settings.text(Setting::ReportsFolderName);
    // The desktop's mail program attaches its file after the run has ended: that copy is kept in
    // the document folder too.
    // Saved salary slips go into the folder of the setting "PDF Folder Name" when it names one
    // (a Windows path, "D:\Slips", or a relative one lies inside the program folder), unless the
    // client's own names keep them in the document folder.
    QString slipFolder = request.output == Output::SavePdf && request.document == Document::SalarySlip
            && clientNaming(client) == ClientNaming::General
        ? ctx.settings.text(Setting::PDFFolderName).trimmed()
        : QString();
    if (!slipFolder.isEmpty() && !(QDir::isAbsolutePath(slipFolder) && !slipFolder.contains(QLatin1Char('\\'))))
        slipFolder = paths::fromWindows(slipFolder);
    QString saveFolder;
    if (!slipFolder.isEmpty()) {
        if (!QDir().mkpath(slipFolder)) {
            result.refusal = QStringLiteral("The folder of the setting \"PDF Folder Name\" cannot be made : %1").arg(QDir::toNativeSeparators(slipFolder));
            return result;
        }
        saveFolder = QDir(slipFolder).absolutePath() + QLatin1Char('/');
    } else if (request.output == Output::SavePdf) {
        saveFolder = paths::folder(QStringLiteral("EMail"));
        paths::restrictToOwner(saveFolder);
    } else if (desktop) {
        // The mailed names are the same for the four documents: each keeps its own folder, so
        // that a later run never replaces a file a mail still waiting to be sent attaches.
        paths::restrictToOwner(paths::folder(QStringLiteral("EMail")));
        QString stem = QString::fromLatin1(textsOf(request.document).fileStem);
        stem.chop(1);
        saveFolder = paths::folder(QStringLiteral("EMail/") + stem);
        paths::restrictToOwner(saveFolder);
    }
    const QString subject = documentSubject(request.document, ctx.monthStart);
    const auto savedFiles = [&](const QString& code) {
        return savedDocumentFiles(request.document, client, !slipFolder.isEmpty(), ctx.companyCode, code, ctx.monthStart);
    };
    const auto fileName = [&](const QString& code) {
        if (request.output == Output::Mail)
            return mailedDocumentName(client, ctx.companyCode, code, ctx.monthStart);
        return savedFiles(code).deliveryName;
    };
    // Two employees never share a file of one run. Their codes give different names, except where
    // a rule pads or folds them (codes 7 and 007 under KOBARA's mailed names, codes that differ
    // only in case where the folder is copied to a system that does not tell case apart): the
    // later one gets "~" and the employee's id before ".pdf".
    QSet<QString> usedNames;
    const auto runFileName = [&](const Recipient& r) {
        QString name = fileName(r.code);
        if (usedNames.contains(name.toLower())) {
            const QString stem = name.chopped(4);
            name = QStringLiteral("%1~%2.pdf").arg(stem).arg(r.empId);
            for (int n = 2; usedNames.contains(name.toLower()); ++n)
                name = QStringLiteral("%1~%2~%3.pdf").arg(stem).arg(r.empId).arg(n);
        }
        usedNames.insert(name.toLower());
        return name;
    };
    const QString signature = mailSignature();
    // Salary slips take no pause while "PDF Folder Name" names a folder, whatever the output.
    const int deliveryPause = request.document == Document::SalarySlip && !ctx.settings.text(Setting::PDFFolderName).trimmed().isEmpty()
        ? 0
        : deliveryPauseSeconds(ctx.settings.text(Setting::TimeDurationForEachMailSec));
    const auto pauseFor = [&](int seconds) {
        return request.pause ? request.pause(seconds) : waitSeconds(seconds, request.clock, request.stopRequested);
    };

    auto fail = [&](const Recipient& r, const QString& reason) {
        ++result.failed;
        result.failures.push_back({r.empId, r.code, r.name, reason});
    };
    // Saves one employee's document into the run's folder and copies it to the FTP site where one
    // is set (the copy flags it as sent); false when either fails, named in the failures.
    auto keepInFolder = [&](const Recipient& r, const QString& file, const QString& name) {
        QString error;
        const QString saved = saveIntoFolder(file, saveFolder, name, error);
        if (saved.isEmpty()) {
            fail(r, error);
            return false;
        }
        result.savedFiles << saved;
        if (ftpAccount) {
            const QString copyError = copyToFtp(*ftpAccount, saved, r.code, request.ftpState, request.ftpCopyStarts);
            if (!copyError.isEmpty()) {
                fail(r, copyError);
                return false;
            }
            setSentFlag(ctx, request.document, r.empId);
        }
        ++result.sent;
        return true;
    };

    int done = 0;
    for (size_t from = 0; from < recipients.size() && !result.cancelled && result.endedBy.isEmpty(); from += kBatch) {
        const size_t to = std::min(recipients.size(), from + kBatch);
        std::vector<DocumentFile> files;
        QSet<QString> taken;
        for (size_t i = from; i < to; ++i) {
            const int empId = recipients[i].empId;
            // Saved documents are written under their export names. Two employees never share a
            // file: codes 7 and 007 give one KOBARA export name, so the second is told apart by
            // its id and a "~", which no export name holds.
            QString name = QStringLiteral("doc_%1.pdf").arg(empId);
            if (request.output == Output::SavePdf) {
                name = savedFiles(recipients[i].code).exportName;
                if (taken.contains(name.toLower()))
                    name = QStringLiteral("%1~%2").arg(empId).arg(name);
                taken.insert(name.toLower());
            }
            files.push_back({empId, name});
        }
        std::vector<WrittenFile> written = writer(ctx, files, folder);
        written.resize(files.size());

        for (size_t i = from; i < to; ++i) {
            if (request.stopRequested && request.stopRequested()) {
                result.cancelled = true;
                break;
            }
            const Recipient& r = recipients[i];
            const WrittenFile& w = written[i - from];
            const QString name = runFileName(r);
            const QString delivery = protectedFolder + name;
            // Whatever happens to this employee, no file of his stays behind for the next one.
            struct Cleanup {
                QString a, b;
                ~Cleanup()
                {
                    if (!a.isEmpty())
                        QFile::remove(a);
                    QFile::remove(b);
                }
            } cleanup{w.path, delivery};

            if (progress)
                progress(++done, result.total);
            // Without an address the employee is passed over, unflagged and unnamed.
            if (request.output == Output::Mail && r.email.isEmpty())
                continue;
            if (!w.ok || !QFileInfo(w.path).isFile()) {
                fail(r, w.error.isEmpty() ? QStringLiteral("The document could not be written") : w.error);
                continue;
            }
            // Slips saved into the folder of "PDF Folder Name" are kept as written, without a password.
            if (!slipFolder.isEmpty()) {
                keepInFolder(r, w.path, name);
                continue;
            }
            const QString password = documentPassword(rule, r.code, r.pan, r.dob);
            if (password.isEmpty()) {
                fail(r, QStringLiteral("No open password can be made: the employee's PAN or date of birth is missing"));
                continue;
            }
            const pdf::PdfResult locked = pdf::setOpenPassword(w.path, delivery, password);
            // The pause that paces the run after each delivery file; Cancel ends it and the run.
            if (deliveryPause > 0 && !pauseFor(deliveryPause)) {
                result.cancelled = true;
                break;
            }
            if (!locked) {
                fail(r, locked.error);
                continue;
            }
            if (desktop) {
                QString error;
                const QString saved = saveIntoFolder(delivery, saveFolder, name, error);
                if (saved.isEmpty()) {
                    fail(r, error);
                    continue;
                }
                // Flagged only once the mail program took the mail; the wait for it can be stopped.
                const mail::DesktopMailResult opened = mail::composeInMailClient(
                    r.email, subject, documentBody(request.document, r.printName, ctx.monthStart, signature), saved,
                    request.stopRequested);
                if (opened.stopped) {
                    result.cancelled = true;
                    break;
                }
                if (!opened) {
                    // The salary slip run passes the employee over; the other three end here,
                    // the employees before him keeping their mails and flags.
                    if (request.document != Document::SalarySlip) {
                        result.endedBy = opened.error;
                        break;
                    }
                    fail(r, opened.error);
                    continue;
                }
                result.savedFiles << saved;
                setSentFlag(ctx, request.document, r.empId);
                ++result.sent;
            } else if (request.output == Output::Mail) {
                mail::MailMessage m;
                m.to = r.email;
                m.subject = subject;
                m.body = documentBody(request.document, r.printName, ctx.monthStart, signature);
                m.attachments = {delivery};
                const mail::SendResult sent = sendFromAccount(sender, m, request.send);
                if (sent.stopped) {
                    // Cut at the operator's request: not delivered as far as is known, not flagged.
                    result.cancelled = true;
                    break;
                }
                if (!sent && request.tellSendFailure) {
                    ++result.failed;
                    request.tellSendFailure(sent.error);
                } else if (!sent) {
                    fail(r, sent.error);
                } else {
                    setSentFlag(ctx, request.document, r.empId);
                    ++result.sent;
                }
                // The pause after the mail, whatever became of it; Cancel ends it and the run.
                const int smtpPause = pauseAfterSmtpMail(request.document);
                if (smtpPause > 0 && !pauseFor(smtpPause)) {
                    result.cancelled = true;
                    break;
                }
            } else {
                keepInFolder(r, delivery, name);
            }
        }
    }
    return result;
}

} // namespace zorv::mailing
