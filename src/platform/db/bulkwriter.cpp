#include "platform/db/bulkwriter.h"
#include "platform/db/pghandle.h"
#include "platform/db/sqlitehandle.h"

#include <QSqlDatabase>
#include <charconv>
#include <cmath>
#include <exception>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>

namespace zorv::db {

namespace {

// PostgreSQL rows are sent once this many bytes are buffered.
constexpr size_t kCopyBuffer = 4 * 1024 * 1024;
// and handed to libpq in pieces of this size.
constexpr size_t kCopyPiece = 256 * 1024;

void requireName(const QString& name, const char* what)
{
    if (!isSafeIdentifier(name))
        throw DbError(QStringLiteral("Invalid %1 name").arg(QLatin1String(what)), name);
}

} // namespace

struct BulkWriter::Impl {
    Database db;
    QString table;
    QStringList columns;
    QString sql;
    int column = 0;       // values of the current row so far
    qint64 rows = 0;

    // SQLite
    sqlite3* lite = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // PostgreSQL
    PGconn* pg = nullptr;
    std::string buffer; // COPY text; std::string appends cheaper than QByteArray
    qsizetype bufferedRows = 0;

    ~Impl()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        if (bufferedRows > 0 && std::uncaught_exceptions() == 0)
            qWarning("BulkWriter for %s dropped %lld rows that were never flushed", qPrintable(table),
                     static_cast<long long>(bufferedRows));
    }

    [[noreturn]] void fail(const QString& text) const { throw DbError(text, sql); }

    void requireTransaction() const
    {
        if (db.transactionDepth() == 0)
            fail(QStringLiteral("The bulk writer runs inside a transaction"));
    }

    // The parameter number of the next value (SQLite, 1-based), or the field separator (COPY).
    int nextColumn()
    {
        if (column >= columns.size())
            fail(QStringLiteral("More values than the %1 columns of the row").arg(columns.size()));
        const int at = ++column;
        if (pg && at > 1)
            buffer.push_back('\t');
        return at;
    }

    void checkBind(int rc)
    {
        if (rc != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(lite)));
    }

    template <typename T>
    void appendNumber(T v)
    {
        char text[32];
        const auto r = std::to_chars(text, text + sizeof text, v);
        buffer.append(text, r.ptr - text);
    }

    // A text field of COPY's text format: backslash, tab, newline and carriage return escaped.
    void appendText(const QString& v)
    {
        const QByteArray utf8 = v.toUtf8();
        buffer.reserve(buffer.size() + size_t(utf8.size()) + 8);
        for (const char c : utf8) {
            switch (c) {
            case '\\': buffer.append("\\\\", 2); break;
            case '\t': buffer.append("\\t", 2); break;
            case '\n': buffer.append("\\n", 2); break;
            case '\r': buffer.append("\\r", 2); break;
            default: buffer.push_back(c); break;
            }
        }
    }

    void sendCopy();
};

BulkWriter::BulkWriter(const Database& db, const QString& table, const QStringList& columns) : d(std::make_unique<Impl>())
{
    requireName(table, "table");
    if (columns.isEmpty())
        throw DbError(QStringLiteral("No columns to write"), table);
    for (const QString& c : columns)
        requireName(c, "column");
    d->db = db;
    d->table = table;
    d->columns = columns;
    if (db.isPostgres()) {
        d->sql = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QLatin1Char(',')));
        if (!(d->pg = postgresHandle(db.handle())))
            d->fail(QStringLiteral("Not an open PostgreSQL connection"));
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        d->sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        d->lite = sqliteHandle(db.handle());
        if (!d->lite)
            d->fail(QStringLiteral("Not an open SQLite connection"));
        const QByteArray text = d->sql.toUtf8();
        if (sqlite3_prepare_v2(d->lite, text.constData(), int(text.size()), &d->stmt, nullptr) != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(d->lite));
            sqlite3_finalize(d->stmt);
            d->stmt = nullptr;
            d->fail(msg);
        }
    }
    d->requireTransaction();
}

BulkWriter::~BulkWriter() = default;

BulkWriter& BulkWriter::add(int v)
{
    const int at = d->nextColumn();
    if (d->pg)
        d->appendNumber(v);
    else
        d->checkBind(sqlite3_bind_int(d->stmt, at, v));
    return *this;
}

BulkWriter& BulkWriter::add(qint64 v)
{
    const int at = d->nextColumn();
    if (d->pg)
        d->appendNumber(static_cast<long long>(v));
    else
        d->checkBind(sqlite3_bind_int64(d->stmt, at, v));
    return *this;
}

BulkWriter& BulkWriter::add(double v)
{
    const int at = d->nextColumn();
    if (!d->pg) {
        d->checkBind(sqlite3_bind_double(d->stmt, at, v));
    } else if (std::isnan(v)) {
        d->buffer.append("NaN");
    } else if (std::isinf(v)) {
        d->buffer.append(v > 0 ? "Infinity" : "-Infinity");
    } else {
        d->appendNumber(v); // the shortest text that reads back as the same double
    }
    return *this;
}

