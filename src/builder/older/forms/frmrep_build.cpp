#include "builder/older/forms/frmrep_build.h"

#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "foundation/context/sqllists.h"
#include "security/forms/currentrights.h"
#include "builder/reportbuildermodel.h"
#include "security/userrights.h"
#include "ui/formguard.h"
#include "ui/formregistry.h"
#include "ui/gridhelpers.h"
#include "ui/scrollpanel.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"
#include "ui/widgethelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressBar>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace zorv {

using namespace builder;
using namespace builder::older;

namespace {

const QString kForm = QStringLiteral("frmRep_Build");
// The menu item whose rights the builder's actions check: the current report builder's, which
// this one stands beside.
const QString kItem = QStringLiteral("mnuReportBuilder");

void fillTree(QTreeWidget* t, const QList<PickedField>& fields)
{
    t->clear();
    for (const PickedField& f : fields)
        t->addTopLevelItem(new QTreeWidgetItem(QStringList{f.shownName, f.column, f.table}));
}

} // namespace

void registerEarlierBuilderForms()
{
    registerForm<frmRep_Build>(kForm);
}

bool frmRep_Build::allowed(int right)
{
    // The rights check says itself what it refuses.
    return security::checkRight(kItem, security::Right(right));
}

void frmRep_Build::Form_Load_Event()
{
    const payroll::PayrollContext& ctx = session().payroll;
    EarlierCatalogueOptions options;
    options.attendanceArea = !session().setting(Setting::OtherModuleLinkedMenuExeName).isEmpty();
    options.hodFromShortList = session().setting(Setting::ReportsFolderName).trimmed().toUpper() == QLatin1String("QUILLET");
    BusyPointer busy;
    try {
        // Personal numbers and pay: the same rights as the current report builder's.
        m_model.Form_Load_Event(ctx, options, builderRights(ctx, false).fields);
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("Form_Load_Event"));
    }
    m_filling = true;
    lvTable->clear();
    lvTable->addItems(m_model.areas());
    m_filling = false;
    m_pages->setCurrentIndex(0);
    showState();
}

void frmRep_Build::showEvent(QShowEvent* event)
{
    MenuForm::showEvent(event);
    QMdiSubWindow* sub = mdiSubWindow();
    if (!sub || !sub->mdiArea())
        return;
    // A 1366x768 screen leaves the main window's area less than the window and its title bar;
    // the pages scroll within what is left.
    const int frame = sub->height() - height();
    const int room = sub->mdiArea()->viewport()->height() - frame;
    if (frame >= 0 && room > 0 && room < height()) {
        setFixedHeight(room);
        sub->adjustSize();
    }
}

void frmRep_Build::sessionChanged()
{
    Form_Load_Event();
}

bool frmRep_Build::resultShown() const
{
    return m_pages->currentIndex() == 1;
}

void frmRep_Build::showPicked()
{
    fillTree(lvField, m_model.fieldList());
    fillTree(lvValue, m_model.picked());
}

void frmRep_Build::showUdf()
{
    const QList<older::UdfRow>& rows = m_model.udfRows();
    vsUDF->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{QString::number(r + 1), QString::number(rows[r].id), rows[r].code, rows[r].name,
                                quotedValues(rows[r].values)};
        for (int c = 0; c < cells.size(); ++c)
            vsUDF->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    CUDF_VALUE->setChecked(m_model.udfChecked());
    CUDF_VALUE->setEnabled(m_model.udfCheckEnabled());
    cmdUDFView->setEnabled(m_model.udfViewEnabled());
}

