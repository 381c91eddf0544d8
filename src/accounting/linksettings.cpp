#include "accounting/linksettings.h"
#include "platform/crypto/secretbox.h"
#include "security/userrights.h"

namespace zorv::accounting {

LinkSettings readLinkSettings(const db::Database& db)
{
    LinkSettings s;
    const auto r = db.row(QStringLiteral("SELECT COMPANY_NAME, SHORT_NAME, TLV_USER, TLV_PWD, TLV_SERVER_NAME, DOC_TYPE_NAME, "
                                         "DOC_TYPE_SERIES, SPAN FROM TLVSETTING ORDER BY ID"));
    if (!r)
        return s;
    s.stored = true;
    s.companyName = r->value(0).toString();
    s.shortName = r->value(1).toString();
    s.userName = r->value(2).toString();
    s.sealedPassword = r->value(3).toString();
    s.serverName = r->value(4).toString();
    s.docTypeName = r->value(5).toString();
    s.docTypeSeries = r->value(6).toString();
    s.payableAccount = r->value(7).toString();
    return s;
}

SaveOutcome saveLinkSettings(const payroll::PayrollContext& ctx, const LinkSettingsEntry& e)
{
    if (!security::hasRight(ctx.db, ctx.userId, ctx.userName, QLatin1String(kTalvinMenuItem), security::Right::Edit))
        return {false, QStringLiteral("You have no right to change the Talvin configuration..."), {}};
    // Nothing is checked: blank boxes are saved blank (a blank password box keeps the stored one).
    const LinkSettings old = readLinkSettings(ctx.db);
    const QString sealed = e.password.isEmpty() ? old.sealedPassword : crypto::sealSecret(e.password);
    const db::Params values{textValue(e.companyName), textValue(e.shortName), textValue(e.userName.trimmed()), textValue(sealed),
                            textValue(e.serverName), textValue(e.docTypeName), textValue(e.docTypeSeries),
                            textValue(e.payableAccount)};
    db::Transaction t(ctx.db);
    const QVariant id = ctx.db.scalar(QStringLiteral("SELECT MIN(ID) FROM TLVSETTING"));
    if (id.isNull() || !id.isValid()) {
        ctx.db.insert(QStringLiteral("INSERT INTO TLVSETTING (COMPANY_NAME, SHORT_NAME, TLV_USER, TLV_PWD, TLV_SERVER_NAME, "
                                     "DOC_TYPE_NAME, DOC_TYPE_SERIES, SPAN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
    } else {
        db::Params p = values;
        p << id;
        ctx.db.execute(QStringLiteral("UPDATE TLVSETTING SET COMPANY_NAME = ?, SHORT_NAME = ?, TLV_USER = ?, TLV_PWD = ?, "
                                      "TLV_SERVER_NAME = ?, DOC_TYPE_NAME = ?, DOC_TYPE_SERIES = ?, SPAN = ? WHERE ID = ?"),
                       p);
    }
    t.commit();
    return {true, QStringLiteral("Talvin Company Configuration has been Saved"), {}};
}

} // namespace zorv::accounting
