/*
 * Turns a report template written in JSON into a ReportDef tree, throwing ReportError at the first
 * thing it cannot accept. Control goes from parseTemplate down through parseDef, band and
 * reportObject, and a subreport object sends it back into parseDef one level deeper. Small typed
 * readers fetch each value, so a wrong type is reported with the place it was found. The ReportDef
 * being filled is also read on the way: its font, date format and group list must be set before
 * the bands, because objects look them up. SQL, field names and formula names are stored as text
 * here, not checked against a database.
 */
#include "platform/report/reporttemplate.h"
#include "platform/report/reporterror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace zorv::report {
namespace {

// Holds nothing but the report's name, and its methods are const, so one instance can recurse into
// a subreport without saving or restoring anything. Results go into the ReportDef passed along or
// come back by value.
class Parser {
public:
    explicit Parser(const QString& name) : m_name(name) {}

    // Since this never returns, callers can use a value straight after their check without an else
    // branch.
    [[noreturn]] void fail(const QString& where, const QString& text) const { throw ReportError(m_name, where, text); }

    // Refuses keys outside the list, so that a misspelt optional key stops the template instead of
    // silently leaving its default in force. Keys are compared with case: "Height" does not pass
    // for "height".
    void checkKeys(const QJsonObject& o, std::initializer_list<const char*> allowed, const QString& where) const
    {
        QSet<QString> ok;
        for (const char* k : allowed)
            ok.insert(QString::fromLatin1(k));
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!ok.contains(it.key()))
                fail(where, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }

    // An absent key gives def, or an error when required. A JSON null is not absent: it reaches
    // the type check and fails there.
    double number(const QJsonObject& o, const char* key, double def, const QString& where, bool required = false) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                fail(where, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
            return def;
        }
        // isDouble is true for whole numbers too, as JSON has one number type. Zero passes; -0.5
        // does not.
        if (!v.isDouble() || v.toDouble() < 0)
            fail(where, QStringLiteral("\"%1\" must be a number not below 0").arg(QLatin1String(key)));
        return v.toDouble();
    }

    // An absent optional key gives an empty string, so callers cannot tell it from "" and must
    // test contains where the difference matters.
    QString text(const QJsonObject& o, const char* key, const QString& where, bool required = false) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                fail(where, QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
            return {};
        }
        if (!v.isString())
            fail(where, QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
        // Blanks are trimmed for this test alone; the text is returned with its spaces. An
        // optional text may be blank.
        if (required && v.toString().trimmed().isEmpty())
            fail(where, QStringLiteral("\"%1\" is blank").arg(QLatin1String(key)));
        return v.toString();
    }

    // Absent means false. Numbers and text such as 1 or "true" are refused, not converted.
    bool flag(const QJsonObject& o, const char* key, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        if (!v.isBool())
            fail(where, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }

    // An absent key and an empty {} both give an empty object; band looks at the parent again to
    // tell them apart.
    QJsonObject object(const QJsonObject& o, const char* key, const QString& where) const
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(where, QStringLiteral("\"%1\" must be an object").arg(QLatin1String(key)));
        return v.toObject();
    }

    FontSpec font(const QJsonObject& o, const QString& where) const
    {
        FontSpec f;
        if (o.isEmpty())
            return f;
        checkKeys(o, {"family", "size", "bold", "italic", "underline"}, where);
        f.family = text(o, "family", where);
        // 0 stands for a size not given; parseDef then keeps the size the report already has.
        f.size = number(o, "size", 0, where);
        f.bold = flag(o, "bold", where);
        f.italic = flag(o, "italic", where);
        f.underline = flag(o, "underline", where);
        return f;
    }

    // Absent or empty text gives def; other text must be something QColor can read, such as "red"
    // or "#ff0000".
    QColor color(const QJsonObject& o, const char* key, const QString& where, QColor def) const
    {
        const QString s = text(o, key, where);
        if (s.isEmpty())
            return def;
        QColor c = QColor::fromString(s);
        if (!c.isValid())
            fail(where, QStringLiteral("\"%1\" is not a colour: %2").arg(QLatin1String(key), s));
        return c;
    }

