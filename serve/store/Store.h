// Where submissions and upload codes are kept: one interface over Qt SQL,
// SQLite (one file in the data folder) or PostgreSQL, with one schema made by
// numbered migrations. A Store is one connection, used by the thread that
// opened it only.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

namespace Serve {

// Which database: "postgresql://user:password@host:port/db", or an SQLite file.
struct Database {
    bool postgres = false;
    QString sqliteFile;
    QString host, user, password, name;
    int port = 5432;

    static std::optional<Database> parse(const QString &url, const QString &dataFolder, QString *error);
    QString describe() const; // without the password
};

// One received file as kept.
struct Submission {
    qint64 id = 0;
    QByteArray sha256; // hex
    qint64 codeId = 0;
    QDateTime received; // UTC
    QString fileName;
    qint64 size = 0;
    bool accepted = false;
    QString enterprise;
    QString enterpriseKey; // what makes two files the same enterprise's; empty for none
    QString reason;        // why not accepted
    QByteArray verdict;    // the verdict as JSON
    qint64 replaces = 0;   // the earlier submission of the same enterprise, 0 for none
    QDateTime replacedReceived;
    QByteArray bytes;
};

struct UploadCode {
    qint64 id = 0;
    QString name;
    QDateTime created;
    bool revoked = false;
    qint64 files = 0;
};

class Store {
public:
    static std::unique_ptr<Store> open(const Database &database, QString *error);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // The schema brought up to date, in one transaction.
    bool migrate(QString *error);

    // The code's row, by the code itself (its SHA-256 is looked up).
    std::optional<UploadCode> code(const QByteArray &code, QString *error);
    // A new code (returned: the only time it is seen) under a name.
    std::optional<QByteArray> addCode(const QString &name, QString *error);
    QList<UploadCode> codes(QString *error);
    bool revokeCode(const QByteArray &code, QString *error);
    bool anyCode(QString *error);

    // Each submission of the batch stored, or found stored already (same
    // bytes): the rows are filled as kept. One transaction. isNew says which.
    bool commit(QList<Submission> &batch, QList<bool> &isNew, QString *error);
    std::optional<Submission> submission(qint64 id, QString *error);

    // For the queries of the rooms above: this thread's connection.
    QSqlDatabase connection() const;
    bool isPostgres() const { return postgres_; }
    // A transaction that writes (on SQLite it takes the write lock at once,
    // so two writers wait for each other rather than fail), one that reads a
    // single moment, and their end.
    bool beginWrite(QString *error);
    bool beginRead(QString *error);
    bool commitTransaction(QString *error);
    void rollback();

private:
    explicit Store(QString connection, bool postgres);
    bool exec(const QString &statement, QString *error);
    bool migrateLocked(QString *error);

    QString connection_;
    bool postgres_;
};

// The SHA-256 of bytes, in hex.
QByteArray sha256Hex(const QByteArray &bytes);
// A new secret: 160 bits from the system's generator, in letters and digits
// a link keeps as they are.
QByteArray newSecret();

} // namespace Serve
