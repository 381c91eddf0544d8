/*
 * Shows the month's PF trust interest documents as a paged list and lets the user run interest,
 * print a member's statement, delete a document and store the trust's own rate. Form_Load_Event
 * reads the rate and the rows into m_rows, and Show_Page writes one page of them into the grid.
 * The actions find their target through keys kept in the grid cells, so cell filling and actions
 * must agree on the columns. A completed run, rate entry or deletion ends in Form_Load_Event, so
 * the screen is reread from the stored data. Exceptions caught in the handlers are reported
 * through Messages::error under the form's name.
 */
#include "pftrust/forms/pftrustforms.h"
#include "pftrust/forms/trustlist.h"
#include "ui/gridhelpers.h"
#include "ui/lookups.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/context/sqllists.h"
#include "masters/forms/masterkeys.h"
#include "pftrust/pftrustaccount.h"
#include "pftrust/pftrustinterest.h"
#include "pftrust/pftrustrate.h"
#include "security/forms/currentrights.h"
#include "ui/formguard.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace trustlist;

// ---- INTF ----

INTF::INTF()
    : MenuForm(QStringLiteral("INTF"))
{
    // The column order is a contract with the rest of the form: Show_Page fills by number,
    // printStatement reads the employee's key from column 1 and deleteDocument the document's key
    // from column 7. Moving a column means changing all three.
    grid = newGrid(body(), {QStringLiteral("SNo."), QStringLiteral("Emp Name"), QStringLiteral("Emp. Code"), QStringLiteral("Father Name"),
                            QStringLiteral("DOB"), QStringLiteral("Interest Amt."), QStringLiteral("Loan Amt"), QStringLiteral("ID")});
    // The loan amount and the document's id are kept in hidden columns.
    Set_Grid_Widths_Twips(grid, {500, 3000, 1900, 3000, 1650, 1820, 0, 0});
    LTOTAL_RECORDS = new QLabel(body());
    LTOTAL_RECORDS->setObjectName(QStringLiteral("LTOTAL_RECORDS"));
    auto* process = namedButton(body(), "Command1", QStringLiteral("&Process Interest"));
    auto* print = namedButton(body(), "Command4", QStringLiteral("&Print"));
    auto* del = namedButton(body(), "Command6", QStringLiteral("Delete"));
    auto* close = namedButton(body(), "Command3", QStringLiteral("&Close"));
    auto* find = namedButton(body(), "Command5", QStringLiteral("&Find"));
    // Never shown or laid out: it only carries the chosen name from the lookup to Find_Item, and
    // keeps it between searches.
    MFIND_TEXT = new QLineEdit(body());
    MFIND_TEXT->setObjectName(QStringLiteral("MFIND_TEXT"));
    MFIND_TEXT->hide();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {process, print, del, find, close})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addLayout(pageControls(body(), pages, "Command9", "Command10", [this](int p) { Show_Page(p); }));
    buttons->addWidget(LTOTAL_RECORDS);

    LTRUST_RATE = new QLabel(body());
    LTRUST_RATE->setObjectName(QStringLiteral("LTRUST_RATE"));
    MTRUST_RATE = new QLineEdit(body());
    MTRUST_RATE->setObjectName(QStringLiteral("MTRUST_RATE"));
    MTRUST_RATE->setMaximumWidth(80);
    auto* saveRate = namedButton(body(), "cmdSaveRate", QStringLiteral("Save &Rate"), false);
    LEPFO_RATE = new QLabel(body());
    LEPFO_RATE->setObjectName(QStringLiteral("LEPFO_RATE"));
    LRATE_ENTERED = new QLabel(body());
    LRATE_ENTERED->setObjectName(QStringLiteral("LRATE_ENTERED"));
    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(LTRUST_RATE);
    rateRow->addWidget(MTRUST_RATE);
    rateRow->addWidget(saveRate);
    rateRow->addSpacing(12);
    rateRow->addWidget(LEPFO_RATE);
    rateRow->addSpacing(12);
    rateRow->addWidget(LRATE_ENTERED);
    rateRow->addStretch();

    // Left out of the body's layout on purpose, as it floats over the list. It therefore needs its
    // geometry set by hand when the process button opens it.
    FPROCESSSALARY = new QGroupBox(body());
    FPROCESSSALARY->setObjectName(QStringLiteral("FPROCESSSALARY"));
    CALL_EMP_NAME = new QCheckBox(QStringLiteral("Select Employees"), FPROCESSSALARY);
    CALL_EMP_NAME->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    MALL_EMP_NAME = new QLineEdit(FPROCESSSALARY);
    MALL_EMP_NAME->setObjectName(QStringLiteral("MALL_EMP_NAME"));
    auto* run = namedButton(FPROCESSSALARY, "Command2", QStringLiteral("Process"));
    auto* hide = namedButton(FPROCESSSALARY, "Command11", QStringLiteral("Close"));
    auto* pv = new QVBoxLayout(FPROCESSSALARY);
    pv->addWidget(CALL_EMP_NAME);
    pv->addWidget(MALL_EMP_NAME);
    auto* ph = new QHBoxLayout;
    ph->addWidget(run);
    ph->addWidget(hide);
    pv->addLayout(ph);
    FPROCESSSALARY->hide();

    auto* v = new QVBoxLayout(body());
    v->addLayout(rateRow);
    v->addWidget(grid);
    v->addLayout(buttons);
    connect(saveRate, &QPushButton::clicked, this, &INTF::saveTrustRate);

    connect(process, &QPushButton::clicked, this, [this] {
        // Without the blocker, clearing a ticked box would emit toggled and open the employee
        // picker at once. Box and names are both reset so that a choice from an earlier run is not
        // carried into this one.
        const QSignalBlocker quiet(CALL_EMP_NAME);
        CALL_EMP_NAME->setChecked(false);
        MALL_EMP_NAME->clear();
        // The panel stands over the list at its own place and size.
        FPROCESSSALARY->setGeometry(px(1200), px(2160), px(8055), px(3135));
        // The grid is a sibling in the same body, so the panel has to be lifted above it to be
        // seen and clicked.
        FPROCESSSALARY->raise();
        FPROCESSSALARY->show();
    });
    // Ticking the box opens the picker of the employees' names; the names chosen land in the
    // box as a quoted list, and a picker left without a choice (or the box cleared) leaves it
    // blank and unticked.
    connect(CALL_EMP_NAME, &QCheckBox::toggled, this, [this] {
        // The picker is handed the check box and may change its tick. The blocker keeps such a
        // change from entering this handler again and opening a second picker.
        const QSignalBlocker quiet(CALL_EMP_NAME);
        db::Params p;
        QString sql = QStringLiteral("SELECT EMP_NAME FROM EMP WHERE EMP_ID > 0");
        // The filter extends the WHERE clause and puts its values in `p`, so it must be added
        // before ORDER BY, and `sql` and `p` must be passed on together.
        sql += payroll::userLocationFilter(session().payroll, p);
        Show_Select_Items(MALL_EMP_NAME, CALL_EMP_NAME, {sql + QStringLiteral(" ORDER BY EMP_NAME"), p});
    });
    connect(run, &QPushButton::clicked, this, &INTF::processInterest);
    connect(hide, &QPushButton::clicked, FPROCESSSALARY, &QWidget::hide);
    connect(print, &QPushButton::clicked, this, &INTF::printStatement);
    connect(find, &QPushButton::clicked, this, &INTF::Find_Item);
    connect(del, &QPushButton::clicked, this, &INTF::deleteDocument);
    connect(close, &QPushButton::clicked, this, &MenuForm::unload);

    // The keys of the paged lists: Enter moves on from every control, Page Down and Page Up turn
    // the pages, and an apostrophe is typed as a back-quote.
    auto* keys = new MasterKeys(this);
    keys->backQuote = true;
    keys->enterOnLists = true;
    // The page keys click the buttons rather than call Show_Page, so they take the same path as
    // the mouse and do nothing while a button is disabled.
    keys->preview = [this](QKeyEvent* e) {
        return pageKey(e, pages.next, [this] { pages.next->click(); }, pages.previous, [this] { pages.previous->click(); });
    };
}

