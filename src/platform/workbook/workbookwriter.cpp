#include "platform/workbook/workbookwriter.h"
#include "platform/workbook/savetarget_p.h"
#include "platform/workbook/workbookerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

namespace zorv::workbook {

namespace {

constexpr int kMaxTextLength = 32767;    // characters in one cell
constexpr int kMaxFormulaLength = 8192;

} // namespace

// ---- Worksheet ---------------------------------------------------------------------------------

Worksheet::Worksheet(const QString& name) : m_name(name) {}

void Worksheet::checkCell(int row, int column)
{
    if (!CellAddress{row, column}.isValid())
        throw WorkbookError(QStringLiteral("Cell (row %1, column %2) is outside the worksheet, which has %3 rows and %4 columns.")
                                .arg(row).arg(column).arg(QLocale(QLocale::English).toString(kMaxRows), QLocale(QLocale::English).toString(kMaxColumns)));
}

void Worksheet::checkRange(const CellRange& range)
{
    if (!range.isValid())
        throw WorkbookError(QStringLiteral("Range (%1, %2)-(%3, %4) is outside the worksheet, which has %5 rows and %6 columns.")
                                .arg(range.firstRow).arg(range.firstColumn).arg(range.lastRow).arg(range.lastColumn)
                                .arg(QLocale(QLocale::English).toString(kMaxRows), QLocale(QLocale::English).toString(kMaxColumns)));
}

CellAddress Worksheet::address(const QString& text)
{
    const auto a = CellAddress::parse(text);
    if (!a)
        throw WorkbookError(QStringLiteral("\"%1\" is not a cell address.").arg(text));
    return *a;
}

CellRange Worksheet::range(const QString& text)
{
    const auto r = CellRange::parse(text);
    if (!r)
        throw WorkbookError(QStringLiteral("\"%1\" is not a cell range.").arg(text));
    return *r;
}

Worksheet::Cell& Worksheet::cellAt(int row, int column)
{
    checkCell(row, column);
    return m_cells[{row, column}];
}

void Worksheet::setText(int row, int column, const QString& text)
{
    checkCell(row, column);
    if (text.size() > kMaxTextLength)
        throw WorkbookError(QStringLiteral("Text of %1 characters does not fit in cell %2 (at most %3).")
                                .arg(text.size()).arg(CellAddress{row, column}.toString()).arg(kMaxTextLength));
    Cell& c = cellAt(row, column);
    c.kind = Kind::Text;
    c.text = text;
    c.cached = {};
    c.runs.clear();
}

void Worksheet::setNumber(int row, int column, double value)
{
    checkCell(row, column);
    if (!std::isfinite(value))
        throw WorkbookError(QStringLiteral("Cell %1 cannot hold a value that is not a finite number.")
                                .arg(CellAddress{row, column}.toString()));
    Cell& c = cellAt(row, column);
    c.kind = Kind::Number;
    c.number = value;
    c.text.clear();
    c.cached = {};
    c.runs.clear();
}

void Worksheet::setDate(int row, int column, const QDate& date)
{
    checkCell(row, column);
    if (!date.isValid()) {
        clearValue(row, column);
        return;
    }
    if (date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        throw WorkbookError(QStringLiteral("Cell %1 cannot hold the date %2 (1900 to 9999 only).")
                                .arg(CellAddress{row, column}.toString(), date.toString(Qt::ISODate)));
    Cell& c = cellAt(row, column);
    c.kind = Kind::Date;
    c.date = date;
    c.text.clear();
    c.cached = {};
    c.runs.clear();
}

void Worksheet::setBool(int row, int column, bool value)
{
    Cell& c = cellAt(row, column);
    c.kind = Kind::Bool;
    c.boolean = value;
    c.text.clear();
    c.cached = {};
    c.runs.clear();
}

void Worksheet::setFormula(int row, int column, const QString& formula, const QVariant& cachedResult)
{
    checkCell(row, column);
    QString f = formula.trimmed();
    if (f.startsWith(u'='))
        f.remove(0, 1);
    if (f.isEmpty())
        throw WorkbookError(QStringLiteral("Cell %1: the formula is blank.").arg(CellAddress{row, column}.toString()));
    if (f.size() > kMaxFormulaLength)
        throw WorkbookError(QStringLiteral("Cell %1: the formula is longer than %2 characters.")
                                .arg(CellAddress{row, column}.toString()).arg(kMaxFormulaLength));
    QVariant cached;
    if (cachedResult.isValid() && !cachedResult.isNull()) {
        if (cachedResult.typeId() == QMetaType::QString) {
            if (cachedResult.toString().size() > kMaxTextLength)
                throw WorkbookError(QStringLiteral("Cell %1: the formula's result is too long.").arg(CellAddress{row, column}.toString()));
            cached = cachedResult;
        } else {
            bool ok = false;
            const double v = cachedResult.toDouble(&ok);
            if (!ok || !std::isfinite(v))
                throw WorkbookError(QStringLiteral("Cell %1: the formula's result must be a number or a text.")
                                        .arg(CellAddress{row, column}.toString()));
            cached = v;
        }
    }
    Cell& c = cellAt(row, column);
    c.kind = Kind::Formula;
    c.text = f;
    c.cached = cached;
    c.runs.clear();
}

void Worksheet::setValue(int row, int column, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        clearValue(row, column);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        setText(row, column, value.toString());
        return;
    case QMetaType::Bool:
        setBool(row, column, value.toBool());
        return;
    case QMetaType::QDate:
        setDate(row, column, value.toDate());
        return;
    case QMetaType::QDateTime:
        setDate(row, column, value.toDateTime().date());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        setNumber(row, column, value.toDouble());
        return;
    default:
        setText(row, column, value.toString());
    }
}

void Worksheet::clearValue(int row, int column)
{
    checkCell(row, column);
    const auto it = m_cells.find({row, column});
    if (it == m_cells.end())
        return;
    if (it->second.style == 0) {
        m_cells.erase(it);
        return;
    }
    Cell& c = it->second;
    c.kind = Kind::Blank;
    c.text.clear();
    c.cached = {};
    c.runs.clear();
}

void Worksheet::formatCharacters(int row, int column, int start, int length, bool bold, bool underline)
{
    checkCell(row, column);
    const auto it = m_cells.find({row, column});
    if (it == m_cells.end() || it->second.kind != Kind::Text)
        throw WorkbookError(QStringLiteral("Cell %1 holds no text whose characters could be formatted.").arg(CellAddress{row, column}.toString()));
    Cell& c = it->second;
    if (start < 1 || length < 0 || qsizetype(start) - 1 + length > c.text.size())
        throw WorkbookError(QStringLiteral("Characters %1 to %2 lie outside the %3 characters of cell %4.")
                                .arg(start).arg(qsizetype(start) - 1 + length).arg(c.text.size()).arg(CellAddress{row, column}.toString()));
    if (length == 0 || (!bold && !underline))
        return;
    c.runs.push_back(TextRun{start, length, bold, underline});
}

void Worksheet::formatCharacters(const QString& a, int start, int length, bool bold, bool underline)
{
    const auto c = address(a);
    formatCharacters(c.row, c.column, start, length, bold, underline);
}

std::vector<TextRun> Worksheet::characterFormats(int row, int column) const
{
    checkCell(row, column);
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? std::vector<TextRun>{} : it->second.runs;
}

void Worksheet::setText(const QString& a, const QString& text) { const auto c = address(a); setText(c.row, c.column, text); }
void Worksheet::setNumber(const QString& a, double value) { const auto c = address(a); setNumber(c.row, c.column, value); }
void Worksheet::setDate(const QString& a, const QDate& date) { const auto c = address(a); setDate(c.row, c.column, date); }
void Worksheet::setBool(const QString& a, bool value) { const auto c = address(a); setBool(c.row, c.column, value); }
void Worksheet::setFormula(const QString& a, const QString& formula, const QVariant& cachedResult)
{
    const auto c = address(a);
    setFormula(c.row, c.column, formula, cachedResult);
}
void Worksheet::setValue(const QString& a, const QVariant& value) { const auto c = address(a); setValue(c.row, c.column, value); }

int Worksheet::internStyle(const CellStyle& style)
{
    const auto it = std::find(m_styles.begin(), m_styles.end(), style);
    if (it != m_styles.end())
        return int(it - m_styles.begin());
    m_styles.push_back(style);
    return int(m_styles.size() - 1);
}

CellStyle Worksheet::style(int row, int column) const
{
    checkCell(row, column);
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? CellStyle{} : m_styles[size_t(it->second.style)];
}

void Worksheet::setStyle(int row, int column, const CellStyle& style)
{
    checkCell(row, column);
    const int index = internStyle(style);
    const auto it = m_cells.find({row, column});
    if (it == m_cells.end()) {
        if (index != 0)
            m_cells[{row, column}].style = index;
        return;
    }
    it->second.style = index;
}

void Worksheet::formatRange(const CellRange& r, const std::function<void(CellStyle&)>& change)
{
    checkRange(r);
    // The change is worked once for each style the range holds, not once for each cell, and each
    // row's cells are walked in order, so a range costs its cells and nothing more.
    std::vector<int> changed;   // style index -> its changed index, -1 not yet worked
    const auto changedStyle = [&](int from) {
        if (size_t(from) >= changed.size())
            changed.resize(size_t(from) + 1, -1);
        if (changed[size_t(from)] < 0) {
            CellStyle s = m_styles[size_t(from)];
            change(s);
            const int to = internStyle(s);
            changed[size_t(from)] = to;
        }
        return changed[size_t(from)];
    };
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        auto it = m_cells.lower_bound({row, r.firstColumn});
        for (int column = r.firstColumn; column <= r.lastColumn; ++column) {
            if (it != m_cells.end() && it->first == std::pair{row, column}) {
                it->second.style = changedStyle(it->second.style);
                ++it;
            } else if (const int to = changedStyle(0); to != 0) {
                m_cells.emplace_hint(it, std::pair{row, column}, Cell{})->second.style = to;
            }
        }
    }
}

