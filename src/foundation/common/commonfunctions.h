#pragma once
#include "foundation/context/filters.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace zorv {

namespace db {
class Database;
}

// Small shared operations of every form and module. Money is rounded here and nowhere else.
//
// Table and column names passed in must be identifiers (letters, digits, '_', optionally
// TABLE.COLUMN); anything else throws db::DbError. Values always go in as bound parameters.
class CommonFunctions {
public:
    // ---- short lists (ALLMST) ----
    // True when the category has an entry of that name.
    static bool Master_Name_Exists(const db::Database& db, const QString& category, const QString& name);
    // The entry's name; blank when there is none.
    static QString Master_Name_Of_Id(const db::Database& db, qint64 id);
    // The entry's ID; 0 when there is none.
    static qint64 Master_Id_Of_Name(const db::Database& db, const QString& category, const QString& name);

    // ---- dates ----
    // A dd/mm/yyyy text as the ISO date "yyyy-MM-dd" (a literal every back end reads); blank
    // when not a date. Callers still bind values; this serves text that is shown or written.
    static QString Date_To_SQL_Text(const QString& dateText);
    // True for a valid dd/mm/yyyy date and for an empty date box ("", "__/__/____", "//").
    static bool Is_Valid_Date(const QString& dateText);
    // A date value (QDate, ISO text or a cell's dd/mm/yyyy text) as dd/MM/yyyy; blank when empty.
    static QString Date_Field_Text(const QVariant& value);
    // A dd/mm/yyyy text as a value for a date column: a QDate, or null for an empty box or a
    // text that is not a date.
    static QVariant Date_Text_To_Value(const QString& dateText);
    // False, after telling the user "Invalid <caption>...", when the text is not a valid date
    // (the rule without the box: payroll::checkDateWithCaption).
    static bool Check_Date_With_Caption(const QString& dateText, const QString& caption);
    // "L": first not after second; "G": first not before second. True when either is empty.
    static bool Check_Date_Order(const QString& first, const QString& second, const QString& order);

    // ---- texts ----
    // The amount in words in the Indian system (thousand, lakh, crore):
    // 123456.78 -> "Rupees One Lakh Twenty Three Thousand Four Hundred Fifty Six and Seventy
    // Eight Paise Only"; 0 -> "Rupees Zero Only"; negative amounts start with "Minus ".
    // The amount is rounded to paise first.
    static QString Amount_In_Words(double amount);
    // The printed form of a name (EMP_NAMEP, BANK_NAMEP): trimmed, runs of blanks made one,
    // upper-cased.
    static QString Name_Print_Form(const QString& name);
    // False, after telling the user, when the value is blank. A text ending in "..." is shown
    // as it stands; any other text is a caption: "<caption> Can't Be Blank..." (the rule without
    // the box: payroll::checkNotBlank).
    static bool Check_Not_Blank(const QVariant& value, const QString& captionOrMessage);
    // Ten characters: five letters, four digits, one letter, upper case, the fourth letter one
    // of the holder types A B C F G H J L P T.
    static bool Is_Valid_PAN(const QString& pan);

    // ---- look-ups ----
    // The text of resultColumn in the row whose keyColumn equals the key; blank when none.
    static QString Field_Value_Of_Id(const db::Database& db, const QString& table, const QString& resultColumn,
                                     const QString& keyColumn, const QVariant& key);
    // The idColumn of the first row whose nameColumn equals the name (and the condition); 0 when none.
    static qint64 Id_Of_Name(const db::Database& db, const QString& table, const QString& idColumn,
                             const QString& nameColumn, const QString& name, const SqlFragment& condition = {});
    // True when a row of the table has that value in the column (and meets the condition).
    static bool Value_Exists(const db::Database& db, const QString& table, const QString& column, const QVariant& value,
                             const SqlFragment& condition = {});

    // ---- money ----
    // To whole rupees, halves away from zero (2.5 -> 3, -2.5 -> -3).
    static double Round_Amount(double amount);
    // To paise, halves to the even paisa (0.125 -> 0.12, 0.135 -> 0.14).
    static double Round_Amount_2(double amount);
};

} // namespace zorv