// Serves the first load, a change of session and the refresh after an action. The rate controls
// are filled first and the list last, so an exception on the way leaves the later controls as they
// were.
void INTF::Form_Load_Event()
{
    try {
        const payroll::PayrollContext& c = session().payroll;
        // The year after is cut to two digits and padded with a zero: a start in 2024 gives
        // 2024-25, and one in 2099 gives 2099-00.
        LTRUST_RATE->setText(QStringLiteral("Trust's Interest Rate %1-%2 (% a year) :")
                                 .arg(c.fyStart.year())
                                 .arg((c.fyStart.year() + 1) % 100, 2, 10, QLatin1Char('0')));
        const auto declared = pftrust::declaredRate(c.db, c.fyStart);
        // The C locale writes the decimal point as a dot whatever the system's settings, and 'g'
        // drops trailing zeros: 8.50 is shown as 8.5. With no declared rate the box is blank.
        MTRUST_RATE->setText(declared ? QLocale::c().toString(declared->rate, 'g', 15) : QString());
        LEPFO_RATE->setText(pftrust::epfoFloorText(c.fyStart));
        LRATE_ENTERED->setText(declared ? pftrust::declaredRateText(declared)
                                        : QStringLiteral("No rate of the trust entered: the EPFO rate of the year is credited"));
        m_rows = pftrust::interestDocuments(session().payroll, session().payroll.monthStart);
        LTOTAL_RECORDS->setText(m_rows.isEmpty() ? QStringLiteral("0 Record") : QStringLiteral("%1 Record(s)").arg(m_rows.size()));
        // A reload stays on the page being viewed, and the first load, when the page is still 0,
        // asks for page 1. If deletions have shortened the list, turnTo brings the number back
        // into range.
        Show_Page(pages.page > 0 ? pages.page : 1);
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("INTF"), QStringLiteral("Form_Load_Event"));
    }
}