void Worksheet::setStyle(const CellRange& r, const CellStyle& style)
{
    formatRange(r, [&](CellStyle& s) { s = style; });
}

void Worksheet::setBold(const CellRange& r, bool bold)
{
    formatRange(r, [&](CellStyle& s) { s.bold = bold; });
}

void Worksheet::setFont(const CellRange& r, const QString& fontName, double fontSize)
{
    formatRange(r, [&](CellStyle& s) {
        s.fontName = fontName;
        s.fontSize = fontSize;
    });
}

void Worksheet::setNumberFormat(const CellRange& r, const QString& format)
{
    formatRange(r, [&](CellStyle& s) { s.numberFormat = format; });
}

void Worksheet::setHAlign(const CellRange& r, HAlign align)
{
    formatRange(r, [&](CellStyle& s) { s.hAlign = align; });
}

void Worksheet::setBorders(const CellRange& r, bool border)
{
    formatRange(r, [&](CellStyle& s) { s.border = border; });
}

void Worksheet::setStyle(const QString& r, const CellStyle& style) { setStyle(range(r), style); }
void Worksheet::formatRange(const QString& r, const std::function<void(CellStyle&)>& change) { formatRange(range(r), change); }

void Worksheet::merge(const CellRange& r)
{
    checkRange(r);
    if (r.rowCount() == 1 && r.columnCount() == 1)
        throw WorkbookError(QStringLiteral("Cannot merge the single cell %1.").arg(r.toString()));
    for (const CellRange& m : m_merges) {
        if (m.intersects(r))
            throw WorkbookError(QStringLiteral("Range %1 overlaps the merged range %2.").arg(r.toString(), m.toString()));
    }
    m_merges.push_back(r);
}

