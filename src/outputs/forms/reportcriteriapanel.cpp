/*
 * Builds the criteria part of a report form and turns the user's choices into picks held by the
 * report model. build() has to run first, then buildUdfFrame(), which connects widgets that
 * build() creates. Ticking a picker row runs onCheck(), which asks the model for the items on
 * offer, lets the user choose in pick() and stores the result through setPicks(), so that model,
 * text box and check box agree. reset() restores the starting layout of the employee-level rows,
 * and arrange() then adapts the panel to one report request.
 */
#include "outputs/forms/reportcriteriapanel.h"
#include "ui/gridhelpers.h"
#include "ui/widgethelpers.h"
#include "outputs/forms/reportrequests.h"

#include "foundation/common/messages.h"
#include "ui/uiservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zorv::reports {

namespace {

// A picked list as its box shows it: each item between single quotes, joined by a comma with no
// blank ('MUMBAI','PUNE').
QString quotedList(const QStringList& names)
{
    // An empty list gives an empty text, with no quotes.
    QStringList n;
    for (const QString& name : names)
        n << QLatin1Char('\'') + name + QLatin1Char('\'');
    return n.join(QLatin1Char(','));
}

QString pickedNames(const QList<PickedItem>& items)
{
    QStringList n;
    for (const PickedItem& p : items)
        n << p.name;
    return quotedList(n);
}

const QString kPanelHeadsCaption = QStringLiteral("Reimbursement/Perks");
const QString kPanelResignedCaption = QStringLiteral("Resigned Employees Only");
const QString kPanelEmployeeCaption = QStringLiteral("Select Employees");

} // namespace

// Creates no widgets; that is left to build(), without which reset(), arrange() and setPicks()
// have nothing to work on.
ReportCriteriaPanel::ReportCriteriaPanel(ReportFormModel& model, UiServices& services)
    : m_model(model)
    , m_services(services)
{
    setObjectName(QStringLiteral("Frame1"));
}

