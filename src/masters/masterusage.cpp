/*
 * Decides whether a master record may be deleted, from fixed tables of the columns that refer to
 * each master. One table is keyed by master name and read through masterReferences, ownedRows and
 * referencedMasters; a second, inside categoryUses, is keyed by category. checkMasterRecordUse
 * looks the id up in the category's columns first and then in those the caller passes, and stops
 * at the first hit. It only reads and reports; deleting is left to the caller.
 */
#include "masters/masterusage.h"
#include "foundation/common/commonfunctions.h"

namespace zorv {

namespace {

// Keeps two kinds of reference apart: `uses` are rows that refer to the master from elsewhere,
// `owned` are rows that belong to it, such as a location's PTAX slabs. A table put in the wrong
// list changes what masterReferences reports as a use.
struct References {
    const char* master;
    std::vector<MasterUse> uses;
    std::vector<MasterUse> owned;
};

MasterUse use(const char* table, const char* column)
{
    return {QLatin1String(table), QLatin1String(column)};
}

const std::vector<References>& references()
{
    // Built once, on the first call, and constant afterwards, so the pointers referencesOf returns
    // into it stay valid.
    static const std::vector<References> all = {
        {"LOCATION",
         {use("EMP", "LOCATION"), use("ATT", "LOCATION_ID"), use("HOLIDAY_LOCATION", "LOCATION_ID"),
          use("USERLOCATION", "LOCATION_ID")},
         {use("PTAX", "LOCATION_ID"), use("LOC_SAL", "LOC_ID")}},
        {"BANK", {use("EMP", "BANK_NAME"), use("TDSDEP", "BANK_NAME")}, {}},
        {"GRADE", {use("EMP", "GRADE")}, {use("GRADES", "GRADE_ID"), use("GRADEL", "GRADE_ID")}},
        {"SHIFT", {use("EMP", "SHIFT_ID"), use("ATTOT", "SHIFT_ID")}, {}},
        {"CITY", {use("EMP", "CITY"), use("LOCATION", "CITY")}, {}},
        {"DEPT", {use("EMP", "DEPT")}, {}},
        {"DESIG", {use("EMP", "DESIG"), use("INCR", "DESIG_ID"), use("EMP_DESIGH", "DESIG_ID")}, {}},
        {"COST_CENTER", {use("EMP", "CC_ID")}, {}},
        {"CONTRACTOR", {use("CONTRATE", "CONTRACTOR"), use("CBILL", "CONTRACTOR")}, {}},
        {"SITE", {use("CONTRATE", "SITE")}, {}},
        {"PROJECT", {use("CONTRATE", "PROJECT")}, {}},
        {"CONTRACT_DESIG", {use("CONTRATE", "DESIG")}, {}},
    };
    return all;
}

const References* referencesOf(const QString& master)
{
    for (const References& r : references())
        if (master.compare(QLatin1String(r.master), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

} // namespace

std::vector<MasterUse> masterReferences(const QString& master)
{
    const References* r = referencesOf(master);
    // An unknown master gives the same empty list as one without references, so a misspelt name
    // goes unnoticed here.
    return r ? r->uses : std::vector<MasterUse>{};
}

std::vector<MasterUse> ownedRows(const QString& master)
{
    const References* r = referencesOf(master);
    return r ? r->owned : std::vector<MasterUse>{};
}

QStringList referencedMasters()
{
    QStringList names;
    for (const References& r : references())
        names << QLatin1String(r.master);
    return names;
}

QString deleteQuestion()
{
    return QStringLiteral("Are You Sure to Delete...yes/no");
}

// Unlike the master lookup, the category must match in exact letter case. An unknown one gives
// nullopt rather than an empty list, which lets the check below tell "not known" from "no uses".
std::optional<std::vector<MasterUse>> categoryUses(const QString& category)
{
    static const std::vector<std::pair<const char*, std::vector<MasterUse>>> kinds = {
        {"EMP", {use("EMPS", "EMP_ID"), use("ATT", "EMP_ID")}},
        {"EDPS", {use("EMPS", "EDPS_ID"), use("INVESTH", "EDPS_ID"), use("ATTS", "EDPS_ID"), use("LOAN", "EDPS_ID")}},
        {"INVESTH", {use("SAVING", "INVEST_ID")}},
        {"LEAVEMST", {use("EMPLEAVE", "LEAVE_HEAD_ID")}},
        {"DEPT", {use("EMP", "DEPT")}},
        {"GRADE", {use("EMP", "GRADE")}},
        {"DESIG", {use("EMP", "DESIG")}},
        {"CITY", {use("EMP", "CITY")}},
    };
    for (const auto& [kind, uses] : kinds)
        if (category == QLatin1String(kind))
            return uses;
    return std::nullopt;
}

MasterUseCheck checkMasterRecordUse(const db::Database& db, const MasterUsage& usage, qint64 id)
{
    MasterUseCheck check;
    if (!usage.category.isEmpty()) {
        if (const auto uses = categoryUses(usage.category)) {
            for (const MasterUse& u : *uses) {
                if (CommonFunctions::Value_Exists(db, u.table, u.column, id)) {
                    check.outcome = MasterUseCheck::Outcome::InUse;
                    // A category hit names the table that holds the id, whereas a hit in the
                    // caller's own list further down gives a general text.
                    check.message = QStringLiteral("Transaction Found In Table : ") + u.table;
                    return check;
                }
            }
        } else {
            // An unknown category does not end the check: the warning is set, the outcome stays as
            // it was, and the caller's list is still searched.
            check.warning = QStringLiteral("Failed to validate transaction...");
        }
    }
    for (const MasterUse& u : usage.uses) {
        if (CommonFunctions::Value_Exists(db, u.table, u.column, id)) {
            check.outcome = MasterUseCheck::Outcome::InUse;
            check.message = QStringLiteral("Can't Delete While Transaction Found...");
            return check;
        }
    }
    return check;
}

} // namespace zorv
