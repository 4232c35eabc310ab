#pragma once

#include "testsupport/NetTestKit.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::testkit {

// An HTTPS server (Python's http.server over TLS, run by the system's python3) whose
// certificate for `certificateName` is signed by a CA the object makes; it records every
// request and answers each with the status last set (200 at first) and an empty body.
// otherCaFile() is a second CA that signed nothing here.
class HttpsTestServer {
public:
    explicit HttpsTestServer(const std::string& certificateName);
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    int port() const { return process_.port(); }
    std::filesystem::path caFile() const { return dir_.path() / "ca.pem"; }
    std::filesystem::path otherCaFile() const { return dir_.path() / "other-ca.pem"; }
    // A connect-to entry that sends `host`'s connections on port 443 here.
    std::string connectTo(std::string_view host) const;
    void setStatus(int status) const;
    std::vector<RecordedRequest> requests() const;

private:
    TempDir dir_;
    ServerProcess process_;
};

} // namespace velmora::testkit
