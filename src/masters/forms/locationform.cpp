/*
 * Runs the tabbed edit form of one location with its tax slabs, welfare fund and salary heads. The
 * hidden key box ties the pages together, and a key of 0 means the location is not stored yet.
 * Validate_Event loads a stored location into the boxes, fields() gathers them again, and
 * saveLocation checks them, stores them and shows what came back, the key included. Slabs and
 * salary amounts have their own save buttons and are stored under that key. A slab save first
 * tries to save the location, so a new location can gain its key that way.
 */
#include "masters/forms/locationform.h"
#include "foundation/context/typednumber.h"
#include "foundation/common/commonfunctions.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "core/logincontext.h"
#include "ui/masterhelpers.h"
#include "foundation/common/messages.h"
#include "ui/entryboxes.h"
#include "masters/forms/olderlocationlist.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

QString amountText(double v)
{
    // Up to 15 significant digits without trailing zeros: 1500.50 shows as 1500.5 and 200.00 as
    // 200. Exponent form appears only from 1e15 upwards or for fractions below 0.0001.
    return QString::number(v, 'g', 15);
}

} // namespace

LOCF::~LOCF() = default;

// ---- procedures --------------------------------------------------------------------------------

void LOCF::Form_Load_Event()
{
    SSTab1->setCurrentIndex(0);
    // Both texts are kept before the lists are refilled and put back afterwards, so a reload does
    // not lose what the form shows. The city may be a typed text and goes back as such; the state
    // is selected from its new list.
    const QString city = MCITY->currentText();
    const QString state = MSTATE->currentText();
    Fill_Combo_Distinct(session().companyDb(), MCITY, QStringLiteral("FIELD_NAME"), QStringLiteral("ALLMST"),
                        SqlFragment{QStringLiteral(" AND TABLE_NAME = ?"), {QStringLiteral("CITY")}}, false, QString());
    Fill_Combo_Distinct(session().companyDb(), MSTATE, QStringLiteral("STATE"), QStringLiteral("STATE"), SqlFragment{}, false, QString());
    MCITY->setCurrentIndex(-1);
    MCITY->setEditText(city);
    Select_Combo_Text(MSTATE, state);
}

void LOCF::Clear_Item()
{
    // The key goes first: Refresh_Grid at the end reads it, finds 0 and empties the slab grid
    // without a query.
    keyBox()->clear();
    for (QLineEdit* b : {MLOCATION, MADDRESS, MPAN_NO, MTAN_NO, MTDS_WARD, MPIN_NO, MLOCATION_CODE, MPHONE, MFAX,
                         MLOCATION_PF_NO, MLOCATION_ESI_NO, MBONUS_LIMIT, MFAMOUNT, MTAMOUNT, MPTAMOUNT, MPTAMOUNT2,
                         MFEB_EXTRA, MFEB_EXTRA_ON, MMARCH_EXTRA, MMARCH_EXTRA_ON, MWF_AMOUNT1, MWF_AMOUNT2,
                         MWF_EMPL_AMOUNT1, MWF_EMPL_AMOUNT2})
        b->clear();
    MCITY->setCurrentIndex(-1);
    MCITY->setEditText(QString());
    for (QComboBox* c : {MSTATE, MCITY_TYPE, MWF_TYPE, MWF_MONTH1, MWF_MONTH2})
        c->setCurrentIndex(-1);
    CPTAXYN->setChecked(false);
    Refresh_Grid();
}

void LOCF::Validate_Event()
{
    // When no location has the key, the form is cleared along with the key, so the next save adds
    // a location. Otherwise the order matters: setFields writes the key that Refresh_Grid reads
    // and selects the welfare type that Apply_Welfare_Type works from.
    const auto f = Load_Location(session().companyDb(), keyValue());
    if (!f) {
        Clear_Item();
        return;
    }
    setFields(*f);
    Refresh_Grid();
    Apply_Welfare_Type();
}

void LOCF::Populate_Item(const QSqlRecord& record)
{
    // Only the ID is taken from the record. Everything else is loaded afresh by that key, so the
    // record passed in need not carry the other columns.
    keyBox()->setText(record.value(QStringLiteral("ID")).toString());
    Validate_Event();
}

