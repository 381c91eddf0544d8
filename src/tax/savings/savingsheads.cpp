/*
 * Stores and reads the investment heads of a financial year and decides which section, page and
 * salary heads go with each. Typed sections pass through sectionCode, which gives the one spelling
 * that the other rules compare with. The kind of section then decides whether a head links to
 * earnings or to deductions, both in the list offered and again at saving. Saving and deleting
 * report a refusal as a HeadResult with a message, and write only inside a transaction.
 */
#include "tax/savings/savingsheads.h"

#include "foundation/context/typednumber.h"
#include "tax/savings/savingsentry.h"
#include "tax/savings/savingslimits.h"

#include <QSqlRecord>
#include <QVariant>
#include <cmath>

namespace zorv::tax::savings {

const QStringList& sectionCodes()
{
    static const QStringList codes{QStringLiteral("80C"),        QStringLiteral("80CCC"),      QStringLiteral("80CCF"),
                                   QStringLiteral("80CCG"),      QStringLiteral("80CCD2"),     QStringLiteral("80CCD(1B)"),
                                   QStringLiteral("80D To 80U"), QStringLiteral("Section-10"), QStringLiteral("80TTA"),
                                   QStringLiteral("80TTB")};
    return codes;
}

// Turns typed text into the list's own spelling: " 80ccd(1b) " gives "80CCD(1B)". An empty result
// means that the section is not on the list.
QString sectionCode(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& c : sectionCodes())
        if (c.compare(t, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

Page pageOf(const QString& section)
{
    const QString c = sectionCode(section);
    if (c == QLatin1String("80D To 80U"))
        return Page::Chapter80D;
    if (c == QLatin1String("Section-10"))
        return Page::Section10;
    // Everything else lands here, including 80TTA, 80TTB and a blank or unknown section.
    return Page::Group80C;
}

QString linkedHeadCaption(const QString& section)
{
    return pageOf(section) == Page::Section10 ? QStringLiteral("Earning Head For Exemption") : QStringLiteral("Deduction Head Contribution");
}

namespace {

InvestHead headOf(const QSqlRecord& r)
{
    InvestHead h;
    h.id = r.value(QStringLiteral("ID")).toInt();
    h.fyId = r.value(QStringLiteral("FY_ID")).toInt();
    h.name = r.value(QStringLiteral("INVESTH")).toString();
    h.section = r.value(QStringLiteral("SECTION")).toString();
    h.maxLimit = r.value(QStringLiteral("MAX_LIMIT")).toDouble();
    h.srno = r.value(QStringLiteral("SRNO")).toInt();
    // A head without a linked salary head has no joined EDPS row; the null values then read as 0
    // and an empty name.
    h.edpsId = r.value(QStringLiteral("EDPS_ID")).toInt();
    h.edpsName = r.value(QStringLiteral("EDPS")).toString();
    h.remark = r.value(QStringLiteral("INVESTH_REMARK")).toString();
    h.reserved = r.value(QStringLiteral("RESERVE")).toInt() == 1;
    return h;
}

// The left join keeps heads that have no linked salary head. The trailing blank matters because
// callers append their WHERE or ORDER BY directly.
const char* const kHeadSelect =
    "SELECT INVESTH.ID, INVESTH.FY_ID, INVESTH.INVESTH, INVESTH.SECTION, INVESTH.MAX_LIMIT, INVESTH.SRNO, INVESTH.EDPS_ID, "
    "INVESTH.INVESTH_REMARK, INVESTH.RESERVE, EDPS.EDPS FROM INVESTH LEFT JOIN EDPS ON EDPS.ID = INVESTH.EDPS_ID ";

// The result goes into the SQL text itself and not through a parameter, so it must remain one of
// these two constants whatever section is passed.
QString salaryTypes(const QString& section)
{
    return pageOf(section) == Page::Section10 ? QStringLiteral("('OA','E','P')") : QStringLiteral("('D','OD')");
}

HeadResult refused(const QString& message)
{
    return {false, message, 0};
}

} // namespace

std::vector<InvestHead> readHeads(const db::Database& db, int fyId)
{
    std::vector<InvestHead> out;
    // The ID comes last in the order so that heads with the same section and sequence keep a
    // steady order.
    for (const QSqlRecord& r : db.rows(QLatin1String(kHeadSelect) + QStringLiteral("WHERE INVESTH.FY_ID = ? ORDER BY INVESTH.SECTION, INVESTH.SRNO, INVESTH.ID"), {fyId}))
        out.push_back(headOf(r));
    return out;
}

std::vector<InvestHead> readAllHeads(const db::Database& db)
{
    std::vector<InvestHead> out;
    for (const QSqlRecord& r : db.rows(QLatin1String(kHeadSelect) + QStringLiteral("ORDER BY INVESTH.ID")))
        out.push_back(headOf(r));
    return out;
}

std::optional<InvestHead> readHead(const db::Database& db, int fyId, int id)
{
    const auto r = db.row(QLatin1String(kHeadSelect) + QStringLiteral("WHERE INVESTH.FY_ID = ? AND INVESTH.ID = ?"), {fyId, id});
    if (!r)
        return std::nullopt;
    return headOf(*r);
}

QStringList linkableSalaryHeads(const db::Database& db, const QString& section)
{
    QStringList names;
    // The salary types are constants of this file, never typed text.
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT EDPS FROM EDPS WHERE EDPS <> '' AND SALARY_TYPE IN %1 ORDER BY EDPS")
                                           .arg(salaryTypes(section))))
        names << r.value(0).toString();
    return names;
}

// `exceptId` leaves out the head being edited; a new head passes 0. The name is trimmed here just
// as saveHead trims it before storing.
bool isDuplicateHead(const db::Database& db, int fyId, const QString& name, int exceptId)
{
    return db.row(QStringLiteral("SELECT ID FROM INVESTH WHERE FY_ID = ? AND ID <> ? AND INVESTH = ?"), {fyId, exceptId, name.trimmed()}).has_value();
}

// Checks the typed entry and then adds or updates the head. The parsing comes before the
// transaction, so bad text is refused without opening one. The first failing check decides the
// message.
HeadResult saveHead(const db::Database& db, int fyId, const HeadEntry& e)
{
    const QString name = e.name.trimmed();
    if (name.isEmpty())
        return refused(QStringLiteral("Invest Head Can't BE Blank..."));
    if (e.section.trimmed().isEmpty())
        return refused(QStringLiteral("Section Can't Be Blank..."));
    const QString section = sectionCode(e.section);
    if (section.isEmpty())
        return refused(QStringLiteral("Section: \"%1\" is not a section of the list...").arg(e.section.trimmed()));
    // The limit and the sequence are taken as typed, sign and size as they are.
    const Amount limit = readAmount(e.maxLimit, QStringLiteral("Maximum Limit"));
    if (!limit.ok)
        return refused(limit.error);
    // A blank sequence reads as 0, which is stored as 99 further down, so such a head sorts after
    // those with lower numbers. A typed 12.5 is stored as 13.
    const payroll::TypedNumber srno = payroll::typedNumber(e.srno, QStringLiteral("Sequence Serial No."));
    if (!srno.ok)
        return refused(srno.error);
    // The linked salary head by its name; none when no salary head has it. A head of the other
    // kind is not linked either: the computation would count an earning as a deduction (or the
    // reverse).
    int edpsId = 0;
    // A name that finds no match is not refused: the head is saved with a link of 0.
    if (!e.linkedHead.trimmed().isEmpty())
        if (const auto r = db.row(QStringLiteral("SELECT ID FROM EDPS WHERE EDPS = ? AND SALARY_TYPE IN %1 ORDER BY ID").arg(salaryTypes(section)),
                                  {e.linkedHead.trimmed()}))
            edpsId = r->value(0).toInt();

    // The duplicate check and the write share one transaction. A return before commit() leaves
    // nothing stored.
    db::Transaction tx(db);
    if (isDuplicateHead(db, fyId, name, e.id))
        return refused(QStringLiteral("Duplicate Head..."));
    // The column holds whole numbers: a fraction is kept as its nearest whole.
    const int seq = srno.number == 0 ? 99 : int(std::lround(srno.number));
    int id = 0;
    // An ID that no longer exists in this year falls through to the insert, so the edit is kept as
    // a new head with a new ID.
    if (e.id > 0 && db.row(QStringLiteral("SELECT ID FROM INVESTH WHERE FY_ID = ? AND ID = ?"), {fyId, e.id})) {
        // RESERVE is not among the updated columns, so a reserved head stays reserved after an
        // edit; an inserted head starts with 0.
        db.exec(QStringLiteral("UPDATE INVESTH SET INVESTH = ?, INVESTH_REMARK = ?, SECTION = ?, MAX_LIMIT = ?, SRNO = ?, EDPS_ID = ? "
                               "WHERE FY_ID = ? AND ID = ?"),
                {name, e.remark, section, limit.value, seq, edpsId, fyId, e.id});
        id = e.id;
    } else {
        id = int(db.insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, INVESTH_REMARK, SECTION, MAX_LIMIT, SRNO, EDPS_ID, RESERVE) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                           {fyId, name, e.remark, section, limit.value, seq, edpsId}));
    }
    tx.commit();
    return {true, {}, id};
}

