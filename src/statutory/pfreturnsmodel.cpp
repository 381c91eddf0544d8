#include "statutory/pfreturnsmodel.h"

#include "foundation/context/settingnumbers.h"
#include "security/backup.h"

#include <QLocale>
#include <algorithm>

namespace zorv::returns {

PfReturnsModel::PfReturnsModel(QObject* parent) : QAbstractListModel(parent) {}

void PfReturnsModel::load(const payroll::PayrollContext& ctx, const db::Database& mainDb)
{
    beginResetModel();
    m_ctx = ctx;
    m_mainDb = mainDb;
    m_locations.clear();
    m_companies.clear();
    if (mainDb.isOpen()) {
        for (const QSqlRecord& r :
             mainDb.rows(QStringLiteral("SELECT COMPANY_CODE, COMPANY_NAME FROM COMPANY ORDER BY COMPANY_NAME, COMPANY_CODE"))) {
            const QString code = r.value(0).toString().trimmed();
            if (!code.isEmpty() && code.compare(ctx.companyCode, Qt::CaseInsensitive) != 0)
                m_companies.push_back({code, r.value(1).toString()});
        }
    }
    if (ctx.db.isOpen()) {
        for (const QSqlRecord& r : ctx.db.rows(QStringLiteral("SELECT ID, LOCATION FROM LOCATION ORDER BY LOCATION"))) {
            const int id = r.value(0).toInt();
            if (ctx.locationAllowed(id))
                m_locations.push_back({id, r.value(1).toString(), false});
        }
    }
    endResetModel();
}

QString PfReturnsModel::monthText() const
{
    return QLocale(QLocale::English).toString(m_ctx.monthStart, QStringLiteral("MMMM yyyy"));
}

int PfReturnsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_locations.size());
}

QVariant PfReturnsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Location& l = m_locations[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return l.name;
    if (role == Qt::CheckStateRole)
        return l.picked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool PfReturnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::CheckStateRole)
        return false;
    m_locations[size_t(index.row())].picked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags PfReturnsModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

bool PfReturnsModel::pick(const QString& locationName, bool picked)
{
    for (int i = 0; i < rowCount(); ++i)
        if (m_locations[size_t(i)].name.compare(locationName, Qt::CaseInsensitive) == 0)
            return setData(index(i), picked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    return false;
}

void PfReturnsModel::pickOnly(const QList<int>& locationIds)
{
    for (int i = 0; i < rowCount(); ++i)
        setData(index(i), locationIds.contains(m_locations[size_t(i)].id) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QList<int> PfReturnsModel::pickedLocations() const
{
    QList<int> out;
    for (const Location& l : m_locations)
        if (l.picked)
            out << l.id;
    return out;
}

EcrRequest PfReturnsModel::request(EcrKind kind, const QDate& runDate) const
{
    EcrRequest r;
    r.reportMonth = m_ctx.monthStart;
    r.locations = pickedLocations();
    r.kind = kind;
    r.runDate = runDate;
    r.rebuildTold = m_rebuildTold;
    return r;
}

ReturnFileResult PfReturnsModel::writeEcrText(EcrKind kind, const QDate& runDate, bool writeOthers) const
{
    EcrRequest r = request(kind, runDate);
    r.writeOthers = writeOthers;
    return Generate_ECR_Text(m_ctx, r);
}

ReturnFileResult PfReturnsModel::writeEcrWorkbooks(const QDate& runDate, bool writeOthers) const
{
    EcrRequest r = request(EcrKind::Unexempted, runDate);
    r.writeOthers = writeOthers;
    return Generate_ECR_Excel(m_ctx, r);
}

} // namespace zorv::returns

namespace zorv::returns {

QString PfReturnsModel::defaultPreviousYear() const
{
    const QString named = m_ctx.settings.text(Setting::PreviousYearDatabaseShortName).trimmed();
    for (const CompanyChoice& c : m_companies)
        if (c.code.compare(named, Qt::CaseInsensitive) == 0)
            return c.code;
    return {};
}

PreviousYear PfReturnsModel::previousYear(const QString& code) const
{
    PreviousYear p;
    if (code.trimmed().isEmpty())
        return p;
    const auto chosen = std::find_if(m_companies.begin(), m_companies.end(), [&](const CompanyChoice& c) {
        return c.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (chosen == m_companies.end())
        throw ReturnsError(QStringLiteral("%1 is not a company of this installation.").arg(code));
    const db::CompanyLocation where = security::companyLocationOfCode(m_mainDb, chosen->code);
    if (!db::Database::companyExists(where))
        throw ReturnsError(QStringLiteral("The database of %1 does not exist.").arg(chosen->code));
    p.db = db::Database::openCompany(where);
    return p;
}

ReturnFileResult PfReturnsModel::writeForm3A(const QString& previousCode, const QDate& runDate) const
{
    Form3ARequest r;
    r.locations = pickedLocations();
    r.runDate = runDate;
    r.previous = previousYear(previousCode);
    r.rebuildTold = m_rebuildTold;
    return FORM3A(m_ctx, r);
}

ReturnFileResult PfReturnsModel::writeForm12A(const QDate& runDate) const
{
    Form12ARequest r;
    r.reportMonth = m_ctx.monthStart;
    r.locations = pickedLocations();
    r.runDate = runDate;
    r.rebuildTold = m_rebuildTold;
    return FORM12A(m_ctx, r);
}

ReturnFileResult PfReturnsModel::writeForm5(const QDate& runDate) const
{
    MemberFormRequest r;
    r.locations = pickedLocations();
    r.runDate = runDate;
    return FORM5(m_ctx, r);
}

ReturnFileResult PfReturnsModel::writeForm10(const QString& previousCode, const QDate& runDate,
                                             const std::function<void(const QString&)>& tell) const
{
    MemberFormRequest r;
    r.locations = pickedLocations();
    r.runDate = runDate;
    r.previous = previousYear(previousCode);
    r.tell = tell;
    return FORM10(m_ctx, r);
}

} // namespace zorv::returns
