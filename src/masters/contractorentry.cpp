/*
 * Keeps contractors as CONTRACTOR entries of the shared table ALLMST: reads one, checks it as
 * typed and saves it. The check returns the first refusal it meets, with the box concerned. Saving
 * repeats the trimming and capitals but none of the checks, so checkContractor() has to come
 * first.
 */
#include "masters/contractorentry.h"
#include "foundation/common/commonfunctions.h"

namespace zorv::masters {

namespace {

const QString kList = QStringLiteral("CONTRACTOR");

QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

bool listKeepsAddressAndPan(const QString& list)
{
    return list.trimmed().compare(kList, Qt::CaseInsensitive) == 0;
}

std::optional<ContractorEntry> readContractor(const db::Database& db, qint64 id)
{
    const auto r = db.row(QStringLiteral("SELECT ID, FIELD_NAME, COL1, COL2 FROM ALLMST WHERE TABLE_NAME = ? AND ID = ?"), {kList, id});
    if (!r)
        return std::nullopt;
    return ContractorEntry{r->value(0).toLongLong(), r->value(1).toString(), r->value(2).toString(), r->value(3).toString()};
}

ContractorRefusal checkContractor(const db::Database& db, const ContractorEntry& e)
{
    const QString name = e.name.trimmed();
    if (name.isEmpty())
        return {QStringLiteral("Please enter the name."), QStringLiteral("MNAME")};
    // Leaving out the entry's own ID lets it keep its name when edited; a new entry, with ID 0, is
    // compared with the stored contractors.
    if (db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND ID <> ? AND UPPER(FIELD_NAME) = UPPER(?)"), {kList, e.id, name}))
        return {QStringLiteral("Name Already Exists..."), QStringLiteral("MNAME")};
    if (e.address.trimmed().size() > 255)
        return {QStringLiteral("Address can't be longer than 255 characters..."), QStringLiteral("MADDRESS")};
    // Put in capitals before the test, as in saveContractor(), so a PAN typed in small letters is
    // judged in the form that is stored.
    const QString pan = e.pan.trimmed().toUpper();
    if (!pan.isEmpty() && !CommonFunctions::Is_Valid_PAN(pan))
        return {QStringLiteral("Invalid PAN No..."), QStringLiteral("MPAN_NO")};
    return {};
}

qint64 saveContractor(const db::Database& db, const ContractorEntry& e)
{
    const QString name = e.name.trimmed();
    const QString address = text(e.address.trimmed());
    const QString pan = text(e.pan.trimmed().toUpper());
    // Confirms that the ID belongs to the CONTRACTOR list, since the UPDATE goes by ID alone and
    // would otherwise overwrite an entry of another list.
    if (e.id > 0 && db.row(QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = ? AND ID = ?"), {kList, e.id})) {
        db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ?, COL1 = ?, COL2 = ? WHERE ID = ?"), {name, address, pan, e.id});
        return e.id;
    }
    return db.insert(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, COL1, COL2) VALUES (?, ?, ?, ?)"), {kList, name, address, pan});
}

} // namespace zorv::masters