void Worksheet::merge(const QString& r) { merge(range(r)); }

void Worksheet::setColumnWidth(int column, double width) { setColumnWidth(column, column, width); }

void Worksheet::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    checkRange(CellRange(1, firstColumn, 1, lastColumn));
    if (!std::isfinite(width) || width < 0 || width > 255)
        throw WorkbookError(QStringLiteral("Column width %1 is outside 0 to 255.").arg(width));
    for (int c = std::min(firstColumn, lastColumn); c <= std::max(firstColumn, lastColumn); ++c)
        m_columnWidths[c] = width;
}

void Worksheet::setRowHeight(int row, double height)
{
    checkCell(row, 1);
    if (!std::isfinite(height) || height < 0 || height > 409)
        throw WorkbookError(QStringLiteral("Row height %1 is outside 0 to 409 points.").arg(height));
    m_rowHeights[row] = height;
}

void Worksheet::setRowsHidden(int firstRow, int lastRow, bool hidden)
{
    checkRange(CellRange(firstRow, 1, lastRow, 1));
    for (int r = std::min(firstRow, lastRow); r <= std::max(firstRow, lastRow); ++r) {
        if (hidden)
            m_hiddenRows.insert(r);
        else
            m_hiddenRows.erase(r);
    }
}

void Worksheet::freezePanes(int rows, int columns)
{
    if (rows < 0 || columns < 0 || rows >= kMaxRows || columns >= kMaxColumns)
        throw WorkbookError(QStringLiteral("Cannot freeze %1 rows and %2 columns.").arg(rows).arg(columns));
    m_frozenRows = rows;
    m_frozenColumns = columns;
}

