#pragma once
#include "accounting/linksettings.h"
#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

// Talvin's company database, the accounting company the salary is posted into. It is an SQLite
// file or a schema of a PostgreSQL database, with Talvin's chart of accounts (ACCMST, CSADR,
// CSTSUP), its users (TLVUSER: USER_NAME, PWD_HASH), its document types (DOCTYPE: DOCTYPE_NAME)
// and its vouchers (VCHMST: VCH_ID, DOC_TYPE, DOC_SERIES, DOC_NO, DOC_DATE, SOURCE_KEY;
// VCHDTL: VCH_ID, LINE_NO, ACC_NO, DESCRIPTION, CRDR_SIGN, AMOUNT).
namespace zorv::accounting {

// A failure to reach or use the accounting company; the text is for the operator and never
// holds the password. `box` is the box it is shown in: a company that is not there is told in a
// critical box, a connection the database refused with the database's own words in a plain box.
class AccountingError : public std::runtime_error {
public:
    enum class Box { Information, Plain, Critical };
    explicit AccountingError(const QString& text, Box box = Box::Information)
        : std::runtime_error(text.toStdString()), m_text(text), m_box(box) {}
    const QString& text() const { return m_text; }
    Box box() const { return m_box; }

private:
    QString m_text;
    Box m_box;
};

// One account of Talvin's chart (group rows are not accounts).
struct ChartAccount {
    int number = 0;               // accmst_nAccNo
    QString name;                 // ACCMST_SACCNAME
    QString ledgerType;           // ACCMST_CLDGTYPE
    QString address;
    QString person;
    QString phone;
    QString fax;
    int creditDays = 0;
};

// One line of a voucher as it is posted.
struct PostedLine {
    QString account;              // the account's name in Talvin
    QString description;
    bool debit = true;
    double amount = 0;            // in rupees, at paise
};

struct VoucherDocument {
    QString docType;
    QString series;
    QString number;
    QDate date;
    QString sourceKey;            // the payroll company and month the voucher carries
    std::vector<PostedLine> lines;
};

// Where the accounting company lives, from SHORT_NAME and TLV_SERVER_NAME: a name ending in
// ".db" is an SQLite file (a relative path is taken inside the program folder); any other name
// is a schema on the PostgreSQL server named "host[:port][/database]".
struct AccountingLocation {
    QString sqliteFile;
    std::optional<db::PgServer> pg;
    QString schema;
};
// Throws AccountingError for a name that is neither.
AccountingLocation accountingLocation(const QString& shortName, const QString& serverName);

class AccountingCompany {
public:
    // Opens the accounting company of the settings and logs in with their account. Refuses a
    // blank user name or password, a database that cannot be opened and an account that
    // Talvin's users do not hold with that password. Throws AccountingError.
    static AccountingCompany open(const LinkSettings& settings);
    // The same with the account given in clear (for a database set up by hand).
    static AccountingCompany open(const AccountingLocation& location, const QString& user, const QString& password);

    const db::Database& db() const { return m_db; }

    // The accounts of the chart (group flag "A"), read whole. Throws AccountingError when the
    // connection is lost or a table is missing: nothing partial is returned.
    std::vector<ChartAccount> chartOfAccounts() const;
    // The document types whose name equals `name` without regard to case, each under its own name,
    // in the order Talvin lists them.
    QStringList documentTypes(const QString& name) const;
    // The voucher posted under `sourceKey`, if any.
    std::optional<int> postedVoucher(const QString& sourceKey) const;
    // The accounts among `names` that the chart does not hold.
    QStringList unknownAccounts(const QStringList& names) const;

    // Stores the voucher in one transaction as a new document, whatever was posted before under
    // the same source key; amounts are stored as they stand, unrounded. Postings are taken one at
    // a time: a posting that finds another under way waits for it (up to 15 seconds). Reads the
    // stored voucher back and throws AccountingError unless its lines, amounts and sides are what
    // was posted. Returns its id. No message carries the database's own text.
    int post(const VoucherDocument& voucher) const;

private:
    db::Database m_db;
};

} // namespace zorv::accounting