    // Gives the group's 0-based position in the template's list, ignoring case. With groups
    // "region" and "customer", "Customer" gives 1. If two groups share a field, the first is
    // found.
    int groupLevel(const ReportDef& def, const QString& field) const
    {
        for (size_t i = 0; i < def.groups.size(); ++i)
            if (def.groups[i].field.compare(field, Qt::CaseInsensitive) == 0)
                return int(i);
        // Negative, so callers need one test for failure, and apart from -1, -2 and -3, which the
        // scope and reset levels use as codes.
        return -100;
    }

    // Reads the settings shared by the object types first, then those of its own kind in the
    // switch. It needs def's groups, font and date format to be filled already; inSub tells
    // whether the object lies within a subreport.
    ReportObject reportObject(const QJsonObject& o, const ReportDef& def, const QString& band, int index, bool inSub) const
    {
        // Errors count objects from 1: index 0 in the detail band reads "detail object 1".
        const QString where = QStringLiteral("%1 object %2").arg(band).arg(index + 1);
        ReportObject r;
        const QString type = text(o, "type", where, true);
        static const std::pair<const char*, ObjectKind> kinds[] = {
            {"text", ObjectKind::Text}, {"field", ObjectKind::Field}, {"formula", ObjectKind::Formula},
            {"special", ObjectKind::Special}, {"summary", ObjectKind::Summary}, {"running", ObjectKind::Running},
            {"line", ObjectKind::Line}, {"box", ObjectKind::Box}, {"image", ObjectKind::Image},
            {"subreport", ObjectKind::Subreport}};
        bool found = false;
        for (const auto& [n, k] : kinds)
            if (type == QLatin1String(n)) {
                r.kind = k;
                found = true;
            }
        if (!found)
            fail(where, QStringLiteral("unknown object type \"%1\"").arg(type));

        // The list covers all object types together, so a key meant for another type passes here
        // and goes unread, such as "links" on a text object.
        checkKeys(o, {"type", "x", "y", "w", "h", "font", "align", "text", "field", "name", "file", "formula", "format",
                      "suppressIfZero", "suppressIfBlank", "canGrow", "wrap", "kind", "op", "scope", "reset", "width",
                      "color", "fill", "report", "links"},
                  where);
        r.x = number(o, "x", 0, where, true);
        r.y = number(o, "y", 0, where, true);
        r.w = number(o, "w", 0, where, true);
        // A line may leave out its height, which then is 0 and makes it level; the other kinds
        // must give one.
        r.h = number(o, "h", 0, where, r.kind != ObjectKind::Line);
        r.font = font(object(o, "font", where), where);
        const QString align = text(o, "align", where);
        if (align.isEmpty() || align == QLatin1String("left"))
            r.align = Align::Left;
        else if (align == QLatin1String("center"))
            r.align = Align::Center;
        else if (align == QLatin1String("right"))
            r.align = Align::Right;
        else
            fail(where, QStringLiteral("\"align\" must be left, center or right"));
        r.format = text(o, "format", where);
        r.suppressIfZero = flag(o, "suppressIfZero", where);
        r.suppressIfBlank = flag(o, "suppressIfBlank", where);
        r.canGrow = flag(o, "canGrow", where);
        r.wrap = flag(o, "wrap", where);
        r.penWidth = number(o, "width", 0.2, where);
        r.color = color(o, "color", where, Qt::black);
        // The default is an invalid QColor, which keeps "no fill given" distinct from any real
        // colour, white included.
        r.fill = color(o, "fill", where, QColor());

        switch (r.kind) {
        case ObjectKind::Text:
            r.text = text(o, "text", where);
            break;
        case ObjectKind::Field:
            r.field = text(o, "field", where, true);
            break;
        case ObjectKind::Formula:
            r.formula = text(o, "name", where, true);
            break;
        case ObjectKind::Special: {
            const QString k = text(o, "kind", where, true);
            if (k == QLatin1String("pageNumber"))
                r.special = SpecialKind::PageNumber;
            else if (k == QLatin1String("pageCount"))
                r.special = SpecialKind::PageCount;
            else if (k == QLatin1String("pageNofM"))
                r.special = SpecialKind::PageNofM;
            else if (k == QLatin1String("printDate"))
                r.special = SpecialKind::PrintDate;
            else
                fail(where, QStringLiteral("unknown special field \"%1\"").arg(k));
            break;
        }
        case ObjectKind::Summary:
        case ObjectKind::Running: {
            const QString op = text(o, "op", where, true);
            if (op == QLatin1String("sum"))
                r.op = SummaryOp::Sum;
            else if (op == QLatin1String("count"))
                r.op = SummaryOp::Count;
            else if (op == QLatin1String("min"))
                r.op = SummaryOp::Min;
            else if (op == QLatin1String("max"))
                r.op = SummaryOp::Max;
            else if (op == QLatin1String("avg"))
                r.op = SummaryOp::Average;
            else
                fail(where, QStringLiteral("unknown summary \"%1\"").arg(op));
            // A count can do without a field, as it need not read a value; sum, min, max and avg
            // must name one.
            r.field = text(o, "field", where, r.op != SummaryOp::Count);
            if (r.kind == ObjectKind::Summary) {
                const QString scope = text(o, "scope", where);
                // Levels from 0 up are positions in the group list, -1 is the whole report and -2
                // means no scope was given. The word "report" is tested before the group names, so
                // it wins over a group whose field is spelt the same.
                if (scope.isEmpty())
                    r.scopeLevel = -2;
                else if (scope == QLatin1String("report"))
                    r.scopeLevel = -1;
                else if ((r.scopeLevel = groupLevel(def, scope)) < 0)
                    fail(where, QStringLiteral("scope \"%1\" is not a group of the report").arg(scope));
            } else {
                const QString reset = text(o, "reset", where);
                // Same numbering as for scopes, except that a missing reset means -1, never
                // starting again, and -3 means starting again on each page. The fixed words are
                // again tested before the group names.
                if (reset.isEmpty() || reset == QLatin1String("never") || reset == QLatin1String("report"))
                    r.resetLevel = -1;
                else if (reset == QLatin1String("page"))
                    r.resetLevel = -3;
                else if ((r.resetLevel = groupLevel(def, reset)) < 0)
                    fail(where, QStringLiteral("reset \"%1\" is not a group of the report").arg(reset));
            }
            break;
        }
        case ObjectKind::Line:
        case ObjectKind::Box:
            break;
        case ObjectKind::Image:
            r.file = text(o, "file", where);
            r.formula = text(o, "formula", where);
            r.field = text(o, "field", where);
            // Adds up how many sources are filled in: none gives 0 and "file" with "field" gives
            // 2, both refused. Without this, which picture to draw would be undecided.
            if (int(!r.file.isEmpty()) + int(!r.formula.isEmpty()) + int(!r.field.isEmpty()) != 1)
                fail(where, QStringLiteral("an image needs exactly one of \"file\", \"formula\" or \"field\""));
            break;
        case ObjectKind::Subreport: {
            // Keeps the recursion through parseDef to one level, whatever the template holds.
            if (inSub)
                fail(where, QStringLiteral("a subreport cannot hold another subreport"));
            r.name = text(o, "name", where, true);
            const QJsonObject sub = object(o, "report", where);
            if (sub.isEmpty())
                fail(where, QStringLiteral("\"report\" is missing"));
            // The outer report's font and date format are copied before parsing, so that parseDef
            // replaces just what the subreport states itself. This is why parseDef must have read
            // both before it reaches any band.
            r.subreport = std::make_shared<ReportDef>();
            r.subreport->name = r.name;
            r.subreport->font = def.font;
            r.subreport->dateFormat = def.dateFormat;
            // The prefix ends in a blank so that band and group names can be appended to it: an
            // error in a subreport called Items reads "subreport "Items" detail object 1".
            parseDef(sub, *r.subreport, true, QStringLiteral("subreport \"%1\" ").arg(r.name));
            const QJsonValue links = o.value(QLatin1String("links"));
            if (!links.isUndefined() && !links.isArray())
                fail(where, QStringLiteral("\"links\" must be a list"));
            // With no links, toArray gives an empty list and the loop does nothing. The two lists
            // grow together: entry i of linkMain belongs to entry i of linkSub.
            for (const QJsonValue& l : links.toArray()) {
                if (!l.isObject())
                    fail(where, QStringLiteral("a link must be an object with \"main\" and \"sub\""));
                checkKeys(l.toObject(), {"main", "sub"}, where);
                r.linkMain << text(l.toObject(), "main", where, true);
                r.linkSub << text(l.toObject(), "sub", where, true);
            }
            break;
        }
        }
        return r;
    }

