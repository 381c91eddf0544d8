#include "statutory/esi/esideposit.h"

#include <QSqlRecord>
#include <stdexcept>

namespace zorv::statutory::esi {

namespace {

const QString kDepositColumns = QStringLiteral("SELECT ID, DOC_ID, DOC_NO, DOC_DATE, CHALLAN_NO, NET_AMT, REMARK FROM ESIDEP");

EsiDeposit fromRecord(const QSqlRecord& r)
{
    EsiDeposit d;
    d.id = r.value(0).toLongLong();
    d.docId = r.value(1).toString();
    d.docNo = r.value(2).toInt();
    d.docDate = db::toDate(r.value(3));
    d.challanNo = r.value(4).toString();
    d.netAmount = r.value(5).toDouble();
    d.remark = r.value(6).toString();
    return d;
}

// Text columns are NOT NULL: an empty text is stored as "", never as NULL.
QString text(const QString& t) { return t.isNull() ? QStringLiteral("") : t; }

} // namespace

std::vector<EsiDeposit> esiDeposits(const db::Database& db, const QString& docType)
{
    std::vector<EsiDeposit> out;
    for (const QSqlRecord& r : db.rows(kDepositColumns + QStringLiteral(" WHERE DOC_ID = ? ORDER BY DOC_NO, ID"), {docType}))
        out.push_back(fromRecord(r));
    return out;
}

std::optional<EsiDeposit> readEsiDeposit(const db::Database& db, qint64 id)
{
    const auto r = db.row(kDepositColumns + QStringLiteral(" WHERE ID = ?"), {id});
    if (!r)
        return std::nullopt;
    return fromRecord(*r);
}

int nextEsiDepositNo(const db::Database& db, const QString& docType)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(DOC_NO) FROM ESIDEP WHERE DOC_NO <> 0 AND DOC_ID = ?"), {docType});
    return (v.isValid() && !v.isNull() ? v.toInt() : 0) + 1;
}

EsiDepositRefusal checkEsiDeposit(const EsiDeposit& deposit)
{
    if (deposit.challanNo.isEmpty())
        return {QStringLiteral("Challan No. Can't be Blank..."), QStringLiteral("MCHALLAN_NO")};
    if (!deposit.docDate.isValid())
        return {QStringLiteral("Challan Date Can't be Blank..."), QStringLiteral("MDOC_DATE")};
    return {};
}

qint64 writeEsiDeposit(const db::Database& db, const EsiDeposit& d)
{
    const EsiDepositRefusal refusal = checkEsiDeposit(d);
    if (refusal.refused())
        throw std::invalid_argument(refusal.message.toStdString());
    if (d.id > 0 && readEsiDeposit(db, d.id)) {
        db.execute(QStringLiteral("UPDATE ESIDEP SET DOC_ID = ?, CHALLAN_NO = ?, DOC_DATE = ?, NET_AMT = ?, REMARK = ? WHERE ID = ?"),
                   {text(d.docId), text(d.challanNo), db::dateParam(d.docDate), d.netAmount, text(d.remark), d.id});
        return d.id;
    }
    return db.insert(QStringLiteral("INSERT INTO ESIDEP (DOC_ID, DOC_NO, DOC_DATE, CHALLAN_NO, NET_AMT, REMARK) VALUES (?, ?, ?, ?, ?, ?)"),
                     {text(d.docId), d.docNo, db::dateParam(d.docDate), text(d.challanNo), d.netAmount, text(d.remark)});
}

void deleteEsiDeposit(const db::Database& db, qint64 id)
{
    db.execute(QStringLiteral("DELETE FROM ESIDEP WHERE ID = ?"), {id});
}

} // namespace zorv::statutory::esi
