/*
 * Zips named parts with libzip and reads single parts back by name. The XML readers fetch what
 * they need through zipPart and stream over it once, so a missing archive or part reaches them as
 * empty XML and gives an empty or default result. xlsxParts only builds a part list in memory,
 * which a caller passes to writeZip to get a workbook on disk. No state is kept between calls.
 */
#include "ziptools.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

namespace zorv::test {

bool writeZip(const QString& file, const Parts& parts)
{
    int error = 0;
    // ZIP_TRUNCATE drops the entries of an archive already at this path, so the result holds the
    // given parts alone.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, data] : parts) {
        // libzip reads the buffers at zip_close; `parts` outlives it.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        // With ZIP_FL_OVERWRITE a name that occurs twice replaces its earlier entry, so the last
        // one wins. A part that can't be added gives up the whole archive: zip_discard drops the
        // pending changes and nothing is written.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

QByteArray zipPart(const QString& file, const QString& name)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0)) {
        char buf[8192];
        zip_int64_t n;
        // Reads block by block until nothing is left: a part of 20000 bytes can come as 8192, 8192
        // and 3616.
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            out.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_discard(z);
    return out;
}

std::vector<int> hiddenRows(const QString& file, int sheet)
{
    std::vector<int> rows;
    QXmlStreamReader x(zipPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    // atEnd also turns true after a parse error, so empty or broken XML ends the loop with the
    // rows found so far.
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"row") {
            const auto hidden = x.attributes().value(QStringLiteral("hidden"));
            if (hidden == u"1" || hidden == u"true")
                rows.push_back(x.attributes().value(QStringLiteral("r")).toInt());
        }
    }
    return rows;
}

std::vector<TextRunRead> sharedTextRuns(const QString& file, const QString& text)
{
    QXmlStreamReader x(zipPart(file, QStringLiteral("xl/sharedStrings.xml")));
    std::vector<TextRunRead> runs;
    // The run being gathered: an r element starts it blank, b and u inside rPr set its flags, and
    // t completes it, so the properties have to come before the text.
    TextRunRead run;
    bool inProperties = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto val = x.attributes().value(QStringLiteral("val"));
            // A bare b or u switches the property on. A u with val "double" counts as underlined,
            // one with "none" does not.
            const bool on = val.isEmpty() || (val != u"0" && val != u"false" && val != u"none");
            if (x.name() == u"si")
                runs.clear();
            else if (x.name() == u"r")
                run = TextRunRead{};
            else if (x.name() == u"rPr")
                inProperties = true;
            else if (inProperties && x.name() == u"b")
                run.bold = on;
            else if (inProperties && x.name() == u"u")
                run.underline = on;
            else if (x.name() == u"t") {
                run.text = x.readElementText();
                runs.push_back(run);
                // Clears the flags for a text without an r element of its own: a plain entry after
                // a bold run would otherwise read as bold.
                run = TextRunRead{};
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (x.name() == u"rPr")
                inProperties = false;
            else if (x.name() == u"si") {
                // The entry is complete, so its runs are joined: "Net " and "pay" match the text
                // "Net pay". The first matching entry wins.
                QString whole;
                for (const TextRunRead& r : runs)
                    whole += r.text;
                if (whole == text)
                    return runs;
            }
        }
    }
    return {};
}

CellFontRead cellFont(const QString& file, int sheet, const QString& address)
{
    // -1 means not found yet; any found style ends the search. A cell without an s attribute
    // converts to 0, which selects the first format.
    int style = -1;
    QXmlStreamReader cells(zipPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    while (!cells.atEnd() && style < 0)
        if (cells.readNext() == QXmlStreamReader::StartElement && cells.name() == u"c"
            && cells.attributes().value(QStringLiteral("r")) == address)
            style = cells.attributes().value(QStringLiteral("s")).toInt();
    if (style < 0)
        return {};
    // The cell's format (its place among cellXfs) names its font (its place among fonts).
    std::vector<CellFontRead> fonts;
    std::vector<int> formatFonts;
    QXmlStreamReader x(zipPart(file, QStringLiteral("xl/styles.xml")));
    // The list being read. The same element names occur elsewhere in the part: xf also stands in
    // cellStyleXfs, and font in the differential formats. Counting those would shift the positions
    // the final lookup depends on.
    QString section;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (x.name() == u"fonts" || x.name() == u"cellXfs" || x.name() == u"cellStyleXfs")
                section = x.name().toString();
            else if (section == u"fonts" && x.name() == u"font")
                fonts.emplace_back();
            else if (section == u"fonts" && !fonts.empty() && x.name() == u"color")
                fonts.back().color = x.attributes().value(QStringLiteral("rgb")).toString();
            else if (section == u"fonts" && !fonts.empty() && x.name() == u"b")
                fonts.back().bold = true;
            else if (section == u"fonts" && !fonts.empty() && x.name() == u"u")
                fonts.back().underline = true;
            else if (section == u"cellXfs" && x.name() == u"xf")
                formatFonts.push_back(x.attributes().value(QStringLiteral("fontId")).toInt());
        } else if (token == QXmlStreamReader::EndElement
                   && (x.name() == u"fonts" || x.name() == u"cellXfs" || x.name() == u"cellStyleXfs")) {
            section.clear();
        }
    }
    // The first test must precede the second, which indexes formatFonts. A negative fontId becomes
    // a huge size_t and fails the range check too. With s = 2 and fontIds 0, 0, 1 the result is
    // fonts[1].
    if (size_t(style) >= formatFonts.size() || size_t(formatFonts[size_t(style)]) >= fonts.size())
        return {};
    return fonts[size_t(formatFonts[size_t(style)])];
}

Parts xlsxParts(const QByteArray& sheetData, const QByteArray& sharedStrings, const QByteArray& styles,
                const QByteArray& workbookExtra)
{
    Parts p;
    p.emplace_back(QStringLiteral("[Content_Types].xml"),
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                              "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                              "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"));
    p.emplace_back(QStringLiteral("_rels/.rels"),
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                              "</Relationships>"));
    p.emplace_back(QStringLiteral("xl/workbook.xml"),
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">")
                       + workbookExtra + QByteArray("<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"));
    // Relationship ids count within their own .rels part, so this rId1 is the one the sheet
    // element names by r:id, separate from the rId1 in _rels/.rels.
    QByteArray rels("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>");
    // Tests for null, not for empty: the default argument leaves the part out, while
    // QByteArray("") gives a table without entries. The same tests guard the parts below and have
    // to agree with these, or a relationship would point to an absent part.
    if (!sharedStrings.isNull())
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    if (!styles.isNull())
        rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
    rels += "</Relationships>";
    p.emplace_back(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    p.emplace_back(QStringLiteral("xl/worksheets/sheet1.xml"),
                   QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>")
                       + sheetData + QByteArray("</sheetData></worksheet>"));
    if (!sharedStrings.isNull())
        p.emplace_back(QStringLiteral("xl/sharedStrings.xml"),
                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">")
                           + sharedStrings + QByteArray("</sst>"));
    if (!styles.isNull())
        p.emplace_back(QStringLiteral("xl/styles.xml"),
                       QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                  "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">")
                           + styles + QByteArray("</styleSheet>"));
    return p;
}

QByteArray readFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& file, const QByteArray& data)
{
    QFile f(file);
    // Replaces what the file held. A short write counts as failure, because write returns the
    // number of bytes taken, or -1.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

} // namespace zorv::test