void INTF::Show_Page(int page)
{
    // `i` is the row in the grid and `k` the index in the whole list, so serial numbers run on
    // across pages: with 22 rows a page, the first row of page 2 has k = 22 and shows 23. Numbers
    // below 10 get a leading zero.
    showPage(grid, pages, m_rows, page, [this](int i, int k, const pftrust::InterestDocumentRow& r) {
        setCell(grid, i, 0, QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0')));
        // The employee's id travels under the name as the cell's key; printStatement reads it back
        // from here.
        setCell(grid, i, 1, r.empName, r.empId);
        setCell(grid, i, 2, r.empCode);
        setCell(grid, i, 3, r.father);
        setCell(grid, i, 4, r.dob.isValid() ? r.dob.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        setCell(grid, i, 5, QString::number(r.interest, 'g', 15));   // the amount as a plain number
        setCell(grid, i, 6, QString::number(r.loan, 'f', 2));
        setCell(grid, i, 7, QString::number(r.id), r.id);
    });
}

void INTF::Find_Item()
{
    // A lookup left without a choice keeps the name found before, which is sought again.
    QLineEdit id;
    // The id box is a throwaway that the lookup requires; the search below goes by name alone.
    // Where two members share a name, the first in list order is selected.
    Show_Employee_Help(MFIND_TEXT, &id, QString(),
                       {QStringLiteral(" AND EMP_ID IN (SELECT EMP_ID FROM PFTRUST WHERE EMP_ID > 0)"), {}});
    locateName(m_rows, MFIND_TEXT->text().trimmed(), pages.page, grid, [this](int p) { Show_Page(p); });
}

// Runs in three stages: turn the typed names into employee ids, run the interest, then offer to
// delete the stale documents the run reports. An exception leaves the panel open with the names
// still in it.
void INTF::processInterest()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuInterest), security::Right::Add))
        return;
    const payroll::PayrollContext& c = session().payroll;
    if (!Messages::question(QStringLiteral("Are You Sure To Refresh Record For The Month of  :")
                            + QLocale(QLocale::English).toString(c.monthStart, QStringLiteral("MMMM-yy"))))
        return;
    try {
        // The employees named in the box ('a','b'); a blank box runs over every employee.
        QStringList names;
        for (QString n : MALL_EMP_NAME->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            n = n.trimmed();
            // Strips one pair of quotes: 'RAM' has 5 characters, and mid(1, 3) gives RAM. The
            // length test keeps a lone quote from counting as both opening and closing one. A name
            // typed without quotes is taken as it is.
            if (n.size() >= 2 && n.startsWith(QLatin1Char('\'')) && n.endsWith(QLatin1Char('\'')))
                n = n.mid(1, n.size() - 2);
            names << n;
        }
        QList<int> chosen;
        if (!names.isEmpty()) {
            // Names must match exactly, case included. A name shared by several employees chooses
            // all of them, and a name that matches nobody is dropped if others match.
            for (const auto& [id, name] : pftrust::interestEmployees(c))
                if (names.contains(name))
                    chosen << id;
            // An empty list would mean every employee, so mistyped names would start a run for the
            // whole trust; the 0 prevents that.
            if (chosen.isEmpty())
                chosen << 0;   // names of no employee: nobody is chosen
        }
        const pftrust::InterestResult r = pftrust::runInterest(c, {c.monthStart, chosen});
        // A run refused after the question ends as any other: the panel hidden, the list reread.
        if (r.status != pftrust::InterestStatus::Done)
            Messages::info(r.message);
        if (r.status == pftrust::InterestStatus::Done && !r.stale.isEmpty()) {
            QString text = QStringLiteral("Some Employee's Interest Has Been Wrongly Processed in Current Month...\n");
            // Names and ids are gathered in the same loop, so the documents deleted are exactly
            // those listed in the question.
            QList<qint64> ids;
            for (const pftrust::StaleDocument& s : r.stale) {
                text += QStringLiteral("\n") + s.empName;
                ids << s.id;
            }
            text += QStringLiteral("\nDo You Want To Delete Them ?");
            if (Messages::question(text))
                pftrust::deleteInterestDocuments(c, ids);
        }
        FPROCESSSALARY->hide();
        Form_Load_Event();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("INTF"), QStringLiteral("Command2_Click"));
    }
}