QString Worksheet::shownText(const Cell& c) const
{
    const CellStyle& s = m_styles[size_t(c.style)];
    auto number = [&](double v) {
        const QString& f = s.numberFormat;
        const qsizetype dot = f.indexOf(u'.');
        QString t;
        if (dot >= 0) {
            int decimals = 0;
            for (qsizetype i = dot + 1; i < f.size() && (f[i] == u'0' || f[i] == u'#'); ++i)
                ++decimals;
            t = QString::number(v, 'f', decimals);
        } else if (!f.isEmpty() && f.contains(u'0')) {
            t = QString::number(std::round(v), 'f', 0);
        } else {
            t = QString::number(v, 'g', 11);
        }
        if (f.contains(u','))
            t += QString(int(t.size() / 3), u',');
        return t;
    };
    switch (c.kind) {
    case Kind::Blank:
        return {};
    case Kind::Text:
        return c.text;
    case Kind::Number:
        return number(c.number);
    case Kind::Date:
        return s.numberFormat.isEmpty() ? QString::fromLatin1(kDateFormat) : s.numberFormat;
    case Kind::Bool:
        return c.boolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Formula:
        if (c.cached.typeId() == QMetaType::QString)
            return c.cached.toString();
        if (c.cached.isValid())
            return number(c.cached.toDouble());
        return QString(10, u'0');
    }
    return {};
}

void Worksheet::autoFitColumns()
{
    std::map<int, double> widths;
    for (const auto& [pos, c] : m_cells) {
        if (c.kind == Kind::Blank)
            continue;
        const auto [row, column] = pos;
        const bool inWideMerge = std::any_of(m_merges.begin(), m_merges.end(), [&](const CellRange& m) {
            return m.columnCount() > 1 && m.contains(row, column);
        });
        if (inWideMerge)
            continue;
        qsizetype longest = 0;
        for (const QString& line : shownText(c).split(u'\n'))
            longest = std::max(longest, line.size());
        const CellStyle& s = m_styles[size_t(c.style)];
        double factor = s.fontSize > 0 ? s.fontSize / 11.0 : 1.0;
        if (s.bold)
            factor *= 1.1;
        const double width = std::min(255.0, double(longest) * factor + 1.0);
        double& w = widths[column];
        w = std::max(w, width);
    }
    for (const auto& [column, width] : widths)
        m_columnWidths[column] = std::max(width, 2.0);
}

