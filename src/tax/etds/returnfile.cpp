#include "tax/etds/returnfile.h"

#include "foundation/money/money.h"
#include "platform/paths/paths.h"
#include "tax/etds/acknowledgements.h"
#include "tax/etds/annexure.h"
#include "tax/taxformnames.h"
#include "tax/taxtables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlRecord>
#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace zorv::tax::etds {

namespace {

ReturnResult stop(ReturnStatus s, const QString& message)
{
    ReturnResult r;
    r.status = s;
    r.message = message;
    return r;
}

// The values one record can draw on.
struct Scope {
    const QSqlRecord* company = nullptr;
    const QSqlRecord* challan = nullptr;
    const QSqlRecord* deductee = nullptr;
    const QSqlRecord* salary = nullptr;
    QHash<QString, QVariant>* run = nullptr;
    QHash<QString, QVariant>* derived = nullptr; // salary.X values worked out by the writer
    const QHash<QString, QVariant>* item = nullptr; // item.X: one section 16 or Chapter VI-A line
    QString who;
};

const QString kPanNotAvailable = QStringLiteral("PANNOTAVBL");

bool isPan(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]$"));
    return pattern.match(text).hasMatch();
}

QString amountText(double v)
{
    const double r = money::round(v, 2, money::Rule::HalfEven);
    return QString::number(r == 0 ? 0.0 : r, 'f', 2);
}


class RecordWriter {
public:
    QList<FieldRefusal>* refusals = nullptr;
    QStringList* warnings = nullptr;
    QSet<int> stateCodes;   // the published codes in force; empty: any code from 1 to 99
    std::optional<TaxFormNames> names;   // the tax year's names: its salary section codes

    QString field(const FieldSpec& spec, const Scope& s, qint64 line)
    {
        if (spec.source.isEmpty())
            return {};
        if (spec.source == QLatin1String("line"))
            return QString::number(line);
        if (spec.source.startsWith(QLatin1Char('\'')))
            return spec.source.mid(1);
        Source& src = sourceOf(spec.source);
        const QString& name = src.name;
        QVariant v;
        if (src.scope == Kind::Run)
            v = s.run->value(name);
        else if (src.scope == Kind::Company && s.company)
            v = columnValue(*s.company, src);
        else if (src.scope == Kind::Challan && s.challan)
            v = columnValue(*s.challan, src);
        else if (src.scope == Kind::Deductee && s.deductee)
            v = columnValue(*s.deductee, src);
        else if (src.scope == Kind::Salary && s.salary)
            v = s.derived && s.derived->contains(name) ? s.derived->value(name) : columnValue(*s.salary, src);
        else if (src.scope == Kind::Item && s.item)
            v = s.item->value(name);
        // The higher-rate mark goes only with tax deducted: without tax there was no rate.
        if (spec.form == QLatin1String("noPanReason") && src.scope == Kind::Deductee && s.deductee
            && s.deductee->value(QStringLiteral("TOT_AMT")).toDouble() <= 0)
            return {};
        // Whether the record's tax was deducted at all: the share's tax, or the year's deduction.
        m_taxDeducted = true;
        if (src.scope == Kind::Deductee && s.deductee)
            m_taxDeducted = s.deductee->value(QStringLiteral("TOT_AMT")).toDouble() > 0;
        else if (src.scope == Kind::Salary && s.salary)
            m_taxDeducted = s.salary->value(QStringLiteral("TDS_DED")).toDouble() > 0;
        return format(spec, v, name, s.who);
    }

private:
    // A field's source "scope.NAME" read once; the records of a scope all come from one query, so
    // the column's place in them is looked up once too.
    struct Source {
        enum Kind { Other, Run, Company, Challan, Deductee, Salary, Item };
        Kind scope = Other;
        QString name;
        int column = -2; // -2: not looked up yet; -1: the records have no such column
    };
    using Kind = Source::Kind;
    QHash<QString, Source> m_sources;
    QSet<QString> m_warned;
    bool m_taxDeducted = true;   // of the record being written

