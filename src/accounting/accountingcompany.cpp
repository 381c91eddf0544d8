/*
 * Resolves where the accounting database lives, opens it, reads its accounts and document types
 * and writes vouchers into it. A short name and server name become a location, open connects
 * there, looks for the tables it needs and checks the user against TLVUSER, and what it returns
 * serves the reading methods and post. The object holds nothing but the connection, so each call
 * reads the database afresh. Connecting, reading the chart and posting turn database errors into
 * AccountingError; the three small lookups let DbError through to their caller.
 */
#include "accounting/accountingcompany.h"
#include "accounting/paise.h"
#include "foundation/money/money.h"
#include "platform/crypto/passwordhash.h"
#include "platform/crypto/secretbox.h"
#include "platform/db/dberror.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <cmath>
#include <QFileInfo>
#include <QSqlRecord>
#include <cmath>

namespace zorv::accounting {

namespace {

// One text for three cases: a name that is no safe identifier, an SQLite file that does not exist,
// and a database without ACCMST or TLVUSER.
constexpr const char* kInvalidShortName = "Invalid Company Short Name !";

// NULL gives an empty text; the outer joins of the chart yield it for an account without an
// address or contact row.
QString text(const QSqlRecord& r, int i)
{
    return r.value(i).isNull() ? QString() : r.value(i).toString();
}

} // namespace

// The ".db" ending is tested first, and the server name is then ignored: "books.db" is a file in
// the program folder even if a server is set. "BOOKS" with the server "srv:5433/fin" is the schema
// BOOKS in the database fin on srv:5433.
AccountingLocation accountingLocation(const QString& shortName, const QString& serverName)
{
    const QString name = shortName.trimmed();
    AccountingLocation loc;
    if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) {
        loc.sqliteFile = QFileInfo(name).isAbsolute() ? name : QDir(paths::home()).filePath(name);
        return loc;
    }
    if (!db::isSafeIdentifier(name))
        throw AccountingError(QLatin1String(kInvalidShortName), AccountingError::Box::Critical);
    const QString s = serverName.trimmed();
    // A blank server name and "Local" in any case both take the defaults of PgServer.
    if (s.isEmpty() || s.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0) {
        loc.pg = db::PgServer{};
    } else {
        // The first slash parts the host from the database; without one no database is passed on.
        // User and password stay empty here, as open fills them in.
        const int slash = s.indexOf(QLatin1Char('/'));
        loc.pg = slash < 0 ? db::PgServer::fromServerName(s, {}, {})
                           : db::PgServer::fromServerName(s.left(slash), {}, {}, s.mid(slash + 1));
    }
    loc.schema = name;
    return loc;
}

// The blank checks come before the password is unsealed, so the operator is told which entry is
// missing rather than that the secret cannot be read.
AccountingCompany AccountingCompany::open(const LinkSettings& settings)
{
    if (settings.userName.trimmed().isEmpty())
        throw AccountingError(QStringLiteral("Talvin User Name Can't Be Blank..."));
    if (!settings.hasPassword())
        throw AccountingError(QStringLiteral("Talvin Password Can't Be Blank..."));
    QString clear;
    try {
        clear = crypto::openSecret(settings.sealedPassword);
    } catch (const crypto::SecretError&) {
        throw AccountingError(QStringLiteral("The stored Talvin password cannot be read: enter it again and save."));
    }
    return open(accountingLocation(settings.shortName, settings.serverName), settings.userName.trimmed(), clear);
}

