/*
 * Keeps the employees' rates and arrears through two pages built alike: a list on top of name
 * boxes and one amount box. Save_Rate and Save_Arrear differ only in the boxes, saver and refresh
 * they pass to saveEntry, which checks the right, reads the number, stores it and reloads the
 * list. No ids are kept in the form; the names in the boxes are resolved again whenever an action
 * needs them. Leaving a head box fetches the stored amount for the pair, and eventFilter opens the
 * lookups that fill the name boxes.
 */
#include "attendance/forms/tmsotf.h"
#include "attendance/forms/attendanceformsupport.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/context/typednumber.h"
#include "masters/forms/masterrights.h"
#include "payroll/leave/leaveledger.h"
#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookerror.h"
#include "security/forms/currentrights.h"
#include "ui/lookups.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

// The rate page and the arrear page of the rate-heads form: their lists, saves, the rate delete,
// the rate workbook, the automatic rates and the lookups of their four name boxes.
namespace zorv {

void TMSOTF::fillList(QTableWidget* list, const std::vector<attendance::ListRow>& rows)
{
    // Without the blocker, changing the rows under the current cell could emit currentCellChanged,
    // and the handler on DataGrid1 would overwrite the names in the entry boxes.
    QSignalBlocker block(list);
    list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(rows[size_t(r)].employee));
        list->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].head));
        // The rate or arrear as stored.
        auto* v = new QTableWidgetItem(leave::numberText(rows[size_t(r)].value));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        list->setItem(r, 2, v);
    }
}

void TMSOTF::Refresh_Grid()
{
    try {
        // The rows are fetched before fillList touches the table, so a failed query leaves the old
        // list standing.
        fillList(DataGrid1, attendance::rateList(session().payroll, MEMP_ID->text()));
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Refresh_Grid"));
    }
}

void TMSOTF::refreshAREAR_grid()
{
    try {
        fillList(AREAR_GRID, attendance::arrearList(session().payroll, MAREAR_EMP_NAME->text()));
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("refreshAREAR_grid"));
    }
}

// Returns true when the caller has to stop. The message is shown first, then the focus goes to the
// box at fault; any other focus word leaves it where it is.
bool TMSOTF::refuse(const attendance::EntryResult& r, QLineEdit* employee, QLineEdit* head)
{
    if (r.ok)
        return false;
    Messages::info(r.message);
    if (r.focus == QLatin1String("employee"))
        employee->setFocus();
    else if (r.focus == QLatin1String("head"))
        head->setFocus();
    return true;
}

// Shared save of both pages. procedure serves only to name the place in an error message, and
// field supplies the caption for the number check. False means that the entry was refused or
// failed, with the boxes left as typed.
bool TMSOTF::saveEntry(const char* procedure, QLineEdit* employee, QLineEdit* head, QLineEdit* value, const entry::Field& field,
                       const EntrySaver& save, const std::function<void()>& refresh)
{
    try {
        if (!mayWriteNow())
            return false;
        // The number the box's text begins with; only a figure beyond the amount limit is refused.
        const payroll::TypedNumber typed = payroll::typedNumber(value->text(), field.caption);
        if (!typed.ok) {
            Messages::info(typed.error);
            value->setFocus();
            return false;
        }
        // The saver gets the names as text and resolves them itself, so a name that fits no
        // employee or head comes back as a refusal in r.
        const attendance::EntryResult r = save(session().payroll, employee->text(), head->text(), typed.number);
        // Handled before refuse, which knows only the employee and head boxes and could not put
        // the focus on the amount.
        if (!r.ok && r.focus == QLatin1String("value")) {
            Messages::info(r.message);
            value->setFocus();
            return false;
        }
        if (refuse(r, employee, head))
            return false;
        // The employee stays in its box while amount and head are emptied, so that several heads
        // can be entered for one employee in a row. The refresh then still lists by that employee.
        value->clear();
        head->clear();
        refresh();
        head->setFocus();
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QString::fromLatin1(procedure));
        return false;
    }
}

bool TMSOTF::Save_Rate()
{
    return saveEntry("Command3_Click", MEMP_ID, MEDPS_ID, MRATE, attendance::rateField(), attendance::saveRate, [this] { Refresh_Grid(); });
}

bool TMSOTF::DeleteRecords(bool tellMissing)
{
    try {
        // Asks for the Delete right itself, because mayWriteNow covers only Edit.
        if (!mayWrite(attendanceRightsItem(), security::Right::Delete))
            return false;
        qint64 emp = 0, head = 0;
        const payroll::PayrollContext ctx = session().payroll;
        const attendance::EntryResult names = attendance::resolveNames(ctx.db, MEMP_ID->text(), MEDPS_ID->text(), &emp, &head);
        bool deleted = false;
        // The rate is looked up only when both names were resolved, since emp and head are not
        // usable before that. The test is for the presence of a rate, so a stored rate of 0 still
        // counts as one to delete.
        if (!names.ok || !attendance::rateOf(ctx.db, emp, head)) {
            // Silent when the caller passes false. Either way the boxes and the list are refreshed
            // below and the method returns false.
            if (tellMissing)
                Messages::info(QStringLiteral("Data Not Found"));
        } else {
            const attendance::EntryResult r = attendance::deleteRate(ctx, MEMP_ID->text(), MEDPS_ID->text());
            // A refused delete leaves the amount and the list untouched, unlike a missing rate.
            if (refuse(r, MEMP_ID, MEDPS_ID))
                return false;
            deleted = true;
        }
        MRATE->clear();
        Refresh_Grid();
        MEMP_ID->setFocus();
        return deleted;
    } catch (const std::exception& e) {
        Messages::error(e, objectName(), QStringLiteral("Command7_Click"));
        return false;
    }
}

