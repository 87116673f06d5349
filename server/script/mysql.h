#pragma once
// The gamemode's database connection, through the MySQL client library. Everything is
// synchronous: connecting and each query hold the caller until the database has answered or the
// time-out (the setting `mysqltimeout`) has passed.
//
// Where the database listens (port, socket, TLS, character set) comes from the section [MySQL] of
// "Drovak.ini", which the library reads as its own option group at each connection.

#include <map>
#include <string>
#include <vector>

struct st_mysql;

// One row: column name to value text. A column whose value is SQL NULL is left out.
using MysqlRow = std::map<std::string, std::string>;

class MysqlConnection {
public:
    // Makes the handle and connects without selecting a database; a failure is logged at the
    // error level and leaves the connection unconnected.
    MysqlConnection(std::string host, std::string user, std::string password);
    // Closes the connection and frees the handle.
    ~MysqlConnection();
    MysqlConnection(const MysqlConnection&) = delete;
    MysqlConnection& operator=(const MysqlConnection&) = delete;

    bool IsConnected() const { return connected_; }

    // Runs one statement; the rows of its first result in order. Empty when not connected, when
    // the statement fails or when it gives no rows. Further results (of a procedure call) are
    // read and dropped, so that the next statement finds the connection ready.
    std::vector<MysqlRow> Query(const std::string& sql);

private:
    bool connected_ = false;
    st_mysql* handle_ = nullptr;  // null when the library could not make one
};
