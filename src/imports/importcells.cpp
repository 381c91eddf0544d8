/*
 * Turns single worksheet cells into text, map keys, numbers and dates for the imports, and turns
 * the rows they refuse into text or a marked workbook. The number and date readers share one
 * protocol: a blank cell comes back with `given` false and no error, a refused one with `given`
 * true, `ok` false and the reason in `error`. A caller therefore tests `given` first, then `ok`,
 * and only then uses the value. Nothing is kept between calls.
 */
#include "imports/importcells.h"
#include "foundation/context/typednumber.h"
#include "foundation/entry/entryvalues.h"
#include "platform/workbook/cellref.h"
#include "platform/workbook/markedcopy.h"
#include "platform/workbook/workbookerror.h"

#include <QLocale>
#include <cmath>

namespace zorv::imports {

QString refusalText(const RefusedCell& r)
{
    QString where = QStringLiteral("Row %1").arg(r.row);
    if (!r.column.isEmpty())
        where += QStringLiteral(", column ") + r.column;
    return where + QStringLiteral(": ") + r.reason;
}

QString refusalList(const QList<RefusedCell>& refused, int limit)
{
    QStringList lines;
    for (int i = 0; i < refused.size() && i < limit; ++i)
        lines << refusalText(refused.at(i));
    // With 32 refusals and a limit of 30, the loop gives 30 lines and this adds "... and 2 more";
    // exactly 30 get no extra line.
    if (refused.size() > limit)
        lines << QStringLiteral("... and %1 more").arg(refused.size() - limit);
    return lines.join(QLatin1Char('\n'));
}

QString invalidCodeList(const QList<RefusedCell>& rows, int limit)
{
    QStringList lines;
    for (int i = 0; i < rows.size() && i < limit; ++i)
        lines << QStringLiteral("Row %1: %2").arg(rows.at(i).row).arg(rows.at(i).reason);
    if (rows.size() > limit)
        lines << QStringLiteral("... and %1 more").arg(rows.size() - limit);
    return lines.join(QLatin1Char('\n'));
}

QString markedCodeCopy(const workbook::Sheet& sheet, const QList<RefusedCell>& rows, const QString& userName, const QString& stem)
{
    // Holds the sheet by pointer, which is enough because the copy is saved before this call
    // returns.
    workbook::MarkedSheet marked{&sheet, {}, {}};
    for (const RefusedCell& r : rows)
        marked.rows.push_back(r.row);
    return markedCodeCopy(std::vector<workbook::MarkedSheet>{marked}, userName, stem);
}

QString markedCodeCopy(const std::vector<workbook::MarkedSheet>& sheets, const QString& userName, const QString& stem)
{
    try {
        return workbook::saveMarkedCopy(sheets, {{1, 10}, {2, 0}}, userName, stem);
    } catch (const workbook::WorkbookError&) {
        // Only a workbook error becomes a blank name; any other exception passes on to the caller.
        return {};
    }
}

QString codeKey(const QString& text)
{
    // Both the stored key and the code looked up must pass through here to meet: " e01 " and "E01"
    // agree, while "E 01" stays different because inner spaces are kept.
    return text.trimmed().toUpper();
}

QString cellRawText(const workbook::Sheet& sheet, int row, int column)
{
    const workbook::Cell& c = sheet.cell(row, column);
    return c.isEmpty() ? QString() : c.toString();
}

QString cellText(const workbook::Sheet& sheet, int row, int column)
{
    return cellRawText(sheet, row, column).trimmed();
}

bool cellBlank(const workbook::Sheet& sheet, int row, int column)
{
    // Goes by the trimmed text, so a cell of spaces alone is blank here although cellRawText still
    // returns the spaces.
    return cellText(sheet, row, column).isEmpty();
}

CellNumber cellNumber(const workbook::Sheet& sheet, int row, int column, const QString& caption, bool allowNegative)
{
    CellNumber out;
    const workbook::Cell& c = sheet.cell(row, column);
    if (c.isEmpty() || (c.kind == workbook::CellKind::Text && c.value.toString().trimmed().isEmpty()))
        return out;
    out.given = true;
    const auto notANumber = [&](const QString& shown) {
        out.error = QStringLiteral("%1: \"%2\" is not an amount").arg(caption, shown);
    };
    if (c.kind == workbook::CellKind::Number) {
        const double v = c.value.toDouble();
        // The amount rules are applied to the magnitude and the sign is judged apart: -250 passes
        // as 250 and is kept as -250 only with `allowNegative`.
        const entry::Value checked = entry::read(std::fabs(v), entry::field(caption, entry::Kind::Amount));
        if (!checked.ok || (v < 0 && !allowNegative))
            notANumber(c.toString());
        else {
            out.ok = true;
            out.value = v;
        }
        return out;
    }
    // A date or other non-text cell is refused rather than converted to a figure.
    if (c.kind != workbook::CellKind::Text) {
        notANumber(c.toString());
        return out;
    }
    QString text = c.value.toString().trimmed();
    bool negative = false;
    // The minus is taken off before the amount is read and put back at the end, so "- 250" gives
    // -250.
    if (allowNegative && text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text = text.mid(1).trimmed();
    }
    const entry::Value v = entry::read(text, entry::field(caption, entry::Kind::Amount));
    // The cell is known to hold something by now, so a reading of blank, as when a lone "-" leaves
    // no text, is refused too.
    if (!v.ok || v.blank) {
        notANumber(c.value.toString().trimmed());
        return out;
    }
    out.ok = true;
    out.value = negative ? -v.number : v.number;
    return out;
}

CellNumber cellLeadingNumber(const workbook::Sheet& sheet, int row, int column, const QString& caption)
{
    CellNumber out;
    const workbook::Cell& c = sheet.cell(row, column);
    const QString text = c.isEmpty() ? QString() : c.toString().trimmed();
    if (text.isEmpty())
        return out;
    out.given = true;
    // A number cell is read as the figure it holds (its text may be in exponent form); written
    // out in full, it is refused as a typed figure of that size would be.
    QString figure = text;
    if (c.kind == workbook::CellKind::Number) {
        const double v = c.value.toDouble();
        // Two decimals are kept, so 12.3456 is read as 12.35, whereas cellNumber returns the
        // cell's figure unrounded. An infinite value has no digits to write, so 400 nines, longer
        // than any finite double, stand in for it.
        figure = std::isfinite(v) ? QString::number(v, 'f', 2)
                                  : QString(v < 0 ? QStringLiteral("-") : QString()) + QString(400, QLatin1Char('9'));
    }
    const payroll::TypedNumber n = payroll::typedNumber(figure, caption);
    out.ok = n.ok;
    out.value = n.number;
    out.error = n.error;
    return out;
}

CellDate cellDate(const workbook::Sheet& sheet, int row, int column, const QString& caption)
{
    CellDate out;
    const workbook::Cell& c = sheet.cell(row, column);
    if (c.isEmpty())
        return out;
    if (c.kind == workbook::CellKind::Date) {
        out.given = true;
        // A date cell may carry a time of day, which is dropped.
        out.date = c.value.typeId() == QMetaType::QDateTime ? c.value.toDateTime().date() : c.value.toDate();
        out.ok = out.date.isValid();
    } else {
        const QString text = c.toString().trimmed();
        if (entry::isBlankDate(text))
            return out;
        out.given = true;
        // The day comes first: "5/6/2024" is 5 June.
        out.date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
        // The master workbooks write some dates with the month's name ("15/Jun/2024").
        if (!out.date.isValid())
            out.date = QLocale::c().toDate(text, QStringLiteral("d/MMM/yyyy"));
        // The kind is tested as well, so a cell that is not text is refused even if its displayed
        // text happens to parse as a date.
        out.ok = out.date.isValid() && c.kind == workbook::CellKind::Text;
    }
    if (!out.ok) {
        // `date` can stay filled on a refusal, so it means nothing unless `ok` is true.
        out.error = entry::notADate(caption, c.toString());
    } else if (const auto outside = entry::dateRefusal(out.date, caption)) {
        // A real date, but none a payroll holds (31/12/9999, 01/01/0001).
        out.ok = false;
        out.error = *outside;
    }
    return out;
}

std::optional<QString> listItem(const QStringList& items, const QString& text)
{
    // Only the searched text is trimmed, not the items. The first match is returned in the list's
    // own spelling, so "MALE" against an item "Male" gives "Male".
    const QString t = text.trimmed();
    for (const QString& item : items)
        if (item.compare(t, Qt::CaseInsensitive) == 0)
            return item;
    return std::nullopt;
}

} // namespace zorv::imports