void ReportCriteriaPanel::build()
{
    // Output slots for pickerRow(). Each call overwrites both, so a check box that needs a rename
    // or a member of its own must be taken from c straight after its call.
    QCheckBox* c = nullptr;
    QLineEdit* b = nullptr;
    auto* f1 = new QVBoxLayout(this);
    frameHold = new QFrame(this);
    frameHold->setObjectName(QStringLiteral("frameHold"));
    auto* hold = new QHBoxLayout(frameHold);
    hold->setContentsMargins(0, 0, 0, 0);
    OSTOP = new QRadioButton(QStringLiteral("Stop"), frameHold);
    OHOLD = new QRadioButton(QStringLiteral("Hold"), frameHold);
    OBOTH = new QRadioButton(QStringLiteral("Both"), frameHold);
    OSTOP->setObjectName(QStringLiteral("OSTOP"));
    OHOLD->setObjectName(QStringLiteral("OHOLD"));
    OBOTH->setObjectName(QStringLiteral("OBOTH"));
    for (QRadioButton* r : {OSTOP, OHOLD, OBOTH})
        hold->addWidget(r);
    f1->addWidget(frameHold);
    m_partRow = new QWidget(this);
    auto* partRow = new QHBoxLayout(m_partRow);
    partRow->setContentsMargins(0, 0, 0, 0);
    lblPrintAB = new QLabel(QStringLiteral("Select option for printing"), m_partRow);
    lblPrintAB->setObjectName(QStringLiteral("lblPrintAB"));
    lblPrintAB->setMinimumWidth(200);
    cmbPartAB = new QComboBox(m_partRow);
    cmbPartAB->setObjectName(QStringLiteral("cmbPartAB"));
    cmbPartAB->addItems({QStringLiteral("Part A & B"), QStringLiteral("Part B only")});
    partRow->addWidget(lblPrintAB);
    partRow->addWidget(cmbPartAB, 1);
    f1->addWidget(m_partRow);

    // The rows come from pickerRow() without a parent; adding them to this layout makes
    // m_criteriaRows their owner and lets arrange() hide them together.
    m_criteriaRows = new QWidget(this);
    auto* cr = new QVBoxLayout(m_criteriaRows);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->addWidget(pickerRow(PickList::City, QStringLiteral("CITY"), QStringLiteral("Select City"), c, b));
    cr->addWidget(pickerRow(PickList::Grade, QStringLiteral("GRADE"), QStringLiteral("Select Grade"), c, b));
    cr->addWidget(pickerRow(PickList::Department, QStringLiteral("DEPT"), QStringLiteral("Select Department"), c, b));
    cr->addWidget(pickerRow(PickList::Designation, QStringLiteral("DESIG"), QStringLiteral("Select Designation"), c, b));
    auto* basisRow = new QHBoxLayout;
    auto* label8 = new QLabel(QStringLiteral("Basis (Contract/Salary)"), m_criteriaRows);
    label8->setObjectName(QStringLiteral("Label8"));
    label8->setMinimumWidth(200);
    MBASIS = new QComboBox(m_criteriaRows);
    MBASIS->setObjectName(QStringLiteral("MBASIS"));
    basisRow->addWidget(label8);
    basisRow->addWidget(MBASIS, 1);
    cr->addLayout(basisRow);
    f1->addWidget(m_criteriaRows);

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    f2->setContentsMargins(0, 0, 0, 0);
    QWidget* bankRow = pickerRow(PickList::Bank, QStringLiteral("BANK_NAME"), QStringLiteral("Select Bank"), c, b);
    // pickerRow() has named this box CBANK_NAME, from "C" plus the row's name; it is renamed here.
    // The employee and state boxes below are renamed in the same way.
    m_checks[int(PickList::Bank)]->setObjectName(QStringLiteral("CBANK"));
    f2->addWidget(bankRow);
    auto* modeRow = new QHBoxLayout;
    auto* label10 = new QLabel(QStringLiteral("Payment Mode"), Frame2);
    label10->setObjectName(QStringLiteral("Label10"));
    label10->setMinimumWidth(200);
    MPYMT_MODE = new QComboBox(Frame2);
    MPYMT_MODE->setObjectName(QStringLiteral("MPYMT_MODE"));
    modeRow->addWidget(label10);
    modeRow->addWidget(MPYMT_MODE, 1);
    f2->addLayout(modeRow);
    f1->addWidget(Frame2);

    Frame3 = new QFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3Layout = new QVBoxLayout(Frame3);
    m_frame3Layout->setContentsMargins(0, 0, 0, 0);
    QWidget* empRow = pickerRow(PickList::Employee, QStringLiteral("EMP_NAME"), kPanelEmployeeCaption, c, b);
    m_employeeCheck = c;
    c->setObjectName(QStringLiteral("CALL_EMP_NAME"));
    // Rows go into m_rows under their Row key, which is how a request names them in arrange(). A
    // row missing from the map is passed over there without a message.
    m_rows.insert(Row::Employee, empRow);
    m_rows.insert(Row::Sheet, pickerRow(PickList::Sheet, QStringLiteral("SHEET"), QStringLiteral("Sheet No"), c, b));
    c->setObjectName(QStringLiteral("CSHEET"));
    m_rows.insert(Row::Heads, pickerRow(PickList::Head, QStringLiteral("REIMBURSMENT_PERK"), kPanelHeadsCaption, c, b));
    m_headsCheck = c;
    c->setObjectName(QStringLiteral("CREIMBURSMENT_PERK"));
    m_rows.insert(Row::Leave, pickerRow(PickList::Leave, QStringLiteral("LEAVE"), QStringLiteral("Select Leave Heads"), c, b));
    m_rows.insert(Row::CostCentre, pickerRow(PickList::CostCentre, QStringLiteral("COST_CENTER"), QStringLiteral("Select Cost Center"), c, b));
    m_rows.insert(Row::State, pickerRow(PickList::State, QStringLiteral("STATE_NAME"), QStringLiteral("Select State"), c, b));
    c->setObjectName(QStringLiteral("CSTATE"));
    // Makes a plain check-box row with no picker behind it. It has no parent until the loop at the
    // end of the section adds it to the layout of Frame3.
    const auto flag = [this](const QString& key, const char* name, const QString& caption) {
        auto* cb = new QCheckBox(caption);
        cb->setObjectName(QString::fromLatin1(name));
        m_rows.insert(key, cb);
        return cb;
    };
    CCURRENT_EMP = flag(Row::Current, "CCURRENT_EMP", QStringLiteral("Current Employees Only"));
    CRESIGNED_EMPLOYEES = flag(Row::Resigned, "CRESIGNED_EMPLOYEES", kPanelResignedCaption);
    CPRV_DOR = flag(Row::PreviousYearLeavers, "CPRV_DOR", QStringLiteral("Exclude employees resigned in previous year"));
    CSHOW_NON_PRINTABLE_EDPS = flag(Row::NonPrintable, "CSHOW_NON_PRINTABLE_EDPS", QStringLiteral("Show Non-Printable E/D/P/S Heads"));
    CHRA_ANEXTURE = flag(Row::HraAnnexure, "CHRA_ANEXTURE", QStringLiteral("Print HRA Anexture"));
    // The two filters affect each other through the model: the clicked box sets its own flag, then
    // the other box is redrawn from whatever the model now holds. clicked() is used because
    // setChecked() does not emit it, so the two handlers cannot set each other off.
    connect(CCURRENT_EMP, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setCurrentOnly(on);
        CRESIGNED_EMPLOYEES->setChecked(m_model.resignedOnly);
    });
    connect(CRESIGNED_EMPLOYEES, &QCheckBox::clicked, this, [this](bool on) {
        m_model.setResignedOnly(on);
        CCURRENT_EMP->setChecked(m_model.currentOnly);
    });
    auto* udfRow = new QWidget;
    auto* uh = new QHBoxLayout(udfRow);
    uh->setContentsMargins(0, 0, 0, 0);
    CUDF_VALUE = new QCheckBox(QStringLiteral("UDF"), udfRow);
    CUDF_VALUE->setObjectName(QStringLiteral("CUDF_VALUE"));
    cmdUDFView = new QPushButton(QStringLiteral("&View"), udfRow);
    cmdUDFView->setObjectName(QStringLiteral("cmdUDFView"));
    // Stays disabled until the UDF box is ticked; the handler is connected in buildUdfFrame().
    cmdUDFView->setEnabled(false);
    uh->addWidget(CUDF_VALUE);
    uh->addWidget(cmdUDFView);
    uh->addStretch(1);
    m_rows.insert(Row::Udf, udfRow);
    // This follows the map's own order, not the order of the inserts above. The display order is
    // set by reset().
    for (QWidget* w : m_rows)
        m_frame3Layout->addWidget(w);
    f1->addWidget(Frame3);
    f1->addStretch(1);
}