    // Reads one band and its objects. def is the report the band belongs to, used to resolve group
    // names; where is the prefix put before the band's key in errors.
    Band band(const QJsonObject& root, const char* key, const ReportDef& def, const QString& where, bool inSub) const
    {
        Band b;
        const QJsonObject o = object(root, key, where);
        // A band that is left out returns with present unset. One written as {} goes on and fails
        // for its missing height, so an unfinished band is not mistaken for an omitted one.
        if (o.isEmpty() && !root.contains(QLatin1String(key)))
            return b;
        const QString bandName = where + QLatin1String(key);
        checkKeys(o, {"height", "suppressIfBlank", "visibleIf", "objects"}, bandName);
        b.present = true;
        b.height = number(o, "height", 0, bandName, true);
        b.suppressIfBlank = flag(o, "suppressIfBlank", bandName);
        // Tested with contains, since an empty {} must be reported as lacking its formula and not
        // be taken for no condition.
        if (o.contains(QLatin1String("visibleIf"))) {
            const QString vw = bandName + QStringLiteral(" visibleIf");
            if (!o.value(QLatin1String("visibleIf")).isObject())
                fail(vw, QStringLiteral("must be an object with \"formula\" and \"equals\""));
            const QJsonObject v = o.value(QLatin1String("visibleIf")).toObject();
            checkKeys(v, {"formula", "equals"}, vw);
            b.visibleFormula = text(v, "formula", vw, true);
            // Needs its own test because text cannot tell a missing key from "". An empty "equals"
            // is allowed and asks for a blank value.
            if (!v.contains(QLatin1String("equals")))
                fail(vw, QStringLiteral("\"equals\" is missing"));
            b.visibleValue = text(v, "equals", vw).trimmed();
        }
        const QJsonValue objs = o.value(QLatin1String("objects"));
        if (!objs.isUndefined() && !objs.isArray())
            fail(bandName, QStringLiteral("\"objects\" must be a list"));
        const QJsonArray arr = objs.toArray();
        for (int i = 0; i < arr.size(); ++i) {
            if (!arr.at(i).isObject())
                fail(QStringLiteral("%1 object %2").arg(bandName).arg(i + 1), QStringLiteral("must be an object"));
            // Objects keep the order of the template.
            b.objects.push_back(reportObject(arr.at(i).toObject(), def, bandName, i, inSub));
        }
        return b;
    }

