/*
 * Carries values between the form's widgets and m_model, which holds the report definition and
 * does the work on it. takeBoxes() copies the boxes into the model and showDefinition() copies the
 * model back, so a handler that redraws the condition boxes takes them first, or typed conditions
 * are lost. The redraws nest: showDefinition() ends in showPicked(), which ends in showFrames(),
 * where controls are switched on or off as the model says. Refilling the choice boxes empties
 * them, so a refresh has to come before showDefinition(), not after it. eventFilter() turns keys
 * and loss of focus into calls of these handlers.
 */
#include "builder/forms/frmrep_build2.h"
#include "ui/entryboxes.h"
#include "builder/forms/rangepair.h"
#include "builder/forms/build2support.h"

#include "foundation/common/messages.h"
#include "ui/formguard.h"
#include "ui/formregistry.h"
#include "ui/widgethelpers.h"
#include "ui/uiservices.h"
#include "masters/forms/masterkeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zorv {

using namespace builder;
using build2forms::guarded;
using build2forms::multiList;

namespace {

void fill(QComboBox* box, const QStringList& entries)
{
    box->clear();
    box->addItems(entries);
    // Qt makes the first entry current when entries are added to an empty box; without this line
    // takeBoxes() would read that entry as a condition nobody chose.
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

// The items are made anew, so a selection made before the call is gone; callers that need it read
// it with selected() first.
void fill(QListWidget* list, const QStringList& entries)
{
    list->clear();
    list->addItems(entries);
}

// The texts come in list order, whatever order they were clicked in.
QStringList selected(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << list->item(i)->text();
    return out;
}

// Sets each item both ways, so entries outside `values` lose their selection. A value with no
// entry is dropped without notice: with entries A, B, C and values {B, X}, B alone is selected,
// and the next takeBoxes() stores {B}.
void select(QListWidget* list, const QStringList& values)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(values.contains(list->item(i)->text()));
}

// A joining-date bound: the box's date when it holds one, else no bound (the view applies only
// a bound that is a date; a save does not keep these boxes).
QString maskedDate(const QLineEdit* box)
{
    const QDate d = boxDate(box);
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

void registerBuilderForms()
{
    registerForm<frmRep_Build2>(QStringLiteral("frmRep_Build2"));
}

// Also runs from sessionChanged(), so it must be repeatable: the lists are emptied and rebuilt on
// each run. The model is loaded first because the steps after it read their entries from the
// model.
void frmRep_Build2::Form_Load_Event()
{
    guarded("Form_Load_Event", [this] {
        m_model.load(session().payroll, session().viewEmpOnly != 0);
        // Keeps the list's own signals from reaching a handler while it is half rebuilt.
        lvTable->blockSignals(true);
        lvTable->clear();
        lvTable->addItems(m_model.areas());
        lvTable->blockSignals(false);
        Refresh_Grid();
        showPicked();
    });
}

void frmRep_Build2::Refresh_Grid()
{
    m_model.refreshSaved();
    showSavedList();
    cmdRefresh_Condition_Click();
}

void frmRep_Build2::showSavedList()
{
    lvUDF->clear();
    for (const SavedReport& r : m_model.savedReports()) {
        auto* item = new QTreeWidgetItem(lvUDF, {r.code, r.name});
        // The row id travels with the item under column 0, where lvUDF_Click() reads it back;
        // names may repeat and so cannot identify a report.
        item->setData(0, Qt::UserRole, r.id);
    }
}

// Fills m_fields and lvField in the same order, so that a row number in the list is also the index
// into m_fields; pickSelectedField() depends on this. Both are emptied before the model is asked,
// so they still agree if listArea() throws. With no current area the model is asked for an empty
// name.
void frmRep_Build2::lvTable_Click()
{
    lvField->clear();
    m_fields.clear();
    m_fields = m_model.listArea(lvTable->currentItem() ? lvTable->currentItem()->text() : QString());
    for (const CatalogueField& f : m_fields)
        lvField->addItem(f.shownName);
}

void frmRep_Build2::pickSelectedField()
{
    const int row = lvField->currentRow();
    // The row is checked against both because cmdRefresh_All_Click() empties lvField and leaves
    // m_fields as it was.
    if (row < 0 || row >= m_fields.size() || row >= lvField->count())
        return;
    takeBoxes();
    if (m_model.pick(m_fields.at(row))) {
        showPicked();
        // A field of the employee master offers the filter's view, ticked or not.
        if (m_fields.at(row).table == m_model.catalogue().userFieldFilterTable())
            cmdUDFView->setEnabled(true);
    }
}

void frmRep_Build2::removeSelectedPicked()
{
    const int row = lvValue->currentRow();
    if (row < 0)
        return;
    // showDefinition() below rewrites the condition boxes from the model, so what was typed since
    // the last take must be in the model first.
    takeBoxes();
    m_model.removePicked(row);
    showDefinition();
}

void frmRep_Build2::movePicked(int delta)
{
    const int row = lvValue->currentRow();
    if (m_model.movePicked(row, delta)) {
        showPicked();
        // showPicked() rebuilds the list and loses the current row. Choosing the moved field again
        // lets a repeated Ctrl+Up carry it on: from row 2 with delta -1 it is current at row 1,
        // ready to go to row 0.
        lvValue->setCurrentRow(row + delta);
    }
}

void frmRep_Build2::showPicked()
{
    lvValue->clear();
    for (const PickedField& p : m_model.picked())
        lvValue->addItem(p.shownName);
    // The frames are set after the list because a change in the picked fields can change which
    // conditions the model reports as on.
    showFrames();
}

void frmRep_Build2::showFrames()
{
    for (auto it = m_frames.constBegin(); it != m_frames.constEnd(); ++it)
        it.value()->setEnabled(m_model.conditionOn(it.key()));
    // A frame switched off shows no entry in its pick-only box; its list keeps its choice.
    for (auto [box, key] : {std::pair{cmbEmp_Name, "EMP_NAME"}, std::pair{cmbLocation, "LOCATION"}, std::pair{cmbEDPS, "EDPS"}})
        if (!m_model.conditionOn(QLatin1String(key)))
            box->setCurrentIndex(-1);
    // The View button is switched off here but not on: pickSelectedField(), lvUDF_Click() and
    // CUDF_VALUE_Click() each enable it themselves, after their redraw.
    const bool udf = m_model.userFieldFilterAvailable();
    CUDF_VALUE->setEnabled(udf);
    if (!udf) {
        CUDF_VALUE->setChecked(false);
        cmdUDFView->setEnabled(false);
    }
}

// Empties each box and list it fills, so their contents must have been taken before the call if
// they are to be kept. The joining dates and the sort are not touched.
void frmRep_Build2::fillBoxes()
{
    fill(cmbEmp_Code1, m_model.choices(QStringLiteral("EMP_CODE")));
    fill(cmbEmp_Code2, m_model.choices(QStringLiteral("EMP_CODE")));
    fill(lstEmp, m_model.choices(QStringLiteral("EMP_NAME")));
    fill(cmbEmp_Name, m_model.choices(QStringLiteral("EMP_NAME")));
    fill(cmbLocation, m_model.choices(QStringLiteral("LOCATION")));
    fill(cmbEDPS, m_model.choices(QStringLiteral("EDPS")));
    fill(cmbDepartment, m_model.choices(QStringLiteral("DEPARTMENT")));
    fill(cmbDesignation, m_model.choices(QStringLiteral("DESIGNATION")));
    fill(cmbDate1, m_model.choices(QStringLiteral("ATTEND_DATE")));
    fill(cmbDate2, m_model.choices(QStringLiteral("ATTEND_DATE")));
    fill(cmbStatus, m_model.choices(QStringLiteral("STATUS")));
    fill(cmbShift, m_model.choices(QStringLiteral("SHIFT")));
    fill(cmbBank, m_model.choices(QStringLiteral("BANK")));
    fill(cmbGrade, m_model.choices(QStringLiteral("GRADE")));
    fill(lstLocation, m_model.choices(QStringLiteral("LOCATION")));
    fill(lstEDPS, m_model.choices(QStringLiteral("EDPS")));
    fill(cmbSalMonth1, m_model.choices(QStringLiteral("SAL_MONTH")));
    fill(cmbSalMonth2, m_model.choices(QStringLiteral("SAL_MONTH")));
    fill(cmbDOR1, m_model.choices(QStringLiteral("DOR")));
    fill(cmbDOR2, m_model.choices(QStringLiteral("DOR")));
    fill(cmbLeaveMonth, m_model.choices(QStringLiteral("LEAVE_MONTH")));
    // Unlike the boxes above, which fill() leaves blank, this one starts on its first entry.
    cmbLeaveMonth->setCurrentIndex(0);
}

// The boxes' values into the model's definition.
void frmRep_Build2::takeBoxes()
{
    // Stores a pair as {from, to, no values}; a condition with a single box gets an empty `to`.
    // Codes "100" and "200" become {"100", "200", {}}, and a department "Stores" becomes
    // {"Stores", "", {}}. The three list conditions further down use the values part and leave
    // both bounds empty.
    auto pair = [&](const char* key, QComboBox* a, QComboBox* b) {
        m_model.setCondition(QLatin1String(key), {a->currentText(), b ? b->currentText() : QString(), {}});
    };
    pair("EMP_CODE", cmbEmp_Code1, cmbEmp_Code2);
    pair("DEPARTMENT", cmbDepartment, nullptr);
    pair("DESIGNATION", cmbDesignation, nullptr);
    pair("ATTEND_DATE", cmbDate1, cmbDate2);
    pair("STATUS", cmbStatus, nullptr);
    pair("SHIFT", cmbShift, nullptr);
    pair("BANK", cmbBank, nullptr);
    pair("GRADE", cmbGrade, nullptr);
    pair("SAL_MONTH", cmbSalMonth1, cmbSalMonth2);
    pair("DOR", cmbDOR1, cmbDOR2);
    pair("LEAVE_MONTH", cmbLeaveMonth, nullptr);
    m_model.setCondition(QStringLiteral("DOJ"), {maskedDate(cmbDOJ1), maskedDate(cmbDOJ2), {}});
    m_model.setCondition(QStringLiteral("EMP_NAME"), {{}, {}, selected(lstEmp)});
    m_model.setCondition(QStringLiteral("LOCATION"), {{}, {}, selected(lstLocation)});
    m_model.setCondition(QStringLiteral("EDPS"), {{}, {}, selected(lstEDPS)});
    // Any state other than the first two buttons counts as All, so SortExtent::None is never sent
    // from here. The extent is passed on even when the sort itself is unticked.
    m_model.setSort(CSORT->isChecked(), OOneField->isChecked()   ? SortExtent::FirstField
                                        : OTwoField->isChecked() ? SortExtent::FirstTwoFields
                                                                 : SortExtent::All);
}

// The model's definition into the boxes.
void frmRep_Build2::showDefinition()
{
    // An editable box shows the saved text even when it is not among its entries. A pick-only box
    // can show nothing but an entry: findText() gives -1 for an unknown text, and max(0, -1) puts
    // the box on entry 0.
    auto text = [&](QComboBox* box, const QString& value) {
        if (box->isEditable())
            box->setEditText(value);
        else
            box->setCurrentIndex(std::max(0, box->findText(value)));
    };
    auto pair = [&](const char* key, QComboBox* a, QComboBox* b) {
        const ConditionValue v = m_model.condition(QLatin1String(key));
        text(a, v.from);
        if (b)
            text(b, v.to);
    };
    pair("EMP_CODE", cmbEmp_Code1, cmbEmp_Code2);
    pair("DEPARTMENT", cmbDepartment, nullptr);
    pair("DESIGNATION", cmbDesignation, nullptr);
    pair("ATTEND_DATE", cmbDate1, cmbDate2);
    pair("STATUS", cmbStatus, nullptr);
    pair("SHIFT", cmbShift, nullptr);
    pair("BANK", cmbBank, nullptr);
    pair("GRADE", cmbGrade, nullptr);
    pair("SAL_MONTH", cmbSalMonth1, cmbSalMonth2);
    pair("DOR", cmbDOR1, cmbDOR2);
    pair("LEAVE_MONTH", cmbLeaveMonth, nullptr);
    cmbDOJ1->setText(m_model.condition(QStringLiteral("DOJ")).from);
    cmbDOJ2->setText(m_model.condition(QStringLiteral("DOJ")).to);
    select(lstEmp, m_model.condition(QStringLiteral("EMP_NAME")).values);
    select(lstLocation, m_model.condition(QStringLiteral("LOCATION")).values);
    select(lstEDPS, m_model.condition(QStringLiteral("EDPS")).values);
    // The pick-only boxes take the lists' saved text where it is one of their entries.
    for (auto [box, key] : {std::pair{cmbEmp_Name, "EMP_NAME"}, std::pair{cmbLocation, "LOCATION"}, std::pair{cmbEDPS, "EDPS"}}) {
        // The saved values are joined before the search, so a single value finds its entry, while
        // {A, B} is looked up as "A,B" and usually finds nothing; the box then stays as it is.
        const int at = box->findText(m_model.condition(QLatin1String(key)).values.join(QLatin1Char(',')));
        if (at >= 0)
            box->setCurrentIndex(at);
    }
    CSORT->setChecked(m_model.sort());
    switch (m_model.sortExtent()) {
    case SortExtent::FirstField:
        OOneField->setChecked(true);
        break;
    case SortExtent::FirstTwoFields:
        OTwoField->setChecked(true);
        break;
    case SortExtent::All:
        OAll->setChecked(true);
        break;
    // No button stands for None, so the buttons keep their present state.
    case SortExtent::None:
        break;
    }
    MCODE->setText(m_model.code());
    MNAME->setText(m_model.name());
    // The code can be typed only for a new report, whose loaded id is 0; a report saved over keeps
    // its code.
    MCODE->setEnabled(m_model.loadedId() == 0);
    CUDF_VALUE->setChecked(m_model.userFieldFilterOn());
    showUserFields();
    // Has to come last: showFrames(), reached from here, unticks CUDF_VALUE when the filter is not
    // available and blanks the pick-only boxes whose condition is off, overruling what was set
    // above.
    showPicked();
}

void frmRep_Build2::showUserFields()
{
    const QList<UserFieldRow>& rows = m_model.userFieldRows();
    vsUDF->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const UserFieldRow& r = rows.at(i);
        // The order of these cells is the grid's column order. The quoted values are column 4, the
        // column in which eventFilter() accepts F2, so moving them means changing that number too.
        const QStringList cells{QString::number(i + 1), QString::number(r.id), r.code, r.name, quotedValues(r.values), QString(), QString()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setData(Qt::UserRole, r.id);
            vsUDF->setItem(i, c, item);
        }
    }
}

void frmRep_Build2::cmdRefresh_Condition_Click()
{
    // The hourglass while the boxes are read afresh from the company's tables.
    BusyPointer busy;
    // Taken before fillBoxes() empties them. The definition is not shown again here, so the choice
    // boxes end up blank; cmdRefresh_All_Click() follows with showDefinition() for that reason.
    takeBoxes();
    m_model.refreshConditions();
    fillBoxes();
    showUserFields();
    showFrames();
}

void frmRep_Build2::cmdRefresh_All_Click()
{
    // takeBoxes() does not carry these two, and showDefinition() overwrites them with the model's
    // code and name, so the typed texts are set aside here and put back at the end.
    const QString code = MCODE->text(), name = MNAME->text();
    takeBoxes(); // the sort and the joining dates stay as they are
    m_model.refreshAll();
    cmdRefresh_Condition_Click();
    lvField->clear();
    showDefinition();
    MCODE->setText(code);
    MNAME->setText(name);
}

void frmRep_Build2::cmdNew_Click()
{
    m_model.newReport();
    // Cleared before the refresh, which puts back whatever code and name it finds in the boxes;
    // otherwise the old report's would return.
    MCODE->clear();
    MNAME->clear();
    cmdRefresh_All_Click();
}

void frmRep_Build2::cmdCancel_Click()
{
    MSEARCH->clear();
    cmdNew_Click();
    // Reads the saved reports again, which is why saving and deleting both end in this handler:
    // the list then shows the added or missing row.
    Refresh_Grid();
}

void frmRep_Build2::cmdSave_Click()
{
    takeBoxes();
    // The code and name go straight from their boxes to the model, since takeBoxes() leaves them
    // out.
    const SaveResult r = m_model.save(MCODE->text(), MNAME->text());
    // A value longer than its column is a failure of the save, in the error box.
    if (r.outcome == SaveOutcome::TooLong) {
        Messages::error(0, r.message, QLatin1String(build2forms::kModule), QStringLiteral("cmdSave_Click"));
        return;
    }
    Messages::info(r.message);
    switch (r.outcome) {
    case SaveOutcome::Saved:
        cmdCancel_Click();
        break;
    case SaveOutcome::CodeEmpty:
        MCODE->setFocus();
        break;
    case SaveOutcome::NameEmpty:
        MNAME->setFocus();
        break;
    // Other refusals leave the form filled in, so that the user can change the code or name and
    // save again.
    default:
        break;
    }
}

void frmRep_Build2::cmdDelete_Click()
{
    // Goes by the text in the code box, not by the row selected in the list of saved reports. The
    // form is reset afterwards whatever the outcome.
    const DeleteOutcome d = m_model.deleteByCode(MCODE->text());
    Messages::info(d.message);
    cmdCancel_Click();
}

void frmRep_Build2::lvUDF_Click()
{
    QTreeWidgetItem* item = lvUDF->currentItem();
    if (!item)
        return;
    // Loading adds to the form as it stands: what is selected or switched on stays so.
    takeBoxes();
    const LoadOutcome o = m_model.loadSaved(item->data(0, Qt::UserRole).toLongLong());
    if (o.status != LoadStatus::Loaded) {
        // A report deleted meanwhile changes nothing and says nothing.
        if (!o.message.isEmpty())
            Messages::info(o.message);
        return;
    }
    showDefinition();
    // Comes after showDefinition(), because the redraw can switch this button off but does not
    // switch it on.
    if (m_model.userFieldFilterAvailable())
        cmdUDFView->setEnabled(true);
}

void frmRep_Build2::CUDF_VALUE_Click()
{
    // The model learns the tick first, since showUserFields() draws the rows the model holds.
    m_model.setUserFieldFilterOn(CUDF_VALUE->isChecked());
    showUserFields();
    cmdUDFView->setEnabled(CUDF_VALUE->isChecked());
    if (CUDF_VALUE->isChecked())
        showUserFieldFrame();
}

void frmRep_Build2::showUserFieldFrame()
{
    // Left 4200, top 4560, 7815 wide and 3495 high (twips), over the controls beneath it.
    frameUDF->setGeometry(px(4200), px(4560), px(7815), px(3495));
    frameUDF->raise();
    frameUDF->show();
}

void frmRep_Build2::chooseUserFieldValues(int row)
{
    // The range tests stand before at(row), which must not be reached with a bad index;
    // currentRow() is -1 when the grid has no current cell. A row without a code opens no picker.
    if (row < 0 || row >= m_model.userFieldRows().size() || m_model.userFieldRows().at(row).code.isEmpty())
        return;
    const qint64 id = m_model.userFieldRows().at(row).id;
    const QStringList values = m_model.userFieldValueChoices(id);
    // Stays empty unless the dialog is accepted with something selected. It is stored below in
    // either case and takes the place of the field's earlier values.
    QStringList chosen;
    // With no value to offer the picker says so and opens with its list empty.
    if (values.isEmpty())
        Messages::info(QStringLiteral("Record Not Found..."));
    {
        // The layout, list and buttons belong to the dialog and go with it at the end of this
        // block, so the selection is copied into `chosen` while the list still exists.
        QDialog dialog(this);
        dialog.setObjectName(QStringLiteral("frmSelectValues"));
        dialog.setWindowTitle(m_model.userFieldRows().at(row).name);
        auto* layout = new QVBoxLayout(&dialog);
        auto* list = multiList(&dialog, "lstValues");
        // multiList() caps the height at 90 for use on the form; lifting the cap lets the list
        // fill the dialog.
        list->setMaximumHeight(QWIDGETSIZE_MAX);
        list->addItems(values);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(list);
        layout->addWidget(buttons);
        if (services().runModal(dialog) == QDialog::Accepted)
            chosen = selected(list);
    }
    MUDF_VALUE->setText(quotedValues(chosen));
    m_model.setUserFieldValues(id, chosen);
    // Read back from the model after the values are stored, so that the tick and the model agree.
    CUDF_VALUE->setChecked(m_model.userFieldFilterOn());
    showUserFields();
}

void frmRep_Build2::cmdView_Click()
{
    takeBoxes();
    const ViewOutcome v = m_model.view();
    // The headings are made anew at every view, each 1000 twips wide.
    for (int c = 0; c < lvReport->model()->columnCount(); ++c)
        lvReport->setColumnWidth(c, px(1000));
    // The button is found by its object name, as the class has no member for it. It must keep the
    // name "cmdClose": findChild() returns null when nothing matches, and the calls below need the
    // button.
    auto* cmdClose = findChild<QPushButton*>(QStringLiteral("cmdClose"));
    switch (v.status) {
    case ViewStatus::NothingPicked:
        return;
    case ViewStatus::NotFound:
        Messages::info(v.message);
        return;
    case ViewStatus::Refused:
    case ViewStatus::Failed:
        // A failed view gives the Close button back; the result frame stays as it was.
        cmdClose->show();
        Messages::info(v.message);
        return;
    case ViewStatus::Shown:
        break;
    }
    cmdClose->hide();
    // The result takes the place and size of the builder's outer frame.
    frameReport->setGeometry(body()->rect());
    frameReport->raise();
    frameReport->show();
}

void frmRep_Build2::cmdExportExcel_Click()
{
    if (!Messages::question(QStringLiteral("Do You Really Want To Export The Data.?")))
        return;
    // Qt keeps override cursors on a stack, so this needs exactly one restoreOverrideCursor(); a
    // return placed between the two would leave the hourglass on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The bar under the list is set to the row count and moves a step as each row is written.
    const ExportOutcome e = m_model.exportResult(MNAME->text(), [this](int done, int total) {
        // A call with 0 done sets up the bar and later calls move it: for 3 rows, (0, 3) sets the
        // maximum to 3 and (1, 3) moves the bar to 1.
        if (done == 0) {
            PBar1->setMaximum(total);
            PBar1->setValue(0);
            PBar1->show();
            return;
        }
        // Lets the window repaint during the export while holding back clicks and keys, so that no
        // other command starts in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        PBar1->setValue(done);
    });
    QApplication::restoreOverrideCursor();
    if (!e.written) {
        // A failure shows its own description alone, in a box without icon.
        if (e.refused)
            Messages::info(e.message);
        else if (!e.message.isEmpty())
            Messages::plain(e.message);
        return;
    }
    services().openFile(e.file);
}

bool frmRep_Build2::eventFilter(QObject* watched, QEvent* event)
{
    // The field list follows the data areas under the arrow keys; other keys leave it.
    if (watched == lvTable && event->type() == QEvent::KeyRelease) {
        // Acts on the release because the list moves its current row on the press; by now
        // currentItem() is the new area.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            guarded("lvTable_KeyUp", [this] { lvTable_Click(); });
        return MenuForm::eventFilter(watched, event);
    }
    // A date box refuses, on leaving, a text that is not a date ("Empty" too, but in the
    // date-of-leaving boxes); the focus stays in it.
    if (event->type() == QEvent::FocusOut) {
        auto* box = qobject_cast<QComboBox*>(watched);
        if (box && (box == cmbDate1 || box == cmbDate2 || box == cmbSalMonth1 || box == cmbSalMonth2 || box == cmbDOR1 || box == cmbDOR2)) {
            const QString text = box->currentText();
            const bool leaving = box == cmbDOR1 || box == cmbDOR2;
            // A blank text passes without a message.
            if (!text.isEmpty() && !(leaving && isEmptyChoice(text)) && !parseDateText(text).isValid()) {
                Messages::info(invalidDateText());
                box->setFocus();
            }
        }
        return MenuForm::eventFilter(watched, event);
    }
    // Past this line the event is a key press, which the cast below relies on. A key handled here
    // returns true, so the widget does not act on it as well; the rest goes to the base class.
    if (event->type() != QEvent::KeyPress)
        return MenuForm::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == lvField && key->key() == Qt::Key_Insert) {
        guarded("lvField_KeyDown", [this] { pickSelectedField(); });
        return true;
    }
    if (watched == lvValue) {
        if (key->key() == Qt::Key_Delete) {
            guarded("lvValue_KeyDown", [this] { removeSelectedPicked(); });
            return true;
        }
        // The modifiers must be exactly Ctrl, so Ctrl+Shift+Up goes on to the list. The key is
        // consumed, as the list's own arrow handling would otherwise shift the row movePicked()
        // has just made current.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            movePicked(key->key() == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    if (watched == lvUDF && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        guarded("lvUDF_KeyDown", [this] { lvUDF_Click(); });
        return true;
    }
    // Column 4 holds the quoted values, as laid out in showUserFields(); F2 in another column is
    // left to the grid.
    if (watched == vsUDF && key->key() == Qt::Key_F2 && vsUDF->currentColumn() == 4) {
        guarded("vsUDF_KeyDown", [this] { chooseUserFieldValues(vsUDF->currentRow()); });
        return true;
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_frmrep_build2.cpp"
