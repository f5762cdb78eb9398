/*
 * Wraps a SQLite connection and its statements so that both are released by their destructors, and
 * turns result codes into statuses with a message for the user. A statement is compiled when
 * constructed, and a failure to compile surfaces at its first Step. CheckPlacesSchema is the gate
 * to pass before the bookmark tables are queried.
 */
#include "FirefoxSqlite.h"

#include <cerrno>
#include <cstring>

#include <Errors.h>

SqliteDatabase::~SqliteDatabase()
{
    // close_v2 tolerates statements not yet finalized: the connection lingers until the last of
    // them is gone.
    if (fHandle != nullptr)
        sqlite3_close_v2(fHandle);
}

FirefoxStatus SqliteDatabase::Open(const std::string& path, int flags)
{
    // Set before opening, so that a failure to open can name the file.
    fPath = path;
    const int result = sqlite3_open_v2(path.c_str(), &fHandle, flags, nullptr);
    if (result != SQLITE_OK)
        return Failure(result, "opening");
    // Later codes carry detail above the low byte, which is why they are masked with 0xFF before
    // being compared with primary codes.
    sqlite3_extended_result_codes(fHandle, 1);
    return {};
}

FirefoxStatus SqliteDatabase::Execute(const char* sql)
{
    const int result = sqlite3_exec(fHandle, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        return Failure(result, std::string("running \"") + sql + "\" on");
    return {};
}

// The fallback also covers a statement that fails; a NULL value gives 0, not the fallback.
int64 SqliteDatabase::Integer(const char* sql, int64 fallback)
{
    SqliteStatement statement(*this, sql);
    return statement.Step() == SQLITE_ROW ? statement.Integer(0) : fallback;
}

// An error while looking gives false as well, the same as a missing table.
bool SqliteDatabase::HasTable(const char* name)
{
    SqliteStatement statement(
        *this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    statement.Bind(1, std::string_view(name));
    return statement.Step() == SQLITE_ROW;
}

FirefoxStatus SqliteDatabase::Failure(int result, const std::string& doing) const
{
    FirefoxStatus status;
    status.code = StatusOfSqlite(result);
    // The connection's message is used only while it still concerns `result`. A code the caller
    // chose itself, such as SQLITE_CORRUPT for a missing root folder, normally gets SQLite's
    // general text.
    std::string why = fHandle != nullptr && sqlite3_errcode(fHandle) == result
        ? sqlite3_errmsg(fHandle)
        : sqlite3_errstr(result);
    // Where the file system refused, its own reason says more than SQLite's
    // ("disk I/O error" for a WAL index that found no room).
    const int primary = result & 0xFF;
    const int system = fHandle != nullptr ? sqlite3_system_errno(fHandle) : 0;
    if (system != 0
        && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN)) {
        why += std::string(" (") + std::strerror(system) + ")";
        // A full disk can arrive as SQLITE_IOERR, which StatusOfSqlite maps to B_ERROR; the
        // system's errno gives the more exact status.
        if (system == ENOSPC || system == EDQUOT)
            status.code = B_DEVICE_FULL;
    }
    status.message
        = "Error " + doing + " the Firefox bookmark database " + fPath + ": " + why + ".";
    return status;
}

SqliteStatement::SqliteStatement(SqliteDatabase& database, const char* sql)
{
    fPrepared = sqlite3_prepare_v2(database.Handle(), sql, -1, &fStatement, nullptr);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(fStatement);
}

SqliteStatement& SqliteStatement::Bind(int index, int64 value)
{
    sqlite3_bind_int64(fStatement, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view need not outlive this call.
    sqlite3_bind_text64(fStatement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index)
{
    sqlite3_bind_null(fStatement, index);
    return *this;
}

int SqliteStatement::Step()
{
    if (fPrepared != SQLITE_OK)
        return fPrepared;
    return sqlite3_step(fStatement);
}

void SqliteStatement::Reset()
{
    // sqlite3_reset keeps the bound values; clearing them makes a parameter not bound again NULL
    // instead of the last run's value.
    sqlite3_reset(fStatement);
    sqlite3_clear_bindings(fStatement);
}

std::string SqliteStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(fStatement, column));
    if (text == nullptr)
        return {};
    // The length is asked for after the text, as fetching the text may convert the value. Using it
    // keeps text with embedded zero bytes whole.
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(fStatement, column)));
}

status_t StatusOfSqlite(int result)
{
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, is 5 + 2 * 256 and so counts as
    // SQLITE_BUSY, 5.
    switch (result & 0xFF) {
    case SQLITE_OK:
        return B_OK;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return B_BUSY;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return B_NOT_ALLOWED;
    case SQLITE_CANTOPEN:
        return B_ENTRY_NOT_FOUND;
    case SQLITE_NOMEM:
        return B_NO_MEMORY;
    case SQLITE_FULL:
        return B_DEVICE_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
        return B_BAD_VALUE;
    default:
        return B_ERROR;
    }
}

bool IsKnownPlacesSchema(int64 version)
{
    // 80: Firefox ESR 140; 86: Firefox ESR 153. The merge writes the same
    // columns into both (86 added only columns and a table it leaves alone).
    return version == 80 || version == 86;
}

FirefoxStatus CheckPlacesSchema(SqliteDatabase& database)
{
    SqliteStatement statement(database, "PRAGMA user_version");
    // Opening a file does not yet read it, so one that is no database is typically noticed at this
    // first step.
    const int result = statement.Step();
    if (result != SQLITE_ROW)
        return database.Failure(result, "reading the schema version of");
    const int64 version = statement.Integer(0);
    if (IsKnownPlacesSchema(version) && database.HasTable("moz_bookmarks")
        && database.HasTable("moz_places"))
        return {};
    FirefoxStatus status;
    status.code = B_UNSUPPORTED;
    status.message = "The Firefox bookmark database " + database.Path() + " has schema version "
        + std::to_string(version)
        + ", which Gleanfold does not know (it knows versions 80 and 86, of Firefox ESR 140 and "
          "153).";
    return status;
}