    Source& sourceOf(const QString& source)
    {
        auto it = m_sources.find(source);
        if (it != m_sources.end())
            return *it;
        const int dot = source.indexOf(QLatin1Char('.'));
        const QString scope = source.left(dot);
        Source src;
        src.name = source.mid(dot + 1);
        static const std::pair<const char*, Kind> scopes[] = {{"run", Kind::Run},           {"company", Kind::Company},
                                                                {"challan", Kind::Challan},   {"deductee", Kind::Deductee},
                                                                {"salary", Kind::Salary},     {"item", Kind::Item}};
        for (const auto& [text, which] : scopes)
            if (scope == QLatin1String(text))
                src.scope = which;
        return *m_sources.insert(source, src);
    }

    static QVariant columnValue(const QSqlRecord& record, Source& src)
    {
        if (src.column == -2)
            src.column = record.indexOf(src.name);
        return src.column >= 0 ? record.value(src.column) : QVariant();
    }

    QString refuse(const QString& who, const QString& field, const QString& value, const QString& reason)
    {
        refusals->append({who, field, value, reason});
        return value;
    }

    QString format(const FieldSpec& spec, const QVariant& v, const QString& name, const QString& who)
    {
        const QString& f = spec.form;
        if (f == QLatin1String("amount")) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!v.isNull() && (!ok || !std::isfinite(d) || std::fabs(d) >= 1e13))
                return refuse(who, name, v.toString(), QStringLiteral("is not an amount"));
            return amountText(d);
        }
        if (f == QLatin1String("optAmount")) {
            // An amount the layout wants left empty where it does not apply.
            if (v.isNull() || v.toString().isEmpty())
                return {};
            return format(FieldSpec{spec.source, QStringLiteral("amount"), 0}, v, name, who);
        }
        if (f == QLatin1String("deducteePan") && v.toString().trimmed().isEmpty()) {
            // An employee without a PAN is reported with the marker the layout gives for it.
            const QString w = (m_taxDeducted ? QStringLiteral("%1 has no PAN: the statement shows %2 (PAN not available), and tax is due at the higher rate.")
                                             : QStringLiteral("%1 has no PAN: the statement shows %2 (PAN not available); no tax was deducted."))
                                  .arg(who.section(QStringLiteral(" under "), 0, 0), kPanNotAvailable);
            if (warnings && !m_warned.contains(w)) {
                m_warned.insert(w);
                warnings->append(w);
            }
            return kPanNotAvailable;
        }
        if (f == QLatin1String("noPanReason")) {
            // Tax deducted at the higher rate for want of a PAN is marked "C".
            return isPan(v.toString()) ? QString() : QStringLiteral("C");
        }
        if (f == QLatin1String("section138")) {
            // The payment codes of Form 138 as the deductor details offer them, or the earlier
            // section names they took the place of (92A, 92B and 92C).
            const QString code = names ? names->salarySectionCode(v.toString()) : QString();
            if (code.isEmpty()) {
                QStringList known;
                if (names)
                    for (const SalarySection& s : names->salarySections)
                        known << s.code;
                return refuse(who, name, v.toString(), QStringLiteral("is not a salary section code (%1)").arg(known.join(QStringLiteral(", "))));
            }
            return code;
        }
        if (f == QLatin1String("date")) {
            const QDate d = v.toDate();
            if (!d.isValid())
                return refuse(who, name, v.toString(), QStringLiteral("has no date"));
            return d.toString(QStringLiteral("ddMMyyyy"));
        }
        if (f == QLatin1String("digits")) {
            bool ok = false;
            const qint64 n = v.toLongLong(&ok);
            if (!ok || n < 0)
                return refuse(who, name, v.toString(), QStringLiteral("is not a whole number"));
            return QString::number(n);
        }
        if (f == QLatin1String("state")) {
            const int n = v.toInt();
            if (n < 1 || n > 99 || (!stateCodes.isEmpty() && !stateCodes.contains(n)))
                return refuse(who, name, v.toString(), QStringLiteral("is not a state code"));
            return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        }
        QString t = v.toString();
        if (t.contains(QLatin1Char('^')) || t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r')))
            return refuse(who, name, t, QStringLiteral("holds a caret or a line break"));
        for (QChar c : t)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return refuse(who, name, t, QStringLiteral("holds a character outside plain ASCII"));
        struct Rule {
            const char* form;
            const char* pattern;
            const char* reason;
        };
        static const Rule rules[] = {
            {"tan", "^[A-Z]{4}[0-9]{5}[A-Z]$", "is not a TAN"},
            {"pan", "^[A-Z]{5}[0-9]{4}[A-Z]$", "is not a PAN"},
            {"optPan", "^([A-Z]{5}[0-9]{4}[A-Z])?$", "is not a PAN"},
            {"deducteePan", "^([A-Z]{5}[0-9]{4}[A-Z]|PANAPPLIED|PANINVALID|PANNOTAVBL)$", "is not a PAN"},
            {"bsr", "^[0-9]{7}$", "is not a BSR code of 7 digits"},
            {"challan", "^[0-9]{5}$", "is not a challan serial number of 5 digits"},
            {"pin", "^[1-9][0-9]{5}$", "is not a PIN code of 6 digits"},
            {"std", "^[0-9]{0,5}$", "is not an STD code of up to 5 digits"},
            {"phone", "^[0-9]{0,10}$", "is not a number of up to 10 digits"},
            {"yn", "^[YN]$", "is neither Y nor N"},
            {"token", "^([0-9]{15})?$", "is not a token number of 15 digits"},
            {"deductorType", "^[ASDEGHLNKMPTJBQF]$", "is not a deductor category"},
            {"category", "^[GSO]$", "is not an age category"},
        };
        static const std::vector<QRegularExpression> compiled = [] {
            std::vector<QRegularExpression> out;
            for (const Rule& r : rules)
                out.emplace_back(QString::fromLatin1(r.pattern));
            return out;
        }();
        for (size_t i = 0; i < std::size(rules); ++i)
            if (f == QLatin1String(rules[i].form)) {
                const Rule& r = rules[i];
                if (!compiled[i].match(t).hasMatch())
                    return refuse(who, name, t, QString::fromLatin1(r.reason));
                return t;
            }
        if (spec.length > 0)
            t = t.left(spec.length);
        return t;
    }
};

