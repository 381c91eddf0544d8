/*
 * Shows the window that uploads payroll data to the portal and keeps the portal's mail account.
 * Loading it checks the user's right and builds the option buttons from the settings. An upload
 * collects the widgets into a request, has it checked and confirmed, adds what the chosen option
 * asks for, runs it and reports the outcome. Form 16 takes two steps: the first run only leads to
 * a panel, whose own button starts the second. The declaration dates and the mail tab instead open
 * the portal database briefly through openPortal, whose result has to be tested with isOpen before
 * use.
 */
#include "portal/upload/forms/uploadf.h"
#include "ui/widgethelpers.h"

#include "foundation/common/messages.h"
#include "foundation/context/settingnumbers.h"
#include "mail/mailaccount.h"
#include "foundation/portaldb/portalconnection.h"
#include "portal/moreuploads/moreuploads.h"
#include "reports/registers/registers.h"
#include "portal/upload/tableuploads.h"
#include "ui/masterhelpers.h"
#include "security/userrights.h"
#include "ui/entryboxes.h"
#include "ui/formfit.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"
#include "ui/uiservices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zorv {

namespace {

const char* const kUploadItem = "UploadDataonWebSiteNewm";
const char* const kMailItem = "mnuMail_Username_Password";
// Used both to write dates and to read them back, so the two directions have to stay the same. The
// day comes first: 05/04/2024 is 5 April.
const char* const kDateFormat = "dd/MM/yyyy";


} // namespace