// The frame is a child of the host rather than of this panel, so it can lie over other parts of
// the form, and reset(), which searches the panel's own children, does not reach into it.
void ReportCriteriaPanel::buildUdfFrame(QWidget* host)
{
    frameUDF = new QFrame(host);
    frameUDF->setObjectName(QStringLiteral("frameUDF"));
    frameUDF->setFrameShape(QFrame::Box);
    frameUDF->setAutoFillBackground(true);
    auto* fu = new QVBoxLayout(frameUDF);
    // Columns 5 "TYPE" and 6 "UNIQUE" are not filled.
    vsUDF = new QTableWidget(0, 7, frameUDF);
    vsUDF->setObjectName(QStringLiteral("vsUDF"));
    vsUDF->setHorizontalHeaderLabels({QStringLiteral("SrNo."), QStringLiteral("UDF_ID"), QStringLiteral("UDF Code"),
                                      QStringLiteral("UDF Name"), QStringLiteral("UDF Value"), QStringLiteral("TYPE"),
                                      QStringLiteral("UNIQUE")});
    // Cells cannot be typed into; the values in column 4 change through pickUdfValue().
    vsUDF->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The serial column keeps the grid's default width; the id hidden, code 1000 and name 2000
    // twips; the columns after them keep theirs.
    Set_Grid_Widths_Twips(vsUDF, {vsUDF->horizontalHeader()->defaultSectionSize() * 15, 0, 1000, 2000});
    vsUDF->verticalHeader()->hide();
    auto* udfOk = new QPushButton(QStringLiteral("&OK"), frameUDF);
    udfOk->setObjectName(QStringLiteral("cmdOK"));
    fu->addWidget(vsUDF);
    fu->addWidget(new QLabel(QStringLiteral("Press F2 for selection"), frameUDF));
    fu->addWidget(udfOk, 0, Qt::AlignRight);
    frameUDF->hide();
    connect(udfOk, &QPushButton::clicked, frameUDF, &QWidget::hide);
    connect(cmdUDFView, &QPushButton::clicked, this, [this] { showUdfFrame(); });
    // Each click, on or off, drops the values chosen so far. Ticking reads the field list afresh
    // from the company database and opens the frame; unticking leaves the grid empty. It must stay
    // on clicked(): pickUdfValue() ticks this box from code, and with toggled() that could reload
    // the list and lose the values.
    connect(CUDF_VALUE, &QCheckBox::clicked, this, [this](bool on) {
        m_model.udf.clear();
        cmdUDFView->setEnabled(on);
        if (on)
            m_model.udf = ReportFormModel::udfFields(m_services.session()->companyDb());
        fillUdfRows();
        if (on)
            showUdfFrame();
    });
}

