#include "platform/db/bulkwriter.h"
#include "platform/db/pghandle.h"
#include "platform/db/sqlitehandle.h"

#include <QSqlDatabase>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <exception>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace zorv::db {

namespace {

// PostgreSQL rows are sent once this many bytes are buffered.
constexpr size_t kCopyBuffer = 4 * 1024 * 1024;
// and handed to libpq in pieces of this size.
constexpr size_t kCopyPiece = 256 * 1024;
// SQLite rows inserted by one statement.
constexpr qsizetype kBatchRows = 64;

void requireName(const QString& name, const char* what)
{
    if (!isSafeIdentifier(name))
        throw DbError(QStringLiteral("Invalid %1 name").arg(QLatin1String(what)), name);
}

} // namespace

struct BulkWriter::Impl {
    // A value kept for SQLite until its row is inserted.
    struct LiteValue {
        enum Kind : unsigned char { Null, Integer, Real, Text16, Date } kind = Null;
        qint64 integer = 0;
        double real = 0;
        char date[10] = {};
        QString text; // shares the caller's string
    };

    Database db;
    QString table;
    QStringList columns;
    QString sql;
    int column = 0;       // values of the current row so far
    qint64 rows = 0;

    // SQLite: rows are kept until a statement of `batchRows` rows can insert them together (one
    // statement per row would pay the statement's own work, the AUTOINCREMENT bookkeeping
    // included, for every row); the rows left at flush() go in one at a time.
    sqlite3* lite = nullptr;
    sqlite3_stmt* stmt = nullptr;       // one row
    sqlite3_stmt* batchStmt = nullptr;  // batchRows rows
    int batchRows = 1;
    std::vector<LiteValue> pending;     // the values of the rows not yet inserted, row after row
    int pendingRows = 0;
    // PostgreSQL
    PGconn* pg = nullptr;
    std::string buffer; // COPY text; std::string appends cheaper than QByteArray
    qsizetype bufferedRows = 0;

    ~Impl()
    {
        if (stmt)
            sqlite3_finalize(stmt);
        if (batchStmt)
            sqlite3_finalize(batchStmt);
        const qsizetype dropped = bufferedRows + pendingRows;
        if (dropped > 0 && std::uncaught_exceptions() == 0)
            qWarning("BulkWriter for %s dropped %lld rows that were never flushed", qPrintable(table),
                     static_cast<long long>(dropped));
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

    // The slot of the value of column `at` (1-based) of the row being added (SQLite), emptied.
    LiteValue& slot(int at, LiteValue::Kind kind)
    {
        LiteValue& v = pending[size_t(pendingRows) * size_t(columns.size()) + size_t(at - 1)];
        v.kind = kind;
        if (!v.text.isNull())
            v.text = QString();
        return v;
    }

    sqlite3_stmt* prepareLite(int rows) const;
    // Binds the kept rows first..first+count-1 to `st` from its first parameter and inserts them.
    void insertKept(sqlite3_stmt* st, int first, int count);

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
        d->stmt = d->prepareLite(1);
        // As many rows a statement as its parameters allow, up to kBatchRows.
        const int parameters = sqlite3_limit(d->lite, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
        d->batchRows = int(std::clamp<qsizetype>(parameters / columns.size(), 1, kBatchRows));
        d->pending.resize(size_t(d->batchRows) * size_t(columns.size()));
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
        d->slot(at, Impl::LiteValue::Integer).integer = v;
    return *this;
}

BulkWriter& BulkWriter::add(qint64 v)
{
    const int at = d->nextColumn();
    if (d->pg)
        d->appendNumber(static_cast<long long>(v));
    else
        d->slot(at, Impl::LiteValue::Integer).integer = v;
    return *this;
}

BulkWriter& BulkWriter::add(double v)
{
    const int at = d->nextColumn();
    if (!d->pg) {
        d->slot(at, Impl::LiteValue::Real).real = v;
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
        d->slot(at, Impl::LiteValue::Text16).text = v;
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
    else {
        std::memcpy(d->slot(at, Impl::LiteValue::Date).date, text, sizeof text);
    }
    return *this;
}

BulkWriter& BulkWriter::addNull()
{
    const int at = d->nextColumn();
    if (d->pg)
        d->buffer.append("\\N", 2);
    else
        d->slot(at, Impl::LiteValue::Null);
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
    ++d->pendingRows;
    ++d->rows;
    if (d->pendingRows < d->batchRows)
        return;
    // The kept rows are spent whether the database takes them or not.
    d->pendingRows = 0;
    if (d->batchRows > 1 && !d->batchStmt)
        d->batchStmt = d->prepareLite(d->batchRows);
    d->insertKept(d->batchRows > 1 ? d->batchStmt : d->stmt, 0, d->batchRows);
}

sqlite3_stmt* BulkWriter::Impl::prepareLite(int rowsPerStatement) const
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rowsPerStatement; ++i)
        values << row;
    const QByteArray text =
        QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(lite, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(lite));
        sqlite3_finalize(st);
        fail(msg);
    }
    return st;
}

void BulkWriter::Impl::insertKept(sqlite3_stmt* st, int first, int count)
{
    const size_t width = size_t(columns.size());
    int param = 0;
    for (size_t i = size_t(first) * width; i < size_t(first + count) * width; ++i) {
        const LiteValue& v = pending[i];
        ++param;
        switch (v.kind) {
        case LiteValue::Null: checkBind(sqlite3_bind_null(st, param)); break;
        case LiteValue::Integer: checkBind(sqlite3_bind_int64(st, param, v.integer)); break;
        case LiteValue::Real: checkBind(sqlite3_bind_double(st, param, v.real)); break;
        case LiteValue::Date: checkBind(sqlite3_bind_text(st, param, v.date, int(sizeof v.date), SQLITE_STATIC)); break;
        case LiteValue::Text16:
            checkBind(sqlite3_bind_text16(st, param, v.text.utf16(), int(v.text.size() * sizeof(char16_t)), SQLITE_STATIC));
            break;
        }
    }
    const int rc = sqlite3_step(st);
    const QString msg = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(lite));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        fail(msg);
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
    if (!d->pg) {
        if (d->pendingRows == 0)
            return;
        d->requireTransaction();
        // Fewer rows than a batch: one at a time. The kept rows are spent whether the database
        // takes them or not.
        const int kept = std::exchange(d->pendingRows, 0);
        for (int i = 0; i < kept; ++i)
            d->insertKept(d->stmt, i, 1);
        return;
    }
    if (d->buffer.empty())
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
