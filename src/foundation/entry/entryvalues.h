#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// What an operator types into a numeric, percent, day-count, time, flag or date box, read
// strictly: a text that is not a valid value of its kind is refused with a message that names
// the field, never read as its leading digits ("4O" is not 4, "abc" is not 0).
namespace zorv::entry {

enum class Kind {
    Number,      // a decimal number, sign allowed, within the amount limit either way
    Amount,      // a decimal number from 0 to the amount limit; its whole part may be grouped
                 // by commas in the Indian way ("1,50,000") or in thousands ("150,000")
    SignedAmount, // an amount that may also be below 0 (a loss, a refund, a rate that takes
                  // back): grouped as Amount, within the amount limit either way
    Percent,     // 0 to 100, a trailing % allowed
    WholeNumber, // 0, 1, 2, ...
    Days,        // a day count, 0 to 31 (decimals allowed)
    TimeOfDay,   // hours.minutes (9.30, 9.3, 18) or HH:MM (09:30), 00:00 to 23:59
    YesNo,       // Y or N
    YesNoWord,   // YES or NO
    Choice,      // one of `choices`
    Date,        // dd/mm/yyyy, a day of the payroll's (01/01/1901 to 31/12/2099)
    Text,        // anything
};

struct Field {
    QString caption;                 // names the field in the message ("HRA Percent")
    Kind kind = Kind::Text;
    std::optional<double> max;       // a tighter upper bound for the numeric kinds
    std::optional<double> min;       // another lower bound for the numeric kinds
    QStringList choices;             // Choice: the accepted codes
    bool required = false;           // blank is refused ("... Can't Be Blank...")
};

inline Field field(const QString& caption, Kind kind, std::optional<double> max = std::nullopt)
{
    Field f;
    f.caption = caption;
    f.kind = kind;
    f.max = max;
    return f;
}

struct Value {
    bool ok = false;
    bool blank = false;              // nothing typed: numbers read 0, texts ""
    double number = 0;               // numeric kinds; a time as hours.minutes (9.30 -> 9.3)
    QString text;                    // the value as it is stored: numbers and dates trimmed,
                                     // codes in upper case, a time as hours.minutes, a text
                                     // as typed
    QString error;                   // when !ok: the message for the user
};

// The largest amount a box or an imported cell may hold, either way: 99,99,99,999.99, just
// under a hundred crore. A salary, a year's pay or a settlement of one employee stays below it,
// while a slip of the keyboard (a monthly Basic of 9,99,00,00,00,000) does not pass.
inline constexpr double kAmountLimit = 999999999.99;

// A numeric field that only the amount limit bounds, either way: a negative or a percent above
// 100 stays as typed, while a percent may carry its "%" and an amount its grouping.
inline Field unboundedNumber(const QString& caption, Kind kind)
{
    Field f = field(caption, kind);
    f.min = -kAmountLimit;
    f.max = kAmountLimit;
    return f;
}

// Reads `text` as a value of the field's kind. Upper and lower case are alike for codes.
Value read(const QString& text, const Field& field);

// Checks a value that is already a number (a workbook's numeric cell) as read() checks a typed
// one of the field's numeric kind: finite, within the kind's bounds, whole where it must be.
Value read(double number, const Field& field);

// A plain decimal number: digits with at most one point, an optional sign; no exponent, no
// grouping. Nothing for anything else, blank included.
std::optional<double> plainNumber(const QString& text);

// An amount: a plain decimal number, or one whose whole part is grouped by commas in the
// Indian way ("1,50,000", "12,34,567.50") or in thousands ("150,000"). No exponent, no "nan" or
// "inf", nothing beyond kAmountLimit either way; nothing for a comma out of place ("1,5").
std::optional<double> groupedNumber(const QString& text);

// A time of day as hours.minutes (9.30 for 09:30) from "9.30", "9.3", "9", "09:30"; nothing for
// a text that is not one or is past 23:59. Blank is nothing.
std::optional<double> timeOfDay(const QString& text);

// The one message for a date box or an imported cell that holds something that is not a date:
// <caption>: "<text>" is not a date (dd/mm/yyyy)...
QString notADate(const QString& caption, const QString& text);
// The refusal of a real date that lies outside the payroll's days (01/01/1901 to 31/12/2099),
// naming the field; nothing for a date within them. Every date box and every import checks
// its dates here (read() for a typed date does).
std::optional<QString> dateRefusal(const QDate& date, const QString& caption);

// True for a date box with nothing typed: "", "  /  /    " and "__/__/____" alike.
bool isBlankDate(const QString& text);

} // namespace zorv::entry
