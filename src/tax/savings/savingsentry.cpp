/*
 * Reads and checks what is typed into a declaration: amounts, PANs, the regime and the year's
 * rent. The functions keep no state and touch no database; each returns a value or a list of
 * messages for its caller to show. The rent and lender checks both rest on isValidPan, so a PAN is
 * judged alike in both.
 */
#include "tax/savings/savingsentry.h"

#include "foundation/context/typednumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

namespace zorv::tax::savings {

Amount readAmount(const QString& text, const QString& caption)
{
    // On refusal the value is 0 and the error is filled, so a caller must test ok before it uses
    // the value.
    const payroll::TypedNumber v = payroll::typedNumber(text, caption);
    if (!v.ok)
        return {false, 0, v.error};
    return {true, v.number, {}};
}

bool isValidPan(const QString& pan)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]$"));
    // Blanks and letter case are put right on a copy only: " abcpe1234f " passes, but the caller's
    // text stays as typed.
    return re.match(pan.trimmed().toUpper()).hasMatch();
}

std::optional<Regime> readRegime(const QString& text)
{
    // simplified() also shrinks inner runs of blanks, so " new   regime " is read as "NEW REGIME".
    const QString t = text.simplified().toUpper();
    if (t == QLatin1String("OLD") || t == QLatin1String("OLD REGIME"))
        return Regime::Old;
    if (t == QLatin1String("NEW") || t == QLatin1String("NEW REGIME"))
        return Regime::New;
    return std::nullopt;
}

QString regimeWord(Regime regime)
{
    return regime == Regime::New ? QStringLiteral("New") : QStringLiteral("Old");
}

namespace {

// The month as the rent tab shows it ("April-26"), or its row when the month is not known.
QString monthName(const RentEntry& m, int row)
{
    return m.month.isValid() ? QLocale(QLocale::English).toString(m.month, QStringLiteral("MMMM-yy"))
                             : QStringLiteral("month %1").arg(row + 1);
}

} // namespace

QStringList checkRent(const QList<RentEntry>& months, std::optional<double> panRentLimit)
{
    QStringList problems;
    QSet<QString> names, pans;
    double year = 0;
    for (const RentEntry& m : months) {
        year += m.amount;
        // A landlord (or PAN) is counted by the text as typed: another letter case or a
        // trailing blank is another one; a cell of blanks alone is none.
        if (!m.landlordName.trimmed().isEmpty())
            names.insert(m.landlordName);
        if (!m.landlordPan.trimmed().isEmpty())
            pans.insert(m.landlordPan);
    }
    // When both counts are over four, only the landlord message is given.
    if (names.size() > 4)
        problems << QStringLiteral("Landlord count should not exceed 4.\nCan't Save");
    else if (pans.size() > 4)
        problems << QStringLiteral("PAN count should not exceed 4.\nCan't Save");
    // The set holds each spelling once, so a wrong PAN repeated over twelve months gives one
    // message.
    for (const QString& pan : pans)
        if (!isValidPan(pan))
            problems << QStringLiteral("Landlord PAN No: \"%1\" is not a PAN (five letters, four digits, a letter)...").arg(pan);
    // The limit itself still passes. With a limit of 100000, twelve months at 9000 make 108000 and
    // need PANs, while twelve at 8000 make 96000 and do not. Only the first month that has rent
    // but no PAN is named.
    if (panRentLimit && year > *panRentLimit) {
        for (int i = 0; i < months.size(); ++i) {
            if (months[i].amount != 0 && months[i].landlordPan.trimmed().isEmpty()) {
                problems << QStringLiteral("Landlord PAN No on the \"Monthly Rent Paid\" tab: the rent of the year exceeds %1, so the "
                                           "landlord's PAN is required for %2...")
                                .arg(QString::number(*panRentLimit, 'f', 0), monthName(months[i], i));
                break;
            }
        }
    }
    return problems;
}

QStringList checkLenderPans(const QStringList& pans)
{
    QStringList problems;
    // Blank entries are skipped but still counted, so the number in the message is the lender's
    // place in the list.
    for (int i = 0; i < pans.size(); ++i)
        if (!pans[i].trimmed().isEmpty() && !isValidPan(pans[i]))
            problems << QStringLiteral("Lender PAN No %1: \"%2\" is not a PAN (five letters, four digits, a letter)...").arg(i + 1).arg(pans[i].trimmed());
    return problems;
}

} // namespace zorv::tax::savings
