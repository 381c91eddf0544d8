#include "pftrust/pftrustrate.h"

#include "foundation/entry/entryvalues.h"
#include "foundation/statutory/statutorytables.h"
#include "pftrust/pftrustledger.h"

#include <QLocale>
#include <QSqlRecord>

namespace zorv::pftrust {

namespace {

int fyIdOf(const QDate& fyStart)
{
    return fyStart.year() * 10000 + fyStart.year() + 1;
}

// "2025-26".
QString yearText(const QDate& fyStart)
{
    return QStringLiteral("%1-%2").arg(fyStart.year()).arg((fyStart.year() + 1) % 100, 2, 10, QLatin1Char('0'));
}

QString percent(double rate)
{
    return QLocale::c().toString(rate, 'g', 15) + QLatin1Char('%');
}

} // namespace

EpfoFloor epfoFloor(const QDate& fyStart)
{
    EpfoFloor floor;
    if (const auto own = epfoRate(fyStart)) {
        floor.rate = own;
        floor.fyStart = fyStart;
        floor.ofTheYear = true;
        return floor;
    }
    // Not yet declared: the latest rate declared for an earlier year.
    const statutory::Table table = statutory::load(QStringLiteral("pftrust")).table;
    for (const statutory::DatedValue& v : table.series(QStringLiteral("trust_interest_rate")))
        if (v.from < fyStart && (!floor.fyStart.isValid() || v.from > floor.fyStart)) {
            floor.rate = v.value;
            floor.fyStart = v.from;
        }
    return floor;
}

QString epfoFloorText(const QDate& fyStart)
{
    const EpfoFloor floor = epfoFloor(fyStart);
    if (!floor.rate)
        return QStringLiteral("No EPFO rate is known for %1").arg(yearText(fyStart));
    if (floor.ofTheYear)
        return QStringLiteral("EPFO rate for %1: %2").arg(yearText(fyStart), percent(*floor.rate));
    return QStringLiteral("EPFO rate for %1 not yet declared; %2: %3").arg(yearText(fyStart), yearText(floor.fyStart), percent(*floor.rate));
}

std::optional<DeclaredRate> declaredRate(const db::Database& db, const QDate& fyStart)
{
    const auto r = db.row(QStringLiteral("SELECT RATE, USER_NAME, ENTRY_DATE FROM PFTRUST_RATE WHERE FY_ID = ? ORDER BY ID DESC"),
                          {fyIdOf(fyStart)});
    if (!r)
        return std::nullopt;
    return DeclaredRate{r->value(0).toDouble(), r->value(1).toString(), r->value(2).toDateTime()};
}

QString declaredRateText(const std::optional<DeclaredRate>& rate)
{
    if (!rate)
        return QString();
    QString text = QStringLiteral("Entered by ") + rate->userName;
    if (rate->enteredAt.isValid())
        text += QStringLiteral(" on ") + rate->enteredAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    return text;
}

RateEntryResult saveDeclaredRate(const payroll::PayrollContext& ctx, const QString& typed, bool belowFloorConfirmed)
{
    RateEntryResult result;
    if (!allowed(ctx, kMenuInterest, security::Right::Add) && !allowed(ctx, kMenuInterest, security::Right::Edit)) {
        result.status = RateEntry::NoRight;
        result.message = security::rightRefusedText();
        return result;
    }
    const std::optional<double> rate = entry::plainNumber(typed.trimmed());
    if (!rate) {
        result.status = RateEntry::NotNumber;
        result.message = QStringLiteral("Interest Rate should be a number, such as 8.25...");
        return result;
    }
    result.rate = *rate;
    if (*rate <= 0 || *rate >= 100) {
        result.status = RateEntry::OutOfRange;
        result.message = QStringLiteral("Interest Rate should be more than 0 and less than 100 percent a year...");
        return result;
    }
    const EpfoFloor floor = epfoFloor(ctx.fyStart);
    if (floor.rate && *rate < *floor.rate && !belowFloorConfirmed) {
        result.status = RateEntry::BelowFloor;
        result.message = QStringLiteral("The rate %1 is below the EPFO's %2 for %3: an exempted trust may not credit less than the EPFO "
                                        "rate of the year.\nStore it all the same?")
                             .arg(percent(*rate), percent(*floor.rate), yearText(floor.fyStart));
        return result;
    }
    const db::Database& db = ctx.db;
    const QDateTime now = QDateTime::currentDateTime();
    db::Transaction t(db);
    db.execute(QStringLiteral("DELETE FROM PFTRUST_RATE WHERE FY_ID = ?"), {fyIdOf(ctx.fyStart)});
    db.insert(QStringLiteral("INSERT INTO PFTRUST_RATE (FY_ID, RATE, USER_NAME, ENTRY_DATE) VALUES (?, ?, ?, ?)"),
              {fyIdOf(ctx.fyStart), *rate, ctx.userName, QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()))});
    t.commit();
    return result;
}

double rateForRun(const payroll::PayrollContext& ctx, bool settled)
{
    if (const auto declared = declaredRate(ctx.db, ctx.fyStart))
        return declared->rate;
    return interestRate(ctx.fyStart, settled);
}

} // namespace zorv::pftrust