void frmRep_Build::fillBoxes()
{
    m_filling = true;
    for (int b = 0; b < kBoxCount; ++b) {
        QComboBox* c = m_boxes[size_t(b)];
        c->clear();
        c->addItems(m_model.entries(Box(b)));
        const QString text = m_model.text(Box(b));
        const int i = c->findText(text, Qt::MatchExactly);
        if (c->isEditable())
            c->setEditText(text);
        else
            c->setCurrentIndex(i); // nothing chosen shows blank
    }
    for (auto [list, which] : {std::pair{lstEmp, ListBox::Emp}, std::pair{lstLocation, ListBox::Location}, std::pair{lstEDPS, ListBox::Edps}}) {
        list->clear();
        list->addItems(m_model.listEntries(which));
        const QStringList chosen = m_model.selected(which);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(chosen.contains(list->item(i)->text()));
    }
    m_filling = false;
}

void frmRep_Build::readBoxes()
{
    for (int b = 0; b < kBoxCount; ++b)
        if (m_boxes[size_t(b)]->isVisible() || m_boxes[size_t(b)]->isEditable() || Box(b) == Box::LeaveMonth)
            m_model.setText(Box(b), m_boxes[size_t(b)]->currentText());
    for (auto [list, which] : {std::pair{lstEmp, ListBox::Emp}, std::pair{lstLocation, ListBox::Location}, std::pair{lstEDPS, ListBox::Edps}}) {
        QStringList chosen;
        for (QListWidgetItem* i : list->selectedItems())
            chosen << i->text();
        m_model.setSelected(which, chosen);
    }
    m_model.setSort(CSORT->isChecked());
    m_model.setExtent(OOneField->isChecked() ? SortExtent::FirstField
                          : OTwoField->isChecked() ? SortExtent::FirstTwoFields
                          : OAll->isChecked()      ? SortExtent::All
                                                   : SortExtent::None);
    m_model.setCode(MCODE->text());
    m_model.setName(MNAME->text());
}

void frmRep_Build::showState()
{
    m_filling = true;
    lvUDF->clear();
    for (const SavedReport& s : m_model.savedList())
        lvUDF->addTopLevelItem(new QTreeWidgetItem(QStringList{s.code, s.name}));
    MCODE->setText(m_model.code());
    MNAME->setText(m_model.name());
    MCODE->setEnabled(m_model.codeEnabled());
    CSORT->setChecked(m_model.sort());
    OOneField->setChecked(m_model.extent() == SortExtent::FirstField);
    OTwoField->setChecked(m_model.extent() == SortExtent::FirstTwoFields);
    OAll->setChecked(m_model.extent() == SortExtent::All);
    for (int f = 0; f < kFrameCount; ++f)
        m_frames[size_t(f)]->setEnabled(m_model.frameEnabled(Frame(f)));
    m_filling = false;
    showPicked();
    fillBoxes();
    showUdf();
}

void frmRep_Build::lvTable_Click()
{
    if (m_filling || !lvTable->currentItem())
        return;
    try {
        readBoxes();
        m_model.lvTable_Click(lvTable->currentItem()->text());
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("lvTable_Click"));
    }
    showPicked();
}

void frmRep_Build::lvField_DblClick()
{
    const int row = lvField->indexOfTopLevelItem(lvField->currentItem());
    if (row < 0)
        return;
    readBoxes();
    m_model.pickField(row);
    showState();
}

void frmRep_Build::lvValue_DblClick()
{
    const int row = lvValue->indexOfTopLevelItem(lvValue->currentItem());
    if (row < 0)
        return;
    readBoxes();
    m_model.removePicked(row);
    showState();
}

void frmRep_Build::cmdNew_Click()
{
    readBoxes();
    const BusyPointer busy; // the conditions are read again
    m_model.cmdNew_Click();
    showState();
}

void frmRep_Build::cmdCancel_Click()
{
    MSEARCH->clear();
    // The hourglass while the conditions are read again.
    std::optional<BusyPointer> busy(std::in_place);
    try {
        m_model.cmdCancel_Click();
    } catch (const std::exception& e) {
        busy.reset();
        Messages::error(e, kForm, QStringLiteral("cmdCancel_Click"));
    }
    showState();
}