// Saves in two steps: the first call stores the rate or reports why not, and only a rate below the
// floor is sent again, with `true`, once the user agrees. Declining leaves the typed rate in the
// box and the list untouched.
void INTF::saveTrustRate()
{
    try {
        const payroll::PayrollContext& c = session().payroll;
        pftrust::RateEntryResult r = pftrust::saveDeclaredRate(c, MTRUST_RATE->text());
        if (r.status == pftrust::RateEntry::BelowFloor) {
            if (!Messages::question(r.message, {}, false))
                return;
            r = pftrust::saveDeclaredRate(c, MTRUST_RATE->text(), true);
        }
        // Covers a refusal of either call. The focus returns to the box so the entry can be
        // corrected.
        if (r.status != pftrust::RateEntry::Saved) {
            Messages::info(r.message);
            MTRUST_RATE->setFocus();
            return;
        }
        Form_Load_Event();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("INTF"), QStringLiteral("cmdSaveRate_Click"));
    }
}

void INTF::printStatement()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuInterest), security::Right::Print))
        return;
    try {
        // An empty row of the page has no employee: its statement holds the company alone.
        const int empId = int(rowKey(grid, grid->currentRow(), 1).value_or(0));
        // The lambda limits the life of `busy` to the building of the statement, so it is gone
        // before a message is shown or the file opened.
        const pftrust::AccountResult r = [&] {
            const BusyPointer busy;
            return pftrust::interestStatement(session().payroll, empId);
        }();
        if (r.status != pftrust::AccountStatus::Done) {
            Messages::info(r.message);
            return;
        }
        // Relies on a Done result carrying at least one file, since front() may not be called on
        // an empty list.
        services().openFile(r.files.front());   // says where the statement is when no program opens it
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("INTF"), QStringLiteral("Command4_Click"));
    }
}

void INTF::deleteDocument()
{
    if (!security::checkRight(QLatin1String(pftrust::kMenuInterest), security::Right::Delete))
        return;
    if (!Messages::question(QStringLiteral("Are You Sure To Delete..."), {}, false))
        return;
    // The key is the document's id, not the employee's, so one deletion removes the selected
    // document alone.
    try {
        // An empty row of the page deletes nothing; the list is reloaded either way.
        if (const std::optional<qint64> id = rowKey(grid, grid->currentRow(), 7))
            pftrust::deleteInterestDocuments(session().payroll, {*id});
        Form_Load_Event();
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("INTF"), QStringLiteral("Command6_Click"));
    }
}

} // namespace zorv
