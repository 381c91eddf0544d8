#include "masters/forms/locationsave.h"
#include "core/commonfunctions.h"
#include "core/logincontext.h"
#include "ui/masterhelpers.h"
#include "core/messages.h"
#include "foundation/context/settingvalues.h"
#include "platform/db/database.h"
#include "platform/workbook/workbookreader.h"

#include <QSqlRecord>
#include <stdexcept>

namespace zorv {

namespace {

const RightsSource*& rightsSource()
{
    static const RightsSource* source = nullptr;
    return source;
}

// A text for a NOT NULL column: a null text binds as NULL.
QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// A failed import row: the message names the workbook row.
struct ImportRowError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void rowError(int row, const QString& text)
{
    throw ImportRowError(QStringLiteral("Row %1: %2").arg(row).arg(text).toStdString());
}

} // namespace

void setLocationRightsSource(const RightsSource* source)
{
    rightsSource() = source;
}

QString locationRightRefusedText()
{
    return QStringLiteral("You do not have the right to do this...");
}

MenuRights locationRights(const QString& userName)
{
    const QString menu = QLatin1String(kLocationMenu);
    if (rightsSource())
        return rightsSource()->rights(menu);
    const FixedRights fallback(userName.compare(QLatin1String("ADMIN"), Qt::CaseInsensitive) == 0);
    return fallback.rights(menu);
}

bool checkLocationRight(LocationRight right, const QString& userName)
{
    const MenuRights rights = locationRights(userName);
    const bool granted = right == LocationRight::Add ? rights.add : right == LocationRight::Edit ? rights.edit : rights.del;
    if (!granted)
        Messages::info(locationRightRefusedText());
    return granted;
}

bool Location_Name_Taken(const db::Database& db, qint64 id, const QString& name)
{
    const QVariant other = db.scalar(QStringLiteral("SELECT ID FROM LOCATION WHERE ID <> ? AND LOCATION = ?"), {id, name});
    if (!other.isValid() || other.isNull())
        return false;
    Messages::info(QStringLiteral("Duplicate Location..."));
    return true;
}

LocationSaveResult Save_Location(const db::Database& db, LocationFields& f)
{
    LocationSaveResult result;
    f.name = f.name.trimmed();
    const struct {
        const QString& text;
        const char* caption;
        LocationBox box;
    } required[] = {{f.name, "Location", LocationBox::Name},
                    {f.city, "City", LocationBox::City},
                    {f.state, "State", LocationBox::State},
                    {f.cityType, "City Type", LocationBox::CityType}};
    for (const auto& r : required) {
        if (!CommonFunctions::Check_Not_Blank(r.text, QLatin1String(r.caption))) {
            result.focus = r.box;
            return result;
        }
    }
    if (payroll::leadingNumber(f.febExtra) > 0 && payroll::leadingNumber(f.febExtraOn) == 0) {
        Messages::info(QStringLiteral("Please Slab Amount on Which Feb Extra Amount will Calculated..."));
        result.focus = LocationBox::FebExtraOn;
        return result;
    }
    // The name is the key by which reports and the import find a location: never stored twice.
    if (Location_Name_Taken(db, qint64(payroll::leadingNumber(f.id)), f.name)) {
        result.focus = LocationBox::Name;
        return result;
    }

    db::Transaction t(db);
    const qint64 cityId = CommonFunctions::Master_Id_Of_Name(db, QStringLiteral("CITY"), f.city);
    const qint64 stateId = CommonFunctions::Id_Of_Name(db, QStringLiteral("STATE"), QStringLiteral("ID"), QStringLiteral("STATE"), f.state);
    const db::Params values{textValue(f.name),
                            textValue(f.code),
                            textValue(f.address),
                            cityId,
                            stateId,
                            cityTypeCode(f.cityType),
                            textValue(f.pan),
                            textValue(f.tan),
                            textValue(f.tdsWard),
                            textValue(f.pin),
                            textValue(f.abbreviation),
                            textValue(f.phone),
                            textValue(f.fax),
                            textValue(f.pfNo),
                            textValue(f.esiNo),
                            f.esic ? 1 : 0,
                            payroll::leadingNumber(f.bonusLimit),
                            f.ptaxByGender ? 1 : 0,
                            payroll::leadingNumber(f.febExtra),
                            payroll::leadingNumber(f.febExtraOn),
                            payroll::leadingNumber(f.marchExtra),
                            payroll::leadingNumber(f.marchExtraOn),
                            textValue(f.wfType),
                            textValue(f.wfMonth1),
                            textValue(f.wfMonth2),
                            payroll::leadingNumber(f.wfAmount1),
                            payroll::leadingNumber(f.wfAmount2),
                            payroll::leadingNumber(f.wfEmplAmount1),
                            payroll::leadingNumber(f.wfEmplAmount2)};
    static const QStringList columns = {
        QStringLiteral("LOCATION"),       QStringLiteral("LOC_CODE"),        QStringLiteral("ADDRESS"),
        QStringLiteral("CITY"),           QStringLiteral("STATE"),           QStringLiteral("CITY_TYPE"),
        QStringLiteral("PAN_NO"),         QStringLiteral("TAN_NO"),          QStringLiteral("TDS_WARD"),
        QStringLiteral("PIN_NO"),         QStringLiteral("LOCATION_CODE"),   QStringLiteral("PHONE"),
        QStringLiteral("FAX"),            QStringLiteral("LOCATION_PF_NO"),  QStringLiteral("LOCATION_ESI_NO"),
        QStringLiteral("ESICYN"),         QStringLiteral("BONUS_LIMIT"),     QStringLiteral("PTAXYN"),
        QStringLiteral("FEB_EXTRA"),      QStringLiteral("FEB_EXTRA_ON"),    QStringLiteral("MARCH_EXTRA"),
        QStringLiteral("MARCH_EXTRA_ON"), QStringLiteral("WF_TYPE"),         QStringLiteral("WF_MONTH1"),
        QStringLiteral("WF_MONTH2"),      QStringLiteral("WF_AMOUNT1"),      QStringLiteral("WF_AMOUNT2"),
        QStringLiteral("WF_EMPL_AMOUNT1"), QStringLiteral("WF_EMPL_AMOUNT2")};

    qint64 id = qint64(payroll::leadingNumber(f.id));
    const bool exists = id != 0 && db.row(QStringLiteral("SELECT ID FROM LOCATION WHERE ID = ?"), {id}).has_value();
    if (exists) {
        db::Params params = values;
        params << id;
        db.execute(QStringLiteral("UPDATE LOCATION SET ") + columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE ID = ?"),
                   params);
    } else {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        id = db.insert(QStringLiteral("INSERT INTO LOCATION (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                           + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                       values);
    }
    f.id = QString::number(id);

    if (!Location_Has_Slabs(db, id)) {
        if (const auto extras = Copy_State_PTax(db, id, stateId)) {
            f.febExtra = QString::number(extras->febExtra, 'g', 15);
            f.febExtraOn = QString::number(extras->febExtraOn, 'g', 15);
            f.marchExtra = QString::number(extras->marchExtra, 'g', 15);
            f.marchExtraOn = QString::number(extras->marchExtraOn, 'g', 15);
        }
        db.execute(QStringLiteral("UPDATE LOCATION SET FEB_EXTRA = ?, FEB_EXTRA_ON = ?, MARCH_EXTRA = ?, MARCH_EXTRA_ON = ? WHERE ID = ?"),
                   {payroll::leadingNumber(f.febExtra), payroll::leadingNumber(f.febExtraOn), payroll::leadingNumber(f.marchExtra),
                    payroll::leadingNumber(f.marchExtraOn), id});
    }
    t.commit();
    result.saved = true;
    return result;
}

LocationImportResult Import_Locations(const db::Database& db, const std::vector<LocationImportRow>& rows)
{
    LocationImportResult result;
    QStringList states;
    for (const QSqlRecord& r : db.rows(QStringLiteral("SELECT DISTINCT STATE FROM STATE WHERE STATE IS NOT NULL ORDER BY STATE")))
        if (!r.value(0).toString().trimmed().isEmpty())
            states << r.value(0).toString();
    auto pick = [](const QStringList& entries, const QString& text) -> QString {
        for (const QString& e : entries)
            if (e.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0)
                return e;
        return QString();
    };
    const QStringList cityTypes{QStringLiteral("Metro"), QStringLiteral("Non-Metro")};

    db::Transaction t(db);
    for (const LocationImportRow& row : rows) {
        const QStringList& c = row.cells;
        try {
            // A row that names a stored location (one added by an earlier row included) updates it.
            const QVariant id = db.scalar(QStringLiteral("SELECT ID FROM LOCATION WHERE LOCATION = ? ORDER BY ID"), {c.value(0)});
            LocationFields f;
            if (id.isValid() && !id.isNull()) {
                if (auto stored = Load_Location(db, id.toLongLong()))
                    f = *stored;
            }
            f.name = c.value(0);
            f.code = c.value(1);
            f.address = c.value(2);
            f.city = c.value(3);
            Check_Master_Value(QStringLiteral("CITY"), f.city, QStringLiteral("City"));
            f.state = pick(states, c.value(4));
            if (f.state.isEmpty())
                rowError(row.row, QStringLiteral("the state \"%1\" is not in the list of states.").arg(c.value(4)));
            f.cityType = pick(cityTypes, c.value(5));
            if (f.cityType.isEmpty())
                rowError(row.row, QStringLiteral("the city type \"%1\" is neither Metro nor Non-Metro.").arg(c.value(5)));
            f.pan = c.value(6);
            f.tan = c.value(7);
            f.tdsWard = c.value(8);
            f.pin = c.value(9);
            f.phone = c.value(10);
            f.fax = c.value(11);
            f.pfNo = c.value(12);
            f.esiNo = c.value(13);
            if (Save_Location(db, f).saved) {
                ++result.saved;
                result.lastName = f.name;
            }
            else
                ++result.refused;
        } catch (const ImportRowError&) {
            throw;
        } catch (const std::exception& e) {
            rowError(row.row, failureText(e));
        }
    }
    t.commit();
    return result;
}

std::optional<LocationImportResult> Import_Location_File(const db::Database& db, const QString& file)
{
    if (file.trimmed().isEmpty())
        return std::nullopt;
    if (file.right(4).toUpper() != QLatin1String(".XLS")) {
        Messages::info(QStringLiteral("File Should Contains .XLS Extension...."));
        return std::nullopt;
    }
    const workbook::Workbook book = workbook::Workbook::open(file);
    if (!Messages::question(QStringLiteral("Are You Sure To Location..."), QString(), true))
        return std::nullopt;
    std::vector<LocationImportRow> rows;
    if (!book.sheets().empty())
        rows = Read_Location_Rows(book.sheets().front());
    const LocationImportResult result = Import_Locations(db, rows);
    Messages::info(QStringLiteral("Successfully Imported..."));
    return result;
}

} // namespace zorv
