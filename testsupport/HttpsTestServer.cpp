/*
 * Runs a Python HTTPS script as a child process and talks to it only through files in the object's
 * temporary folder. The constructor first writes fresh certificates there, then passes the
 * certificate, key, request log and status file paths to the script. setStatus writes the status
 * number to the status file. requests() parses the log the script appends to, one JSON object per
 * line.
 */
#include "testsupport/HttpsTestServer.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace velmora::testkit {
namespace {

std::vector<std::string> serverArguments(const TempDir& dir, const std::string& certificateName)
{
    makeTestCertificates(dir.path(), certificateName);
    return {VELMORA_SYSTEM_PYTHON,         VELMORA_HTTPS_SERVER_SCRIPT,     (dir / "server.pem").string(),
            (dir / "server.key").string(), (dir / "requests.log").string(), (dir / "status").string()};
}

} // namespace

// process_ is built from dir_, which works only because dir_ is declared before process_ and so is
// constructed first.
HttpsTestServer::HttpsTestServer(const std::string& certificateName)
    : process_(serverArguments(dir_, certificateName), dir_ / "server.err", "HTTPS test server")
{}

std::string HttpsTestServer::connectTo(std::string_view host) const
{
    return std::string(host) + ":443:127.0.0.1:" + std::to_string(port());
}

void HttpsTestServer::setStatus(int status) const { writeFile(dir_ / "status", std::to_string(status)); }

std::vector<RecordedRequest> HttpsTestServer::requests() const
{
    std::vector<RecordedRequest> requests;
    std::ifstream in(dir_ / "requests.log");
    for (std::string line; std::getline(in, line);) {
        // nlohmann::json::parse throws on a malformed line, so one bad record fails the whole
        // call.
        const nlohmann::json record = nlohmann::json::parse(line);
        RecordedRequest request;
        request.requestLine = record["requestLine"].get<std::string>();
        // Headers are stored as [name, value] pairs and keep the order the script logged them in.
        for (const auto& header : record["headers"])
            request.headers.emplace_back(header[0].get<std::string>(), header[1].get<std::string>());
        const std::string hex = record["body"].get<std::string>();
        // The body is logged as hex, two digits per byte, so "4869" becomes "Hi". The `at + 1`
        // bound skips a lone trailing digit.
        for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
            request.body += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace velmora::testkit