CellRange Worksheet::usedRange() const
{
    CellRange r;
    bool any = false;
    for (const auto& [pos, c] : m_cells) {
        if (c.kind == Kind::Blank)
            continue;
        if (!any) {
            r = CellRange(pos.first, pos.second);
            any = true;
        } else {
            r = CellRange(std::min(r.firstRow, pos.first), std::min(r.firstColumn, pos.second),
                          std::max(r.lastRow, pos.first), std::max(r.lastColumn, pos.second));
        }
    }
    return r;
}

// ---- WorkbookWriter ----------------------------------------------------------------------------

WorkbookWriter::WorkbookWriter() = default;
WorkbookWriter::~WorkbookWriter() = default;
WorkbookWriter::WorkbookWriter(WorkbookWriter&&) noexcept = default;
WorkbookWriter& WorkbookWriter::operator=(WorkbookWriter&&) noexcept = default;

void WorkbookWriter::checkNewSheetName(const QString& name, const Worksheet* renamed)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    const bool badChar = std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c) || c.unicode() < 32; });
    if (name.isEmpty() || name.size() > 31 || badChar || name.startsWith(u'\'') || name.endsWith(u'\''))
        throw WorkbookError(QStringLiteral("\"%1\" is not a valid worksheet name.").arg(name));
    const Worksheet* same = sheet(name);
    if (same && same != renamed)
        throw WorkbookError(QStringLiteral("The workbook already has a worksheet named \"%1\".").arg(name));
}

Worksheet& WorkbookWriter::existingSheet(const QString& name)
{
    Worksheet* s = sheet(name);
    if (!s)
        throw WorkbookError(QStringLiteral("The workbook has no worksheet named \"%1\".").arg(name));
    return *s;
}

Worksheet& WorkbookWriter::addSheet(const QString& name)
{
    checkNewSheetName(name);
    m_sheets.push_back(std::unique_ptr<Worksheet>(new Worksheet(name)));
    return *m_sheets.back();
}

Worksheet& WorkbookWriter::copySheet(const QString& from, const QString& newName)
{
    const Worksheet& source = existingSheet(from);
    checkNewSheetName(newName);
    auto copy = std::unique_ptr<Worksheet>(new Worksheet(source));
    copy->m_name = newName;
    m_sheets.push_back(std::move(copy));
    return *m_sheets.back();
}

void WorkbookWriter::renameSheet(const QString& from, const QString& newName)
{
    Worksheet& s = existingSheet(from);
    checkNewSheetName(newName, &s);
    s.m_name = newName;
}

Worksheet& WorkbookWriter::sheetAt(int index)
{
    if (index < 0 || index >= sheetCount())
        throw WorkbookError(QStringLiteral("The workbook has no worksheet number %1.").arg(index + 1));
    return *m_sheets[size_t(index)];
}

Worksheet* WorkbookWriter::sheet(const QString& name)
{
    for (auto& s : m_sheets) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    }
    return nullptr;
}

namespace {

// Owns the libxlsxwriter workbook until it is closed.
struct LxwBook {
    lxw_workbook* book = nullptr;
    ~LxwBook()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

uint8_t lxwAlign(HAlign a)
{
    switch (a) {
    case HAlign::General: return LXW_ALIGN_NONE;
    case HAlign::Left: return LXW_ALIGN_LEFT;
    case HAlign::Center: return LXW_ALIGN_CENTER;
    case HAlign::Right: return LXW_ALIGN_RIGHT;
    case HAlign::Fill: return LXW_ALIGN_FILL;
    case HAlign::Justify: return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross: return LXW_ALIGN_CENTER_ACROSS;
    }
    return LXW_ALIGN_NONE;
}

uint8_t lxwVAlign(VAlign a)
{
    switch (a) {
    case VAlign::Bottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Top: return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center: return LXW_ALIGN_VERTICAL_CENTER;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// The package format reads "_xHHHH_" in a text as an escaped character; a literal one keeps its
// meaning by escaping its '_' as "_x005F_".
QByteArray packageText(const QString& text)
{
    if (!text.contains(QStringLiteral("_x")))
        return text.toUtf8();
    QString out;
    out.reserve(text.size() + 12);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            const QStringView code = QStringView(text).mid(i + 2, 4);
            if (std::all_of(code.begin(), code.end(), [](QChar c) { return c.unicode() < 128 && isxdigit(c.unicode()); })) {
                out += QStringLiteral("_x005F_");
                continue;
            }
        }
        out += text[i];
    }
    return out.toUtf8();
}

lxw_color_t lxwColor(const QColor& c) { return lxw_color_t(c.rgb() & 0xFFFFFF); }

QString styleKey(const CellStyle& s)
{
    return QStringList{QString::number(s.bold), QString::number(s.italic), QString::number(s.underline), s.fontName,
                       QString::number(s.fontSize), s.fontColor.isValid() ? s.fontColor.name() : QString(),
                       s.fillColor.isValid() ? s.fillColor.name() : QString(), s.numberFormat,
                       QString::number(int(s.hAlign)), QString::number(int(s.vAlign)), QString::number(s.wrap),
                       QString::number(s.border)}
        .join(QChar(0x1F));
}

class FormatCache {
public:
    explicit FormatCache(lxw_workbook* book) : m_book(book) {}

