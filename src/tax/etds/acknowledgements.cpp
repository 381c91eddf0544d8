#include "tax/etds/acknowledgements.h"

#include <QSqlRecord>

namespace zorv::tax::etds {

namespace {
const QString kList = QStringLiteral("ACK");
}

AcknowledgementNumbers readAcknowledgements(const db::Database& db)
{
    AcknowledgementNumbers out;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT SRNO, FIELD_NAME FROM ALLMST WHERE TABLE_NAME = ? ORDER BY ID"), {kList})) {
        const int q = r.value(0).toInt();
        if (q >= 1 && q <= 4)
            out[size_t(q - 1)] = r.value(1).toString();
    }
    return out;
}

void writeAcknowledgements(const db::Database& db, const AcknowledgementNumbers& numbers)
{
    // Each quarter's row is written on its own: a failure part-way keeps the quarters before it.
    for (int q = 1; q <= 4; ++q) {
        const QString text = numbers[size_t(q - 1)].isNull() ? QStringLiteral("") : numbers[size_t(q - 1)];
        const QVariant id = db.scalar(QStringLiteral("SELECT MIN(ID) FROM ALLMST WHERE TABLE_NAME = ? AND SRNO = ?"), {kList, q});
        if (id.isValid() && !id.isNull())
            db.exec(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ? WHERE ID = ?"), {text, id});
        else
            db.exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES (?, ?, ?)"), {kList, text, q});
    }
}

} // namespace zorv::tax::etds
