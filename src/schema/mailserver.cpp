#include "schema/mailserver.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace zorv::schema {

namespace {

struct ServerAndPort {
    QString server;
    int port = 0; // 0: none written
};

// "host", "host:port", "[v6]" or "[v6]:port"; a text with more colons is left whole.
ServerAndPort splitPort(const QString& text)
{
    static const QRegularExpression withPort(QStringLiteral("^(\\[[^\\]]*\\]|[^:\\[\\]]+):([0-9]{1,5})$"));
    const QRegularExpressionMatch m = withPort.match(text);
    if (m.hasMatch()) {
        const int port = m.captured(2).toInt();
        if (port >= 1 && port <= 65535)
            return {m.captured(1).trimmed(), port};
    }
    return {text, 0};
}

} // namespace

bool Carry_SMTP_Server_Setting(const db::Database& db)
{
    const QString setting = QStringLiteral("SMTP Server Name");
    db::Transaction t(db);
    const QString stored = db.scalar(QStringLiteral("SELECT FIELD_VALUE FROM ALLMST WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ? "
                                                    "ORDER BY SRNO, ID"),
                                     {setting})
                               .toString()
                               .trimmed();
    if (stored.isEmpty())
        return false;
    const auto account = db.row(QStringLiteral("SELECT ID, SMTP FROM WEB_COMPANY ORDER BY ID"));
    if (account && !account->value(1).toString().trimmed().isEmpty())
        return false;
    const ServerAndPort carried = splitPort(stored);
    if (!account) {
        // The account dialog's defaults: SSL on, port 587 (a blank rule is the default one).
        db.execute(QStringLiteral("INSERT INTO WEB_COMPANY (SMTP, POP, USERID, USERPWD, DISPLAYNAME, CSMTP, CPOP, SSLYN, SMTP_PORT, "
                                  "PDF_PWD_RULE) VALUES (?, '', '', '', '', 0, 0, 1, ?, '')"),
                   {carried.server, carried.port > 0 ? carried.port : 587});
    } else if (carried.port > 0) {
        db.execute(QStringLiteral("UPDATE WEB_COMPANY SET SMTP = ?, SMTP_PORT = ? WHERE ID = ?"),
                   {carried.server, carried.port, account->value(0)});
    } else {
        db.execute(QStringLiteral("UPDATE WEB_COMPANY SET SMTP = ? WHERE ID = ?"), {carried.server, account->value(0)});
    }
    db.execute(QStringLiteral("UPDATE ALLMST SET FIELD_VALUE = '' WHERE TABLE_NAME = 'CONTROLS' AND FIELD_NAME = ?"), {setting});
    t.commit();
    return true;
}

} // namespace zorv::schema
