// .xlsx: a zip package of XML parts, read with libzip and QXmlStreamReader.
#include "platform/workbook/readers_p.h"
#include "platform/workbook/serialdate.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace zorv::workbook {

namespace {

// One cap shared by three counts: entries in the zip package, relationships in one part and cell
// formats in the styles. A count of exactly 100000 still passes; one more fails the read.
constexpr qint64 kMaxEntries = 100000;

// Holds the open zip archive for one workbook and hands out its parts as byte arrays. It owns the
// libzip handle, so copying is disabled: two copies would both discard the same handle. Running
// totals kept here make the size limits cover the whole read, not just one part.
class Package {
public:
    explicit Package(const QString& file) : m_file(file)
    {
        int error = 0;
        // ZIP_CHECKCONS makes libzip compare the archive's own records with each other while
        // opening, so an inconsistent package fails here and not halfway through a sheet.
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip) {
            // When zip_open fails there is no archive handle to ask for a message, so the text is
            // built from the bare error code. It is copied into a QString before zip_error_fini,
            // because the string belongs to ze.
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const QString text = QString::fromUtf8(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            if (error == ZIP_ER_NOZIP || error == ZIP_ER_INCONS || error == ZIP_ER_EOF || error == ZIP_ER_READ)
                readFailure(file, QStringLiteral("the file is damaged or incomplete (%1)").arg(text));
            readFailure(file, text);
        }
        if (zip_get_num_entries(m_zip, 0) > kMaxEntries)
            readFailure(file, QStringLiteral("the package has too many parts"));
    }
    // The archive is only read, so it is discarded, which closes it without writing anything back.
    ~Package() { zip_discard(m_zip); }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The unpacked part, or nothing when the package has no such part. Names compare without
    // regard to case, as the package format says.
    std::optional<QByteArray> read(const QString& name)
    {
        const QByteArray n = name.toUtf8();
        const zip_int64_t index = zip_name_locate(m_zip, n.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return std::nullopt;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
            damaged(name);
        // Checks the size the archive states before any memory is reserved for it. The loop below
        // counts the real bytes again, since the stated size may be absent or differ from what
        // comes out.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(Workbook::kMaxPartBytes))
            readFailure(m_file, QStringLiteral("the part \"%1\" is larger than the reader allows").arg(name));
        zip_file_t* zf = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!zf)
            damaged(name);
        QByteArray data;
        if (st.valid & ZIP_STAT_SIZE)
            data.reserve(qsizetype(st.size));
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(zf, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(zf);
                damaged(name);
            }
            if (got == 0)
                break;
            // Adds to a total that runs over all parts read through this object, so many parts of
            // acceptable size can still exceed the package limit together. A part that is read
            // twice counts twice.
            m_unpacked += got;
            if (m_unpacked > Workbook::kMaxPackageBytes) {
                // The part has to be closed before the failure is reported, as readFailure does
                // not come back here and nothing else holds zf.
                zip_fclose(zf);
                readFailure(m_file, QStringLiteral("it unpacks to more data than the reader allows"));
            }
            // Tested before the append, so data never grows past kMaxPartBytes, even by one
            // buffer.
            if (data.size() + got > Workbook::kMaxPartBytes) {
                zip_fclose(zf);
                readFailure(m_file, QStringLiteral("the part \"%1\" is larger than the reader allows").arg(name));
            }
            data.append(buffer, qsizetype(got));
        }
        if (zip_fclose(zf) != 0)
            damaged(name);
        return data;
    }

    // Reports a part libzip could not deliver, adding the archive's current error text. It does
    // not return, so callers use it as the end of a branch and need no return value after it.
    [[noreturn]] void damaged(const QString& part) const
    {
        readFailure(m_file, QStringLiteral("the file is damaged (part \"%1\": %2)").arg(part, QString::fromUtf8(zip_strerror(m_zip))));
    }

private:
    QString m_file;
    zip_t* m_zip = nullptr;
    qint64 m_unpacked = 0;
};

// A part name relative to the package root: "xl/worksheets/sheet1.xml".
QString resolvePart(const QString& baseFolder, const QString& target)
{
    // Examples with base folder "xl": "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml",
    // "../docs/a.xml" gives "docs/a.xml", and "/xl/styles.xml" gives "xl/styles.xml" because a
    // leading slash ignores the base folder. The result has no leading slash, which is the form
    // Package::read looks up.
    QString t = target;
    t.replace(u'\\', u'/');
    QStringList parts;
    if (!t.startsWith(u'/'))
        parts = baseFolder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : t.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QStringLiteral("."))
            continue;
        if (p == QStringLiteral("..")) {
            // A ".." at the package root is dropped, so a target can never climb above the root;
            // "../../a.xml" from "xl" ends as "a.xml".
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(p);
    }
    return parts.join(u'/');
}

// "xl/workbook.xml" gives "xl"; a part at the package root gives an empty string, which
// resolvePart treats as the root.
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

// Relationships of a part sit in a "_rels" folder beside it: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and "workbook.xml" at the root gives "_rels/workbook.xml.rels".
QString relsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return (slash < 0 ? QString() : part.left(slash + 1)) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// "_x000D_" escapes of the package's strings.
QString unescapeText(const QString& s)
{
    // Texts without the marker, the usual case, are returned unchanged and skip the character
    // loop.
    if (!s.contains(QStringLiteral("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape takes seven characters, so the one at i + 6 must exist. "a_x000D_b" becomes
        // "a", a carriage return and "b"; a text cut short such as "_x000D" stays as it is.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            const QStringView hex = QStringView(s).mid(i + 2, 4);
            // The test for values below 128 comes first because isxdigit is only defined for
            // unsigned char values and EOF, while a QChar can hold far larger ones.
            if (std::all_of(hex.begin(), hex.end(), [](QChar c) { return c.unicode() < 128 && isxdigit(c.unicode()); })) {
                out.append(QChar(char16_t(hex.toUInt(nullptr, 16))));
                // Skips the rest of the escape; the loop's own step passes the final underscore.
                // Output is never scanned again, so "_x005F_x000D_" yields the literal text
                // "_x000D_" and not a carriage return.
                i += 6;
                continue;
            }
        }
        out.append(s[i]);
    }
    return out;
}

// One link from a package part to another part or to something outside. Ids are only unique within
// the relationships part they come from, so relationships of different parts must not be mixed in
// one table.
struct Relationship {
    QString id;
    QString type;
    QString target; // resolved part name
    bool external = false;
};

// Stores a date in the narrowest form that fits. Only DateKind::Time is looked at; for the other
// kinds the value itself decides, so a cell with a plain date format keeps its time of day when it
// has one, and a date-and-time cell at exactly midnight is stored as a QDate.
void setDateValue(Cell& cell, const QDateTime& dt, DateKind kind)
{
    const bool hasTime = dt.time().msecsSinceStartOfDay() != 0;
    if (kind == DateKind::Time) {
        cell.kind = CellKind::Time;
        cell.value = dt.time();
    } else if (hasTime) {
        cell.kind = CellKind::Date;
        cell.value = dt;
    } else {
        cell.kind = CellKind::Date;
        cell.value = dt.date();
    }
}

// Turns one package into sheets. The members are filled in stages: the shared strings, the cell
// formats and the date system must be complete before the first readSheet, because readCell
// resolves its values against them at once and does not come back later. An object serves one file
// and one run.
class Reader {
public:
    explicit Reader(const QString& file) : m_file(file), m_package(file) {}

    void run(std::vector<Sheet>& sheets)
    {
        // The usual place of the workbook part, kept when the root relationships are absent or
        // name no internal office document.
        QString workbookPart = QStringLiteral("xl/workbook.xml");
        if (const auto rootRels = m_package.read(QStringLiteral("_rels/.rels"))) {
            for (const Relationship& r : relationships(*rootRels, QString(), QStringLiteral("_rels/.rels"))) {
                // Only the end of the type is compared, because the address in front of it differs
                // between the transitional and strict variants of the format. The same holds for
                // the other type tests below.
                if (r.type.endsWith(QStringLiteral("/officeDocument")) && !r.external) {
                    workbookPart = r.target;
                    break;
                }
            }
        }
        const auto workbookXml = m_package.read(workbookPart);
        if (!workbookXml)
            readFailure(m_file, QStringLiteral("it is not a workbook (the package has no \"%1\")").arg(workbookPart));

        QHash<QString, Relationship> rels;
        const QString relsPart = relsOf(workbookPart);
        if (const auto relsXml = m_package.read(relsPart)) {
            // Targets are resolved against the workbook's own folder. When an id occurs twice, the
            // later entry replaces the earlier one.
            for (const Relationship& r : relationships(*relsXml, folderOf(workbookPart), relsPart))
                rels.insert(r.id, r);
        }

        struct SheetEntry {
            QString name;
            QString relId;
        };
        // Sheets are first collected in the order of the workbook part and read afterwards, since
        // their cells need the strings and styles, which are loaded in between.
        std::vector<SheetEntry> entries;
        {
            QXmlStreamReader x(*workbookXml);
            while (next(x, workbookPart)) {
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"workbookPr") {
                    const auto v = x.attributes().value(QStringLiteral("date1904"));
                    // Decides which day serial numbers count from, and so shifts every date in the
                    // book. It stays false when the attribute is missing.
                    m_date1904 = v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
                } else if (x.name() == u"sheet") {
                    SheetEntry e;
                    // The two attributes are told apart by namespace as well as by name: the
                    // sheet's name has none, while the relationship id comes with a prefix such as
                    // "r:id". Walking the list avoids depending on the prefix the file picked.
                    for (const QXmlStreamAttribute& a : x.attributes()) {
                        if (a.name() == u"name" && a.namespaceUri().isEmpty())
                            e.name = a.value().toString();
                        else if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                            e.relId = a.value().toString();
                    }
                    if (e.name.isEmpty())
                        malformed(workbookPart, x, QStringLiteral("a sheet has no name"));
                    if (int(entries.size()) >= Workbook::kMaxSheets)
                        readFailure(m_file, QStringLiteral("it has more sheets than the reader allows"));
                    entries.push_back(e);
                }
            }
        }

        // The hash gives no fixed order, which does no harm here: reading strings and reading
        // styles do not depend on each other, only the sheets below depend on both.
        for (const Relationship& r : rels) {
            if (r.external)
                continue;
            if (r.type.endsWith(QStringLiteral("/sharedStrings")))
                readSharedStrings(r.target);
            else if (r.type.endsWith(QStringLiteral("/styles")))
                readStyles(r.target);
        }

        for (const SheetEntry& e : entries) {
            Sheet sheet(e.name);
            const auto it = rels.constFind(e.relId);
            if (it == rels.constEnd() || it->external)
                readFailure(m_file, QStringLiteral("the file is damaged (sheet \"%1\" has no part)").arg(e.name));
            // A sheet of another type, such as a chart sheet, is still added, but without cells,
            // so that the positions and names of the sheets match the workbook.
            if (it->type.endsWith(QStringLiteral("/worksheet"))) {
                const auto xml = m_package.read(it->target);
                if (!xml)
                    readFailure(m_file, QStringLiteral("the file is damaged (the part \"%1\" of sheet \"%2\" is missing)").arg(it->target, e.name));
                readSheet(*xml, it->target, sheet);
            }
            sheets.push_back(std::move(sheet));
        }
    }

private:
    // Steps to the next token; throws on malformed XML and refuses document type declarations.
    bool next(QXmlStreamReader& x, const QString& part)
    {
        // Once the end is reached, further calls keep returning false, so nested loops that share
        // one reader all unwind. A parse error is raised as a failure and never looks like a
        // normal end.
        if (x.atEnd()) {
            if (x.hasError())
                malformed(part, x, x.errorString());
            return false;
        }
        const auto t = x.readNext();
        if (t == QXmlStreamReader::DTD)
            malformed(part, x, QStringLiteral("document type declarations are not allowed"));
        if (t == QXmlStreamReader::Invalid)
            malformed(part, x, x.errorString());
        return t != QXmlStreamReader::EndDocument;
    }

    // Names the part and the line the XML reader has reached, which may lie after the element at
    // fault when that element was already consumed. It does not return.
    [[noreturn]] void malformed(const QString& part, const QXmlStreamReader& x, const QString& what)
    {
        readFailure(m_file, QStringLiteral("the file is damaged (part \"%1\", line %2: %3)").arg(part).arg(x.lineNumber()).arg(what));
    }

    // The text of the current element including its children's text, leaving out phonetic runs.
    QString elementText(QXmlStreamReader& x, const QString& part, QStringView textElement = u"t")
    {
        QString text;
        // Called with the reader on the start tag, hence depth 1; the loop ends on the matching
        // end tag. For a rich text with the runs "ab" and "cd", the text elements are joined to
        // "abcd", and characters outside such elements are ignored.
        int depth = 1;
        while (depth > 0 && next(x, part)) {
            if (x.isStartElement()) {
                if (x.name() == u"rPh") {
                    // skipElement consumes the end tag too, so depth must not be raised for this
                    // element. Without the skip, reading aids would be mixed into the cell's text.
                    skipElement(x, part);
                    continue;
                }
                ++depth;
                if (x.name() == textElement) {
                    text += readLeaf(x, part);
                    // readLeaf has already consumed the end tag that would have lowered depth, so
                    // the step above is taken back here.
                    --depth;
                }
            } else if (x.isEndElement()) {
                --depth;
            }
        }
        return text;
    }

    // The text of a leaf element; the reader ends on its end tag.
    QString readLeaf(QXmlStreamReader& x, const QString& part)
    {
        QString text;
        while (next(x, part)) {
            // One text can arrive as several character tokens, for example around a CDATA section,
            // so pieces are added up until the end tag. Text of nested elements is left out.
            if (x.isCharacters())
                text += x.text();
            else if (x.isStartElement())
                skipElement(x, part);
            else if (x.isEndElement())
                break;
        }
        if (text.size() > 1000000)
            malformed(part, x, QStringLiteral("a text is too long"));
        return text;
    }

    // Expects the reader on a start tag and leaves it on the matching end tag. Depth is tested
    // before next, so the token after that end tag is still there for the caller.
    void skipElement(QXmlStreamReader& x, const QString& part)
    {
        int depth = 1;
        while (depth > 0 && next(x, part)) {
            if (x.isStartElement())
                ++depth;
            else if (x.isEndElement())
                --depth;
        }
    }

    // Reads a whole relationships part in file order. baseFolder is the folder of the part that
    // owns the relationships, not the "_rels" folder, because targets are relative to the owner.
    std::vector<Relationship> relationships(const QByteArray& xml, const QString& baseFolder, const QString& part)
    {
        std::vector<Relationship> out;
        QXmlStreamReader x(xml);
        while (next(x, part)) {
            if (x.isStartElement() && x.name() == u"Relationship") {
                const auto a = x.attributes();
                Relationship r;
                r.id = a.value(QStringLiteral("Id")).toString();
                r.type = a.value(QStringLiteral("Type")).toString();
                r.external = a.value(QStringLiteral("TargetMode")).compare(u"External", Qt::CaseInsensitive) == 0;
                const QString target = a.value(QStringLiteral("Target")).toString();
                // An external target is not a part name and stays as written; callers check the
                // external flag before they look anything up in the package.
                r.target = r.external ? target : resolvePart(baseFolder, target);
                out.push_back(r);
                if (out.size() > size_t(kMaxEntries))
                    malformed(part, x, QStringLiteral("too many relationships"));
            }
        }
        return out;
    }

    void readSharedStrings(const QString& part)
    {
        const auto xml = m_package.read(part);
        if (!xml)
            readFailure(m_file, QStringLiteral("the file is damaged (the part \"%1\" is missing)").arg(part));
        QXmlStreamReader x(*xml);
        while (next(x, part)) {
            // Each entry is appended even when its text is empty, because cells refer to entries
            // by position. Leaving one out would shift the text of every later cell.
            if (x.isStartElement() && x.name() == u"si")
                m_strings.append(unescapeText(elementText(x, part)));
        }
    }

    void readStyles(const QString& part)
    {
        const auto xml = m_package.read(part);
        if (!xml)
            return; // formats only tell dates apart; without them every number stays a number
        // Formats defined by the file itself, by id. They have to be met before the cellXfs list
        // that uses them, as each entry there is resolved at once; the format's schema puts them
        // in that order.
        QHash<int, QString> customFormats;
        QXmlStreamReader x(*xml);
        bool inCellXfs = false;
        int depth = 0;
        int cellXfsDepth = -1;
        while (next(x, part)) {
            if (x.isStartElement()) {
                ++depth;
                const auto a = x.attributes();
                if (x.name() == u"numFmt") {
                    bool ok = false;
                    const int id = a.value(QStringLiteral("numFmtId")).toInt(&ok);
                    if (ok)
                        customFormats.insert(id, a.value(QStringLiteral("formatCode")).toString());
                } else if (x.name() == u"cellXfs") {
                    inCellXfs = true;
                    // Remembers the level of the list so that only its direct children count. With
                    // the root at depth 1 and cellXfs at 2, an xf is taken at 3; the xf entries of
                    // other lists, such as cellStyleXfs, are passed over.
                    cellXfsDepth = depth;
                } else if (inCellXfs && depth == cellXfsDepth + 1 && x.name() == u"xf") {
                    bool ok = false;
                    const int id = a.value(QStringLiteral("numFmtId")).toInt(&ok);
                    DateKind kind = DateKind::None;
                    if (ok) {
                        const auto custom = customFormats.constFind(id);
                        // A definition in the file wins over the built-in meaning of the same id.
                        kind = custom != customFormats.constEnd() ? customDateKind(*custom) : builtInDateKind(id);
                    }
                    // An entry is added even when its format id is missing or unreadable, since a
                    // cell's style number is the position in this list.
                    m_xfDates.push_back(kind);
                    if (m_xfDates.size() > size_t(kMaxEntries))
                        malformed(part, x, QStringLiteral("too many cell formats"));
                }
            } else if (x.isEndElement()) {
                // Compared before depth is lowered, so the end tag sees the same depth its start
                // tag had recorded.
                if (inCellXfs && depth == cellXfsDepth && x.name() == u"cellXfs")
                    inCellXfs = false;
                --depth;
            }
        }
    }

    void readSheet(const QByteArray& xml, const QString& part, Sheet& sheet)
    {
        QXmlStreamReader x(xml);
        bool inData = false;
        // Both counters hold the last position used, so 0 means none yet. Rows and cells may leave
        // out their reference and then follow the previous one: after a row with r="3", a row
        // without r is row 4.
        int row = 0;
        int column = 0;
        while (next(x, part)) {
            if (x.isEndElement() && x.name() == u"sheetData") {
                inData = false;
                continue;
            }
            if (!x.isStartElement())
                continue;
            if (x.name() == u"sheetData") {
                inData = true;
                continue;
            }
            if (!inData)
                continue;
            if (x.name() == u"row") {
                const auto r = x.attributes().value(QStringLiteral("r"));
                if (r.isEmpty()) {
                    if (++row > kMaxRows)
                        malformed(part, x, QStringLiteral("a row beyond the last row"));
                } else {
                    bool ok = false;
                    const int n = r.toInt(&ok);
                    if (!ok || n < 1 || n > kMaxRows)
                        malformed(part, x, QStringLiteral("row number \"%1\"").arg(r));
                    row = n;
                }
                // Each row starts afresh, so a first cell without a reference lands in column 1.
                column = 0;
            } else if (x.name() == u"c") {
                if (row < 1)
                    row = 1;
                // row and column are passed by reference: readCell moves them to the cell it read,
                // and the next cell without a reference continues from there.
                readCell(x, part, sheet, row, column);
            }
        }
    }

    // Called on the start tag of a cell and consumes it up to its end tag. The attributes are
    // taken first, as the reader loses them when it moves on; the value is interpreted only after
    // all children are read, so their order does not matter.
    void readCell(QXmlStreamReader& x, const QString& part, Sheet& sheet, int& row, int& column)
    {
        const auto a = x.attributes();
        const QString ref = a.value(QStringLiteral("r")).toString();
        if (ref.isEmpty()) {
            ++column;
        } else {
            const auto address = CellAddress::parse(ref);
            if (!address)
                malformed(part, x, QStringLiteral("cell reference \"%1\"").arg(ref));
            // The cell's own reference overrides the enclosing row. After "C5", a cell without a
            // reference becomes D5.
            row = address->row;
            column = address->column;
        }
        if (column > kMaxColumns)
            malformed(part, x, QStringLiteral("a cell beyond the last column"));
        const QString type = a.value(QStringLiteral("t")).toString();
        // A cell without a style uses format 0, the first entry of the list, and not "no format".
        int styleIndex = 0;
        if (const auto s = a.value(QStringLiteral("s")); !s.isEmpty()) {
            bool ok = false;
            styleIndex = s.toInt(&ok);
            if (!ok || styleIndex < 0)
                malformed(part, x, QStringLiteral("cell style \"%1\"").arg(s));
        }

        QString v;
        bool hasV = false;
        QString formula;
        QString inlineText;
        bool hasInline = false;
        int depth = 1;
        // Each branch for a start tag consumes that child including its end tag, so depth stays 1
        // until the end tag of the cell itself brings it to 0.
        while (depth > 0 && next(x, part)) {
            if (x.isStartElement()) {
                if (x.name() == u"v") {
                    v = readLeaf(x, part);
                    hasV = true;
                } else if (x.name() == u"f") {
                    formula = readLeaf(x, part);
                } else if (x.name() == u"is") {
                    inlineText = unescapeText(elementText(x, part));
                    hasInline = true;
                } else {
                    skipElement(x, part);
                }
            } else if (x.isEndElement()) {
                --depth;
            }
        }

        Cell cell;
        // The formula text is kept beside the stored result; nothing is calculated here, and the
        // value below comes from the file.
        cell.formula = formula;
        const QString where = QStringLiteral("cell %1").arg(CellAddress{row, column}.toString());
        if (type == u"s") {
            if (hasV) {
                bool ok = false;
                // The value of a shared text cell is a position counted from 0. With three strings
                // loaded, 0 to 2 are valid and 3 fails the read.
                const qint64 index = v.trimmed().toLongLong(&ok);
                if (!ok || index < 0 || index >= m_strings.size())
                    malformed(part, x, where + QStringLiteral(" refers to a shared text that does not exist"));
                cell.kind = CellKind::Text;
                cell.value = m_strings[qsizetype(index)];
            }
        } else if (type == u"inlineStr") {
            if (hasInline) {
                cell.kind = CellKind::Text;
                cell.value = inlineText;
            }
        } else if (type == u"str") {
            if (hasV) {
                cell.kind = CellKind::Text;
                cell.value = unescapeText(v);
            }
        } else if (type == u"b") {
            if (hasV) {
                const QString t = v.trimmed();
                if (t != u"0" && t != u"1" && t.compare(u"true", Qt::CaseInsensitive) != 0 && t.compare(u"false", Qt::CaseInsensitive) != 0)
                    malformed(part, x, where + QStringLiteral(" holds an unreadable yes/no value"));
                cell.kind = CellKind::Bool;
                cell.value = t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0;
            }
        } else if (type == u"e") {
            if (hasV) {
                cell.kind = CellKind::Error;
                cell.value = v.trimmed();
            }
        } else if (type == u"d") {
            if (hasV) {
                const QString t = v.trimmed();
                QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
                if (!dt.isValid()) {
                    // A text that does not parse as date and time gets a second try as a plain
                    // date at midnight, which setDateValue then stores without a time.
                    const QDate d = QDate::fromString(t, Qt::ISODate);
                    if (d.isValid())
                        dt = QDateTime(d, QTime(0, 0));
                }
                if (!dt.isValid())
                    malformed(part, x, where + QStringLiteral(" holds an unreadable date"));
                setDateValue(cell, dt, DateKind::DateTime);
            }
        } else if (type.isEmpty() || type == u"n") {
            if (hasV && !v.trimmed().isEmpty()) {
                bool ok = false;
                const double number = v.trimmed().toDouble(&ok);
                if (!ok || !std::isfinite(number))
                    malformed(part, x, where + QStringLiteral(" holds an unreadable number"));
                // A style number past the end of the list is tolerated and leaves a plain number.
                // This is also what happens to every cell when the package has no styles part and
                // the list is empty.
                const DateKind kind = styleIndex < int(m_xfDates.size()) ? m_xfDates[size_t(styleIndex)] : DateKind::None;
                Cell read = numberCell(number, kind, m_date1904);
                cell.kind = read.kind;
                cell.value = std::move(read.value);
            }
        } else {
            malformed(part, x, where + QStringLiteral(" has the unknown type \"%1\"").arg(type));
        }

        if (cell.isEmpty())
            return;
        // Counts over all sheets of the file, and only cells that are kept; cells found empty
        // above neither count nor reach the sheet.
        if (++m_cellCount > Workbook::kMaxCells)
            readFailure(m_file, QStringLiteral("it has more cells than the reader allows"));
        sheet.setCell(row, column, std::move(cell));
    }

    QString m_file;
    Package m_package;
    // Shared texts, already unescaped, at the positions cells refer to.
    QStringList m_strings;
    // What each cell format says about dates, at the position given by a cell's "s" attribute.
    // Only this is kept of the styles.
    std::vector<DateKind> m_xfDates;
    bool m_date1904 = false;
    qint64 m_cellCount = 0;
};

} // namespace

// Classifies the format ids a file may use without defining them. Ids outside the listed ranges
// count as no date, so their cells stay numbers.
DateKind builtInDateKind(int id)
{
    if (id >= 14 && id <= 17)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// A custom number format shows a date when, outside quoted text, escapes and [..] sections, it
// has a day, month or year code; a time when it has only hours, minutes or seconds.
DateKind customDateKind(const QString& code)
{
    // The flags are gathered over the whole section and weighed at the end, because "m" can only
    // be read once its neighbours are known. "yyyy-mm-dd" gives Date, "h:mm" Time, "dd.mm.yyyy
    // hh:mm" DateTime and "mmm" Date.
    bool date = false, time = false, month = false, elapsed = false;
    // Only the first section (positive numbers) decides.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // A semicolon inside quotes does not end the section, as the quote branch jumps over
        // quoted text as a whole.
        if (c == u';')
            break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            // Goes to the closing quote, and the loop steps past it. So the letters in 0 "days"
            // are not taken for date codes and the format stays numeric. An unclosed quote ends
            // the scan with the flags found so far.
            i = end;
            continue;
        }
        if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is a literal, a width or a
            // fill character, so it must not count as a code.
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // Brackets count only when they hold one repeated time letter, as in "[h]" or "[mm]".
            // A colour such as "[Red]" or a condition is skipped without effect.
            if (!inner.isEmpty() && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's')
                && inner.count(inner[0]) == inner.size())
                elapsed = true;
            i = end;
            continue;
        }
        const QChar l = c.toLower();
        if (l == u'd' || l == u'y')
            date = true;
        else if (l == u'm')
            month = true;
        else if (l == u'h' || l == u's')
            time = true;
    }
    if (date)
        return time ? DateKind::DateTime : DateKind::Date;
    if (time || elapsed)
        return DateKind::Time; // "m" next to hours or seconds is minutes
    if (month)
        return DateKind::Date;
    return DateKind::None;
}

// Turns a raw number into a date, time or number cell, depending on the kind found for its format.
// When fromSerial gives no date, the number is kept as it is, so no value is lost and nothing
// fails.
Cell numberCell(double number, DateKind kind, bool date1904)
{
    Cell cell;
    // A QTime only covers one day: 0.75 can become a time, while 1.5 under "[h]:mm" would lose its
    // whole day and is therefore kept as the number 1.5.
    if (kind == DateKind::Time && (number < 0 || number >= 1))
        kind = DateKind::None; // elapsed time beyond a day stays a number
    const auto dt = kind == DateKind::None ? std::nullopt : fromSerial(number, date1904);
    if (dt) {
        setDateValue(cell, *dt, kind);
    } else {
        cell.kind = CellKind::Number;
        cell.value = number;
    }
    return cell;
}

void XlsxReader::read(const QString& file, Workbook& book)
{
    // Opening the package happens in this constructor, so a file that cannot be opened fails
    // before any sheet is added. The reader, with its strings and formats, lives only for this
    // call; just the sheets remain in the book.
    Reader reader(file);
    reader.run(book.m_sheets);
}

} // namespace zorv::workbook