void frmRep_Build::cmdRefresh_All_Click()
{
    readBoxes();
    // The hourglass while the conditions are read again.
    std::optional<BusyPointer> busy(std::in_place);
    try {
        m_model.cmdRefresh_All_Click();
    } catch (const std::exception& e) {
        busy.reset();
        Messages::error(e, kForm, QStringLiteral("cmdRefresh_All_Click"));
    }
    showState();
}

void frmRep_Build::cmdRefresh_Condition_Click()
{
    readBoxes();
    // The hourglass while the boxes and lists are read again.
    std::optional<BusyPointer> busy(std::in_place);
    try {
        m_model.cmdRefresh_Condition_Click();
    } catch (const std::exception& e) {
        busy.reset();
        Messages::error(e, kForm, QStringLiteral("cmdRefresh_Condition_Click"));
    }
    showState();
}

void frmRep_Build::cmdSave_Click()
{
    readBoxes();
    if (!allowed(int(m_model.codeEnabled() ? security::Right::Add : security::Right::Edit)))
        return;
    try {
        const SaveResult r = m_model.cmdSave_Click();
        Messages::info(r.message);
        // Saved: back to a new definition, the search box emptied with the rest.
        if (r.outcome == SaveOutcome::Saved)
            MSEARCH->clear();
        else if (r.outcome == SaveOutcome::CodeEmpty)
            MCODE->setFocus();
        else if (r.outcome == SaveOutcome::NameEmpty)
            MNAME->setFocus();
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdSave_Click"));
    }
    showState();
}

void frmRep_Build::cmdDelete_Click()
{
    readBoxes();
    if (!allowed(int(security::Right::Delete)))
        return;
    try {
        m_model.cmdDelete_Click();
        Messages::info(QStringLiteral("Record deleted."));
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("cmdDelete_Click"));
    }
    MSEARCH->clear();
    showState();
}

void frmRep_Build::lvUDF_Click()
{
    const int row = lvUDF->indexOfTopLevelItem(lvUDF->currentItem());
    if (row < 0)
        return;
    try {
        if (!m_model.lvUDF_Click(row) && !m_model.refusal().isEmpty())
            Messages::info(m_model.refusal());
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("lvUDF_Click"));
    }
    showState();
}

void frmRep_Build::CUDF_VALUE_Click()
{
    try {
        m_model.CUDF_VALUE_Click(CUDF_VALUE->isChecked());
    } catch (const std::exception& e) {
        Messages::error(e, kForm, QStringLiteral("CUDF_VALUE_Click"));
    }
    if (CUDF_VALUE->isChecked())
        showUdfFrame();
    showUdf();
}

void frmRep_Build::showUdfFrame()
{
    // Left 3495, top 7815, 4560 by 4200 twips within the builder, over what lies there.
    frameUDF->setGeometry(px(3495), px(7815), px(4560), px(4200));
    frameUDF->raise();
    // The builder grows to hold the frame whole, so that its pages scroll down to it.
    QWidget* builder = frameUDF->parentWidget();
    builder->setMinimumHeight(std::max(builder->minimumHeight(), frameUDF->geometry().bottom() + 1));
    frameUDF->setVisible(true);
}

void frmRep_Build::pickUdfValues(int row)
{
    if (row < 0 || row >= m_model.udfRows().size() || m_model.udfRows().at(row).code.isEmpty())
        return;
    LookupRequest request;
    request.caption = m_model.udfRows().at(row).name;
    request.condition.sql = QStringLiteral("SELECT DISTINCT EMP_UDF.UDF_VALUE FROM EMP_UDF WHERE EMP_UDF.UDF_ID = ?");
    request.condition.params << m_model.udfRows().at(row).id;
    request.condition.sql += payroll::userEmployeeFilter(session().payroll, QStringLiteral("EMP_UDF.EMP_ID"), request.condition.params);
    request.condition.sql += QStringLiteral(" ORDER BY EMP_UDF.UDF_VALUE");
    const LookupResult chosen = askLookup(LookupKind::SelectItems, request, lookupAskerFor(vsUDF));
    m_model.setUdfValues(row, unquoteValues(chosen.value));
    showUdf();
}