// Builds the widgets and their connections once and reads nothing from the session. What depends
// on the open company is filled in by Form_Load_Event, which can run many times over the same
// widgets.
UPLOADF::UPLOADF(QWidget* parent)
    : MenuForm(QStringLiteral("UPLOADF"), parent)
{
    setWindowTitle(QStringLiteral("Upload Data"));
    QWidget* b = body();
    SSTab1 = new QTabWidget(b);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    // Tab "Upload".
    auto* upload = new QWidget;
    // Stays empty here; buildOptions gives it a layout and its buttons.
    m_optionBox = new QGroupBox(upload);
    CSSLIP_EXIST = namedCheck(upload, "CSSLIP_EXIST", QStringLiteral("Overwrite existing salary slips"));
    MFDATE = makeDateBox(namedBox(upload, "MFDATE"), QStringLiteral("From Date"));
    MTDATE = makeDateBox(namedBox(upload, "MTDATE"), QStringLiteral("To Date"));
    // ODECL_LOCK_Click shows the two dates, once the portal could be opened.
    for (QLineEdit* d : {MFDATE, MTDATE})
        d->setVisible(false);
    CALL_EMP_NAME = namedCheck(upload, "CALL_EMP_NAME", QStringLiteral("Select Employees"));
    MALL_EMP_NAME = namedBox(upload, "MALL_EMP_NAME");
    CDEPT = namedCheck(upload, "CDEPT", QStringLiteral("Select Department"));
    MALL_DEPT = namedBox(upload, "MALL_DEPT");
    CLOCATION = namedCheck(upload, "CLOCATION", QStringLiteral("Select Location"));
    MALL_LOCATION = namedBox(upload, "MALL_LOCATION");
    CCOST_CENTER = namedCheck(upload, "CCOST_CENTER", QStringLiteral("Select Cost Center"));
    MALL_COST_CENTER = namedBox(upload, "MALL_COST_CENTER");
    // request() splits these texts back into names with pickedNames, so they are filled by the
    // pickers and not typed.
    for (QLineEdit* e : {MALL_EMP_NAME, MALL_DEPT, MALL_LOCATION, MALL_COST_CENTER})
        e->setReadOnly(true);
    CSKIPYN_ERR = namedCheck(upload, "CSKIPYN_ERR", QStringLiteral("Skip Upload Errors"));
    CSAVE_LOCAL = namedCheck(upload, "CSAVE_LOCAL", QStringLiteral("Save Local"));
    Command1 = namedButton(upload, "Command1", QStringLiteral("Upload"));
    MESS_LINK = namedBox(upload, "MESS_LINK");
    Frame1 = new QGroupBox(upload);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ProgressBar1 = new QProgressBar(Frame1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    (new QVBoxLayout(Frame1))->addWidget(ProgressBar1);
    Frame1->setVisible(false);

    // The Form 16 panel: a folder and its PDF files. It stands over the tab's options at its own
    // place (placeForm16Panel), outside the tab's layout.
    Frame4 = new QGroupBox(QStringLiteral("FORM16"), upload);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    // The panel lies over other widgets of the tab; without a filled background they would show
    // through it.
    Frame4->setAutoFillBackground(true);
    Dir1 = namedBox(Frame4, "Dir1");
    cmdDir1 = namedButton(Frame4, "cmdDir1", QStringLiteral("..."));
    List1 = new QListWidget(Frame4);
    List1->setObjectName(QStringLiteral("List1"));
    Command4 = namedButton(Frame4, "Command4", QStringLiteral("Upload"));
    Command3 = namedButton(Frame4, "Command3", QStringLiteral("&Close"));
    auto* f4 = new QGridLayout(Frame4);
    f4->addWidget(Dir1, 0, 0);
    f4->addWidget(cmdDir1, 0, 1);
    f4->addWidget(List1, 1, 0, 1, 2);
    auto* f4Buttons = new QHBoxLayout;
    f4Buttons->addStretch();
    f4Buttons->addWidget(Command4);
    f4Buttons->addWidget(Command3);
    f4->addLayout(f4Buttons, 2, 0, 1, 2);
    Frame4->setVisible(false);

    auto* filters = new QGridLayout;
    int row = 0;
    for (auto [check, box] : {std::pair{CALL_EMP_NAME, MALL_EMP_NAME}, std::pair{CDEPT, MALL_DEPT}, std::pair{CLOCATION, MALL_LOCATION},
                              std::pair{CCOST_CENTER, MALL_COST_CENTER}}) {
        // A tick and its box share a row: the row number goes up only after the box has been
        // placed.
        filters->addWidget(check, row, 0);
        filters->addWidget(box, row++, 1);
    }
    auto* window = new QHBoxLayout;
    window->addWidget(MFDATE);
    window->addWidget(MTDATE);
    window->addStretch();
    auto* ticks = new QHBoxLayout;
    ticks->addWidget(CSSLIP_EXIST);
    ticks->addWidget(CSKIPYN_ERR);
    ticks->addWidget(CSAVE_LOCAL);
    ticks->addStretch();
    ticks->addWidget(Command1);
    auto* link = new QFormLayout;
    link->addRow(QStringLiteral("ESS Link"), MESS_LINK);
    auto* u = new QVBoxLayout(upload);
    u->addWidget(m_optionBox);
    u->addLayout(window);
    u->addLayout(filters);
    u->addLayout(link);
    u->addLayout(ticks);
    u->addWidget(Frame1);
    SSTab1->addTab(upload, QStringLiteral("Upload"));

    // Tab "Mail Server Configuration".
    auto* mail = new QWidget;
    MSMTP = namedBox(mail, "MSMTP");
    MSMTP_USER = namedBox(mail, "MSMTP_USER");
    MSMTP_PASSWORD = namedBox(mail, "MSMTP_PASSWORD");
    MSMTP_PASSWORD->setEchoMode(QLineEdit::Password);
    MSMTP_EMAIL = namedBox(mail, "MSMTP_EMAIL");
    Command2 = namedButton(mail, "Command2", QStringLiteral("Upload"));
    // Each box under the label that names it.
    auto* m = new QVBoxLayout(mail);
    for (auto [caption, box] : {std::pair{"SMTP Server", MSMTP}, std::pair{"SMTP User ID", MSMTP_USER},
                                std::pair{"SMTP Password", MSMTP_PASSWORD}, std::pair{"Sender E-mail", MSMTP_EMAIL}}) {
        auto* label = new QLabel(QLatin1String(caption), mail);
        label->setBuddy(box);
        m->addWidget(label);
        m->addWidget(box);
    }
    m->addWidget(Command2, 0, Qt::AlignLeft);
    m->addStretch();
    SSTab1->addTab(mail, QStringLiteral("Mail Server Configuration"));

    (new QVBoxLayout(b))->addWidget(SSTab1);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    // Connected after both tabs were added, so building the window does not trigger it. It fires
    // for setCurrentIndex as well as for the user's clicks.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) { SSTab1_Click(tab); });
    connect(Dir1, &QLineEdit::editingFinished, this, [this] { Dir1_Change(); });
    connect(cmdDir1, &QPushButton::clicked, this, [this] {
        // The folder is chosen by way of any PDF in it: picking D:/f16/a.pdf puts D:/f16 in the
        // box.
        const QString file = services().chooseOpenFile(this, QStringLiteral("Form 16 folder"), QStringLiteral("PDF files (*.pdf *.PDF)"));
        if (file.isEmpty())
            return;
        Dir1->setText(QFileInfo(file).absolutePath());
        // setText does not emit editingFinished, so the list has to be refilled by hand.
        Dir1_Change();
    });
    // The four pickers hang on clicked, not toggled: when Form_Load_Event unticks the boxes with
    // setChecked, no picker opens.
    connect(CALL_EMP_NAME, &QCheckBox::clicked, this, [this] { pick(portal::UploadPicker::Employees, MALL_EMP_NAME, CALL_EMP_NAME); });
    connect(CDEPT, &QCheckBox::clicked, this, [this] { pick(portal::UploadPicker::Departments, MALL_DEPT, CDEPT); });
    connect(CLOCATION, &QCheckBox::clicked, this, [this] { pick(portal::UploadPicker::Locations, MALL_LOCATION, CLOCATION); });
    connect(CCOST_CENTER, &QCheckBox::clicked, this, [this] { pick(portal::UploadPicker::CostCentres, MALL_COST_CENTER, CCOST_CENTER); });
}

bool UPLOADF::allowed() const
{
    // The View right on either item is enough. Loading the form and the three upload buttons all
    // use this one test.
    return security::hasRight(session(), QString::fromLatin1(kUploadItem), security::Right::View)
           || security::hasRight(session(), QString::fromLatin1(kMailItem), security::Right::View);
}

void UPLOADF::buildOptions()
{
    // The old buttons go first, and the map with them, so that chosenOption never reads a deleted
    // button.
    qDeleteAll(m_options);
    m_options.clear();
    // A widget holds one layout at a time: with the old one still there, Qt would refuse the new
    // grid. On the first run there is none, and deleting null does nothing.
    delete m_optionBox->layout();
    auto* grid = new QGridLayout(m_optionBox);
    auto* group = new QButtonGroup(m_optionBox);
    const std::vector<portal::UploadOption> options = portal::uploadOptions(session().payroll.settings);
    const int perColumn = 7;
    for (size_t i = 0; i < options.size(); ++i) {
        const portal::UploadOption& o = options[i];
        auto* r = new QRadioButton(o.caption, m_optionBox);
        r->setObjectName(o.name);
        // An option whose routine this program lacks is shown but cannot be chosen.
        if (!portal::uploadRoutine(o.name)) {
            r->setEnabled(false);
            r->setToolTip(QStringLiteral("This option is not available in this program."));
        }
        group->addButton(r);
        // Fills downwards, seven to a column: option 6 ends the first column at row 6, option 7
        // starts the second at row 0, and option 9 lands in row 2, column 1.
        grid->addWidget(r, int(i) % perColumn, int(i) / perColumn);
        m_options.insert(o.name, r);
        // Buttons made after the window was shown are hidden until shown.
        r->show();
    }
    // A session change can rebuild the options in a window already on screen, and their number may
    // differ, so the window is fitted again.
    if (isVisible()) {
        adjustSize();
        security::growToFit(this);
    }
    // The connection died with the old button, so it is made anew after each rebuild. The settings
    // may not offer this option at all, hence the test.
    if (QRadioButton* decl = option(QStringLiteral("ODECL_LOCK")))
        connect(decl, &QRadioButton::clicked, this, [this] { ODECL_LOCK_Click(); });
}

void UPLOADF::Form_Load_Event()
{
    try {
        // Without an open company there are no settings to build from, so the window stays as it
        // is and nothing is said.
        if (!session().companyOpen())
            return;
        if (!allowed()) {
            Messages::info(security::rightRefusedText());
            unload();
            return;
        }
        buildOptions();
        SSTab1->setCurrentIndex(0);
        // Picked names belong to the company they were picked in. This also runs on a session
        // change, so they are dropped before they can filter another company's upload.
        for (QLineEdit* e : {MALL_EMP_NAME, MALL_DEPT, MALL_LOCATION, MALL_COST_CENTER})
            e->clear();
        for (QCheckBox* c : {CALL_EMP_NAME, CDEPT, CLOCATION, CCOST_CENTER})
            c->setChecked(false);
        Frame1->setVisible(false);
        Frame4->setVisible(false);
        Command1->setEnabled(true);
        // Read from the company's own database, not the portal. The user may edit it, and
        // askOptionInputs sends the text as it then stands.
        MESS_LINK->setText(portal::companyEssLink(session().companyDb()));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("UPLOADF"), QStringLiteral("Form_Load"));
    }
}