    lxw_format* get(const CellStyle& s)
    {
        if (s == CellStyle{})
            return nullptr;
        const QString key = styleKey(s);
        if (const auto it = m_formats.constFind(key); it != m_formats.constEnd())
            return it.value();
        lxw_format* f = workbook_add_format(m_book);
        if (!f)
            throw std::bad_alloc();
        if (s.bold)
            format_set_bold(f);
        if (s.italic)
            format_set_italic(f);
        if (s.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (!s.fontName.isEmpty())
            format_set_font_name(f, s.fontName.toUtf8().constData());
        if (s.fontSize > 0)
            format_set_font_size(f, s.fontSize);
        if (s.fontColor.isValid())
            format_set_font_color(f, lxwColor(s.fontColor));
        if (s.fillColor.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxwColor(s.fillColor));
        }
        if (!s.numberFormat.isEmpty())
            format_set_num_format(f, s.numberFormat.toUtf8().constData());
        if (s.hAlign != HAlign::General)
            format_set_align(f, lxwAlign(s.hAlign));
        if (s.vAlign != VAlign::Bottom)
            format_set_align(f, lxwVAlign(s.vAlign));
        if (s.wrap)
            format_set_text_wrap(f);
        if (s.border)
            format_set_border(f, LXW_BORDER_THIN);
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_book;
    QHash<QString, lxw_format*> m_formats;
};

// A text with runs, as fragments of one font each: the cell's font with the bold and underline of
// the runs over the fragment. A text that comes out in one font is a plain text in that font.
lxw_error writeRichText(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QString& text, const std::vector<TextRun>& runs,
                        const CellStyle& cellStyle, lxw_format* cellFormat, FormatCache& formats)
{
    std::set<qsizetype> cuts{0, text.size()};
    for (const TextRun& r : runs) {
        cuts.insert(r.start - 1);
        cuts.insert(r.start - 1 + r.length);
    }
    struct Piece {
        QString text;
        bool bold, underline;
    };
    std::vector<Piece> pieces;
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        const qsizetype from = *it, to = *std::next(it);
        bool bold = cellStyle.bold, underline = cellStyle.underline;
        for (const TextRun& r : runs) {
            if (r.start - 1 <= from && to <= r.start - 1 + r.length) {
                bold = bold || r.bold;
                underline = underline || r.underline;
            }
        }
        if (!pieces.empty() && pieces.back().bold == bold && pieces.back().underline == underline)
            pieces.back().text += text.mid(from, to - from);
        else
            pieces.push_back({text.mid(from, to - from), bold, underline});
    }
    auto fontOf = [&](const Piece& p) {
        CellStyle font;
        font.bold = p.bold;
        font.underline = p.underline;
        font.italic = cellStyle.italic;
        font.fontName = cellStyle.fontName;
        font.fontSize = cellStyle.fontSize;
        font.fontColor = cellStyle.fontColor;
        return font;
    };
    if (pieces.size() == 1) {
        CellStyle whole = cellStyle;
        whole.bold = pieces[0].bold;
        whole.underline = pieces[0].underline;
        return worksheet_write_string(ws, row, col, packageText(text).constData(), formats.get(whole));
    }
    std::vector<QByteArray> texts;
    std::vector<lxw_rich_string_tuple> tuples;
    texts.reserve(pieces.size());
    tuples.reserve(pieces.size());
    for (const Piece& p : pieces) {
        texts.push_back(packageText(p.text));
        tuples.push_back(lxw_rich_string_tuple{formats.get(fontOf(p)), const_cast<char*>(texts.back().constData())});
    }
    std::vector<lxw_rich_string_tuple*> fragments;
    for (lxw_rich_string_tuple& t : tuples)
        fragments.push_back(&t);
    fragments.push_back(nullptr);
    return worksheet_write_rich_string(ws, row, col, fragments.data(), cellFormat);
}

void check(lxw_error e, const QString& file, const QString& what)
{
    if (e != LXW_NO_ERROR)
        throw WorkbookError(QStringLiteral("Cannot write the workbook \"%1\": %2: %3.")
                                .arg(QDir::toNativeSeparators(file), what, QString::fromUtf8(lxw_strerror(e))));
}

} // namespace

void WorkbookWriter::save(const QString& file) const
{
    SaveTarget target(file);
    target.temp().close(); // the library writes the temporary file by its name
    const QByteArray tempName = target.tempName();

    LxwBook lxw;
    lxw_workbook_options options{};
    lxw.book = workbook_new_opt(tempName.constData(), &options);
    if (!lxw.book)
        target.fail(QStringLiteral("out of memory"));
    FormatCache formats(lxw.book);

    std::vector<std::unique_ptr<Worksheet>> fallback;
    const std::vector<std::unique_ptr<Worksheet>>* sheets = &m_sheets;
    if (m_sheets.empty()) {
        fallback.push_back(std::unique_ptr<Worksheet>(new Worksheet(QStringLiteral("Sheet1"))));
        sheets = &fallback;
    }

    for (const auto& sp : *sheets) {
        const Worksheet& s = *sp;
        const QByteArray sheetName = s.name().toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(lxw.book, sheetName.constData());
        if (!ws)
            target.fail(QStringLiteral("worksheet \"%1\" was refused").arg(s.name()));
        const QString where = QStringLiteral("worksheet \"%1\"").arg(s.name());

        for (const auto& [column, width] : s.m_columnWidths)
            check(worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr), file, where);
        for (const auto& [row, height] : s.m_rowHeights)
            if (!s.isRowHidden(row))
                check(worksheet_set_row(ws, lxw_row_t(row - 1), height, nullptr), file, where);
        for (const int row : s.m_hiddenRows) {
            lxw_row_col_options hidden{};
            hidden.hidden = 1;
            const auto height = s.m_rowHeights.find(row);
            check(worksheet_set_row_opt(ws, lxw_row_t(row - 1), height == s.m_rowHeights.end() ? LXW_DEF_ROW_HEIGHT : height->second,
                                        nullptr, &hidden),
                  file, where);
        }
        if (s.m_frozenRows > 0 || s.m_frozenColumns > 0)
            worksheet_freeze_panes(ws, lxw_row_t(s.m_frozenRows), lxw_col_t(s.m_frozenColumns));

        auto effectiveStyle = [&](const Worksheet::Cell& c) {
            CellStyle st = s.m_styles[size_t(c.style)];
            if (c.kind == Worksheet::Kind::Date && st.numberFormat.isEmpty())
                st.numberFormat = QString::fromLatin1(kDateFormat);
            return st;
        };
        // The format of each of the sheet's styles, looked up once: as written, and for a date.
        std::vector<std::array<std::optional<lxw_format*>, 2>> styleFormats(s.m_styles.size());
        auto formatOf = [&](const Worksheet::Cell& c) {
            std::optional<lxw_format*>& f = styleFormats[size_t(c.style)][c.kind == Worksheet::Kind::Date ? 1 : 0];
            if (!f)
                f = formats.get(effectiveStyle(c));
            return *f;
        };

        for (const CellRange& m : s.m_merges) {
            const auto it = s.m_cells.find({m.firstRow, m.firstColumn});
            lxw_format* f = it == s.m_cells.end() ? nullptr : formats.get(effectiveStyle(it->second));
            check(worksheet_merge_range(ws, lxw_row_t(m.firstRow - 1), lxw_col_t(m.firstColumn - 1), lxw_row_t(m.lastRow - 1),
                                        lxw_col_t(m.lastColumn - 1), "", f),
                  file, where + QStringLiteral(", merged range ") + m.toString());
        }

        for (const auto& [pos, c] : s.m_cells) {
            const lxw_row_t row = lxw_row_t(pos.first - 1);
            const lxw_col_t col = lxw_col_t(pos.second - 1);
            lxw_format* f = formatOf(c);
            // The cell is named only when the library refuses it.
            const auto cellCheck = [&](lxw_error e) {
                if (e != LXW_NO_ERROR)
                    check(e, file, where + QStringLiteral(", cell ") + CellAddress{pos.first, pos.second}.toString());
            };
            switch (c.kind) {
            case Worksheet::Kind::Blank:
                if (f)
                    cellCheck(worksheet_write_blank(ws, row, col, f));
                break;
            case Worksheet::Kind::Text:
                if (c.runs.empty())
                    cellCheck(worksheet_write_string(ws, row, col, packageText(c.text).constData(), f));
                else
                    cellCheck(writeRichText(ws, row, col, c.text, c.runs, s.m_styles[size_t(c.style)], f, formats));
                break;
            case Worksheet::Kind::Number:
                cellCheck(worksheet_write_number(ws, row, col, c.number, f));
                break;
            case Worksheet::Kind::Date: {
                lxw_datetime dt{c.date.year(), c.date.month(), c.date.day(), 0, 0, 0.0};
                cellCheck(worksheet_write_datetime(ws, row, col, &dt, f));
                break;
            }
            case Worksheet::Kind::Bool:
                cellCheck(worksheet_write_boolean(ws, row, col, c.boolean ? 1 : 0, f));
                break;
            case Worksheet::Kind::Formula: {
                const QByteArray formula = c.text.toUtf8();
                if (c.cached.typeId() == QMetaType::QString)
                    cellCheck(worksheet_write_formula_str(ws, row, col, formula.constData(), f, packageText(c.cached.toString()).constData()));
                else
                    cellCheck(worksheet_write_formula_num(ws, row, col, formula.constData(), f, c.cached.isValid() ? c.cached.toDouble() : 0.0));
                break;
            }
            }
        }
    }

    const lxw_error closed = workbook_close(lxw.book);
    lxw.book = nullptr; // freed by workbook_close, whatever its result
    check(closed, file, QStringLiteral("saving"));

    target.commit();
}

// ---- Templates ---------------------------------------------------------------------------------

namespace {
QMutex& templateMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, WorkbookLayout>& templates()
{
    static QHash<QString, WorkbookLayout> t;
    return t;
}
} // namespace

void registerTemplate(const QString& name, WorkbookLayout layout)
{
    QMutexLocker lock(&templateMutex());
    templates().insert(name.toUpper(), std::move(layout));
}

bool hasTemplate(const QString& name)
{
    QMutexLocker lock(&templateMutex());
    return templates().contains(name.toUpper());
}

WorkbookWriter fromTemplate(const QString& name)
{
    WorkbookLayout layout;
    {
        QMutexLocker lock(&templateMutex());
        const auto it = templates().constFind(name.toUpper());
        if (it == templates().constEnd() || !*it)
            throw WorkbookError(QStringLiteral("There is no workbook template \"%1\".").arg(name));
        layout = *it;
    }
    WorkbookWriter writer;
    layout(writer);
    return writer;
}

} // namespace zorv::workbook