void frmRep_Build::cmdView_Click()
{
    readBoxes();
    if (!allowed(int(security::Right::View)))
        return;
    older::ViewResult r;
    // The hourglass from the headings to the last row listed.
    std::optional<BusyPointer> busy(std::in_place);
    try {
        r = m_model.cmdView_Click();
    } catch (const std::exception& e) {
        busy.reset();
        Messages::error(e, kForm, QStringLiteral("cmdView_Click"));
        return;
    }
    if (r.outcome != older::ViewOutcome::NothingPicked) {
        // "S.No" and every picked field's column but the last 1000 twips wide, the last as the
        // list's default, an added leave balance 1000 again.
        const int last = int(m_model.picked().size());
        for (int c = 0; c < m_model.result().columnCount(); ++c)
            lvReport->setColumnWidth(c, c == last ? lvReport->horizontalHeader()->defaultSectionSize() : px(1000));
    }
    busy.reset();
    switch (r.outcome) {
    case older::ViewOutcome::NothingPicked:
        return;
    case older::ViewOutcome::Refused:
        Messages::info(r.message);
        return;
    case older::ViewOutcome::NoRecord:
        Messages::info(QStringLiteral("Record not found."));
        return;
    case older::ViewOutcome::Shown:
        break;
    }
    m_pages->setCurrentIndex(1);
    if (!r.formulaFailures.isEmpty())
        Messages::info(QStringLiteral("The formula of %1 could not be worked out for some employees: their structure amounts are shown.")
                           .arg(r.formulaFailures.join(QStringLiteral(", "))));
}

void frmRep_Build::cmdClose2_Click()
{
    m_pages->setCurrentIndex(0);
}

void frmRep_Build::cmdExportExcel_Click()
{
    if (!Messages::question(QStringLiteral("Do You Really Want To Export The Data.?")))
        return;
    if (!allowed(int(security::Right::View)))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool barShown = false;
    const older::ExportResult r = m_model.exportWorkbook([this, &barShown](int done, int total) {
        if (!barShown) {
            PBar1->setMaximum(total);
            PBar1->setValue(0);
            PBar1->show();
            barShown = true;
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        PBar1->setValue(done);
    });
    QApplication::restoreOverrideCursor();
    // A failure: its own description in a box without icon.
    if (!r.error.isEmpty()) {
        Messages::plain(r.error);
        return;
    }
    // The workbook is handed to the desktop's spreadsheet program, in the user's hands.
    if (r.written)
        services().openFile(r.file);
}

void frmRep_Build::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    MenuForm::keyPressEvent(event);
}

bool frmRep_Build::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvTable && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down)
            lvTable_Click();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == lvField && key == Qt::Key_Insert) {
            lvField_DblClick();
            return true;
        }
        if (watched == lvValue && key == Qt::Key_Delete) {
            lvValue_DblClick();
            return true;
        }
        // Enter loads the chosen definition and, as everywhere on the window, moves on.
        if (watched == lvUDF && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            lvUDF_Click();
            focusNextChild();
            return true;
        }
        if (watched == vsUDF && key == Qt::Key_F2) {
            if (vsUDF->currentColumn() == 4)
                pickUdfValues(vsUDF->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        for (int b = 0; b < kBoxCount; ++b) {
            if (watched != m_boxes[size_t(b)])
                continue;
            if (!EarlierBuilderModel::acceptsText(Box(b), m_boxes[size_t(b)]->currentText())) {
                Messages::info(QStringLiteral("Please select a valid date."));
                m_boxes[size_t(b)]->setFocus();
            }
        }
    }
    return MenuForm::eventFilter(watched, event);
}

} // namespace zorv

#include "moc_frmrep_build.cpp"