// Grid row r shows m_model.udf[r], and pickUdfValue() uses the same number for both. Sorting the
// grid or leaving out an entry would attach values to the wrong field.
void ReportCriteriaPanel::fillUdfRows()
{
    vsUDF->setRowCount(0);
    for (const UdfChoice& u : m_model.udf) {
        const int r = vsUDF->rowCount();
        // The row has to exist first, since setItem() on a row outside the table has no effect.
        vsUDF->insertRow(r);
        vsUDF->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        vsUDF->setItem(r, 1, new QTableWidgetItem(QString::number(u.udfId)));
        vsUDF->setItem(r, 2, new QTableWidgetItem(u.code));
        vsUDF->setItem(r, 3, new QTableWidgetItem(u.name));
        vsUDF->setItem(r, 4, new QTableWidgetItem(quotedList(u.values)));
    }
}

void ReportCriteriaPanel::showUdfFrame()
{
    // The position is relative to the host given to buildUdfFrame(). raise() is needed to bring
    // the frame above its sibling widgets.
    frameUDF->setGeometry(px(720), px(1200), px(7335), px(5535));
    frameUDF->raise();
    frameUDF->show();
}

// Lets the user choose the values for the field in grid row r. A row out of range, such as -1 for
// no current row, or one with a blank code is ignored and changes nothing.
void ReportCriteriaPanel::pickUdfValue(int r)
{
    if (r < 0 || r >= int(m_model.udf.size()) || m_model.udf[size_t(r)].code.trimmed().isEmpty())
        return;
    CUDF_VALUE->setChecked(true);
    const QList<PickedItem> offered = m_model.offeredUdfValues(m_services.session()->payroll, m_model.udf[size_t(r)].udfId);
    // With nothing on offer the dialog is not opened; the message appears instead and the field
    // ends up without values.
    const auto chosen = offered.isEmpty() ? std::nullopt : pick(QStringLiteral("UDF Value"), offered);
    if (offered.isEmpty())
        Messages::info(QStringLiteral("Record Not Found..."));
    // Stays empty when nothing was on offer, when the dialog was cancelled and when OK was pressed
    // with nothing ticked, so each of these clears the field's earlier values.
    QStringList values;
    if (chosen)
        for (const PickedItem& p : *chosen)
            values << p.id.toString();
    // The ids are stored and also shown: picks with the ids A and B give 'A','B' in column 4. The
    // cell exists because fillUdfRows() creates one for each row.
    m_model.udf[size_t(r)].values = values;
    vsUDF->item(r, 4)->setText(quotedList(values));
    if (values.isEmpty()) {
        CUDF_VALUE->setChecked(false);
        cmdUDFView->setEnabled(false);
    }
}

// Clearing first lets this be called again without doubling the entries. Filling an empty combo
// box selects its first item, so both lists return to "All".
void ReportCriteriaPanel::fillLists()
{
    MBASIS->clear();
    MBASIS->addItems({QStringLiteral("All"), QStringLiteral("Salary"), QStringLiteral("Contract")});
    MPYMT_MODE->clear();
    MPYMT_MODE->addItems({QStringLiteral("All"), QStringLiteral("Cheque"), QStringLiteral("Cash"), QStringLiteral("Transfer"),
                          QStringLiteral("DD"), QStringLiteral("NEFT")});
}

