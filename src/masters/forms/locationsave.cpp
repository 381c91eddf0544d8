#include "masters/forms/locationsave.h"
#include "foundation/common/messages.h"
#include "ui/formguard.h"

#include <optional>

namespace zorv {

namespace {

const RightsSource*& rightsSource()
{
    static const RightsSource* source = nullptr;
    return source;
}

} // namespace

void setLocationRightsSource(const RightsSource* source)
{
    rightsSource() = source;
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
    const bool granted = locationRightGranted(locationRights(userName), right);
    if (!granted)
        Messages::info(locationRightRefusedText());
    return granted;
}

bool Location_Name_Taken(const db::Database& db, qint64 id, const QString& name)
{
    if (!locationNameTaken(db, id, name))
        return false;
    Messages::info(QStringLiteral("Duplicate Location..."));
    return true;
}

LocationSaveResult Save_Location(const db::Database& db, LocationFields& f)
{
    const LocationSaveResult result = saveLocation(db, f);
    if (!result.message.isEmpty())
        Messages::info(result.message);
    return result;
}

LocationImportResult Import_Locations(const db::Database& db, const std::vector<LocationImportRow>& rows)
{
    return importLocations(
        db, rows, [](const QString& question) { return Messages::question(question, QString(), false); },
        [](const QString& refusal) { Messages::info(refusal); });
}

std::optional<LocationImportResult> Import_Location_File(const db::Database& db, const QString& file)
{
    if (file.trimmed().isEmpty())
        return std::nullopt;
    if (const QString refusal = locationFileRefusal(file); !refusal.isEmpty()) {
        Messages::info(refusal);
        return std::nullopt;
    }
    // The hourglass from the opening of the workbook to the end of the rows; not over the
    // closing box.
    std::optional<BusyPointer> busy(std::in_place);
    const std::vector<LocationImportRow> rows = readLocationWorkbook(file);
    if (!Messages::question(QStringLiteral("Are You Sure To Location..."), QString(), true))
        return std::nullopt;
    const LocationImportResult result = Import_Locations(db, rows);
    busy.reset();
    Messages::info(QStringLiteral("Successfully Imported..."));
    return result;
}

} // namespace zorv
