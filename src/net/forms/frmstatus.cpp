#include "net/forms/frmstatus.h"

#include "foundation/common/messages.h"
#include "net/sendstatus.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QVBoxLayout>

namespace zorv {

frmStatus::frmStatus(net::SendStatusModel& model, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_model(model)
{
    setObjectName(QStringLiteral("frmStatus"));
    setWindowTitle(QStringLiteral("Status"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setWordWrap(true);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lstStatus"));
    m_list->setModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_list);
    setFixedSize(320, 160);

    connect(&m_model, &net::SendStatusModel::statusChanged, this, [this](const QString& text) {
        m_status->setText(text);
        m_list->scrollToBottom();
    });
    connect(&m_model, &QAbstractItemModel::rowsInserted, m_list, &QListView::scrollToBottom);
    connect(&m_model, &net::SendStatusModel::failed, this,
            [](const QString& text) { Messages::plain(text, Messages::applicationTitle()); });
    connect(&m_model, &net::SendStatusModel::shownChanged, this, [this](bool shown) {
        if (!shown) {
            hide();
            return;
        }
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
    });
}

} // namespace zorv

#include "moc_frmstatus.cpp"
