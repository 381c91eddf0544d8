/*
 * Describes the location list to the shared list form: the query, its columns, the usage check,
 * the Find lookup and the name of the edit form. The constructor hands this specification to the
 * base class and adds no behaviour.
 */
#include "masters/forms/loc2f.h"
#include "masters/forms/locationsave.h"

namespace zorv {

namespace {

ListFormSpec locationListSpec()
{
    ListFormSpec s;
    s.listSql = QStringLiteral("SELECT ID,LOCATION,ADDRESS,CITY_NAME,STATE_NAME FROM VLOCATION ORDER BY LOCATION");
    s.columns = {{QStringLiteral("ID"), 0},
                 {QStringLiteral("Location"), 36},
                 {QStringLiteral("Address"), 20},
                 {QStringLiteral("City"), 20},
                 {QStringLiteral("State"), 20}};
    // Counts from 1 and includes the hidden ID column, so 2 is LOCATION.
    s.locateColumn = 2;
    s.usage = locationUsage();
    s.table = QStringLiteral("LOCATION");
    s.findField = QStringLiteral("LOCATION");
    s.findTable = QStringLiteral("LOCATION");
    s.findCaption = QStringLiteral("Find Location...");
    s.editForm = QStringLiteral("LOCF");
    return s;
}

} // namespace

LOC2F::LOC2F(QWidget* parent)
    : List_Edit_Form_Pair(QStringLiteral("LOC2F"), locationListSpec(), parent)
{
}

} // namespace zorv

#include "moc_loc2f.cpp"
