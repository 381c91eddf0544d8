#include "security/forms/companyform.h"
#include "ui/widgethelpers.h"
#include "security/forms/companyforms.h"
#include "ui/formfit.h"

#include "core/companyopening.h"
#include "core/connections.h"
#include "core/logincontext.h"
#include "foundation/common/messages.h"
#include "core/payrollcontextbuilder.h"
#include "core/settings.h"
#include "ui/entryboxes.h"
#include "ui/uiservices.h"
#include "platform/paths/paths.h"
#include "schema/maindb.h"
#include "security/backup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace zorv::security {

namespace {

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(editable);
    return c;
}

QGroupBox* makeFrame(QWidget* parent, const char* name, const QString& title)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    return g;
}

void setComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text.trimmed(), Qt::MatchFixedString);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
    else
        c->setCurrentIndex(-1);
}

// What an empty date box shows.
const QString kEmptyDateMask = QStringLiteral("__/__/____");

} // namespace

CreateOutcome Create_Database(const db::Database& main, const CompanyDetails& d, bool modify, const QString& oldName)
{
    WizardPrompts prompts;
    prompts.notice = [](const QString& text) { Messages::info(text); };
    prompts.failure = [](const QString& text) { Messages::plain(text, Messages::applicationTitle()); };
    prompts.ask = [](const QString& question) { return Messages::question(question); };
    const CreateOutcome outcome = runCompanyCreation(main, d, modify, oldName, UiServices::current().session()->monthStart(),
                                                     QDate::currentDate(), prompts);
    if (outcome == CreateOutcome::Modified) {
        Open_Company(d.name, QString(), QString(), 0);
        publishLoginSession();
    }
    return outcome;
}