bool TMSOTF::Import_Rates()
{
    try {
        if (!mayWriteNow())
            return false;
        const QString file = pickWorkbook(QStringLiteral("Import From Excel"), true);
        if (file.isEmpty())
            return false;
        attendance::RateImportResult r;
        {
            BusyPointer busy;
            r = attendance::importRates(session().payroll, attendance::firstSheet(file));
        }
        // Told before the result is tested, so unknown heads are named whether or not the import
        // went through. This is also why the message below may be empty.
        for (const QString& head : r.invalidHeads)
            Messages::critical(head);
        if (!r.ok) {
            if (!r.message.isEmpty())
                Messages::info(r.message);
            return false;
        }
        Refresh_Grid();
        // Rates beyond the amount limit are named.
        if (!r.problems.empty())
            Messages::info(attendance::problemText(r.problems));
        // Codes of no employee: told, and the workbook shown with column C marking their rows.
        if (!r.invalidCodes.empty()) {
            Messages::critical(QStringLiteral("Somme Invalid Employee Code Found....See In Column C"));
            workbook::showWorkbook(r.markedFile);
        }
        return true;
    } catch (const std::exception& e) {
        // A workbook that cannot be read included.
        showPlainFailure(e);
    }
    return false;
}

bool TMSOTF::Auto_Update_Rate()
{
    try {
        if (!mayWriteNow())
            return false;
        const payroll::PayrollContext ctx = session().payroll;
        attendance::AutoRateResult r;
        {
            BusyPointer busy;
            db::Transaction tx(ctx.db);
            r = attendance::Auto_Update_OT_Rate(ctx);
            // Reached only when the update returns normally; an exception skips the commit and
            // goes to the handler below. The inner block ends the transaction and the wait pointer
            // before any message is shown.
            tx.commit();
        }
        if (!r.done)
            Messages::info(r.message);
        Refresh_Grid();
        Messages::info(QStringLiteral("Rate updated."));
        return r.done;
    } catch (const std::exception& e) {
        showPlainFailure(e, FailureLayout::NumberThenDescription);
        return false;
    }
}

bool TMSOTF::Save_Arrear()
{
    return saveEntry("Command10_Click", MAREAR_EMP_NAME, MAREAR_EDPS, MAREAR_AMOUNT, attendance::arrearField(), attendance::saveArrear,
                     [this] { refreshAREAR_grid(); });
}

void TMSOTF::MEDPS_ID_Validate()
{
    // Emptied first, so that the rate of an earlier pair does not stay beside new names when one
    // of them is unknown or the pair has no rate.
    MRATE->clear();
    const db::Database db = session().payroll.db;
    const qint64 emp = attendance::employeeIdByName(db, MEMP_ID->text());
    const qint64 head = attendance::headIdByName(db, MEDPS_ID->text());
    if (emp > 0 && head > 0)
        if (const auto rate = attendance::rateOf(db, emp, head))
            MRATE->setText(leave::numberText(*rate));
}

void TMSOTF::MAREAR_EDPS_Validate()
{
    // As with the rates, the old amount goes first; the box is filled again only if both names are
    // known and an arrear is stored for them.
    MAREAR_AMOUNT->clear();
    const payroll::PayrollContext ctx = session().payroll;
    const qint64 emp = attendance::employeeIdByName(ctx.db, MAREAR_EMP_NAME->text());
    const qint64 head = attendance::headIdByName(ctx.db, MAREAR_EDPS->text());
    if (emp > 0 && head > 0)
        if (const auto arrear = attendance::arrearOf(ctx, emp, head))
            MAREAR_AMOUNT->setText(leave::numberText(*arrear));
}

void TMSOTF::lookUp(QLineEdit* box)
{
    const db::Database db = session().payroll.db;
    if (box == MEMP_ID || box == MAREAR_EMP_NAME) {
        Show_Employee_Help(box, box, box->text(), {});
        // The next box's typing opens its lookup at once.
        setLookupsActive(true);
    } else if (box == MEDPS_ID) {
        // Offers heads with ATT_COL_NO 0 that EMPS does not already hold for the employee. The
        // employee box is read at this moment, so it should be filled before the head is looked
        // up.
        Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), box->text(),
                  {QStringLiteral(" AND ATT_COL_NO = 0 AND ID NOT IN (SELECT EDPS_ID FROM EMPS WHERE EMP_ID = ?)"),
                   {attendance::employeeIdByName(db, MEMP_ID->text())}},
                  box, QStringLiteral("EDPS"));
    } else if (box == MAREAR_EDPS) {
        // Narrower than the rate page: only heads for which the employee has a row in EMPRATE can
        // be picked for an arrear.
        Func_Help(QStringLiteral("EDPS"), QStringLiteral("EDPS"), box->text(),
                  {QStringLiteral(" AND EDPS.ID IN (SELECT EDPS_ID FROM EMPRATE WHERE EMP_ID = ?)"),
                   {attendance::employeeIdByName(db, MAREAR_EMP_NAME->text())}},
                  box, QStringLiteral("EDPS"));
    }
}

// The focus event is only observed and still passed on, so the box receives it as usual. F2 in a
// line edit is consumed after the lookup.
bool TMSOTF::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a box of the arrear page turns lookups on.
    if (event->type() == QEvent::FocusIn && (watched == MAREAR_EMP_NAME || watched == MAREAR_EDPS))
        setLookupsActive(true);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) {
            lookUp(box);
            return true;
        }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv
