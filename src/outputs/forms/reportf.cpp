#include "outputs/forms/reportf.h"
#include "outputs/forms/reportcriteriapanel.h"
#include "tax/deposits/salarydetailexport.h"
#include "pftrust/pftrustaccount.h"
#include "reports/registers/forms/headselectionframe.h"
#include "outputs/forms/reportrequests.h"
#include "reports/registers/registers.h"
#include "outputs/mis/bonusregister.h"
#include "outputs/mis/clientregister.h"
#include "outputs/mis/ctcbook.h"
#include "outputs/mis/holdstop.h"
#include "outputs/mis/importlayout.h"
#include "outputs/mis/leaveregister.h"
#include "outputs/mis/masterbook.h"
#include "outputs/mis/overtime.h"
#include "outputs/mis/salaryregisterbook.h"
#include "reports/render/reportrender.h"

#include "foundation/common/commonfunctions.h"
#include "foundation/context/filters.h"
#include "core/logincontext.h"
#include "core/forms/mainf.h"
#include "ui/entryboxes.h"
#include "ui/masterhelpers.h"
#include "ui/widgethelpers.h"
#include "ui/uiservices.h"
#include "foundation/common/messages.h"
#include "foundation/common/plainfailure.h"
#include "foundation/context/settingnumbers.h"
#include "platform/report/reportviewer.h"
#include "platform/workbook/showworkbook.h"
#include "statutory/esi/esiupload.h"
#include "statutory/forms/fepf.h"
#include "statutory/ptax/ptaxreports.h"
#include "schema/seeds.h"
#include "security/forms/currentrights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace zorv::reports {

namespace {

// The main window the program runs (none in some tests).
MAINF* existingMain()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MAINF*>(w))
            return m;
    return nullptr;
}

REPORTF*& theForm()
{
    static REPORTF* form = nullptr;
    return form;
}

QPointer<QMdiSubWindow>& viewerWindow()
{
    static QPointer<QMdiSubWindow> w;
    return w;
}

} // namespace

REPORTF& REPORTF::instance()
{
    if (!theForm())
        theForm() = new REPORTF;
    return *theForm();
}

bool REPORTF::isTheInstance(const REPORTF* form)
{
    return form && theForm() == form;
}

void REPORTF::unloadInstance()
{
    if (REPORTF* f = theForm()) {
        theForm() = nullptr;
        f->hide();
        f->deleteLater();
    }
}

SessionPtr REPORTF::session() const
{
    return m_services->session();
}

REPORTF::REPORTF()
    : QWidget(existingMain(), Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_services(&UiServices::current())
{
    setObjectName(QStringLiteral("REPORTF"));
    setWindowTitle(QString());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(224, 224, 224));
    setPalette(pal);
    buildControls();
    bindModel();
    resetControls();
    resize(582, 562);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void REPORTF::setPicks(PickList list, const QList<PickedItem>& items)
{
    m_criteria->setPicks(list, items);
}

QCheckBox* REPORTF::check(PickList list) const
{
    return m_criteria->check(list);
}

QLineEdit* REPORTF::box(PickList list) const
{
    return m_criteria->box(list);
}

QWidget* REPORTF::row(const QString& key) const
{
    return m_criteria->row(key);
}

void REPORTF::takeCriteriaControls()
{
    const ReportCriteriaPanel& p = *m_criteria;
    Frame1 = m_criteria;
    frameHold = p.frameHold, OSTOP = p.OSTOP, OHOLD = p.OHOLD, OBOTH = p.OBOTH, MBASIS = p.MBASIS, Frame2 = p.Frame2;
    MPYMT_MODE = p.MPYMT_MODE, Frame3 = p.Frame3, CCURRENT_EMP = p.CCURRENT_EMP, CRESIGNED_EMPLOYEES = p.CRESIGNED_EMPLOYEES;
    CPRV_DOR = p.CPRV_DOR, CSHOW_NON_PRINTABLE_EDPS = p.CSHOW_NON_PRINTABLE_EDPS, CHRA_ANEXTURE = p.CHRA_ANEXTURE;
    lblPrintAB = p.lblPrintAB, cmbPartAB = p.cmbPartAB, CUDF_VALUE = p.CUDF_VALUE, cmdUDFView = p.cmdUDFView;
}

void REPORTF::resetControls()
{
    m_model.reset();
    m_criteria->reset();
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(false);
    vsUDF->setRowCount(0);
    cmdUDFView->setEnabled(false);
    MFDATE->clear();
    MTDATE->clear();
    OBOTH->setChecked(true);
    CC->setCurrentIndex(0);
    resetArrangement();
    // The choices the reset leaves as they are.
    m_model.title = LTITLE->text();
    m_model.month = boxDate(MMONTH);
    m_model.paymentMode = MPYMT_MODE->currentText();
    m_model.basis = MBASIS->currentText();
    m_model.partBOnly = cmbPartAB->currentIndex() == 1;
}

void REPORTF::resetArrangement()
{
    m_criteria->resetCaptions();
    frameUDF->hide();
    MMNTH->setVisible(true);
    MMNTH->setEnabled(true);
    FPERIOD->hide();
    PF_FRAME->hide();
    FEPF->hide();
    FEPF->reset();
    Frame8->hide();
    for (QPushButton* pb : {Command3, CMDINVALIDAREAR, CMDAWARDREG, CMDOTREGISTER, cmdASSIGN_EDPS})
        pb->hide();
    Command3->setEnabled(true);
    Command1->setEnabled(true);
    Command1->show();
}

namespace {

// The report flags that a request offers or not, each in its row of the criteria.
QList<QCheckBox*> requestFlags(const REPORTF& f)
{
    return {f.CCURRENT_EMP, f.CRESIGNED_EMPLOYEES, f.CPRV_DOR, f.CSHOW_NON_PRINTABLE_EDPS, f.CHRA_ANEXTURE};
}

} // namespace

void REPORTF::setChoicesAside()
{
    for (int l = int(PickList::Location); l <= int(PickList::Leave); ++l) {
        QCheckBox* c = check(PickList(l));
        if (!c || !c->isVisibleTo(this))
            continue;   // not offered: its choice is aside already
        m_aside.picks.insert(l, m_model.picks(PickList(l)));
        setPicks(PickList(l), {});
    }
    for (QCheckBox* c : requestFlags(*this)) {
        if (!c->isVisibleTo(this))
            continue;
        m_aside.flags.insert(c, c->isChecked());
        c->setChecked(false);
    }
    if (CUDF_VALUE->isVisibleTo(this)) {
        m_aside.udf = std::make_pair(CUDF_VALUE->isChecked(), m_model.udf);
        CUDF_VALUE->setChecked(false);
        m_model.udf.clear();
        vsUDF->setRowCount(0);
        cmdUDFView->setEnabled(false);
    }
}

void REPORTF::takeChoicesBack()
{
    for (int l = int(PickList::Location); l <= int(PickList::Leave); ++l) {
        QCheckBox* c = check(PickList(l));
        if (c && c->isVisibleTo(this) && m_aside.picks.contains(l))
            setPicks(PickList(l), m_aside.picks.take(l));
    }
    for (QCheckBox* c : requestFlags(*this))
        if (c->isVisibleTo(this) && m_aside.flags.contains(c))
            c->setChecked(m_aside.flags.take(c));
    if (CUDF_VALUE->isVisibleTo(this) && m_aside.udf) {
        const auto [on, udf] = *std::exchange(m_aside.udf, std::nullopt);
        CUDF_VALUE->setChecked(on);
        m_model.udf = udf;
        m_criteria->fillUdfRows();
        cmdUDFView->setEnabled(on);
    }
}

void REPORTF::arrange(const ReportMenuRequest& request, const QString& clientWord)
{
    // A request clears no choice: the picks, the flags, the user-defined values, the period, the
    // held choice, the copy and the Form 16 part stay as the earlier request left them. The
    // choice of a criterion this request does not offer is set aside, so that it narrows no
    // report unseen, and comes back with the next request that offers the criterion.
    // Nor does it put the form back as loaded: it shows, hides or disables what its row names and
    // leaves every other control (the month list, the period and cheque frames, the criteria and
    // their rows, the print options, the buttons, the captions) as the earlier request left it,
    // until the form is closed.
    setChoicesAside();
    m_model.option = request.option;
    m_model.menuItem = request.item;
    if (request.month == MonthList::Hidden)
        MMNTH->hide();
    else if (request.month == MonthList::Disabled)
        MMNTH->setEnabled(false);
    if (!request.location)
        CLOCATION->parentWidget()->hide();
    else if (request.returnFiles)
        CLOCATION->parentWidget()->show();
    m_criteria->arrange(request);
    // The payment mode and the Form 16 part are asked only when they are shown.
    m_model.paymentOffered = MPYMT_MODE->isVisibleTo(this);
    m_model.partOffered = cmbPartAB->isVisibleTo(this);
    if (request.period)
        FPERIOD->show();
    if (request.cheque) {
        PF_FRAME->setGeometry(px(1680), px(1800), px(5175), px(1935));
        PF_FRAME->raise();
        PF_FRAME->show();
    }
    // The print option keeps the captions of the last request that set them.
    if (request.printOption)
        Frame8->show();
    if (request.form12baCaptions) {
        Frame8->setTitle(QStringLiteral("Form 12BA Print Option"));
        OForm16Normal->setText(QStringLiteral("Form 12BA Normal"));
        OForm16PDFDG->setText(QStringLiteral("12BA PDF with Digital Signature"));
    }
    if (request.excel) {
        Command3->show();
        Command3->setEnabled(true);
    } else if (request.hidesExcel) {
        Command3->hide();
    }
    // The PF return files are written by the frame's buttons; the form is left by Close.
    if (request.returnFiles) {
        Command1->hide();
        FEPF->show();
    }
    if (request.invalidArrear)
        CMDINVALIDAREAR->show();
    if (request.headSelection)
        cmdASSIGN_EDPS->show();
    takeChoicesBack();
    // The month's folder of return files is made before the form opens.
    if (request.returnFiles)
        FEPF->offer(request.item);
    const QString word = clientWord.toUpper();
    if (word == QLatin1String("VESKAR") && request.clientBranches.contains(QStringLiteral("VESKAR"))) {
        CMDAWARDREG->show();
        CMDOTREGISTER->show();
    } else if (word == QLatin1String("MORVENT") && request.clientBranches.contains(QStringLiteral("MORVENT"))) {
        CMDOTREGISTER->show();
    }
}

void REPORTF::Form_Load_Event()
{
    const SessionPtr current = session();
    MMNTH->clear();
    MMNTH->addItems(ReportFormModel::monthNames(*current));
    MMNTH->setCurrentText(QLocale::c().monthName(current->monthStart().month()));
    MMONTH->setText(current->monthStart().toString(QStringLiteral("dd/MM/yyyy")));
    m_criteria->fillLists();
}

void REPORTF::Open_Report_Form(const QString& title)
{
    Form_Load_Event();
    if (option() == QLatin1String("OPROFESSIONAL_TAX") || option() == QLatin1String("OPROFESSIONAL_TAX_EMP")) {
        m_criteria->showStateRow();
        takeChoicesBack();
    }
    LTITLE->setText(title);
    m_model.title = title;
    if (!isVisible()) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

ReportRequest REPORTF::buildRequest() const
{
    return m_model.buildRequest(*session());
}

void REPORTF::output(const payroll::PayrollContext& pc, const ReportJob& job, bool secondWindow)
{
    if (m_output) {
        m_output(pc, job);
        return;
    }
    report::ReportViewer* viewer = previewJob(pc, job);
    const QString caption = job.viewerCaption.isEmpty() ? QStringLiteral("Report") : job.viewerCaption;
    viewer->setWindowTitle(caption);
    MAINF* main = existingMain();
    if (main && main->mdiArea()) {
        if (viewerWindow() && !secondWindow)
            viewerWindow()->close();
        QMdiSubWindow* sub = main->mdiArea()->addSubWindow(viewer);
        sub->setObjectName(QStringLiteral("frmCrystalViewer"));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(caption);   // a second page's window too
        sub->showMaximized();
        if (!secondWindow) {
            viewerWindow() = sub;
            // The criteria window stands over the main window, and so over the report in its
            // frame: it steps aside while the report is shown and comes back when the report is
            // closed (the report's menu item brings it back at any time too).
            hide();
            QPointer<REPORTF> criteria(this);
            connect(sub, &QObject::destroyed, this, [criteria](QObject* closed) {
                // Unless another report took this one's place.
                const bool last = !viewerWindow() || viewerWindow().data() == closed;
                if (criteria && !criteria->isVisible() && last) {
                    criteria->show();
                    criteria->raise();
                    criteria->activateWindow();
                }
            });
        }
    } else {
        viewer->resize(900, 700);
        viewer->show();
    }
    // A second page follows in a window of its own.
    for (const ReportJob& page : job.followingPages)
        output(pc, page, true);
}

bool REPORTF::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves on from every control, a button included, and presses nothing.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QWidget*>(watched)) {
            focusNextChild();
            return true;
        }
        if (key->text() == QLatin1String("'")) {
            // A typed apostrophe reaches the control as a back-quote.
            QKeyEvent backQuote(QEvent::KeyPress, Qt::Key_QuoteLeft, key->modifiers(), QStringLiteral("`"));
            QCoreApplication::sendEvent(watched, &backQuote);
            return true;
        }
        if (key->key() == Qt::Key_F2 && watched == vsUDF && vsUDF->currentColumn() == 4) {
            m_criteria->pickUdfValue(vsUDF->currentRow());
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && (watched == MFDATE || watched == MTDATE || watched == MPF_CHEQUE_DATE)) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (!CommonFunctions::Is_Valid_Date(box->text()))
            QMetaObject::invokeMethod(box, [box] { box->setFocus(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zorv::reports

#include "moc_reportf.cpp"
