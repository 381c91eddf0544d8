#include "platform/report/reportlayout.h"
#include "platform/paths/paths.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportformat.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QSqlRecord>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zorv::report {
namespace {

constexpr double kMeasureDpi = 1200.0;

double mmToPx(double mm, double dpi) { return mm * dpi / 25.4; }
double pxToMm(double px, double dpi) { return px * 25.4 / dpi; }

// Text is measured on one device of fixed resolution so that the layout does not depend on
// where the report is drawn.
const QImage& measureDevice()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

QFont makeFont(const FontSpec& base, const FontSpec& own)
{
    QFont f(own.family.isEmpty() ? base.family : own.family);
    f.setPointSizeF(own.size > 0 ? own.size : (base.size > 0 ? base.size : 8));
    f.setBold(own.bold || base.bold);
    f.setItalic(own.italic || base.italic);
    f.setUnderline(own.underline || base.underline);
    // No ligatures: the PDF text must read back as typed ("office", not a ligature glyph).
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

int alignFlags(Align a)
{
    switch (a) {
    case Align::Center:
        return Qt::AlignHCenter;
    case Align::Right:
        return Qt::AlignRight;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Group values compare as the database compares text: without regard to case or trailing blanks.
QString groupKey(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01null");
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    QString s = v.toString();
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s.toCaseFolded();
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

struct Dataset {
    QHash<QString, int> index; // lower-case column name
    std::vector<std::vector<QVariant>> rows;

    int column(const QString& name) const { return index.value(name.toLower(), -1); }
};

// Report SQL only reads: it runs inside the read-only transaction of the whole report.
Dataset fetch(const db::ReadOnlyTransaction& db, const QString& sql, const db::Params& params, const QString& reportName,
              const QString& what)
{
    Dataset d;
    try {
        QSqlQuery q = db.exec(sql, params);
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            d.index.insert(rec.fieldName(i).toLower(), i);
        while (q.next()) {
            std::vector<QVariant> row(size_t(rec.count()));
            for (int i = 0; i < rec.count(); ++i)
                row[size_t(i)] = q.value(i);
            d.rows.push_back(std::move(row));
        }
    } catch (const db::DbError& e) {
        throw ReportError(reportName, what, QStringLiteral("the SQL failed: ") + e.dbText());
    }
    return d;
}

// A subreport's rows, indexed by the values of its link fields.
struct SubData {
    Dataset data;
    QHash<QString, std::vector<int>> byLink;
};

QString linkKey(const std::vector<QVariant>& values)
{
    QString k;
    for (const QVariant& v : values)
        k += groupKey(v) + QChar(0x1f);
    return k;
}

struct Accumulator {
    double sum = 0;
    qlonglong count = 0;
    double min = 0, max = 0;
    bool any = false;
    bool integral = true;

    void add(const QVariant& v, bool countOnly)
    {
        if (!v.isValid() || v.isNull())
            return;
        ++count;
        if (countOnly)
            return;
        const double x = v.toDouble();
        integral = integral && isIntegral(v);
        sum += x;
        min = any ? std::min(min, x) : x;
        max = any ? std::max(max, x) : x;
        any = true;
    }

    QVariant value(SummaryOp op) const
    {
        switch (op) {
        case SummaryOp::Count:
            return count;
        case SummaryOp::Sum:
            return integral ? QVariant(qlonglong(std::llround(sum))) : QVariant(sum);
        case SummaryOp::Min:
            return any ? QVariant(min) : QVariant();
        case SummaryOp::Max:
            return any ? QVariant(max) : QVariant();
        case SummaryOp::Average:
            return any ? QVariant(sum / double(count)) : QVariant();
        }
        return {};
    }
};

struct EvalBand {
    double height = 0;
    std::vector<DrawItem> items;
};

class Engine;

// One report or subreport: its template, its rows, its groups and running totals.
class Section {
public:
    Section(Engine& eng, const ReportDef& def, const Dataset& data, std::vector<int> rows, double xOffset, bool main)
        : m_eng(eng), m_def(def), m_data(data), m_rows(std::move(rows)), m_x(xOffset), m_main(main)
    {
        const size_t g = def.groups.size();
        m_groupCol.resize(g);
        for (size_t i = 0; i < g; ++i)
            m_groupCol[i] = data.column(def.groups[i].field);
        m_range.assign(g, {0, 0});
        m_serial.assign(g, 0);
    }

    void run();
    EvalBand evaluate(const Band& band, int pos, int level);
    QVariant outerGroupValue(int pos) const { return m_groupCol.empty() ? QVariant() : value(pos, m_groupCol.front()); }
    void placeRepeatedHeaders();
    int pendingPos() const { return m_pending; }
    int lastPos() const { return m_last >= 0 ? m_last : m_pending; }

private:
    QVariant value(int pos, int col) const
    {
        if (pos < 0 || pos >= int(m_rows.size()) || col < 0)
            return {};
        return m_data.rows[size_t(m_rows[size_t(pos)])][size_t(col)];
    }
    QString key(int pos, size_t level) const { return groupKey(value(pos, m_groupCol[level])); }
    bool sameGroup(int a, int b, size_t level) const
    {
        for (size_t l = 0; l <= level; ++l)
            if (key(a, l) != key(b, l))
                return false;
        return true;
    }
    QVariant summary(const ReportObject& o, int level);
    QVariant running(const ReportObject& o) const;
    long resetKey(const ReportObject& o) const;
    void accumulate(int pos);
    void placeBand(const Band& band, int pos, int level, double keepWith = 0);
    void placeDetail(int pos);
    void runSubreports(const Band& band, int pos);
    double headerRun(size_t from) const;

    Engine& m_eng;
    const ReportDef& m_def;
    const Dataset& m_data;
    std::vector<int> m_rows;
    double m_x;
    bool m_main;
    std::vector<int> m_groupCol;
    std::vector<std::pair<int, int>> m_range;
    std::vector<long> m_serial;
    size_t m_open = 0; // group levels whose header has been placed and footer not yet
    int m_pending = 0;
    int m_last = -1;
    struct RunState {
        Accumulator acc;
        long key = std::numeric_limits<long>::min();
    };
    std::map<const ReportObject*, RunState> m_running;
    std::map<const ReportObject*, std::pair<std::pair<int, int>, QVariant>> m_summaryCache;
};

class Engine {
public:
    Engine(const RunInput& in, Document& doc) : m_in(in), m_def(*in.def), m_doc(doc) {}

    const RunInput& input() const { return m_in; }
    const ReportDef& mainDef() const { return m_def; }
    long pageIndex() const { return long(m_doc.pages.size()); }
    const SubData& subData(const ReportObject& o) const { return m_subData.at(&o); }
    void setSubData(const ReportObject& o, Dataset d)
    {
        SubData s{std::move(d), {}};
        std::vector<int> cols;
        for (const QString& f : o.linkSub)
            cols.push_back(s.data.column(f));
        for (int r = 0; r < int(s.data.rows.size()); ++r) {
            std::vector<QVariant> values;
            for (int c : cols)
                values.push_back(s.data.rows[size_t(r)][size_t(c)]);
            s.byLink[linkKey(values)].push_back(r);
        }
        m_subData.emplace(&o, std::move(s));
    }

    void start(Section& main)
    {
        m_main = &main;
    }

    double bottom() const { return m_def.page.height - m_def.page.bottom - (m_def.pageFooter.present ? m_def.pageFooter.height : 0); }

    // Makes room for a band of `height`; a band that does not fit starts a new page, unless the
    // page holds nothing yet (a band taller than a page then runs over rather than loop).
    void ensureRoom(double height)
    {
        if (!m_open) {
            openPage();
            return;
        }
        if (m_y + height <= bottom() + 1e-6 || m_y <= m_freshY + 1e-6)
            return;
        closePage();
        openPage();
    }

    void newPage()
    {
        if (!m_open || m_y <= m_freshY + 1e-6)
            return;
        closePage();
        openPage();
    }

    // Puts evaluated items at the current position, `x` mm right of the left margin.
    void put(EvalBand& band, double x)
    {
        if (!m_open)
            openPage();
        for (DrawItem& it : band.items) {
            it.rect.translate(m_def.page.left + x, m_y);
            m_doc.pages.back().items.push_back(std::move(it));
        }
        m_y += band.height;
    }

    void finish()
    {
        if (!m_open)
            openPage();
        closePage();
    }

private:
    void openPage()
    {
        m_doc.pages.emplace_back();
        m_doc.pages.back().outerGroupValue = m_main->outerGroupValue(m_main->pendingPos());
        m_open = true;
        m_y = m_def.page.top;
        if (m_doc.pages.size() == 1 && m_def.reportHeader.present) {
            EvalBand b = m_main->evaluate(m_def.reportHeader, 0, -1);
            put(b, 0);
        }
        if (m_def.pageHeader.present) {
            EvalBand b = m_main->evaluate(m_def.pageHeader, m_main->pendingPos(), -1);
            put(b, 0);
        }
        if (m_doc.pages.size() > 1)
            m_main->placeRepeatedHeaders();
        m_freshY = m_y;
    }

    void closePage()
    {
        if (m_def.pageFooter.present) {
            EvalBand b = m_main->evaluate(m_def.pageFooter, m_main->lastPos(), -1);
            b.height = m_def.pageFooter.height;
            m_y = m_def.page.height - m_def.page.bottom - m_def.pageFooter.height;
            put(b, 0);
        }
        m_open = false;
    }

    const RunInput& m_in;
    const ReportDef& m_def;
    Document& m_doc;
    Section* m_main = nullptr;
    std::map<const ReportObject*, SubData> m_subData;
    bool m_open = false;
    double m_y = 0;
    double m_freshY = 0;
};

void Section::placeRepeatedHeaders()
{
    for (size_t l = 0; l < m_open && l < m_def.groups.size(); ++l) {
        const Group& g = m_def.groups[l];
        if (g.repeatHeader && g.header.present) {
            EvalBand b = evaluate(g.header, m_pending, int(l));
            m_eng.put(b, m_x);
        }
    }
}

long Section::resetKey(const ReportObject& o) const
{
    if (o.resetLevel == -3)
        return m_eng.pageIndex();
    if (o.resetLevel >= 0)
        return m_serial[size_t(o.resetLevel)];
    return 0;
}

void Section::accumulate(int pos)
{
    const auto visit = [&](const Band& band) {
        for (const ReportObject& o : band.objects) {
            if (o.kind != ObjectKind::Running)
                continue;
            RunState& s = m_running[&o];
            const long k = resetKey(o);
            if (s.key != k) {
                s.acc = Accumulator();
                s.key = k;
            }
            s.acc.add(o.field.isEmpty() ? QVariant(1) : value(pos, m_data.column(o.field)), o.op == SummaryOp::Count);
        }
    };
    for (const Band* b : {&m_def.reportHeader, &m_def.pageHeader, &m_def.detail, &m_def.pageFooter, &m_def.reportFooter})
        visit(*b);
    for (const Group& g : m_def.groups) {
        visit(g.header);
        visit(g.footer);
    }
}

QVariant Section::running(const ReportObject& o) const
{
    const auto it = m_running.find(&o);
    if (it == m_running.end() || it->second.key != resetKey(o))
        return Accumulator().value(o.op);
    return it->second.acc.value(o.op);
}

QVariant Section::summary(const ReportObject& o, int level)
{
    const int scope = o.scopeLevel == -2 ? level : o.scopeLevel;
    const std::pair<int, int> range = scope < 0 ? std::make_pair(0, int(m_rows.size())) : m_range[size_t(scope)];
    auto& cached = m_summaryCache[&o];
    if (cached.first == range && cached.second.isValid())
        return cached.second;
    Accumulator acc;
    const int col = o.field.isEmpty() ? -1 : m_data.column(o.field);
    for (int p = range.first; p < range.second; ++p)
        acc.add(col < 0 ? QVariant(1) : value(p, col), o.op == SummaryOp::Count);
    const QVariant v = acc.value(o.op);
    cached = {range, v.isValid() ? v : QVariant()};
    return v;
}

EvalBand Section::evaluate(const Band& band, int pos, int level)
{
    if (!band.visibleFormula.isEmpty()
        && m_eng.input().formulas.value(band.visibleFormula.toLower()).toString().trimmed().compare(band.visibleValue, Qt::CaseInsensitive) != 0)
        return EvalBand{};
    EvalBand out;
    out.height = band.height;
    bool anyData = false, anyShown = false;
    const QString& name = m_eng.mainDef().name;
    for (const ReportObject& o : band.objects) {
        DrawItem it;
        it.rect = QRectF(o.x, o.y, o.w, o.h);
        it.color = o.color;
        it.pen = o.penWidth;
        QVariant v;
        bool isData = false;
        switch (o.kind) {
        case ObjectKind::Text:
            it.text = o.text;
            break;
        case ObjectKind::Field:
            v = value(pos, m_data.column(o.field));
            isData = true;
            break;
        case ObjectKind::Formula:
            v = m_eng.input().formulas.value(o.formula.toLower());
            isData = true;
            break;
        case ObjectKind::Summary:
            v = summary(o, level);
            isData = true;
            break;
        case ObjectKind::Running:
            v = running(o);
            isData = true;
            break;
        case ObjectKind::Special:
            it.kind = DrawItem::Special;
            it.special = o.special;
            if (o.special == SpecialKind::PrintDate) {
                it.kind = DrawItem::Text;
                it.text = formatValue(QDate::currentDate(), o.format, m_def.dateFormat);
            }
            break;
        case ObjectKind::Line:
            it.kind = DrawItem::Line;
            out.items.push_back(it);
            continue;
        case ObjectKind::Box:
            it.kind = DrawItem::Box;
            it.fill = o.fill;
            out.items.push_back(it);
            continue;
        case ObjectKind::Image: {
            it.kind = DrawItem::Image;
            QString file;
            if (!o.file.isEmpty()) {
                file = paths::resolve(o.file);
            } else if (!o.formula.isEmpty()) {
                file = m_eng.input().formulas.value(o.formula.toLower()).toString().trimmed();
                if (!file.isEmpty() && QFileInfo(file).isRelative())
                    file = paths::resolve(file);
            } else {
                const QVariant b = value(pos, m_data.column(o.field));
                if (b.typeId() == QMetaType::QByteArray && !b.toByteArray().isEmpty()) {
                    if (!it.image.loadFromData(b.toByteArray()))
                        throw ReportError(name, o.field, QStringLiteral("the image in this field cannot be read"));
                } else if (!b.toString().trimmed().isEmpty()) {
                    file = b.toString().trimmed();
                    if (QFileInfo(file).isRelative())
                        file = paths::resolve(file);
                }
            }
            if (!file.isEmpty() && !it.image.load(file))
                throw ReportError(name, file, QStringLiteral("the image file is missing or cannot be read"));
            if (!it.image.isNull())
                out.items.push_back(it);
            continue;
        }
        case ObjectKind::Subreport:
            continue;
        }
        if (isData) {
            anyData = true;
            if (o.suppressIfZero && showsAsZero(v, o.format))
                continue;
            it.text = formatValue(v, o.format, m_def.dateFormat);
            if (it.text.isEmpty())
                continue;
            anyShown = true;
        }
        if (o.suppressIfBlank && it.text.isEmpty() && it.kind == DrawItem::Text)
            continue;
        it.font = makeFont(m_def.font, o.font);
        it.flags = alignFlags(o.align);
        if (o.canGrow) {
            it.flags |= Qt::AlignTop | Qt::TextWordWrap;
            const QFontMetricsF fm(it.font, &measureDevice());
            const QRectF r = fm.boundingRect(QRectF(0, 0, mmToPx(o.w, kMeasureDpi), 1e7), it.flags, it.text);
            const double h = std::max(o.h, pxToMm(r.height(), kMeasureDpi) + 0.2);
            it.rect.setHeight(h);
            it.flags |= Qt::TextDontClip;
            out.height = std::max(out.height, o.y + h);
        } else if (o.wrap) {
            it.flags |= Qt::AlignVCenter | Qt::TextWordWrap;
        } else {
            it.flags |= Qt::AlignVCenter | Qt::TextSingleLine;
        }
        out.items.push_back(std::move(it));
    }
    if (band.suppressIfBlank && anyData && !anyShown)
        return EvalBand{};
    return out;
}

void Section::runSubreports(const Band& band, int pos)
{
    std::vector<const ReportObject*> subs;
    for (const ReportObject& o : band.objects)
        if (o.kind == ObjectKind::Subreport)
            subs.push_back(&o);
    std::stable_sort(subs.begin(), subs.end(), [](auto a, auto b) { return a->y < b->y; });
    for (const ReportObject* o : subs) {
        const SubData& sd = m_eng.subData(*o);
        std::vector<QVariant> want;
        for (const QString& f : o->linkMain)
            want.push_back(value(pos, m_data.column(f)));
        Section sub(m_eng, *o->subreport, sd.data, sd.byLink.value(linkKey(want)), m_x + o->x, false);
        sub.run();
    }
}

double Section::headerRun(size_t from) const
{
    double h = 0;
    for (size_t l = from; l < m_def.groups.size(); ++l)
        if (m_def.groups[l].header.present)
            h += m_def.groups[l].header.height;
    if (m_def.detail.present)
        h += m_def.detail.height;
    return h;
}

void Section::placeBand(const Band& band, int pos, int level, double keepWith)
{
    if (!band.present)
        return;
    m_pending = pos;
    EvalBand b = evaluate(band, pos, level);
    if (b.height <= 0 && b.items.empty())
        return;
    m_eng.ensureRoom(std::max(b.height, keepWith));
    m_eng.put(b, m_x);
    runSubreports(band, pos);
}

void Section::placeDetail(int pos)
{
    m_pending = pos;
    bool hasRunning = false;
    for (const ReportObject& o : m_def.detail.objects)
        hasRunning = hasRunning || o.kind == ObjectKind::Running;
    EvalBand b;
    if (m_def.detail.present) {
        b = evaluate(m_def.detail, pos, -1);
        if (b.height > 0 || !b.items.empty())
            m_eng.ensureRoom(b.height);
    }
    accumulate(pos);
    m_last = pos;
    if (!m_def.detail.present || (b.height <= 0 && b.items.empty()))
        return;
    if (hasRunning)
        b = evaluate(m_def.detail, pos, -1);
    m_eng.put(b, m_x);
    runSubreports(m_def.detail, pos);
}

void Section::run()
{
    const int n = int(m_rows.size());
    const size_t groups = m_def.groups.size();
    if (!m_main) {
        placeBand(m_def.reportHeader, 0, -1);
    } else if (m_def.reportHeader.present) {
        // The main report header is placed with the first page; its subreports follow it.
        m_eng.ensureRoom(0);
        runSubreports(m_def.reportHeader, 0);
    }
    for (int pos = 0; pos < n; ++pos) {
        size_t brk = groups;
        if (pos == 0) {
            brk = 0;
        } else {
            for (size_t l = 0; l < groups; ++l)
                if (key(pos, l) != key(pos - 1, l)) {
                    brk = l;
                    break;
                }
        }
        if (pos > 0)
            for (size_t l = groups; l-- > brk;) {
                placeBand(m_def.groups[l].footer, pos - 1, int(l));
                m_open = l;
            }
        for (size_t l = brk; l < groups; ++l) {
            int end = pos + 1;
            while (end < n && sameGroup(pos, end, l))
                ++end;
            m_range[l] = {pos, end};
            ++m_serial[l];
            m_pending = pos;
            if (m_main && pos > 0 && m_def.groups[l].newPage)
                m_eng.newPage();
            placeBand(m_def.groups[l].header, pos, int(l), headerRun(l));
            m_open = l + 1;
        }
        placeDetail(pos);
    }
    if (n > 0)
        for (size_t l = groups; l-- > 0;) {
            placeBand(m_def.groups[l].footer, n - 1, int(l));
            m_open = l;
        }
    placeBand(m_def.reportFooter, std::max(n - 1, 0), -1);
}

// Every name the template reads must come from the SQL or the program.
void checkNames(const ReportDef& def, const Dataset& data, const RunInput& in, const QString& where)
{
    const QString& name = in.def->name;
    const auto need = [&](const QString& field) {
        if (!field.isEmpty() && data.column(field) < 0)
            throw ReportError(name, field, where.isEmpty()
                                               ? QStringLiteral("the report's SQL does not return this field")
                                               : QStringLiteral("the SQL of %1 does not return this field").arg(where));
    };
    for (const Group& g : def.groups)
        need(g.field);
    std::vector<const Band*> bands{&def.reportHeader, &def.pageHeader, &def.detail, &def.pageFooter, &def.reportFooter};
    for (const Group& g : def.groups) {
        bands.push_back(&g.header);
        bands.push_back(&g.footer);
    }
    for (const Band* b : bands) {
        if (!b->visibleFormula.isEmpty() && !in.formulas.contains(b->visibleFormula.toLower()))
            throw ReportError(name, b->visibleFormula, QStringLiteral("the formula field has no value"));
        for (const ReportObject& o : b->objects) {
            if (o.kind == ObjectKind::Field || o.kind == ObjectKind::Summary || o.kind == ObjectKind::Running ||
                o.kind == ObjectKind::Image)
                need(o.field);
            if ((o.kind == ObjectKind::Formula || o.kind == ObjectKind::Image) && !o.formula.isEmpty() &&
                !in.formulas.contains(o.formula.toLower()))
                throw ReportError(name, o.formula, QStringLiteral("the formula field has no value"));
            if (o.kind == ObjectKind::Subreport)
                for (const QString& f : o.linkMain)
                    need(f);
        }
    }
}

} // namespace

void keepLargeBlocksOnHeap()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    });
#endif
}

std::shared_ptr<Document> layoutReport(const RunInput& in)
{
    keepLargeBlocksOnHeap();
    const ReportDef& def = *in.def;
    if (!in.db || !in.db->isOpen())
        throw ReportError(def.name, {}, QStringLiteral("no database connection was given"));
    RunInput input = in;
    for (const auto& [k, v] : def.formulaDefaults)
        if (!input.formulas.contains(k.toLower()))
            input.formulas.insert(k.toLower(), v);
    const QString sql = in.sql.trimmed().isEmpty() ? def.sql : in.sql;
    if (sql.trimmed().isEmpty())
        throw ReportError(def.name, {}, QStringLiteral("the report has no SQL"));

    auto doc = std::make_shared<Document>();
    doc->name = def.name;
    doc->title = def.title.isEmpty() ? def.name : def.title;
    doc->page = def.page;

    std::optional<db::ReadOnlyTransaction> readOnly;
    try {
        readOnly.emplace(*in.db);
    } catch (const db::DbError& e) {
        throw ReportError(def.name, {}, QStringLiteral("the database cannot be read: ") + e.dbText());
    }
    const Dataset data = fetch(*readOnly, sql, in.sql.trimmed().isEmpty() ? db::Params() : in.params, def.name, {});
    checkNames(def, data, input, {});
    Engine eng(input, *doc);

    std::vector<const Band*> bands{&def.reportHeader, &def.detail, &def.reportFooter};
    for (const Group& g : def.groups) {
        bands.push_back(&g.header);
        bands.push_back(&g.footer);
    }
    for (const Band* b : bands)
        for (const ReportObject& o : b->objects) {
            if (o.kind != ObjectKind::Subreport)
                continue;
            const QString where = QStringLiteral("subreport \"%1\"").arg(o.name);
            QString subSql = input.subreportSql.value(o.name.toLower());
            db::Params subParams = input.subreportParams.value(o.name.toLower());
            if (subSql.trimmed().isEmpty()) {
                subSql = o.subreport->sql;
                subParams.clear();
            }
            if (subSql.trimmed().isEmpty())
                throw ReportError(def.name, o.name, QStringLiteral("the subreport has no SQL"));
            Dataset sub = fetch(*readOnly, subSql, subParams, def.name, o.name);
            checkNames(*o.subreport, sub, input, where);
            for (const QString& f : o.linkSub)
                if (sub.column(f) < 0)
                    throw ReportError(def.name, f, QStringLiteral("the SQL of %1 does not return this field").arg(where));
            eng.setSubData(o, std::move(sub));
        }

    std::vector<int> rows(data.rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    Section main(eng, def, data, std::move(rows), 0, true);
    eng.start(main);
    main.run();
    eng.finish();
    return doc;
}

namespace {

QPageLayout pageLayout(const Document& doc)
{
    const double w = doc.page.width, h = doc.page.height;
    const QPageSize size(QSizeF(std::min(w, h), std::max(w, h)), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Draws page `index`, numbered `number` of `total`.
void drawPage(QPainter& p, const Document& doc, int index, int number, int total)
{
    const double dx = p.device()->logicalDpiX();
    const double dy = p.device()->logicalDpiY();
    const auto toPx = [&](const QRectF& mm) {
        return QRectF(mmToPx(mm.x(), dx), mmToPx(mm.y(), dy), mmToPx(mm.width(), dx), mmToPx(mm.height(), dy));
    };
    for (const DrawItem& it : doc.pages[size_t(index)].items) {
        const QRectF r = toPx(it.rect);
        switch (it.kind) {
        case DrawItem::Text:
        case DrawItem::Special: {
            QString text = it.text;
            if (it.kind == DrawItem::Special) {
                switch (it.special) {
                case SpecialKind::PageNumber:
                    text = QString::number(number);
                    break;
                case SpecialKind::PageCount:
                    text = QString::number(total);
                    break;
                case SpecialKind::PageNofM:
                    text = QStringLiteral("Page %1 of %2").arg(number).arg(total);
                    break;
                case SpecialKind::PrintDate:
                    break;
                }
            }
            p.setFont(it.font);
            p.setPen(it.color);
            if ((it.flags & Qt::TextWordWrap) && !(it.flags & Qt::TextDontClip)) {
                // Wrapped within a fixed box: a word wider than the box is broken where it must be.
                QTextOption option(Qt::Alignment(it.flags & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask)));
                option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                p.drawText(r, text, option);
            } else {
                p.drawText(r, it.flags, text);
            }
            break;
        }
        case DrawItem::Line:
        case DrawItem::Box: {
            QPen pen(it.color);
            pen.setWidthF(std::max(1.0, mmToPx(it.pen, dx)));
            p.setPen(it.pen > 0 ? pen : QPen(Qt::NoPen));
            if (it.kind == DrawItem::Line) {
                p.drawLine(r.topLeft(), r.bottomRight());
            } else {
                p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
                p.drawRect(r);
                p.setBrush(Qt::NoBrush);
            }
            break;
        }
        case DrawItem::Image: {
            QSizeF s = it.image.size();
            s.scale(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(),
                                s.height());
            p.drawImage(target, it.image);
            break;
        }
        }
    }
}

} // namespace

void preparePdfDevice(QPagedPaintDevice& device, const Document& doc) { device.setPageLayout(pageLayout(doc)); }

void preparePrinter(QPrinter& printer, const Document& doc)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
    printer.setDocName(doc.title);
}

void paintDocument(QPainter& painter, QPagedPaintDevice& device, const Document& doc, int from, int to,
                   const std::vector<PageRun>& runs)
{
    from = std::max(from, 0);
    to = std::min(to, int(doc.pages.size()) - 1);
    size_t run = 0;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            device.newPage();
        while (run < runs.size() && i >= runs[run].first + runs[run].count)
            ++run;
        if (run < runs.size() && i >= runs[run].first)
            drawPage(painter, doc, i, i - runs[run].first + 1, runs[run].count);
        else
            drawPage(painter, doc, i, i + 1, int(doc.pages.size()));
    }
}

bool separatesByOuterGroup(const ReportDef& def)
{
    if (def.groups.empty() || !def.groups.front().newPage || def.reportHeader.present || def.reportFooter.present)
        return false;
    // A total outside every group, or a running total that no group resets, runs across the groups.
    const auto spans = [](const Band& band, bool inGroup) {
        for (const ReportObject& o : band.objects) {
            if (o.kind == ObjectKind::Summary && (o.scopeLevel == -1 || (o.scopeLevel == -2 && !inGroup)))
                return true;
            if (o.kind == ObjectKind::Running && o.resetLevel == -1)
                return true;
        }
        return false;
    };
    for (const Band* b : {&def.pageHeader, &def.detail, &def.pageFooter})
        if (spans(*b, false))
            return false;
    for (const Group& g : def.groups)
        if (spans(g.header, true) || spans(g.footer, true))
            return false;
    return true;
}

std::vector<PageRun> outerGroupRuns(const Document& doc)
{
    std::vector<PageRun> runs;
    QString last;
    for (int i = 0; i < int(doc.pages.size()); ++i) {
        const QString key = groupKey(doc.pages[size_t(i)].outerGroupValue);
        if (runs.empty() || key != last)
            runs.push_back({i, 0});
        ++runs.back().count;
        last = key;
    }
    return runs;
}

} // namespace zorv::report