QString challanWho(const QSqlRecord& r)
{
    return QStringLiteral("challan %1 (serial %2)").arg(r.value(QStringLiteral("CHALLAN_NO")).toString(), r.value(QStringLiteral("CHALLAN_SRNO")).toString());
}

QString employeeWho(const QSqlRecord& r)
{
    return QStringLiteral("employee %1 (%2)").arg(r.value(QStringLiteral("EMP_NAME")).toString(), r.value(QStringLiteral("EMP_ID")).toString());
}

} // namespace

ReturnResult buildReturnText(const payroll::PayrollContext& ctx, const ReturnRequest& request, const LayoutSet& layouts, QByteArray* text)
{
    if (!request.mayWrite)
        return stop(ReturnStatus::NoRight, QStringLiteral("You have no right to write the TDS return file..."));
    const auto quarter = quarterOf(request.quarterText, ctx.fyStart, ctx.fyEnd);
    if (!quarter)
        return stop(ReturnStatus::NoQuarter, QStringLiteral("Please Select Quarter No..."));
    if (!request.creationDate.isValid())
        return stop(ReturnStatus::NoQuarter, QStringLiteral("Please Enter File Creation Date..."));
    const auto layout = layoutFor(layouts, ctx.fyStart, quarter->number);
    const QString name = layout ? QStringLiteral("Form %1 version %2").arg(layout->form, layout->version) : QString();
    if (!layout || !layout->published) {
        ReturnResult r = stop(ReturnStatus::LayoutNotPublished,
                              QStringLiteral("The return file layout for the %1 of the year %2-%3 is not published yet: no file is written.")
                                  .arg(quarter->text)
                                  .arg(ctx.fyStart.year())
                                  .arg(ctx.fyEnd.year()));
        if (layout)
            r.layout = QStringLiteral("Form %1").arg(layout->form), r.layoutSource = layout->source;
        return r;
    }
    if (!layout->held()) {
        ReturnResult r = stop(ReturnStatus::LayoutNotHeld,
                              QStringLiteral("The field list of %1 for the %2 is not in the return layouts (%3): no file is written.")
                                  .arg(name, quarter->text, layouts.file));
        r.layout = name;
        r.layoutSource = layout->source;
        return r;
    }
    const bool q4 = layout->records.contains(QStringLiteral("SD"));

    const db::Database& db = ctx.db;
    const auto company = db.row(QStringLiteral("SELECT * FROM COMPANY ORDER BY ID"));
    if (!company)
        return stop(ReturnStatus::NoDeductorRow, QStringLiteral("Record Not Found in Company File..."));
    // The batch header's years are those of the deductor row, which the e-TDS form stamps with the
    // open financial year.
    const QDate fyStart = db::toDate(company->value(QStringLiteral("FDATE")));
    if (!fyStart.isValid())
        return stop(ReturnStatus::NoDeductorRow, QStringLiteral("From Date Not Found in Company File..."));
    const QDate fyEnd = db::toDate(company->value(QStringLiteral("TDATE")));
    if (!fyEnd.isValid())
        return stop(ReturnStatus::NoDeductorRow, QStringLiteral("To Date Not Found in Company File..."));
    const std::vector<QSqlRecord> challans =
        db.rows(QStringLiteral("SELECT * FROM CHALLAN WHERE QUARTER_ID = ? ORDER BY CHALLAN_SRNO"), {quarter->id});
    if (challans.empty())
        return stop(ReturnStatus::NotPrepared, QStringLiteral("Record Not found in Challan File..."));
    const std::vector<QSqlRecord> deductees =
        db.rows(QStringLiteral("SELECT * FROM DEDUCTEE WHERE QUARTER_ID = ? ORDER BY CHALLAN_SRNO, DEDUCTEE_SRNO"), {quarter->id});
    if (deductees.empty())
        return stop(ReturnStatus::NotPrepared, QStringLiteral("Record Not Found In Deductee File..."));
    std::vector<QSqlRecord> salaries;
    QHash<int, double> rentPaid;
    const std::optional<double> panRent = landlordPanRent(ctx.fyStart);
    // The employee's choice of regime as the year's law reads it; no choice kept is the default.
    const RegimeRule regimeRule = TaxTables::load().regimeRule(ctx.fyStart);
    QHash<int, Regime> regime;
    struct Earlier {
        double taxable = 0, tds = 0, perquisites = 0;
    };
    QHash<int, Earlier> earlier;
    if (q4) {
        salaries = db.rows(QStringLiteral("SELECT * FROM SALARYDETAIL WHERE QUARTER_ID = ? ORDER BY DEDUCTEE_SRNO"), {quarter->id});
        if (salaries.empty())
            return stop(ReturnStatus::NoSalaryDetail, QStringLiteral("Record Not Found In Salary Detail File..."));
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, SUM(AMOUNT) FROM RENT WHERE FY_ID = ? GROUP BY EMP_ID"), {ctx.fyId}))
            rentPaid.insert(r.value(0).toInt(), r.value(1).toDouble());
        for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT EMP_ID, TAX_REGIME, EX_TAXABLE, EX_TAX_PAID, TAMOUNT_12BA FROM FORM16 "
                                                          "WHERE FY_ID = ? ORDER BY ID"),
                                           {ctx.fyId})) {
            const int emp = r.value(0).toInt();
            regime.insert(emp, regimeRule.of(r.value(1).toString()).value_or(Regime::Old));
            Earlier e;
            if (request.withPreviousEmployer) {
                e.taxable = r.value(2).toDouble();
                e.tds = r.value(3).toDouble();
            }
            e.perquisites = r.value(4).toDouble();
            earlier.insert(emp, e);
        }
    }

    ReturnResult result;
    result.layout = name;
    result.layoutSource = layout->source;
    DeductorDetails deductor = readDeductor(db).value_or(DeductorDetails{});
    result.checks = deductorChecks(deductor, quarter->code());

    // Totals of the file and of each challan, from the rows that are written.
    std::map<int, std::vector<const QSqlRecord*>> byChallan;
    QSet<int> challanSerials;
    for (const QSqlRecord& c : challans)
        challanSerials.insert(c.value(QStringLiteral("CHALLAN_SRNO")).toInt());
    for (const QSqlRecord& d : deductees) {
        const int srno = d.value(QStringLiteral("CHALLAN_SRNO")).toInt();
        if (challanSerials.contains(srno))
            byChallan[srno].push_back(&d);
    }
    double depositTotal = 0;
    for (const QSqlRecord& c : challans)
        depositTotal += c.value(QStringLiteral("NET_AMT")).toDouble();
    double gtiTotal = 0;
    for (const QSqlRecord& s : salaries)
        gtiTotal += s.value(QStringLiteral("GTI")).toDouble();

    QHash<QString, QVariant> run;
    run.insert(QStringLiteral("creationDate"), request.creationDate);
    run.insert(QStringLiteral("quarterCode"), quarter->code());
    run.insert(QStringLiteral("assessmentYear"),
               QStringLiteral("%1%2").arg(fyStart.year() + 1).arg(QString::number(fyEnd.year() + 1).right(2)));
    run.insert(QStringLiteral("financialYear"), QStringLiteral("%1%2").arg(fyStart.year()).arg(QString::number(fyEnd.year()).right(2)));
    run.insert(QStringLiteral("challanCount"), qint64(challans.size()));
    run.insert(QStringLiteral("depositTotal"), depositTotal);
    run.insert(QStringLiteral("salaryCount"), qint64(salaries.size()));
    run.insert(QStringLiteral("salaryGtiTotal"), gtiTotal);
    // The previous regular statement of the year: its token goes in the batch header and the
    // header says an earlier statement was filed. The first quarter's predecessor belongs to the
    // year before, whose numbers this year's records do not hold.
    const QString previousToken = quarter->number > 1 ? readAcknowledgements(db)[size_t(quarter->number - 2)].trimmed() : QString();
    run.insert(QStringLiteral("previousToken"), previousToken);
    run.insert(QStringLiteral("earlierStatement"), previousToken.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));
    // The state's name is asked only of state government deductors.
    static const QString stateDeductors = QStringLiteral("SEHN");
    const QString deductorType = company->value(QStringLiteral("DEDUCTOR_TYPE")).toString().trimmed().toUpper();
    const int state = company->value(QStringLiteral("STATE")).toInt();
    run.insert(QStringLiteral("govtState"), deductorType.size() == 1 && stateDeductors.contains(deductorType) && state > 0
                                                ? QStringLiteral("%1").arg(state, 2, 10, QLatin1Char('0'))
                                                : QString());
    // A landline as one national number: the STD code without its leading zero, then the number.
    QString std = company->value(QStringLiteral("STD_NO")).toString().trimmed();
    while (std.startsWith(QLatin1Char('0')))
        std.remove(0, 1);
    const QString phone = company->value(QStringLiteral("PHONE")).toString().trimmed();
    run.insert(QStringLiteral("deductorContact"), phone.isEmpty() ? QString() : std + phone);

    RecordWriter writer;
    writer.refusals = &result.refusals;
    writer.warnings = &result.warnings;
    for (const StateCode& s : statesOn(layouts, quarter->end))
        writer.stateCodes.insert(s.code);
    writer.names = taxFormNames(ctx.fyStart);
    QStringList lines;
    qint64 line = 0;
    auto emit = [&](const QString& type, const Scope& s) {
        QString out;
        ++line;
        for (const FieldSpec& f : layout->records.value(type)) {
            out += writer.field(f, s, line);
            out += QLatin1Char('^');
        }
        out.chop(1); // the fields are separated by carets: one fewer than the fields
        lines.append(out);
    };
    Scope top;
    top.company = &*company;
    top.run = &run;
    top.who = QStringLiteral("deductor");
    emit(QStringLiteral("FH"), top);
    emit(QStringLiteral("BH"), top);
    for (const QSqlRecord& c : challans) {
        const auto& rows = byChallan[c.value(QStringLiteral("CHALLAN_SRNO")).toInt()];
        double tds = 0, sc = 0, cess = 0, tot = 0;
        for (const QSqlRecord* d : rows) {
            tds += d->value(QStringLiteral("TDS_AMT")).toDouble();
            sc += d->value(QStringLiteral("SC_AMT")).toDouble();
            cess += d->value(QStringLiteral("CESS_AMT")).toDouble();
            tot += d->value(QStringLiteral("TOT_AMT")).toDouble();
        }
        run.insert(QStringLiteral("challanDeducteeCount"), qint64(rows.size()));
        run.insert(QStringLiteral("challanDeducteeTds"), tds);
        run.insert(QStringLiteral("challanDeducteeSc"), sc);
        run.insert(QStringLiteral("challanDeducteeCess"), cess);
        run.insert(QStringLiteral("challanDeducteeTotal"), tot);
        run.insert(QStringLiteral("challanTax"), c.value(QStringLiteral("TDS_AMT")).toDouble() + c.value(QStringLiteral("SC_AMT")).toDouble()
                                                     + c.value(QStringLiteral("CESS_AMT")).toDouble());
        Scope s = top;
        s.challan = &c;
        s.who = challanWho(c);
        emit(QStringLiteral("CD"), s);
        for (const QSqlRecord* d : rows) {
            Scope ds = s;
            ds.deductee = d;
            ds.who = employeeWho(*d) + QStringLiteral(" under ") + s.who;
            emit(QStringLiteral("DD"), ds);
        }
    }
    const bool subRecords = layout->records.contains(QStringLiteral("S16"));
    // The salary detail's columns by name, looked up once: every row comes from one query.
    QHash<QString, int> salaryColumns;
    if (!salaries.empty())
        for (int i = 0; i < salaries.front().count(); ++i)
            salaryColumns.insert(salaries.front().fieldName(i).toUpper(), i);
    for (const QSqlRecord& sd : salaries) {
        auto at = [&sd, &salaryColumns](const QString& column) {
            const int i = salaryColumns.value(column, -1);
            return i >= 0 ? sd.value(i) : QVariant();
        };
        const int emp = at(QStringLiteral("EMP_ID")).toInt();
        auto num = [&at](const char* column) { return at(QString::fromLatin1(column)).toDouble(); };
        const Regime empRegime = regime.value(emp, regimeRule.defaultRegime.value_or(Regime::Old));
        const bool oldRegime = empRegime == Regime::Old;
        const Earlier e = earlier.value(emp);
        // The section 16 deductions and the Chapter VI-A deductions, each as its own record.
        QList<QHash<QString, QVariant>> s16, c6a;
        auto addItem = [](QList<QHash<QString, QVariant>>& list, const QString& section, double amount, const QVariant& sdSrno) {
            // The gross amount is not held apart from the deductible amount: both carry it.
            if (amount > 0)
                list.append({{QStringLiteral("SD_SRNO"), sdSrno},
                             {QStringLiteral("SRNO"), qint64(list.size() + 1)},
                             {QStringLiteral("SECTION"), section},
                             {QStringLiteral("AMOUNT"), amount},
                             {QStringLiteral("GROSS"), amount}});
        };
        const QVariant srno = at(QStringLiteral("DEDUCTEE_SRNO"));
        addItem(s16, QStringLiteral("16(ia)"), num("STANDARD_DEDUCTION"), srno);
        addItem(s16, QStringLiteral("16(iii)"), num("PTAX"), srno);
        // The 80C group under 80CCE; the deductions of sections 80D to 80U together, under no one
        // section of them, as OTHERS.
        addItem(c6a, QStringLiteral("80CCE"), num("CHAPTER_VIA"), srno);
        addItem(c6a, QStringLiteral("OTHERS"), num("CHAPTER_VIA1"), srno);
        // Salary before the exemptions under section 10; the taxable salary of the year holds the
        // salary reported from other employers.
        const double totalSalary = num("GROSS_SALARY") + num("EGROSS_SALARY");
        // Salary received from the current employer: the taxable salary less what other
        // employers paid, so that income chargeable is this, plus the other employers' salary,
        // less the deductions under section 16.
        const double currentSalary = num("GROSS_SALARY") - e.taxable;
        const double perquisites = std::clamp(e.perquisites, 0.0, std::max(0.0, num("GROSS_SALARY") - e.taxable));
        const double totalTds = num("TDS_DED") + e.tds;
        const bool rentAbove = rentCallsForLandlordPans(rentPaid.value(emp), panRent);

        QHash<QString, QVariant> derived;
        // Y for a regime other than the year's default: opting out of section 115BAC(1A) (section
        // 202 from 2026-27) where the new regime is the default, opting for section 115BAC where
        // the old one is (2020-21 to 2022-23); N in a year without a choice.
        const bool optedAway = regimeRule.choice && regimeRule.defaultRegime && empRegime != *regimeRule.defaultRegime;
        derived.insert(QStringLiteral("OPTING_OUT"), optedAway ? QStringLiteral("Y") : QStringLiteral("N"));
        derived.insert(QStringLiteral("TOTAL_SALARY"), currentSalary);
        derived.insert(QStringLiteral("S16_COUNT"), qint64(s16.size()));
        derived.insert(QStringLiteral("S16_TOTAL"), num("STANDARD_DEDUCTION") + num("PTAX"));
        // The salary detail's house income already holds the income of the other heads.
        derived.insert(QStringLiteral("OTHER_HEADS"), num("HOUSE_INCOME"));
        derived.insert(QStringLiteral("C6A_COUNT"), qint64(c6a.size()));
        derived.insert(QStringLiteral("CHAPTER_VIA_TOTAL"), num("CHAPTER_VIA") + num("CHAPTER_VIA1"));
        // The tax on total income is before the rebate, which has a field of its own.
        derived.insert(QStringLiteral("TAX_ON_INCOME"), num("TDS") + num("TDS_REBATE"));
        derived.insert(QStringLiteral("TOTAL_TDS"), totalTds);
        derived.insert(QStringLiteral("SHORTFALL"), num("TAX_PAYABLE") - totalTds);
        derived.insert(QStringLiteral("CURRENT_TAXABLE"), currentSalary);
        derived.insert(QStringLiteral("PREVIOUS_TAXABLE"), e.taxable);
        derived.insert(QStringLiteral("PREVIOUS_TDS"), e.tds);
        // Deducted at the higher rate for want of a PAN: only where tax was deducted.
        derived.insert(QStringLiteral("HIGHER_RATE"), isPan(at(QStringLiteral("PAN_NO")).toString()) || totalTds <= 0 ? QStringLiteral("N") : QStringLiteral("Y"));
        // Rent paid in the year above the year's limit calls for the landlords' PANs; otherwise no
        // landlord is reported.
        derived.insert(QStringLiteral("RENT_ABOVE_LAKH"), rentAbove ? QStringLiteral("Y") : QStringLiteral("N"));
        qint64 landlordPans = 0;
        for (int i = 1; i <= 4; ++i) {
            const QString p = at(QStringLiteral("RENT_PAN%1").arg(i)).toString().trimmed();
            landlordPans += rentAbove && !p.isEmpty() ? 1 : 0;
            if (!rentAbove) {
                derived.insert(QStringLiteral("RENT_PAN%1").arg(i), QString());
                derived.insert(QStringLiteral("RENT_NAME%1").arg(i), QString());
            }
        }
        derived.insert(QStringLiteral("RENT_PAN_COUNT"), landlordPans);
        const qint64 lenders = at(QStringLiteral("LANDLORD_COUNT")).toLongLong();
        derived.insert(QStringLiteral("LENDER_YN"), lenders > 0 ? QStringLiteral("Y") : QStringLiteral("N"));
        derived.insert(QStringLiteral("LENDER_COUNT"), lenders);
        derived.insert(QStringLiteral("GROSS_17_1"), totalSalary - e.taxable - perquisites);
        derived.insert(QStringLiteral("PERQUISITES"), perquisites);
        // Travel concession and house rent are exempt only under the old regime: left empty otherwise.
        derived.insert(QStringLiteral("TRAVEL_10_5"), oldRegime ? QVariant(0.0) : QVariant());
        derived.insert(QStringLiteral("HRA_10_13A"), oldRegime ? QVariant(num("RENT_HRA_EXEMPTION")) : QVariant());
        derived.insert(QStringLiteral("OTHER_EXEMPT"), std::max(0.0, num("EGROSS_SALARY") - (oldRegime ? num("RENT_HRA_EXEMPTION") : 0.0)));
        Scope s = top;
        s.salary = &sd;
        s.derived = &derived;
        s.who = employeeWho(sd);
        emit(QStringLiteral("SD"), s);
        if (!subRecords)
            continue;
        for (const auto& [type, list] : {std::pair{QStringLiteral("S16"), &s16}, std::pair{QStringLiteral("C6A"), &c6a}})
            for (const QHash<QString, QVariant>& item : *list) {
                Scope is = s;
                is.item = &item;
                emit(type, is);
            }
    }
    if (line > std::numeric_limits<qint32>::max())
        return stop(ReturnStatus::TooManyLines, QStringLiteral("The statement would need more lines than a return file holds."));
    if (!result.refusals.isEmpty()) {
        result.status = ReturnStatus::Refused;
        QStringList first;
        for (int i = 0; i < result.refusals.size() && i < 20; ++i)
            first << result.refusals[i].text();
        result.message = QStringLiteral("The return file is not written: %1 field(s) refused.\n%2").arg(result.refusals.size()).arg(first.join(QLatin1Char('\n')));
        return result;
    }
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toLatin1();
        out += "\r\n";
    }
    if (text)
        *text = out;
    result.lines = int(line);
    result.status = ReturnStatus::Written;
    result.message = QStringLiteral("Return file written: %1 lines (%2).").arg(result.lines).arg(name);
    return result;
}

