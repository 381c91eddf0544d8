#include "statutory/forms/fepf.h"

#include "foundation/common/messages.h"
#include "security/forms/currentrights.h"
#include "statutory/pfmembers.h"
#include "statutory/forms/returnforms.h"
#include "ui/formregistry.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace zorv {

FEPF::FEPF() : MenuForm(QStringLiteral("FEPF"))
{
    setWindowTitle(QStringLiteral("E-PF Returns"));
    auto* grid = new QGridLayout(body());
    grid->addWidget(new QLabel(QStringLiteral("Salary month")), 0, 0);
    m_month = new QLabel;
    m_month->setObjectName(QStringLiteral("MMONTH"));
    grid->addWidget(m_month, 0, 1);

    auto* locations = new QGroupBox(QStringLiteral("Locations (none ticked: all)"));
    locations->setObjectName(QStringLiteral("CLOCATION"));
    auto* lv = new QVBoxLayout(locations);
    m_locations = new QListView;
    m_locations->setObjectName(QStringLiteral("MALL_LOCATION"));
    m_locations->setModel(&m_model);
    lv->addWidget(m_locations);
    grid->addWidget(locations, 1, 0, 1, 2);

    auto* frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("FEPF"));
    auto* fv = new QVBoxLayout(frame);
    const auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption));
        b->setObjectName(QString::fromUtf8(name));
        fv->addWidget(b);
        return b;
    };
    m_text = button("Command9", "Electronic Challan Return (Un Exempted)");
    m_exempt = button("CMDECREXEMPT", "Electronic Challan Return (Exempt)");
    m_excel = button("Command4", "Electronic Challan Return (Un Exempted) Excel");
    m_form3a = button("Command8", "Form 3A");
    m_form12a = button("Command7", "Form 12A");
    m_form5 = button("Command6", "Form 5");
    m_form10 = button("Command5", "Form 10");
    grid->addWidget(frame, 2, 0, 1, 2);
    m_close = new QPushButton(QStringLiteral("&Close"));
    m_close->setObjectName(QStringLiteral("cmdClose"));
    grid->addWidget(m_close, 4, 1, Qt::AlignRight);
    // Esc closes the form while the focus is in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_close, &QPushButton::click);
    connect(m_close, &QPushButton::clicked, this, [this] { unload(); });

    connect(m_text, &QPushButton::clicked, this, [this] { Generate_ECR_Text(); });
    connect(m_exempt, &QPushButton::clicked, this, [this] { Generate_ECR_Exempt_Text(); });
    connect(m_excel, &QPushButton::clicked, this, [this] { Generate_ECR_Excel(); });
    connect(m_form3a, &QPushButton::clicked, this, [this] { FORM3A(); });
    connect(m_form5, &QPushButton::clicked, this, [this] { FORM5(); });
    connect(m_form12a, &QPushButton::clicked, this, [this] { FORM12A(); });
    connect(m_form10, &QPushButton::clicked, this, [this] { FORM10(); });
}

void FEPF::Form_Load_Event()
{
    const bool exemptOnly = MDOC_TYPE.compare(QLatin1String("EXEMPT"), Qt::CaseInsensitive) == 0;
    m_text->setVisible(!exemptOnly);
    m_excel->setVisible(!exemptOnly);
    m_form3a->setVisible(!exemptOnly);
    m_form5->setVisible(!exemptOnly);
    m_form12a->setVisible(!exemptOnly);
    m_form10->setVisible(!exemptOnly);
    sessionChanged();
}

void FEPF::sessionChanged()
{
    m_model.load(session().payroll, session().mainDb);
    m_month->setText(m_model.monthText());
}

QString FEPF::rightsItem() const
{
    return MDOC_TYPE.compare(QLatin1String("EXEMPT"), Qt::CaseInsensitive) == 0 ? returns::kEcrExemptMenuItem : returns::kEcrMenuItem;
}

void FEPF::run(const char* procedure, const std::function<returns::ReturnFileResult(bool writeOthers)>& command)
{
    if (!security::checkRight(rightsItem(), security::Right::Print))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        returns::ReturnFileResult res = command(false);
        QApplication::restoreOverrideCursor();
        if (res.outcome == returns::ReturnFileResult::Outcome::MembersToMend) {
            if (!Messages::question(res.message + QStringLiteral("\n\nWrite the file for the other members now?")))
                return;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            res = command(true);
            QApplication::restoreOverrideCursor();
        }
        switch (res.outcome) {
        case returns::ReturnFileResult::Outcome::Written: {
            QString text = res.message;
            if (!res.notes.isEmpty())
                text += QStringLiteral("\n\n") + res.notes.join(QLatin1Char('\n'));
            Messages::info(text);
            break;
        }
        case returns::ReturnFileResult::Outcome::NoData:
            Messages::info(res.message);
            break;
        case returns::ReturnFileResult::Outcome::Refused:
        case returns::ReturnFileResult::Outcome::MembersToMend:
            Messages::warning(res.message);
            break;
        }
    } catch (const returns::ReturnsError& e) {
        QApplication::restoreOverrideCursor();
        Messages::warning(e.text());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        Messages::error(e, QStringLiteral("FEPF"), QString::fromLatin1(procedure));
    }
}

void FEPF::Generate_ECR_Text()
{
    run("Generate_ECR_Text", [this](bool others) { return m_model.writeEcrText(returns::EcrKind::Unexempted, {}, others); });
}

void FEPF::Generate_ECR_Exempt_Text()
{
    run("Generate_ECR_Exempt_Text", [this](bool others) { return m_model.writeEcrText(returns::EcrKind::Exempted, {}, others); });
}

void FEPF::Generate_ECR_Excel()
{
    run("Generate_ECR_Excel", [this](bool others) { return m_model.writeEcrWorkbooks({}, others); });
}

void FEPF::FORM3A()
{
    const QString previous = m_model.defaultPreviousYear();
    run("FORM3A", [this, previous](bool) { return m_model.writeForm3A(previous); });
}

void FEPF::FORM12A()
{
    run("FORM12A", [this](bool) { return m_model.writeForm12A(); });
}

void FEPF::FORM5()
{
    run("FORM5", [this](bool) { return m_model.writeForm5(); });
}

void FEPF::FORM10()
{
    const QString previous = m_model.defaultPreviousYear();
    run("FORM10", [this, previous](bool) { return m_model.writeForm10(previous); });
}

void registerReturnForms()
{
    registerForm<FEPF>(QStringLiteral("FEPF"));
}

} // namespace zorv

#include "moc_fepf.cpp"
