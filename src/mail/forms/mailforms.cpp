#include "mail/forms/mailforms.h"

#include "foundation/common/messages.h"
#include "foundation/context/sqllists.h"
#include "mail/form16folder.h"
#include "mail/ftpfolders.h"
#include "mail/forms/documentwriters.h"
#include "platform/ftp/ftpupload.h"
#include "platform/paths/paths.h"
#include "reports/render/reportrender.h"
#include "security/userrights.h"
#include "ui/entryboxes.h"
#include "ui/formregistry.h"
#include "ui/lookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <chrono>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace zorv {

namespace {

const QString kAccountItem = QStringLiteral("MnuAccountConfiguration");
const QString kMailItem = QStringLiteral("MailSalarySlipm");

template <class W>
W* named(QWidget* parent, const char* name, W* w)
{
    w->setParent(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QVariantMap reportAnswers(const Session& s)
{
    return {{reports::kAnswerCompanyName, s.printCompanyName.isEmpty() ? s.companyName() : s.printCompanyName},
            {reports::kAnswerCompanyAddress, s.companyAddress},
            {reports::kAnswerComputerName, s.computerName}};
}

// The failures of a run, each reason once: an employee alone with his reason on one line
// ("E002 Ravi Kumar : reason"); a reason several share, followed by their codes and names.
QString failureLines(const std::vector<mailing::Failure>& failures)
{
    QStringList reasons;
    QHash<QString, QStringList> who;
    for (const mailing::Failure& f : failures) {
        if (!who.contains(f.reason))
            reasons << f.reason;
        who[f.reason] << f.code + QLatin1Char(' ') + f.name;
    }
    QString text;
    for (const QString& reason : reasons) {
        const QStringList& names = who[reason];
        if (names.size() == 1)
            text += QStringLiteral("\n%1 : %2").arg(names.first(), reason);
        else
            text += QStringLiteral("\n%1 (%2) :\n    ").arg(reason).arg(names.size()) + names.join(QStringLiteral("\n    "));
    }
    return text;
}

// The exchange with the mail server runs off the window's thread; the window keeps answering
// until the server has replied or timed out. Once `stopPressed` says so,
// the exchange is cut within a second or two, whatever the server does.
// A mail that did not go, in the sender's own box: the server's reply with the stop icon, a mail
// that could not be attempted in a box without one.
void tellSendFailure(const QString& text)
{
    if (text == mailing::kSendErrorMessage)
        Messages::plain(text);
    else
        Messages::critical(text);
}

mailing::MailSender offThreadSender(const std::function<bool()>& stopPressed)
{
    return [stopPressed](const mail::SmtpAccount& account, const mail::MailMessage& message) {
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        std::future<mail::SendResult> sending = std::async(std::launch::async, [account, message, stop] {
            mail::SendObserver observer;
            observer.stop = [stop] { return stop->load(); };
            return mail::sendMail(account, message, observer);
        });
        while (sending.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (stopPressed && stopPressed())
                stop->store(true);
        }
        return sending.get();
    };
}

// The folder command runs off the window's thread; its state reports are shown on the window's
// thread as they arrive, and the window keeps answering meanwhile.
mailing::FolderMaker offThreadFolderMaker()
{
    return [](const ftp::FtpAccount& account, const QString& folder, const ftp::StateListener& onState) {
        std::mutex lock;
        std::vector<ftp::StateReport> heard;
        std::future<ftp::FolderResult> making = std::async(std::launch::async, [&] {
            return ftp::makeFolder(account, folder, [&](const ftp::StateReport& r) {
                const std::lock_guard<std::mutex> guard(lock);
                heard.push_back(r);
            });
        });
        const auto pass = [&] {
            std::vector<ftp::StateReport> reports;
            {
                const std::lock_guard<std::mutex> guard(lock);
                reports.swap(heard);
            }
            for (const ftp::StateReport& r : reports)
                if (onState)
                    onState(r);
        };
        while (making.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            pass();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        pass();
        return making.get();
    };
}

} // namespace

// ---------------------------------------------------------------- frmOptions

frmOptions::frmOptions()
    : MenuForm(QStringLiteral("frmOptions"))
{
    setWindowTitle(QStringLiteral("Options"));
    // The tab strip with its one tab; Ctrl+Tab and Ctrl+Shift+Tab step through its tabs, wrapping.
    tbsOptions = named(body(), "tbsOptions", new QTabWidget);
    auto* page = new QWidget;
    tbsOptions->addTab(page, QStringLiteral("Mail Transport"));
    auto* form = new QFormLayout(page);
    txtServer = named(page, "txtServer", new QLineEdit);
    txtPop3Server = named(page, "txtPop3Server", new QLineEdit);
    txtUsername = named(page, "txtUsername", new QLineEdit);
    txtPassword = named(page, "txtPassword", new QLineEdit);
    txtPassword->setEchoMode(QLineEdit::Password);
    LPASSWORD_STORED = named(page, "LPASSWORD_STORED", new QLabel);
    auto* fromInformation = named(page, "fraFromInformation", new QGroupBox(QStringLiteral("From Information")));
    txtfromname = named(fromInformation, "txtfromname", new QLineEdit);
    auto* fromForm = new QFormLayout(fromInformation);
    fromForm->addRow(QStringLiteral("From Name:"), txtfromname);
    MSMTP_PORT = named(page, "MSMTP_PORT", new QLineEdit);
    ckLogin = named(page, "ckLogin", new QCheckBox(QStringLiteral("Use SMTP Login")));
    ckPopLogin = named(page, "ckPopLogin", new QCheckBox(QStringLiteral("Use POP Login before sending an E-Mail")));
    CSSLYN = named(page, "CSSLYN", new QCheckBox(QStringLiteral("Server requires an encrypted connection (SSL)")));
    CPDF_PASSWORD = named(page, "CPDF_PASSWORD", new QComboBox);
    for (mailing::PasswordRule rule : {mailing::PasswordRule::CodeAndBirthDate, mailing::PasswordRule::PanAndBirthDate})
        CPDF_PASSWORD->addItem(mailing::passwordRuleCaption(rule), int(rule));
    form->addRow(QStringLiteral("SMTP Server:"), txtServer);
    form->addRow(QStringLiteral("SMTP Port:"), MSMTP_PORT);
    form->addRow(QString(), CSSLYN);
    form->addRow(QStringLiteral("POP3 Server:"), txtPop3Server);
    form->addRow(QStringLiteral("Username:"), txtUsername);
    form->addRow(QStringLiteral("Password:"), txtPassword);
    form->addRow(QString(), LPASSWORD_STORED);
    form->addRow(QString(), ckLogin);
    form->addRow(QString(), ckPopLogin);
    form->addRow(fromInformation);
    form->addRow(QStringLiteral("Document password:"), CPDF_PASSWORD);
    cmdOK = named(body(), "cmdOK", new QPushButton(QStringLiteral("OK")));
    cmdCancel = named(body(), "cmdCancel", new QPushButton(QStringLiteral("Cancel")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(tbsOptions);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmOptions::Form_Load_Event()
{
    try {
        if (!session().companyOpen())
            return;
        const mailing::MailAccountFields f = mailing::loadMailAccount(session().companyDb());
        txtServer->setText(f.smtp);
        txtPop3Server->setText(f.pop);
        txtUsername->setText(f.userId);
        txtPassword->clear();
        txtPassword->setPlaceholderText(f.passwordStored ? QStringLiteral("(stored; leave blank to keep it)") : QString());
        LPASSWORD_STORED->setText(f.passwordStored ? QStringLiteral("A password is stored.") : QStringLiteral("No password is stored."));
        txtfromname->setText(f.displayName);
        MSMTP_PORT->setText(QString::number(f.port));
        ckLogin->setChecked(f.smtpLogin);
        ckPopLogin->setChecked(f.popLogin);
        CSSLYN->setChecked(f.ssl);
        CPDF_PASSWORD->setCurrentIndex(CPDF_PASSWORD->findData(int(f.passwordRule)));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmOptions"), QStringLiteral("Form_Load_Event"));
    }
}

bool frmOptions::cmdOK_Click()
{
    try {
        if (!security::hasRight(session(), kAccountItem, security::Right::Edit)) {
            Messages::info(security::rightRefusedText());
            return false;
        }
        mailing::MailAccountFields f;
        f.smtp = txtServer->text();
        f.pop = txtPop3Server->text();
        f.userId = txtUsername->text();
        f.displayName = txtfromname->text();
        const std::optional<double> port = readTypedNumber(MSMTP_PORT, QStringLiteral("SMTP Port"));
        if (!port)
            return false;
        f.port = mailing::wholePort(*port);
        f.smtpLogin = ckLogin->isChecked();
        f.popLogin = ckPopLogin->isChecked();
        f.ssl = CSSLYN->isChecked();
        f.passwordRule = mailing::PasswordRule(CPDF_PASSWORD->currentData().toInt());
        const std::optional<QString> password = txtPassword->text().isEmpty() ? std::nullopt : std::optional<QString>(txtPassword->text());
        mailing::saveMailAccount(session().companyDb(), f, password);
        txtPassword->clear();
        unload();
        return true;
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("frmOptions"), QStringLiteral("cmdOK_Click"));
        return false;
    }
}

void frmOptions::cmdCancel_Click()
{
    txtPassword->clear();
    unload();
}

// ---------------------------------------------------------------- MAILF

MAILF::MAILF()
    : MenuForm(QStringLiteral("MAILF"))
{
    setWindowTitle(QStringLiteral("Mail"));
    auto* documents = new QGroupBox(QStringLiteral("Document"), body());
    OSALARY_SLIP = named(documents, "OSALARY_SLIP", new QRadioButton(QStringLiteral("Salary Slip")));
    OSALARY_SLIP_WITH_COMP = named(documents, "OSALARY_SLIP_WITH_COMP", new QRadioButton(QStringLiteral("Salary Slip With Computation")));
    OCOMPUTATION = named(documents, "OCOMPUTATION", new QRadioButton(QStringLiteral("Computation")));
    OFORM16 = named(documents, "OFORM16", new QRadioButton(QStringLiteral("Form16")));
    auto* documentList = new QVBoxLayout(documents);
    for (QRadioButton* option : {OSALARY_SLIP, OSALARY_SLIP_WITH_COMP, OCOMPUTATION, OFORM16})
        documentList->addWidget(option);
    auto* output = new QGroupBox(QStringLiteral("Option"), body());
    OMailSent = named(output, "OMailSent", new QRadioButton(QStringLiteral("Send Mail")));
    OSavePDF = named(output, "OSavePDF", new QRadioButton(QStringLiteral("Save as PDF")));
    auto* outputs = new QVBoxLayout(output);
    outputs->addWidget(OMailSent);
    outputs->addWidget(OSavePDF);

    CALL_EMP_NAME = named(body(), "CALL_EMP_NAME", new QCheckBox(QStringLiteral("Select Employees")));
    MEMP_ID = named(body(), "MEMP_ID", new QLineEdit);
    MEMP_ID->setReadOnly(true);
    CLOCATION = named(body(), "CLOCATION", new QCheckBox(QStringLiteral("Select Location")));
    MALL_LOCATION = named(body(), "MALL_LOCATION", new QLineEdit);
    MALL_LOCATION->setReadOnly(true);

    Command1 = named(body(), "Command1", new QPushButton(QStringLiteral("Mail")));
    cmdSEND_PDF = named(body(), "cmdSEND_PDF", new QPushButton(QStringLiteral("Send PDF")));
    Command2 = named(body(), "Command2", new QPushButton(QStringLiteral("Close")));
    Command3 = named(body(), "Command3", new QPushButton(QStringLiteral("Create Folder")));
    lblRESPONSE = named(body(), "lblRESPONSE", new QLabel);
    Frame1 = named(body(), "Frame1", new QLabel);
    ProgressBar1 = named(body(), "ProgressBar1", new QProgressBar);

    const auto grid = [this](const char* name, mailing::MailListModel& model) {
        auto* v = named(body(), name, new QTableView);
        v->setModel(&model);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->verticalHeader()->hide();
        v->horizontalHeader()->setStretchLastSection(true);
        // Room for several employees' rows whatever the window's height.
        v->setMinimumHeight(v->horizontalHeader()->sizeHint().height() + 5 * v->verticalHeader()->defaultSectionSize()
                            + 2 * v->frameWidth());
        return v;
    };
    DGPEND = grid("DGPEND", m_model.pending());
    DGSENT = grid("DGSENT", m_model.sent());
    DGSENT->installEventFilter(this);
    // Each filling of the sent list makes its first row the current one, so that Enter sets it
    // back with no click first.
    connect(&m_model.sent(), &QAbstractItemModel::modelReset, this, [this] {
        if (DGSENT->model()->rowCount() > 0)
            DGSENT->setCurrentIndex(DGSENT->model()->index(0, 0));
    });

    auto* picks = new QFormLayout;
    picks->addRow(CALL_EMP_NAME, MEMP_ID);
    picks->addRow(CLOCATION, MALL_LOCATION);
    auto* options = new QHBoxLayout;
    options->addWidget(documents);
    options->addWidget(output);
    auto* grids = new QHBoxLayout;
    auto* pendingBox = new QGroupBox(QStringLiteral("Pending Mails"), body());
    (new QVBoxLayout(pendingBox))->addWidget(DGPEND);
    auto* sentBox = new QGroupBox(QStringLiteral("Sent Mail"), body());
    (new QVBoxLayout(sentBox))->addWidget(DGSENT);
    grids->addWidget(pendingBox);
    grids->addWidget(sentBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    buttons->addWidget(cmdSEND_PDF);
    buttons->addStretch();
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(options);
    layout->addLayout(picks);
    layout->addLayout(grids, 1);
    layout->addWidget(Frame1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(lblRESPONSE);
    layout->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cmdSEND_PDF, &QPushButton::clicked, this, [this] { cmdSEND_PDF_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { unload(); });
    connect(CALL_EMP_NAME, &QCheckBox::clicked, this, [this] { pickEmployees(); });
    connect(CLOCATION, &QCheckBox::clicked, this, [this] { pickLocations(); });
    connect(DGSENT, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { resetSentRow(i.row()); });
    // The menu opens the window without a load routine: the lists are filled as it is made.
    RefreshGrid();
}

void MAILF::Form_Load_Event()
{
    RefreshGrid();
}

void MAILF::RefreshGrid()
{
    try {
        if (session().companyOpen())
            m_model.load(session().payroll, chosenDocument().value_or(mailing::Document::SalarySlipWithComputation));
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("MAILF"), QStringLiteral("RefreshGrid"));
    }
}

bool MAILF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DGSENT && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (DGSENT->currentIndex().isValid())
                resetSentRow(DGSENT->currentIndex().row());
            return true;
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void MAILF::resetSentRow(int row)
{
    try {
        if (m_model.resetSent(row, chosenDocument()) == mailing::MailFormModel::ResetOutcome::NoRight)
            Messages::info(security::rightRefusedText());
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("MAILF"), QStringLiteral("DGSENT_KeyPress"));
    }
}

void MAILF::pickEmployees()
{
    SqlFragment q;
    const std::optional<mailing::Document> document = chosenDocument();
    const bool anyMonth = document && !mailing::isSalaryMonthDocument(*document);
    // The computation sheet and Form 16: each employee with a salary month of any month, once;
    // the slips: the salary month's employees.
    q.sql = QStringLiteral("SELECT %1EMP.EMP_NAME FROM EMP, ATT, LOCATION WHERE EMP.EMP_ID = ATT.EMP_ID AND EMP.LOCATION = LOCATION.ID")
                .arg(anyMonth ? QStringLiteral("DISTINCT ") : QString());
    const QStringList locations = mailing::quotedItems(MALL_LOCATION->text());
    if (!locations.isEmpty()) {
        q.sql += QStringLiteral(" AND LOCATION.LOCATION IN (") + payroll::placeholders(locations.size()) + QLatin1Char(')');
        for (const QString& name : locations)
            q.params << name;
    }
    if (!anyMonth) {
        q.sql += QStringLiteral(" AND ATT.MONTH >= ? AND ATT.MONTH <= ?");
        q.params << session().monthStart() << session().monthEnd();
    }
    q.sql += payroll::userLocationFilter(session().payroll, q.params);
    q.sql += QStringLiteral(" ORDER BY EMP.EMP_NAME");
    Show_Select_Items(MEMP_ID, CALL_EMP_NAME, q);
}

void MAILF::pickLocations()
{
    MALL_LOCATION->clear();
    if (!CLOCATION->isChecked())
        return;
    SqlFragment q;
    q.sql = QStringLiteral("SELECT DISTINCT VEMP.LOCATION_NAME FROM VEMP INNER JOIN EMP ON VEMP.EMP_ID = EMP.EMP_ID WHERE VEMP.LOCATION_NAME IS NOT NULL");
    q.sql += payroll::userLocationFilter(session().payroll, q.params);
    q.sql += QStringLiteral(" ORDER BY VEMP.LOCATION_NAME");
    Show_Select_Items(MALL_LOCATION, CLOCATION, q);
}

QString MAILF::form16Folder()
{
    return paths::resolve(QStringLiteral("PDF"));
}

void MAILF::report(const mailing::RunResult& r, const QString& done, bool doneAfterRefusal)
{
    if (!r.refusal.isEmpty()) {
        if (r.refusal == mailing::kNoAccountMessage)
            Messages::warning(r.refusal);
        else
            Messages::info(r.refusal);
        // The mail run's closing words follow a run that ended early too; a user without the
        // right never started one.
        if (doneAfterRefusal && r.refusal != mailing::noRightText())
            Messages::info(done);
        return;
    }
    // A document that did not go is told with its reason, as the sender tells a refused mail.
    if (!r.failures.empty())
        Messages::critical(failureLines(r.failures).mid(1));
    Messages::info(done);
}

void MAILF::setRunning(bool running)
{
    Command1->setEnabled(!running);
    Command3->setEnabled(!running);
    cmdSEND_PDF->setEnabled(!running);
    Command2->setEnabled(!running);
}

std::optional<mailing::Document> MAILF::chosenDocument() const
{
    if (OSALARY_SLIP_WITH_COMP->isChecked())
        return mailing::Document::SalarySlipWithComputation;
    if (OSALARY_SLIP->isChecked())
        return mailing::Document::SalarySlip;
    if (OCOMPUTATION->isChecked())
        return mailing::Document::ComputationSheet;
    if (OFORM16->isChecked())
        return mailing::Document::Form16;
    return std::nullopt;
}

void MAILF::Command1_Click()
{
    try {
        if (!Messages::question(QStringLiteral("Are You Sure To Mail....")))
            return;
        m_model.storeReportMonth();
        const payroll::PayrollContext& ctx = session().payroll;
        mailing::RunRequest request;
        request.output = OMailSent->isChecked() ? mailing::Output::Mail : mailing::Output::SavePdf;
        const QString done =
            request.output == mailing::Output::Mail ? QStringLiteral("Successfully Mail....") : QStringLiteral("Successfully Saved....");
        // Without a document chosen no run starts; the lists are refilled and the closing words said.
        const std::optional<mailing::Document> document = chosenDocument();
        if (!document) {
            RefreshGrid();
            Messages::info(done);
            return;
        }
        const QStringList names = mailing::quotedItems(MEMP_ID->text());
        const QStringList places = mailing::quotedItems(MALL_LOCATION->text());
        request.pickedEmployees = mailing::employeesOfNames(ctx, names);
        request.pickedLocations = mailing::locationsOfNames(ctx, places);
        // A pick that names nobody the user may reach is not "everyone".
        if ((!names.isEmpty() && request.pickedEmployees.isEmpty()) || (!places.isEmpty() && request.pickedLocations.isEmpty())) {
            mailing::RunResult nobody;
            nobody.refusal = QStringLiteral("Record Not Found in Transaction File...");
            report(nobody, done);
            return;
        }
        setRunning(true);
        const auto progress = [this](int i, int n) {
            ProgressBar1->setMaximum(n);
            ProgressBar1->setValue(i);
            Frame1->setText(QStringLiteral("%1 of %2").arg(i).arg(n));
            QCoreApplication::processEvents();
        };
        request.send = offThreadSender({});
        // A mail that did not go is told as it happens, in the sender's own box.
        request.tellSendFailure = tellSendFailure;
        request.clock = pauseClock;
        request.askNewHostKey = [](const QString& type, const QString& fingerprint) {
            return Messages::question(ftp::newHostKeyQuestion(type, fingerprint), QString(), false);
        };
        request.document = *document;
        // A copy to the FTP server shows "Working" and the hourglass until its first state.
        const auto copyBusy = std::make_shared<bool>(false);
        const auto endCopyBusy = [copyBusy] {
            if (*copyBusy)
                QGuiApplication::restoreOverrideCursor();
            *copyBusy = false;
        };
        request.ftpCopyStarts = [this, copyBusy] {
            lblRESPONSE->setText(QStringLiteral("Working"));
            if (!*copyBusy)
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            *copyBusy = true;
            QCoreApplication::processEvents();
        };
        request.ftpState = [this, endCopyBusy](const ftp::StateReport& r) {
            endCopyBusy();
            showFtpState(r);
        };
        request.warnPlainFtp = [](const QString& text) { Messages::warning(text); };
        const Session& s = session();
        const mailing::DocumentWriter writer = mailing::documentPdfWriter(
            request.document, reportAnswers(s), s.computerName, tax::DeductorDefaults{s.companyAddress, s.personName, s.personDesig});
        mailing::RunResult r;
        try {
            r = m_model.mailDocuments(request, writer, progress);
            endCopyBusy();
        } catch (const std::exception& e) {
            // A run that fails ends in its own error box; the lists are refilled and the closing
            // words follow, as after every run.
            endCopyBusy();
            setRunning(false);
            Messages::error(e, QStringLiteral("MAILF"), mailing::runProcedure(request.document));
            RefreshGrid();
            Messages::info(done);
            return;
        }
        setRunning(false);
        // A run that ended at a failure says so in its own error box; the closing words follow.
        if (!r.endedBy.isEmpty())
            Messages::error(0, r.endedBy, QStringLiteral("MAILF"), mailing::runProcedure(request.document));
        report(r, done);
    } catch (const std::exception& e) {
        // A failure of the button's own steps: its description alone, in a box without icon.
        setRunning(false);
        Messages::plain(failureText(e));
    }
}

void MAILF::showFtpState(const ftp::StateReport& report)
{
    lblRESPONSE->setText(mailing::ftpStateText(report));
    QCoreApplication::processEvents();
}

void MAILF::Command3_Click()
{
    const QString caption = Command3->text();
    try {
        mailing::FolderRunRequest request;
        const QStringList names = mailing::quotedItems(MEMP_ID->text());
        request.pickedEmployees = mailing::employeesOfNames(session().payroll, names);
        // A pick that names nobody the user may reach is not "everyone".
        if (!names.isEmpty() && request.pickedEmployees.isEmpty()) {
            Messages::info(QStringLiteral("Source Record Not Found..."));
            return;
        }
        request.make = offThreadFolderMaker();
        request.onState = [this](const ftp::StateReport& r) { showFtpState(r); };
        request.warnPlainFtp = [](const QString& text) { Messages::warning(text); };
        setRunning(true);
        const auto progress = [this](int i, int n) {
            Command3->setText(QStringLiteral("%1 of %2").arg(i).arg(n));
            QCoreApplication::processEvents();
        };
        const mailing::FolderRunResult r = mailing::createEmployeeFolders(session().payroll, request, progress);
        setRunning(false);
        Command3->setText(caption);
        lblRESPONSE->clear();
        if (!r.refusal.isEmpty()) {
            Messages::info(r.refusal);
            return;
        }
        // A folder the server refused was told in the state line as it happened.
        Messages::info(QStringLiteral("Successfully Created..."));
    } catch (const std::exception& e) {
        setRunning(false);
        Command3->setText(caption);
        Messages::error(e, QStringLiteral("MAILF"), QStringLiteral("Command3_Click"));
    }
}

void MAILF::cmdSEND_PDF_Click()
{
    try {
        setRunning(true);
        // The bar alone moves, once for each employee read; the frame keeps its caption.
        const auto progress = [this](int i, int n) {
            ProgressBar1->setMaximum(n);
            ProgressBar1->setValue(i);
            QCoreApplication::processEvents();
        };
        const mailing::Form16FolderResult r =
            mailing::mailForm16Folder(session().payroll, form16Folder(), progress, {}, offThreadSender({}), tellSendFailure);
        setRunning(false);
        // The desktop's mail program failing ends the run with the error's number and description.
        if (!r.endedBy.isEmpty()) {
            Messages::plain(QStringLiteral("0\n") + r.endedBy);
            return;
        }
        report(r, QStringLiteral("Files Mailed Successfully."), false);
    } catch (const std::exception& e) {
        // Any failure ends the run in a box without icon: the number, a line break, the description.
        setRunning(false);
        Messages::plain(QStringLiteral("0\n") + failureText(e));
    }
}

void registerMailForms()
{
    registerForm<frmOptions>(QStringLiteral("frmOptions"));
    registerForm<MAILF>(QStringLiteral("MAILF"));
}

} // namespace zorv

#include "moc_mailforms.cpp"