LocationFields LOCF::fields() const
{
    LocationFields f;
    f.id = keyBox()->text();
    f.name = MLOCATION->text();
    f.code = MLOC_CODE->text();
    f.address = MADDRESS->text();
    f.city = MCITY->currentText();
    // With nothing selected the state is saved as blank, whatever text the box may show. The city
    // above is taken as it stands because it may be typed; the other drop-down lists follow the
    // state's rule.
    f.state = MSTATE->currentIndex() >= 0 ? MSTATE->currentText() : QString();
    f.cityType = MCITY_TYPE->currentIndex() >= 0 ? MCITY_TYPE->currentText() : QString();
    f.pan = MPAN_NO->text();
    f.tan = MTAN_NO->text();
    f.tdsWard = MTDS_WARD->text();
    f.pin = MPIN_NO->text();
    f.abbreviation = MLOCATION_CODE->text();
    f.phone = MPHONE->text();
    f.fax = MFAX->text();
    f.pfNo = MLOCATION_PF_NO->text();
    f.esiNo = MLOCATION_ESI_NO->text();
    f.esic = CESICYN->isChecked();
    f.bonusLimit = MBONUS_LIMIT->text();
    f.ptaxByGender = CPTAXYN->isChecked();
    f.febExtra = MFEB_EXTRA->text();
    f.febExtraOn = MFEB_EXTRA_ON->text();
    f.marchExtra = MMARCH_EXTRA->text();
    f.marchExtraOn = MMARCH_EXTRA_ON->text();
    f.wfType = MWF_TYPE->currentIndex() >= 0 ? MWF_TYPE->currentText() : QString();
    f.wfMonth1 = MWF_MONTH1->currentIndex() >= 0 ? MWF_MONTH1->currentText() : QString();
    f.wfMonth2 = MWF_MONTH2->currentIndex() >= 0 ? MWF_MONTH2->currentText() : QString();
    f.wfAmount1 = MWF_AMOUNT1->text();
    f.wfAmount2 = MWF_AMOUNT2->text();
    f.wfEmplAmount1 = MWF_EMPL_AMOUNT1->text();
    f.wfEmplAmount2 = MWF_EMPL_AMOUNT2->text();
    return f;
}

void LOCF::setFields(const LocationFields& f)
{
    keyBox()->setText(f.id);
    MLOCATION->setText(f.name);
    MLOC_CODE->setText(f.code);
    MADDRESS->setText(f.address);
    Select_Combo_Text(MCITY, f.city);
    // A city missing from the list is shown as typed text, so loading and saving a location does
    // not lose it.
    if (MCITY->currentIndex() < 0)
        MCITY->setEditText(f.city);
    // A state the list does not hold shows no state; it must be chosen before the next save.
    Select_Combo_Text(MSTATE, f.state);
    Select_Combo_Text(MCITY_TYPE, f.cityType);
    MPAN_NO->setText(f.pan);
    MTAN_NO->setText(f.tan);
    MTDS_WARD->setText(f.tdsWard);
    MPIN_NO->setText(f.pin);
    MLOCATION_CODE->setText(f.abbreviation);
    MPHONE->setText(f.phone);
    MFAX->setText(f.fax);
    MLOCATION_PF_NO->setText(f.pfNo);
    MLOCATION_ESI_NO->setText(f.esiNo);
    CESICYN->setChecked(f.esic);
    MBONUS_LIMIT->setText(f.bonusLimit);
    CPTAXYN->setChecked(f.ptaxByGender);
    MFEB_EXTRA->setText(f.febExtra);
    MFEB_EXTRA_ON->setText(f.febExtraOn);
    MMARCH_EXTRA->setText(f.marchExtra);
    MMARCH_EXTRA_ON->setText(f.marchExtraOn);
    showWelfareFund(f);
}

void LOCF::showWelfareFund(const LocationFields& f)
{
    // Used by the load and again after a save, which may have filled these fields. It leaves the
    // enabling of the boxes to Apply_Welfare_Type, which has to run after it because it reads the
    // type selected here.
    Select_Combo_Text(MWF_TYPE, f.wfType);
    Select_Combo_Text(MWF_MONTH1, f.wfMonth1);
    Select_Combo_Text(MWF_MONTH2, f.wfMonth2);
    MWF_AMOUNT1->setText(f.wfAmount1);
    MWF_AMOUNT2->setText(f.wfAmount2);
    MWF_EMPL_AMOUNT1->setText(f.wfEmplAmount1);
    MWF_EMPL_AMOUNT2->setText(f.wfEmplAmount2);
}

LocationRight LOCF::modeRight() const
{
    // Any mode other than "M", a blank one included, asks for the add right.
    return MMODE == QLatin1String("M") ? LocationRight::Edit : LocationRight::Add;
}