void UPLOADF::sessionChanged()
{
    // Only a window on screen reloads, since the load can raise message boxes and unload the form.
    if (isVisible())
        Form_Load_Event();
}

QString UPLOADF::chosenOption() const
{
    for (auto it = m_options.cbegin(); it != m_options.cend(); ++it)
        if (it.value()->isChecked())
            return it.key();
    // Nothing chosen gives an empty name, which Command1_Click passes on to checkUpload like any
    // other option.
    return {};
}

portal::UploadRequest UPLOADF::request() const
{
    // A snapshot of the widgets at the moment of the call; later edits do not reach it. The three
    // callbacks capture nothing, so they do not depend on the form. Inputs that belong to one
    // option are added afterwards by askOptionInputs, which the Form 16 run does not use.
    portal::UploadRequest r;
    r.option = chosenOption();
    // The question comes up in the middle of a transfer, and the user's yes or no is returned to
    // the routine that asked.
    r.askNewHostKey = [](const QString& type, const QString& fingerprint) {
        return Messages::question(ftp::newHostKeyQuestion(type, fingerprint), QString(), false);
    };
    r.tellTransferFailure = [](const QString& text, bool stopIcon) {
        if (stopIcon)
            Messages::critical(text);
        else
            Messages::plain(text);
    };
    r.tellProcedureError = [](const std::exception& e, const QString& procedure) {
        Messages::error(e, QStringLiteral("UPLOADF"), procedure);
    };
    r.filter.employees = portal::pickedNames(MALL_EMP_NAME->text());
    r.filter.departments = portal::pickedNames(MALL_DEPT->text());
    r.filter.locations = portal::pickedNames(MALL_LOCATION->text());
    r.filter.costCentres = portal::pickedNames(MALL_COST_CENTER->text());
    r.choices.skipErrors = CSKIPYN_ERR->isChecked();
    r.choices.saveLocal = CSAVE_LOCAL->isChecked();
    r.choices.overwriteSlips = CSSLIP_EXIST->isChecked();
    r.fromDate = boxDate(MFDATE);   // not a payroll day: invalid, refused by the declaration window
    r.toDate = boxDate(MTDATE);
    r.form16Folder = Dir1->text().trimmed();
    // Takes the whole list, whichever rows are selected.
    for (int i = 0; i < List1->count(); ++i)
        r.form16Files << List1->item(i)->text();
    return r;
}