// Returns the reason a head may not go, or an empty text when it may. Use in SAVING is tested
// first and by head ID alone, so declarations block the removal before the year or the reserve
// mark is looked at.
QString deleteRefusal(const db::Database& db, int fyId, int id)
{
    if (db.row(QStringLiteral("SELECT ID FROM SAVING WHERE INVEST_ID = ?"), {id}))
        return QStringLiteral("Transaction Found In Table : SAVING");
    const auto r = db.row(QStringLiteral("SELECT RESERVE FROM INVESTH WHERE FY_ID = ? AND ID = ?"), {fyId, id});
    if (!r)
        return QStringLiteral("Record Not found...");
    if (r->value(0).toInt() == 1)
        return QStringLiteral("This Is Reserve Head...");
    return {};
}

HeadResult deleteHead(const db::Database& db, int fyId, int id)
{
    db::Transaction tx(db);
    // Asked again inside the transaction, so the delete does not depend on an answer given
    // earlier, such as before the operator confirmed.
    const QString refusal = deleteRefusal(db, fyId, id);
    if (!refusal.isEmpty())
        return refused(refusal);
    db.exec(QStringLiteral("DELETE FROM INVESTH WHERE FY_ID = ? AND ID = ?"), {fyId, id});
    tx.commit();
    return {true, {}, id};
}

} // namespace zorv::tax::savings