bool LOCF::Save_Record(bool unload)
{
    return Save_Record(unload, true);
}

bool LOCF::Save_Record(bool unload, bool clear)
{
    // The right is checked here and not in saveLocation, because Save_Slab_Click calls
    // saveLocation directly after checks of its own. With `clear` false the saved location stays
    // on the form and `unload` has no effect.
    if (!checkLocationRight(modeRight(), session().userName()))
        return false;
    return saveLocation(unload, clear);
}

void LOCF::focusBox(LocationBox box)
{
    // The box's page is brought to the front before the box takes the focus, so the user sees
    // where the cursor went. None leaves page and focus alone.
    switch (box) {
    case LocationBox::Name: SSTab1->setCurrentIndex(0); MLOCATION->setFocus(); break;
    case LocationBox::City: SSTab1->setCurrentIndex(0); MCITY->setFocus(); break;
    case LocationBox::State: SSTab1->setCurrentIndex(0); MSTATE->setFocus(); break;
    case LocationBox::CityType: SSTab1->setCurrentIndex(0); MCITY_TYPE->setFocus(); break;
    case LocationBox::FebExtraOn: SSTab1->setCurrentIndex(1); MFEB_EXTRA_ON->setFocus(); break;
    case LocationBox::None: break;
    }
}

bool LOCF::saveLocation(bool unload, bool clear)
{
    // The checks the boxes make when they are left run again before the save.
    if (!checkPan() || !checkCity())
        return false;
    // Each amount is the number its text begins with; only a figure past the amount limit is
    // refused, naming the box.
    const std::pair<QLineEdit*, const char*> amounts[] = {
        {MFEB_EXTRA, "Extra Professional Tax in Feb"},
        {MFEB_EXTRA_ON, "On Slab Amount (Feb)"},
        {MMARCH_EXTRA, "Extra Professional Tax in March"},
        {MMARCH_EXTRA_ON, "On Slab Amount (March)"},
        {MWF_AMOUNT1, "Welfare Fund Employee Share"},
        {MWF_EMPL_AMOUNT1, "Welfare Fund Employer Share"},
        {MWF_AMOUNT2, "Welfare Fund Employee Share (second month)"},
        {MWF_EMPL_AMOUNT2, "Welfare Fund Employer Share (second month)"},
        {MBONUS_LIMIT, "Bonus Limit"}};
    // The first refused amount ends the save, before anything of the location is written.
    for (const auto& [box, caption] : amounts)
        if (!readTypedNumber(box, QString::fromLatin1(caption)))
            return false;
    // Save_Location receives this copy and the boxes are then refilled from it, so they show the
    // values as saved. The key matters most: once it is in its box, a second save of the same form
    // updates this location instead of adding another.
    LocationFields f = fields();
    const LocationSaveResult result = Save_Location(session().companyDb(), f);
    if (!result.saved) {
        focusBox(result.focus);
        return false;
    }
    keyBox()->setText(f.id);
    MLOCATION->setText(f.name);
    MFEB_EXTRA->setText(f.febExtra);
    MFEB_EXTRA_ON->setText(f.febExtraOn);
    MMARCH_EXTRA->setText(f.marchExtra);
    MMARCH_EXTRA_ON->setText(f.marchExtraOn);
    // The state's welfare fund that a location without one took at the save.
    showWelfareFund(f);
    Apply_Welfare_Type();
    // Set before the form closes or clears, and also when it stays open, so the list re-queries
    // even if the user saves a slab and then presses Close.
    setSavedName(f.name);
    if (!clear)
        return true;
    if (unload) {
        accept();
        return true;
    }
    // This blanks the key too, so the next save adds a new location.
    Clear_Item();
    SSTab1->setCurrentIndex(0);
    MLOCATION->setFocus();
    return true;
}

bool LOCF::checkCity()
{
    if (Check_Master_Value(QStringLiteral("CITY"), MCITY->currentText(), QStringLiteral("City")))
        return true;
    // Not created: the name stays in the box, which keeps the focus.
    SSTab1->setCurrentIndex(0);
    MCITY->setFocus();
    return false;
}