portal::UploadSessionFacts UPLOADF::facts() const
{
    portal::UploadSessionFacts f;
    f.payroll = session().payroll;
    f.companyEmail = session().companyEmail;
    f.loginDate = QDate::fromString(session().loginDate, QLatin1String(kDateFormat));
    // The session keeps the log-in date as text. An empty text, or one in another form such as
    // 2024-04-05, does not parse, and today is used instead.
    if (!f.loginDate.isValid())
        f.loginDate = QDate::currentDate();
    return f;
}

void UPLOADF::pick(portal::UploadPicker picker, QLineEdit* box, QCheckBox* check)
{
    try {
        portal::UploadFilter chosen;
        // Both boxes are read at each click, so the order of picking counts: a department chosen
        // first reaches the employee picker's query, one chosen afterwards does not.
        chosen.locations = portal::pickedNames(MALL_LOCATION->text());
        chosen.departments = portal::pickedNames(MALL_DEPT->text());
        Show_Select_Items(box, check, portal::uploadPickerQuery(session().payroll, picker, chosen));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("UPLOADF"), QStringLiteral("Show_Select_Items"));
    }
}

void UPLOADF::progress(int done, int total)
{
    // The frame stays visible after a run, so the window grows once and not on each call;
    // Form_Load_Event hides the frame again.
    if (!Frame1->isVisible()) {
        ProgressBar1->setMaximum(total);
        Frame1->setVisible(true);
        // The bar below the options: the window grows, and stays on the screen.
        security::growToFit(this);
    }
    // The maximum has to be set before the value, because QProgressBar ignores a value outside its
    // range: after a run of 10, step 50 of 200 would not show the other way round. A total of 0
    // makes it Qt's busy bar.
    ProgressBar1->setMaximum(total);
    ProgressBar1->setValue(done);
    Frame1->setTitle(QStringLiteral("%1 of %2").arg(done).arg(total));
    // The upload runs in this call, so the window repaints only if events are handled here. User
    // input is held back until later, so a click cannot start something else in the middle of the
    // run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void UPLOADF::showOutcome(const portal::UploadOutcome& o)
{
    // The log-in mail by SMTP without the company's mail account: the warning, then the upload's
    // closing words as after every run of it.
    if (!o.ok && o.failures.isEmpty() && o.message == mailing::kNoAccountMessage) {
        // Not a success by its flag, yet it ends with the success words; it has to be caught
        // before the general cases below, which would show the message alone.
        Messages::warning(o.message);
        Messages::info(QStringLiteral("Successfully Uploaded...."));
        return;
    }
    // Shown before the failures are looked at: a run that is ok but skipped some entries gives
    // this box first and the list in a second one.
    if (o.ok && !o.message.isEmpty())
        Messages::info(o.message);
    if (o.ok && o.failures.isEmpty()) {
        if (!o.notices.isEmpty())
            Messages::info(o.notices.join(QLatin1Char('\n')));
        // Transfers that failed were told as they happened; the run then claims no success.
        if (o.toldFailures == 0)
            Messages::info(QStringLiteral("Successfully Uploaded...."));
        return;
    }
    // A run that did not succeed says why and who was not uploaded; never "Successfully ...".
    QString text;
    // A routine that stopped at a failure names it as its message too: it is listed once.
    if (!o.ok && !o.message.isEmpty() && !o.failures.contains(o.message))
        text = o.message;
    // One line for each entry: message A with failures B and C gives A, B, C, while message B with
    // the same failures gives just B, C.
    if (!o.failures.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += o.failures.join(QLatin1Char('\n'));
    }
    for (const QString& n : o.notices)
        text += QLatin1Char('\n') + n;
    // The warning box is for a run that stopped with failures listed. A run that went on past its
    // failures, or one refused with a message alone, gets the information box.
    if (o.ok || o.failures.isEmpty())
        Messages::info(text);
    else
        Messages::warning(text);
}

void UPLOADF::Command1_Click()
{
    try {
        // Tested again at each click, because the session may have changed since the form was
        // loaded.
        if (!allowed()) {
            Messages::info(security::rightRefusedText());
            return;
        }
        portal::UploadRequest r = request();
        // Checked before the question, so the user is not asked to confirm an upload that would be
        // refused.
        const portal::UploadCheck check = portal::checkUpload(session().payroll.settings, r);
        if (!check.ok()) {
            Messages::info(check.refusal);
            return;
        }
        if (!Messages::question(QStringLiteral("Are You Sure To Update Data on Net....")))
            return;
        // A false here has already been explained to the user. It comes before the button is
        // switched off, so there is nothing to restore.
        if (!askOptionInputs(r))
            return;
        Command1->setEnabled(false);
        const portal::UploadRunResult result = portal::runUpload(facts(), r, [this](int done, int total) { progress(done, total); });
        // An exception from the run skips this line, which is why both handlers below switch the
        // button on as well.
        Command1->setEnabled(true);
        // There is no outcome to report yet. The button goes off again so that no other upload
        // starts while the panel is open; Command3_Click and Command4_Click switch it back on.
        if (result.form16Panel) {
            Command1->setEnabled(false);
            placeForm16Panel();
            Command4->setFocus();
            return;
        }
        if (!result.ftpNotice.isEmpty())
            Messages::warning(result.ftpNotice);
        showOutcome(result.outcome);
        // A declaration window refused for its dates: the box in error takes the focus.
        if (result.outcome.message == portal::kInvalidFromDate)
            MFDATE->setFocus();
        else if (result.outcome.message == portal::kInvalidToDate)
            MTDATE->setFocus();
    } catch (const portal::UploadProcedureError& e) {
        // This error carries the name of the procedure that failed, and the box shows that name
        // rather than the button's.
        Command1->setEnabled(true);
        Messages::error(e, QStringLiteral("UPLOADF"), e.procedure());
    } catch (const std::exception& e) {
        Command1->setEnabled(true);
        Messages::error(e, QStringLiteral("UPLOADF"), QStringLiteral("Command1_Click"));
    }
}

bool UPLOADF::askOptionInputs(portal::UploadRequest& r)
{
    // Set for every option, unlike the inputs below.
    r.essLink = MESS_LINK->text().trimmed();
    // The callback runs later, inside runUpload, so it keeps its own copy of the month.
    if (r.option == QLatin1String("OATTENDANCE")) {
        // Asked by the routine once it starts; a refused date ends it with the refusal.
        const QDate month = session().payroll.monthStart;
        r.askAttendanceStart = [month] {
            const std::optional<QString> answer = askText(QStringLiteral("Start Date"), QStringLiteral("Enter Start Date"),
                                                          QDate(month.year(), month.month(), 1).toString(QLatin1String(kDateFormat)));
            // Cancel and a text that is no date, such as 31/02/2024, both end as an invalid QDate,
            // so the routine has one case to refuse.
            return answer ? QDate::fromString(answer->trimmed(), QLatin1String(kDateFormat)) : QDate();
        };
    }
    if (r.option == QLatin1String("OREMB")) {
        // Asked again for every employee's statement; Cancel answers blank.
        r.askReimbursementType = [] {
            return askText(reports::kReimbursementTypeTitle, reports::kReimbursementTypePrompt, reports::kReimbursementTypeProposed)
                .value_or(QString());
        };
    }
    if (r.option == QLatin1String("OMAIL_USERNAME")) {
        // Cancel answers blank, which mails everyone in service.
        const std::optional<QString> answer =
            askText(QStringLiteral("Employees"),
                    QStringLiteral("Please select the employees...\n[A]     All Employees\n[M]    Employees Joined In Current Month"),
                    QStringLiteral("M"));
        // Three results: no value when the answer is not understood, true for joiners only, false
        // for everyone. The test below asks whether there is a value, not what it is; "all
        // employees" must not be taken for a bad answer.
        const std::optional<bool> joiners = portal::loginMailJoinersOnly(answer.value_or(QString()));
        if (!joiners) {
            Messages::info(QStringLiteral("Please enter A or M."));
            return false;
        }
        r.mailJoinersOnly = *joiners;
    }
    return true;
}

void UPLOADF::Command4_Click()
{
    try {
        if (!allowed()) {
            Messages::info(security::rightRefusedText());
        } else {
            // The request is built afresh, so it holds the files listed in the panel now and not
            // those listed when the panel was opened.
            const portal::UploadRunResult result =
                portal::runForm16Upload(facts(), request(), [this](int done, int total) {
                    // The Form 16 run moves the bar alone: the frame keeps its caption.
                    ProgressBar1->setMaximum(total);
                    ProgressBar1->setValue(done);
                    Frame1->setVisible(true);
                });
            if (!result.ftpNotice.isEmpty())
                Messages::warning(result.ftpNotice);
            showOutcome(result.outcome);
        }
    } catch (const std::exception& e) {
        // The Form 16 run's own failure box: the number, ": ", a line break and the description.
        Messages::plain(QStringLiteral("0: \n") + failureText(e));
    }
    // Reached after a refusal, a finished run and a failure alike, since the handler does not
    // leave the method: the panel closes each time and the main button works again.
    Frame4->setVisible(false);
    Command1->setEnabled(true);
}

void UPLOADF::placeForm16Panel()
{
    // No layout manages the panel, so its place and size are set by hand each time it opens.
    Frame4->setGeometry(px(120), px(480), px(6615), px(3495));
    // Puts it above its siblings in the tab, whatever order they were made in.
    Frame4->raise();
    Frame4->setVisible(true);
}

void UPLOADF::Command3_Click()
{
    // Closes without uploading. The folder and its file list are kept for the next time the panel
    // opens.
    Frame4->setVisible(false);
    Command1->setEnabled(true);
}

void UPLOADF::Dir1_Change()
{
    // addItems appends, so the last folder's files must go first: request() sends whatever is
    // listed. Files put into the folder later are not seen until the list is refilled.
    List1->clear();
    List1->addItems(portal::pdfFilesIn(Dir1->text().trimmed()));
}

db::Database UPLOADF::openPortal()
{
    const portal::PortalSettings settings = portal::PortalSettings::fromSettings(session().payroll.settings);
    // The settings are tested before any connection is tried. A refusal is told here and comes
    // back as a closed database, so callers stop quietly instead of showing a second message.
    const portal::PortalRefusal refusal = settings.check(session().companyCode());
    if (refusal != portal::PortalRefusal::None) {
        Messages::info(portal::refusalText(refusal));
        return db::Database();
    }
    return portal::openPortalDatabase(settings, session().companyCode());
}

void UPLOADF::ODECL_LOCK_Click()
{
    try {
        // Opened before the date boxes are shown, so they stay hidden if the portal is refused or
        // fails to open.
        db::Database portalDb = openPortal();
        if (!portalDb.isOpen())
            return;
        MFDATE->setVisible(true);
        MTDATE->setVisible(true);
        // The window is looked up under the company code from the portal settings, while
        // openPortal opens the database with the session's company code. The two are not
        // interchangeable.
        const portal::DeclarationWindow w =
            portal::readDeclarationWindow(portalDb, portal::PortalSettings::fromSettings(session().payroll.settings).companyCode);
        portalDb.close();
        // A window kept on the portal fills the boxes; without one they keep what they hold.
        if (w.from.isValid() || w.to.isValid()) {
            // One valid date is enough to replace both boxes: a start of 01/04/2024 without an end
            // fills the first and blanks the second.
            MFDATE->setText(w.from.isValid() ? w.from.toString(QLatin1String(kDateFormat)) : QString());
            MTDATE->setText(w.to.isValid() ? w.to.toString(QLatin1String(kDateFormat)) : QString());
        }
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("UPLOADF"), QStringLiteral("ODECL_LOCK_Click"));
    }
}

