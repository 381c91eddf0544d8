/*
 * Keeps the program's settings as CONTROLS rows of ALLMST. One method brings the rows into line
 * with the built-in setting table, one lists them for a module, and one stores edited values,
 * sealing passwords on the way. Names, order and modules come from the built-in table; the values
 * belong to the user and survive a rebuild.
 */
#include "masters/controlsettings.h"
#include "core/settings.h"
#include "masters/textparam.h"
#include "platform/crypto/secretbox.h"
#include "platform/db/database.h"

namespace zorv {

// Control_Rows() compares these texts with COL1 exactly, so an entry spelled differently from a
// setting's module would list nothing. "ALL" is the one entry that switches the filter off.
const QStringList& controlModuleFilter()
{
    static const QStringList modules{
        QStringLiteral("ALL"),
        QStringLiteral("Company Module"),
        QStringLiteral("PF Module"),
        QStringLiteral("ESIC Module"),
        QStringLiteral("Income Tax Module"),
        QStringLiteral("Arrear Module"),
        QStringLiteral("Salary Module"),
        QStringLiteral("Online Plug-in Module"),
        QStringLiteral("Bonus and Ex-Gratia Module"),
        QStringLiteral("Other Linked Module"),
        QStringLiteral("Welfare fund Module"),
        QStringLiteral("Reimbursement Module"),
        QStringLiteral("Daily Attendance Module"),
        QStringLiteral("TMSOT Module"),
        QStringLiteral("GSLI Module"),
        QStringLiteral("Loan Module"),
    };
    return modules;
}

void Rebuild_Control_Rows(const db::Database& db)
{
    db::Transaction t(db);
    // Marks the rows as stale; the loop sets the flag again on those still in use, and the DELETE
    // at the end removes the rest. All of it shares one transaction, so the marks are not
    // committed without the clean-up.
    db.execute(QStringLiteral("UPDATE ALLMST SET UPDATEYN = 0 WHERE TABLE_NAME = 'CONTROLS'"));
    for (int n = 0;; ++n) {
        const SettingInfo* info = settingInfo(n);
        // The first missing or nameless entry ends the table; rows of settings placed after it
        // would be deleted.
        if (!info || !info->name || !*info->name)
            break;
        const QString name = QString::fromUtf8(info->name);
        const int order = QString::fromUtf8(info->serial).toInt();
        const QString module = QString::fromUtf8(info->module);
        // Of several rows with one name only the first in list order is marked, so the others are
        // deleted with their values.
        const QVariant id = db.scalar(
            QStringLiteral("SELECT ID FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ? ORDER BY SRNO, ID"),
            {name});
        if (id.isValid()) {
            // FIELD_VALUE is left out on purpose, to keep what the user entered.
            db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_NAME = ?, SRNO = ?, COL1 = ?, UPDATEYN = 1 WHERE ID = ?"),
                       {name, order, textParam(module), id});
        } else {
            db.execute(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, FIELD_VALUE, SRNO, COL1, UPDATEYN) "
                                      "VALUES ('CONTROLS', ?, '', ?, ?, 1)"),
                       {name, order, textParam(module)});
        }
    }
    db.execute(QStringLiteral("DELETE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND UPDATEYN = 0"));
    t.commit();
}

std::vector<ControlRow> Control_Rows(const db::Database& db, const QString& module)
{
    QString sql = QStringLiteral("SELECT ID, FIELD_NAME, FIELD_VALUE, COL1 FROM ALLMST WHERE TABLE_NAME = 'CONTROLS'");
    db::Params params;
    if (module != QLatin1String("ALL")) {
        sql += QStringLiteral(" AND COL1 = ?");
        params << module;
    }
    sql += QStringLiteral(" ORDER BY SRNO, ID");
    std::vector<ControlRow> out;
    for (const QSqlRecord& r : db.rows(sql, params))
        out.push_back({r.value(0).toLongLong(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()});
    return out;
}

bool isSecretSetting(const QString& name)
{
    return name == QLatin1String("Web Site-Database Password") || name == QLatin1String("FTP Password");
}

QList<qint64> Save_Control_Values(const db::Database& db, const std::vector<std::pair<qint64, QString>>& values)
{
    QList<qint64> missing;
    db::Transaction t(db);
    for (const auto& [id, value] : values) {
        // Skipped without being reported as missing.
        if (id <= 0)
            continue;
        QString stored = value;
        // A password replayed to another system is kept sealed; the sealed text shown by the
        // editor and saved back unchanged stays as it is.
        if (!value.isEmpty() && !crypto::isSealedSecret(value)) {
            // The name is read from the database by ID, as the caller passes only IDs and values.
            const QString name = db.scalar(QStringLiteral("SELECT FIELD_NAME FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND ID = ?"), {id})
                                     .toString();
            if (isSecretSetting(name))
                stored = crypto::sealSecret(value);
        }
        const int n = db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = ? WHERE TABLE_NAME = 'CONTROLS' AND ID = ?"),
                                 {textParam(stored), id});
        // No CONTROLS row has this ID any more, for instance after a rebuild. The other values are
        // still saved, and the caller gets the list of IDs that were not.
        if (n == 0)
            missing << id;
    }
    t.commit();
    return missing;
}

} // namespace zorv
