#pragma once
#include "foundation/context/payrollcontext.h"

#include <QString>
#include <QVariant>

namespace zorv::accounting {

// The menu items whose rights guard the two halves of the link.
inline constexpr const char* kTalvinMenuItem = "ExportDataToTALVINm";
inline constexpr const char* kMappingMenuItem = "mnuEDPS_ACCOUNT_MAPPING";

// The Talvin link's settings, the first row of TLVSETTING. `sealedPassword` is TLV_PWD as
// stored: sealed with the program folder's key, never shown.
struct LinkSettings {
    bool stored = false;          // a row exists
    QString companyName;          // COMPANY_NAME: the company opened in Talvin
    QString shortName;            // SHORT_NAME: Talvin's company database (file or schema)
    QString userName;             // TLV_USER: the account the link logs in with
    QString sealedPassword;       // TLV_PWD
    QString serverName;           // TLV_SERVER_NAME: "Local" or "host[:port][/database]"
    QString docTypeName;          // DOC_TYPE_NAME
    QString docTypeSeries;        // DOC_TYPE_SERIES
    QString payableAccount;       // SPAN: the account of the balancing line

    bool hasPassword() const { return !sealedPassword.isEmpty(); }
};

LinkSettings readLinkSettings(const db::Database& db);

// A text for a NOT NULL text column: a null text becomes the empty text.
inline QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// What the operator typed on the settings page. A blank password keeps the stored one.
struct LinkSettingsEntry {
    QString companyName;
    QString shortName;
    QString userName;
    QString password;             // clear text as typed; blank: unchanged
    QString serverName;
    QString docTypeName;
    QString docTypeSeries;
    QString payableAccount;
};

struct SaveOutcome {
    bool saved = false;
    QString message;              // the refusal, or the confirmation
    QString field;                // the box refused
};

// Saves the settings row (adding it when the table has none) in one transaction, the boxes as
// typed, blank ones blank. Refuses only without the edit right.
SaveOutcome saveLinkSettings(const payroll::PayrollContext& ctx, const LinkSettingsEntry& entry);

} // namespace zorv::accounting