void UPLOADF::SSTab1_Click(int tab)
{
    // The setCurrentIndex(0) calls below come back into this method with tab 0 and must end here.
    if (tab != 1)
        return;
    try {
        // Drops a password typed earlier but not saved, so that it cannot go out with the account
        // read now.
        MSMTP_PASSWORD->clear();
        db::Database portalDb = openPortal();
        if (!portalDb.isOpen()) {
            // Going back matters: after a failed read the boxes can still be empty, and
            // Command2_Click takes four empty boxes as an order to blank the account.
            SSTab1->setCurrentIndex(0);
            return;
        }
        portal::PortalMailAccount account;
        const portal::MailAccountOutcome outcome = portal::readMailAccount(
            portalDb, portal::PortalSettings::fromSettings(session().payroll.settings).companyCode, account);
        portalDb.close();
        if (outcome != portal::MailAccountOutcome::Done) {
            Messages::info(portal::mailAccountMessage(outcome));
            SSTab1->setCurrentIndex(0);
            return;
        }
        MSMTP->setText(account.server);
        MSMTP_USER->setText(account.user);
        MSMTP_EMAIL->setText(account.email);
        // The stored password is never shown: a blank box keeps it.
        MSMTP_PASSWORD->setPlaceholderText(account.passwordStored ? QStringLiteral("(kept; type to replace)") : QString());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("UPLOADF"), QStringLiteral("SSTab1_Click"));
        // A failure may come before the boxes are filled, so the user is taken off this tab here
        // too.
        SSTab1->setCurrentIndex(0);
    }
}

