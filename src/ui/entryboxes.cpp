#include "ui/entryboxes.h"
#include "foundation/common/messages.h"
#include "foundation/context/typednumber.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QValidator>

namespace zorv {

void focusOnPage(QWidget* widget)
{
    // A box on a hidden tab page: bring each enclosing page to the front, outermost last.
    for (QWidget* w = widget; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget())) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
    }
    widget->setFocus();
}

std::optional<entry::Value> readBox(QLineEdit* box, const entry::Field& field)
{
    const entry::Value v = entry::read(box->text(), field);
    if (v.ok)
        return v;
    focusOnPage(box);
    Messages::info(v.error);
    return std::nullopt;
}

std::optional<double> readTypedNumber(QLineEdit* box, const QString& caption)
{
    const payroll::TypedNumber v = payroll::typedNumber(box->text(), caption);
    if (v.ok)
        return v.number;
    focusOnPage(box);
    Messages::info(v.error);
    return std::nullopt;
}

bool checkBoxes(const std::vector<std::pair<QLineEdit*, entry::Field>>& boxes)
{
    for (const auto& [box, field] : boxes)
        if (!readBox(box, field))
            return false;
    return true;
}

double boxNumber(const QLineEdit* box, entry::Kind kind)
{
    return boxNumber(box, entry::field(QString(), kind));
}

double boxNumber(const QLineEdit* box, const entry::Field& field)
{
    const entry::Value v = entry::read(box->text(), field);
    return v.ok ? v.number : 0;
}

namespace {

const QString kDateMask = QStringLiteral("99/99/9999");
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Keeps a date box's caption and tells the box whether its text is a date of the payroll's days.
// It never refuses a key (Intermediate, not Invalid): typing a year over another passes through
// years no payroll holds ("2025" becomes "1995" by way of "1025"), and the operator is told at
// the read, not by keys that do nothing.
class PayrollDateValidator : public QValidator {
public:
    PayrollDateValidator(const QString& caption, QObject* parent)
        : QValidator(parent)
        , m_caption(caption)
    {
    }
    State validate(QString& input, int&) const override
    {
        const entry::Value v = entry::read(input, entry::field(m_caption, entry::Kind::Date));
        return v.ok && !v.blank ? Acceptable : Intermediate;
    }
    const QString& caption() const { return m_caption; }

private:
    QString m_caption;
};

const PayrollDateValidator* dateValidator(const QLineEdit* box)
{
    return box ? dynamic_cast<const PayrollDateValidator*>(box->validator()) : nullptr;
}

} // namespace

QLineEdit* makeDateBox(QLineEdit* box, const QString& caption)
{
    if (!box->inputMask().startsWith(kDateMask))
        box->setInputMask(kDateMask);
    box->setValidator(new PayrollDateValidator(caption, box));
    return box;
}

QLineEdit* newDateBox(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    return makeDateBox(box, caption);
}

bool isDateBox(const QLineEdit* box)
{
    return dateValidator(box) != nullptr;
}

QString dateBoxCaption(const QLineEdit* box)
{
    const PayrollDateValidator* v = dateValidator(box);
    return v ? v->caption() : QString();
}

BoxDate checkDateBox(const QLineEdit* box, bool required)
{
    entry::Field f = entry::field(dateBoxCaption(box), entry::Kind::Date);
    f.required = required;
    const entry::Value v = entry::read(box->text(), f);
    BoxDate out;
    out.ok = v.ok;
    out.blank = v.ok && v.blank;
    out.error = v.error;
    if (v.ok && !v.blank)
        out.date = QDate::fromString(v.text, kDateFormat);
    return out;
}

std::optional<QDate> readDateBox(QLineEdit* box, bool required)
{
    const BoxDate d = checkDateBox(box, required);
    if (d.ok)
        return d.date;
    focusOnPage(box);
    Messages::info(d.error);
    return std::nullopt;
}

std::optional<QDate> readDateBoxOrMissing(QLineEdit* box)
{
    const BoxDate d = checkDateBox(box);
    if (d.ok)
        return d.date;
    // Only a day of the calendar is refused here, for its year.
    if (!QDate::fromString(box->text().trimmed(), QStringLiteral("d/M/yyyy")).isValid())
        return QDate();
    focusOnPage(box);
    Messages::info(d.error);
    return std::nullopt;
}

QDate boxDate(const QLineEdit* box)
{
    const BoxDate d = checkDateBox(box);
    return d.ok ? d.date : QDate();
}

void setBoxDate(QLineEdit* box, const QDate& date)
{
    box->setText(date.isValid() ? date.toString(kDateFormat) : QString());
}

} // namespace zorv