// Works on the widgets only. setChecked() does not emit clicked(), so onCheck() and the other
// click handlers do not run, and the picks in m_model are not cleared here.
void ReportCriteriaPanel::reset()
{
    for (QLineEdit* b : m_boxes)
        b->clear();
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    // The three buttons share a parent and are auto-exclusive, so this also unchecks Stop and
    // Hold.
    OBOTH->setChecked(true);
    resetCaptions();
    // Both rows appear only when arrange() gets a request with hold or partAB set.
    frameHold->hide();
    m_partRow->hide();
    cmbPartAB->setCurrentIndex(0);
    // The employee-level rows in their order and visibility as loaded.
    for (QWidget* w : m_rows)
        m_frame3Layout->removeWidget(w);
    // Six of the twelve rows start visible; the other six sit in the layout but stay hidden until
    // a request names them or, for the state row, showStateRow() is called.
    const QStringList shown{Row::Employee, Row::Heads, Row::Udf, Row::PreviousYearLeavers, Row::NonPrintable, Row::HraAnnexure};
    // Every key inserted in build() must be in this list: the loop above has taken all rows out of
    // the layout, and a row left out here would not be put back.
    for (const QString& key : {Row::Employee, Row::Current, Row::Sheet, Row::Heads, Row::Udf, Row::PreviousYearLeavers, Row::Leave,
                               Row::NonPrintable, Row::CostCentre, Row::HraAnnexure, Row::State, Row::Resigned}) {
        m_frame3Layout->addWidget(m_rows.value(key));
        m_rows.value(key)->setVisible(shown.contains(key));
    }
}

void ReportCriteriaPanel::resetCaptions()
{
    // The heads and employee captions stay as the last request set them; "Resigned Employees
    // Only" comes back, since the check box means only resigned employees outside the payment
    // statements, whose caption says they are included.
    CRESIGNED_EMPLOYEES->setText(kPanelResignedCaption);
}

void ReportCriteriaPanel::arrange(const ReportMenuRequest& request)
{
    // What the request does not name stays as the earlier request left it: the frames, the
    // criteria rows, their order and whether each is shown.
    if (!request.criteria && request.rows.isEmpty())
        hide();
    else if (!request.criteria)
        m_criteriaRows->hide();
    if (request.hidesPayment)
        Frame2->hide();
    if (request.hold)
        frameHold->show();
    if (request.partAB)
        m_partRow->show();
    // The new order is the rows the request names, in its order, followed by the rest in their
    // present order. With A, B, C, D in the layout and C, A requested, the result is C, A, B, D.
    QList<QWidget*> order;
    for (const QString& key : request.rows)
        if (QWidget* w = m_rows.value(key))
            order << w;
    // The remaining rows are collected before anything is removed, because removing a widget
    // shifts the positions that itemAt() counts. The test for a null widget skips layout items
    // that hold none.
    for (int i = 0; i < m_frame3Layout->count(); ++i)
        if (QWidget* w = m_frame3Layout->itemAt(i)->widget(); w && !order.contains(w))
            order << w;
    // Taking a widget out of the layout neither deletes nor hides it, so each row keeps its
    // visibility through the move.
    for (QWidget* w : order)
        m_frame3Layout->removeWidget(w);
    for (QWidget* w : order)
        m_frame3Layout->addWidget(w);
    // A key that is also in keeps is moved to its place but stays shown or hidden as it was.
    for (const QString& key : request.rows)
        if (QWidget* w = m_rows.value(key); w && !request.keeps.contains(key))
            w->show();
    // Runs after the showing loop, so a key in both rows and hides ends up hidden.
    for (const QString& key : request.hides)
        if (QWidget* w = m_rows.value(key))
            w->hide();
    // An empty caption means no change, so the heads and employee captions carry over from one
    // request to the next.
    if (!request.headsCaption.isEmpty())
        m_headsCheck->setText(request.headsCaption);
    if (!request.resignedCaption.isEmpty())
        CRESIGNED_EMPLOYEES->setText(request.resignedCaption);
    if (!request.employeeCaption.isEmpty())
        m_employeeCheck->setText(request.employeeCaption);
}

// Shows the row wherever the last reset() or arrange() placed it; the order is not touched.
void ReportCriteriaPanel::showStateRow()
{
    m_rows.value(Row::State)->show();
}