AccountingCompany AccountingCompany::open(const AccountingLocation& location, const QString& user, const QString& password)
{
    if (user.trimmed().isEmpty())
        throw AccountingError(QStringLiteral("Talvin User Name Can't Be Blank..."));
    if (password.isEmpty())
        throw AccountingError(QStringLiteral("Talvin Password Can't Be Blank..."));
    AccountingCompany c;
    try {
        if (location.pg) {
            // The account goes into a copy, so the caller's location never carries the password.
            db::PgServer server = *location.pg;
            server.user = user;
            server.password = password;
            c.m_db = db::Database::openPostgres(server, location.schema);
        } else {
            // SQLite by default creates a missing file on opening, so a mistyped name has to be
            // caught first. This AccountingError is no DbError: it passes the handler below and
            // keeps its critical box.
            if (!QFileInfo::exists(location.sqliteFile))
                throw AccountingError(QLatin1String(kInvalidShortName), AccountingError::Box::Critical);
            c.m_db = db::Database::openSqlite(location.sqliteFile);
        }
    } catch (const db::DbError& e) {
        throw AccountingError(e.dbText(), AccountingError::Box::Plain);
    }
    // A database that opens may still be something else. TLVUSER must also exist before the log-in
    // query below reads it.
    if (!c.m_db.tableExists(QStringLiteral("ACCMST")) || !c.m_db.tableExists(QStringLiteral("TLVUSER")))
        throw AccountingError(QLatin1String(kInvalidShortName), AccountingError::Box::Critical);
    // The user name is compared trimmed, the password exactly as given. An unknown user and a
    // wrong password get the same message.
    const auto row = c.m_db.row(QStringLiteral("SELECT PWD_HASH FROM TLVUSER WHERE USER_NAME = ?"), {user.trimmed()});
    if (!row || !crypto::verifyPassword(row->value(0).toString(), password))
        throw AccountingError(QStringLiteral("Talvin refused the log-in: check the user name and the password."));
    return c;
}

std::vector<ChartAccount> AccountingCompany::chartOfAccounts() const
{
    std::vector<ChartAccount> out;
    try {
        const auto rows = m_db.rows(QStringLiteral(
            "SELECT ACCMST.accmst_nAccNo, ACCMST.ACCMST_SACCNAME, ACCMST.ACCMST_CLDGTYPE, CSADR.CSADR_SCONTADDR, "
            "CSTSUP.CSTSUP_SCONTPERSON, CSTSUP.CSTSUP_SPHONENO, CSTSUP.CSTSUP_SFAXNO, CSTSUP.CSTSUP_NCRDAYS "
            "FROM (ACCMST LEFT JOIN CSADR ON ACCMST.accmst_nAccNo = CSADR.csadr_nAccNo) "
            "LEFT JOIN CSTSUP ON ACCMST.accmst_nAccNo = CSTSUP.cstsup_nAccNo "
            "WHERE ACCMST.ACCMST_CACCGRPFLG = 'A' ORDER BY ACCMST.accmst_nAccNo"));
        out.reserve(rows.size());
        // The fields are filled by position: the columns of the SELECT and the members of
        // ChartAccount must keep the same order.
        for (const QSqlRecord& r : rows)
            out.push_back({r.value(0).toInt(), text(r, 1), text(r, 2), text(r, 3), text(r, 4), text(r, 5), text(r, 6),
                           r.value(7).isNull() ? 0 : r.value(7).toInt()});
    } catch (const db::DbError& e) {
        throw AccountingError(QStringLiteral("The chart of accounts could not be read from Talvin: ") + e.dbText());
    }
    return out;
}

QStringList AccountingCompany::documentTypes(const QString& name) const
{
    QStringList out;
    for (const QSqlRecord& r : m_db.rows(QStringLiteral("SELECT DOCTYPE_NAME FROM DOCTYPE WHERE UPPER(DOCTYPE_NAME) = ?"), {name.trimmed().toUpper()}))
        out << r.value(0).toString();
    return out;
}

// MIN returns a row even when nothing matches, holding NULL, which becomes nullopt. If vouchers 4
// and 9 carry the key, the answer is 4.
std::optional<int> AccountingCompany::postedVoucher(const QString& sourceKey) const
{
    const QVariant id = m_db.scalar(QStringLiteral("SELECT MIN(VCH_ID) FROM VCHMST WHERE SOURCE_KEY = ?"), {sourceKey});
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    return id.toInt();
}

// Names are looked up trimmed but returned as given. An unknown name that is repeated is listed
// once and not queried again.
QStringList AccountingCompany::unknownAccounts(const QStringList& names) const
{
    QStringList out;
    for (const QString& n : names)
        if (!out.contains(n)
            && m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ACCMST WHERE ACCMST_SACCNAME = ? AND ACCMST_CACCGRPFLG = 'A'"),
                           {n.trimmed()}).toInt() == 0)
            out << n;
    return out;
}

