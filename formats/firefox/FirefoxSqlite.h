#pragma once
// The little of SQLite's C interface the places code uses, owned and checked.

#include <functional>
#include <sqlite3.h>
#include <string>
#include <string_view>

#include <SupportDefs.h>

#include "FirefoxPlaces.h"

class SqliteStatement;

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase();

    // Opens the file (never creating one) with the SQLITE_OPEN_* flags.
    FirefoxStatus Open(const std::string& path, int flags);
    FirefoxStatus Execute(const char* sql);
    // The single integer the statement gives (a PRAGMA's value), or `fallback`.
    int64 Integer(const char* sql, int64 fallback = 0);
    bool HasTable(const char* name);
    // A status for the SQLite result code and what was being done.
    FirefoxStatus Failure(int result, const std::string& doing) const;

    sqlite3* Handle() const { return fHandle; }
    const std::string& Path() const { return fPath; }

private:
    sqlite3* fHandle = nullptr;
    std::string fPath;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteDatabase& database, const char* sql);
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    int Prepared() const { return fPrepared; }
    SqliteStatement& Bind(int index, int64 value);
    SqliteStatement& Bind(int index, std::string_view text);
    SqliteStatement& BindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step();
    void Reset();

    int64 Integer(int column) const { return sqlite3_column_int64(fStatement, column); }
    bool IsNull(int column) const { return sqlite3_column_type(fStatement, column) == SQLITE_NULL; }
    std::string Text(int column) const;

private:
    sqlite3_stmt* fStatement = nullptr;
    int fPrepared = SQLITE_ERROR;
};

// The status_t a SQLite result code stands for.
status_t StatusOfSqlite(int result);

// Refuses a database whose user_version is not one this code was tried with.
FirefoxStatus CheckPlacesSchema(SqliteDatabase& database);

// Reads an open places database into *tree (a copy, or the store a merge holds open).
FirefoxStatus ReadPlacesDatabase(SqliteDatabase& database, FirefoxTree* tree);

// Runs `use` on a private copy of the database and its WAL, taken as the
// reader takes one (the live files only read, a running Firefox left alone)
// and removed after; what `use` writes goes into the copy only.
FirefoxStatus WithPlacesCopy(
    const std::string& placesPath, const std::function<FirefoxStatus(SqliteDatabase&)>& use);