bool LOCF::checkPan()
{
    // A blank PAN passes: not every location has one of its own.
    const QString pan = MPAN_NO->text();
    // Trimming serves the blank test alone; the validity check gets the text as typed.
    if (pan.trimmed().isEmpty() || CommonFunctions::Is_Valid_PAN(pan))
        return true;
    // Page and focus are set before the message opens, so the user is back in the PAN box once it
    // is dismissed.
    SSTab1->setCurrentIndex(0);
    MPAN_NO->setFocus();
    Messages::info(QStringLiteral("Invalid PAN No..."));
    return false;
}

bool LOCF::eventFilter(QObject* watched, QEvent* event)
{
    // Two jobs hang on the focus: entering the slab's From box fills it, and leaving the PAN or
    // city box checks it. The city's inner line edit is watched as well, since in an editable
    // drop-down list that is where the typing happens. Whatever happens here, the event still goes
    // on to the base class.
    if (event->type() == QEvent::FocusIn && watched == MFAMOUNT) {
        // The box takes the amount after the last slab, whatever it held.
        guarded("MFAMOUNT_GotFocus", [this] { MFAMOUNT->setText(amountText(Next_Slab_From(session().companyDb(), keyValue()))); });
    } else if (event->type() == QEvent::FocusOut && !m_checking
               && (watched == MPAN_NO || watched == MCITY || (MCITY->lineEdit() && watched == MCITY->lineEdit()))) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already moved the focus when FocusOut arrives, so this is the widget being
        // entered. A move inside the city box, for instance to its own list, does not count as
        // leaving it.
        QWidget* next = QApplication::focusWidget();
        // The save buttons run the checks themselves; Close discards.
        const bool toButton = next == Command1 || next == Command2 || next == Command3 || next == Command4
            || next == cmdImport_Location || (next && MCITY->isAncestorOf(next));
        // Only Tab, Backtab and a mouse click count as leaving. Switching to another window or
        // opening a popup carries a different reason and must not bring up a message.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) && !toButton) {
            // The checks move the focus and open message boxes, which can send further FocusOut
            // events here; the flag keeps those from starting a second check inside the first.
            m_checking = true;
            if (watched == MPAN_NO)
                guarded("MPAN_NO_Validate", [this] { checkPan(); });
            else
                guarded("MCITY_Validate", [this] { checkCity(); });
            m_checking = false;
        }
    }
    return Master_Edit_Form::eventFilter(watched, event);
}

// ---- page 1 ------------------------------------------------------------------------------------