int AccountingCompany::post(const VoucherDocument& v) const
{
    if (v.lines.empty())
        throw AccountingError(QStringLiteral("The voucher has no lines."));
    // The amounts stand unrounded: the two sides agree to well within a paisa.
    const auto agree = [](double a, double b) { return std::fabs(a - b) < 0.001; };
    // Each side is summed apart. Binary rounding noise passes the comparison, a difference of one
    // paisa (0.01) is refused before the transaction starts.
    double debit = 0, credit = 0;
    for (const PostedLine& l : v.lines)
        (l.debit ? debit : credit) += l.amount;
    if (!agree(debit, credit))
        throw AccountingError(QStringLiteral("The voucher does not balance: nothing was posted."));
    try {
        db::Transaction t(m_db);
        // Postings one at a time: the write lock of the voucher table is taken before anything
        // is read, so a posting under way elsewhere is waited for and its voucher seen below,
        // instead of both numbering the same voucher.
        try {
            if (m_db.isPostgres()) {
                // SET LOCAL ends with the transaction. The lock mode excludes itself and other
                // writers, while plain reads of the table go on.
                m_db.exec(QStringLiteral("SET LOCAL lock_timeout = '15s'"));
                m_db.exec(QStringLiteral("LOCK TABLE VCHMST IN SHARE ROW EXCLUSIVE MODE"));
            } else {
                // In SQLite an UPDATE takes the write lock even if it matches no row, and this one
                // changes no value.
                m_db.execute(QStringLiteral("UPDATE VCHMST SET SOURCE_KEY = SOURCE_KEY WHERE SOURCE_KEY = ?"), {textValue(v.sourceKey)});
            }
        } catch (const db::DbError&) {
            throw AccountingError(QStringLiteral("The voucher of this month is being exported to Talvin by another user: "
                                                 "nothing was posted. Try again when that export has finished."));
        }
        // An empty table gives 1, a highest id of 7 gives 8. The number is unique only because the
        // lock above is held until the commit.
        const int id = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(VCH_ID), 0) + 1 FROM VCHMST")).toInt();
        m_db.execute(QStringLiteral("INSERT INTO VCHMST (VCH_ID, DOC_TYPE, DOC_SERIES, DOC_NO, DOC_DATE, SOURCE_KEY) VALUES (?, ?, ?, ?, ?, ?)"),
                     {id, textValue(v.docType), textValue(v.series), textValue(v.number), db::dateParam(v.date), textValue(v.sourceKey)});
        int lineNo = 0;
        for (const PostedLine& l : v.lines) {
            // If several accounts share a name, the lowest number is taken. An unknown name throws
            // before the commit, after the voucher row and perhaps some lines were inserted.
            const QVariant acc = m_db.scalar(
                QStringLiteral("SELECT MIN(accmst_nAccNo) FROM ACCMST WHERE ACCMST_SACCNAME = ? AND ACCMST_CACCGRPFLG = 'A'"),
                {l.account.trimmed()});
            if (!acc.isValid() || acc.isNull())
                throw AccountingError(QStringLiteral("Talvin has no account \"%1\": nothing was posted.").arg(l.account.trimmed()));
            m_db.execute(QStringLiteral("INSERT INTO VCHDTL (VCH_ID, LINE_NO, ACC_NO, DESCRIPTION, CRDR_SIGN, AMOUNT) VALUES (?, ?, ?, ?, ?, ?)"),
                         {id, ++lineNo, acc, textValue(l.description), l.debit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT"),
                          l.amount});
        }
        // Read back what was stored before calling it posted.
        double storedDebit = 0, storedCredit = 0;
        int storedLines = 0;
        for (const QSqlRecord& r : m_db.rows(QStringLiteral("SELECT CRDR_SIGN, AMOUNT FROM VCHDTL WHERE VCH_ID = ?"), {id})) {
            ++storedLines;
            (r.value(0).toString() == QLatin1String("DEBIT") ? storedDebit : storedCredit) += r.value(1).toDouble();
        }
        // The line count is compared as well as the sums, since a lost line with amount 0 would
        // not change them.
        if (storedLines != lineNo || !agree(storedDebit, debit) || !agree(storedCredit, credit))
            throw AccountingError(QStringLiteral("Talvin did not keep the voucher as posted: nothing was posted."));
        t.commit();
        return id;
    } catch (const db::DbError&) {
        throw AccountingError(QStringLiteral("The voucher could not be stored in Talvin: nothing was posted. "
                                             "Check the connection to Talvin and try again."));
    }
}

} // namespace zorv::accounting
