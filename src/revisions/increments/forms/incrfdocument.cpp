/*
 * Runs the document page of the increment form, from a blank or stored document through grid entry
 * and the arrear preview to the save, along with the letter attached to the document. The boxes
 * and cells are the working copy: pageDocument() and gridLines() read them back into a Document
 * for the preview and for the save. m_documentId is 0 for a new document, and it also picks the
 * letter and the right needed to save. m_gridEmployee remembers whose structure was last loaded,
 * so the grids are not refilled needlessly. Clear_Item() resets both and therefore has to run
 * before a document is put on the page.
 */
#include "revisions/increments/forms/incrf.h"
#include "foundation/context/settingvalues.h"
#include "revisions/increments/forms/incrfcells.h"
#include "foundation/common/messages.h"
#include "foundation/entry/entryvalues.h"
#include "foundation/money/money.h"
#include "revisions/increments/incrementletters.h"
#include "security/forms/currentrights.h"
#include "ui/entryboxes.h"
#include "ui/lookups.h"
#include "ui/masterhelpers.h"
#include "ui/uiservices.h"

#include <QAbstractButton>
#include <QComboBox>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTableWidget>

namespace zorv {

using namespace revisions::increments;
using namespace incrforms;

// Puts the page back to a document with id 0. MMODE and the enabled state of the boxes are left
// alone, so New_Record() and Edit_Record() each set them afterwards.
void INCRF::Clear_Item()
{
    m_documentId = 0;
    // Without this reset, choosing the same employee for the next new document would make
    // Validate_Employee() return early and leave the grids empty.
    m_gridEmployee = 0;
    for (QLineEdit* b : {MFIELD_ID, MDOC_NO, MEMP_ID, MEMP_CODE, MDESIG_ID, MREMARK, MAREAR_DAYS, MDOC_DATE, MEFFECT_DATE, MDOJ,
                         MEMP_KEY, METOT_OLD, METOT_NEW, METOT_INCR, MDTOT_OLD, MDTOT_NEW, MDTOT_INCR, MYTOT_OLD, MYTOT_NEW,
                         MYTOT_INCR, MAREAR_AMOUNT})
        b->clear();
    MMNTH->setCurrentIndex(-1);
    for (QTableWidget* g : {GRID_12BA, DED_GRID, REMB_GRID, AREAR_GRID})
        g->setRowCount(0);
    SSTab2->setCurrentIndex(0);
    // Has to follow the reset of m_documentId, because the letter is looked up by that id.
    LoadAttachments();
}

void INCRF::New_Record()
{
    if (!allowed(int(security::Right::Add)))
        return;
    Clear_Item();
    MMODE = QStringLiteral("A");
    ladd_modify->setText(QStringLiteral("Add New ") + (LTITLE ? LTITLE->text() : QString()));
    MDOC_NO->setText(QString::number(nextDocumentNumber(session().payroll.db)));
    MDOC_DATE->setText(session().loginDate);
    // Edit_Record() disables these same three boxes, so a new document has to enable them again.
    for (QLineEdit* b : {MDOC_DATE, MEFFECT_DATE, MEMP_ID})
        b->setEnabled(true);
    showDocumentPage(true);
    MDOC_DATE->setFocus();
}

void INCRF::Edit_Record()
{
    if (!allowed(int(security::Right::Edit)))
        return;
    const int row = LIST->currentRow();
    // Column 0 of the list holds the document's id as text. No current row, a missing cell or text
    // that is no number gives 0, and openDocument() decides what comes of it.
    const int id = row >= 0 && LIST->item(row, 0) ? LIST->item(row, 0)->text().toInt() : 0;
    const auto d = openDocument(session().payroll, id);
    if (!d) {
        Messages::info(QStringLiteral("Invalid Record"));
        return;
    }
    // Clears only once the document has been read, so a failed opening leaves the page as it was.
    // It must also come before the id and boxes are set, since it would wipe them.
    Clear_Item();
    MMODE = QStringLiteral("M");
    m_documentId = d->id;
    MFIELD_ID->setText(QString::number(d->id));
    MDOC_NO->setText(QString::number(d->docNo));
    MDOC_DATE->setText(dateText(d->docDate));
    MEFFECT_DATE->setText(dateText(d->effectDate));
    MREMARK->setText(d->remark);
    MAREAR_DAYS->setText(QString::number(d->arrearDays));
    // The month is named in English whatever the machine's locale, so month 3 becomes March. The
    // year is not shown; arrearMonth() works the date out again from the name through
    // monthOfYear().
    if (d->arrearMonth.isValid())
        MMNTH->setCurrentText(QLocale(QLocale::English).monthName(d->arrearMonth.month()));
    else
        MMNTH->setCurrentIndex(-1);
    MDESIG_ID->setText(designationName(session().payroll.db, d->desigId));
    // When the employee cannot be read, his boxes stay blank from Clear_Item() and pageDocument()
    // then gives employee 0.
    if (const auto e = employeeById(session().payroll, d->employeeId)) {
        MEMP_ID->setText(e->name);
        MEMP_CODE->setText(e->code);
        MDOJ->setText(dateText(e->doj));
        MEMP_KEY->setText(QString::number(e->id));
    }
    // A stored document shows its own saved lines, not the employee's present structure.
    fillGrid(Side::Earnings, d->earnings);
    fillGrid(Side::Deductions, d->deductions);
    fillGrid(Side::Reimbursements, d->reimbursements);
    // Comes after the dates, days, month and grids are in place, because the preview reads the
    // whole page back through pageDocument().
    Refresh_Arear_Grid();
    // Clear_Item() already ran this with id 0, so it is run again for the opened document's
    // letter.
    LoadAttachments();
    ladd_modify->setText(QStringLiteral("Modify ") + (LTITLE ? LTITLE->text() : QString()));
    for (QLineEdit* b : {MDOC_DATE, MEFFECT_DATE, MEMP_ID})
        b->setEnabled(false);
    showDocumentPage(true);
    MREMARK->setFocus();
}

// Turns the name in the box into an employee and loads his structure, for a new document only. On
// a stored document the employee stays as saved.
void INCRF::Validate_Employee()
{
    if (MMODE != QLatin1String("A"))
        return;
    // A blank name is no employee's either.
    if (MEMP_ID->text().trimmed().isEmpty()) {
        Messages::info(QStringLiteral("Invalid Employee..."));
        MEMP_ID->setFocus();
        return;
    }
    // The employee picked in the lookup while the box still shows his name (of two employees of
    // one name, the one picked); otherwise the employee of the name typed.
    std::optional<EmployeeFacts> e;
    // Names are compared without regard to case or extra spaces, so "ram  KUMAR" still fits a
    // picked "Ram Kumar". Once the text differs, the key no longer counts and the name is looked
    // up instead.
    if (const int picked = MEMP_KEY->text().toInt(); picked > 0)
        if (auto chosen = employeeById(session().payroll, picked);
            chosen && chosen->name.simplified().compare(MEMP_ID->text().simplified(), Qt::CaseInsensitive) == 0)
            e = chosen;
    if (!e)
        e = employeeByName(session().payroll, MEMP_ID->text());
    if (!e) {
        Messages::info(QStringLiteral("Invalid Employee..."));
        MEMP_ID->setFocus();
        return;
    }
    // Leaving the box again with the same employee must not reload the grids, as that would
    // discard the New Amounts already typed.
    if (m_gridEmployee == e->id)
        return;
    m_gridEmployee = e->id;
    // Written before the grids are filled, because Refresh_grid_Earning_Ded() takes the employee
    // from this box.
    MEMP_KEY->setText(QString::number(e->id));
    MEMP_CODE->setText(e->code);
    Refresh_grid_Earning_Ded();
}

// Replaces the lines of all three grids with the employee's structure, so typed amounts and added
// heads are lost.
void INCRF::Refresh_grid_Earning_Ded()
{
    const int emp = MEMP_KEY->text().toInt();
    const db::Database& db = session().payroll.db;
    fillGrid(Side::Earnings, structureLines(db, emp, Side::Earnings));
    fillGrid(Side::Deductions, structureLines(db, emp, Side::Deductions));
    fillGrid(Side::Reimbursements, structureLines(db, emp, Side::Reimbursements));
    Refresh_Arear_Grid();
}

QTableWidget* INCRF::grid(Side side) const
{
    switch (side) {
    case Side::Earnings: return GRID_12BA;
    case Side::Deductions: return DED_GRID;
    case Side::Reimbursements: return REMB_GRID;
    }
    // Reached only by a value outside the three sides; callers count on getting one of the grids
    // above.
    return nullptr;
}

void INCRF::fillGrid(Side side, const std::vector<GridLine>& lines)
{
    QTableWidget* g = grid(side);
    // Keeps the grid's change signals from firing for each cell while the rows are only half
    // built.
    const QSignalBlocker block(g);
    g->setRowCount(0);
    for (const GridLine& l : lines) {
        const int row = g->rowCount();
        g->insertRow(row);
        // The line number is padded to two digits: row 0 shows 01 and row 11 shows 12.
        auto* no = new QTableWidgetItem(QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0')));
        auto* head = new QTableWidgetItem(l.head);
        auto* old = new QTableWidgetItem(amountText(l.oldAmount));
        for (QTableWidgetItem* i : {no, head, old})
            i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        g->setItem(row, ColNo, no);
        g->setItem(row, ColHead, head);
        g->setItem(row, ColOld, old);
        // Full digits matter because gridLines() reads the amount back from this text:
        // 6066.66666666667 would return as 6066.67 if shown with two decimals. A line without an
        // amount is blank, which is kept apart from 0.
        g->setItem(row, ColNew, new QTableWidgetItem(l.newAmount ? fullNumberText(*l.newAmount) : QString()));   // as stored
        g->setItem(row, ColIncrement, new QTableWidgetItem(amountText(l.increment())));
        g->item(row, ColIncrement)->setFlags(g->item(row, ColIncrement)->flags() & ~Qt::ItemIsEditable);
        // The head's id travels as text in its own column, so that gridLines() can restore it.
        g->setItem(row, ColId, new QTableWidgetItem(QString::number(l.headId)));
    }
    // The grid stands on its New Amount column, the one the user edits.
    if (g->rowCount() > 0)
        g->setCurrentCell(0, ColNew);
    showTotals(side);
}

void INCRF::showTotals(Side side)
{
    double totalOld = 0, totalNew = 0, totalIncrement = 0;
    for (const GridLine& l : gridLines(side)) {
        totalOld += l.oldAmount;
        // Each New Amount is rounded before adding, so the total agrees with the lines at two
        // decimals: two lines of 100.004 give 200.00, not 200.01. A blank amount adds 0.
        totalNew += money::twoDecimals(l.newAmount.value_or(0));
        totalIncrement += l.increment();
    }
    // The rows must stand in the order of the Side values, since int(side) picks the row. Within a
    // row the order is old, new, increment.
    QLineEdit* const boxes[3][3] = {{METOT_OLD, METOT_NEW, METOT_INCR}, {MDTOT_OLD, MDTOT_NEW, MDTOT_INCR}, {MYTOT_OLD, MYTOT_NEW, MYTOT_INCR}};
    QLineEdit* const* b = boxes[int(side)];
    b[0]->setText(amountText(totalOld));
    b[1]->setText(amountText(totalNew));
    b[2]->setText(amountText(totalIncrement));
}

// Rebuilds the lines from the cell texts. The Increment cell is not read, as GridLine works that
// figure out itself.
std::vector<GridLine> INCRF::gridLines(Side side) const
{
    std::vector<GridLine> out;
    QTableWidget* g = grid(side);
    for (int row = 0; row < g->rowCount(); ++row) {
        GridLine l;
        l.headId = g->item(row, ColId) ? g->item(row, ColId)->text().toInt() : 0;
        l.head = g->item(row, ColHead) ? g->item(row, ColHead)->text() : QString();
        // The cell holds two decimals, so the old amount comes back at that precision. A blank
        // cell counts as 0.
        l.oldAmount = g->item(row, ColOld) ? typedAmount(g->item(row, ColOld)->text()).value_or(0) : 0;
        // A blank cell stays "no amount", while a typed 0 becomes an amount of 0.
        l.newAmount = g->item(row, ColNew) ? typedAmount(g->item(row, ColNew)->text()) : std::nullopt;
        out.push_back(l);
    }
    return out;
}

QDate INCRF::arrearMonth() const
{
    return monthOfYear(session().payroll, MMNTH->currentText());
}

// Reads the page without refusing anything. A figure beyond the amount limit becomes 0 here, which
// is why Save_Record() tests the boxes and cells before calling this.
Document INCRF::pageDocument() const
{
    Document d;
    d.id = m_documentId;
    d.docNo = int(typedAmount(MDOC_NO->text()).value_or(0));
    d.docDate = boxDate(MDOC_DATE);
    d.effectDate = boxDate(MEFFECT_DATE);
    // The employee is the one the name box shows: none when it is blank.
    d.employeeId = MEMP_ID->text().trimmed().isEmpty() ? 0 : MEMP_KEY->text().toInt();
    d.remark = MREMARK->text();
    // A designation name that is not found gives id 0.
    d.desigId = designationId(session().payroll.db, MDESIG_ID->text()).value_or(0);
    // Arrear days are whole days, read as the number the box begins with; a fraction typed is cut
    // to its whole days.
    d.arrearDays = int(payroll::leadingNumber(MAREAR_DAYS->text()));
    d.arrearMonth = arrearMonth();
    d.earnings = gridLines(Side::Earnings);
    d.deductions = gridLines(Side::Deductions);
    d.reimbursements = gridLines(Side::Reimbursements);
    return d;
}

void INCRF::Validate_Arrear_Month()
{
    if (!boxDate(MEFFECT_DATE).isValid()) {
        Messages::info(QStringLiteral("Please enter the Effective From Date."));
        MEFFECT_DATE->setFocus();
        return;
    }
    // The days go in first, because the preview takes them from the box.
    fillArrearDays();
    Refresh_Arear_Grid();
}

// A count once shown is treated like one the user typed: if the box holds 10, choosing another
// month leaves 10 until the box is blanked or set to 0.
void INCRF::fillArrearDays()
{
    const QDate effect = boxDate(MEFFECT_DATE);
    const QDate month = arrearMonth();
    // A count already in the box (not 0) stays as the user gave it.
    if (!effect.isValid() || !month.isValid() || payroll::leadingNumber(MAREAR_DAYS->text()) != 0)
        return;
    // The days from the effective date to the start of the month the arrear is paid in: a
    // negative count when the increment starts later, which pays no arrear.
    MAREAR_DAYS->setText(QString::number(proposedArrearDays(session().payroll, effect, month)));
}

// Rebuilds the arrear page with one row for each earnings line, in the same order. It has to be
// called again after an earnings amount, date, day count or month changes.
void INCRF::Refresh_Arear_Grid()
{
    const Document d = pageDocument();
    const ArrearPreview p = previewArrear(session().payroll, d);
    const std::vector<GridLine> lines = gridLines(Side::Earnings);
    AREAR_GRID->setRowCount(int(lines.size()));
    for (int i = 0; i < int(lines.size()); ++i) {
        const GridLine& l = lines[size_t(i)];
        double arrear = 0;
        // Arrears are matched to lines by head name, exactly as spelt. A head the preview does not
        // list shows 0.
        for (const auto& [head, amount] : p.heads)
            if (head == l.head)
                arrear = amount;
        AREAR_GRID->setItem(i, 0, new QTableWidgetItem(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
        AREAR_GRID->setItem(i, 1, new QTableWidgetItem(l.head));
        AREAR_GRID->setItem(i, 2, new QTableWidgetItem(l.newAmount ? amountText(*l.newAmount) : QString()));
        AREAR_GRID->setItem(i, 3, new QTableWidgetItem(amountText(l.oldAmount)));
        AREAR_GRID->setItem(i, 4, new QTableWidgetItem(fullNumberText(arrear)));
    }
    // The total is the preview's own figure, not a sum of the rows shown.
    MAREAR_AMOUNT->setText(fullNumberText(p.total));
}

void INCRF::Add_new_Head(Side side)
{
    const LookupRequest request{QStringLiteral("EDPS"), QStringLiteral("EDPS"), {}, {}, QStringLiteral("EDPS"),
                                {headCondition(side) + (side == Side::Reimbursements ? QStringLiteral(" AND REM = 1") : QString()), {}}};
    const LookupResult chosen = askLookup(LookupKind::OneColumn, request, lookupAskerFor(grid(side)));
    if (chosen.value.trimmed().isEmpty())
        return;
    const auto head = headForSide(session().payroll.db, chosen.value, side);
    if (!head) {
        Messages::info(QStringLiteral("Invalid EDPS..."));
        return;
    }
    // Only this side's grid is searched, ignoring case. Names must not repeat among the earnings,
    // since the arrear page matches amounts by name.
    std::vector<GridLine> lines = gridLines(side);
    for (const GridLine& l : lines)
        if (l.head.compare(head->head, Qt::CaseInsensitive) == 0) {
            Messages::info(QStringLiteral("Already exists..."));
            return;
        }
    // The head takes a new last line, numbered by its place, with its amounts empty; the other
    // lines and the totals stay as they are.
    QTableWidget* g = grid(side);
    const QSignalBlocker block(g);
    const int row = g->rowCount();
    g->insertRow(row);
    const auto fixed = [](const QString& text) {
        auto* i = new QTableWidgetItem(text);
        i->setFlags(i->flags() & ~Qt::ItemIsEditable);
        return i;
    };
    g->setItem(row, ColNo, fixed(QStringLiteral("%1").arg(row + 1, 2, 10, QLatin1Char('0'))));
    g->setItem(row, ColHead, fixed(head->head));
    // Read back, this blank counts as an old amount of 0, while the blank New Amount below means
    // none has been given.
    g->setItem(row, ColOld, fixed(QString()));
    g->setItem(row, ColNew, new QTableWidgetItem(QString()));
    g->setItem(row, ColIncrement, fixed(QString()));
    g->setItem(row, ColId, new QTableWidgetItem(QString::number(head->headId)));
    g->setCurrentCell(row, ColNew);
    g->setFocus();
}

// Takes the current line off the page after a question naming its head. Nothing is stored here;
// the next save is given the lines still in the grid.
void INCRF::Delete_Head(Side side)
{
    QTableWidget* g = grid(side);
    const int row = g->currentRow();
    // With no line selected the current row is -1, and there is nothing to ask about.
    if (row < 0 || !g->item(row, ColHead))
        return;
    if (!Messages::question(QStringLiteral("Are You Sure To Delete.....") + g->item(row, ColHead)->text()))
        return;
    g->removeRow(row);
}

// Checks run from the right to save, through employee, designation, dates and figures, to
// saveDocument(), which applies its own rules last. A refusal by saveDocument() leaves the page
// open with its entries.
void INCRF::Save_Record()
{
    const bool adding = m_documentId == 0;
    if (!allowed(int(adding ? security::Right::Add : security::Right::Edit)))
        return;
    // A name typed but not yet resolved still has key 0, which pageDocument() would pass on as no
    // employee.
    if (adding && MEMP_KEY->text().toInt() == 0 && !MEMP_ID->text().trimmed().isEmpty())
        Validate_Employee();
    if (!Check_Master_Value(session().payroll.db, QStringLiteral("DESIG"), MDESIG_ID->text(), QStringLiteral("Designation"))) {
        MDESIG_ID->setFocus();
        return;
    }
    // A day of the calendar no payroll holds is refused by its box's name; a box that holds no
    // date is left to the save's own checks.
    if (!readDateBoxOrMissing(MDOC_DATE) || !readDateBoxOrMissing(MEFFECT_DATE))
        return;
    // A figure beyond the amount limit is refused by its box or cell (a New Amount by its head),
    // nothing saved.
    if (!readTypedNumber(MDOC_NO, QStringLiteral("Doc No.")) || !readTypedNumber(MAREAR_DAYS, QStringLiteral("No. of Arrear Days")))
        return;
    // All three grids are tested before anything is saved, because gridLines() would quietly read
    // a refused figure as 0.
    for (Side side : {Side::Earnings, Side::Deductions, Side::Reimbursements}) {
        QTableWidget* g = grid(side);
        for (int row = 0; row < g->rowCount(); ++row) {
            if (!g->item(row, ColNew) || !g->item(row, ColHead))
                continue;
            const payroll::TypedNumber amount = typedAmountOf(g->item(row, ColNew)->text(), g->item(row, ColHead)->text());
            if (!amount.ok) {
                focusOnPage(g);
                g->setCurrentCell(row, ColNew);
                Messages::info(amount.error);
                return;
            }
        }
    }
    const SaveResult r = saveDocument(session().payroll, pageDocument(), rights());
    if (!r.ok()) {
        if (r.status == SaveStatus::NoArrearMonth || r.status == SaveStatus::TooManyArrearDays) {
            // Tab 3 holds the arrear boxes; it is brought forward first so that the focused box
            // can be seen.
            SSTab2->setCurrentIndex(3);
            MAREAR_DAYS->setFocus();
        }
        // A missing date or employee: the focus to the box at fault.
        if (r.status == SaveStatus::NoDocDate)
            MDOC_DATE->setFocus();
        else if (r.status == SaveStatus::NoEffectDate)
            MEFFECT_DATE->setFocus();
        else if (r.status == SaveStatus::NoEmployee)
            MEMP_ID->setFocus();
        Messages::info(r.message);
        return;
    }
    m_lastName = MEMP_ID->text();
    Close_Document();
}

// Leaves the page without saving or asking. Save_Record() ends here too, so the list is read again
// and shows the saved document.
void INCRF::Close_Document()
{
    // A blank name box leaves the remembered name as it was.
    if (!MEMP_ID->text().isEmpty())
        m_lastName = MEMP_ID->text();
    showDocumentPage(false);
    Refresh_All_Grid();
    LIST->setFocus();
}

// Shows the open, delete and path controls only when the current document has a letter. It has to
// run after each change of document or letter.
void INCRF::LoadAttachments()
{
    const bool has = hasLetter(session().payroll, m_documentId);
    for (const char* name : {"CMDOPENJPG", "cmdDeleteJPGFile"})
        if (QAbstractButton* b = button(QLatin1String(name)))
            b->setVisible(has);
    LJPG->setVisible(has);
    LJPG->setText(has ? letterPath(session().payroll, m_documentId) : QString());
}

void INCRF::Attach_Letter()
{
    if (!allowed(int(security::Right::Edit)))
        return;
    // The dialog opens on the name "*.jpg" with no filter or caption of its own.
    const QString file = services().chooseOpenFile(this, QString(), QString(), QStringLiteral("*.jpg"));
    if (file.trimmed().isEmpty())
        return;
    // Only the last three characters are compared, in upper case: "scan.jpg" and "scan.JPG" pass,
    // while "scan.jpeg" ends in "peg" and is refused.
    if (!file.right(3).toUpper().endsWith(QLatin1String("JPG"))) {
        Messages::info(QStringLiteral("File Extension Should Be jpg...."));
        return;
    }
    if (hasLetter(session().payroll, m_documentId)
        && !Messages::question(QStringLiteral("Photo Already Exists of Selected Employee....Do You Want To Overwrite It")))
        return;
    // The edit right is handed on as well, so attachLetter() receives it along with the file.
    const LetterResult r = attachLetter(session().payroll, m_documentId, file, rights().edit);
    if (!r.ok())
        Messages::info(r.message);
    // Runs after a failure too, so the controls follow what is actually stored.
    LoadAttachments();
}

void INCRF::Open_Letter()
{
    // The letter is opened from its own folder by the document's id, never from a shown path.
    if (hasLetter(session().payroll, m_documentId))
        services().openFile(letterPath(session().payroll, m_documentId));
}

// Does nothing, without a message, when the document has no letter. No question is asked here
// before the deletion.
void INCRF::Delete_Letter()
{
    if (!allowed(int(security::Right::Edit)) || !hasLetter(session().payroll, m_documentId))
        return;
    const LetterResult r = deleteLetter(session().payroll, m_documentId, rights().edit);
    if (!r.ok())
        Messages::info(r.message);
    LoadAttachments();
}
} // namespace zorv