void UPLOADF::Command2_Click()
{
    try {
        if (!allowed()) {
            Messages::info(security::rightRefusedText());
            return;
        }
        db::Database portalDb = openPortal();
        if (!portalDb.isOpen())
            return;
        portal::PortalMailAccount account;
        // Taken as typed, without trimming: a single blank in a box already counts as filled in
        // the test below.
        account.server = MSMTP->text();
        account.user = MSMTP_USER->text();
        account.email = MSMTP_EMAIL->text();
        // The four boxes left empty blank the account, its kept password too.
        const bool blankAccount = account.server.isEmpty() && account.user.isEmpty() && account.email.isEmpty()
                                  && MSMTP_PASSWORD->text().isEmpty();
        // An empty password alone means "keep the stored one", so blanking needs its own flag.
        // With a server filled in and no password the flag is false; only when all four boxes are
        // empty is it true.
        const portal::MailAccountOutcome outcome =
            portal::saveMailAccount(portalDb, portal::PortalSettings::fromSettings(session().payroll.settings).companyCode, account,
                                    MSMTP_PASSWORD->text(), blankAccount);
        portalDb.close();
        // Cleared before the outcome is looked at, so the typed password does not stay in the box
        // when the save is refused.
        MSMTP_PASSWORD->clear();
        if (outcome != portal::MailAccountOutcome::Done) {
            Messages::info(portal::mailAccountMessage(outcome));
            SSTab1->setCurrentIndex(0);
            return;
        }
        // The hint follows what was just sent: after blanking there is no kept password to speak
        // of.
        MSMTP_PASSWORD->setPlaceholderText(blankAccount ? QString() : QStringLiteral("(kept; type to replace)"));
        Messages::info(QStringLiteral("Successfully Uploaded..."));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("UPLOADF"), QStringLiteral("Command2_Click"));
    }
}

void registerUploadForm()
{
    // The same name the constructor hands to MenuForm; a change to one has to be made in the
    // other.
    registerForm<UPLOADF>(QStringLiteral("UPLOADF"));
}

} // namespace zorv

#include "moc_uploadf.cpp"