ReturnResult writeReturnFile(const payroll::PayrollContext& ctx, const ReturnRequest& request, const LayoutSet& layouts)
{
    QByteArray text;
    ReturnResult r = buildReturnText(ctx, request, layouts, &text);
    if (!r.ok())
        return r;
    // The year's folder ("2025-2026") and in it the quarter's ("Q1"), the file named as its
    // folder: each run replaces the quarter's file.
    const auto quarter = quarterOf(request.quarterText, ctx.fyStart, ctx.fyEnd);
    const QString year = QStringLiteral("%1-%2").arg(ctx.fyStart.year()).arg(ctx.fyEnd.year());
    const QString folder = paths::userOutputFolder(request.userName) + year + QLatin1Char('/') + quarter->code() + QLatin1Char('/');
    if (QDir().mkpath(folder)) {
        paths::restrictToOwner(paths::userOutputFolder(request.userName) + year);
        paths::restrictToOwner(folder);
        const QString file = folder + quarter->code() + QStringLiteral(".TXT");
        QFile::remove(file);
        if (paths::writeNewOwnerOnlyFile(file, text) == paths::NewFile::Written) {
            r.file = file;
            return r;
        }
    }
    r.status = ReturnStatus::WriteFailed;
    r.message = QStringLiteral("The return file could not be written in %1.").arg(folder);
    return r;
}

} // namespace zorv::tax::etds