COMPANYF::COMPANYF(QWidget* parent)
    : MenuForm(QStringLiteral("COMPANYF"), parent)
{
    setWindowTitle(QStringLiteral("Company Master"));
    LTITLE->setText(QStringLiteral("Company Details"));
    auto* outer = new QVBoxLayout(body());

    vkFrame1 = new QWidget(body());
    vkFrame1->setObjectName(QStringLiteral("vkFrame1"));
    {
        auto* l = new QVBoxLayout(vkFrame1);
        QGroupBox* company1 = makeFrame(vkFrame1, "company1", QString());
        auto* f = new QFormLayout(company1);
        MCOMPANY_NAME = addLine("MCOMPANY_NAME");
        MCOMPANY_CODE = addLine("MCOMPANY_CODE");
        MADD1 = addLine("MADD1");
        MADD2 = addLine("MADD2");
        MADD3 = addLine("MADD3");
        MPHONE = addLine("MPHONE");
        MFAX = addLine("MFAX");
        MEMAIL = addLine("MEMAIL");
        MPIN = addLine("MPIN");
        MSTATE = addLine("MSTATE");
        // Room for a full company name and address line.
        for (QLineEdit* e : {MCOMPANY_NAME, MADD1, MADD2, MADD3, MEMAIL})
            e->setMinimumWidth(320);
        f->addRow(QStringLiteral("Company Name"), MCOMPANY_NAME);
        f->addRow(QStringLiteral("Short Name"), MCOMPANY_CODE);
        f->addRow(QStringLiteral("Address"), MADD1);
        f->addRow(QString(), MADD2);
        f->addRow(QString(), MADD3);
        f->addRow(QStringLiteral("Phone No."), MPHONE);
        f->addRow(QStringLiteral("Fax No."), MFAX);
        f->addRow(QStringLiteral("E-Mail Address"), MEMAIL);
        f->addRow(QStringLiteral("PIN Code"), MPIN);
        f->addRow(QStringLiteral("State / Site"), MSTATE);
        l->addWidget(company1);
    }
    vkFrame2 = new QWidget(body());
    vkFrame2->setObjectName(QStringLiteral("vkFrame2"));
    {
        // The year, its leave and TDS choices on the left, the server and the logos on the right:
        // the page keeps within a 1366 x 768 screen when the note on the wages appears.
        auto* columns = new QHBoxLayout(vkFrame2);
        auto* l = new QVBoxLayout;
        auto* r = new QVBoxLayout;
        columns->addLayout(l, 1);
        columns->addLayout(r, 1);
        QGroupBox* company2 = makeFrame(vkFrame2, "company2", QStringLiteral("Financial Year"));
        auto* f2 = new QFormLayout(company2);
        MFDATE = makeDateBox(addLine("MFDATE"), QStringLiteral("From Date"));
        MTDATE = makeDateBox(addLine("MTDATE"), QStringLiteral("To Date"));
        f2->addRow(QStringLiteral("From Date"), MFDATE);
        f2->addRow(QStringLiteral("To Date"), MTDATE);
        LWAGES = new QLabel(company2);
        LWAGES->setObjectName(QStringLiteral("LWAGES"));
        f2->addRow(LWAGES);
        l->addWidget(company2);

        QGroupBox* company2_2 = makeFrame(vkFrame2, "company2_2", QStringLiteral("Leave Balance are Updated At"));
        auto* f3 = new QVBoxLayout(company2_2);
        MLEAVE_PERIOD = makeCombo(company2_2, "MLEAVE_PERIOD", false);
        f3->addWidget(MLEAVE_PERIOD);
        l->addWidget(company2_2);

        l->addStretch();

        QGroupBox* company2_3 = makeFrame(vkFrame2, "company2_3", QStringLiteral("SQL Server Configuration"));
        auto* f4 = new QFormLayout(company2_3);
        MSERVER_NAME = makeCombo(company2_3, "MSERVER_NAME", true);
        MDB_USER = makeCombo(company2_3, "MDB_USER", true);
        MDB_PWD = addLine("MDB_PWD");
        MDB_PWD->setEchoMode(QLineEdit::Password);
        MDB_PORT = addLine("MDB_PORT");
        MDB_PORT->setPlaceholderText(QStringLiteral("5432"));
        MDB_PORT->setMaxLength(5);
        MDB_NAME = addLine("MDB_NAME");
        MDB_NAME->setPlaceholderText(QStringLiteral("zorv"));
        MDB_NAME->setMaxLength(63);
        f4->addRow(QStringLiteral("Server"), MSERVER_NAME);
        f4->addRow(QStringLiteral("Port"), MDB_PORT);
        f4->addRow(QStringLiteral("Database"), MDB_NAME);
        f4->addRow(QStringLiteral("User"), MDB_USER);
        f4->addRow(QStringLiteral("Password"), MDB_PWD);
        r->addWidget(company2_3);

        QGroupBox* company2_4 = makeFrame(vkFrame2, "company2_4", QStringLiteral("Logo Files"));
        auto* f5 = new QFormLayout(company2_4);
        MLOGO_PATH = addLine("MLOGO_PATH");
        MRLOGO_PATH = addLine("MRLOGO_PATH");
        Command4 = namedButton(company2_4, "Command4", QStringLiteral("B&rowse"), false);
        Command5 = namedButton(company2_4, "Command5", QStringLiteral("Bro&wse"), false);
        auto* icon = new QHBoxLayout;
        icon->addWidget(MLOGO_PATH);
        icon->addWidget(Command4);
        auto* bmp = new QHBoxLayout;
        bmp->addWidget(MRLOGO_PATH);
        bmp->addWidget(Command5);
        f5->addRow(QStringLiteral("Icon File For Forms (32*32 pixels)"), icon);
        f5->addRow(QStringLiteral("BMP Files For Reports (1*1 inch)"), bmp);
        r->addWidget(company2_4);
        r->addStretch();
    }
    outer->addWidget(vkFrame1);
    outer->addWidget(vkFrame2);

    auto* buttons = new QHBoxLayout;
    Command1 = namedButton(body(), "Command1", QStringLiteral("&Back"), false);
    Command2 = namedButton(body(), "Command2", QStringLiteral("&Next"), false);
    Command3 = namedButton(body(), "Command3", QStringLiteral("&Cancel"), false);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    outer->addLayout(buttons);

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    // Enter on a focused button presses it.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, Command5})
        b->installEventFilter(this);
    connect(MFDATE, &QLineEdit::textChanged, this, [this] { showWagesNote(); });
    // A typed password replaces the stored one; an untouched box keeps it.
    connect(MDB_PWD, &QLineEdit::textEdited, this, [this] { m_keepPassword = false; });
    for (QComboBox* c : {MSERVER_NAME, MDB_USER})
        c->installEventFilter(this);
    // Port and database belong to a PostgreSQL server only: they follow every letter of the
    // server box, typed or chosen.
    connect(MSERVER_NAME, &QComboBox::currentTextChanged, this, [this] { showServerBoxes(); });
    connect(MSERVER_NAME, &QComboBox::editTextChanged, this, [this] { showServerBoxes(); });
    Visible_Invisible_Frame();
}

QLineEdit* COMPANYF::addLine(const char* name)
{
    auto* e = new QLineEdit(body());
    e->setObjectName(QLatin1String(name));
    e->installEventFilter(this);
    return e;
}

void COMPANYF::showServerBoxes()
{
    const bool pg = MSERVER_NAME->isEnabled() && !isLocalServer(MSERVER_NAME->currentText());
    MDB_PORT->setEnabled(pg);
    MDB_NAME->setEnabled(pg);
}

void COMPANYF::Visible_Invisible_Frame()
{
    showServerBoxes();
    const bool first = m_page == 0;
    vkFrame1->setVisible(first);
    vkFrame2->setVisible(!first);
    Command1->setEnabled(!first);
    Command2->setText(first ? QStringLiteral("&Next") : QStringLiteral("&Finish"));
    growToFit(this);
}

void COMPANYF::Form_Load_Event(const QString& companyName)
{
    m_page = 0;
    MLEAVE_PERIOD->clear();
    MLEAVE_PERIOD->addItems(leavePeriods());
    MLEAVE_PERIOD->setCurrentIndex(-1);
    MSERVER_NAME->clear();
    MSERVER_NAME->addItem(QStringLiteral("Local"));
    MDB_PORT->clear();
    MDB_NAME->clear();
    MDB_USER->clear();
    MDB_USER->addItem(QStringLiteral("SA"));
    Visible_Invisible_Frame();
    try {
        schema::ensureMainDatabase();
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
    m_keepPassword = false;
    const bool adding = MMODE != QLatin1String("M");
    LWAGES->setVisible(adding);
    try {
        m_main.close();
        paths::ensureHome();
        m_main = db::Database::openSqlite(paths::mainDatabaseFile());
    } catch (const std::exception& e) {
        m_main = db::Database();
        Messages::plain(failureText(e));
    }
    showWagesNote();
    showServerBoxes();
    if (companyName.isEmpty())
        return;
    try {
        // The open company-year by its short name: its name may be carried by other years too.
        const QString code = session().companyCode();
        const auto d = !adding && !code.isEmpty() ? loadCompanyByCode(m_main, code) : loadCompany(m_main, companyName);
        if (d)
            fill(*d);
    } catch (const std::exception& e) {
        Messages::error(e, QStringLiteral("COMPANYF"), QStringLiteral("Form_Load_Event"));
    }
}

void COMPANYF::showWagesNote()
{
    const QDate from = parseDateBox(MFDATE->text());
    LWAGES->setText(from.isValid()
                        ? wageMarksNote(firstSalaryMonth(from, from.addYears(1).addDays(-1), UiServices::current().session()
                                                                                                   ? UiServices::current().session()->monthStart()
                                                                                                   : QDate()))
                        : QString());
    // The note is broken into lines here (a label that wraps itself does not ask the page for
    // the height of its lines), and the window grows to keep every box its height.
    const QFontMetrics fm = LWAGES->fontMetrics();
    const int width = fm.averageCharWidth() * 48;
    QStringList lines;
    for (const QString& word : LWAGES->text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + QLatin1Char(' ') + word) <= width)
            lines.last() += QLatin1Char(' ') + word;
        else
            lines << word;
    }
    LWAGES->setText(lines.join(QLatin1Char('\n')));
    // Once the page has taken the lines in.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { growToFit(this); });
}

void COMPANYF::fill(const CompanyDetails& d)
{
    MCOMPANY_NAME->setText(d.name);
    MCOMPANY_CODE->setText(d.code);
    MPHONE->setText(d.phone);
    MFAX->setText(d.fax);
    MEMAIL->setText(d.email);
    MFDATE->setText(d.fromDate);
    MTDATE->setText(d.toDate);
    setComboText(MLEAVE_PERIOD, d.leavePeriod);
    const ServerParts server = splitServerName(d.server);
    const bool pg = !isLocalServer(d.server);
    MSERVER_NAME->setEditText(pg ? server.host : d.server);
    MDB_PORT->setText(pg ? server.port : QString());
    MDB_NAME->setText(pg ? server.database : QString());
    showServerBoxes();
    MDB_USER->setEditText(d.dbUser);
    // The stored database password is never put into the box.
    MDB_PWD->clear();
    MDB_PWD->setPlaceholderText(QStringLiteral("(unchanged)"));
    m_keepPassword = d.keepPassword;
    MADD1->setText(d.add1);
    MADD2->setText(d.add2);
    MADD3->setText(d.add3);
    MLOGO_PATH->setText(d.logoPath);
    MRLOGO_PATH->setText(d.rlogoPath);
    MSTATE->setText(d.state);
    MPIN->setText(d.pin);
}

CompanyDetails COMPANYF::details() const
{
    CompanyDetails d;
    d.name = MCOMPANY_NAME->text();
    d.code = MCOMPANY_CODE->text().trimmed();
    d.phone = MPHONE->text();
    d.fax = MFAX->text();
    d.email = MEMAIL->text();
    d.fromDate = MFDATE->text();
    d.toDate = MTDATE->text();
    d.leavePeriod = MLEAVE_PERIOD->currentText();
    d.server = joinServerName(MSERVER_NAME->currentText(), MDB_PORT->text(), MDB_NAME->text());
    d.dbUser = MDB_USER->currentText();
    d.dbPassword = MDB_PWD->text();
    d.keepPassword = m_keepPassword;
    d.add1 = MADD1->text();
    d.add2 = MADD2->text();
    d.add3 = MADD3->text();
    d.logoPath = MLOGO_PATH->text();
    d.rlogoPath = MRLOGO_PATH->text();
    d.state = MSTATE->text();
    d.pin = MPIN->text();
    return d;
}

bool COMPANYF::refuse(const WizardCheck& check)
{
    if (check.passed())
        return false;
    if (auto* w = findChild<QWidget*>(check.box))
        w->setFocus();
    Messages::info(check.message);
    return true;
}