void LOCF::Refresh_Grid()
{
    const qint64 key = keyValue();
    // The slabs are kept in the order of the grid's rows, and copySlabRow relies on that when it
    // uses a row number as an index. An unsaved location has key 0 and shows an empty grid.
    m_slabs = key == 0 ? std::vector<PtaxSlab>{} : Location_Slabs(session().companyDb(), key);
    // Filling the cells would otherwise send out change signals for each item; the blocker holds
    // them back until the method returns.
    const QSignalBlocker block(DataGrid1);
    DataGrid1->setRowCount(int(m_slabs.size()));
    for (int r = 0; r < int(m_slabs.size()); ++r) {
        const PtaxSlab& s = m_slabs[size_t(r)];
        const double values[] = {s.from, s.to, s.amount, s.amount2};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(amountText(values[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DataGrid1->setItem(r, c, item);
        }
    }
}

void LOCF::copySlabRow(int row)
{
    // Qt gives row -1 when no row is current. The slab save and delete look a slab up by its From
    // and To, so copying a row into the boxes also picks the slab they will act on.
    if (row < 0 || row >= int(m_slabs.size()))
        return;
    const PtaxSlab& s = m_slabs[size_t(row)];
    MFAMOUNT->setText(amountText(s.from));
    MTAMOUNT->setText(amountText(s.to));
    MPTAMOUNT->setText(amountText(s.amount));
    MPTAMOUNT2->setText(amountText(s.amount2));
    CPTAXYN->setChecked(s.byGender);
}

void LOCF::Save_Slab_Click()
{
    // The mode's right covers the save of the location, and the add or edit right checked further
    // down covers the slab itself. Both are settled before anything is written.
    if (!checkLocationRight(modeRight(), session().userName()))
        return;
    // From, To and both taxes are the numbers their texts begin with; only a figure past the
    // amount limit is refused, naming the box.
    const std::pair<QLineEdit*, const char*> amounts[] = {
        {MFAMOUNT, "Total Salary From"}, {MTAMOUNT, "Total Salary To"}, {MPTAMOUNT, "P. Tax Amount"}, {MPTAMOUNT2, "P. Tax Amount2"}};
    for (const auto& [box, caption] : amounts)
        if (!readTypedNumber(box, QString::fromLatin1(caption)))
            return;
    PtaxSlab slab;
    slab.from = payroll::typedNumber(MFAMOUNT->text());
    slab.to = payroll::typedNumber(MTAMOUNT->text());
    slab.amount = payroll::typedNumber(MPTAMOUNT->text());
    slab.amount2 = payroll::typedNumber(MPTAMOUNT2->text());
    slab.byGender = CPTAXYN->isChecked();
    // A slab of the location is added with the add right and changed with the edit right.
    const qint64 stored = keyValue();
    // A slab exists when the location already has one with the same From and To. Adding a new slab
    // to a stored location in mode "M" therefore needs the edit right for the location and the add
    // right for the slab. An unsaved location has no slabs, so the lookup is skipped.
    const bool exists = stored != 0 && Find_Slab(session().companyDb(), stored, slab.from, slab.to).has_value();
    if (!checkLocationRight(exists ? LocationRight::Edit : LocationRight::Add, session().userName()))
        return;
    // A stored location keeps its slab even when the location page's checks refused its save.
    saveLocation(false, false);
    // Read again because the save above gives a new location its key. If that save was refused the
    // key is still 0 and there is no location to hold the slab.
    const qint64 key = keyValue();
    if (key == 0)
        return;
    const SlabCheck check = Save_Slab(session().companyDb(), key, slab);
    if (check != SlabCheck::Saved) {
        // A blank From sends the user to the From box, any other refusal to the To box.
        SSTab1->setCurrentIndex(1);
        (check == SlabCheck::FromBlank ? MFAMOUNT : MTAMOUNT)->setFocus();
        Messages::info(slabCheckText(check));
        return;
    }
    MFAMOUNT->clear();
    MTAMOUNT->clear();
    MPTAMOUNT->clear();
    Refresh_Grid();
    // The focus arriving in the From box makes eventFilter fill in the start of the next slab, now
    // counted after the one just saved.
    MFAMOUNT->setFocus();
}

void LOCF::Delete_Slab_Click()
{
    // Removing a slab is a delete: the delete right on the location item.
    if (!checkLocationRight(LocationRight::Delete, session().userName()))
        return;
    // From and To are read as the save reads them, so every slab the save stores can be found.
    const auto slab = Find_Slab(session().companyDb(), keyValue(), payroll::typedNumber(MFAMOUNT->text()),
                                payroll::typedNumber(MTAMOUNT->text()));
    if (!slab) {
        Messages::info(QStringLiteral("Record Not Found..."));
        return;
    }
    if (!Messages::question(QStringLiteral("Are You Sure to Delete..."), QString(), true))
        return;
    // The slab goes by its own id, so the tax amounts standing in the boxes play no part in which
    // one is removed.
    Delete_Slab(session().companyDb(), slab->id);
    for (QLineEdit* b : {MFAMOUNT, MTAMOUNT, MPTAMOUNT, MPTAMOUNT2})
        b->clear();
    Refresh_Grid();
    MFAMOUNT->setFocus();
}

// ---- page 2 ------------------------------------------------------------------------------------

void LOCF::Apply_Welfare_Type()
{
    // The rule turns the type, or blank when none is selected, into what is enabled and what is
    // cleared. Clearing matters because fields() reads disabled boxes too: a second month left
    // over from an earlier type would otherwise be saved with the new one.
    const WelfareBoxes b = Welfare_Type_Rule(MWF_TYPE->currentIndex() >= 0 ? MWF_TYPE->currentText() : QString());
    MWF_MONTH1->setEnabled(b.month1Enabled);
    MWF_MONTH2->setEnabled(b.month2Enabled);
    MWF_AMOUNT2->setEnabled(b.secondSharesEnabled);
    MWF_EMPL_AMOUNT2->setEnabled(b.secondSharesEnabled);
    if (b.clearMonth1)
        MWF_MONTH1->setCurrentIndex(-1);
    if (b.clearMonth2)
        MWF_MONTH2->setCurrentIndex(-1);
    if (b.clearSecondShares) {
        MWF_AMOUNT2->clear();
        MWF_EMPL_AMOUNT2->clear();
    }
}

// ---- page 3 ------------------------------------------------------------------------------------

void LOCF::REFRESH_LOC_GRID()
{
    // The columns are the row number from 1, the head's id, its name and the amount.
    // Save_Salary_Click reads the last three back by position, so both methods must change
    // together.
    const auto rows = Location_Salary(session().companyDb(), keyValue());
    vsLocation->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const LocationSalaryRow& row = rows[size_t(r)];
        const QString cells[] = {QString::number(r + 1), QString::number(row.headId), row.head, row.amount};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Only the amount can be edited; the id and name must stay as loaded because the save
            // uses them to identify the row.
            if (c != 3)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            else
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vsLocation->setItem(r, c, item);
        }
    }
}