BulkWriter& BulkWriter::add(const QString& v)
{
    if (v.isNull())
        return addNull();
    const int at = d->nextColumn();
    if (d->pg)
        d->appendText(v);
    else
        d->checkBind(sqlite3_bind_text16(d->stmt, at, v.utf16(), int(v.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
    return *this;
}

BulkWriter& BulkWriter::add(const QDate& v)
{
    if (!v.isValid())
        return addNull();
    int year = 0, month = 0, day = 0;
    v.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return add(v.toString(Qt::ISODate));
    // yyyy-MM-dd, as Qt::ISODate writes it, without building a QString per value.
    char text[10];
    const auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    const int at = d->nextColumn();
    if (d->pg)
        d->buffer.append(text, int(sizeof text));
    else
        d->checkBind(sqlite3_bind_text(d->stmt, at, text, int(sizeof text), SQLITE_TRANSIENT));
    return *this;
}

BulkWriter& BulkWriter::addNull()
{
    const int at = d->nextColumn();
    if (d->pg)
        d->buffer.append("\\N", 2);
    else
        d->checkBind(sqlite3_bind_null(d->stmt, at));
    return *this;
}

BulkWriter& BulkWriter::addVariant(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return addNull();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return add(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return add(v.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return add(qint64(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return add(v.toDouble());
    case QMetaType::QDate:
        return add(v.toDate());
    case QMetaType::QString:
        return add(v.toString());
    default:
        d->fail(QStringLiteral("A value of type %1 cannot be written in bulk").arg(QLatin1String(v.typeName())));
    }
}

void BulkWriter::endRow()
{
    const int values = d->column;
    d->column = 0;
    if (values != d->columns.size()) {
        if (d->pg) {
            // Drop the partial row from the buffer.
            const size_t end = d->buffer.rfind('\n');
            d->buffer.resize(end == std::string::npos ? 0 : end + 1);
        }
        d->fail(QStringLiteral("A row of %1 values for %2 columns").arg(values).arg(d->columns.size()));
    }
    if (d->pg) {
        d->buffer.push_back('\n');
        ++d->bufferedRows;
        ++d->rows;
        if (d->buffer.size() >= kCopyBuffer)
            flush();
        return;
    }
    d->requireTransaction();
    const int rc = sqlite3_step(d->stmt);
    if (rc != SQLITE_DONE) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(d->lite));
        sqlite3_reset(d->stmt);
        d->fail(msg);
    }
    sqlite3_reset(d->stmt);
    ++d->rows;
}

void BulkWriter::addRow(const Params& values)
{
    if (values.size() != d->columns.size())
        d->fail(QStringLiteral("A row of %1 values for %2 columns").arg(values.size()).arg(d->columns.size()));
    for (const QVariant& v : values)
        addVariant(v);
    endRow();
}

void BulkWriter::Impl::sendCopy()
{
    const QByteArray command = sql.toUtf8();
    PGresult* res = PQexec(pg, command.constData());
    const ExecStatusType started = PQresultStatus(res);
    QString error;
    if (started != PGRES_COPY_IN)
        error = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(pg)).trimmed();
    PQclear(res);
    if (started != PGRES_COPY_IN) {
        // A statement other than COPY IN may have left results behind.
        while (PGresult* r = PQgetResult(pg))
            PQclear(r);
        fail(error.isEmpty() ? QStringLiteral("COPY did not start") : error);
    }
    bool sent = true;
    for (size_t at = 0; at < buffer.size(); at += kCopyPiece) {
        const int n = int(std::min(kCopyPiece, buffer.size() - at));
        if (PQputCopyData(pg, buffer.data() + at, n) != 1) {
            sent = false;
            error = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
            break;
        }
    }
    // Ending with an error message makes the server refuse the whole COPY.
    if (PQputCopyEnd(pg, sent ? nullptr : "the rows could not be sent") != 1 && sent) {
        sent = false;
        error = QString::fromUtf8(PQerrorMessage(pg)).trimmed();
    }
    bool done = false;
    while (PGresult* r = PQgetResult(pg)) {
        if (PQresultStatus(r) == PGRES_COMMAND_OK) {
            done = true;
        } else if (error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!sent || !done || !error.isEmpty())
        fail(error.isEmpty() ? QStringLiteral("COPY did not complete") : error);
}

void BulkWriter::flush()
{
    if (d->column != 0)
        d->fail(QStringLiteral("A row is still open"));
    if (!d->pg || d->buffer.empty())
        return;
    d->requireTransaction();
    // The buffer is spent whether the server takes it or not.
    struct Clear {
        Impl* d;
        ~Clear()
        {
            d->buffer.clear();
            d->bufferedRows = 0;
        }
    } clear{d.get()};
    d->sendCopy();
}

qint64 BulkWriter::rowCount() const
{
    return d->rows;
}

const QStringList& BulkWriter::columns() const
{
    return d->columns;
}

} // namespace zorv::db
