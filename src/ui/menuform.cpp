#include "ui/menuform.h"
#include "ui/taborder.h"
#include "ui/uiservices.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QVBoxLayout>
#include <stdexcept>

namespace zorv {

MenuForm::MenuForm(const QString& formName, QWidget* parent)
    : QWidget(parent), m_services(&UiServices::current())
{
    setObjectName(formName);
    SessionHub& hub = m_services->sessions();
    m_session = hub.current();
    connect(&hub, &SessionHub::changed, this, [this](SessionPtr next) {
        m_session = std::move(next);
        sessionChanged();
    });
    auto* layout = new QVBoxLayout(this);
    LTITLE = new QLabel(this);
    LTITLE->setObjectName(QStringLiteral("LTITLE"));
    LTITLE->setTextFormat(Qt::PlainText);
    QFont f = LTITLE->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    LTITLE->setFont(f);
    LTITLE->setAlignment(Qt::AlignHCenter);
    layout->addWidget(LTITLE);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    layout->addWidget(m_body, 1);
}

MenuForm::~MenuForm() = default;

void MenuForm::missing(const char* routine) const
{
    throw std::logic_error(QStringLiteral("%1 has no %2").arg(formName(), QLatin1String(routine)).toStdString());
}

void MenuForm::Form_Load_Event() { missing("Form_Load_Event"); }
void MenuForm::FormLoadEvent() { missing("FormLoadEvent"); }
void MenuForm::Refresh_Grid() { missing("Refresh_Grid"); }
void MenuForm::DISPLAY_GRID() { missing("DISPLAY_GRID"); }
void MenuForm::DISPLAY_VSGRID() { missing("DISPLAY_VSGRID"); }
void MenuForm::Validate_Event() { missing("Validate_Event"); }
void MenuForm::Resize_Flex_Grid() { missing("Resize_Flex_Grid"); }

void MenuForm::runRoutine(const QString& routine)
{
    if (routine == QLatin1String("Form_Load_Event"))
        Form_Load_Event();
    else if (routine == QLatin1String("FormLoadEvent"))
        FormLoadEvent();
    else if (routine == QLatin1String("Refresh_Grid"))
        Refresh_Grid();
    else if (routine == QLatin1String("DISPLAY_GRID"))
        DISPLAY_GRID();
    else if (routine == QLatin1String("DISPLAY_VSGRID"))
        DISPLAY_VSGRID();
    else if (routine == QLatin1String("Validate_Event"))
        Validate_Event();
    else if (routine == QLatin1String("Resize_Flex_Grid"))
        Resize_Flex_Grid();
    else
        throw std::logic_error(QStringLiteral("Unknown load routine %1").arg(routine).toStdString());
}

void MenuForm::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

QAbstractButton* MenuForm::button(const QString& name) const
{
    return findChild<QAbstractButton*>(name);
}

bool MenuForm::setControlVisible(const QString& name, bool visible)
{
    auto* w = findChild<QWidget*>(name);
    if (!w)
        return false;
    w->setVisible(visible);
    return true;
}

bool MenuForm::setViewControlVisible(const QString& name, bool visible)
{
    auto* w = findChild<QWidget*>(name);
    if (!w)
        return false;
    w->setVisible(visible);
    return true;
}

QMdiSubWindow* MenuForm::mdiSubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void MenuForm::unload()
{
    if (auto* sub = mdiSubWindow())
        m_unloaded = sub->close();
    else
        m_unloaded = close();
}

void MenuForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_unloaded = false;
    orderTabsOnFirstShow(this);
    if (m_maximised) {
        if (QMdiSubWindow* sub = mdiSubWindow(); sub && !sub->isMaximized())
            sub->showMaximized();
    }
}

void MenuForm::keepOwnTabOrder()
{
    zorv::keepOwnTabOrder(this);
}

void MenuForm::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

} // namespace zorv

#include "moc_menuform.cpp"