    // Fills in the paper in millimetres. Size names ignore case, while "landscape" and "portrait"
    // must be in lower case. "width" and "height" are read for the custom size alone.
    void page(const QJsonObject& o, PageSetup& p) const
    {
        const QString where = QStringLiteral("page");
        checkKeys(o, {"size", "orientation", "width", "height", "margins"}, where);
        const QString size = text(o, "size", where);
        if (size.isEmpty() || size.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0) {
            p.width = 210, p.height = 297;
        } else if (size.compare(QLatin1String("A3"), Qt::CaseInsensitive) == 0) {
            p.width = 297, p.height = 420;
        } else if (size.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0) {
            p.width = 148, p.height = 210;
        } else if (size.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0) {
            p.width = 215.9, p.height = 279.4;
        } else if (size.compare(QLatin1String("Legal"), Qt::CaseInsensitive) == 0) {
            p.width = 215.9, p.height = 355.6;
        } else if (size.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0) {
            p.width = number(o, "width", 0, where, true);
            p.height = number(o, "height", 0, where, true);
        } else {
            fail(where, QStringLiteral("unknown paper size \"%1\"").arg(size));
        }
        // Sizes are listed upright and swapped for landscape: A4 becomes 297 by 210. The swap
        // applies to a custom size as well, so 100 by 150 becomes 150 by 100. Margins are not
        // turned with the paper.
        const QString orientation = text(o, "orientation", where);
        if (orientation == QLatin1String("landscape"))
            std::swap(p.width, p.height);
        else if (!orientation.isEmpty() && orientation != QLatin1String("portrait"))
            fail(where, QStringLiteral("\"orientation\" must be portrait or landscape"));
        const QJsonObject m = object(o, "margins", where);
        checkKeys(m, {"left", "top", "right", "bottom"}, QStringLiteral("page margins"));
        // A margin not given keeps the value already in p.
        p.left = number(m, "left", p.left, where);
        p.top = number(m, "top", p.top, where);
        p.right = number(m, "right", p.right, where);
        p.bottom = number(m, "bottom", p.bottom, where);
        // Comes after the swap, so left and right are held against the final width. Paper 100 wide
        // with margins of 50 and 50 fails, as nothing would remain between them.
        if (p.width < 20 || p.height < 20 || p.left + p.right >= p.width || p.top + p.bottom >= p.height)
            fail(where, QStringLiteral("the paper leaves no room inside its margins"));
    }