void COMPANYF::Command2_Click()
{
    try {
        const CompanyDetails d = details();
        if (m_page == 0) {
            if (refuse(checkFirstPage(d)))
                return;
            // The box checks again: leaving a box for this button may not have run them.
            if (MCOMPANY_CODE->isEnabled() && refuse({QStringLiteral("MCOMPANY_CODE"), checkShortName(m_main, d.code)}))
                return;
            if (refuse({QStringLiteral("MCOMPANY_NAME"), checkCompanyName(m_main, d.name, d.code)}))
                return;
            ++m_page;
            Visible_Invisible_Frame();
            (MFDATE->isEnabled() ? static_cast<QWidget*>(MFDATE) : MLEAVE_PERIOD)->setFocus();
            return;
        }
        if (refuse(checkSecondPage(d)))
            return;
        // A name that another short name carries is refused.
        const QString sameName = checkCompanyName(m_main, d.name, d.code);
        if (!sameName.isEmpty()) {
            m_page = 0;
            Visible_Invisible_Frame();
            refuse({QStringLiteral("MCOMPANY_NAME"), sameName});
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        const bool modify = MMODE == QLatin1String("M");
        const CreateOutcome outcome = Create_Database(m_main, d, modify, session().companyName());
        QApplication::restoreOverrideCursor();
        if (outcome == CreateOutcome::Created) {
            unload();
            if (companyFormHooks().endProgram)
                companyFormHooks().endProgram();
        } else if (outcome == CreateOutcome::Modified) {
            unload();
        }
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

void COMPANYF::Command1_Click()
{
    if (m_page > 0)
        --m_page;
    Visible_Invisible_Frame();
}

void COMPANYF::Command3_Click()
{
    unload();
}

void COMPANYF::Command4_Click()
{
    const QString chosen = services().chooseOpenFile(this, QString(), QStringLiteral("*.ico"));
    MLOGO_PATH->setText(chosen);
    if (chosen.isEmpty())
        return;
    if (chosen.right(3).toUpper() != QLatin1String("ICO")) {
        Messages::info(QStringLiteral("Invalid File Format...File Should be in ICO Format..."));
        MLOGO_PATH->clear();
        return;
    }
    const QString folder = paths::folder(QStringLiteral("FILES"));
    const QString icon = paths::resolve(QStringLiteral("FILES/1.ICO"));
    if (QFileInfo(chosen).canonicalFilePath() == QFileInfo(icon).canonicalFilePath()) {
        MLOGO_PATH->setText(icon);
        return;
    }
    const QString kept = folder + QTime::currentTime().toString(QStringLiteral("HHmmss")) + QStringLiteral(".ICO");
    const QString staged = icon + QStringLiteral(".new");
    QFile::remove(staged);
    // The new icon is copied beside the old one first, so a failed copy leaves the icon as it was.
    if (!QFile::copy(chosen, staged)) {
        Messages::info(QStringLiteral("Cannot copy ") + chosen, Messages::applicationTitle());
        MLOGO_PATH->clear();
        return;
    }
    if (QFile::exists(icon)) {
        QFile::remove(kept);
        if (!QFile::rename(icon, kept)) {
            QFile::remove(staged);
            Messages::info(QStringLiteral("Cannot replace ") + icon, Messages::applicationTitle());
            MLOGO_PATH->clear();
            return;
        }
    }
    QFile::rename(staged, icon);
    MLOGO_PATH->setText(icon);
}

void COMPANYF::Command5_Click()
{
    const QString chosen = services().chooseOpenFile(this, QString(), QStringLiteral("Image Files (*.BMP *.bmp)"));
    MRLOGO_PATH->setText(chosen);
    if (chosen.isEmpty())
        return;
    if (chosen.right(3).toUpper() != QLatin1String("BMP")) {
        Messages::info(QStringLiteral("Invalid File Format...File Should be in BMP Format..."));
        MRLOGO_PATH->clear();
        return;
    }
    if (MMODE != QLatin1String("M"))
        return;
    try {
        storeReportLogo(session().companyDb(), chosen);
    } catch (const std::exception& e) {
        Messages::plain(failureText(e), Messages::applicationTitle());
    }
}

bool COMPANYF::checkBoxOnLeave(QWidget* box)
{
    QString refused;
    try {
        if (box == MCOMPANY_CODE && MCOMPANY_CODE->isEnabled())
            refused = checkShortName(m_main, MCOMPANY_CODE->text().trimmed());
        else if (box == MCOMPANY_NAME)
            refused = checkCompanyName(m_main, MCOMPANY_NAME->text(), MCOMPANY_CODE->text());
        else if (box == MFDATE || box == MTDATE)
            refused = checkDateBox(static_cast<QLineEdit*>(box)->text(), kEmptyDateMask);
    } catch (const std::exception& e) {
        refused = failureText(e);
    }
    if (refused.isEmpty())
        return true;
    Messages::info(refused);
    QTimer::singleShot(0, box, [box] { box->setFocus(); });
    return false;
}

bool COMPANYF::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusOut && box && isVisible()) {
        static bool busy = false;
        if (!busy) {
            busy = true;
            checkBoxOnLeave(box);
            busy = false;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on as Tab does, on the buttons too.
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_Delete && watched == MLOGO_PATH && !MLOGO_PATH->text().isEmpty()) {
            if (Messages::question(QStringLiteral("Do You Want To Keep Company Logo As Blank...")))
                MLOGO_PATH->clear();
            return true;
        }
        if (key->text() == QLatin1String("'")) {
            if (auto* line = qobject_cast<QLineEdit*>(watched)) {
                line->insert(QStringLiteral("`"));
                return true;
            }
        }
    }
    return MenuForm::eventFilter(watched, event);
}

void COMPANYF::closeEvent(QCloseEvent* event)
{
    m_main.close();
    m_main = db::Database();
    MenuForm::closeEvent(event);
}

} // namespace zorv::security