void LOCF::Save_Salary_Click()
{
    // Salary amounts belong to a stored location, so with no key the button does nothing. All rows
    // are checked before the first is written, and one bad amount therefore stops the whole save.
    const qint64 key = keyValue();
    if (key == 0)
        return;
    if (!checkLocationRight(modeRight(), session().userName()))
        return;
    std::vector<LocationSalaryRow> rows;
    for (int r = 0; r < vsLocation->rowCount(); ++r) {
        // A grid cell without an item gives a null pointer; it is read as blank text.
        auto cell = [&](int c) { return vsLocation->item(r, c) ? vsLocation->item(r, c)->text() : QString(); };
        // A cell whose text begins with no number other than 0 removes the head's row; any other
        // must be a number within the amount limit.
        const payroll::TypedNumber leading = payroll::typedNumber(cell(3), cell(2));
        // Three outcomes. A leading number that was refused passes its error on. A cell such as
        // "0" or "abc" leads with 0 and becomes the text "0". Anything else, such as "250" or
        // "12abc", goes whole to entry::read, so text after the digits is judged too.
        const entry::Value amount = !leading.ok ? entry::Value{false, false, 0, QString(), leading.error}
            : leading.number == 0         ? entry::Value{true, true, 0, QStringLiteral("0"), QString()}
                                          : entry::read(cell(3), entry::unboundedNumber(cell(2), entry::Kind::SignedAmount));
        if (!amount.ok) {
            // The page and the faulty cell are shown before the message, so the user can correct
            // the amount at once.
            SSTab1->setCurrentIndex(3);
            vsLocation->setCurrentCell(r, 3);
            vsLocation->setFocus();
            Messages::info(amount.error);
            return;
        }
        rows.push_back({cell(1).toLongLong(), cell(2), amount.text});
    }
    if (Save_Location_Salary(session().companyDb(), key, rows))
        Messages::info(QStringLiteral("Record Saved."));
}

// ---- import ------------------------------------------------------------------------------------

void LOCF::Import_Location_Click()
{
    // The import adds locations and updates stored ones.
    const MenuRights rights = locationRights(session().userName());
    if (!rights.add || !rights.edit) {
        Messages::info(locationRightRefusedText());
        return;
    }
    const QString file = services().chooseOpenFile(this, QStringLiteral("Import Location"),
                                                   QStringLiteral("Workbooks (*.xls *.XLS);;All files (*)"));
    setLookupsActive(false);
    const std::optional<LocationImportResult> result = Import_Location_File(session().companyDb(), file);
    if (!result)
        return;
    // The list re-queries only if at least one location was saved, and then moves to the last one
    // imported. The form is cleared either way, but a missing result has already returned above
    // and leaves the boxes untouched.
    if (result->saved > 0) {
        setSavedName(result->lastName);
    }
    Clear_Item();
    SSTab1->setCurrentIndex(0);
    MLOCATION->setFocus();
}

// ---- update from the states ------------------------------------------------------------------

bool Update_All_Locations(const Session& session)
{
    // The right comes before the question, so a user without it is never asked to confirm. True
    // means the update ran; a missing right and a declined question both give false.
    if (!checkLocationRight(LocationRight::Edit, session.userName()))
        return false;
    if (!Messages::question(QStringLiteral("Do you really want to update all locations...")))
        return false;
    Update_Locations_From_States(session.companyDb());
    Messages::info(QStringLiteral("Locations Updated."));
    return true;
}

// ---- registration --------------------------------------------------------------------------------

void registerLocationForms(const RightsSource* rights)
{
    // Has to run before a location list first needs its edit form: LOC2F knows it only by the name
    // "LOCF", and the factory registered here makes a new form for each call. The rights source is
    // set first, ahead of the forms whose actions check rights.
    setLocationRightsSource(rights);
    registerEditForm(QStringLiteral("LOCF"), [] { return static_cast<Master_Edit_Form*>(new LOCF); });
    registerForm<LOC1F>(QStringLiteral("LOC1F"));
}

} // namespace zorv

#include "moc_locationform.cpp"
