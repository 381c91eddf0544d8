#pragma once
#include "platform/db/database.h"
#include "tax/etds/returnlayout.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The employer's particulars as a deductor of tax at source: the single row of the company
// database's own COMPANY table (Deductor_Details), its save checks and the checks of the
// return layout's deductor fields.
namespace zorv::tax::etds {

struct DeductorDetails {
    QString companyName, compName, panNo, tanNo, gstnNo, deductorType, branchDivision;
    QString add[5];
    int state = 0;
    QString pinNo, stdNo, phone, email, addChange, tdsCircle;
    QString person, desig, fatherName, place;
    QString personAdd[5];
    int personState = 0;
    QString personPinNo, personStdNo, personPhone, personEmail, personMobile, personPanNo, personAddChange;
    QString sectionCode, paoCode, ddoCode, paoReg, ddoReg, ministryName, ministryNameOth;
    QString citCity, citPin, citAddress;
    QString quarterNo;
    QDate createDate, fdate, tdate;
};

// One of the sixteen deductor categories: its text on the form and its letter.
struct DeductorType {
    QString text;
    QString letter;
    bool government = false;   // types 1 to 8
};
const QList<DeductorType>& deductorTypes();
// The type of a stored letter; none for a letter that is not one of the sixteen.
std::optional<DeductorType> deductorTypeOf(const QString& letter);

// The first COMPANY row; none when the table is empty.
std::optional<DeductorDetails> readDeductor(const db::Database& db);
// Writes the deductor columns into the first COMPANY row, adding the row when the table is
// empty, inside the caller's transaction. CREATE_DATE and QUARTER_NO are the preparation's.
void writeDeductor(const db::Database& db, const DeductorDetails& d);

bool isValidPan(const QString& text);
// The check of a box on leaving it: a PAN box ("MPAN_NO", "MPERSON_PAN_NO") must hold a PAN, a
// blank one included; a phone or mobile box ("MPHONE", "MPERSON_PHONE", "MPERSON_MOBILE") is
// blank or a number. The refusal's message; none when the text passes or the box has no check.
std::optional<QString> leavingCheck(const QString& box, const QString& text);

// Why a save is refused: the field (its control name) and the message.
struct SaveRefusal {
    QString field;
    QString message;
};
// The checks of a save, in the form's order; the first one that fails. Government fields are
// required only for a government deductor type (the five lists are disabled for the others).
std::optional<SaveRefusal> checkForSave(const DeductorDetails& d);

// The save of the deductor details: the checks, then the row with the printed company name and
// the financial year's first and last day, in one transaction. The category letters (type and the
// five government lists) are the lists' choices: one left blank is checked as blank and keeps the
// letter the row holds. The first refusal, if any.
std::optional<SaveRefusal> saveDeductor(const db::Database& db, DeductorDetails d, const QString& printedName, const QDate& fyStart,
                                        const QDate& fyEnd);
// Every COMPANY row gets the financial year's first and last day (the e-TDS form's load).
void stampFinancialYear(const db::Database& db, const QDate& fyStart, const QDate& fyEnd);

// A state the address fields offer: its code in the statement's file format (what the deductor
// row stores and the return file carries) and its name.
struct StateChoice {
    int code = 0;
    QString name;
};
// The states of the published state codes of the return file format in force on `day`, in
// name order: one entry a code, whatever variants the company's own state master holds.
QList<StateChoice> stateChoices(const LayoutSet& layouts, const QDate& day);

// A government particular (PAO code, DDO code, ministry, PAO and DDO registration): the
// category letter and the text the list shows.
struct GovernmentChoice {
    QString letter;
    QString text;
};
enum class GovernmentList { PaoCode, DdoCode, MinistryName, Registration };
const QList<GovernmentChoice>& governmentChoices(GovernmentList list);
// The entry of a list that shows a stored letter; -1 when the list holds none for it. The
// registration lists have no entry of their own for "E" and show it as the "D" entry.
int governmentChoiceIndex(GovernmentList list, const QString& letter);
// The numbered ministries (1 to 57 and 99) of "Ministry Name Other".
const QList<std::pair<int, QString>>& ministries();

// One finding of the return layout's deductor checks (the return log's ERR_NAME, REMARK and
// FIELD_VALUE).
struct CheckFinding {
    QString errName;
    QString remark;
    QString fieldValue;
    bool operator==(const CheckFinding&) const = default;
};
// A section code the deductor details offer: the code the tax year's statement carries and what
// it is for.
struct SectionChoice {
    QString code;
    QString text;
};
// The section codes offered for the tax year that starts on `fyStart`, under the Act in force for
// it: "92A" and "92B" to 2025-26, "1001" and "1002" from 2026-27; none for a year the tax form
// names do not cover.
QList<SectionChoice> sectionCodeChoices(const QDate& fyStart);
// The offered code that stands for a stored section code in that year: the code itself, or the
// code that took the place of an earlier name (a "92B" carried from 2025-26 is "1002" in
// 2026-27); blank when none does.
QString sectionCodeChoice(const QString& stored, const QDate& fyStart);

// The nineteen deductor checks, in their order, against the quarter code "Q1".."Q4"; only
// the failing ones are returned.
QList<CheckFinding> deductorChecks(const DeductorDetails& d, const QString& quarterCode);

} // namespace zorv::tax::etds
