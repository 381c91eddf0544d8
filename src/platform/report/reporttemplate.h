#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// The parsed form of a report template (a JSON file). Sizes and positions are millimetres,
// measured from the top-left corner of the band (objects) or of the paper (margins).
//
// Template file (unknown keys are refused, so a misspelt option is an error, not a silent no-op):
//   { "title": "...", "sql": "SELECT ...",              // the program normally replaces the SQL
//     "page": {"size": "A4|A3|A5|Letter|Legal|custom", "width": mm, "height": mm,
//              "orientation": "portrait|landscape", "margins": {"left","top","right","bottom"}},
//     "font": {"family": "DejaVu Sans", "size": 8, "bold", "italic", "underline"},
//     "dateFormat": "dd/MM/yyyy",
//     "formulas": {"NAME": "default value"},            // formula fields the program may set
//     "reportHeader", "pageHeader", "detail", "pageFooter", "reportFooter": band,
//     "groups": [{"field": "DEPT", "newPage": bool, "repeatHeader": bool, "header": band, "footer": band}] }
//   band:   {"height": mm, "suppressIfBlank": bool, "visibleIf": {"formula": name, "equals": text},
//            "objects": [object, ...]}: with "visibleIf" the band (and its subreports) is placed only
//            when the formula field's value, trimmed, equals the text without regard to case
//   object: {"type": ..., "x", "y", "w", "h", "font", "align": "left|center|right", "canGrow",
//            "wrap" (a text that does not grow is wrapped at word boundaries within its box and cut at it),
//            "format": "#,##0.00" | "0" | "dd/MM/yyyy", "suppressIfZero", "suppressIfBlank"} with
//     "text":      "text"
//     "field":     "field": column of the SQL (names compare without regard to case)
//     "formula":   "name": formula field
//     "special":   "kind": "pageNumber|pageCount|pageNofM|printDate" ("Page 2 of 3")
//     "summary":   "op": "sum|count|min|max|avg", "field", "scope": group field or "report"
//                  (default: the band's group, else the report)
//     "running":   "op", "field", "reset": group field, "page" or "report" (default): the total of
//                  the rows placed so far
//     "line", "box": "width" (pen, mm), "color", "fill" (box)
//     "image":     one of "file" (in the program folder), "formula" (a path), "field" (bytes or a path)
//     "subreport": "name", "links": [{"main": field, "sub": field}], "report": {"sql", "font",
//                  "dateFormat", "reportHeader", "groups", "detail", "reportFooter"}; its rows follow
//                  the other objects of its band, those whose link fields equal the main row's.
namespace zorv::report {

struct FontSpec {
    QString family;      // blank: the template's default
    double size = 0;     // points; 0: the template's default
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class ObjectKind { Text, Field, Formula, Special, Summary, Running, Line, Box, Image, Subreport };
enum class SpecialKind { PageNumber, PageCount, PageNofM, PrintDate };
enum class SummaryOp { Sum, Count, Min, Max, Average };
enum class Align { Left, Center, Right };

struct ReportDef;

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    FontSpec font;
    Align align = Align::Left;
    QString text;            // Text: the literal text
    QString field;           // Field, Summary, Running, Image: the column
    QString formula;         // Formula, Image: the formula name
    QString file;            // Image: a file inside the program folder
    QString format;          // number ("#,##0.00", "0") or date ("dd/MM/yyyy") format
    bool suppressIfZero = false;
    bool suppressIfBlank = false;
    bool canGrow = false;
    bool wrap = false;       // wrapped within the fixed box (without canGrow)
    SpecialKind special = SpecialKind::PageNumber;
    SummaryOp op = SummaryOp::Sum;
    int scopeLevel = -2;     // Summary: group level, -1 the whole report, -2 the band's own scope
    int resetLevel = -1;     // Running: group level that resets it, -1 never, -3 every page
    double penWidth = 0.2;   // Line, Box
    QColor color = Qt::black;
    QColor fill;             // Box: invalid for none
    // Subreport
    QString name;
    std::shared_ptr<ReportDef> subreport;
    QStringList linkMain;    // fields of the main report ...
    QStringList linkSub;     // ... equal to these fields of the subreport
};

struct Band {
    bool present = false;
    double height = 0;
    bool suppressIfBlank = false; // skipped when every field-like object is blank
    QString visibleFormula;       // blank: always shown; else shown only when this formula field ...
    QString visibleValue;         // ... equals this text (trimmed, without regard to case)
    std::vector<ReportObject> objects;
};

struct Group {
    QString field;
    bool newPage = false;       // each value after the first starts a new page
    bool repeatHeader = false;  // the header is repeated at the top of a continued page
    Band header;
    Band footer;
};

struct PageSetup {
    double width = 210, height = 297;   // paper, mm (orientation applied)
    double left = 10, top = 10, right = 10, bottom = 10;
};

struct ReportDef {
    QString name;
    QString title;
    QString sql;
    PageSetup page;
    FontSpec font{QStringLiteral("DejaVu Sans"), 8};
    QString dateFormat = QStringLiteral("dd/MM/yyyy");
    std::vector<std::pair<QString, QString>> formulaDefaults; // name, default value
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
    std::vector<Group> groups;
};

// Reads a template. `name` names it in error texts. Throws ReportError on a bad template.
std::shared_ptr<ReportDef> parseTemplate(const QByteArray& json, const QString& name);

} // namespace zorv::report
