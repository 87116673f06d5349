#include "mysql.h"

#include <algorithm>

#include <easylogging++.h>

#include "ini_file.h"
#include "server_config.h"

// Last: the client library defines macros (PROTOCOL_VERSION among them) that clash with our names.
#include <mysql.h>

namespace {

// The section of the server's configuration file that the library reads as its option group.
constexpr const char* kOptionGroup = "MySQL";

unsigned int TimeoutSeconds() {
    return static_cast<unsigned int>(serverConfig != nullptr ? serverConfig->mysqltimeout : kDefaultMysqlTimeout);
}

std::vector<MysqlRow> ReadRows(MYSQL_RES* result) {
    std::vector<std::string> names;
    while (const MYSQL_FIELD* field = mysql_fetch_field(result)) names.emplace_back(field->name, field->name_length);
    const size_t columns = std::min<size_t>(mysql_num_fields(result), names.size());
    std::vector<MysqlRow> rows;
    while (const MYSQL_ROW values = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        MysqlRow& row = rows.emplace_back();
        // A later column of the same name replaces the earlier one, also when it is NULL.
        for (size_t i = 0; i < columns; ++i) {
            if (values[i] == nullptr) {
                row.erase(names[i]);
            } else {
                row[names[i]] = std::string(values[i], lengths[i]);
            }
        }
    }
    return rows;
}

// A procedure call ends with a status result and may give several result sets; the connection
// takes no further statement until every one has been read.
void DropFurtherResults(MYSQL* handle) {
    while (mysql_next_result(handle) == 0) {
        if (MYSQL_RES* result = mysql_store_result(handle)) mysql_free_result(result);
    }
}

}  // namespace

MysqlConnection::MysqlConnection(std::string host, std::string user, std::string password) {
    handle_ = mysql_init(nullptr);
    if (handle_ == nullptr) {
        LOG(ERROR) << "Failed to initialize mysql: the client library has no memory for a connection";
        return;
    }
    const unsigned int timeout = TimeoutSeconds();
    mysql_options(handle_, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(handle_, MYSQL_OPT_READ_TIMEOUT, &timeout);
    mysql_options(handle_, MYSQL_OPT_WRITE_TIMEOUT, &timeout);
    const std::string optionFile = ini::LocalPath(kServerConfigPath);
    mysql_options(handle_, MYSQL_READ_DEFAULT_FILE, optionFile.c_str());
    mysql_options(handle_, MYSQL_READ_DEFAULT_GROUP, kOptionGroup);
    if (mysql_real_connect(handle_, host.c_str(), user.c_str(), password.c_str(), nullptr, 0, nullptr, 0) !=
        nullptr) {
        connected_ = true;
    } else {
        LOG(ERROR) << "Failed to connect to mysql database: " << mysql_error(handle_);
    }
}

MysqlConnection::~MysqlConnection() {
    if (handle_ != nullptr) mysql_close(handle_);
}

std::vector<MysqlRow> MysqlConnection::Query(const std::string& sql) {
    std::vector<MysqlRow> rows;
    if (!connected_) return rows;
    // With its length, so that a zero byte inside a quoted value reaches the database.
    mysql_real_query(handle_, sql.data(), sql.size());
    if (MYSQL_RES* result = mysql_store_result(handle_)) {
        rows = ReadRows(result);
        mysql_free_result(result);
    }
    DropFurtherResults(handle_);
    return rows;
}