    // Fills def from one JSON object, for the main report or, with inSub, for a subreport. def
    // must come with no groups, as the group bands are stored by position. The order is fixed:
    // font and date format, then the group fields, then the bands that depend on them. If it
    // throws, def is left half filled.
    void parseDef(const QJsonObject& root, ReportDef& def, bool inSub, const QString& prefix) const
    {
        // A subreport has no title, paper, formulas or page bands of its own, so those keys are
        // refused there.
        if (inSub)
            checkKeys(root, {"sql", "font", "dateFormat", "reportHeader", "detail", "reportFooter", "groups"},
                      prefix.trimmed());
        else
            checkKeys(root, {"title", "sql", "page", "font", "dateFormat", "formulas", "reportHeader", "pageHeader",
                             "detail", "pageFooter", "reportFooter", "groups"},
                      QStringLiteral("template"));
        const QString where = prefix.isEmpty() ? QStringLiteral("template") : prefix.trimmed();
        def.title = text(root, "title", where);
        def.sql = text(root, "sql", where);
        if (!inSub)
            page(object(root, "page", where), def.page);
        const FontSpec f = font(object(root, "font", where), QStringLiteral("font"));
        // Family and size replace what def holds only when given, so a subreport keeps the outer
        // report's. The three style flags below are taken as read: one left out is false, even if
        // the outer font is bold.
        if (!f.family.isEmpty())
            def.font.family = f.family;
        if (f.size > 0)
            def.font.size = f.size;
        def.font.bold = f.bold;
        def.font.italic = f.italic;
        def.font.underline = f.underline;
        // Absent keeps the format already in def; present but blank is an error.
        if (root.contains(QLatin1String("dateFormat")))
            def.dateFormat = text(root, "dateFormat", where, true);
        const QJsonObject formulas = object(root, "formulas", where);
        // Defaults are kept as text, so 5 and "5" give the same. Booleans, null, lists and objects
        // are refused.
        for (auto it = formulas.begin(); it != formulas.end(); ++it) {
            if (!it.value().isString() && !it.value().isDouble())
                fail(QStringLiteral("formula %1").arg(it.key()), QStringLiteral("default value must be text or a number"));
            def.formulaDefaults.emplace_back(it.key(), it.value().toVariant().toString());
        }

        // Groups first, so that objects can name them as scope or reset.
        const QJsonValue groups = root.value(QLatin1String("groups"));
        if (!groups.isUndefined() && !groups.isArray())
            fail(where, QStringLiteral("\"groups\" must be a list"));
        const QJsonArray garr = groups.toArray();
        for (int i = 0; i < garr.size(); ++i) {
            const QString gw = QStringLiteral("%1group %2").arg(prefix).arg(i + 1);
            if (!garr.at(i).isObject())
                fail(gw, QStringLiteral("must be an object"));
            const QJsonObject g = garr.at(i).toObject();
            checkKeys(g, {"field", "newPage", "repeatHeader", "header", "footer"}, gw);
            Group grp;
            grp.field = text(g, "field", gw, true);
            grp.newPage = flag(g, "newPage", gw);
            grp.repeatHeader = flag(g, "repeatHeader", gw);
            def.groups.push_back(grp);
        }
        // A second pass, once all group fields are known, lets a footer of group 1 name group 2 as
        // its scope. The first pass has made sure that each entry is an object and added one group
        // for it, so the index fits.
        for (int i = 0; i < garr.size(); ++i) {
            const QJsonObject g = garr.at(i).toObject();
            const QString gw = QStringLiteral("%1group %2 ").arg(prefix).arg(i + 1);
            def.groups[size_t(i)].header = band(g, "header", def, gw, inSub);
            def.groups[size_t(i)].footer = band(g, "footer", def, gw, inSub);
        }
        def.reportHeader = band(root, "reportHeader", def, prefix, inSub);
        def.detail = band(root, "detail", def, prefix, inSub);
        def.reportFooter = band(root, "reportFooter", def, prefix, inSub);
        if (!inSub) {
            def.pageHeader = band(root, "pageHeader", def, prefix, inSub);
            def.pageFooter = band(root, "pageFooter", def, prefix, inSub);
            // The height left between the margins. On paper 297 high with margins of 10 and 10 it
            // is 277; a header of 200 and a footer of 77 use it up and are refused, since no page
            // could then hold any of the report.
            const double room = def.page.height - def.page.top - def.page.bottom;
            if (def.pageHeader.height + def.pageFooter.height >= room)
                fail(QStringLiteral("page"), QStringLiteral("page header and footer leave no room for the report"));
        }
        // Checked here because reportObject does not know which band it is reading for. In a
        // subreport both page bands are empty and the loops find nothing.
        for (const Band* b : {&def.pageHeader, &def.pageFooter})
            for (const ReportObject& o : b->objects)
                if (o.kind == ObjectKind::Subreport)
                    fail(QStringLiteral("subreport \"%1\"").arg(o.name), QStringLiteral("a subreport cannot sit in a page header or footer"));
    }

private:
    // Goes into each ReportError thrown by fail, so the message tells which report is wrong.
    QString m_name;
};

} // namespace

// Entry point: checks that the bytes are JSON with an object at the top, then hands that object to
// the parser. The caller gets a complete definition or an exception, never a partly filled one.
std::shared_ptr<ReportDef> parseTemplate(const QByteArray& json, const QString& name)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError)
        throw ReportError(name, {}, QStringLiteral("the template is not valid JSON (%1 at offset %2)")
                                       .arg(err.errorString())
                                       .arg(err.offset));
    // Valid JSON may also be a list at the top, such as [], which has no keys to read.
    if (!doc.isObject())
        throw ReportError(name, {}, QStringLiteral("the template must be a JSON object"));
    auto def = std::make_shared<ReportDef>();
    def->name = name;
    Parser(name).parseDef(doc.object(), *def, false, {});
    // An empty {} gets through parseDef, which demands no key at the top level, and is stopped
    // here.
    if (!def->detail.present && def->groups.empty() && !def->reportHeader.present && !def->pageHeader.present)
        throw ReportError(name, {}, QStringLiteral("the template has no bands"));
    return def;
}

} // namespace zorv::report