// Shows a searchable tick list and returns the ticked items. Cancel gives nullopt, while OK with
// nothing ticked gives an empty list; both callers treat the two alike and end up with no picks.
std::optional<QList<PickedItem>> ReportCriteriaPanel::pick(const QString& caption, const QList<PickedItem>& offered)
{
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PICKER"));
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* search = new QLineEdit(&dialog);
    search->setPlaceholderText(QStringLiteral("Search"));
    auto* list = new QListWidget(&dialog);
    // List row i stands for offered[i], and the result is read back by that index. The list must
    // therefore not be sorted or have rows removed.
    for (const PickedItem& p : offered) {
        auto* item = new QListWidgetItem(p.name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The search only hides rows, so indexes stay valid and an item ticked earlier still counts
    // while filtered out. Typing "pun" hides MUMBAI and keeps PUNE; an empty search text matches
    // everything and brings all rows back.
    QObject::connect(search, &QLineEdit::textChanged, list, [list](const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setHidden(!list->item(i)->text().contains(text, Qt::CaseInsensitive));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(search);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(360, 420);
    if (m_services.runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    QList<PickedItem> chosen;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            chosen << offered[i];
    return chosen;
}

// Makes one check box with a text box beside it and hands both back through the last two
// parameters. The name "CITY" gives the object names CCITY and MALL_CITY. The returned row has no
// parent, so the caller must put it into a layout.
QWidget* ReportCriteriaPanel::pickerRow(PickList list, const QString& name, const QString& caption, QCheckBox*& check, QLineEdit*& box)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    check = new QCheckBox(caption, row);
    check->setObjectName(QLatin1Char('C') + name);
    check->setMinimumWidth(200);
    box = new QLineEdit(row);
    box->setObjectName(QStringLiteral("MALL_") + name);
    // Read-only, so the text comes from setPicks() and not from typing.
    box->setReadOnly(true);
    h->addWidget(check);
    h->addWidget(box, 1);
    // Registered by list, so that setPicks() and onCheck() can find the widgets again. Each list
    // can have only one row, as a second insert would replace the first.
    m_checks.insert(int(list), check);
    m_boxes.insert(int(list), box);
    connect(check, &QCheckBox::clicked, this, [this, list](bool ticked) { onCheck(list, ticked); });
    return row;
}

// The one place that brings model, text box and check box into line; changing one of them alone
// would let them disagree. An empty list clears the text and unticks the box. setChecked() does
// not emit clicked(), so this does not lead back into onCheck().
void ReportCriteriaPanel::setPicks(PickList list, const QList<PickedItem>& items)
{
    m_model.setPicks(list, items);
    if (QLineEdit* b = box(list))
        b->setText(pickedNames(items));
    if (QCheckBox* c = check(list))
        c->setChecked(!items.isEmpty());
}

// Unticking drops the picks at once. Ticking keeps the box ticked only if the user picks
// something: an empty offer, a cancelled dialog, OK with nothing ticked and an exception each end
// with no picks and the box unticked.
void ReportCriteriaPanel::onCheck(PickList list, bool ticked)
{
    if (!ticked) {
        setPicks(list, {});
        return;
    }
    try {
        // Held in a local so that the payroll and the report month are taken from the same
        // session.
        const SessionPtr current = m_services.session();
        const QList<PickedItem> offered = m_model.offered(current->payroll, list, m_model.reportMonth(*current));
        if (offered.isEmpty()) {
            Messages::info(QStringLiteral("Record Not Found..."));
            setPicks(list, {});
            return;
        }
        // The "&" that marks a keyboard shortcut in a check-box caption is removed for the
        // dialog's title.
        const QString caption = check(list) ? check(list)->text().remove(QLatin1Char('&')) : QString();
        const auto chosen = pick(caption, offered);
        // Cancelling does not bring back earlier picks; it stores an empty list.
        setPicks(list, chosen ? *chosen : QList<PickedItem>{});
    } catch (const std::exception& e) {
        // The row is cleared before the message is shown, so it is already consistent while the
        // user reads it. The exception ends here because Qt does not support exceptions leaving a
        // slot.
        setPicks(list, {});
        Messages::error(e, QStringLiteral("REPORTF"), QStringLiteral("Show_Select_Items"));
    }
}

} // namespace zorv::reports

#include "moc_reportcriteriapanel.cpp"
