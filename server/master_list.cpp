/*
 * Builds the announcement as text and hands it to ExchangeWithMasterList, whose result is ignored.
 * AnnounceToMasterList checks the settings, then the form is encoded value by value and wrapped in
 * the request. The exchange runs on the caller's thread, so the caller waits until it ends.
 */
#include "master_list.h"

#include "master_list_socket.h"
#include "server_config.h"
#include "server_network.h"

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(value.size());
    for (const char c : value) {
        // char may be signed, and a negative value would break the shift and the table index. Byte
        // 0xE9 gives 14 and 9, hence "%E9"; a space becomes "%20", not '+'.
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string BuildMasterListForm(const ServerConfig& config, int32_t connections) {
    // Only values are encoded: a '&' in the server name becomes "%26" and cannot start a new
    // field. The two numbers need no encoding.
    return "key=" + PercentEncode(config.masterkey) + "&port=" + PercentEncode(config.port) +
           "&name=" + PercentEncode(config.servername) + "&maxclients=" + std::to_string(config.maxplayers) +
           "&players=" + std::to_string(connections);
}

std::string BuildMasterListRequest(const ServerConfig& config, int32_t connections) {
    const std::string form = BuildMasterListForm(config, connections);
    return "POST /servers HTTP/1.1\r\n"
           "Host: " + config.masterip + ":" + std::to_string(config.masterport) + "\r\n"
           "Cache-Control: no-cache\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n"
           "Content: " + form + "\r\n"
           "\r\n" + form;
}

void AnnounceToMasterList() {
    // The null test comes first because the other two read through the pointer.
    if (serverConfig == nullptr || !serverConfig->announce || serverConfig->masterip.empty()) return;
    // The master list's answer changes nothing here, so a failure is not reported.
    ExchangeWithMasterList(serverConfig->masterip, serverConfig->masterport,
                           BuildMasterListRequest(*serverConfig, connectionCount), kMasterListTimeoutMilliseconds);
}
